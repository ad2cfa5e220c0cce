/*
 * Checks the recent files list that TCRVMRU keeps at the end of a menu, and the helpers that
 * enable, check, free and copy menu items. A list loads its names from the registry key when it is
 * built, moves them as files are added, and writes them back in SaveToRegistry or when it is
 * destroyed. The fixture points the global RegistryRootKey at a test key and empties it before
 * each case. The helper cases need no registry and build small menus of their own.
 */
#include "foundation/zErrors.h"
#include "foundation/zGlobals.h"
#include "foundation/zMenuUtils.h"
#include "foundation/zRegistryUtils.h"
#include "tests/support/TestSupport.h"

#include <QMenuBar>
#include <QPushButton>

#include <gtest/gtest.h>

#include <memory>

namespace {

const QString MRUKey = QStringLiteral("SOFTWARE\\Corvanith\\Tarvik for Databases V9\\MRU");

class RecentFiles : public ::testing::Test
{
protected:
    void SetUp() override
    {
        RegistryRootKey = QStringLiteral("SOFTWARE\\Corvanith\\Tarvik for Databases V9");
        // An empty subkey opens the root key itself, so this wipes entries stored by an earlier
        // case before any list can load them.
        OpenRegistryKey(QString())->clear();
        menu = std::make_unique<QMenu>();
        // These two items are the fixed part of the menu, which is why a list built on it starts
        // at index 2.
        menu->addAction(QStringLiteral("&Open"));
        menu->addSeparator();
    }
    void TearDown() override { RegistryRootKey.clear(); }

    QStringList Shown(const TCRVMRU& List) const
    {
        QStringList names;
        for (const TCRVMRUFile* entry : List.Entries())
            names.append(entry->FileName());
        return names;
    }
    static QString Stored(int N)
    {
        // Reads the registry directly instead of asking a list, so the checks see what was really
        // saved. The slashes address the same subkeys that the cases below write with backslashes.
        return OpenRegistryKey(MRUKey)->value(QStringLiteral("MRU/Menu%1/FileName").arg(N)).toString();
    }

    std::unique_ptr<QMenu> menu;
};

TEST_F(RecentFiles, EntriesFollowTheFixedItemsMostRecentFirst)
{
    TCRVMRU list(menu.get(), MRUKey);
    EXPECT_EQ(list.FirstIndex, 2);
    EXPECT_EQ(list.GetFirstItem(), nullptr);
    EXPECT_TRUE(list.LastFile.isEmpty());

    list.AddFile(QStringLiteral("/p/a.tvk"));
    list.AddFile(QStringLiteral("/p/b.tvk"));
    // Adding a known name moves its entry to the front instead of repeating it, so the menu holds
    // two fixed items and two entries.
    list.AddFile(QStringLiteral("/p/a.tvk"));
    EXPECT_EQ(Shown(list), (QStringList{QStringLiteral("/p/a.tvk"), QStringLiteral("/p/b.tvk")}));
    EXPECT_EQ(menu->actions().size(), 4);
    EXPECT_EQ(menu->actions()[2], list.GetFirstItem());
    EXPECT_EQ(menu->actions()[0]->text(), QStringLiteral("&Open"));

    // The list holds eight entries, so eight new names push out both older ones.
    for (int i = 1; i <= 8; ++i)
        list.AddFile(QStringLiteral("/p/%1.tvk").arg(i));
    EXPECT_EQ(list.Entries().size(), 8);
    EXPECT_EQ(Shown(list).first(), QStringLiteral("/p/8.tvk"));
    EXPECT_EQ(Shown(list).last(), QStringLiteral("/p/1.tvk")); // a and b dropped out

    list.Entries().last()->setEnabled(false);
    list.EnableItems();
    EXPECT_TRUE(list.Entries().last()->isEnabled());
}

TEST_F(RecentFiles, LoadSkipsBlankEntriesAndSaveRenumbers)
{
    // The middle entry holds blanks only and is skipped on loading. Saving then numbers the two
    // remaining names 0 and 1, so "c" moves from Menu2 to Menu1.
    WriteRegString(MRUKey + QStringLiteral("\\MRU\\Menu0"), QStringLiteral("FileName"), QStringLiteral("a"));
    WriteRegString(MRUKey + QStringLiteral("\\MRU\\Menu1"), QStringLiteral("FileName"), QStringLiteral("  "));
    WriteRegString(MRUKey + QStringLiteral("\\MRU\\Menu2"), QStringLiteral("FileName"), QStringLiteral("c"));
    {
        // The inner scope ends the list's life before the stored values are read, since its
        // destructor does the saving.
        TCRVMRU list(menu.get(), MRUKey);
        EXPECT_EQ(Shown(list), (QStringList{QStringLiteral("a"), QStringLiteral("c")}));
        EXPECT_EQ(list.LastFile, QStringLiteral("a"));
    } // freeing the list saves it
    EXPECT_EQ(Stored(0), QStringLiteral("a"));
    EXPECT_EQ(Stored(1), QStringLiteral("c"));
    EXPECT_EQ(Stored(2), QStringLiteral("c")); // stale keys stay
    EXPECT_EQ(menu->actions().size(), 4);      // the entries stay in the menu
}

TEST_F(RecentFiles, PickingAnEntryOpensItsFileOrFailsWhenGone)
{
    const QString dir = TarvikTest::NewTempDir();
    const QString present = dir + QStringLiteral("/R&D model.tvk");
    TarvikTest::WriteBytes(present, "x");
    const QString gone = dir + QStringLiteral("/gone.tvk");

    TCRVMRU list(menu.get(), MRUKey);
    QStringList opened;
    list.OnOpenFile = [&](TCRVMRU* Sender, const QString& FileName) {
        EXPECT_EQ(Sender, &list);
        opened.append(FileName);
    };
    list.AddFile(gone);
    // The failure line is reached only if Click returns normally. The error has to name the
    // missing file.
    try {
        list.GetFirstItem()->Click();
        ADD_FAILURE() << "no error";
    } catch (const ECRVError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Cannot find file \"%1\".").arg(gone));
    }
    // A failed pick leaves the entry in the list.
    EXPECT_EQ(list.Entries().size(), 1);

    // A name holding "&" is shown and reopened as it is.
    list.AddFile(present);
    // Qt takes a single "&" in an action's text as a shortcut mark, so it is doubled for display.
    // The name passed to OnOpenFile and the stored one keep the single "&".
    EXPECT_EQ(list.GetFirstItem()->text(), dir + QStringLiteral("/R&&D model.tvk"));
    list.GetFirstItem()->trigger();
    EXPECT_EQ(opened, QStringList{present});
    list.SaveToRegistry();
    EXPECT_EQ(Stored(0), present);
}

// ---- Menu helpers

TEST(MenuHelpers, EnablingReachesDescendantsOnly)
{
    QMenuBar bar;
    QMenu* file = bar.addMenu(QStringLiteral("File"));
    QAction* open = file->addAction(QStringLiteral("Open"));
    QMenu* sub = file->addMenu(QStringLiteral("Export"));
    QAction* png = sub->addAction(QStringLiteral("PNG"));

    // Given the bar, the call leaves the top-level File item enabled but disables what lies below
    // it, down to PNG inside the submenu.
    SetMenuEnabled(&bar, false);
    EXPECT_TRUE(file->menuAction()->isEnabled());
    EXPECT_FALSE(open->isEnabled());
    EXPECT_FALSE(sub->menuAction()->isEnabled());
    EXPECT_FALSE(png->isEnabled());
    SetMenuItemsEnabled(file, true);
    EXPECT_TRUE(png->isEnabled());

    // Checking, unlike enabling, stops at the direct items, so PNG in the submenu stays unchecked.
    SetMenuItemsChecked(file, true);
    EXPECT_TRUE(open->isChecked());
    EXPECT_FALSE(png->isChecked());

    QWidget panel;
    auto* button = new QPushButton(&panel);
    // The panel itself stays enabled, so the button must have been disabled in its own right and
    // not through its parent.
    SetChildControlsEnabled(&panel, false);
    EXPECT_FALSE(button->isEnabled());
    EXPECT_TRUE(panel.isEnabled());
}

TEST(MenuHelpers, FreeingKeepsItemsOwnedElsewhere)
{
    QMenu menu;
    // This action lives on the stack and has no parent, so the helpers may take it out of the menu
    // but must not delete it.
    QAction shared(QStringLiteral("shared"));
    // A QPointer turns null when its object is destroyed, which lets the checks tell a deleted
    // item from one that was merely removed.
    QPointer<QAction> own = menu.addAction(QStringLiteral("own"));
    menu.addAction(&shared);
    QPointer<QMenu> sub = menu.addMenu(QStringLiteral("sub"));
    QPointer<QAction> deep = sub->addAction(QStringLiteral("deep"));

    // The submenu and the item inside it are destroyed along with the menu's own item.
    FreeMenuItemsRecursive(&menu);
    EXPECT_TRUE(menu.actions().isEmpty());
    EXPECT_TRUE(own.isNull());
    EXPECT_TRUE(sub.isNull());
    EXPECT_TRUE(deep.isNull());

    menu.addAction(&shared);
    own = menu.addAction(QStringLiteral("own"));
    // The same ownership rule is checked for the plain variant, and reading the text afterwards
    // shows that the shared action still exists.
    FreeMenuItems(&menu);
    EXPECT_TRUE(menu.actions().isEmpty());
    EXPECT_TRUE(own.isNull());
    EXPECT_EQ(shared.text(), QStringLiteral("shared"));
}

TEST(MenuHelpers, CopyMenuItemsReplacesTheTargetsItems)
{
    QMenu source;
    source.setObjectName(QStringLiteral("mnuDiagram"));
    QAction* zoom = source.addAction(QStringLiteral("&Zoom"));
    zoom->setObjectName(QStringLiteral("mnuZoom"));
    zoom->setShortcut(QKeySequence(QStringLiteral("Ctrl+Z")));
    zoom->setCheckable(true);
    zoom->setChecked(true);
    zoom->setEnabled(false);
    source.addSeparator();
    QMenu* align = source.addMenu(QStringLiteral("Align"));
    align->setObjectName(QStringLiteral("mnuAlign"));
    QAction* left = align->addAction(QStringLiteral("Left"));
    left->setObjectName(QStringLiteral("mnuLeft"));
    int clicked = 0;
    QObject::connect(left, &QAction::triggered, [&] { ++clicked; });

    QMenu target;
    target.setObjectName(QStringLiteral("puDiagram"));
    target.addAction(QStringLiteral("old"));
    // The old item goes, and the three source items arrive with text, shortcut, checked and
    // enabled state. A copy is named after its original, "_copy_" and the menu that receives it.
    // Inside a submenu that menu is itself a copy, hence mnuLeft_copy_mnuAlign_copy_puDiagram.
    CopyMenuItems(&source, &target);

    const QList<QAction*> items = target.actions();
    // Stops the case here on a wrong count, because the lines below index into the list.
    ASSERT_EQ(items.size(), 3);
    EXPECT_EQ(items[0]->text(), QStringLiteral("&Zoom"));
    EXPECT_EQ(items[0]->objectName(), QStringLiteral("mnuZoom_copy_puDiagram"));
    EXPECT_EQ(items[0]->shortcut(), QKeySequence(QStringLiteral("Ctrl+Z")));
    EXPECT_TRUE(items[0]->isChecked());
    EXPECT_FALSE(items[0]->isEnabled());
    EXPECT_TRUE(items[1]->isSeparator());
    ASSERT_NE(items[2]->menu(), nullptr);
    EXPECT_EQ(items[2]->text(), QStringLiteral("Align"));
    EXPECT_EQ(items[2]->menu()->objectName(), QStringLiteral("mnuAlign_copy_puDiagram"));
    const QList<QAction*> inner = items[2]->menu()->actions();
    ASSERT_EQ(inner.size(), 1);
    EXPECT_EQ(inner[0]->objectName(), QStringLiteral("mnuLeft_copy_mnuAlign_copy_puDiagram"));
    inner[0]->trigger(); // the copy runs the original's handlers
    EXPECT_EQ(clicked, 1);

    // A second copy replaces the first, so the count stays at three instead of growing to six.
    CopyMenuItems(&source, &target);
    EXPECT_EQ(target.actions().size(), 3);
}

} // namespace
