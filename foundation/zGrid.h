#pragma once

#include "foundation/zIntegersList.h"
#include "foundation/zNodeModel.h"

#include <QEvent>
#include <QPointer>
#include <QToolButton>
#include <QTreeView>

#include <functional>

class QAction;
class QMenu;
class TCRVGridModel;
class TCRVNamedObject;
class TCRVNamedObjectsList;
class TGridEditLink;
struct TCRVNamedObjectClass;

// A small flat button beside a grid (20 x 20, no caption). It is named Prefix followed by the
// smallest number that no other button of its grid bears.
class TBoundGridButton : public QToolButton
{
    Q_OBJECT
public:
    TBoundGridButton(const QString& Name, QWidget* Parent = nullptr);
};

// The bound buttons of a grid and their place: when one is visible the grid is 25 pixels narrower
// than the bounds it is given, and the visible buttons stand 4 pixels right of it, from 8 pixels
// below its top, 28 pixels apart. The buttons live beside the grid in its parent.
class TCRVGridButtonBar
{
public:
    explicit TCRVGridButtonBar(QWidget* Grid);
    ~TCRVGridButtonBar();

    // Creates the next button in layout order.
    template <class TButton = TBoundGridButton>
    TButton* AddButton(const QString& NamePrefix, const QString& Glyph)
    {
        auto* button = new TButton(NextName(NamePrefix), m_Grid->parentWidget());
        Register(button, Glyph);
        return button;
    }
    bool AnyVisible() const;
    void SetVisible(TBoundGridButton* Button, bool Visible);
    // Takes the bounds the grid was given and places grid and buttons.
    void SetBounds(const QRect& Requested);
    // Places grid and buttons again for the last requested bounds.
    void Relayout();
    // Call from the grid's move and resize handlers: a geometry the bar did not set is a request.
    void GeometryChanged();
    // Call when the grid has a new parent: the buttons follow and are hidden.
    void ParentChanged();
    QRect RequestedBounds() const { return m_Requested; }

private:
    // Prefix and the smallest number that no other button of the grid bears.
    QString NextName(const QString& Prefix) const;
    void Register(TBoundGridButton* Button, const QString& Glyph);

    QWidget* m_Grid;
    QList<QPointer<TBoundGridButton>> m_Buttons;
    QList<bool> m_Wanted;
    QRect m_Requested;
    QRect m_Applied;
    bool m_Placing = false;
};

// A view with a bound-button bar that follows the view's bounds and parent.
template <class TView> class TCRVButtonBarView : public TView
{
public:
    explicit TCRVButtonBarView(QWidget* Owner) : TView(Owner), m_Bar(this) {}

protected:
    void moveEvent(QMoveEvent* Event) override
    {
        TView::moveEvent(Event);
        m_Bar.GeometryChanged();
    }
    void resizeEvent(QResizeEvent* Event) override
    {
        TView::resizeEvent(Event);
        m_Bar.GeometryChanged();
    }
    bool event(QEvent* Event) override
    {
        const bool result = TView::event(Event);
        if (Event->type() == QEvent::ParentChange)
            m_Bar.ParentChanged();
        return result;
    }

    TCRVGridButtonBar m_Bar;
};

// Column widths kept in the settings as one integer per column under Key, named by Names[i]
// followed by "_width". Loading keeps a width that is absent or unreadable.
void SaveGridColumnWidths(const QTreeView* View, const QStringList& Names, const QString& Key);
void LoadGridColumnWidths(QTreeView* View, const QStringList& Names, const QString& Key);

struct TCRVGridRow : TCRVNodeLinks<TCRVGridRow>
{
    TCRVNamedObject* Obj = nullptr;
};

// The editable table of model objects: one row per object of Objects, one column per property
// name. Cells are read from the objects and written back to them by property name; the focused cell
// of an editable grid is always open in its editor.
class TCRVGrid : public TCRVButtonBarView<QTreeView>
{
    Q_OBJECT
public:
    // Column kinds.
    enum : quint8
    {
        ckReadOnly = 0,
        ckText = 1,
        ckCombo = 2,
        ckPickList = 3,
        ckInteger = 4,
        ckCheckBox = 5,
        ckTextDialog = 6,
        ckValueList = 7
    };
    // Bits of VisibleButtons.
    enum : quint8
    {
        gbUp = 1,
        gbDown = 2,
        gbAdd = 4,
        gbInsert = 8,
        gbDelete = 16,
        gbDuplicate = 32
    };

    explicit TCRVGrid(QWidget* Owner = nullptr);
    ~TCRVGrid() override;

    // Only objects of this class (or a descendant) get rows; nullptr admits every object.
    const TCRVNamedObjectClass* RowClass = nullptr;
    TIntegersList ColumnKinds;
    QStringList ColumnItems;
    QStringList ColumnProperties;
    TIntegersList ColumnEditable;
    QStringList ColumnColors;
    QStringList ColumnCaptions;
    quint8 VisibleButtons = 0;
    // The owner's list; never freed by the grid.
    TCRVNamedObjectsList* Objects = nullptr;
    int CheckWidth = 13;
    int CheckHeight = 13;
    // No cell is edited.
    bool ReadOnly = false;

    QMenu* ButtonMenu = nullptr;
    QPointer<TBoundGridButton> AddButton;
    QPointer<TBoundGridButton> InsertButton;
    QPointer<TBoundGridButton> DeleteButton;
    QPointer<TBoundGridButton> DuplicateButton;
    QPointer<TBoundGridButton> UpButton;
    QPointer<TBoundGridButton> DownButton;
    QAction* AddItem = nullptr;
    QAction* InsertItem = nullptr;
    QAction* DeleteItem = nullptr;
    QAction* DuplicateItem = nullptr;
    // The grid's popup menu; ButtonMenu once one of its items is visible.
    QMenu* PopupMenu = nullptr;

    std::function<void(TCRVNamedObject* Obj, bool& Include)> OnFilterObject;
    std::function<void(QObject* Sender)> OnButtonClick;
    std::function<void(QObject* Sender)> OnValueChanged;
    // May throw ECRVError to refuse the value.
    std::function<void(QObject* Sender, TCRVNamedObject* Obj, const QString& PropertyName,
                       const QString& Value)>
        OnBeforeSetValue;
    std::function<void(QObject* Sender, TCRVNamedObject* Obj, const QString& PropertyName, bool& ReadOnly)>
        OnCellReadOnly;
    // Lets the owner change the text a cell shows.
    std::function<void(TCRVGridRow* Row, int Column, QString& Text)> OnGetText;

    virtual bool ObjectPassesFilter(TCRVNamedObject* Obj);
    virtual void LoadRows();

    void AddColumn(const QString& Caption, const QString& PropertyName, int Width, quint8 Kind,
                   const QString& Items, const QString& ColorName);
    void SetRowObjectClass(const TCRVNamedObjectClass& Class);
    TCRVGridRow* FindNodeOfObject(const TCRVNamedObject* Obj) const;
    void FocusRowOfObject(TCRVNamedObject* Obj);
    TCRVNamedObject* GetFocusedObject() const;
    bool IsCellReadOnly(const TCRVGridRow* Row, int Column);
    void SetVisibleButtons(quint8 Buttons);
    void SetAddButtonHint(const QString& Text);
    void SetInsertButtonHint(const QString& Text);
    void SetDeleteButtonHint(const QString& Text);
    void SetDuplicateButtonHint(const QString& Text);
    void SetMoveUpButtonHint(const QString& Text);
    void SetMoveDownButtonHint(const QString& Text);
    void UpdatePopupMenu();
    void SaveColumnWidths(const QString& Key) const;
    void LoadColumnWidths(const QString& Key);
    // Widens each column that is narrower than its header or the texts of its shown rows.
    void WidenColumnsToTheirTexts();
    void ButtonClick(QObject* Sender);
    // Places the grid in Rect, less the room of the visible buttons.
    void SetBounds(const QRect& Rect);

    // The text of a cell: empty for check-box columns, else the object's property.
    QString GetCellText(const TCRVGridRow* Row, int Column) const;
    // Order of two rows by a column: integers for kind 4, else ASCII without regard to case.
    int CompareRows(const TCRVGridRow* A, const TCRVGridRow* B, int Column) const;
    // Sorts the rows (not Objects) by a column and shows the sort glyph.
    void SortRows(int Column, Qt::SortOrder Order);

    // ---- Rows and cells
    int RowCount() const;
    TCRVGridRow* Row(int Index) const;
    TCRVGridRow* FocusedRow() const;
    int FocusedColumn() const;
    QModelIndex CellIndex(const TCRVGridRow* Row, int Column) const;
    TCRVGridRow* RowOfIndex(const QModelIndex& Index) const;
    void RepaintRow(const TCRVGridRow* Row);

    // ---- Editing
    TGridEditLink* EditLink() const;
    bool IsEditing() const;
    // Opens the editor of the focused cell of Row (the start-edit message).
    void StartEdit(TCRVGridRow* Row);
    void PostStartEdit(TCRVGridRow* Row);
    // Ends the edit in progress and writes its value; an error of the write is passed on.
    void EndEditNode();
    void CancelEditNode();
    // The click on a check-box cell: toggles "Yes" and "No".
    void ToggleCheckCell(TCRVGridRow* Row, int Column);
    // The rectangle from which an editor of the cell is placed.
    QRect EditRect(const TCRVGridRow* Row, int Column) const;
    void SetEditorBounds();

protected:
    void currentChanged(const QModelIndex& Current, const QModelIndex& Previous) override;
    void keyPressEvent(QKeyEvent* Event) override;
    void mouseReleaseEvent(QMouseEvent* Event) override;
    void contextMenuEvent(QContextMenuEvent* Event) override;
    void updateGeometries() override;
    void scrollContentsBy(int DX, int DY) override;

private:
    friend class TCRVGridModel;
    friend class TGridEditLink;
    void SetButtonHint(TBoundGridButton* Button, const QString& Text);
    void MoveFocus(const QModelIndex& Target);
    // Ends the edit before the focus moves; False (and the error shown) when the value is refused.
    bool TryEndEdit();
    void ReleaseLink();
    void ShowError(const QString& Text);

    TCRVGridModel* m_Model;
    QPointer<TGridEditLink> m_Link;
    bool m_Reverting = false;
    int m_SortColumn = -1;
    Qt::SortOrder m_SortOrder = Qt::AscendingOrder;
};
