/*
 * Shows proposed relationships in a grid and has the ticked ones created. FindSmartRelationships
 * searches first and opens the dialog only if there are candidates; showEvent fills the grid from
 * Finder.Candidates, Continue copies the ticks back, and creation follows once the dialog has
 * closed. Grid row n stands for candidate n, so neither side may be sorted or shortened between
 * filling and reading.
 */
#include "editors/frmSmartRelationshipFinder.h"

#include "app/zServiceCalls.h"

#include "projects/zProject.h"

#include "model/zEntity.h"

#include "foundation/zGraphicUtilsWidgets.h"
#include "foundation/zHelpRouter.h"
#include "foundation/zSettingsList.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// Zero-based index of the last of five columns; the four before it hold text. It has to change
// together with the column count, the header labels and the width loop in FillGrid.
constexpr int AddColumn = 4;

} // namespace

TFormSmartRelationshipFinder::TFormSmartRelationshipFinder(QWidget* Owner) : QDialog(Owner)
{
    setWindowTitle(u"Smart relationship finder"_s);
    setFixedSize(644, 428);
    auto* layout = new QVBoxLayout(this);
    memHeader = new QPlainTextEdit(this);
    memHeader->setReadOnly(true);
    memHeader->setFrameShape(QFrame::NoFrame);
    memHeader->setFixedHeight(48);
    memHeader->setPlainText(
        u"The Smart Relationship Finder found some potential relationships. You can find the "
        "relationships in the list below.\nCheck/Uncheck the relationships. Checked relationships "
        "will be added to your data model."_s);
    layout->addWidget(memHeader);
    auto* tools = new QHBoxLayout;
    sbSelectAll = new QToolButton(this);
    sbSelectAll->setText(u"Select All"_s);
    sbSelectAll->setToolTip(u"Select All"_s);
    sbUnselectAll = new QToolButton(this);
    sbUnselectAll->setText(u"Unselect All"_s);
    sbUnselectAll->setToolTip(u"Unselect All"_s);
    tools->addWidget(sbSelectAll);
    tools->addWidget(sbUnselectAll);
    tools->addStretch();
    layout->addLayout(tools);
    sgRelationships = new QTableWidget(this);
    sgRelationships->setColumnCount(5);
    sgRelationships->setEditTriggers(QAbstractItemView::NoEditTriggers);
    sgRelationships->verticalHeader()->hide();
    sgRelationships->verticalHeader()->setDefaultSectionSize(18);
    layout->addWidget(sgRelationships, 1);
    pNumber = new QLabel(u"0"_s, this);
    layout->addWidget(pNumber);
    auto* buttons = new QHBoxLayout;
    bHelp = new QPushButton(u"Help"_s, this);
    bContinue = new QPushButton(u"&Continue"_s, this);
    bCancel = new QPushButton(u"Cancel"_s, this);
    buttons->addWidget(bHelp);
    buttons->addStretch();
    buttons->addWidget(bContinue);
    buttons->addWidget(bCancel);
    layout->addLayout(buttons);
    bContinue->setDefault(true);

    connect(bContinue, &QPushButton::clicked, this, [this] {
        // Only Continue writes the ticks back. Cancel leaves the Checked flags as the search set
        // them.
        ReadTicks();
        accept();
    });
    connect(bCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(bHelp, &QPushButton::clicked, this, [] { ShowHelpTopic(u"Smartrelationshipfinder"_s); });
    // The two connections below capture this lambda by copy, because the local variable is gone
    // once the constructor returns.
    const auto tickAll = [this](bool On) {
        for (int row = 0; row < sgRelationships->rowCount(); ++row)
            if (QTableWidgetItem* item = sgRelationships->item(row, AddColumn))
                item->setCheckState(On ? Qt::Checked : Qt::Unchecked);
    };
    connect(sbSelectAll, &QToolButton::clicked, this, [tickAll] { tickAll(true); });
    connect(sbUnselectAll, &QToolButton::clicked, this, [tickAll] { tickAll(false); });
    // A press anywhere in the last cell of a row toggles it, not only on the box.
    connect(sgRelationships, &QTableWidget::cellClicked, this, [this](int Row, int Column) {
        QTableWidgetItem* item = Column == AddColumn ? sgRelationships->item(Row, Column) : nullptr;
        if (item)
            item->setCheckState(item->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
    });
}

void TFormSmartRelationshipFinder::showEvent(QShowEvent* Event)
{
    // Filled on showing, not in the constructor, because the candidates are found only after the
    // form has been built.
    FillGrid();
    QDialog::showEvent(Event);
}

void TFormSmartRelationshipFinder::FillGrid()
{
    sgRelationships->setHorizontalHeaderLabels(
        {u"Parent"_s, u"Parent Attributes"_s, u"Child"_s, u"Child Attributes"_s, u"Add Relationship"_s});
    sgRelationships->setRowCount(int(Finder.Candidates.size()));
    for (int row = 0; row < int(Finder.Candidates.size()); ++row) {
        const TPotentialRelationship& c = *Finder.Candidates[size_t(row)];
        // The order must match the header labels above. Both entities of a candidate are
        // dereferenced, so neither may be null.
        const QStringList texts = {c.GetParentEntity()->GetName(), c.GetParentAttributeNames(),
                                   c.GetChildEntity()->GetName(), c.GetChildAttributeNames()};
        // The table takes ownership of each item and deletes the one it replaces, so filling the
        // grid again does not leak.
        for (int column = 0; column < texts.size(); ++column)
            sgRelationships->setItem(row, column, new QTableWidgetItem(texts[column]));
        auto* tick = new QTableWidgetItem;
        // Leaving out the selectable and editable flags makes the cell a pure tick box.
        tick->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        tick->setCheckState(c.Checked ? Qt::Checked : Qt::Unchecked);
        tick->setBackground(QColor(224, 224, 224));
        sgRelationships->setItem(row, AddColumn, tick);
    }
    // Fits the columns to their contents first, then adds 12 pixels of room to each, so a fitted
    // width of 90 becomes 102. The loop relies on the fitted widths and must come second.
    sgRelationships->resizeColumnsToContents();
    for (int column = 0; column < 5; ++column)
        sgRelationships->setColumnWidth(column, sgRelationships->columnWidth(column) + 12);
    pNumber->setText(u"%1 potential relationships found."_s.arg(Finder.Candidates.size()));
}

void TFormSmartRelationshipFinder::ReadTicks()
{
    // Both bounds are checked, so a grid and a candidate list of different lengths cannot cause an
    // access past the end. A row without a tick item leaves its candidate unchanged.
    for (int row = 0; row < sgRelationships->rowCount() && row < int(Finder.Candidates.size()); ++row)
        if (QTableWidgetItem* item = sgRelationships->item(row, AddColumn))
            Finder.Candidates[size_t(row)]->Checked = item->checkState() == Qt::Checked;
}

void FindSmartRelationships(TCRVDataDictionary* DataDictionary, QString& Message)
{
    // Message gets text only when nothing was found. It stays empty both after Cancel and after
    // creation, so a caller cannot tell those two apart by it.
    Message.clear();
    TFormSmartRelationshipFinder form(ApplicationMainForm());
    // The finder needs its dictionary before the search, and the search must precede exec because
    // showing the form reads the candidates.
    form.Finder.DataDictionary = DataDictionary;
    form.Finder.FindCandidates();
    if (form.Finder.Candidates.empty()) {
        Message = u"Smart Relationship Finder did not find any potential relationship."_s;
        return;
    }
    if (form.exec() != QDialog::Accepted)
        return;
    // The names of new relationships and foreign keys follow the active project's templates;
    // without a project both templates are passed as empty strings.
    TCRVProject* project = GetActiveProject();
    const QString relationship =
        project ? project->GetNameTemplates().GetValue(u"RELNAMETEMPLATE"_s) : QString();
    const QString foreignKey =
        project ? project->GetNameTemplates().GetValue(u"FKCONNAMETEMPLATE"_s) : QString();
    form.Finder.CreateChosenRelationships(relationship, foreignKey);
}

void InstallSmartRelationshipFinder()
{
    // Lets other code start the finder through EditorCalls without knowing this dialog. The
    // assignment has to run before the first such call.
    EditorCalls.FindSmartRelationships = FindSmartRelationships;
}
