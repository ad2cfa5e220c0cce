/*
 * Edits the caption of a group box and, on OK, repairs its name if the model would refuse it. The
 * edit function runs the form modally, the close query checks the caption, and the storing step
 * changes name and caption together. The name search tests candidates against the dictionary that
 * owns the group box.
 */
#include "editors/frmGroupBox.h"

#include "foundation/zErrors.h"
#include "foundation/zGraphicUtilsWidgets.h"
#include "model/zDataDictionary.h"
#include "model/zDiagramObjects.h"

#include <QFormLayout>
#include <QLineEdit>
#include <QRandomGenerator>

using namespace Qt::StringLiterals;

namespace {

// CheckName reports a bad name by throwing ECRVError; this turns that into false, so the search
// can try one name after another. Other exceptions pass through.
bool NamePasses(TCRVGroupbox* GroupBox, const QString& Name)
{
    try {
        GroupBox->CheckName(Name, u"Groupbox name"_s, GroupBox->OwningDataDictionary(), -1, {}, false, false);
        return true;
    } catch (const ECRVError&) {
        return false;
    }
}

} // namespace

QString MakeGroupBoxNameValid(TCRVGroupbox* GroupBox)
{
    const QString name = GroupBox->GetName();
    if (NamePasses(GroupBox, name))
        return name;
    const int start =
        GroupBoxNameNumber ? GroupBoxNameNumber() : int(QRandomGenerator::global()->bounded(1000));
    // Every number below 1000 once from the start, then on past 999, so a free name is always found.
    for (int step = 0;; ++step) {
        // With start 998 the tries are _998, _999, _0, _1 up to _997; step 1000 then gives _1000.
        const int n = step < 1000 ? (start + step) % 1000 : step;
        const QString candidate = name + u'_' + QString::number(n);
        if (NamePasses(GroupBox, candidate) || step > 100000)
            return candidate;
    }
}

TformGroupBox::TformGroupBox(QWidget* Owner, TCRVGroupbox* GroupBox)
    : TFormObjectEditor(Owner), m_GroupBox(GroupBox)
{
    setObjectName(u"formGroupBox"_s);
    if (GroupBox->ObjectCaption.isEmpty())
        GroupBox->ObjectCaption = GroupBox->GetName();
    setWindowTitle(u"Edit groupbox : "_s + GroupBox->ObjectCaption);
    SetBorderStyle(bsDialog);
    Position = poMainFormCenter;
    bHelp->hide();
    resize(360, 110);
    auto* panel = new QWidget(Panel1);
    Panel1->layout()->addWidget(panel);
    auto* form = new QFormLayout(panel);
    eCaption = new QLineEdit(panel);
    eCaption->setObjectName(u"eCaption"_s);
    form->addRow(u"Groupbox caption:"_s, eCaption);
    // The field is filled when the form is shown, from the caption that the constructor has
    // already replaced by the name if it was empty.
    OnShow = [this] {
        eCaption->setText(m_GroupBox->ObjectCaption);
        eCaption->setFocus();
    };
}

void TformGroupBox::FormCloseQuery(int ModalResult)
{
    if (ModalResult != mrOk)
        return;
    // Trimming serves only this test; the caption is stored as typed, outer spaces included.
    if (eCaption->text().trimmed().isEmpty())
        RefuseAt(eCaption, u"Caption of groupbox may not be empty."_s);
    // Name and caption change inside one undo step, so a single undo takes back both.
    StoreWithUndo({m_GroupBox}, u"edit groupbox"_s, [&] {
        const QString name = MakeGroupBoxNameValid(m_GroupBox);
        if (name != m_GroupBox->GetName())
            m_GroupBox->SetName(name);
        m_GroupBox->ObjectCaption = eCaption->text();
    });
}

bool EditGroupBox(TCRVGroupbox* GroupBox)
{
    TformGroupBox form(ApplicationMainForm(), GroupBox);
    return form.exec() == mrOk;
}
