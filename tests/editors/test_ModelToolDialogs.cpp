// The model-tool dialogs driven offscreen through their controls.
#include "editors/frmListResults.h"
#include "editors/frmModelCheck.h"
#include "editors/frmReplaceDatatype.h"
#include "editors/frmSchema.h"
#include "editors/frmSearchAndReplace.h"
#include "editors/frmSortAttributes.h"
#include "editors/frmUpdateKeyIndexes.h"
#include "editors/zSearchReplace.h"

#include "app/main.h"
#include "app/zUndo.h"
#include "foundation/zGrid.h"
#include "foundation/zSettingsList.h"
#include "model/zAttribute.h"
#include "model/zDataDictionary.h"
#include "model/zDatabaseSettings.h"
#include "model/zDatatype.h"
#include "model/zDefinitionFiles.h"
#include "model/zDomain.h"
#include "model/zEntity.h"
#include "projects/zProject.h"
#include "projects/zProjectSettings.h"
#include "tests/foundation/GuiTestSupport.h"
#include "tests/support/TestSupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QListWidget>
#include <QSpinBox>
#include <QTreeWidget>

using namespace Qt::StringLiterals;

namespace {

// Fixture that gives each test a fresh project list holding one project, whose model targets
// postgresql9. SetUp swaps in the globals the dialogs work on (Projects, SearchSettings, the
// definitions folder), and TearDown puts Projects back and clears the folder. A test that needs
// undo installs its own list in UndoList and must clear it again itself.
class ModelToolDialogs : public GuiTest::GuiFixture
{
protected:
    void SetUp() override
    {
        GuiFixture::SetUp();
        SetDefinitionsFolder(TarvikTest::SourceDir() + u"/definitions"_s);
        List = std::make_unique<TCRVProjects>();
        // Projects is a plain global pointer: the old value is kept here so TearDown can restore
        // it, while List keeps ownership of the new one.
        m_OldProjects = Projects;
        Projects = List.get();
        Project = List->NewProject();
        Model = Project->DataDictionary.get();
        Model->SetTargetDBMS(u"postgresql9"_s);
        // The search dialog writes its texts, options and scope into this global, so it is reset
        // to keep one test's choices from showing up in the next.
        SearchSettings = TSearchSettings();
    }
    void TearDown() override
    {
        // The order matters: the project closes while Projects still points at its list, then the
        // global is put back, and only then is the list destroyed, so Projects never points at a
        // freed list.
        Project->Close();
        Projects = m_OldProjects;
        List.reset();
        SetDefinitionsFolder(QString());
        GuiFixture::TearDown();
    }
    // Adds an entity straight to the model. Neither the name nor the schema is made unique here,
    // and the tests for the model check and the schemas rely on that to create two entities called
    // ORDERS.
    TCRVEntity* Entity(const QString& Name, const QString& Schema = QString())
    {
        auto* e = Model->AddNew<TCRVEntity>();
        e->SetName(Name);
        e->Schema = Schema;
        return e;
    }
    // The static_cast holds because the child is requested with the class of TCRVAttribute.
    static TCRVAttribute* Attribute(TCRVEntity* E, const QString& Name)
    {
        auto* a = static_cast<TCRVAttribute*>(E->AddChildObject(ClassOf<TCRVAttribute>(), false));
        a->SetName(Name);
        return a;
    }

    // List is the only owner here. Project and Model are plain pointers into it and must not be
    // used after TearDown resets it.
    std::unique_ptr<TCRVProjects> List;
    TCRVProjects* m_OldProjects = nullptr;
    TCRVProject* Project = nullptr;
    TCRVDataDictionary* Model = nullptr;
};

TEST(BoldPieces, TagsSplitTheTextIntoRegularAndBoldPieces)
{
    // Folds the pieces into one string so that a single comparison covers text, order and weight:
    // bold pieces are wrapped in asterisks and pieces are joined with a bar. The first sample
    // gives four pieces, "ab", bold "cd", "ef" and bold "g", with no empty piece after the last
    // closing tag.
    const auto text = [](const QString& Text) {
        QStringList out;
        for (const auto& piece : SplitBoldPieces(Text))
            out << (piece.second ? u'*' + piece.first + u'*' : piece.first);
        return out.join(u'|');
    };
    EXPECT_EQ(text(u"ab<BOLD>cd</BOLD>ef<BOLD>g</BOLD>"_s), u"ab|*cd*|ef|*g*"_s);
    // A closing tag first: one piece, bold because it holds an opening tag later.
    EXPECT_EQ(text(u"x</BOLD>y<BOLD>z"_s), u"*xyz*"_s);
    EXPECT_EQ(text(u"plain"_s), u"plain"_s);
}

// Runs one set of hits through two dialogs: the search results, which are cancelled, and the data
// type results, which are confirmed.
TEST_F(ModelToolDialogs, TheResultListTicksSortsAndConfirms)
{
    // B_TABLE is made first and also passed first to the search, so the order of the hits differs
    // from the ascending order checked after the first header click.
    TCRVEntity* b = Entity(u"B_TABLE"_s);
    TCRVEntity* a = Entity(u"A_TABLE"_s);
    TCRVNamedObjectsList hits;
    SearchModelProperties(u"TABLE"_s, false, false, {}, &hits, {b, a}, {u"Entity_ObjectName"_s}, false);
    ASSERT_EQ(hits.Count(), 2);

    // The handler has to be registered before ShowSearchResults is called, because that call does
    // not return until the dialog has closed.
    GuiTest::OnNextModal([](QDialog* Dialog) {
        auto* form = qobject_cast<TFormSearchResults*>(Dialog);
        ASSERT_NE(form, nullptr);
        EXPECT_EQ(form->windowTitle(), u"Search results"_s);
        EXPECT_EQ(form->bOK->text(), u"&Replace"_s);
        TCRVGridExt* grid = form->Grid;
        ASSERT_EQ(grid->RowCount(), 2);
        // Only the tick column can be edited.
        EXPECT_FALSE(grid->IsCellReadOnly(grid->Row(0), 0));
        EXPECT_TRUE(grid->IsCellReadOnly(grid->Row(0), 2));
        // The first click on the name column sorts ascending, which brings A_TABLE to row 0; a
        // second click on the same column reverses the order.
        form->HeaderClick(2);
        EXPECT_EQ(grid->GetCellText(grid->Row(0), 2), u"A_TABLE"_s);
        form->HeaderClick(2);
        EXPECT_EQ(grid->GetCellText(grid->Row(0), 2), u"B_TABLE"_s);
        // Ticking all and then unticking all leaves both rows unticked, which is the state the
        // Selected flags of the hits must show once the dialog has closed.
        form->sbCheckAll->click();
        form->sbUncheckAll->click();
        GuiTest::ClickButton(Dialog, u"Cancel"_s);
    });
    EXPECT_FALSE(ShowSearchResults(hits));
    EXPECT_FALSE(hits.GetItem(0)->Selected);
    EXPECT_FALSE(hits.GetItem(1)->Selected);
    GuiTest::AnswerNext(u"Replace"_s);
    // Confirming returns true even though both hits went in with Selected false, so a true result
    // does not mean that anything is ticked.
    EXPECT_TRUE(ShowDataTypeResults(hits));
}

// Opens the dialog twice. The first run, in replace mode, is confirmed and fills SearchSettings;
// the second, in search-only mode, must start from those stored values.
TEST_F(ModelToolDialogs, TheSearchDialogKeepsItsTextsOptionsAndUntickedScope)
{
    GuiTest::OnNextModal([](QDialog* Dialog) {
        auto* form = qobject_cast<TFormSearchAndReplace*>(Dialog);
        ASSERT_NE(form, nullptr);
        EXPECT_EQ(form->windowTitle(), u"Search & replace"_s);
        // Without a text the dialog stays open with its message.
        GuiTest::AnswerNext(u"OK"_s);
        // The click brings up a message box, so its answer is queued beforehand; without it the
        // click would wait for a user.
        form->bOK->click();
        GuiTest::Settle();
        EXPECT_TRUE(form->isVisible());
        form->eSearch->setText(u"cust"_s);
        form->eReplace->setText(u"client"_s);
        form->chCaseSensitive->setChecked(true);
        QTreeWidgetItem* entity = form->ScopeTree->topLevelItem(0);
        ASSERT_NE(entity, nullptr);
        ASSERT_EQ(entity->text(0), u"Entity"_s);
        // Child 1 of the Entity branch is the Entity_BeginTableScript key, as the stored scope
        // shows below. Its siblings keep their ticks.
        entity->child(1)->setCheckState(0, Qt::Unchecked);
        form->bOK->click();
    });
    ASSERT_TRUE(ShowSearchAndReplace(false));
    EXPECT_EQ(SearchSettings.LastSearchText, u"cust"_s);
    EXPECT_EQ(SearchSettings.LastReplaceText, u"client"_s);
    EXPECT_TRUE(SearchSettings.SearchCaseSensitive);
    // The scope is stored as two comma-separated key lists. The unticked key appears in this one,
    // and the selected list runs from Entity_ObjectName straight to Entity_EndTableScript, which
    // shows that it was left out there.
    EXPECT_EQ(SearchSettings.UnselectedScopeKeys, u"Entity_BeginTableScript"_s);
    EXPECT_TRUE(SearchSettings.SelectedScopeKeys.startsWith(u"Entity_ObjectName,Entity_EndTableScript,"_s));

    GuiTest::OnNextModal([](QDialog* Dialog) {
        auto* form = qobject_cast<TFormSearchAndReplace*>(Dialog);
        ASSERT_NE(form, nullptr);
        // Passing true to ShowSearchAndReplace gives the search-only form: a different title and
        // no visible replace field.
        EXPECT_EQ(form->windowTitle(), u"Search"_s);
        EXPECT_FALSE(form->eReplace->isVisible());
        EXPECT_EQ(form->eSearch->text(), u"cust"_s);
        QTreeWidgetItem* entity = form->ScopeTree->topLevelItem(0);
        ASSERT_NE(entity, nullptr);
        EXPECT_EQ(entity->child(0)->checkState(0), Qt::Checked);
        EXPECT_EQ(entity->child(1)->checkState(0), Qt::Unchecked);
        // The parent's state follows from its children: one ticked and one unticked child make it
        // partially checked.
        EXPECT_EQ(entity->checkState(0), Qt::PartiallyChecked);
        GuiTest::ClickButton(Dialog, u"Cancel"_s);
    });
    EXPECT_FALSE(ShowSearchAndReplace(true));
}

// Shows the form without a modal loop, so the state of the controls can be read after each change
// of type.
TEST_F(ModelToolDialogs, TheDataTypeDialogOffersWhatEachTypeTakes)
{
    auto* domain = Model->AddNew<TCRVDomain>();
    domain->SetName(u"D_CODE"_s);
    TFormReplaceDataType form(Main(), Model);
    form.show();
    GuiTest::Settle();
    EXPECT_TRUE(form.DataTypeNames.contains(u"VARCHAR"_s));
    // Domains are listed next to the plain data types, marked by a leading @.
    EXPECT_GE(form.cbSearchDataType->findText(u"@D_CODE"_s), 0);
    form.cbSearchDataType->setCurrentText(u"VARCHAR"_s);
    form.cbReplaceDataType->setCurrentText(u"INTEGER"_s);
    EXPECT_TRUE(form.chIgnoreLength->isEnabled());
    EXPECT_FALSE(form.eSearchLength->isReadOnly());
    // Ignoring the length makes the search length pointless, so that field turns read-only, and
    // preserving the length is no longer offered.
    form.chIgnoreLength->setChecked(true);
    EXPECT_TRUE(form.eSearchLength->isReadOnly());
    EXPECT_FALSE(form.chPreserveLength->isEnabled());
    // Switching to a domain must clear the tick as well as disable the box; otherwise a choice
    // made for VARCHAR would remain in force while the user could no longer change it. The length
    // field stays read-only.
    form.cbSearchDataType->setCurrentText(u"@D_CODE"_s);
    EXPECT_FALSE(form.chIgnoreLength->isEnabled());
    EXPECT_FALSE(form.chIgnoreLength->isChecked());
    EXPECT_TRUE(form.eSearchLength->isReadOnly());
    const TReplaceDataTypeOptions o = form.Options();
    EXPECT_EQ(o.SearchType, u"@D_CODE"_s);
    EXPECT_EQ(o.ReplaceType, u"INTEGER"_s);
    form.close();
}

TEST_F(ModelToolDialogs, TheModelCheckCountsByKindAndPassesMessagesOn)
{
    // Two entities with the same name and no schema give the check at least one error to report.
    Entity(u"ORDERS"_s);
    Entity(u"ORDERS"_s);
    TFormModelCheck form(Main());
    QStringList passed;
    int errorsFired = 0;
    // Each message is kept as its kind number, a space and its text. The checks below depend on
    // that layout: mid(2) drops a one-digit kind and the space, and a line starting with "3 "
    // counts as an error.
    form.OnMessage = [&passed](TCRVObject*, TCRVMessageKind Kind, TCRVNamedObject*, const QString& Text) {
        passed << QString::number(Kind) + u' ' + Text;
    };
    form.OnErrors = [&errorsFired](TFormModelCheck*) { ++errorsFired; };
    // With this set, each message passed on must begin with the target's name between asterisks,
    // which the loop below checks line by line.
    form.PrefixTargetName = true;
    EXPECT_FALSE(form.CheckModel(false, Model, Model));
    EXPECT_FALSE(form.isVisible());
    // OnErrors fires once for the whole run, however many errors were found.
    EXPECT_EQ(errorsFired, 1);
    EXPECT_GE(form.ErrorCount, 1);
    int errors = 0;
    for (const QString& line : passed) {
        EXPECT_TRUE(line.mid(2).startsWith(u"* "_s + Model->DatabaseSettings->dbmsname + u" * "_s))
            << line.toStdString();
        // The comparison adds 1 or 0, so errors ends up as the number of kind 3 messages, which
        // must equal both ErrorCount and the figure shown in pE.
        errors += line.startsWith(u"3 "_s);
    }
    EXPECT_EQ(errors, form.ErrorCount);
    EXPECT_EQ(form.pE->text(), QString::number(form.ErrorCount));
    // The model's events are free again.
    EXPECT_FALSE(Model->OnMessage);
    EXPECT_FALSE(Model->OnCheckProgress);
    EXPECT_EQ(form.pObject->text(), u"Model checked"_s);

    // A clean model; messages about a scratch copy name the user's objects.
    Model->ClearAndFree();
    // The earlier entities were freed with the model's contents, so this part builds its own and
    // starts from one entity with one attribute.
    TCRVEntity* orders = Entity(u"ORDERS"_s);
    Attribute(orders, u"ID"_s);
    TCRVDataDictionary copy;
    copy.Assign(*Model);
    TFormModelCheck second(Main());
    QList<TCRVNamedObject*> named;
    second.OnMessage = [&named](TCRVObject*, TCRVMessageKind, TCRVNamedObject* Item, const QString&) {
        named << Item;
    };
    // The copy is what gets checked, while the third argument is the model whose objects the
    // messages should name.
    EXPECT_TRUE(second.CheckModel(false, &copy, Model));
    // A message may come without an object, so null entries are skipped. Other objects must be
    // found in the user's model, except that attributes are accepted by their type instead of
    // being looked up in Items().
    for (TCRVNamedObject* item : named)
        if (item)
            EXPECT_TRUE(Model->Items().contains(item) || dynamic_cast<TCRVAttribute*>(item));
}

// Goes through three forms: one whose changes are refused, one whose changes are applied, and one
// with nothing to apply. The originals a, b and c are read again after applying, so the changes
// must reach the existing objects.
TEST_F(ModelToolDialogs, SchemasAreEditedOnACopyAndAppliedAsOneUndoAction)
{
    TCRVEntity* a = Entity(u"ORDERS"_s, u"a"_s);
    TCRVEntity* b = Entity(u"ORDERS"_s, u"b"_s);
    TCRVEntity* c = Entity(u"CUSTOMER"_s);
    TCRVUndoList undo;
    undo.DataDictionary = Model;
    // The global now points at a local list, so it has to be set back to null before this test
    // ends.
    UndoList = &undo;
    {
        TFormSchema form(Main(), Model);
        // CUSTOMER has no schema, and the empty name is not listed.
        EXPECT_EQ(form.SchemaNames(), (QStringList{u"a"_s, u"b"_s}));
        EXPECT_EQ(TarvikTest::ErrorMessage([&] { form.AddSchemaName(QString()); }),
                  u"Schema/owner name cannot be empty"_s);
        // Uniqueness ignores case: "A" is refused because "a" exists.
        EXPECT_EQ(TarvikTest::ErrorMessage([&] { form.AddSchemaName(u"A"_s); }),
                  u"Schema/owner name \"A\" is not unique."_s);
        form.AddSchemaName(u"sales"_s);
        // Renaming onto an existing name merges the schemas, listed once.
        form.RenameSchemaName(u"b"_s, u"a"_s);
        EXPECT_EQ(form.SchemaNames(), (QStringList{u"a"_s, u"sales"_s}));
        // Merging b into a turns both ORDERS into a.ORDERS, so applying is refused. The refusal
        // must leave the model as it was, with b still in schema b and no undo action added.
        EXPECT_EQ(TarvikTest::ErrorMessage([&] { form.ApplyChanges(); }),
                  u"a.ORDERS is not unique, please change the schema to make it unique."_s);
        EXPECT_EQ(b->Schema, u"b"_s);
        EXPECT_EQ(undo.Count(), 0);
    }
    {
        // Closed without applying: a fresh copy.
        TFormSchema form(Main(), Model);
        // This filter picks the objects without a schema, which here is CUSTOMER alone.
        form.cbFilter->setCurrentText(u"<EMPTY>"_s);
        form.RefreshGrid();
        ASSERT_EQ(form.FilteredObjects->Count(), 1);
        form.SetTicks(1);
        EXPECT_TRUE(form.bChangeSchemaForSelection->isEnabled());
        form.AddSchemaName(u"sales"_s);
        form.ApplySchemaToTicked(u"sales"_s);
        // The refresh clears every tick.
        EXPECT_FALSE(form.bChangeSchemaForSelection->isEnabled());
        // Deleting a schema leaves its objects in place with an empty schema. The former b.ORDERS
        // then no longer clashes with a.ORDERS, so applying succeeds.
        form.DeleteSchemaName(u"b"_s);
        form.ApplyChanges();
    }
    EXPECT_EQ(a->Schema, u"a"_s);
    EXPECT_EQ(b->Schema, QString());
    EXPECT_EQ(c->Schema, u"sales"_s);
    // Moving CUSTOMER to sales and emptying the schema of the other entity are recorded together
    // as one action.
    ASSERT_EQ(undo.Count(), 1);
    EXPECT_EQ(undo.GetAction(0)->Caption, u"changing schema/owner"_s);
    {
        TFormSchema unchanged(Main(), Model);
        // Applying a form without changes must not add an empty undo action.
        unchanged.ApplyChanges();
    }
    EXPECT_EQ(undo.Count(), 1);
    UndoList = nullptr;
}

TEST_F(ModelToolDialogs, TheKeyIndexDialogChecksAndStoresItsTemplates)
{
    TCRVSettingsList templates;
    templates.SetValue(u"PKINDEXNAMETEMPLATE"_s, u"PK_IX_%table%"_s);
    TFormUpdateKeyIndexes form(Main());
    // The form borrows the list, so templates must outlive it. It is set before show(), after
    // which the primary key field holds the stored template.
    form.NameTemplates = &templates;
    form.show();
    GuiTest::Settle();
    EXPECT_EQ(form.ePKIndexNameTemplate->text(), u"PK_IX_%table%"_s);
    EXPECT_EQ(form.GetUpdateMode(), 0);
    form.chPK->setChecked(false);
    form.chAK->setChecked(false);
    form.chFK->setChecked(false);
    // With no kind ticked, validation stops at this message before any template is looked at.
    EXPECT_EQ(TarvikTest::ErrorMessage([&] { form.ValidateAndStore(); }),
              u"No key index type selected. Please select at least one index type you want to update."_s);
    // Only the ticked kind needs a template. The list holds none for foreign keys, so ticking FK
    // alone leads to the second message.
    form.chFK->setChecked(true);
    EXPECT_EQ(TarvikTest::ErrorMessage([&] { form.ValidateAndStore(); }),
              u"Foreign key index name template is required."_s);
    form.eFKIndexNameTemplate->setText(u" FK_%table% "_s);
    // The position in rbModes is the value that GetUpdateMode returns, so button 2 gives mode 2.
    form.rbModes[2]->setChecked(true);
    form.ValidateAndStore();
    EXPECT_EQ(form.GetUpdateMode(), 2);
    // Stored as typed; an empty template of an unticked kind is stored empty.
    EXPECT_EQ(templates.GetValue(u"FKINDEXNAMETEMPLATE"_s), u" FK_%table% "_s);
    EXPECT_EQ(templates.GetValue(u"AKINDEXNAMETEMPLATE"_s), QString());
    form.close();
}

TEST_F(ModelToolDialogs, SortingPutsTheChosenKeyKindFirstInOneUndoAction)
{
    TCRVEntity* e = Entity(u"ORDERS"_s);
    // The attributes are added in the reverse of the order expected at the end: an optional one, a
    // required one, then the primary key.
    Attribute(e, u"NOTE"_s);
    TCRVAttribute* required = Attribute(e, u"CODE"_s);
    required->NotNullRule->Value = u"1"_s;
    Attribute(e, u"ID"_s)->SetPrimaryKey(true);
    // An entity without attributes goes through the same sort, to show that it causes no failure
    // and no extra undo action.
    TCRVEntity* sorted = Entity(u"EMPTY"_s);
    Q_UNUSED(sorted);

    SortAttributesOrder = u"PRU"_s;
    GuiTest::OnNextModal([](QDialog* Dialog) {
        auto* form = qobject_cast<TFormSortAttributes*>(Dialog);
        ASSERT_NE(form, nullptr);
        // The stored code was PRU, but the dialog offers only P and R, so the U is dropped when
        // the code is read.
        EXPECT_EQ(form->OrderCode(), u"PR"_s);
        form->sbUpClick(); // on the first line: nothing
        EXPECT_EQ(form->OrderCode(), u"PR"_s);
        form->ListBox->setCurrentRow(1);
        form->sbUpClick();
        EXPECT_EQ(form->OrderCode(), u"RP"_s);
        // The selection follows the moved line. R was moved up to the first row and is still
        // selected, so the first click takes it back down, giving PR, and the second finds it on
        // the last row.
        form->sbDownClick();
        form->sbDownClick(); // on the last line: nothing
        EXPECT_EQ(form->OrderCode(), u"PR"_s);
        form->ListBox->setCurrentRow(1);
        form->sbUpClick();
        GuiTest::ClickButton(Dialog, u"Sort"_s);
    });
    TCRVUndoList undo;
    undo.DataDictionary = Model;
    UndoList = &undo;
    EXPECT_TRUE(SortAttributesOfEntities(Model->Items()));
    // Confirming stores the chosen order in the global, where the next call picks it up.
    EXPECT_EQ(SortAttributesOrder, u"RP"_s);
    QStringList names;
    for (int i = 0; i < e->Attributes.Count(); ++i)
        names << e->GetAttribute(i)->GetName();
    // A key attribute is also required, so it leads either way.
    EXPECT_EQ(names.join(u',').toStdString(), "ID,CODE,NOTE");
    // One action covers the whole call, although two entities were passed.
    ASSERT_EQ(undo.Count(), 1);
    EXPECT_EQ(undo.GetAction(0)->Caption, u"sorting attributes"_s);
    // Nothing to change: no undo action remains.
    EXPECT_EQ(SortEntitiesAttributes(Model->Items(), u"RP"_s), 0);
    GuiTest::AnswerNext(u"Cancel"_s);
    EXPECT_FALSE(SortAttributesOfEntities(Model->Items()));
    EXPECT_EQ(SortAttributesOrder, u"RP"_s);
    UndoList = nullptr;
}

} // namespace

namespace {

// Pictures of the dialogs for a person to look at (written when TARVIK_SCREENSHOT_DIR is set).
TEST_F(ModelToolDialogs, Screenshots)
{
    const QString dir = qEnvironmentVariable("TARVIK_SCREENSHOT_DIR");
    // Takes the picture in any case, so the width check tests that each dialog renders even when
    // no folder is set; only writing the file depends on dir. Settling first lets pending layout
    // and paint events run before the grab.
    const auto save = [&dir](QWidget* Window, const QString& Name) {
        GuiTest::Settle(50);
        const QImage image = Window->grab().toImage();
        EXPECT_GT(image.width(), 100) << Name.toStdString();
        if (!dir.isEmpty())
            image.save(dir + u'/' + Name + u".png"_s);
    };
    TCRVEntity* customer = Entity(u"CUSTOMER"_s, u"dbo"_s);
    Attribute(customer, u"CUSTOMER_ID"_s);
    Entity(u"CUSTOMER_NOTE"_s, u"sales"_s);
    GuiTest::OnNextModal([&](QDialog* Dialog) {
        auto* form = qobject_cast<TFormSearchAndReplace*>(Dialog);
        form->eSearch->setText(u"cust"_s);
        save(Dialog, u"search-and-replace"_s);
        form->pgSearchReplace->setCurrentIndex(1);
        save(Dialog, u"search-scope"_s);
        // Ending with mrCancel lets the modal call return without starting a replace; only the
        // pictures are wanted.
        Dialog->done(mrCancel);
    });
    ShowSearchAndReplace(false);
    TCRVNamedObjectsList hits;
    QList<TCRVNamedObject*> objects;
    // Collects the nested objects too, so that attributes can be searched along with the entities
    // that hold them.
    Model->GetAllObjectsDeep(objects);
    SearchModelProperties(u"cust"_s, false, false, {}, &hits, objects,
                          {u"Entity_ObjectName"_s, u"Attribute_ObjectName"_s}, false);
    GuiTest::OnNextModal([&](QDialog* Dialog) {
        save(Dialog, u"search-results"_s);
        Dialog->done(mrCancel);
    });
    ShowSearchResults(hits);
    {
        TFormReplaceDataType form(Main(), Model);
        form.show();
        save(&form, u"replace-data-types"_s);
    }
    {
        TFormModelCheck form(Main());
        // The check runs before the form is shown, so the picture contains its messages and
        // counts.
        form.CheckModel(false, Model, Model);
        form.show();
        save(&form, u"model-check"_s);
    }
    {
        TFormSchema form(Main(), Model);
        form.show();
        save(&form, u"schemas"_s);
    }
    {
        TFormUpdateKeyIndexes form(Main());
        form.show();
        save(&form, u"update-key-indexes"_s);
    }
    {
        TFormSortAttributes form(Main());
        form.show();
        save(&form, u"sort-attributes"_s);
    }
}

} // namespace
