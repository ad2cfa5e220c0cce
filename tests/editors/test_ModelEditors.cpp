/*
 * Checks the project options and the name template dialog by what they leave in the project, the
 * model and the undo list. SetUp() installs the editors behind EditorCalls, and ProjectOptions()
 * opens the options dialog, runs a callback on it and returns the messages shown meanwhile. Tests
 * set templates and build entities first, note the number of undo actions, drive the dialog and
 * compare. What counts is which objects change, how many undo actions that makes and what a
 * cancelled dialog leaves behind.
 */
#include "editors/frmApplyNameTemplates.h"
#include "editors/frmProjectOptions.h"
#include "editors/zModelEditors.h"

#include "foundation/corvanithctrls.h"
#include "model/zAttribute.h"
#include "model/zConstraint.h"
#include "model/zDatabaseSettings.h"
#include "model/zEntity.h"
#include "model/zIndex.h"
#include "projects/zProjectSettings.h"
#include "tests/editors/EditorsTestSupport.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTabWidget>

#include <gtest/gtest.h>

using namespace EditorsTest;
using namespace Qt::StringLiterals;

namespace {

class ModelEditorTest : public EditorFixture
{
protected:
    void SetUp() override
    {
        EditorFixture::SetUp();
        InstallModelEditors();
    }
    // Creates an entity with one attribute at index 0, such as A_ID for A, and makes it the
    // primary key unless told otherwise. The static_cast fits because the class asked for is
    // TCRVAttribute.
    TCRVEntity* AddEntity(const QString& Name, bool WithKey = true)
    {
        auto* e = Model()->AddNew<TCRVEntity>();
        e->SetName(Name);
        auto* a = static_cast<TCRVAttribute*>(e->AddChildObject(ClassOf<TCRVAttribute>(), false));
        a->SetName(Name + u"_ID"_s);
        if (WithKey)
            a->SetPrimaryKey(true);
        e->GetAllConstraints();
        return e;
    }
    // Returns the project's own list by reference, so SetValue() on it takes effect at once.
    TCRVSettingsList& Templates() { return Project()->GetNameTemplates(); }
    // Index 0 is the newest action. An empty list gives an empty string, so a failed check reports
    // a wrong caption and does not read past the list.
    QString LastCaption() const { return UndoList->Count() ? UndoList->GetAction(0)->Caption : QString(); }
    // Opens the project options, lets Drive fill them and presses OK; the messages shown.
    QStringList ProjectOptions(const std::function<void(TFormProjectProperties*)>& Drive)
    {
        // Wraps the whole run of the dialog, so messages raised by buttons inside the callback are
        // collected as well. The hook's result is not used, hence the fixed true for Edit().
        return AppTest::MessagesOf([&] {
            Edit<TFormProjectProperties>(
                [] {
                    EditorCalls.EditProjectProperties();
                    return true;
                },
                Drive);
        });
    }
};

} // namespace

TEST_F(ModelEditorTest, ProjectOptionsStoreTheFieldsAndSettings)
{
    // Ends the test here if the hook was not installed, before it gets called.
    ASSERT_TRUE(EditorCalls.EditProjectProperties);
    Project()->SetAuthor(u"Ann"_s);
    ProjectOptions([](TFormProjectProperties* F) {
        EXPECT_EQ(F->windowTitle(), u"Project options"_s);
        EXPECT_EQ(F->PageControl->currentWidget(), F->tsGeneral);
        EXPECT_EQ(F->eAuthor->text(), u"Ann"_s);
        EXPECT_TRUE(F->eCreated->isReadOnly());
        EXPECT_FALSE(F->eTargetDatabase->text().isEmpty());
        F->eProjectName->setText(u"Shop"_s);
        F->memDescription->setPlainText(u"All orders"_s);
        F->eDefaultSchemaName->setText(u"sales"_s);
        F->memIndexOptions->setPlainText(u"TABLESPACE x"_s);
        F->eIndexName->setText(u"IX_%TABLE%"_s);
        GuiTest::ClickButton(F, u"OK"_s);
    });
    // The fields end up in three places: the project itself, its common settings and the name
    // templates.
    EXPECT_EQ(Project()->GetProjectName(), u"Shop"_s);
    EXPECT_EQ(Project()->GetProjectDescription(), u"All orders"_s);
    EXPECT_EQ(Project()->Settings->CommonSettings.GetValue(u"defaultschemaname"_s), u"sales"_s);
    EXPECT_EQ(Project()->Settings->CommonSettings.GetValue(u"DefIndexOptions"_s), u"TABLESPACE x"_s);
    EXPECT_EQ(Templates().GetValue(u"INDEXNAMETEMPLATE"_s), u"IX_%TABLE%"_s);

    // Cancel stores nothing.
    ProjectOptions([](TFormProjectProperties* F) {
        F->eProjectName->setText(u"Other"_s);
        F->reject();
    });
    EXPECT_EQ(Project()->GetProjectName(), u"Shop"_s);
}

TEST_F(ModelEditorTest, ChangedTemplatesMoveOnlyTheObjectsThatFollowedTheOldOne)
{
    // Stored before the entities are built, so this is the old template the dialog compares
    // against.
    Templates().SetValue(u"PKCONNAMETEMPLATE"_s, u"PK_old"_s);
    Templates().SetValue(u"RELNAMETEMPLATE"_s, u"R_old"_s);
    TCRVEntity* a = AddEntity(u"A"_s);
    TCRVEntity* b = AddEntity(u"B"_s);
    TCRVEntity* c = AddEntity(u"C"_s);
    a->PKConstraint->SetNameTemplate(u"PK_old"_s);
    b->PKConstraint->SetNameTemplate(u"PK_old"_s);
    // a and b follow the old template and c has one of its own, so the dialog should move the
    // first two and leave c alone.
    c->PKConstraint->SetNameTemplate(u"MYPK"_s);
    auto* index = static_cast<TCRVIndex*>(a->AddChildObject(ClassOf<TCRVIndex>(), false));
    index->SetName(u"IX_A"_s);
    // Remembered because the index template changes below too, and this index is expected to keep
    // what it has.
    const QString indexTemplate = index->NameTemplate();
    const int before = UndoList->Count();
    ProjectOptions([](TFormProjectProperties* F) {
        F->ePrimaryKeyConstraintName->setText(u"PK_new"_s);
        F->eRelationshipName->setText(u"R_new"_s);
        F->eIndexName->setText(u"IX_new"_s);
        GuiTest::ClickButton(F, u"OK"_s);
    });
    EXPECT_EQ(a->PKConstraint->NameTemplate(), u"PK_new"_s);
    EXPECT_EQ(b->PKConstraint->NameTemplate(), u"PK_new"_s);
    EXPECT_EQ(c->PKConstraint->NameTemplate(), u"MYPK"_s);
    EXPECT_EQ(index->NameTemplate(), indexTemplate);
    // No relationship exists: the relationship template leaves no action.
    ASSERT_EQ(UndoList->Count(), before + 1);
    // Three templates were changed, but only the primary key one had objects to move. Its single
    // action covers both a and b, so one Undo() brings both back.
    EXPECT_EQ(LastCaption(), u"apply name template: PK_new"_s);
    Undo();
    EXPECT_EQ(a->PKConstraint->NameTemplate(), u"PK_old"_s);
    EXPECT_EQ(b->PKConstraint->NameTemplate(), u"PK_old"_s);
    EXPECT_EQ(c->PKConstraint->NameTemplate(), u"MYPK"_s);
}

TEST_F(ModelEditorTest, AnEmptyOldTemplateKeepsNamesOfTheirOwn)
{
    Templates().SetValue(u"PKCONNAMETEMPLATE"_s, QString());
    TCRVEntity* a = AddEntity(u"A"_s);
    TCRVEntity* b = AddEntity(u"B"_s);
    // Empty like the old template, so a counts as following it. b has a text of its own; treating
    // an empty old template as matching everything would overwrite it.
    a->PKConstraint->SetNameTemplate(QString());
    b->PKConstraint->SetNameTemplate(u"PK_B_OWN"_s);
    ProjectOptions([](TFormProjectProperties* F) {
        F->ePrimaryKeyConstraintName->setText(u"PK_%TABLE%"_s);
        GuiTest::ClickButton(F, u"OK"_s);
    });
    EXPECT_EQ(a->PKConstraint->NameTemplate(), u"PK_%TABLE%"_s);
    EXPECT_EQ(b->PKConstraint->NameTemplate(), u"PK_B_OWN"_s);
}

TEST_F(ModelEditorTest, ApplyOptionsButtonsChangeEveryObjectInTheirOwnAction)
{
    // Taken before any entity exists. The check for two more actions at the end therefore also
    // relies on AddEntity() leaving nothing in the undo list.
    const int before = UndoList->Count();
    QStringList messages = ProjectOptions([](TFormProjectProperties* F) {
        F->PageControl->setCurrentWidget(F->tsObjectOptions);
        // With no entities the button still shows its message but must not record an undo action.
        GuiTest::ClickButton(F, u"Apply table options to all entities"_s);
        F->reject();
    });
    EXPECT_EQ(messages, QStringList{u"All entities now have the table options you filled out in the memo Default "
                                    u"table options: on tab \"Default object options\"."_s});
    EXPECT_EQ(UndoList->Count(), before);

    TCRVEntity* a = AddEntity(u"A"_s);
    TCRVEntity* b = AddEntity(u"B"_s);
    auto* index = static_cast<TCRVIndex*>(a->AddChildObject(ClassOf<TCRVIndex>(), false));
    messages = ProjectOptions([](TFormProjectProperties* F) {
        // The buttons apply the text now in the memos, so it takes effect without OK.
        F->memTableOptions->setPlainText(u"ENGINE=InnoDB"_s);
        F->memIndexOptions->setPlainText(u"USING btree"_s);
        GuiTest::ClickButton(F, u"Apply table options to all entities"_s);
        GuiTest::ClickButton(F, u"Apply index options to all indexes"_s);
        F->reject();
    });
    // One message for each button in the order pressed, so index 1 belongs to the index options.
    ASSERT_EQ(messages.size(), 2);
    EXPECT_TRUE(messages.at(1).startsWith(u"All indexes now have the index options"_s));
    EXPECT_EQ(a->TableOptions, u"ENGINE=InnoDB"_s);
    EXPECT_EQ(b->TableOptions, u"ENGINE=InnoDB"_s);
    EXPECT_EQ(index->IndexOptions, u"USING btree"_s);
    // Cancel keeps what the buttons did, in two undo actions.
    ASSERT_EQ(UndoList->Count(), before + 2);
    EXPECT_EQ(LastCaption(), u"apply index options"_s);
    Undo();
    // Reads the value from the object the model now has under this ID, so the check doesn't depend
    // on undo keeping the same instance.
    EXPECT_EQ(static_cast<TCRVIndex*>(static_cast<TCRVEntity*>(Model()->GetObjectByID(a->ID()))->Indexes.Items().at(0))
                  ->IndexOptions,
              QString());
    // The second step takes back the table options, which were applied first.
    Undo();
    EXPECT_EQ(static_cast<TCRVEntity*>(Model()->GetObjectByID(b->ID()))->TableOptions, QString());
}

TEST_F(ModelEditorTest, TargetFlagsHideTheConstraintGroup)
{
    TCRVDatabaseSettings* s = Model()->DatabaseSettings.get();
    // Walks over pointers to members to clear seven constraint name flags and the table options
    // flag. With every one of the seven off, no field of the constraint group is left to show; a
    // mix of flags is not covered here.
    for (bool TCRVDatabaseSettings::* flag :
         {&TCRVDatabaseSettings::enablepkconstraintnames, &TCRVDatabaseSettings::enablefkconstraintnames,
          &TCRVDatabaseSettings::enableuniqueconstraintnames, &TCRVDatabaseSettings::enablechecktableconstraintnames,
          &TCRVDatabaseSettings::enablecheckcolumnconstraintnames,
          &TCRVDatabaseSettings::enablenotnullconstraintnames, &TCRVDatabaseSettings::enabledefaultconstraintnames,
          &TCRVDatabaseSettings::enabletableoptions})
        s->*flag = false;
    ProjectOptions([](TFormProjectProperties* F) {
        F->PageControl->setCurrentWidget(F->tsObjectNaming);
        // Positions are final only after pending layout events have run, so this must come before
        // the y() checks.
        GuiTest::Settle();
        EXPECT_TRUE(F->gpConstraints->isHidden());
        // The group below moves up into the space of the hidden one. The index memo does the same
        // on the options page, where the table options are gone.
        EXPECT_EQ(F->gpRelationshipName->y(), 8);
        EXPECT_TRUE(F->bApplyTableOptions->isHidden());
        EXPECT_EQ(F->memIndexOptions->y(), 24);
        F->reject();
    });
}

TEST_F(ModelEditorTest, ApplyNameTemplatesDialogByScope)
{
    ASSERT_TRUE(EditorCalls.ApplyNameTemplatesDialog);
    Templates().SetValue(u"TCCONNAMETEMPLATE"_s, u"CK_%TABLE%"_s);
    TCRVEntity* a = AddEntity(u"A"_s);
    // Two table checks: one with its own template and one with an empty template. They separate
    // the two scopes, as scope 1 touches the empty one alone.
    TCRVConstraint* own = a->AddConstraintOfType(ctCheck, clTable);
    own->SetNameTemplate(u"MYCHECK"_s);
    TCRVConstraint* empty = a->AddConstraintOfType(ctCheck, clTable);
    empty->SetNameTemplate(QString());
    auto* attribute = static_cast<TCRVAttribute*>(a->Attributes.Items().at(0));
    // Gives the column check a real rule and an empty template. It would be renamed if the dialog
    // mixed up column and table checks.
    attribute->CheckRule->Value = u"A_ID > 0"_s;
    attribute->CheckRule->SetNameTemplate(QString());
    const int before = UndoList->Count();
    // Runs the dialog once with the given scope and returns its messages. The button ids match the
    // values of Scope(), and each new dialog must start at 0.
    auto run = [&](int Scope) {
        return AppTest::MessagesOf([&] {
            Edit<TFormApplyNameTemplates>(
                [] {
                    EditorCalls.ApplyNameTemplatesDialog(u"TCCONNAMETEMPLATE"_s);
                    return true;
                },
                [Scope](TFormApplyNameTemplates* F) {
                    EXPECT_EQ(F->lInfo->text(),
                              u"Rename check table constraint names to the name defined by the default check table "
                              u"constraint name template (CK_%TABLE%).\r\n\r\nNote: You can define the default name "
                              u"templates in the project options dialog."_s);
                    EXPECT_EQ(F->Scope(), 0);
                    F->rgScopeButtons->button(Scope)->click();
                    GuiTest::ClickButton(F, u"Apply"_s);
                });
        });
    };
    EXPECT_EQ(run(1), QStringList{u"1 names changes."_s});
    EXPECT_EQ(empty->NameTemplate(), u"CK_%TABLE%"_s);
    EXPECT_EQ(own->NameTemplate(), u"MYCHECK"_s);
    // Scope 0 includes names of their own, yet the count is 1: own changes, while the other check
    // already has the template and is not counted.
    EXPECT_EQ(run(0), QStringList{u"1 names changes."_s});
    EXPECT_EQ(own->NameTemplate(), u"CK_%TABLE%"_s);
    // The column check is another key.
    EXPECT_EQ(attribute->CheckRule->NameTemplate(), QString());
    // Nothing is left to change, and this run adds no undo action, so three runs make two actions.
    EXPECT_EQ(run(0), QStringList{u"0 names changes."_s});
    ASSERT_EQ(UndoList->Count(), before + 2);
    Undo();
    // Undo takes back a renaming, so both table checks must still be there.
    EXPECT_EQ(static_cast<TCRVEntity*>(Model()->GetObjectByID(a->ID()))->Constraints.Count(), 2);
}
