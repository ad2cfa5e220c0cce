/*
 * Lets the user rank primary key against required, then sorts the attributes of the given entities
 * by that ranking. The dialog leaves its result in the global SortAttributesOrder, which
 * SortAttributesOfEntities hands to SortEntitiesAttributes inside one undo action. InitializeForm
 * turns the order code into list lines and OrderCode turns the lines back into letters. The
 * ranking is kept in memory only, so the next dialog in the same run starts from it.
 */
#include "editors/frmSortAttributes.h"

#include "app/zUndo.h"
#include "model/zEntity.h"

#include <QApplication>
#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// OrderCode takes the first letter of these texts, so a new wording must still start with P and R,
// the letters InitializeForm recognises.
const QString kPrimaryKey = u"Primary Key"_s;
const QString kRequired = u"Required"_s;

} // namespace

TFormSortAttributes::TFormSortAttributes(QWidget* Owner) : TFormSimple(Owner)
{
    setObjectName(u"FormSortAttributes"_s);
    setWindowTitle(u"Sort attributes"_s);
    bOK->setText(u"Sort"_s);
    bHelp->hide();
    auto* layout = static_cast<QVBoxLayout*>(Panel1->layout());
    Label1 = new QLabel(u"Sort all attributes based on:"_s, Panel1);
    layout->addWidget(Label1);
    auto* row = new QGridLayout;
    ListBox = new QListWidget(Panel1);
    ListBox->setObjectName(u"ListBox"_s);
    sbUp = new QToolButton(Panel1);
    sbUp->setObjectName(u"sbUp"_s);
    sbUp->setArrowType(Qt::UpArrow);
    sbUp->setToolTip(u"Move Upwards"_s);
    sbDown = new QToolButton(Panel1);
    sbDown->setObjectName(u"sbDown"_s);
    sbDown->setArrowType(Qt::DownArrow);
    sbDown->setToolTip(u"Move Downwards"_s);
    row->addWidget(ListBox, 0, 0, 3, 1);
    row->addWidget(sbUp, 0, 1);
    row->addWidget(sbDown, 1, 1);
    layout->addLayout(row, 1);
    connect(sbUp, &QToolButton::clicked, this, [this] { sbUpClick(); });
    connect(sbDown, &QToolButton::clicked, this, [this] { sbDownClick(); });
}

void TFormSortAttributes::InitializeForm()
{
    TFormSimple::InitializeForm();
    ListBox->clear();
    QStringList lines;
    // Reads at most three letters and skips repeated or unknown ones: "PRU" gives Primary Key,
    // Required, and the U adds no line.
    for (int i = 0; i < 3 && i < SortAttributesOrder.size(); ++i) {
        const QChar letter = SortAttributesOrder.at(i);
        if (letter == u'P' && !lines.contains(kPrimaryKey))
            lines << kPrimaryKey;
        else if (letter == u'R' && !lines.contains(kRequired))
            lines << kRequired;
    }
    // Adds whatever the code did not name, so the list holds both criteria in any case. A code of
    // "R" gives Required, Primary Key.
    for (const QString& line : {kPrimaryKey, kRequired})
        if (!lines.contains(line))
            lines << line;
    ListBox->addItems(lines);
    ListBox->setCurrentRow(0);
    ListBox->setFocus();
}

void TFormSortAttributes::sbUpClick()
{
    const int row = ListBox->currentRow();
    // Covers the top row as well as -1, which means no current row.
    if (row <= 0)
        return;
    ListBox->insertItem(row - 1, ListBox->takeItem(row));
    ListBox->setCurrentRow(row - 1);
}

void TFormSortAttributes::sbDownClick()
{
    const int row = ListBox->currentRow();
    if (row < 0 || row >= ListBox->count() - 1)
        return;
    // takeItem runs before the insertion, so the target index counts in the shortened list. With
    // two lines and row 0, one line is left and inserting at 1 puts the item last. Ownership
    // passes from the list to the caller and back.
    ListBox->insertItem(row + 1, ListBox->takeItem(row));
    ListBox->setCurrentRow(row + 1);
}

QString TFormSortAttributes::OrderCode() const
{
    // Gives "PR" or "RP", so a third letter in the starting code is gone after the first OK.
    QString code;
    for (int i = 0; i < ListBox->count(); ++i)
        code += ListBox->item(i)->text().left(1);
    return code;
}

void TFormSortAttributes::done(int Result)
{
    // Stored only on OK, so Cancel keeps the previous ranking.
    if (Result == mrOk)
        SortAttributesOrder = OrderCode();
    TFormSimple::done(Result);
}

int SortEntitiesAttributes(const QList<TCRVNamedObject*>& Objects, const QString& OrderCode)
{
    int changed = 0;
    for (TCRVNamedObject* object : Objects) {
        // Objects that are not entities are passed over, so a mixed selection is fine.
        auto* entity = dynamic_cast<TCRVEntity*>(object);
        if (!entity)
            continue;
        // The old state must be captured before sorting, since the undo record needs it; it is
        // used only if the order really changed.
        const QString before = entity->WriteXMLElement(u"ENT"_s);
        if (entity->SortAttributesByKeyKind(OrderCode)) {
            ++changed;
            if (UndoList)
                UndoList->RecordChanged(entity, before);
        }
    }
    return changed;
}

bool SortAttributesOfEntities(const QList<TCRVNamedObject*>& Objects)
{
    TFormSortAttributes form(QApplication::activeWindow());
    if (form.exec() != mrOk)
        return false;
    // Groups the changes of all entities into one undo action. EndAction is told whether there
    // were any.
    if (UndoList)
        UndoList->BeginAction();
    const int changed = SortEntitiesAttributes(Objects, SortAttributesOrder);
    if (UndoList)
        UndoList->EndAction(u"sorting attributes"_s, changed > 0);
    // True means the dialog was confirmed, even if no entity's order changed.
    return true;
}
