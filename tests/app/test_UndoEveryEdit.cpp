// Every kind of edit of the main window undone: the saved project is the one from before, but
// for the identifier counter, which undo leaves where it is.
#include "editors/frmEntity.h"
#include "editors/frmRelationship.h"
#include "editors/frmSchema.h"
#include "editors/zModelTools.h"
#include "editors/zObjectEditors.h"
#include "editors/zSearchReplace.h"
#include "model/zDatabaseSettings.h"
#include "tests/app/DrawingTestSupport.h"

#include <QCheckBox>

using namespace AppTest;
using namespace Qt::StringLiterals;

namespace {

// Runs a table of edits on a small project with two entities and one relationship, and compares
// the file saved after undoing them with the one saved before. SetUp draws the model, empties the
// undo list and keeps the file text in Start. The tests take their steps from Edits(), which works
// the tools, menus and dialogs of the form, go back with UndoAll() and compare a fresh Saved()
// with Start. The edits share A, B and the relationship and run in table order, so each must leave
// a model the later ones can still work on.
class UndoEveryEdit : public DrawingTest
{
protected:
    void SetUp() override
    {
        InstallObjectEditors();
        InstallModelTools();
        DrawingTest::SetUp();
        SetBatchMode(false);
        A = AddEntity(QPoint(80, 80), u"A"_s, u"AId"_s);
        B = AddEntity(QPoint(480, 80), u"B"_s, u"BId"_s);
        // A failed ASSERT in SetUp makes GoogleTest skip the test body, so the edits can use A, B
        // and the first relationship without checking them again.
        ASSERT_TRUE(A && B);
        Connect(Form()->sbToolNonIdentifyingRelationship, A, B);
        ASSERT_EQ(Relationships().size(), 1);
        // An optional relationship: its foreign key allows nulls.
        ASSERT_FALSE(Relationships().at(0)->MandatoryParent);
        // Saved() writes to this name and reads it back, so the name has to be set before Start is
        // taken.
        Project()->SetFileName(m_Folder + u"/undo.tvk"_s);
        // UndoAll() runs until the list is empty. Without this it would go on past the start model
        // and undo the drawing of A and B as well.
        UndoList->Clear();
        Form()->UndoListChanged();
        Start = Saved();
    }
    void TearDown() override
    {
        SetBatchMode(true);
        DrawingTest::TearDown();
        // The search edit stores a lambda that captures this fixture, so it must not stay in the
        // global table after the test.
        EditorCalls = TCRVEditorCalls();
        SearchSettings = TSearchSettings();
    }
    // The saved file without its identifier counter.
    QString Saved()
    {
        // EXPECT and not ASSERT, because ASSERT can only be used in a function that returns void.
        EXPECT_TRUE(Project()->Save());
        // The whole element is cut, digits included, so files whose counters stand at 9 and 12 but
        // are otherwise the same compare equal.
        return QString::fromUtf8(TarvikTest::ReadBytes(Project()->FileName()))
            .remove(QRegularExpression(u"<LASTID>\\d+</LASTID>"_s));
    }
    // A new entity drawn with its tool; its editor is confirmed as it opens.
    TCRVEntity* AddEntity(const QPoint& At, const QString& Name, const QString& Key = QString())
    {
        GuiTest::OnNextModal([](QDialog* D) { GuiTest::ClickButton(D, u"OK"_s); });
        TCRVEntity* entity = DrawEntity(At, Name, Key);
        GuiTest::Settle();
        return entity;
    }
    // Opens the editor of Object while Drive works it.
    void EditInEditor(TCRVNamedObject* Object, const std::function<void(QDialog*)>& Drive)
    {
        // Drive is registered first, because a modal dialog keeps control until it is closed.
        // Drive has to close it itself, for instance by clicking OK.
        GuiTest::OnNextModal(Drive);
        Form()->EditModelObject(Object, 0);
        GuiTest::Settle();
    }

    // The lines around the first line in which Text differs from the start.
    QString Difference(const QString& Text) const
    {
        const QStringList a = Start.split(u"\r\n"_s), b = Text.split(u"\r\n"_s);
        qsizetype i = 0;
        // Stops at the first differing line, or at the end of the shorter text when one is the
        // beginning of the other.
        while (i < a.size() && i < b.size() && a.at(i) == b.at(i))
            ++i;
        return u"start: "_s + a.mid(std::max<qsizetype>(0, i - 8), 12).join(u' ') + u"\nnow:   "_s +
               b.mid(std::max<qsizetype>(0, i - 8), 12).join(u' ');
    }

    // One row of the table: Name labels failures in the trace, Run does the edit. An ASSERT that
    // fails inside Run ends only that step, and the test goes on after it.
    struct TEdit
    {
        const char* Name;
        std::function<void()> Run;
    };
    // Building the table changes nothing; the edits happen when a test calls Run. f refers to the
    // form itself, so the captures of f stay valid after this function returns, for as long as the
    // form lives.
    QList<TEdit> Edits()
    {
        TFormMain& f = *Form();
        return {
            {"add and delete an entity",
             [this, &f] {
                 TCRVEntity* c = AddEntity(QPoint(300, 400), u"C"_s);
                 ASSERT_NE(c, nullptr);
                 // Starts from an empty selection, so that the delete below works on the clicked
                 // entity alone.
                 Diagram()->Selection->Clear();
                 QTest::mouseClick(Canvas(), Qt::LeftButton, Qt::NoModifier, CenterOf(ShapeOf(c)));
                 f.mnuDelete->trigger();
             }},
            {"move", [this] { Drag(CenterOf(ShapeOf(B)), CenterOf(ShapeOf(B)) + QPoint(60, 40)); }},
            {"rename in the entity editor",
             [this] {
                 EditInEditor(A, [](QDialog* D) {
                     auto* form = qobject_cast<TFormEntity*>(D);
                     ASSERT_NE(form, nullptr);
                     // When all edits run in a row, A keeps this name for the later ones, which
                     // reach it by pointer and not by name.
                     form->eEntityName->setText(u"A_RENAMED"_s);
                     GuiTest::ClickButton(D, u"OK"_s);
                 });
             }},
            {"relationship editor",
             [this] {
                 EditInEditor(Relationships().at(0), [](QDialog* D) {
                     auto* form = qobject_cast<TFormRelationship*>(D);
                     ASSERT_NE(form, nullptr);
                     // SetUp made sure the parent is optional, so this click is a real change to
                     // mandatory.
                     form->chMandatoryParent->click();
                     GuiTest::ClickButton(D, u"OK"_s);
                 });
             }},
            {"copy and paste",
             [&f] {
                 f.mnuSelectAll->trigger();
                 f.mnuCopy->trigger();
                 f.mnuPaste->trigger();
             }},
            {"duplicate",
             [&f] {
                 f.mnuSelectAll->trigger();
                 f.mnuDuplicate->trigger();
             }},
            {"straighten all", [&f] { f.mnuFormatStraightenAll->trigger(); }},
            {"search and replace",
             [this, &f] {
                 // The search settings as the dialog leaves them, every hit replaced.
                 EditorCalls.ShowSearchAndReplace = [this](bool) {
                     SearchSettings = TSearchSettings();
                     SearchSettings.LastSearchText = u"Id"_s;
                     SearchSettings.LastReplaceText = u"Key"_s;
                     QStringList keys;
                     // Collects the key of each entry in each category, so the search covers the
                     // whole scope offered for this database.
                     for (const TSearchScopeCategory& c :
                          BuildSearchScope(*Project()->DataDictionary->DatabaseSettings))
                         for (const TSearchScopeEntry& e : c.Entries)
                             keys << e.Key;
                     SearchSettings.SelectedScopeKeys = keys.join(u',');
                     return true;
                 };
                 EditorCalls.ShowSearchResults = [](TCRVNamedObjectsList&) { return true; };
                 GuiTest::OnNextModal([](QDialog* D) { GuiTest::ClickButton(D, u"OK"_s); });
                 f.mnuSearchAndReplaceClick();
                 GuiTest::Settle();
                 // AId has become AKey. Without this check a search that replaced nothing would
                 // still match Start after the undo.
                 ASSERT_NE(A->Attributes.FindByName(u"AKey"_s), nullptr);
             }},
            {"schema change",
             [this, &f] {
                 GuiTest::OnNextModal([](QDialog* D) {
                     auto* form = qobject_cast<TFormSchema*>(D);
                     ASSERT_NE(form, nullptr);
                     form->AddSchemaName(u"sales"_s);
                     form->SetTicks(1);
                     form->ApplySchemaToTicked(u"sales"_s);
                     GuiTest::ClickButton(D, u"OK"_s);
                 });
                 f.mnuManageSchemasownersClick();
                 GuiTest::Settle();
                 ASSERT_EQ(A->Schema, u"sales"_s);
             }},
        };
    }
    void UndoAll()
    {
        // The limit ends the loop if an undo fails to shrink the list; the comparison with Start
        // then reports the failure. An edit sequence of more than 100 steps would need a higher
        // limit.
        for (int guard = 0; UndoList->Count() > 0 && guard < 100; ++guard)
            Form()->mnuUndo->trigger();
        GuiTest::Settle();
    }

    TCRVEntity* A = nullptr;
    TCRVEntity* B = nullptr;
    QString Start;
};

} // namespace

TEST_F(UndoEveryEdit, EachEditAloneIsUndoneToTheSavedStart)
{
    for (const TEdit& edit : Edits()) {
        SCOPED_TRACE(edit.Name);
        edit.Run();
        // An edit that recorded no step would make the comparison below meaningless.
        EXPECT_GT(UndoList->Count(), 0);
        UndoAll();
        const QString saved = Saved();
        // EXPECT_TRUE with Difference() prints the few lines around the change, where EXPECT_EQ
        // would print both files in full.
        EXPECT_TRUE(saved == Start) << Difference(saved).toStdString();
    }
}

TEST_F(UndoEveryEdit, AllEditsInARowAreUndoneToTheSavedStart)
{
    // Nothing is undone between the edits, so later ones such as select all also work on what
    // earlier ones added, and the undo has to cross the borders between edits.
    for (const TEdit& edit : Edits()) {
        SCOPED_TRACE(edit.Name);
        edit.Run();
    }
    UndoAll();
    const QString saved = Saved();
    EXPECT_TRUE(saved == Start) << Difference(saved).toStdString();
}
