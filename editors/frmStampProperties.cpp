/*
 * Edits the name of a stamp and the items it shows. InitializeForm divides the known field names
 * between the two lists, and FormCloseQuery checks the input on OK and stores it as one undo step.
 * The stamp stays untouched until then, so Cancel has nothing to restore.
 */
#include "editors/frmStampProperties.h"

#include "app/zMainWindowCalls.h"
#include "foundation/zGraphicUtilsWidgets.h"
#include "model/zDiagramObjects.h"

#include <QGridLayout>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>

TFormStampProperties::TFormStampProperties(QWidget* Owner, TCRVStamp* Stamp)
    : TFormObjectEditor(Owner), m_Stamp(Stamp)
{
    setObjectName(QStringLiteral("FormStampProperties"));
    // Reads the name at once, so Stamp must not be null.
    setWindowTitle(QStringLiteral("Edit Stamp : ") + Stamp->GetName());
    SetBorderStyle(bsDialog);
    Position = poMainFormCenter;
    bHelp->hide();
    resize(311, 293);
    Panel2 = new QWidget(Panel1);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    Panel1->layout()->addWidget(Panel2);
    auto* grid = new QGridLayout(Panel2);
    grid->setContentsMargins(8, 8, 8, 8);
    lName = new QLabel(QStringLiteral("Stamp Name:"), Panel2);
    lName->setMinimumWidth(100);
    eName = new QLineEdit(Panel2);
    eName->setObjectName(QStringLiteral("eName"));
    lName->setBuddy(eName);
    grid->addWidget(lName, 0, 0);
    grid->addWidget(eName, 0, 1);
    DualList = new TCRVAttributeDualListBox(Panel2);
    DualList->setObjectName(QStringLiteral("DualList"));
    // The shown items keep the order the user gives them.
    DualList->SetShowMoveButtons(true);
    DualList->SetLeftCaption(QStringLiteral("Available items:"));
    DualList->SetRightCaption(QStringLiteral("Visible items:"));
    DualList->setMinimumSize(286, 180);
    grid->addWidget(DualList, 1, 0, 1, 2);
    grid->setRowStretch(1, 1);
    OnShow = [this] { FormShow(); };
}

void TFormStampProperties::InitializeForm()
{
    eName->setText(m_Stamp->GetName());
    QStringList available;
    // Available items follow the order of StampFieldNames, visible ones the stamp's own order.
    // With fields A, B, C and Properties C, A, the left list shows B and the right one C, A.
    for (const QString& item : StampFieldNames)
        if (!m_Stamp->Properties.contains(item))
            available << item;
    DualList->SetLeftItems(available);
    DualList->SetRightItems(m_Stamp->Properties);
}

void TFormStampProperties::FormShow()
{
    eName->setFocus();
}

void TFormStampProperties::FormCloseQuery(int ModalResult)
{
    // Input is checked only on OK; other ways of closing pass unhindered.
    if (ModalResult != mrOk)
        return;
    // A name of blanks alone counts as empty. No return follows RefuseAt, so the code relies on
    // that call leaving this method.
    if (eName->text().trimmed().isEmpty())
        RefuseAt(eName, QStringLiteral("Stamp name may not be empty."));
    const QStringList visible = DualList->GetRightItems();
    if (visible.isEmpty())
        RefuseAt(eName, QStringLiteral("At least one item should be visible."));
    // Both changes are made inside the callback, so a single undo step covers them.
    StoreWithUndo({m_Stamp}, QStringLiteral("edit stamp"), [&] {
        m_Stamp->SetName(eName->text());
        m_Stamp->Properties = visible;
    });
}

bool EditStampProperties(TCRVStamp* Stamp)
{
    TFormStampProperties form(ApplicationMainForm(), Stamp);
    return form.exec() == mrOk;
}
