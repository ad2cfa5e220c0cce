#pragma once

#include "foundation/zIntegersList.h"

#include <QStringList>
#include <QTreeView>

#include <functional>

class TCRVInspectorModel;

// Two-column inspector of named options under collapsible category rows. Options are keyed by
// settings-list names: the owner adds definitions, lets the user edit and reads values by key.
class TCRVSettingsListInspector : public QTreeView
{
    Q_OBJECT
public:
    // In-place editors, buttons beside the value and dialogs of the dialog button.
    enum : int
    {
        etNone = 0,
        etText = 1,
        etCheckBox = 2
    };
    enum : int
    {
        btNone = 0,
        btDropDown = 1,
        btUpDown = 2,
        btDialog = 3
    };
    enum : int
    {
        dkNone = 0,
        dkColor = 1,
        dkFont = 2,
        dkOwner = 3
    };
    // Expand states of a row.
    enum : int
    {
        esNone = 0,
        esCollapsed = 1,
        esExpanded = 2
    };

    explicit TCRVSettingsListInspector(QWidget* Owner = nullptr);
    ~TCRVSettingsListInspector() override;

    // A definition with an empty key is a category. The rows are built by RefreshItems.
    void AddItem(const QString& Caption, const QString& Key, const QString& Value, quint8 EditorType,
                 quint8 ButtonType, const QString& PickItems, quint8 DialogKind);
    void RefreshItems();
    // The stored value of the key (booleans as "1" or "0"); empty for an unknown key.
    QString GetValue(const QString& Key) const;
    void Clear();

    bool CheckBoxes() const { return m_CheckBoxes; }
    void SetCheckBoxes(bool Value);
    int Splitter() const { return m_Splitter; }
    void SetSplitter(int Value);

    // ---- Answers for a row (an index outside the rows gives the empty or false answer)
    int RowCount() const { return int(Rows.size()); }
    bool IsOptionRow(int Row) const;
    QString RowName(int Row) const;
    QString RowValue(int Row) const;
    int RowEditorType(int Row) const;
    int RowButtonType(int Row) const;
    bool RowHasDialog(int Row) const;
    bool RowReadOnly(int Row) const;
    int RowLevel(int Row) const;
    int RowExpandState(int Row) const;
    QStringList RowPickList(int Row) const;
    // The definition index of a row, -1 for none.
    int DefinitionOfRow(int Row) const;

    // ---- Actions for a row
    // Stores a typed value; throws ECRVError "Invalid value." for a value outside the pick list.
    void SetRowValue(int Row, const QString& Text);
    // The arrows: the value read as an integer (0 when it is none) plus Delta, stored as typed.
    void StepRow(int Row, int Delta);
    void DialogButton(int Row);
    void ExpandRow(int Row);
    void CollapseRow(int Row);
    void ToggleRow(int Row);

    // The seven parallel definition lists.
    QStringList Captions;
    QStringList Keys;
    QStringList Values;
    TIntegersList ButtonTypes;
    TIntegersList EditorTypes;
    TIntegersList DialogKinds;
    QStringList PickItems;
    // The shown rows: the key of an option row or the title of a category row.
    QStringList Rows;

    std::function<void(QObject* Sender, const QString& Key, bool& Visible)> OnItemVisible;
    std::function<void(QObject* Sender, const QString& Key)> OnValueChanged;
    std::function<void(QObject* Sender, const QString& Key, QString& Value)> OnEditValue;

protected:
    void mousePressEvent(QMouseEvent* Event) override;
    void keyPressEvent(QKeyEvent* Event) override;

private:
    friend class TCRVInspectorModel;
    bool IsItemVisible(int Definition);
    // The definitions of the options of the category at Definition, visible ones only.
    QList<int> VisibleOptionsOf(int Definition);
    // Stores Text and fires OnValueChanged as the set-value rules say.
    void StoreValue(int Row, const QString& Text);
    void RowsChanged();
    void EditValueCell(int Row);

    TCRVInspectorModel* m_Model;
    bool m_CheckBoxes = false;
    int m_Splitter = 120;
    bool m_Refreshing = false;
};
