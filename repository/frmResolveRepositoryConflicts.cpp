#include "repository/frmResolveRepositoryConflicts.h"

#include "repository/frmCommitChanges.h"
#include "repository/zRepositoryMerger.h"

#include "compare/zDifferences.h"

#include "foundation/zDialogs.h"
#include "foundation/zErrors.h"
#include "foundation/zModalResult.h"
#include "foundation/zXMLGrid.h"

#include <QApplication>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

TCRVConflictsGrid::TCRVConflictsGrid(QWidget* Owner, TCRVNamedObjectsList* Conflicts) : TCRVGrid(Owner)
{
    AddColumn(u"Change"_s, u"ChangeDescription"_s, 100, ckReadOnly, QString(), QString());
    AddColumn(u"Object"_s, u"ObjectName"_s, 150, ckReadOnly, QString(), QString());
    AddColumn(u"Object type"_s, u"ObjectTypeDescription"_s, 50, ckReadOnly, QString(), QString());
    AddColumn(u"Conflict description"_s, u"ConflictDescription"_s, 300, ckReadOnly, QString(), QString());
    AddColumn(u"Conflict resolution"_s, u"ConflictResolution"_s, 150, ckPickList,
              ResolutionNone + u","_s + ResolutionKeepLocal + u","_s + ResolutionKeepRepository, QString());
    Objects = Conflicts;
}

TFormResolveRepositoryConflicts::TFormResolveRepositoryConflicts(QWidget* Owner, TCRVRepositoryMerger* Merger,
                                                                 TCRVRepositoryChangesList* Changes)
    : TFormSTDDialog(Owner), m_Merger(Merger), m_Changes(Changes),
      m_Conflicts(std::make_unique<TCRVNamedObjectsList>(false))
{
    setObjectName(u"FormResolveRepositoryConflicts"_s);
    setWindowTitle(u"Resolve conflicts"_s);
    HelpTopic = u"Resolve conflicts"_s;
    SetBorderStyle(bsSizeable);
    auto* layout = new QVBoxLayout(pMain);
    layout->setContentsMargins(0, 0, 0, 0);
    lInformation = new QLabel(
        u"One or more merge conflicts are detected. Here you choose which version of an object (your current local version or the repository's version) should be saved in the repository."_s,
        pMain);
    lInformation->setWordWrap(true);
    layout->addWidget(lInformation);
    Grid = new TCRVConflictsGrid(pMain, m_Conflicts.get());
    Grid->setObjectName(u"Grid"_s);
    layout->addWidget(Grid, 1);
    auto* buttons = new QHBoxLayout();
    bKeepAllLocal = new QPushButton(u"Keep all &local"_s, pMain);
    bKeepAllRepository = new QPushButton(u"Keep all &repository"_s, pMain);
    bConflictDetails = new QPushButton(u"Conflict &details..."_s, pMain);
    for (QPushButton* button : {bKeepAllLocal, bKeepAllRepository, bConflictDetails})
        buttons->addWidget(button);
    buttons->addStretch(1);
    layout->addLayout(buttons);
    if (auto* box = qobject_cast<QBoxLayout*>(Panel1->layout()))
        box->setStretchFactor(pMain, 1);
    resize(800, 420);

    connect(bKeepAllLocal, &QPushButton::clicked, this, [this] { KeepAll(ResolutionKeepLocal); });
    connect(bKeepAllRepository, &QPushButton::clicked, this, [this] { KeepAll(ResolutionKeepRepository); });
    connect(bConflictDetails, &QPushButton::clicked, this, [this] { HandleEventErrors([this] { ShowDetails(); }); });
    SortGridOnHeaderClick(Grid);
}

TFormResolveRepositoryConflicts::~TFormResolveRepositoryConflicts() = default;

void TFormResolveRepositoryConflicts::AfterShow()
{
    TFormSTDDialog::AfterShow();
    QList<TCRVRepositoryMergeChange*> conflicts;
    CollectConflicts(*m_Changes, conflicts);
    m_Conflicts->Clear();
    m_Original.clear();
    for (TCRVRepositoryMergeChange* change : conflicts) {
        m_Conflicts->AddReference(change);
        m_Original.append({change, change->ConflictResolution});
    }
    Grid->LoadRows();
    Grid->WidenColumnsToTheirTexts();
}

void TFormResolveRepositoryConflicts::KeepAll(const QString& Resolution)
{
    for (int i = 0; i < m_Conflicts->Count(); ++i)
        m_Conflicts->GetItem(i)->SetPropertyValue(u"ConflictResolution"_s, Resolution);
    Grid->LoadRows();
    Grid->WidenColumnsToTheirTexts();
}

void TFormResolveRepositoryConflicts::ShowDetails()
{
    if (auto* change = static_cast<TCRVRepositoryMergeChange*>(Grid->GetFocusedObject()))
        ShowConflictDetails(m_Merger, change);
}

void TFormResolveRepositoryConflicts::SaveSettings()
{
    TFormSTDDialog::SaveSettings();
    for (int i = 0; i < m_Conflicts->Count(); ++i)
        if (static_cast<TCRVRepositoryMergeChange*>(m_Conflicts->GetItem(i))->ConflictResolution.trimmed() ==
            ResolutionNone)
            throw ECRVError(u"You did not choose a resolution for all conflicts yet."_s);
}

void TFormResolveRepositoryConflicts::done(int Result)
{
    if (Result != mrOk && CloseQuery(Result)) {
        for (const auto& [change, resolution] : m_Original)
            change->ConflictResolution = resolution;
        QDialog::done(Result);
        return;
    }
    TFormSTDDialog::done(Result);
}

// ---- Details

namespace {

const QColor GreenText(0, 128, 0);
const QColor GreenBack(215, 253, 172);
const QColor NavyText(0, 0, 128);
const QColor CyanBack(219, 241, 243);

// The icon of a line status, drawn once.
QPixmap StatusIcon(const QString& Status)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    if (Status == DifferenceStatusNames[dsChanged]) {
        painter.setBrush(NavyText);
        painter.setPen(Qt::NoPen);
        painter.drawEllipse(QRectF(3, 3, 10, 10));
    } else if (Status == DifferenceStatusNames[dsLeftOnly]) {
        painter.setBrush(GreenText);
        painter.setPen(Qt::NoPen);
        painter.drawPolygon(QPolygonF({QPointF(3, 8), QPointF(13, 2), QPointF(13, 14)}));
    } else if (Status == DifferenceStatusNames[dsRightOnly]) {
        painter.setBrush(GreenText);
        painter.setPen(Qt::NoPen);
        painter.drawPolygon(QPolygonF({QPointF(13, 8), QPointF(3, 2), QPointF(3, 14)}));
    } else {
        painter.setPen(QPen(Qt::gray, 2));
        painter.drawLine(4, 6, 12, 6);
        painter.drawLine(4, 10, 12, 10);
    }
    return pixmap;
}

class TStatusDelegate : public QStyledItemDelegate
{
public:
    TStatusDelegate(TCRVXMLGrid* Grid, bool Icons, TCRVDifferenceStatus OnlyStatus)
        : QStyledItemDelegate(Grid), m_Grid(Grid), m_Icons(Icons), m_OnlyStatus(OnlyStatus)
    {
    }

    void paint(QPainter* Painter, const QStyleOptionViewItem& Option, const QModelIndex& Index) const override
    {
        const TCRVXMLGridRow* row = m_Grid->Row(Index.row());
        const QString status = row ? ExtractStatus(row->XML) : QString();
        if (m_Icons) {
            const QPixmap icon = StatusIcon(status);
            Painter->drawPixmap(Option.rect.center() - QPoint(icon.width() / 2, icon.height() / 2), icon);
            return;
        }
        const bool focused = row && row == m_Grid->FocusedRow();
        QColor text, back;
        if (status == DifferenceStatusNames[m_OnlyStatus]) {
            text = GreenText;
            back = GreenBack;
        } else if (status == DifferenceStatusNames[dsChanged]) {
            text = NavyText;
            back = CyanBack;
        }
        if (focused || !back.isValid()) {
            QStyledItemDelegate::paint(Painter, Option, Index);
            return;
        }
        Painter->fillRect(Option.rect, back);
        Painter->setPen(text);
        Painter->setFont(Option.font);
        Painter->drawText(Option.rect.adjusted(2, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft,
                          Index.data(Qt::DisplayRole).toString());
    }

private:
    static QString ExtractStatus(const QString& XML)
    {
        const qsizetype start = XML.indexOf(u"<STATUS>"_s);
        if (start < 0)
            return {};
        const qsizetype end = XML.indexOf(u"</STATUS>"_s, start);
        return XML.mid(start + 8, end - start - 8);
    }

    TCRVXMLGrid* m_Grid;
    bool m_Icons;
    TCRVDifferenceStatus m_OnlyStatus;
};

TCRVXMLGrid* NewDetailsGrid(QWidget* Parent, const QString& Caption, const QString& Tag, int Width)
{
    auto* grid = new TCRVXMLGrid(Parent);
    grid->RowTag = u"DIFFITEM"_s;
    grid->AddColumn(Caption, Tag, Width, !Tag.isEmpty());
    QFont font(u"Courier New"_s, 9);
    font.setStyleHint(QFont::Monospace);
    grid->setFont(font);
    grid->header()->hide();
    return grid;
}

} // namespace

TFormRepositoryConflictDetails::TFormRepositoryConflictDetails(QWidget* Owner, TCRVRepositoryMergeChange* Change)
    : TFormSTDDialog(Owner), m_Change(Change)
{
    setObjectName(u"FormRepositoryConflictDetails"_s);
    setWindowTitle(u"Conflict details"_s);
    SetBorderStyle(bsSizeable);
    bCancel->hide();
    bHelp->hide();
    bOK->setText(u"Close"_s);
    auto* layout = new QHBoxLayout(pMain);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* left = new QVBoxLayout();
    left->addWidget(new QLabel(u"Local version:"_s, pMain));
    lLocalName = new QLabel(pMain);
    left->addWidget(lLocalName);
    LeftGrid = NewDetailsGrid(pMain, u"Found in source"_s, u"LEFTSTRING"_s, 230);
    LeftGrid->setObjectName(u"LeftGrid"_s);
    LeftGrid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    left->addWidget(LeftGrid, 1);
    StatusGrid = NewDetailsGrid(pMain, QString(), QString(), 30);
    StatusGrid->setObjectName(u"StatusGrid"_s);
    StatusGrid->setFixedWidth(33);
    StatusGrid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    StatusGrid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* middle = new QVBoxLayout();
    middle->addSpacing(2 * fontMetrics().height() + 8);
    middle->addWidget(StatusGrid, 1);
    middle->addSpacing(LeftGrid->horizontalScrollBar()->sizeHint().height());
    auto* right = new QVBoxLayout();
    right->addWidget(new QLabel(u"Repository version:"_s, pMain));
    lRepositoryName = new QLabel(pMain);
    right->addWidget(lRepositoryName);
    RightGrid = NewDetailsGrid(pMain, u"Found in destination"_s, u"RIGHTSTRING"_s, 230);
    RightGrid->setObjectName(u"RightGrid"_s);
    right->addWidget(RightGrid, 1);
    layout->addLayout(left, 1);
    layout->addLayout(middle);
    layout->addLayout(right, 1);
    if (auto* box = qobject_cast<QBoxLayout*>(Panel1->layout()))
        box->setStretchFactor(pMain, 1);
    StatusGrid->setItemDelegate(new TStatusDelegate(StatusGrid, true, dsNone));
    LeftGrid->setItemDelegate(new TStatusDelegate(LeftGrid, false, dsLeftOnly));
    RightGrid->setItemDelegate(new TStatusDelegate(RightGrid, false, dsRightOnly));

    const auto follow = [](QScrollBar* From, std::initializer_list<QScrollBar*> To) {
        QObject::connect(From, &QScrollBar::valueChanged, From, [To = QList<QScrollBar*>(To)](int Value) {
            for (QScrollBar* bar : To)
                bar->setValue(Value);
        });
    };
    follow(LeftGrid->verticalScrollBar(), {RightGrid->verticalScrollBar(), StatusGrid->verticalScrollBar()});
    follow(LeftGrid->horizontalScrollBar(), {RightGrid->horizontalScrollBar()});
    follow(RightGrid->verticalScrollBar(), {LeftGrid->verticalScrollBar(), StatusGrid->verticalScrollBar()});
    follow(RightGrid->horizontalScrollBar(), {LeftGrid->horizontalScrollBar()});
    follow(StatusGrid->verticalScrollBar(), {LeftGrid->verticalScrollBar(), RightGrid->verticalScrollBar()});
    resize(760, 460);
}

QString TFormRepositoryConflictDetails::DetailsText(const TCRVRepositoryMergeChange& Change, int& LongestLine)
{
    QString text;
    LongestLine = 0;
    for (const TCRVMergeDetailLine& line : Change.Details) {
        TCRVDiffDetailsItem item;
        item.LeftString = line.LeftString;
        item.RightString = line.RightString;
        item.Status = line.Status;
        text += item.ToXML();
        LongestLine = std::max({LongestLine, int(line.LeftString.size()), int(line.RightString.size())});
    }
    return text;
}

void TFormRepositoryConflictDetails::AfterShow()
{
    TFormSTDDialog::AfterShow();
    int longest = 0;
    const QString text = DetailsText(*m_Change, longest);
    for (TCRVXMLGrid* grid : {StatusGrid, LeftGrid, RightGrid}) {
        grid->XMLText = text;
        grid->LoadRows();
    }
    const int width = std::max(8 * longest, LeftGrid->width() - 3);
    LeftGrid->setColumnWidth(0, width);
    RightGrid->setColumnWidth(0, width);
    lLocalName->setText(m_Change->LeftName);
    lRepositoryName->setText(m_Change->RightName);
}

bool ShowResolveConflicts(TCRVRepositoryMerger* Merger, TCRVRepositoryChangesList* Changes)
{
    TFormResolveRepositoryConflicts form(QApplication::activeWindow(), Merger, Changes);
    return form.exec() == QDialog::Accepted;
}

void ShowConflictDetails(TCRVRepositoryMerger*, TCRVRepositoryMergeChange* Change)
{
    TFormRepositoryConflictDetails form(QApplication::activeWindow(), Change);
    form.exec();
}

void InstallResolveConflicts()
{
    ShowResolveConflictsHandler = ShowResolveConflicts;
}
