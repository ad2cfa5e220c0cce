/*
 * Keeps a recent-files list as real actions at the end of a menu, and offers helpers that check,
 * enable, free and copy whole menus. The list has no container of its own: Entries reads the menu
 * each time, and AddFile, saving and the lookups build on it. Creation loads the stored names and
 * destruction saves them. The freeing helpers decide by QObject parent what to delete, and the
 * copying helpers parent their copies to the target so that these can be freed again.
 */
#include "foundation/zMenuUtils.h"

#include "foundation/zErrors.h"
#include "foundation/zRegistryUtils.h"

#include <QFileInfo>
#include <QWidget>

namespace {

// A menu shows "&" as an accelerator marker; entries show file names as they are.
QString MenuCaption(const QString& Text)
{
    QString caption = Text;
    caption.replace(QLatin1Char('&'), QStringLiteral("&&"));
    return caption;
}

QString EntryKey(int Index)
{
    return QStringLiteral("MRU/Menu%1/FileName").arg(Index);
}

} // namespace

TCRVMRUFile::TCRVMRUFile(const QString& FileName, TCRVMRU* List, QObject* Parent)
    : QAction(MenuCaption(FileName), Parent), m_FileName(FileName), m_List(List)
{
    connect(this, &QAction::triggered, this, [this] { Click(); });
}

void TCRVMRUFile::Click()
{
    if (!QFileInfo::exists(m_FileName))
        throw ECRVError(QStringLiteral("Cannot find file \"%1\".").arg(m_FileName));
    // Entries belong to the menu and may outlive the list; the pointer is then null and the click
    // does nothing more.
    if (m_List)
        m_List->ItemClick(this);
}

// FirstIndex is fixed before the body loads entries, so it counts only the items that were there
// already. ParentMenu must not be null here, though it may be destroyed later.
TCRVMRU::TCRVMRU(QMenu* ParentMenu, const QString& RegistryKey)
    : RegistryKey(RegistryKey), ParentMenu(ParentMenu), FirstIndex(int(ParentMenu->actions().size()))
{
    LoadFromRegistry();
}

TCRVMRU::~TCRVMRU()
{
    SaveToRegistry();
}

QList<TCRVMRUFile*> TCRVMRU::Entries() const
{
    QList<TCRVMRUFile*> entries;
    if (!ParentMenu)
        return entries;
    const QList<QAction*> actions = ParentMenu->actions();
    for (qsizetype i = FirstIndex; i < actions.size(); ++i)
        if (auto* entry = qobject_cast<TCRVMRUFile*>(actions[i]))
            entries.append(entry);
    return entries;
}

void TCRVMRU::AddFile(const QString& FileName)
{
    if (!ParentMenu)
        return;
    const QList<TCRVMRUFile*> older = Entries();
    auto* entry = new TCRVMRUFile(FileName, this, ParentMenu);
    // A null position appends, which is right for the first entry; otherwise the new one goes
    // above the most recent.
    ParentMenu->insertAction(older.isEmpty() ? nullptr : older.first(), entry);
    for (qsizetype i = older.size() - 1; i >= 0; --i) {
        if (older[i]->FileName() == FileName) {
            delete older[i];
        }
    }
    // Read again, since the earlier list may hold deleted entries. Nine entries lose the one at
    // index 8; deleting an action also takes it out of the menu.
    const QList<TCRVMRUFile*> entries = Entries();
    for (qsizetype i = entries.size() - 1; i >= MaxCount; --i)
        delete entries[i];
}

TCRVMRUFile* TCRVMRU::GetFirstItem() const
{
    const QList<TCRVMRUFile*> entries = Entries();
    return entries.isEmpty() ? nullptr : entries.first();
}

void TCRVMRU::EnableItems()
{
    for (TCRVMRUFile* entry : Entries())
        entry->setEnabled(true);
}

void TCRVMRU::LoadFromRegistry()
{
    const auto settings = OpenRegistryKey(RegistryKey);
    // Runs from the oldest slot to slot 0, because AddFile puts each name on top: slot 0 is added
    // last and ends up first.
    for (int n = MaxCount - 1; n >= 0; --n) {
        const QString fileName = ReadRegStringDef(*settings, EntryKey(n), QString());
        if (!fileName.trimmed().isEmpty())
            AddFile(fileName);
        if (n == 0)
            LastFile = fileName;
    }
}

void TCRVMRU::SaveToRegistry()
{
    const auto settings = OpenRegistryKey(RegistryKey);
    const QList<TCRVMRUFile*> entries = Entries();
    // Only what differs is put, so that a list as stored leaves the store's file alone.
    for (qsizetype n = 0; n < entries.size(); ++n)
        if (settings->value(EntryKey(int(n))) != entries[n]->FileName())
            settings->setValue(EntryKey(int(n)), entries[n]->FileName());
    settings->sync();
}

void TCRVMRU::ItemClick(TCRVMRUFile* Sender)
{
    if (OnOpenFile)
        OnOpenFile(this, Sender->FileName());
}

// ---- Menu helpers

void SetMenuItemsChecked(QMenu* Item, bool Value)
{
    for (QAction* action : Item->actions()) {
        if (action->isSeparator())
            continue;
        // An action that is not checkable ignores setChecked, so it is made checkable first.
        // Unchecking needs no such step and leaves the property alone.
        if (Value)
            action->setCheckable(true);
        action->setChecked(Value);
    }
}

void SetMenuItemsEnabled(QMenu* Item, bool Value)
{
    for (QAction* action : Item->actions()) {
        action->setEnabled(Value);
        if (action->menu())
            SetMenuItemsEnabled(action->menu(), Value);
    }
}

void SetMenuEnabled(QWidget* Menu, bool Value)
{
    for (QAction* action : Menu->actions())
        if (action->menu())
            SetMenuItemsEnabled(action->menu(), Value);
}

void SetChildControlsEnabled(QWidget* Control, bool Value)
{
    // Direct children are enough: Qt disables the widgets inside a disabled one along with it.
    for (QWidget* child : Control->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        child->setEnabled(Value);
}

namespace {

// Frees one child item of Item (a submenu with its children).
void FreeMenuItem(QMenu* Item, QAction* Child)
{
    // The action of a submenu belongs to that submenu, so the submenu is what gets deleted and its
    // action goes with it.
    QMenu* submenu = Child->menu();
    QObject* owned = submenu ? static_cast<QObject*>(submenu) : Child;
    if (owned->parent() == Item)
        delete owned;
    else
        Item->removeAction(Child);
}

} // namespace

void FreeMenuItems(QMenu* Item)
{
    // This is a copy of the action list, so deleting actions does not disturb the walk.
    const QList<QAction*> actions = Item->actions();
    for (qsizetype i = actions.size() - 1; i >= 0; --i)
        FreeMenuItem(Item, actions[i]);
}

void FreeMenuItemsRecursive(QMenu* Item)
{
    const QList<QAction*> actions = Item->actions();
    for (qsizetype i = actions.size() - 1; i >= 0; --i) {
        // A submenu owned elsewhere keeps its contents; it is only detached below.
        if (QMenu* submenu = actions[i]->menu(); submenu && submenu->parent() == Item)
            FreeMenuItemsRecursive(submenu);
        FreeMenuItem(Item, actions[i]);
    }
}

namespace {

// Copies the state as it is now; later changes of Source are not followed. Checkable comes before
// checked, which would otherwise be ignored. Triggering the copy emits the signal of Source
// without toggling Source itself.
void CopyActionState(const QAction* Source, QAction* Copy, const QString& Name)
{
    Copy->setText(Source->text());
    Copy->setShortcut(Source->shortcut());
    Copy->setCheckable(Source->isCheckable());
    Copy->setChecked(Source->isChecked());
    Copy->setEnabled(Source->isEnabled());
    Copy->setSeparator(Source->isSeparator());
    Copy->setObjectName(Name);
    QObject::connect(Copy, &QAction::triggered, Source, &QAction::triggered);
}

QString CopyName(const QObject* Source, const QMenu* Target)
{
    return Source->objectName() + QStringLiteral("_copy_") + Target->objectName();
}

void CopyChildren(QMenu* Source, QMenu* Target)
{
    for (QAction* child : Source->actions()) {
        if (QMenu* submenu = child->menu()) {
            auto* copy = new QMenu(Target);
            CopyActionState(child, copy->menuAction(), CopyName(child, Target));
            // The copy needs its name before the recursion, which builds the names of its children
            // from it. Copying submenu Recent with item A into Popup gives Recent_copy_Popup and
            // A_copy_Recent_copy_Popup.
            copy->setObjectName(CopyName(submenu, Target));
            Target->addMenu(copy);
            CopyChildren(submenu, copy);
        } else {
            auto* copy = new QAction(Target);
            CopyActionState(child, copy, CopyName(child, Target));
            Target->addAction(copy);
        }
    }
}

} // namespace

void CopyMenuItems(QMenu* Source, QMenu* Target)
{
    // Emptying Target first keeps repeated calls from piling up copies. Source must be a different
    // menu, or it would be empty before it is copied.
    FreeMenuItemsRecursive(Target);
    CopyChildren(Source, Target);
}
