/*
 * Checks what an entity makes of its constraints and indexes: the derived constraint list, index
 * lookups and key indexes, table scripts, the model check and default constraint names. The tests
 * share a fixture over DictTest and build small models in Dict with helpers such as Entity and
 * Relate. Two pieces of state matter throughout: the constraint list, rebuilt at each request
 * unless a TCRVConstraintListsKept object is alive, and ScriptState, which marks constraints
 * already written. Changes to DatabaseSettings act on the calls that follow, so the steps within a
 * test can't be reordered freely.
 */
#include "ScriptTestSupport.h"

#include "model/zCodeObjects.h"
#include "model/zConstraint.h"
#include "model/zDatabaseSettings.h"
#include "model/zDatatype.h"
#include "model/zIndex.h"

using namespace ModelTest;
using namespace Qt::StringLiterals;

namespace {

class EntityScriptTest : public DictTest
{
protected:
    // Gives one line per constraint as type, name and attributes, for example "Check:ck_t:a, b". A
    // constraint without a name leaves the middle part empty, as in "Not Null::a".
    static QStringList Describe(const TCRVConstraintsList* List)
    {
        QStringList lines;
        for (int i = 0; i < List->Count(); ++i) {
            const TCRVConstraint* c = List->GetConstraint(i);
            lines.append(c->TypeName() + u':' + c->GetName() + u':' + c->GetAttributeIDs().GetNamesText());
        }
        return lines;
    }
    // Adds a table-level constraint with its name template and value. The entity owns the result;
    // callers use the pointer only to add attributes or change it.
    static TCRVConstraint* TableConstraint(TCRVEntity* E, quint8 Type, const QString& Name,
                                           const QString& Value)
    {
        TCRVConstraint* c = E->AddConstraintOfType(Type, clTable);
        c->SetNameTemplate(Name);
        c->Value = Value;
        return c;
    }
    // Runs the check and returns only its own messages, as older ones are cleared first. The check
    // also repairs what it finds, so a second call on the same entity may report less.
    QStringList CheckMessages(TCRVEntity* E)
    {
        Messages.clear();
        E->CheckObject(false, Dict->MessageHandler());
        return Messages;
    }
};

TEST_F(EntityScriptTest, FullConstraintListOrder)
{
    // Relate below gives T a column for the parent's key, which is why the foreign key is listed
    // with PID although T is created without it.
    TCRVEntity* parent = Entity(u"P"_s, {u"PID"_s}, {u"PID"_s});
    TCRVEntity* t = Entity(u"T"_s, {u"a"_s, u"b"_s}, {u"a"_s});
    t->PKConstraint->SetNameTemplate(u"PK_%table%"_s);
    TCRVAttribute* b = Find(t, u"b"_s);
    b->SetNotNull(true);
    b->SetDefaultValue(u"1"_s);
    b->SetCheckValue(u"VALUE > 0"_s);
    b->CheckRule->SetNameTemplate(u"CK_B"_s);
    TableConstraint(t, ctUnique, u"U"_s, QString())->AttributeIDs.AddAttribute(b);
    // No attribute is added to this constraint. It is still listed with "a, b", found in its text,
    // where B is recognised in spite of its case.
    TableConstraint(t, ctCheck, u"ck_t"_s, u"a < B"_s);
    TCRVRelationship* r = Relate(parent, t, rtNonIdentifying);
    r->FKConstraint->SetNameTemplate(u"FK"_s);

    EXPECT_EQ(
        Describe(t->GetAllConstraints()),
        (QStringList{u"Not Null::a"_s, u"Not Null::b"_s, u"Default::b"_s, u"Primary Key:PK_T:a"_s,
                     u"Check:CK_B:b"_s, u"Check:ck_t:a, b"_s, u"Unique:U:b"_s, u"Foreign Key:FK:PID"_s}));

    // Every call rebuilds the list; a relationship without pairs adds nothing.
    Relate(parent, t, rtNonIdentifying, false);
    // Clearing the value takes CK_B away: of the eight constraints before, seven are left, and the
    // relationship without pairs adds none.
    b->SetCheckValue(QString());
    EXPECT_EQ(t->GetAllConstraints()->Count(), 7);
    EXPECT_EQ(t->BuildForeignKeyConstraints()->Count(), 1);
    // The foreign key belongs to the relationship. Building the list ties its attribute IDs to the
    // child entity, in which they have to be looked up.
    EXPECT_EQ(r->FKConstraint->AttributeIDs.Entity, t);
}

TEST_F(EntityScriptTest, ConstraintListKeptOnlyWhileTheModelIsRead)
{
    TCRVEntity* parent = Entity(u"P"_s, {u"PID"_s}, {u"PID"_s});
    TCRVEntity* t = Entity(u"T"_s, {u"a"_s, u"b"_s}, {u"a"_s});
    TCRVAttribute* b = Find(t, u"b"_s);
    TCRVConstraint* unique = TableConstraint(t, ctUnique, u"U"_s, QString());
    unique->AttributeIDs.AddAttribute(b);
    const QStringList first = {u"Not Null::a"_s, u"Primary Key::a"_s, u"Unique:U:b"_s};
    {
        // While this object lives, the list is built at the first request and then handed out
        // again. Code in such a scope must not rely on seeing its own edits.
        const TCRVConstraintListsKept kept;
        EXPECT_EQ(Describe(t->GetAllConstraints()), first);
        {
            const TCRVConstraintListsKept inner;
            EXPECT_EQ(Describe(t->GetAllConstraints()), first);
        }
        // The inner scope leaves the list to the outer one.
        b->SetNotNull(true);
        // b is NOT NULL by now, yet the kept list still shows the old state.
        EXPECT_EQ(Describe(t->GetAllConstraints()), first);
    }
    // Out of the scope every edit is seen by the next question.
    EXPECT_EQ(Describe(t->GetAllConstraints()),
              (QStringList{u"Not Null::a"_s, u"Not Null::b"_s, u"Primary Key::a"_s, u"Unique:U:b"_s}));
    // Several kinds of edits at once: an attribute's flag, a new constraint, a new name and a new
    // relationship. None of them has to announce itself, because the next request builds the list
    // anew.
    b->SetNotNull(false);
    TableConstraint(t, ctCheck, u"A_CHECK"_s, u"b > 0"_s);
    unique->SetNameTemplate(u"0U"_s);
    Relate(parent, t, rtNonIdentifying)->FKConstraint->SetNameTemplate(u"FK"_s);
    // The unique constraint 0U now comes before the check A_CHECK, so between these two kinds the
    // expected order follows the names.
    EXPECT_EQ(Describe(t->GetAllConstraints()),
              (QStringList{u"Not Null::a"_s, u"Primary Key::a"_s, u"Unique:0U:b"_s, u"Check:A_CHECK:b"_s,
                           u"Foreign Key:FK:PID"_s}));
    // One of five goes. The derived list only refers to constraints, so an entry left in it would
    // point to a deleted object.
    t->Constraints.Delete(t->Constraints.IndexOf(unique));
    EXPECT_EQ(Describe(t->GetAllConstraints()).size(), 4);
}

TEST_F(EntityScriptTest, ConstraintsSortByTypeNameAndValue)
{
    TCRVEntity* t = Entity(u"T"_s, {u"a"_s});
    // The list is built with false and filled by reference, since the constraints stay with the
    // entity.
    TCRVConstraintsList list(false);
    list.AddReference(TableConstraint(t, ctUnique, u"b"_s, u"2"_s));
    list.AddReference(TableConstraint(t, ctCheck, u"z"_s, QString()));
    list.AddReference(TableConstraint(t, ctUnique, u"B"_s, QString()));
    list.AddReference(TableConstraint(t, ctUnique, u"b"_s, u"1"_s));
    // The check z comes first because its type goes before its name. Among the unique ones B
    // precedes the two named b, which are told apart by their values, 1 before 2.
    t->SortConstraints(list);
    QStringList order;
    for (int i = 0; i < list.Count(); ++i)
        order.append(list.GetConstraint(i)->GetName() + list.GetConstraint(i)->Value);
    EXPECT_EQ(order, (QStringList{u"z"_s, u"B"_s, u"b1"_s, u"b2"_s}));
}

TEST_F(EntityScriptTest, IndexLookupsAndKeyIndexes)
{
    TCRVEntity* parent = Entity(u"P"_s, {u"ID"_s}, {u"ID"_s});
    TCRVEntity* t = Entity(u"T"_s, {u"a"_s, u"b"_s});
    TCRVAttribute* a = Find(t, u"a"_s);
    TCRVAttribute* b = Find(t, u"b"_s);
    TCRVIndex* ab = AddIndexOn(t, u"AB"_s, {a, b});
    TCRVIndex* onB = AddIndexOn(t, u"B"_s, {b});
    // An expression column whose text happens to be the name of attribute a. Searches by attribute
    // must not be misled by it.
    AddIndexOn(t, u"E"_s, {})->AddColumn(nullptr, u"a"_s);

    QList<TCRVIndex*> found;
    t->FindIndexesOnAttributes({a, b}, found);
    EXPECT_EQ(found, (QList<TCRVIndex*>{ab}));
    EXPECT_TRUE(t->HasIndexOnAttributes({b}));
    // AB begins with a but also holds b, and E has only the text. A match needs exactly the given
    // attributes.
    EXPECT_FALSE(t->HasIndexOnAttributes({a}));
    found.clear();
    // This search is wider than the one above: the attribute may stand anywhere among an index's
    // columns, so AB is found as well as B.
    t->CollectIndexesWithAttribute(b, found);
    EXPECT_EQ(found, (QList<TCRVIndex*>{ab, onB}));

    // Without a primary key there is nothing to index, and the answer is null instead of an empty
    // index.
    EXPECT_EQ(t->AddIndexOnPrimaryKey(), nullptr);
    a->SetPrimaryKey(true);
    TCRVIndex* key = t->AddIndexOnPrimaryKey();
    ASSERT_NE(key, nullptr);
    EXPECT_EQ(key->IndexType, u"UNIQUE"_s);
    EXPECT_EQ(key->KeyKind, ikPrimaryKey);
    EXPECT_TRUE(key->MatchesPrimaryKey());

    TCRVRelationship* r = Relate(parent, t, rtNonIdentifying);
    // Ties the foreign key's attribute list to t before its columns are used for the index.
    t->BuildForeignKeyConstraints();
    TCRVIndex* foreign = t->AddIndexForForeignKey(r->FKConstraint.get());
    ASSERT_NE(foreign, nullptr);
    EXPECT_EQ(foreign->KeyKind, ikForeignKey);
    // The relationship's ID in the index records which foreign key it serves.
    EXPECT_EQ(foreign->RelationshipID, r->ID());
    EXPECT_EQ(foreign->GetColumnsText(QString(), QString()), u"ID"_s);
    found.clear();
    t->CollectIndexesOfKind(ikForeignKey, found);
    EXPECT_EQ(found, (QList<TCRVIndex*>{foreign}));
    EXPECT_EQ(t->AddIndexForForeignKey(nullptr), nullptr);

    // An identifying one-to-one: the foreign key is the whole primary key.
    TCRVEntity* detail = Entity(u"D"_s);
    TCRVRelationship* identifying = Relate(parent, detail);
    detail->BuildForeignKeyConstraints();
    // Such an index would cover the same columns as the primary key, so none is made.
    EXPECT_EQ(detail->AddIndexForForeignKey(identifying->FKConstraint.get()), nullptr);
    // A relationship without pairs has no columns to index, which gives null as well.
    EXPECT_EQ(
        detail->AddIndexForForeignKey(Relate(parent, detail, rtNonIdentifying, false)->FKConstraint.get()),
        nullptr);
}

TEST_F(EntityScriptTest, CreateTableScriptLeavesTheStatesAsItFoundThem)
{
    TCRVEntity* t = Entity(u"T"_s, {u"ID"_s, u"NAME"_s}, {u"ID"_s});
    t->PKConstraint->SetNameTemplate(u"PK_T"_s);
    TableConstraint(t, ctUnique, u"UQ_NAME"_s, QString())->AttributeIDs.AddAttribute(Find(t, u"NAME"_s));
    AddIndexOn(t, u"IX_b"_s, {Find(t, u"NAME"_s)});
    // Added second but written first in the script: indexes are sorted by name without regard to
    // case. Compared by character code, IX_b would precede ix_a.
    AddIndexOn(t, u"ix_a"_s, {Find(t, u"ID"_s)}, u"UNIQUE"_s);
    auto* trigger = static_cast<TCRVCodeObject*>(t->AddChildObject(ClassOf<TCRVTrigger>(), true));
    trigger->Code = u"CREATE TRIGGER x"_s;

    const QString script = t->GetCreateTableScript(true, false);
    // The parts follow one another as table with primary key, unique constraint, indexes and
    // trigger. The constraint is altered in afterwards because it isn't selected yet, and the
    // trigger's code gets its closing semicolon from the script.
    EXPECT_EQ(script, u"CREATE TABLE \"T\" (\r\n\"ID\" VARCHAR(50) NOT NULL,\"NAME\" VARCHAR(50),\r\n"
                      "  CONSTRAINT \"PK_T\" PRIMARY KEY (\"ID\")\r\n);\r\n"
                      "\r\nALTER TABLE \"T\" ADD CONSTRAINT \"UQ_NAME\" UNIQUE (\"NAME\");\r\n"
                      "\r\nCREATE UNIQUE INDEX \"ix_a\" ON \"T\" (\"ID\");\r\nCREATE INDEX \"IX_b\" ON \"T\" "
                      "(\"NAME\");\r\n"
                      "\r\nCREATE TRIGGER x;"_s);
    // Writing the script marks objects as created on the way. A second call gives the same text
    // only if those marks are put back at the end.
    EXPECT_EQ(t->GetCreateTableScript(true, false), script);
    for (int i = 0; i < t->Indexes.Count(); ++i)
        EXPECT_EQ(t->GetIndex(i)->ScriptState, 0);
    EXPECT_EQ(t->PKConstraint->ScriptState, 0);
    // The second argument leaves the triggers out.
    EXPECT_FALSE(t->GetCreateTableScript(true, true).contains(u"TRIGGER"_s));

    // A selected unique constraint goes into the table text and not again after it.
    Dict->SelectAllObjectsDeep();
    const QString inside = t->GetCreateTableScript(true, true);
    EXPECT_TRUE(
        inside.contains(u"PRIMARY KEY (\"ID\"),\r\n  CONSTRAINT \"UQ_NAME\" UNIQUE (\"NAME\")\r\n);"_s));
    EXPECT_FALSE(inside.contains(u"ALTER TABLE"_s));
}

TEST_F(EntityScriptTest, FullTableScriptAddsForeignKeysAndComments)
{
    TCRVEntity* a = Entity(u"A"_s, {u"AID"_s}, {u"AID"_s});
    TCRVEntity* b = Entity(u"B"_s, {u"BID"_s}, {u"BID"_s});
    TCRVEntity* c = Entity(u"C"_s, {u"CID"_s}, {u"CID"_s});
    // B is related before A, so the order of the relationships differs from the order of the
    // names. The later expectation of FK_B before FK_A depends on this.
    TCRVRelationship* bc = Relate(b, c, rtNonIdentifying);
    TCRVRelationship* ac = Relate(a, c, rtNonIdentifying);
    bc->FKConstraint->SetNameTemplate(u"FK_B"_s);
    ac->FKConstraint->SetNameTemplate(u"FK_A"_s);
    c->Comment = u"the C"_s;
    Find(c, u"CID"_s)->Comment = u"key"_s;
    Dict->SelectAllObjectsDeep();

    // The table text holds the foreign keys: they are not added once more.
    const QString inside = c->GetFullTableScript(true);
    // One for each relationship. Four would mean that they were written in the table text and
    // added again behind it.
    EXPECT_EQ(inside.count(u"FOREIGN KEY"_s), 2) << qPrintable(inside);
    EXPECT_TRUE(inside.endsWith(u"\r\n);\r\nCOMMENT ON TABLE \"C\" IS 'the C';\r\n"
                                "COMMENT ON COLUMN \"C\".\"CID\" IS 'key';"_s))
        << qPrintable(inside);
    EXPECT_EQ(bc->FKConstraint->ScriptState, 2);

    // A target that adds its foreign keys after the table, in the order of their relationships.
    Dict->DatabaseSettings->SQLCreateFKConstraint.clear();
    // Both foreign keys still bear state 2 from the script above and would count as created
    // already, so the marks have to go before the next script.
    Dict->ResetObjectStatusFlags();
    const QString after = c->GetFullTableScript(true);
    EXPECT_TRUE(after.contains(
        u"\r\n\r\nALTER TABLE \"C\" ADD CONSTRAINT \"FK_B\" FOREIGN KEY (\"BID\") REFERENCES \"B\" (\"BID\");"
        "\r\nALTER TABLE \"C\" ADD CONSTRAINT \"FK_A\" FOREIGN KEY (\"AID\") REFERENCES \"A\" (\"AID\");"
        "\r\nCOMMENT ON TABLE"_s))
        << qPrintable(after);
    // The foreign keys are created now; deselected ones never are.
    EXPECT_EQ(bc->FKConstraint->ScriptState, 2);
    // Reset once more, so that FK_A can only be missing because it is deselected, not because it
    // was written before.
    Dict->ResetObjectStatusFlags();
    ac->FKConstraint->Selected = false;
    EXPECT_FALSE(c->GetFullTableScript(true).contains(u"FK_A"_s));
}

TEST_F(EntityScriptTest, ModelCheckReportsAndRepairs)
{
    TCRVEntity* empty = Entity(u"Empty"_s);
    empty->TableOptions = u"WITH OIDS"_s;
    EXPECT_EQ(
        CheckMessages(empty),
        (QStringList{u"2:Table options are not supported by the target DBMS. Table options made empty."_s,
                     u"2:Entity has no primary key."_s, u"2:Entity has no attributes."_s}));
    // The check has repaired the entity and not only reported it.
    EXPECT_TRUE(empty->TableOptions.isEmpty());

    TCRVEntity* t = Entity(u"T"_s, {u"ID"_s, u"N1"_s, u"N2"_s}, {u"ID"_s});
    TableConstraint(t, ctUnique, u"U_ID"_s, QString())->AttributeIDs.AddAttribute(Find(t, u"ID"_s));
    // Makes both attributes identity columns, which is one more than an entity may have.
    for (const QString& name : {u"N1"_s, u"N2"_s}) {
        TCRVAttribute* n = Find(t, name);
        n->DataType->SetListName(u"INTEGER"_s);
        n->DataType->SetAutoNumber(true);
        n->SetNotNull(true);
    }
    const QStringList messages = CheckMessages(t);
    EXPECT_TRUE(messages.contains(
        u"3:Unique constraint \"U_ID\" not allowed because the constraint's attribute is the "
        "only attribute in the primary key. Primary key is already unique."_s))
        << qPrintable(messages.join(u'\n'));
    // Reported once for the entity, not once for each of the two attributes.
    EXPECT_EQ(messages.count(u"3:Entity has more than one identity attribute."_s), 1);
    // On a target whose primary key does not imply uniqueness, a unique constraint on the same
    // column makes sense, so the message has to disappear.
    Dict->DatabaseSettings->pkimplicitunique = false;
    EXPECT_FALSE(CheckMessages(t).join(u'\n').contains(u"Primary key is already unique."_s));

    // A target without triggers loses every trigger, with one error each.
    for (int i = 0; i < 2; ++i)
        static_cast<TCRVCodeObject*>(t->AddChildObject(ClassOf<TCRVTrigger>(), true))->Code = u"x"_s;
    Dict->DatabaseSettings->enabletriggers = false;
    EXPECT_EQ(CheckMessages(t).count(u"3:Target DBMS does not support triggers. Trigger will be removed."_s),
              2);
    // Both triggers must be gone. A loop walking upwards while it deletes would step over the
    // second one.
    EXPECT_EQ(t->Triggers.Count(), 0);

    // Without a handler the first error raises.
    Dict->DatabaseSettings->pkontop = true;
    // Moves ID behind N1 and N2. With pkontop set, a key attribute below others is an error.
    t->Attributes.Move(0, 2);
    EXPECT_EQ(Message([&] { t->CheckObject(false, nullptr); }),
              u"Entity's primary key attributes not on top."_s);
}

} // namespace

// The default name each added constraint is given, while templates and hand-made names take
// names of the same form, constraints go and what the target names changes.
TEST_F(EntityScriptTest, DefaultConstraintNamesSkipTakenNames)
{
    // Each case is a small script of steps on a fresh entity. The enum names the steps, TAction
    // carries one with its arguments, and the loop at the end runs them and notes the default name
    // given at each add.
    enum TStep
    {
        Add,          // a constraint of Type, then Text as its name template
        Rename,       // constraint At's template becomes Text
        Remove,       // constraint At goes
        Retype,       // constraint At becomes of Type
        CheckNamesOff // the target names no table checks
    };
    struct TAction
    {
        TStep Step;
        quint8 Type = ctCheck;
        QString Text;
        // A position in Constraints at the time of the step. After a removal the later constraints
        // move up, so the same number can mean another one.
        int At = 0;
    };
    const auto add = [](quint8 Type, const QString& Text) { return TAction{Add, Type, Text}; };
    const auto rename = [](int At, const QString& Text) { return TAction{Rename, ctCheck, Text, At}; };
    const auto remove = [](int At) { return TAction{Remove, ctCheck, QString(), At}; };
    const auto retype = [](int At, quint8 Type) { return TAction{Retype, Type, QString(), At}; };
    struct TCase
    {
        const char* Title;
        QList<TAction> Actions;
        // One entry for each Add, holding the default name as it was before the step's template
        // replaced it.
        QStringList Names; // given at each add
    };
    // In the case with templates, the third add gets TabCon_3 because 1 and 2 are taken, the
    // second in capitals. Its template then becomes x, which frees the number, so the fourth add
    // gets TabCon_3 too. In the placeholder case %counter% moves with the list: the unique
    // template leaves TabCon_2 free while it is third, but takes it once the first constraint is
    // removed, so later adds get 1 and finally 3.
    const QList<TCase> cases{
        {"names of other forms",
         {add(ctCheck, u"t_ck_1"_s), add(ctCheck, u"x"_s)},
         {u"TabCon_1"_s, u"TabCon_1"_s}},
        {"templates take the names, in any case",
         {add(ctCheck, u"TabCon_1"_s), add(ctUnique, u"TABCON_2"_s), add(ctCheck, u"x"_s),
          add(ctCheck, u"y"_s)},
         {u"TabCon_1"_s, u"TabCon_2"_s, u"TabCon_3"_s, u"TabCon_3"_s}},
        {"a removed constraint gives its name up",
         {add(ctCheck, u"TabCon_1"_s), add(ctCheck, u"TabCon_2"_s), remove(0), add(ctCheck, u"z"_s),
          remove(0), add(ctCheck, u"z"_s)},
         {u"TabCon_1"_s, u"TabCon_2"_s, u"TabCon_1"_s, u"TabCon_1"_s}},
        {"names taken and freed by hand",
         {add(ctCheck, u"TabCon_1"_s), rename(0, u"other"_s), add(ctCheck, u"TabCon_1"_s),
          add(ctCheck, u"q"_s), rename(2, u"TabCon_2"_s), add(ctCheck, u"r"_s)},
         {u"TabCon_1"_s, u"TabCon_1"_s, u"TabCon_2"_s, u"TabCon_3"_s}},
        // A constraint of a kind the target does not name bears no name.
        {"kinds without names",
         {add(ctCheck, u"TabCon_1"_s), retype(0, ctUnknown), add(ctCheck, u"TabCon_2"_s), retype(0, ctCheck),
          add(ctCheck, u"s"_s), TAction{CheckNamesOff}, add(ctUnique, u"t"_s)},
         {u"TabCon_1"_s, u"TabCon_1"_s, u"TabCon_3"_s, u"TabCon_1"_s}},
        {"templates with placeholders",
         {add(ctCheck, u"TabCon_%counter%"_s), add(ctCheck, u"x"_s), add(ctUnique, u"TabCon_%counter%"_s),
          add(ctCheck, u"y"_s), remove(0), add(ctCheck, u"w"_s), add(ctCheck, u"%table%_1"_s),
          add(ctCheck, u"v"_s)},
         {u"TabCon_1"_s, u"TabCon_2"_s, u"TabCon_2"_s, u"TabCon_2"_s, u"TabCon_1"_s, u"TabCon_1"_s,
          u"TabCon_3"_s}},
    };
    for (const TCase& c : cases) {
        // Puts the case's title into failure messages, since the same comparison serves every
        // case.
        SCOPED_TRACE(c.Title);
        auto* t = Dict->AddNew<TCRVEntity>();
        // The entity is called TabCon so that the template %table%_1 yields TabCon_1 and competes
        // with the default names.
        t->SetName(u"TabCon"_s);
        // Switched on for every case, as the step CheckNamesOff leaves it off.
        Dict->DatabaseSettings->enablechecktableconstraintnames = true;
        QStringList names;
        for (const TAction& a : c.Actions) {
            switch (a.Step) {
            case Add:
                // The name has to be read before the next line sets the template, which would hide
                // the default one.
                names.append(t->AddConstraintOfType(a.Type, clTable)->Name());
                t->GetConstraint(t->Constraints.Count() - 1)->SetNameTemplate(a.Text);
                break;
            case Rename:
                t->GetConstraint(a.At)->SetNameTemplate(a.Text);
                break;
            case Remove:
                t->Constraints.DeleteObject(t->GetConstraint(a.At));
                break;
            case Retype:
                // Changes only the type and leaves the template in place. A constraint turned to
                // ctUnknown and back therefore claims its old name again.
                t->GetConstraint(a.At)->ConstraintType = a.Type;
                break;
            case CheckNamesOff:
                Dict->DatabaseSettings->enablechecktableconstraintnames = false;
                break;
            }
        }
        EXPECT_EQ(names, c.Names);
    }
    Dict->DatabaseSettings->enablechecktableconstraintnames = true;
}
