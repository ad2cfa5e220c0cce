#pragma once

// The query builder: the model's entities are offered as tables and their attributes as fields;
// tables dragged onto the work area are joined by dragging a field onto another table's field,
// ticked fields fill the field grid, and the statement they make is shown read-only and handed
// to the caller on OK.

#include "editors/zQueryBuilder.h"
#include "foundation/frmSimple.h"
#include "foundation/zIntegersList.h"

#include <QWidget>

#include <functional>

class QCheckBox;
class QListWidget;
class QPlainTextEdit;
class QSplitter;
class QTableWidget;

// The work area: one box per table with its fields, the joins drawn between the fields.
class TCRVQBWorkArea : public QWidget
{
    Q_OBJECT
public:
    explicit TCRVQBWorkArea(QWidget* Parent = nullptr);

    TQBQuery Query;
    // Asked for the fields of the table dropped at Position; Name receives the table's name.
    std::function<void(QString& Name, QStringList& Fields)> OnGetTableFields;
    std::function<void(int Table)> OnRemoveTable;
    std::function<void()> OnChange;

    // Places the table the list offers now (through OnGetTableFields) at Position.
    int AddTableAt(const QPoint& Position);
    // The box of a table, and the row of one of its fields, in work-area pixels.
    QRect TableRect(int Table) const;
    QRect FieldRect(int Table, int Field) const;
    QRect CloseRect(int Table) const;

protected:
    void paintEvent(QPaintEvent* Event) override;
    void mousePressEvent(QMouseEvent* Event) override;
    void mouseMoveEvent(QMouseEvent* Event) override;
    void mouseReleaseEvent(QMouseEvent* Event) override;
    void dragEnterEvent(QDragEnterEvent* Event) override;
    void dropEvent(QDropEvent* Event) override;

private:
    // Table and field under Point; Field -1 on the title, both -1 outside every box.
    void HitTest(const QPoint& Point, int& Table, int& Field) const;
    int m_DragTable = -1;
    int m_DragField = -1;
    QPoint m_DragOffset;
    bool m_MovingTable = false;
    QPoint m_Mouse;
};

class TFormQueryBuilder : public TFormSimple
{
    Q_OBJECT
public:
    explicit TFormQueryBuilder(QWidget* Owner = nullptr);

    TCRVQBWorkArea* GSCQBWorkArea;
    QListWidget* ListBox1;
    QSplitter* Splitter1;
    QTableWidget* GSCQBGrid;
    QCheckBox* CheckBox1;
    QPlainTextEdit* SQLCommand;
    TIntegersList EntityIDs;

    void FormShow();
    void GSCQBWorkAreaGetTableFields(QString& Name, QStringList& Fields);
    void GSCQBWorkAreaChange();
    void GSCQBWorkAreaRemoveTable(int Table);
    void CheckBox1Click();
    // The field grid shows the query's columns again.
    void LoadGrid();

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    void GridChanged(int Row, int Column);
    bool m_LoadingGrid = false;
};

inline const QString QueryBuilderInitialText = QStringLiteral("Click here to generate script");

// True on OK, with the statement last shown.
bool ShowQueryBuilder(QString& SQL);
