#pragma once

#include <QFrame>
#include <QList>
#include <QString>
#include <QStringList>

class QTreeWidget;
class QTreeWidgetItem;
class TCRVDataDictionary;
class TCRVNamedObject;
struct TCRVNamedObjectClass;

// The objects of a model as a tree of check boxes, one group per kind of object. A group's box
// follows its children: checked, unchecked or mixed. The keys of the objects left unchecked are
// kept (UnselectedKeys), so the choice survives between generations.
class TFrameObjectsCheckListBox : public QFrame
{
    Q_OBJECT
public:
    struct TGroup
    {
        QString Caption;
        const TCRVNamedObjectClass* Class;
    };

    explicit TFrameObjectsCheckListBox(QWidget* Owner = nullptr);

    QList<TGroup> Groups;
    QTreeWidget* Tree;
    // Not owned.
    TCRVDataDictionary* Model = nullptr;
    QStringList UnselectedKeys;

    void AddGroup(const QString& Caption, const TCRVNamedObjectClass& Class);
    void Fill();
    // Clears the selected flag of every object the user left out and keeps their keys.
    void ApplySelection();
    void CheckAll(Qt::CheckState State);
    void CheckObjects(const QList<TCRVNamedObject*>& List);
    void FocusFirst();
    bool IsFilled() const { return m_Filled; }

    // The object a node holds; nullptr for a group node.
    static TCRVNamedObject* NodeObject(const QTreeWidgetItem* Node);

private:
    QTreeWidgetItem* AddNode(QTreeWidgetItem* Parent, const QString& Caption, TCRVNamedObject* Object);
    bool IsUnselected(const TCRVNamedObject* Object) const;
    void FillGroup(QTreeWidgetItem* Group, const TCRVNamedObjectClass& Class);
    QList<QTreeWidgetItem*> AllNodes() const;

    bool m_Filled = false;
    QSet<QString> m_UnselectedUpper;
};
