#pragma once

// The object grid with a tool bar above its rows: toggle buttons that show or hide the rows of
// one object class each, and buttons that tick or untick every shown row. The bar's buttons
// live beside the grid in its parent.

#include "foundation/zGrid.h"

#include <QIcon>

class TCRVFilterButton : public TBoundGridButton
{
    Q_OBJECT
public:
    TCRVFilterButton(const QString& Name, QWidget* Parent);
    bool GroupEnd = false; // 8 pixels of gap after this button
    QString Key;           // the class name the button stands for
};

// The C++ class name of an object ("TCRVEntity").
QString ObjectClassName(const TCRVNamedObject* Obj);

class TCRVExtendedGrid : public TCRVGrid
{
    Q_OBJECT
public:
    explicit TCRVExtendedGrid(QWidget* Owner = nullptr);
    ~TCRVExtendedGrid() override;

    QPointer<TBoundGridButton> SelectAllButton;
    QPointer<TBoundGridButton> UnselectAllButton;
    QList<QPointer<TCRVFilterButton>> FilterButtons;
    // Glyphs of the filter buttons by image index; may stay empty.
    const QList<QIcon>* FilterImages = nullptr;
    std::function<void(TCRVNamedObject* Obj, QString& ClassName)> OnGetClassName;
    std::function<void(TCRVNamedObject* Obj, bool& Accept)> OnFilterObject;

    TCRVFilterButton* AddFilterButton(const QString& Key, const QString& Hint, int ImageIndex, bool Down,
                                      bool GroupEnd);
    TCRVFilterButton* GetFilterButton(int Index) const { return FilterButtons.value(Index); }
    void ClearFilterButtons();
    void SetCheckButtonsVisible(bool Visible);
    bool CheckButtonsVisible() const;
    void GetRowObjects(QList<TCRVNamedObject*>& List) const;

    bool ObjectPassesFilter(TCRVNamedObject* Obj) override;
    void LoadRows() override;
    void SetAllSelected(bool Value);
    void SelectAllClick() { SetAllSelected(true); }
    void UnselectAllClick() { SetAllSelected(false); }
    void SetBounds(const QRect& Rect);

protected:
    bool event(QEvent* Event) override;

private:
    void Relayout();
    bool AnyBarButtonVisible() const;
    QList<QWidget*> BarControls() const;

    QRect m_Requested;
    bool m_Placing = false;
};
