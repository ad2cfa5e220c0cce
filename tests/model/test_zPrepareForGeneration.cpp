/*
 * Runs the step that rewrites a model before its script is generated, and checks what is left
 * afterwards. Each test builds a small dictionary, sets options as text, calls the preparation and
 * reads counts, names and code from the same objects, because the step changes the model in place.
 * The options belong to the fixture and add up over the calls within a test, so an earlier switch
 * stays on until the list is cleared. The last test looks at the default options instead.
 */
#include "ScriptTestSupport.h"

#include "model/zCodeObjects.h"
#include "model/zConstraint.h"
#include "model/zDatabaseSettings.h"
#include "model/zDatatype.h"
#include "model/zDiagramObjects.h"
#include "model/zDomain.h"
#include "model/zSequence.h"

#include "foundation/zSettingsList.h"

using namespace ModelTest;
using namespace Qt::StringLiterals;

namespace {

class PrepareTest : public DictTest
{
protected:
    // The pairs in More are written after the names in On, so for a name in both the value from
    // More stands. Nothing is cleared first.
    void Prepare(std::initializer_list<const char*> On,
                 std::initializer_list<std::pair<const char*, const char*>> More = {})
    {
        for (const char* name : On)
            Options.SetValue(QString::fromLatin1(name), u"1"_s);
        for (const auto& [name, value] : More)
            Options.SetValue(QString::fromLatin1(name), QString::fromUtf8(value));
        Dict->PrepareForGeneration(&Options);
    }
    template <class T> int CountOf() const { return Dict->CountOfClass(ClassOf<T>()); }

    TCRVSettingsList Options;
};

TEST_F(PrepareTest, OnlyTheTextOneSwitchesAnOptionOn)
{
    EXPECT_EQ(Message([&] { Dict->PrepareForGeneration(nullptr); }),
              u"Prepare options in prepare procedure may not be nil."_s);
    Dict->AddNew<TCRVSequence>();
    Dict->AddNew<TCRVTextArea>();
    // Neither "True" nor "yes" is the text "1", so both switches count as off: the sequence stays,
    // and the text area goes because nothing asks to keep it.
    Prepare({}, {{"DONOTUSESEQUENCES", "True"}, {"DONOTDELETETEXTAREASANDGROUPBOXES", "yes"}});
    EXPECT_EQ(CountOf<TCRVSequence>(), 1);
    EXPECT_EQ(CountOf<TCRVTextArea>(), 0);
    Prepare({"DONOTUSESEQUENCES"});
    EXPECT_EQ(CountOf<TCRVSequence>(), 0);
}

TEST_F(PrepareTest, ObjectsOfKindsLeftOutAndEmptyCode)
{
    // Blanks and a line break count as empty code. The view is removed although no option below
    // names views.
    Dict->AddNew<TCRVView>()->Code = u"  \r\n "_s;
    Dict->AddNew<TCRVProcedure>()->Code = u"CREATE PROCEDURE p AS -- note\r\n\r\nSELECT 1"_s;
    Dict->AddNew<TCRVRule>();
    Dict->AddNew<TCRVStamp>();
    Dict->AddNew<TCRVGroupbox>();
    TCRVEntity* t = Entity(u"T"_s, {u"ID"_s}, {u"ID"_s});
    auto* blank = static_cast<TCRVCodeObject*>(t->AddChildObject(ClassOf<TCRVTrigger>(), true));
    blank->Code = u" "_s;
    auto* trigger = static_cast<TCRVCodeObject*>(t->AddChildObject(ClassOf<TCRVTrigger>(), true));
    trigger->Code = u"BEGIN /* c */ x;\r\n\r\nEND"_s;
    Prepare({"DONOTUSERULES", "DONOTUSECOMMENTSINCODE", "DONOTUSEEMPTYLINES",
             "DONOTDELETETEXTAREASANDGROUPBOXES"});
    EXPECT_EQ(CountOf<TCRVView>(), 0);
    EXPECT_EQ(CountOf<TCRVRule>(), 0);
    EXPECT_EQ(CountOf<TCRVStamp>(), 1);
    ASSERT_EQ(CountOf<TCRVProcedure>(), 1);
    auto* procedure = static_cast<TCRVProcedure*>(Dict->FindFirstOfClass(ClassOf<TCRVProcedure>()));
    // The line comment goes but the blank before it stays, the empty line is dropped and a closing
    // line break is added: "AS -- note", "", "SELECT 1" becomes "AS ", "SELECT 1".
    EXPECT_EQ(procedure->Code, u"CREATE PROCEDURE p AS \r\nSELECT 1\r\n"_s);
    ASSERT_EQ(t->Triggers.Count(), 1);
    // Cutting out the block comment leaves the blanks on both sides of it, hence two between BEGIN
    // and x.
    EXPECT_EQ(t->GetTrigger(0)->Code, u"BEGIN  x;\r\nEND\r\n"_s);
    Prepare({"DONOTUSETRIGGERS"});
    EXPECT_EQ(t->Triggers.Count(), 0);
}

TEST_F(PrepareTest, DomainsAreConvertedIntoTheirAttributes)
{
    TCRVDomain* amount = AddDomain(*Dict, u"Amount"_s, u"NUMERIC"_s, u"12"_s);
    amount->SetCheckExpression(u"VALUE > 0"_s);
    amount->SetDefaultValue(u"0"_s);
    TCRVEntity* t = Entity(u"T"_s, {u"ID"_s, u"PRICE"_s}, {u"ID"_s});
    TCRVAttribute* price = Find(t, u"PRICE"_s);
    price->SetDomainID(amount->ID());
    // The attribute's own default has to differ from the domain's, so that the result shows which
    // one wins: 5 is replaced by 0.
    price->SetDefaultValue(u"5"_s);
    Prepare({"CONVERTDOMAINS"});
    EXPECT_EQ(CountOf<TCRVDomain>(), 0);
    EXPECT_EQ(price->DomainID, -1);
    // Type and length now sit in the attribute itself, so its script no longer needs the domain.
    EXPECT_EQ(price->DataType->GetPhysicalText(), u"NUMERIC(12)"_s);
    EXPECT_EQ(price->GetCheckValue(), u"VALUE > 0"_s);
    EXPECT_EQ(price->GetDefaultValue(), u"0"_s);
    EXPECT_FALSE(t->GetFullTableScript(true).contains(u"Amount"_s));
}

TEST_F(PrepareTest, ConstraintsIndexesAndNames)
{
    TCRVEntity* p = Entity(u"P"_s, {u"PID"_s}, {u"PID"_s});
    TCRVEntity* t = Entity(u"T"_s, {u"ID"_s, u"X"_s}, {u"ID"_s});
    t->PKConstraint->SetNameTemplate(u"PK_%table%"_s);
    TCRVAttribute* x = Find(t, u"X"_s);
    x->SetCheckValue(u"VALUE > 1"_s);
    x->SetDefaultValue(u"2"_s);
    TCRVConstraint* check = t->AddConstraintOfType(ctCheck, clTable);
    check->Value = u"X < 9"_s;
    TCRVConstraint* unique = t->AddConstraintOfType(ctUnique, clTable);
    unique->AttributeIDs.AddAttribute(x);
    TCRVRelationship* r = Relate(p, t, rtNonIdentifying);
    AddIndexOn(t, u"IX_%table%"_s, {x});
    // This index covers just the primary key column, so DONOTUSEINDEXESONPK drops it and the index
    // on X is the one that remains.
    AddIndexOn(t, u"PKX"_s, {Find(t, u"ID"_s)}, u"UNIQUE"_s);
    Dict->SelectAllObjectsDeep();
    // T is the child end of r. It alone is deselected, and the foreign key constraint of r is
    // expected to end up deselected too.
    t->Selected = false;

    Prepare({"DONOTUSECHECKCONSTRAINTS", "DONOTUSEALTERNATEKEYS", "DONOTUSEDEFAULTS", "DONOTUSEPKCONNAMES",
             "DONOTUSEINDEXESONPK"});
    EXPECT_EQ(t->Constraints.Count(), 0);
    EXPECT_TRUE(x->GetCheckValue().isEmpty());
    EXPECT_TRUE(x->GetDefaultValue().isEmpty());
    EXPECT_TRUE(t->PKConstraint->GetName().isEmpty());
    EXPECT_FALSE(r->FKConstraint->Selected);
    ASSERT_EQ(t->Indexes.Count(), 1);
    // The template itself was overwritten with the finished name. With %table% still in it, the
    // prefix applied below would show up in the index name.
    EXPECT_EQ(t->GetIndex(0)->NameTemplate(), u"IX_T"_s);

    // Generated names are frozen before the prefix and the naming case apply.
    r->SetNameTemplate(u"%parent%_%child%"_s);
    auto* view = Dict->AddNew<TCRVView>();
    view->SetName(u"V"_s);
    view->Code = u"x"_s;
    auto* sequence = Dict->AddNew<TCRVSequence>();
    sequence->SetName(u"S"_s);
    sequence->Seed = 3;
    // The blanks around the prefix are cut off and the case is changed last: T becomes Tbl_T and
    // then tbl_t. The sequence gets the lower case but no prefix.
    Prepare({"CHANGETEXTFORMAT", "DONOTUSESEQUENCESEED"}, {{"GLOBALPREFIX", " Tbl_ "}});
    EXPECT_EQ(t->GetName(), u"tbl_t"_s);
    EXPECT_EQ(view->GetName(), u"tbl_v"_s);
    EXPECT_EQ(sequence->GetName(), u"s"_s);
    EXPECT_EQ(sequence->Seed, 0);
    // Built from P and T before they were renamed; a live template would give tbl_p_tbl_t.
    EXPECT_EQ(r->GetName(), u"p_t"_s);
    EXPECT_EQ(t->GetIndex(0)->GetName(), u"ix_t"_s);
}

TEST_F(PrepareTest, CommentsSchemasNullabilityAndOptions)
{
    TCRVEntity* t = Entity(u"T"_s, {u"ID"_s, u"N"_s}, {u"ID"_s});
    t->Comment = u"c"_s;
    t->Schema = u"s"_s;
    t->TableOptions = u"o"_s;
    t->BeginTableScript = u"b"_s;
    TCRVAttribute* n = Find(t, u"N"_s);
    n->Comment = u"a"_s;
    n->Collate = u"C"_s;
    n->DataType->SetCharacterSet(u"UTF8"_s);
    // The comment of the not-null rule is outside the reach of DONOTUSECOMMENTS and must survive
    // the second run.
    n->NotNullRule->Comment = u"kept"_s;
    TCRVIndex* index = AddIndexOn(t, u"IX"_s, {n});
    index->Comment = u"i"_s;
    index->IndexOptions = u"opt"_s;
    Prepare({"USEEXPLICITNULLABILITY"});
    EXPECT_EQ(n->NullText, u"NULL"_s);
    EXPECT_EQ(n->Collate, u"C"_s);

    // Without this the explicit nullability switch would still be on in the next run, and NullText
    // could not be expected empty.
    Options.Clear();
    Prepare({"DONOTUSECOMMENTS", "DONOTUSESCHEMANAMES", "DONOTUSETABLEOPTIONS", "DONOTUSETABLESCRIPTS",
             "DONOTUSECOLLATIONS", "DONOTUSECHARSETS", "DONOTUSEINDEXOPTIONS"});
    EXPECT_TRUE(n->NullText.isEmpty());
    for (const QString& text : std::initializer_list<QString>{
             t->Comment, t->Schema, t->TableOptions, t->BeginTableScript, n->Comment, n->Collate,
             n->DataType->RareTexts().CharacterSet, index->Comment, index->IndexOptions})
        EXPECT_TRUE(text.isEmpty()) << qPrintable(text);
    EXPECT_EQ(n->NotNullRule->Comment, u"kept"_s);
}

TEST_F(PrepareTest, TheSwitchesComeBackAlsoAfterAFailure)
{
    Dict->AddNew<TCRVTextArea>();
    // The exception leaves the preparation halfway, while the text area is being removed. The
    // global flag and BulkChange must still return to their values from before the call.
    Dict->OnObjectRemoved = [](TCRVNamedObject*) { throw ECRVError(u"stop"_s); };
    FKPropagateOnDelete = true;
    EXPECT_EQ(Message([&] { Prepare({}); }), u"stop"_s);
    EXPECT_TRUE(FKPropagateOnDelete);
    EXPECT_FALSE(Dict->BulkChange);
    Dict->OnObjectRemoved = nullptr;
}

TEST_F(PrepareTest, DefaultOptionsFollowTheTarget)
{
    TCRVSettingsList options;
    // Values already in the list win over the defaults, and a name the defaults do not know is
    // left alone.
    options.SetValue(u"DONOTUSEVIEWS"_s, u"0"_s);
    options.SetValue(u"MINE"_s, u"x"_s);
    TCRVDataDictionary::SetDefaultPrepareOptions(options, *Dict->DatabaseSettings);
    EXPECT_EQ(options.GetValue(u"CHANGETEXTFORMAT"_s), u"1"_s);
    EXPECT_EQ(options.GetValue(u"DONOTUSERULES"_s), u"1"_s);
    EXPECT_EQ(options.GetValue(u"DONOTUSETABLEOPTIONS"_s), u"1"_s);
    EXPECT_EQ(options.GetValue(u"DONOTUSENOTNULLCONNAMES"_s), u"1"_s);
    EXPECT_EQ(options.GetValue(u"DONOTUSEINDEXOPTIONS"_s), u"1"_s);
    EXPECT_EQ(options.GetValue(u"DONOTUSECONSTRAINTOPTIONS"_s), u"1"_s);
    EXPECT_EQ(options.GetValue(u"DONOTUSEVIEWS"_s), u"0"_s);
    EXPECT_EQ(options.GetValue(u"MINE"_s), u"x"_s);
    for (const char* kept :
         {"DONOTUSEFOREIGNKEYS", "DONOTUSESEQUENCES", "DONOTUSESCHEMANAMES", "DONOTUSECOMMENTS",
          "CONVERTDOMAINS", "DONOTUSECHECKCONNAMES", "DONOTUSECOLLATIONS"})
        EXPECT_EQ(options.IndexOfName(QString::fromLatin1(kept)), -1) << kept;
}

} // namespace
