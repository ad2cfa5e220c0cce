#pragma once

#include <QAction>
#include <QMenu>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

class TCRVMRU;

// One entry of the recent-files list: a menu item showing the file name as it is.
class TCRVMRUFile : public QAction
{
    Q_OBJECT
public:
    TCRVMRUFile(const QString& FileName, TCRVMRU* List, QObject* Parent);
    const QString& FileName() const { return m_FileName; }
    // Throws ECRVError "Cannot find file "<name>"." when the file is gone, else passes the file to
    // the list. Picking the entry in a menu runs it; its error reaches the application's handler.
    void Click();

private:
    QString m_FileName;
    QPointer<TCRVMRU> m_List;
};

// The most recently used project files, the last items of a menu (the most recent first), kept in
// the settings below RegistryKey + "\MRU" as sub-keys "Menu0".."Menu7" with the value "FileName".
class TCRVMRU : public QObject
{
    Q_OBJECT
public:
    using TOpenFileEvent = std::function<void(TCRVMRU* Sender, const QString& FileName)>;

    // The entries follow the items ParentMenu has now; loads the list from the settings.
    TCRVMRU(QMenu* ParentMenu, const QString& RegistryKey);
    // Saves the list; the entries stay in the menu.
    ~TCRVMRU() override;

    const QString RegistryKey;
    const int MaxCount = 8;
    const QPointer<QMenu> ParentMenu;
    const int FirstIndex;
    TOpenFileEvent OnOpenFile;
    // The file stored as the most recent one when the list was loaded.
    QString LastFile;

    // Puts FileName on top; an older entry of the same name goes, and at most MaxCount remain.
    void AddFile(const QString& FileName);
    // The most recent entry; nullptr when there is none.
    TCRVMRUFile* GetFirstItem() const;
    void EnableItems();
    void LoadFromRegistry();
    void SaveToRegistry();
    // Raises OnOpenFile with the entry's file name.
    void ItemClick(TCRVMRUFile* Sender);
    // The entries, the most recent first.
    QList<TCRVMRUFile*> Entries() const;
};

// ---- Menu helpers. A menu item with children is a QMenu; its children are its actions.
// Checks or unchecks every direct child of Item.
void SetMenuItemsChecked(QMenu* Item, bool Value);
// Enables or disables every descendant of Item, not Item itself.
void SetMenuItemsEnabled(QMenu* Item, bool Value);
// SetMenuItemsEnabled for every top-level item of a menu bar or popup menu; the top-level items
// keep their state.
void SetMenuEnabled(QWidget* Menu, bool Value);
void SetChildControlsEnabled(QWidget* Control, bool Value);
// Frees the direct children of Item, last to first, with their own children. Items that Item does
// not own are only taken out of it.
void FreeMenuItems(QMenu* Item);
// Frees every descendant of Item, depth first, last child first.
void FreeMenuItemsRecursive(QMenu* Item);
// Frees every descendant of Target, then gives it a copy of each child of Source, in order and
// recursively: text, shortcut, checked and enabled state, and the handlers (a copy's trigger
// fires the original's triggered signal); named <name>_copy_<Target's name>.
void CopyMenuItems(QMenu* Source, QMenu* Target);
