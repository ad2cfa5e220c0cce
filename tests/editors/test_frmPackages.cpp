/*
 * Exercises attribute packages in the list dialog, in the editor of one package and in the package
 * browser of the main window. Each test works in a temporary PackagesBaseFolder, where a package
 * is an .apk file in a folder named after the target. A modal dialog blocks the call that opens
 * it, so its handler or answer is queued before that call, and handlers are nested where one
 * dialog leads to another. The results are then compared in the package list, in the files and in
 * the attributes that are linked to a package by name.
 */
#include "editors/frmPackages.h"
#include "editors/zModelEditors.h"

#include "app/frmNewPackageBrowser.h"
#include "foundation/corvanithctrls.h"
#include "foundation/frmDialog.h"
#include "foundation/zErrors.h"
#include "foundation/zGrid.h"
#include "foundation/zXMLGrid.h"
#include "model/zPackages.h"
#include "tests/editors/EditorsTestSupport.h"

#include "diagram/zDiagrams.h"

#include <QAction>
#include <QMenu>
#include <QDir>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QTabWidget>

#include <gtest/gtest.h>

using namespace EditorsTest;
using namespace Qt::StringLiterals;

namespace {

class PackageDialogTest : public EditorFixture
{
protected:
    void SetUp() override
    {
        EditorFixture::SetUp();
        InstallModelEditors();
        // The window takes its settings at start; the packages go to a folder of the test.
        m_OldBase = PackagesBaseFolder;
        // The slash at the end is needed, since Folder() appends the target's name by plain
        // concatenation.
        PackagesBaseFolder = TarvikTest::NewTempDir() + u"/packages/"_s;
        // Loaded after the folder has changed, so the model's list reflects the folder of the test
        // and not the one from the settings.
        Model()->Packages->LoadForTarget(Model()->GetDBID());
    }
    void TearDown() override
    {
        // The window is taken down while the test folder is still set, so nothing done on the way
        // out can touch the old one. The global is put back last, for the tests that follow.
        EditorFixture::TearDown();
        PackagesBaseFolder = m_OldBase;
    }
    QString Folder() const { return PackagesBaseFolder + u"postgresql9/"_s; }
    // A package file of the model's target with items of these names.
    void MakePackage(const QString& Name, const QStringList& Items)
    {
        // A list of its own, apart from the model's. A test that wants the new package in the
        // model must therefore call LoadForTarget again afterwards.
        TCRVPackages packages(nullptr);
        packages.LoadForTarget(u"postgresql9"_s);
        // The folder for the target may not exist yet, and SaveToFile below writes into it.
        packages.ForcePackagesFolder();
        // The list takes over ownership, so the returned pointer is good only as long as packages
        // lives, which is to the end of this method.
        auto* package = packages.PackageList->Add(std::make_unique<TCRVPackage>(&packages));
        package->SetName(Name);
        for (const QString& item : Items) {
            TCRVPackageItem* added = package->AddNewItem();
            added->SetName(item);
            added->SetPropertyValue(u"DataType"_s, u"INTEGER"_s);
        }
        package->SaveToFile();
    }
    bool Exists(const QString& Name) const { return QFileInfo::exists(Folder() + Name + u".apk"_s); }
    // Answers the next modal with Caption, then lets Then work the modal after it.
    static void AnswerThen(const QString& Caption, const std::function<void(QDialog*)>& Then)
    {
        // The second handler is queued before the click, because the click can open the next
        // dialog before it returns. Both arguments are captured by value: the lambda runs after
        // this method has returned, when references to them would be dangling.
        GuiTest::OnNextModal([=](QDialog* D) {
            GuiTest::OnNextModal(Then);
            GuiTest::ClickButton(D, Caption);
        });
    }
    // The value of the global folder before the test, put back in TearDown.
    QString m_OldBase;
};

} // namespace

TEST_F(PackageDialogTest, AddingAPackageAsksForTheFolderAndWritesItOnlyOnOK)
{
    TFormPackages form(Form(), u"postgresql9"_s);
    EXPECT_EQ(form.windowTitle(), u"Packages"_s);
    // The button reads Close because a package is written when its own editor is left with OK, so
    // nothing is left to confirm here.
    EXPECT_EQ(form.bOK->text(), u"Close"_s);
    QString question;
    GuiTest::OnNextModal([&](QDialog* D) {
        // The text must be copied now, as the dialog is gone by the time it is checked. With
        // another dialog class question stays empty and the checks below fail.
        if (auto* m = qobject_cast<TFormDialog*>(D))
            question = m->Memo->toPlainText();
        // Queued before Yes is clicked, since that answer leads straight to the package editor.
        GuiTest::OnNextModal([](QDialog* D) {
            auto* editor = qobject_cast<TFormAttributePackage*>(D);
            ASSERT_NE(editor, nullptr);
            EXPECT_EQ(editor->eName->text(), u"Package1"_s);
            // The checks of OK, in their order.
            editor->eName->setText(u"  "_s);
            // Blanks count as an empty name. The name is checked before the items, so the message
            // about missing attributes appears only once the name is good.
            EXPECT_EQ(PressExpectingMessage(editor, u"OK"_s), u"Package name may not be empty."_s);
            editor->eName->setText(u"Money"_s);
            EXPECT_EQ(PressExpectingMessage(editor, u"OK"_s), u"Package has no attribute."_s);
            // Adding works only on the attributes page, so the page is switched first.
            editor->PageControl->setCurrentWidget(editor->tsAttributes);
            editor->ActionAddExecute();
            ASSERT_EQ(editor->Package->Items->Count(), 1);
            EXPECT_EQ(editor->Package->GetItem(0)->GetName(), u"Attribute_1"_s);
            // A name must stay a file name of the packages folder.
            editor->eName->setText(u"../Money"_s);
            EXPECT_FALSE(PressExpectingMessage(editor, u"OK"_s).isEmpty());
            // A refused name keeps the editor open, so it can be corrected and OK pressed again.
            EXPECT_TRUE(editor->isVisible());
            editor->eName->setText(u"Money"_s);
            GuiTest::ClickButton(editor, u"OK"_s);
        });
        GuiTest::ClickButton(D, u"Yes"_s);
    });
    form.GridButtonClick(form.Grid->AddButton);
    GuiTest::Settle();
    EXPECT_TRUE(
        question.startsWith(u"Packages for this target DBMS will be saved in the following directory: \""_s))
        << question.toStdString();
    EXPECT_TRUE(question.endsWith(u"This directory does not exist. Create this directory now?"_s));
    EXPECT_TRUE(Exists(u"Money"_s));
    // "../Money" taken from the postgresql9 folder would end up here, one level higher, so this
    // shows that the refused name left no file behind.
    EXPECT_FALSE(QFileInfo::exists(PackagesBaseFolder + u"Money.apk"_s));
    EXPECT_EQ(form.Grid->RowCount(), 1);
    // A package added here is no rename.
    EXPECT_TRUE(form.OriginalNames.isEmpty());

    // Cancel in the editor leaves no package and no file.
    GuiTest::OnNextModal([](QDialog* D) { D->reject(); });
    form.GridButtonClick(form.Grid->AddButton);
    GuiTest::Settle();
    // Still the one package Money from the first round, in memory and on disk.
    EXPECT_EQ(form.Packages->PackageList->Count(), 1);
    EXPECT_EQ(QDir(Folder()).entryList({u"*.apk"_s}).size(), 1);
}

TEST_F(PackageDialogTest, RenamesAreListedByPositionAndDeletingRemovesTheFile)
{
    MakePackage(u"A"_s, {u"ID"_s});
    MakePackage(u"B"_s, {u"CODE"_s});
    TFormPackages form(Form(), u"postgresql9"_s);
    ASSERT_EQ(form.OriginalNames, (QStringList{u"A"_s, u"B"_s}));
    // The double click edits the current row, so A has to be made current first.
    form.Grid->setCurrentIndex(form.Grid->IndexOfRow(form.Grid->Row(0)));
    GuiTest::OnNextModal([](QDialog* D) {
        auto* editor = qobject_cast<TFormAttributePackage*>(D);
        ASSERT_NE(editor, nullptr);
        editor->eName->setText(u"B"_s);
        // The name of another package is refused while A is being renamed; a free name such as C
        // then passes.
        EXPECT_EQ(PressExpectingMessage(editor, u"OK"_s), u"There already exists a package named \"B\"."_s);
        editor->eName->setText(u"C"_s);
        GuiTest::ClickButton(editor, u"OK"_s);
    });
    form.GridDblClick();
    GuiTest::Settle();
    EXPECT_EQ(form.OriginalNames, (QStringList{u"A"_s, u"B"_s}));
    // The two lists run in parallel: index 0 reads A to C, and index 1 reads B to B, a package
    // that kept its name. Callers must pair them by position, so neither list may be sorted or
    // shortened alone.
    EXPECT_EQ(form.NewNames, (QStringList{u"C"_s, u"B"_s}));
    EXPECT_TRUE(Exists(u"C"_s));
    // A rename moves the file, so the old name must not remain beside the new one.
    EXPECT_FALSE(Exists(u"A"_s));

    // The row is found by its text, so the test does not depend on where the rename has put B in
    // the grid.
    for (int i = 0; i < form.Grid->RowCount(); ++i)
        if (form.Grid->CellText(form.Grid->Row(i), 0) == u"B"_s)
            form.Grid->setCurrentIndex(form.Grid->IndexOfRow(form.Grid->Row(i)));
    form.GridButtonClick(form.Grid->DeleteButton);
    EXPECT_FALSE(Exists(u"B"_s));
    EXPECT_EQ(form.Grid->RowCount(), 1);
}

TEST_F(PackageDialogTest, CancelPutsTheItemsBackAsTheyWere)
{
    MakePackage(u"Audit"_s, {u"CREATED"_s, u"CHANGED"_s});
    TCRVPackages packages(nullptr);
    packages.LoadForTarget(u"postgresql9"_s);
    TCRVPackage* package = packages.GetPackage(0);
    // The XML serves as a snapshot of the package, to be compared as a whole after the cancel.
    const QString before = package->GetXML();
    // Starts as true, so the false expected below proves that the call itself has set it.
    bool renamed = true;
    EXPECT_FALSE(
        Edit<TFormAttributePackage>([&] { return EditAttributePackage(package->GetItem(1), 0, renamed); },
                                    [](TFormAttributePackage* F) {
                                        // Opening the editor on an item, here the second, goes
                                        // straight to the attributes page with that item current.
                                        EXPECT_EQ(F->PageControl->currentWidget(), F->tsAttributes);
                                        EXPECT_EQ(F->CurrentItem->GetName(), u"CHANGED"_s);
                                        // One item is renamed and one deleted, so the cancel has
                                        // to restore both a changed value and a missing item.
                                        TypeIntoGridCell(F->ItemGrid, 0, 0, u"MADE"_s);
                                        GuiTest::AnswerNext(u"Yes"_s);
                                        F->ActionDeleteExecute();
                                        EXPECT_EQ(F->Package->Items->Count(), 1);
                                        F->PageControl->setCurrentWidget(F->tsGeneral);
                                        // Ctrl+Insert adds nothing outside the attributes page.
                                        F->ActionAddExecute();
                                        EXPECT_EQ(F->Package->Items->Count(), 1);
                                        F->reject();
                                    }));
    EXPECT_FALSE(renamed);
    EXPECT_EQ(package->GetXML(), before);
}

TEST_F(PackageDialogTest, ThePackageBrowserMakesDropsAndDeletesPackages)
{
    MakePackage(u"Audit"_s, {u"CREATED"_s});
    // MakePackage wrote through a list of its own, so the model has to load the file before the
    // tree can show it.
    Model()->Packages->LoadForTarget(Model()->GetDBID());
    Form()->RefreshPackageBrowser();
    TCRVPackageBrowserTree* tree = Form()->FormNewPackageBrowser->PackageBrowserTree;
    ASSERT_EQ(tree->RootCount(), 1);

    // With no node focused there is nothing to edit or delete, so the menu may offer only the new
    // package.
    tree->SetFocusedNode(nullptr);
    Form()->PackageBrowserMouseDown();
    for (QAction* item : Form()->PopupPackages->actions())
        EXPECT_EQ(item->isVisible(), item == Form()->puNewPackage) << item->objectName().toStdString();

    // A new item whose dialog is cancelled leaves the package as it was.
    TCRVPackage* package = Model()->Packages->GetPackage(0);
    tree->SetFocusedNode(tree->Root(0));
    GuiTest::OnNextModal([](QDialog* D) { D->reject(); });
    Form()->PopupPackagesClick(Form()->puNewpackageitem);
    GuiTest::Settle();
    package = Model()->Packages->GetPackage(0);
    // The package was fetched anew, so this check does not rely on the old object having survived
    // the cancelled dialog.
    EXPECT_EQ(package->Items->Count(), 1);

    // Dropped on an entity shape: inherited attributes, undone as one step.
    TCRVEntity* customer = AddEntityWithAttributes(u"CUSTOMER"_s, {u"ID"_s});
    TDGObject* shape =
        Project()->Diagrams->AddObjectToDiagram(customer, Project()->Diagrams->GetMainDiagram());
    GuiTest::AnswerNext(u"Inherit"_s);
    Form()->DropPackage(package, shape, QPoint(10, 10));
    GuiTest::Settle();
    // The entity's own ID comes first and the inherited CREATED is appended at index 1.
    // PackageName is what ties it to the package.
    ASSERT_EQ(customer->Attributes.Count(), 2);
    auto* linked = static_cast<TCRVAttribute*>(customer->Attributes.GetItem(1));
    EXPECT_EQ(linked->PackageName, u"Audit"_s);
    EXPECT_EQ(UndoList->GetAction(0)->Caption, u"apply attribute package"_s);
    Undo();
    EXPECT_EQ(customer->Attributes.Count(), 1);
    // Applied again after the undo, because the refused drop and the deletion at the end both need
    // an attribute linked to Audit.
    GuiTest::AnswerNext(u"Inherit"_s);
    Form()->DropPackage(Model()->Packages->GetPackage(0), shape, QPoint(10, 10));
    GuiTest::Settle();
    ASSERT_EQ(customer->Attributes.Count(), 2);
    // A second drop of the same package is refused.
    GuiTest::AnswerNext(u"Copy"_s);
    // The refusal does not depend on the answer: even asking for copies throws while the entity is
    // linked to the package.
    EXPECT_THROW(Form()->DropPackage(Model()->Packages->GetPackage(0), shape, QPoint(10, 10)), ECRVError);
    GuiTest::Settle();

    // Dropped on empty space: a new entity with copies of the items.
    QList<TCRVEntity*> before;
    Model()->GetEntities(before);
    // A null shape stands for empty space.
    Form()->DropPackage(Model()->Packages->GetPackage(0), nullptr, QPoint(300, 200));
    QList<TCRVEntity*> after;
    Model()->GetEntities(after);
    ASSERT_EQ(after.size(), before.size() + 1);
    TCRVEntity* made = after.last();
    ASSERT_EQ(made->Attributes.Count(), 1);
    EXPECT_EQ(made->Attributes.GetItem(0)->GetName(), u"CREATED"_s);
    // Copies carry no package name, so they are independent of the package from the start.
    EXPECT_TRUE(static_cast<TCRVAttribute*>(made->Attributes.GetItem(0))->PackageName.isEmpty());
    EXPECT_EQ(UndoList->GetAction(0)->Caption, u"Add entity to diagram: "_s + made->GetName());
    Undo();
    after.clear();
    Model()->GetEntities(after);
    EXPECT_EQ(after.size(), before.size());

    // Deleting the package asks, then asks about the attributes that lose their package.
    tree->SetFocusedNode(tree->Root(0));
    // The first Yes deletes the package, the second agrees to remove the linked attributes.
    AnswerThen(u"Yes"_s, [](QDialog* D) { GuiTest::ClickButton(D, u"Yes"_s); });
    Form()->PopupPackagesClick(Form()->puDeletePackage);
    GuiTest::Settle();
    EXPECT_FALSE(Exists(u"Audit"_s));
    EXPECT_EQ(Model()->Packages->PackageList->Count(), 0);
    // The linked CREATED has gone with its package and the entity's own ID stays, so 2 attributes
    // become 1.
    EXPECT_EQ(customer->Attributes.Count(), 1);
    EXPECT_EQ(tree->RootCount(), 0);
}
