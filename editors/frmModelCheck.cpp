/*
 * Runs the check of a data dictionary behind a small progress window and counts its hints,
 * warnings and errors. The dictionary reports through two callbacks that are attached only for the
 * run: one names the object being checked, the other delivers messages. Each message is counted
 * and then passed on to the form's own listener, if there is one. The work runs in the calling
 * thread, so labels are repainted explicitly. Afterwards the window can be opened again modally to
 * show the result.
 */
#include "editors/frmModelCheck.h"

#include "model/zDataDictionary.h"
#include "model/zDatabaseSettings.h"
#include "projects/zProject.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// Builds a caption with a right-aligned number beside it. The number label is handed back through
// Number, so that ShowCounts can update it later.
QWidget* CountBox(QWidget* Parent, const QString& Name, const QString& Caption, QLabel*& Number,
                  const QString& NumberName)
{
    auto* box = new QWidget(Parent);
    box->setObjectName(Name);
    auto* layout = new QHBoxLayout(box);
    layout->setContentsMargins(4, 2, 4, 2);
    layout->addWidget(new QLabel(Caption, box));
    Number = new QLabel(u"0"_s, box);
    Number->setObjectName(NumberName);
    Number->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    layout->addWidget(Number, 1);
    return box;
}

} // namespace

TFormModelCheck::TFormModelCheck(QWidget* Owner) : QDialog(Owner)
{
    setObjectName(u"FormModelCheck"_s);
    setWindowTitle(u"Checking model"_s);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(9, 9, 9, 9);
    layout->setSpacing(4);
    pProject = new QLabel(this);
    pProject->setObjectName(u"pProject"_s);
    pProject->setMinimumWidth(420);
    pObject = new QLabel(u"Preparing...."_s, this);
    pObject->setObjectName(u"pObject"_s);
    layout->addWidget(pProject);
    layout->addWidget(pObject);
    auto* counts = new QHBoxLayout;
    counts->setSpacing(4);
    pHints = CountBox(this, u"pHints"_s, u"Hints:"_s, pH, u"pH"_s);
    pWarnings = CountBox(this, u"pWarnings"_s, u"Warnings:"_s, pW, u"pW"_s);
    pErrors = CountBox(this, u"pErrors"_s, u"Errors:"_s, pE, u"pE"_s);
    for (QWidget* box : {pHints, pWarnings, pErrors}) {
        box->setAutoFillBackground(true);
        counts->addWidget(box, 1);
    }
    layout->addLayout(counts);
    pButtons = new QWidget(this);
    pButtons->setObjectName(u"pButtons"_s);
    auto* buttons = new QHBoxLayout(pButtons);
    buttons->setContentsMargins(0, 8, 0, 0);
    buttons->addStretch(1);
    bOK = new QPushButton(u"OK"_s, pButtons);
    bOK->setObjectName(u"bOK"_s);
    bOK->setDefault(true);
    connect(bOK, &QPushButton::clicked, this, &QDialog::accept);
    buttons->addWidget(bOK);
    layout->addWidget(pButtons);
    // The window keeps to the size its layout asks for and can't be resized by the user.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

bool TFormModelCheck::CheckModel(bool AShowResult, TCRVDataDictionary* ADataDictionary,
                                 TCRVDataDictionary* AReferenceDictionary)
{
    ShowResult = AShowResult;
    DataDictionary = ADataDictionary;
    ReferenceDictionary = AReferenceDictionary;
    // Starting at 10 makes the very first object appear at once: it raises the counter to 11,
    // which passes the limit in ObjectChecked.
    ObjectCounter = 10;
    // The window must be visible before the check starts, because the labels are only updated
    // while it is.
    show();
    const bool result = RunCheck();
    // The handler is called while the window is still open, and only if errors were counted.
    if (ErrorCount > 0 && OnErrors)
        OnErrors(this);
    // Qt applies modality when a window is shown, so the window opened with show is hidden before
    // exec opens it modally.
    hide();
    if (ShowResult)
        exec();
    return result;
}

// Returns true when no error was counted; hints and warnings don't matter. Without a dictionary
// nothing is checked and the result is true.
bool TFormModelCheck::RunCheck()
{
    ErrorCount = HintCount = WarningCount = 0;
    // -1 can't equal a count, so the first ShowCounts also writes the zeros over numbers left from
    // an earlier run.
    ShownErrors = ShownHints = ShownWarnings = -1;
    TCRVProject* project = GetActiveProject();
    pProject->setText(u"Project: "_s + (project ? project->FileName() : QString()));
    pProject->repaint();
    // Lets the new window be painted before the long check takes over the thread.
    QApplication::processEvents();
    // The destructor removes the callbacks at the end of the block, also when the check throws, so
    // the dictionary keeps no callback that points to this form. Both are left empty, whatever
    // they held before.
    struct TUnhook
    {
        TFormModelCheck* Form;
        ~TUnhook()
        {
            if (Form->DataDictionary) {
                Form->DataDictionary->OnCheckProgress = nullptr;
                Form->DataDictionary->OnMessage = nullptr;
            }
            Form->pObject->setText(u"Model checked"_s);
            Form->pObject->repaint();
        }
    };
    if (DataDictionary) {
        const TUnhook unhook{this};
        DataDictionary->OnCheckProgress = [this](TCRVNamedObject* Object) { ObjectChecked(Object); };
        DataDictionary->OnMessage = [this](TCRVObject* Sender, TCRVMessageKind Kind, TCRVNamedObject* Item,
                                           const QString& Text) {
            MessageReceived(Sender, Kind, Item, Text);
        };
        DataDictionary->AdaptToTarget();
        // Catches up on messages that came after the last progress call.
        ShowCounts();
    }
    return ErrorCount == 0;
}

void TFormModelCheck::ObjectChecked(TCRVNamedObject* Object)
{
    if (Object) {
        ++ObjectCounter;
        // After the first object, every tenth one is shown, which keeps repainting from slowing
        // the check. The counts below are looked at on every call.
        if (ObjectCounter >= 10) {
            ObjectCounter = 0;
            if (isVisible()) {
                pObject->setText(Object->GetName());
                pObject->repaint();
            }
        }
    }
    ShowCounts();
}

void TFormModelCheck::ShowCounts()
{
    const auto show = [this](int Count, int& Shown, QLabel* Box) {
        // Repainting is skipped for numbers that have not changed.
        if (Count == Shown)
            return;
        if (isVisible()) {
            Box->setText(QString::number(Count));
            Box->repaint();
        }
        Shown = Count;
    };
    show(HintCount, ShownHints, pH);
    show(WarningCount, ShownWarnings, pW);
    show(ErrorCount, ShownErrors, pE);
}

void TFormModelCheck::MessageReceived(TCRVObject* Sender, TCRVMessageKind Kind, TCRVNamedObject* Item,
                                      const QString& Text)
{
    // Counting comes before the test for a listener, so the result is right without one. Other
    // kinds are not counted but still passed on.
    if (Kind == 1)
        ++HintCount;
    else if (Kind == 2)
        ++WarningCount;
    else if (Kind == 3)
        ++ErrorCount;
    if (!OnMessage)
        return;
    QString text = Text;
    // With a dbmsname of "X" the text "No key" becomes "* X * No key".
    if (PrefixTargetName && DataDictionary && DataDictionary->DatabaseSettings)
        text = u"* "_s + DataDictionary->DatabaseSettings->dbmsname + u" * "_s + Text;
    TCRVNamedObject* object = Item;
    // When the checked dictionary is not the reference one, a database object is replaced by its
    // match there, so the listener gets the reference dictionary's object. Other items pass
    // unchanged.
    if (DataDictionary != ReferenceDictionary && ReferenceDictionary &&
        dynamic_cast<TCRVDatabaseObject*>(Item))
        object = ReferenceDictionary->FindMatchingObject(Item);
    OnMessage(Sender, Kind, object, text);
}
