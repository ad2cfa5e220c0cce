#pragma once

#include <QIcon>
#include <QList>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

class QLabel;
class TCRVNamedObject;

// One row of a properties editor.
class TEditItem
{
public:
    QString Caption;
    QString PropertyName;
    // Comma-separated items of the list kinds.
    QString Items;
    // Items of equal Column and Row share one line.
    int Row = 0;
    // From 1.
    int Column = 1;
    quint8 Kind = 0;
    // Kept for the owner.
    int Data = 0;
};

// A panel that edits the named properties of one object in columns of lines: a caption and an
// editor per property, every change written back to the object by property name. Properties the
// object's target does not support are hidden; those that do not apply now are disabled.
class TPropertiesEditor : public QWidget
{
    Q_OBJECT
public:
    // Editor kinds.
    enum : quint8
    {
        ekEdit = 1,
        ekCombo = 2,
        ekPickList = 3,
        ekSpinEdit = 4,
        ekMemo = 5,
        ekFilePicker = 6,
        ekButtonEdit = 7,
        ekCheckBox = 8,
        ekDirectoryPicker = 9,
        ekDateTime = 10,
        ekDate = 11,
        ekTime = 12,
        ekNone = 13,
        ekPaintBox = 14,
        ekTreeCombo = 15,
        ekTextDialog = 16
    };

    explicit TPropertiesEditor(QWidget* Owner = nullptr);
    ~TPropertiesEditor() override;

    bool Updating = false;
    std::vector<std::unique_ptr<TEditItem>> Items;
    // The editor of each item (nullptr for kinds without a control) and its caption label.
    QList<QWidget*> Editors;
    QList<QLabel*> Labels;
    QString EmptyText;
    int ContentHeight = 0;
    // The pictures of tree-combo entries; entries with "*" show picture 0.
    QList<QIcon> Images;

    // May throw ECRVError to refuse the value.
    std::function<void(QObject* Sender, TCRVNamedObject* Obj, const QString& PropertyName,
                       const QString& Value)>
        OnBeforeChange;
    std::function<void(QObject* Sender)> OnLayout;
    std::function<void(QObject* Sender, const QString& PropertyName, const QString& Caption,
                       TCRVNamedObject* Obj)>
        OnButtonClick;
    std::function<void(QObject* Sender, TCRVNamedObject* Obj, const QString& PropertyName,
                       const QString& Value)>
        OnAfterChange;

    void AddEditItem(int Column, int Row, int Data, const QString& Caption, const QString& PropertyName,
                     quint8 Kind, const QString& ItemsText);
    void SetEditObject(TCRVNamedObject* Obj);
    TCRVNamedObject* GetEditObject() const { return m_EditObject; }
    void ReadValues();
    TEditItem* FindItem(const QString& PropertyName) const;
    virtual bool IsItemVisible(const TEditItem* Item) const;
    // The caption the panel shows ("No object selected." without an object).
    QString Caption() const { return m_Caption; }

    // Writes the value of item I's control to the object; errors pass on (the control gets the focus).
    void WriteBack(int I);
    // The text item I's control would write.
    QString ControlText(int I) const;

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;
    void resizeEvent(QResizeEvent* Event) override;
    void paintEvent(QPaintEvent* Event) override;
    void focusInEvent(QFocusEvent* Event) override;

private:
    QWidget* CreateEditor(const TEditItem& Item);
    void FillTreeCombo(QWidget* Combo, const QString& ItemsText);
    void ShowValue(int I, const QString& Value);
    void Layout();

    TCRVNamedObject* m_EditObject = nullptr;
    QString m_Caption;
    // The value each control was loaded with and the text it gave then: a control the user has not
    // changed writes back the loaded value.
    QStringList m_Loaded;
    QStringList m_Shown;
};
