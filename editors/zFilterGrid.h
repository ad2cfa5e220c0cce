#pragma once

// A grid of model objects to tick, with a filter bar above it: select all, unselect all, the
// user's object filters to choose from and the button that edits them. Only the objects that
// pass the chosen filter are shown, ticked by the select buttons and returned as the selection.
// The bar's controls live beside the grid in its parent, 32 pixels of the grid's top kept free.

#include "editors/frmFilter.h"
#include "foundation/zGrid.h"
#include "foundation/zStringMappingList.h"

#include <QComboBox>
#include <QLabel>

// The glyphs of the filter bars: "FILTERGRIDCHECK", "FILTERGRIDUNCHECK", "FILTERGRIDEDITFILTER",
// "CHECK" and "UNCHECK".
QIcon FilterBarGlyph(const QString& Name);
// Prefix and the smallest number from 0 that no child of Owner bears as its object name.
QString NextFreeChildName(const QObject* Owner, const QString& Prefix);

class TBoundFilterGridCombobox : public QComboBox
{
    Q_OBJECT
public:
    explicit TBoundFilterGridCombobox(QWidget* Owner);
};

class TBoundFilterGridLabel : public QLabel
{
    Q_OBJECT
public:
    explicit TBoundFilterGridLabel(QWidget* Owner);
};

inline const QString NoFilterEntry = QStringLiteral("[Do not use a filter]");

class TCRVFilterGrid : public TCRVGrid
{
    Q_OBJECT
public:
    explicit TCRVFilterGrid(QWidget* Owner = nullptr);
    ~TCRVFilterGrid() override;

    TCRVStringMappingList PropertyNameMap;
    QPointer<TBoundGridButton> SelectAllButton;
    QPointer<TBoundGridButton> UnselectAllButton;
    QPointer<TBoundGridButton> EditFiltersButton;
    QPointer<TBoundFilterGridCombobox> FilterCombo;
    QPointer<TBoundFilterGridLabel> FilterLabel;
    TCRVFilter CurrentFilter{nullptr};
    QStringList ObjectTypes;
    QStringList PropertyNames;
    std::function<void(QObject* Sender)> OnFiltersChanged;
    QString FiltersText;

    bool ObjectPassesFilter(TCRVNamedObject* Obj) override;
    void LoadRows() override;
    void SetAllSelected(bool Value);
    void SelectAllClick() { SetAllSelected(true); }
    void UnselectAllClick() { SetAllSelected(false); }
    void GetSelectedFilteredObjects(QList<TCRVNamedObject*>& List);
    void CollectFilteredObjects(QList<TCRVNamedObject*>& List);
    // Places the grid 32 pixels below Rect's top and the filter bar above it.
    void SetBounds(const QRect& Rect);
    void FilterComboChange();
    void EditFiltersClick();
    void LoadFilterNames();
    // The column the user sorted by, -1 after a reload.
    int UserSortColumn() const { return m_UserSortColumn; }

protected:
    void moveEvent(QMoveEvent* Event) override;
    void resizeEvent(QResizeEvent* Event) override;
    bool event(QEvent* Event) override;

private:
    void PlaceFilterBar();
    void HeaderClick(int Column);
    QList<QWidget*> BarControls() const;

    int m_UserSortColumn = -1;
    int m_LastSortColumn = -1;
    Qt::SortOrder m_LastSortOrder = Qt::AscendingOrder;
};
