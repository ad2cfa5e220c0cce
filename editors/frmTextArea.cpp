/*
 * Edits the name and text of a text area, with the text box styled after the shape in the active
 * diagram. The constructor builds the controls and copies the style, OnShow loads the values, and
 * FormCloseQuery checks the name and stores both values as one undo step when the result is mrOk.
 */
#include "editors/frmTextArea.h"

#include "diagram/dgcontrols.h"
#include "diagram/zDiagram.h"
#include "foundation/zGraphicUtilsWidgets.h"
#include "model/zDiagramObjects.h"
#include "projects/zProject.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextOption>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

TFormTextArea::TFormTextArea(QWidget* Owner, TCRVTextArea* TextArea)
    : TFormObjectEditor(Owner), m_TextArea(TextArea)
{
    setObjectName(u"FormTextArea"_s);
    setWindowTitle(u"Edit Text Area : "_s + TextArea->GetName());
    Position = poMainFormCenter;
    bHelp->hide();
    resize(460, 340);
    auto* panel = new QWidget(Panel1);
    Panel1->layout()->addWidget(panel);
    auto* layout = new QVBoxLayout(panel);
    auto* nameLabel = new QLabel(u"Text area name:"_s, panel);
    eName = new QLineEdit(panel);
    eName->setObjectName(u"eName"_s);
    nameLabel->setBuddy(eName);
    layout->addWidget(nameLabel);
    layout->addWidget(eName);
    auto* textLabel = new QLabel(u"Text:"_s, panel);
    memText = new QPlainTextEdit(panel);
    memText->setObjectName(u"memText"_s);
    memText->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    textLabel->setBuddy(memText);
    layout->addWidget(textLabel);
    layout->addWidget(memText, 1);
    // Without an active diagram, or when it has no shape for this text area, the box keeps its
    // default font, wrapping and alignment.
    if (TCRVDiagram* diagram = GetActiveDiagram())
        if (auto* shape = dynamic_cast<TDGTextAreaControl*>(diagram->FindControlByObjectID(TextArea->ID()))) {
            memText->setFont(shape->Font().ToQFont());
            memText->setLineWrapMode(shape->WordWrap() ? QPlainTextEdit::WidgetWidth
                                                       : QPlainTextEdit::NoWrap);
            // defaultTextOption returns a copy, so the changed option has to be set back on the
            // document. Alignment 0 means left, 1 right, and other values centre the text.
            QTextOption option = memText->document()->defaultTextOption();
            option.setAlignment(shape->Alignment() == 0   ? Qt::AlignLeft
                                : shape->Alignment() == 1 ? Qt::AlignRight
                                                          : Qt::AlignHCenter);
            memText->document()->setDefaultTextOption(option);
        }
    OnShow = [this] {
        eName->setText(m_TextArea->GetName());
        memText->setPlainText(m_TextArea->Text);
        eName->setFocus();
    };
}

void TFormTextArea::FormCloseQuery(int ModalResult)
{
    if (ModalResult != mrOk)
        return;
    // Trimming serves just this test, which refuses a name made of blanks; SetName gets the name
    // as it was typed.
    if (eName->text().trimmed().isEmpty())
        RefuseAt(eName, u"Text area name may not be empty."_s);
    StoreWithUndo({m_TextArea}, u"edit text area"_s, [&] {
        m_TextArea->SetName(eName->text());
        m_TextArea->Text = memText->toPlainText();
    });
}

bool EditTextArea(TCRVTextArea* TextArea)
{
    TFormTextArea form(ApplicationMainForm(), TextArea);
    return form.exec() == mrOk;
}
