#pragma once

#include "foundation/zGrid.h"

#include <QStringList>

class TCRVXMLGridModel;

// The bound button of the XML grid, named "BoundXMLGridButton_" and a number.
class TBoundXMLGridButton : public TBoundGridButton
{
    Q_OBJECT
public:
    TBoundXMLGridButton(const QString& Name, QWidget* Parent = nullptr) : TBoundGridButton(Name, Parent) {}
};

struct TCRVXMLGridRow : TCRVNodeLinks<TCRVXMLGridRow>
{
    // The content of the row element, still escaped.
    QString XML;
};

// A read-only table whose rows are the elements of one XML text and whose columns show the values
// of child elements of each row. The owner changes rows through its own dialogs and SetRowXML.
class TCRVXMLGrid : public TCRVButtonBarView<QTreeView>
{
    Q_OBJECT
public:
    // Bits of VisibleButtons.
    enum : quint8
    {
        gbUp = 1,
        gbDown = 2,
        gbAdd = 4,
        gbInsert = 8,
        gbDelete = 16
    };

    explicit TCRVXMLGrid(QWidget* Owner = nullptr);
    ~TCRVXMLGrid() override;

    QStringList ColumnTags;
    TIntegersList ColumnBound;
    QStringList ColumnCaptions;
    quint8 VisibleButtons = 0;
    bool SortOnHeaderClick = false;
    // Name=Value lines; a row is loaded only when its element of each name holds the value
    // (letter case ignored).
    QStringList RowFilter;
    QPointer<TBoundXMLGridButton> AddButton;
    QPointer<TBoundXMLGridButton> InsertButton;
    QPointer<TBoundXMLGridButton> DeleteButton;
    QPointer<TBoundXMLGridButton> UpButton;
    QPointer<TBoundXMLGridButton> DownButton;
    QString XMLText;
    QString RowTag;

    std::function<void(QObject* Sender)> OnButtonClick;
    // May name the parent of the new row (nullptr: a top-level row).
    std::function<void(QObject* Sender, const QString& RowXML, TCRVXMLGridRow*& Parent)> OnAddRow;
    std::function<void(QObject* Sender)> OnBeforeLoadRows;
    // Lets the owner fill unbound cells and change any text.
    std::function<void(TCRVXMLGridRow* Row, int Column, QString& Text)> OnGetText;

    void AddColumn(const QString& Caption, const QString& Tag, int Width, bool Bound);
    void LoadRows();
    // Appends a top-level row for each element of Tag, unfiltered; the last row added.
    TCRVXMLGridRow* LoadRowsOfTag(const QString& Tag);
    QString GetCellValue(const TCRVXMLGridRow* Row, int Column) const;
    QString GetColumnValues(int Column) const;
    QString GetFocusedValue(const QString& Tag) const;
    void SetRowXML(TCRVXMLGridRow* Row, const QString& XML);
    void SetVisibleButtons(quint8 Buttons);
    void SetAddButtonHint(const QString& Text);
    void SetDeleteButtonHint(const QString& Text);
    void SaveColumnWidths(const QString& Key) const;
    void LoadColumnWidths(const QString& Key);
    void SetBounds(const QRect& Rect);

    // The text a cell shows: GetCellValue, then OnGetText.
    QString CellText(const TCRVXMLGridRow* Row, int Column) const;
    int CompareRows(const TCRVXMLGridRow* A, const TCRVXMLGridRow* B, int Column) const;
    // Sorts every level of rows by a column.
    void SortRows(int Column, Qt::SortOrder Order);
    void HeaderClick(int Column);
    int SortColumn() const { return m_SortColumn; }
    Qt::SortOrder SortDirection() const { return m_SortOrder; }

    int RowCount() const;
    TCRVXMLGridRow* Row(int Index) const;
    TCRVXMLGridRow* FocusedRow() const;
    QModelIndex IndexOfRow(const TCRVXMLGridRow* Row) const;

protected:
    // The columns share the width the grid has beyond their own, so no text is cut while the
    // grid stands half empty.
    void resizeEvent(QResizeEvent* Event) override;

private:
    // Calls Take for each element of Tag in XMLText, from the start, until there is none. An element
    // with empty content is a row like any other.
    void ReadElements(const QString& Tag, const std::function<void(const QString& Content)>& Take) const;
    bool PassesFilter(const QString& RowXML) const;
    void SortLevel(TCRVXMLGridRow* Parent, int Column, Qt::SortOrder Order);
    void UpdateDecoration();
    void FitColumns();

    TCRVXMLGridModel* m_Model;
    int m_SortColumn = -1;
    Qt::SortOrder m_SortOrder = Qt::AscendingOrder;
};
