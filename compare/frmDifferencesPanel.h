#pragma once

#include "compare/zDifferences.h"

#include <QAbstractTableModel>
#include <QIcon>
#include <QList>
#include <QSortFilterProxyModel>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QWidget>

class QLabel;
class QSpacerItem;
class QSplitter;
class QToolButton;
class QHBoxLayout;

// The images the panel shows: kinds at 0 entity, 1 domain, 2 sequence, 3 procedure, 4 view,
// 10 rule; statuses at 6 identical, 7 different, 8 only in source, 9 only in destination.
QList<QIcon> DifferencesImageList();
// Kind image of an object kind, -1 for kinds without one.
int DifferenceKindImage(TCRVObjectKind Kind);
int DifferenceStatusImage(TCRVDifferenceStatus Status);

// The rows of a differences list, read from the list on demand.
class TCRVDifferencesModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum TColumn
    {
        colSelected,
        colKind,
        colLeftName,
        colStatus,
        colRightName,
        colAction,
        ColumnCount
    };
    explicit TCRVDifferencesModel(QObject* Parent = nullptr);

    void SetDifferences(TCRVDifferences* List);
    TCRVDifferences* Differences() const { return m_List; }
    void SetImages(const QList<QIcon>& Images);
    void Reload();
    // Sets Selected of every row that is not Unchanged.
    void SetAllSelected(bool Value);
    TCRVDifference* DifferenceAt(int Row) const;
    QString LeftCaption = QStringLiteral("Found in source");
    QString RightCaption = QStringLiteral("Found in destination");

    int rowCount(const QModelIndex& Parent = {}) const override;
    int columnCount(const QModelIndex& Parent = {}) const override;
    QVariant data(const QModelIndex& Index, int Role) const override;
    bool setData(const QModelIndex& Index, const QVariant& Value, int Role) override;
    Qt::ItemFlags flags(const QModelIndex& Index) const override;
    QVariant headerData(int Section, Qt::Orientation Orientation, int Role) const override;
    void HeaderChanged() { emit headerDataChanged(Qt::Horizontal, 0, ColumnCount - 1); }

private:
    TCRVDifferences* m_List = nullptr;
    QList<QIcon> m_Images;
};

// Shows a row when the kind button of its class (if any) and the button of its status are down;
// sorts the status column by status value.
class TCRVDifferencesFilter : public QSortFilterProxyModel
{
    Q_OBJECT
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;
    // Status filters by status value; kind filters by class name, case ignored.
    bool StatusShown[DifferenceStatusCount] = {true, true, true, true, true};
    QList<QPair<QString, bool>> KindShown;
    void FiltersChanged() { invalidateFilter(); }

protected:
    bool filterAcceptsRow(int SourceRow, const QModelIndex& SourceParent) const override;
    bool lessThan(const QModelIndex& Left, const QModelIndex& Right) const override;
};

// The lines of the focused difference: left text, status icon, right text.
class TCRVDifferencesDetailsModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;
    void SetDifference(const TCRVDifference* Difference);
    const TCRVDifference* Difference() const { return m_Difference; }
    void SetImages(const QList<QIcon>& Images) { m_Images = Images; }
    QString LeftCaption = QStringLiteral("Found in source");
    QString RightCaption = QStringLiteral("Found in destination");
    // Roles of the text columns: the line's status and its raw text with highlight tags.
    static constexpr int StatusRole = Qt::UserRole + 1;
    static constexpr int RawTextRole = Qt::UserRole + 2;

    int rowCount(const QModelIndex& Parent = {}) const override;
    int columnCount(const QModelIndex& Parent = {}) const override;
    QVariant data(const QModelIndex& Index, int Role) const override;
    QVariant headerData(int Section, Qt::Orientation Orientation, int Role) const override;
    void HeaderChanged() { emit headerDataChanged(Qt::Horizontal, 0, 2); }

private:
    const TCRVDifference* m_Difference = nullptr;
    QList<QIcon> m_Images;
};

// Paints a detail line in its status colours, and the words between "<BOLD>" and "</BOLD>" in red
// on cream.
class TCRVDifferencesDetailsDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* Painter, const QStyleOptionViewItem& Option, const QModelIndex& Index) const override;
    QSize sizeHint(const QStyleOptionViewItem& Option, const QModelIndex& Index) const override;
};

// Splits a text at its highlight tags: pairs of (piece without tags, highlighted).
QList<QPair<QString, bool>> SplitHighlightedText(const QString& Text);

// The reusable view of a differences list: the list of differences with filters above, the lines
// of the focused difference below. It only shows and selects; it never changes a model.
class TCRVDifferencesPanel : public QWidget
{
    Q_OBJECT
public:
    explicit TCRVDifferencesPanel(QWidget* Owner = nullptr);
    ~TCRVDifferencesPanel() override;

    void SetDifferences(TCRVDifferences* List);
    TCRVDifferences* Differences() const { return m_Model->Differences(); }
    void SetImagesAndFilters(const QList<QIcon>& Images);
    void RefreshRows();
    void Clear();
    void ClearGrids();
    void SetLeftCaption(const QString& Text);
    void SetRightCaption(const QString& Text);
    QString GetLeftCaption() const { return m_Model->LeftCaption; }
    QString GetRightCaption() const { return m_Model->RightCaption; }
    void SetLeftOnlyCaption(const QString& Text);
    void SetRightOnlyCaption(const QString& Text);
    void SetShowSelectedColumn(bool Visible);
    void SetShowActionColumn(bool Visible);
    bool GetShowSelectedColumn() const;
    bool GetShowActionColumn() const;
    void ResetFilters();
    void SelectAll(bool Value);
    // The difference of the focused row, null without one.
    TCRVDifference* FocusedDifference() const;
    void FocusDifference(const TCRVDifference* Difference);

    QTableView* Grid = nullptr;
    // The lines of the focused difference in three grids scrolled together: the left texts, their
    // status icons and the right texts, columns 0, 1 and 2 of the details model.
    QTableView* LeftDetailsGrid = nullptr;
    QTableView* IconGrid = nullptr;
    QTableView* RightDetailsGrid = nullptr;
    TCRVDifferencesModel* Model() const { return m_Model; }
    TCRVDifferencesFilter* Filter() const { return m_Filter; }
    TCRVDifferencesDetailsModel* DetailsModel() const { return m_Details; }
    // Status buttons first (identical, different, only in source, only in destination), then the
    // kind buttons.
    QList<QToolButton*> FilterButtons;
    QToolButton* CheckAllButton = nullptr;
    QToolButton* UncheckAllButton = nullptr;
    QLabel* LegendLabels[4] = {};

protected:
    void focusInEvent(QFocusEvent* Event) override;
    void resizeEvent(QResizeEvent* Event) override;
    // The detail columns follow the widths their grids are given; a side's horizontal bar shows
    // only when its lines are wider.
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    void ApplyFilterButtons();
    void ShowFocusedDetails();
    void SizeDetailColumns();
    // Reserves below a grid without a horizontal bar the height of the other side's bar.
    void KeepBarRoom();
    QTableView* NewDetailsGrid(QWidget* Parent, int Column, const QString& Name);
    // The other grids take the offsets of the one that scrolled.
    void FollowScrolling(QTableView* Source);

    TCRVDifferencesModel* m_Model;
    TCRVDifferencesFilter* m_Filter;
    TCRVDifferencesDetailsModel* m_Details;
    QHBoxLayout* m_FilterBar = nullptr;
    QLabel* m_LegendImages[4] = {};
    QList<QIcon> m_Images;
    int m_LeftLinesWidth = 0;
    int m_RightLinesWidth = 0;
    QSpacerItem* m_LeftBarRoom = nullptr;
    QSpacerItem* m_RightBarRoom = nullptr;
    QSpacerItem* m_IconBarRoom = nullptr;
};
