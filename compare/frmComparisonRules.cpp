/*
 * Lets the user edit a list of search and replace rules in a grid, with XML text as input and
 * output. ShowComparisonRulesDialog loads the text into a temporary list, and the form and its
 * table model both work on that one list. Cell edits go straight into the rule objects through
 * setData, while adding and deleting change the list and then call Reload so that the grid
 * follows. Nothing reaches the caller's text until the dialog is confirmed.
 */
#include "compare/frmComparisonRules.h"

#include "compare/zComparisonRules.h"
#include "foundation/zGlyphs.h"
#include "foundation/zModalResult.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace
{
// Describes a grid column: its header, the property read for its text, whether it is a check box,
// and its smallest width in pixels.
struct TRuleColumn
{
    const char16_t* Caption;
    const char16_t* Property;
    bool CheckBox;
    int Width;
};
// The order is part of the logic: data and setData address the name, the texts and the flags by
// column number, so moving or inserting an entry means changing both methods too.
const TRuleColumn RuleColumns[] = {{u"Name of rule", u"objectname", false, 180},
                                   {u"Text to find", u"texttofind", false, 120},
                                   {u"Replace with", u"replacetext", false, 120},
                                   {u"Case sensitive", u"casesensitive", true, 80},
                                   {u"Whole words only", u"wholewordsonly", true, 80},
                                   {u"Is regular expression", u"IsRegularExpression", true, 80}};
constexpr int RuleColumnCount = int(std::size(RuleColumns));

// Returns null for a row outside the list, which includes the -1 of an invalid index. The cast is
// unchecked, so the list may hold nothing but comparison rules.
TCRVComparisonRule* RuleAt(const TCRVNamedObjectsList* Rules, int Row)
{
    return Row >= 0 && Row < Rules->Count() ? static_cast<TCRVComparisonRule*>(Rules->GetItem(Row)) : nullptr;
}
} // namespace

TCRVComparisonRulesModel::TCRVComparisonRulesModel(TCRVNamedObjectsList* Rules, QObject* Parent)
    : QAbstractTableModel(Parent), m_Rules(Rules)
{
}

// Must follow every change in the number of rules. The model keeps no copy of the rows, so an
// empty reset is enough to make the views ask for everything again.
void TCRVComparisonRulesModel::Reload()
{
    beginResetModel();
    endResetModel();
}

// A table has no child rows, so Qt expects 0 for any valid parent.
int TCRVComparisonRulesModel::rowCount(const QModelIndex& Parent) const
{
    return Parent.isValid() ? 0 : m_Rules->Count();
}

int TCRVComparisonRulesModel::columnCount(const QModelIndex& Parent) const
{
    return Parent.isValid() ? 0 : RuleColumnCount;
}

// Check box columns answer to the check state role alone and thus show no text beside the box. The
// other columns give the same text for display and editing, so an editor opens with the present
// value.
QVariant TCRVComparisonRulesModel::data(const QModelIndex& Index, int Role) const
{
    const TCRVComparisonRule* rule = RuleAt(m_Rules, Index.row());
    if (!rule || Index.column() >= RuleColumnCount)
        return {};
    const TRuleColumn& column = RuleColumns[Index.column()];
    if (column.CheckBox)
    {
        if (Role != Qt::CheckStateRole)
            return {};
        // Columns 3 and 4 are named here, and the remaining check box column 5 falls to the last
        // branch.
        const bool on = Index.column() == 3 ? rule->CaseSensitive
                        : Index.column() == 4 ? rule->WholeWordsOnly
                                              : rule->IsRegularExpression;
        return on ? Qt::Checked : Qt::Unchecked;
    }
    if (Role == Qt::DisplayRole || Role == Qt::EditRole)
        return Index.column() == 0 ? rule->Name() : rule->GetPropertyValue(QString::fromUtf16(column.Property));
    return {};
}

// Writes a cell into its rule at once and returns false for a role that the column does not
// handle, in which case nothing has changed.
bool TCRVComparisonRulesModel::setData(const QModelIndex& Index, const QVariant& Value, int Role)
{
    TCRVComparisonRule* rule = RuleAt(m_Rules, Index.row());
    if (!rule || Index.column() >= RuleColumnCount)
        return false;
    if (RuleColumns[Index.column()].CheckBox)
    {
        if (Role != Qt::CheckStateRole)
            return false;
        // The value arrives as a Qt::CheckState number; Checked is 2, so both 0 and the partial
        // state 1 switch the flag off.
        const bool on = Value.toInt() == Qt::Checked;
        (Index.column() == 3 ? rule->CaseSensitive : Index.column() == 4 ? rule->WholeWordsOnly
                                                                         : rule->IsRegularExpression) = on;
    }
    else if (Role == Qt::EditRole)
    {
        if (Index.column() == 0)
            rule->SetName(Value.toString());
        else if (Index.column() == 1)
            rule->TextToFind = Value.toString();
        else
            rule->ReplaceText = Value.toString();
    }
    else
        return false;
    // Views repaint the cell on this signal, so it is sent after the rule has its new value.
    emit dataChanged(Index, Index);
    return true;
}

// A column is either checkable or editable: a flag is toggled by a click, and no text editor opens
// on it.
Qt::ItemFlags TCRVComparisonRulesModel::flags(const QModelIndex& Index) const
{
    Qt::ItemFlags result = QAbstractTableModel::flags(Index);
    if (Index.column() < RuleColumnCount)
        result |= RuleColumns[Index.column()].CheckBox ? Qt::ItemIsUserCheckable : Qt::ItemIsEditable;
    return result;
}

QVariant TCRVComparisonRulesModel::headerData(int Section, Qt::Orientation Orientation, int Role) const
{
    if (Orientation == Qt::Horizontal && Role == Qt::DisplayRole && Section < RuleColumnCount)
        return QString::fromUtf16(RuleColumns[Section].Caption);
    return QAbstractTableModel::headerData(Section, Orientation, Role);
}

// The list is not owned and must outlive the form, as the model reads it directly.
TFormComparisonRules::TFormComparisonRules(QWidget* Owner, TCRVNamedObjectsList* Rules)
    : TFormSimple(Owner), m_Rules(Rules)
{
    setObjectName(u"FormComparisonRules"_s);
    setWindowTitle(u"Custom comparison rules"_s);
    SetBorderStyle(bsDialog);
    bHelp->hide();
    auto* layout = static_cast<QVBoxLayout*>(Panel1->layout());
    auto* info = new QLabel(u"With custom comparison rules you can control what will be seen as a difference or not. "
                            u"You define search and replace criteria which will be applied to both schemas. This way "
                            u"you can eliminate unwanted differences. Regular expressions are supported."_s,
                            Panel1);
    info->setWordWrap(true);
    layout->addWidget(info);
    Model = new TCRVComparisonRulesModel(Rules, this);
    Grid = new TCRVComparisonRulesGrid(Panel1);
    Grid->setModel(Model);
    Grid->verticalHeader()->hide();
    Grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Each column at least as wide as its header; the window as wide as the columns.
    int columns = 0;
    for (int i = 0; i < RuleColumnCount; ++i) {
        // The header's size hint depends on font and style, so the widths in the table act as
        // lower limits.
        Grid->setColumnWidth(i, std::max(RuleColumns[i].Width, Grid->horizontalHeader()->sectionSizeHint(i)));
        columns += Grid->columnWidth(i);
    }
    layout->addWidget(Grid, 1);
    auto* buttons = new QHBoxLayout;
    sbAdd = new QToolButton(Panel1);
    sbAdd->setIcon(LoadGlyph(u"GRID_ADDROW"_s));
    sbAdd->setToolTip(u"Add comparison rule"_s);
    sbDelete = new QToolButton(Panel1);
    sbDelete->setIcon(LoadGlyph(u"GRID_DELETEROW"_s));
    sbDelete->setToolTip(u"Delete comparison rule"_s);
    buttons->addWidget(sbAdd);
    buttons->addWidget(sbDelete);
    buttons->addStretch();
    layout->addLayout(buttons);
    connect(sbAdd, &QToolButton::clicked, this, [this] { AddRule(); });
    connect(sbDelete, &QToolButton::clicked, this, [this] { DeleteRule(); });
    const QMargins margins = layout->contentsMargins() + contentsMargins();
    // The listed widths add up to 660, below the minimum of 781. Wider headers raise the sum, and
    // once it exceeds the minimum together with frame, scroll bar and margins, the window grows so
    // that no column is cut off.
    resize(std::max(765 + 16, columns + 2 * Grid->frameWidth() +
                                  Grid->verticalScrollBar()->sizeHint().width() + margins.left() +
                                  margins.right() + 16),
           360);
}

// The new rule starts with sample texts to be overwritten. Ownership passes to the list, so the
// local pointer is empty after Add. The row can be made current only after Reload, when the model
// counts it.
void TFormComparisonRules::AddRule()
{
    auto rule = std::make_unique<TCRVComparisonRule>(nullptr);
    rule->SetName(u"New rule"_s);
    rule->TextToFind = u"Text to find"_s;
    rule->ReplaceText = u"Replace text"_s;
    m_Rules->Add(std::move(rule));
    Model->Reload();
    Grid->setCurrentIndex(Model->index(Model->rowCount() - 1, 0));
}

// Without a current cell the row is -1 and nothing happens. The reset in Reload also clears the
// current index, so another row must be picked before the next deletion.
void TFormComparisonRules::DeleteRule()
{
    const int row = Grid->currentIndex().row();
    if (row < 0 || row >= m_Rules->Count())
        return;
    m_Rules->Delete(row);
    Model->Reload();
}

// Works on a temporary list, so cancelling leaves RulesXML as it was. On confirmation the whole
// text is written anew from the list, and true is returned even if no rule was edited.
bool ShowComparisonRulesDialog(QWidget* Owner, QString& RulesXML)
{
    TCRVNamedObjectsList rules(true);
    LoadComparisonRules(RulesXML, rules);
    TFormComparisonRules form(Owner, &rules);
    if (form.exec() != mrOk)
        return false;
    RulesXML = SaveComparisonRules(rules);
    return true;
}
