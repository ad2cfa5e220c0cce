/*
 * Exercises constraint objects and the attribute ID lists they hold, on a small model that is
 * built anew in each test. A test takes a rule that came with a column (not null, default, check)
 * or adds a table constraint, sets its fields, and then reads the derived texts: name, clause,
 * expanded value, XML or model check messages. Attributes are linked by ID text and resolved
 * through the owning entity, so many expectations are literal IDs. Those literals depend on the
 * order in which the attributes are added. The model's settings stand for the target database and
 * are changed within a test, so later expectations there depend on earlier assignments.
 */
#include "tests/model/ModelObjectsTestSupport.h"

#include "foundation/zXMLUtils.h"
#include "model/zConstraint.h"

#include <gtest/gtest.h>

using namespace ModelTest;

namespace {

// An entity T with the attributes Price (NUMERIC), Qty (INTEGER) and Q (INTEGER).
struct TConstraintCase
{
    TTestModel Model;
    // Members initialise in declaration order, so Model must stay first, and the attributes get
    // the IDs 2, 3 and 4 in the order written here. The tests compare with these numbers as
    // literals; an attribute added between them would shift the later ones.
    TCRVEntity* T = Model.Add(S("T"));
    TCRVAttribute* Price = TTestModel::AddAttribute(T, S("Price"), S("NUMERIC"));
    TCRVAttribute* Qty = TTestModel::AddAttribute(T, S("Qty"), S("INTEGER"));
    TCRVAttribute* Q = TTestModel::AddAttribute(T, S("Q"), S("INTEGER"));

    // Adds a table-level constraint to T and hands back a pointer to it; T's Constraints list
    // finds the same object later.
    TCRVConstraint* Table(quint8 Type) { return T->AddConstraintOfType(Type, clTable); }
};

TEST(AttributeIDs, ComparisonLookupsAndTexts)
{
    TConstraintCase c;
    TCRVAttributeIDs ids;
    // A list without an entity can still be compared, because the comparison is about the ID
    // texts.
    EXPECT_FALSE(ids.SameAs(QStringList()));
    ids.Entity = c.T;
    ids.AddAttribute(c.Qty);
    // T has no attribute with the ID 99. The entry keeps its place in the list, but a lookup at
    // its index gives nullptr.
    ids.append(S("99"));
    ids.AddAttribute(c.Price);
    EXPECT_TRUE(ids.SameAs(QStringList{S("3"), S("99"), S("2")}));
    // The same IDs in another order are a different list, since the column order of a key matters.
    EXPECT_FALSE(ids.SameAs(QStringList{S("2"), S("99"), S("3")}));
    EXPECT_EQ(ids.GetAttribute(0), c.Qty);
    EXPECT_EQ(ids.GetAttribute(1), nullptr);
    // The list has three entries, so index 3 is just past the end and gives nullptr instead of
    // failing.
    EXPECT_EQ(ids.GetAttribute(3), nullptr);
    QList<TCRVAttribute*> attributes;
    ids.GetAttributes(attributes);
    EXPECT_EQ(attributes, (QList<TCRVAttribute*>{c.Qty, nullptr, c.Price}));
    // The unresolved 99 leaves an empty name between the separators, whereas the comma text below
    // shows the raw IDs and loses nothing.
    EXPECT_EQ(ids.GetNamesText(), S("Qty, , Price"));
    EXPECT_EQ(ids.GetCommaText(), S("3,99,2"));
    EXPECT_TRUE(ids.ContainsAttribute(c.Price));
    ids.RemoveAttribute(c.Price);
    EXPECT_FALSE(ids.ContainsAttribute(c.Price));

    // Price was removed above, so adding it again puts it back at the end: 3, 99, 2. Its name now
    // carries brackets itself, and the bracket delimiters are not put around it a second time,
    // while the unresolved entry becomes an empty pair.
    c.Price->SetName(S("[Price]"));
    ids.AddAttribute(c.Price);
    EXPECT_EQ(ids.GetDelimitedNames(S("["), S("]")), S("[Qty], [], [Price]"));
    EXPECT_EQ(ids.GetDelimitedNames(QString(), QString()), S("Qty, , [Price]"));

    // The XML is written from the IDs, so the entry without an attribute survives saving.
    EXPECT_EQ(ids.GetXML(), MakeXMLBlock(S("ATTRIBUTEIDS"), MakeXMLElement(S("ATTRIBUTEID"), S("3")) +
                                                                MakeXMLElement(S("ATTRIBUTEID"), S("99")) +
                                                                MakeXMLElement(S("ATTRIBUTEID"), S("2"))));
    TCRVAttributeIDs back;
    // Reading replaces the earlier content, so "old" is gone. It ends at the first empty element:
    // 4 is taken, and the 5 behind the gap is not.
    back.append(S("old"));
    back.ReadFromXML(MakeXMLElement(S("ATTRIBUTEID"), S("4")) + MakeXMLElement(S("ATTRIBUTEID"), QString()) +
                     MakeXMLElement(S("ATTRIBUTEID"), S("5")));
    EXPECT_EQ(back, QStringList{S("4")});
    EXPECT_EQ(TCRVAttributeIDs().GetXML(), MakeXMLBlock(S("ATTRIBUTEIDS"), QString()));
}

TEST(Constraint, NamesFollowTheTarget)
{
    TConstraintCase c;
    // The column's rule objects exist from the start, even though Price has not been made NOT
    // NULL; they are held by the attribute and only borrowed here.
    TCRVConstraint* rule = c.Price->NotNullRule.get();
    rule->SetNameTemplate(S("NN_Price"));
    EXPECT_TRUE(rule->GetName().isEmpty()); // the test target has no not-null constraint names
    // The template is stored whatever the target supports. GetName filters it by the setting for
    // the constraint's type and level, so switching the setting on brings the name out without
    // setting it again.
    EXPECT_EQ(rule->NameTemplate(), S("NN_Price"));
    c.Model.Settings().enablenotnullconstraintnames = true;
    EXPECT_EQ(rule->GetName(), S("NN_Price"));

    TCRVConstraint* check = c.Table(ctCheck);
    check->SetNameTemplate(S("TCC"));
    EXPECT_EQ(check->GetName(), S("TCC"));
    // Switching the setting off hides the name but leaves the template alone, which is why "T.TCC"
    // can appear further down once the setting is back on.
    c.Model.Settings().enablechecktableconstraintnames = false;
    EXPECT_TRUE(check->GetName().isEmpty());
    EXPECT_EQ(c.Price->CheckRule->NameTemplate(), S(""));

    // Qualified names: a table constraint under its table, a column rule under its column.
    c.Model.Settings().enablechecktableconstraintnames = true;
    EXPECT_EQ(check->GetQualifiedName(), S("T.TCC"));
    EXPECT_EQ(rule->GetQualifiedName(), S("T.Price.NN_Price"));
    EXPECT_EQ(check->GetOwnerEntity(), c.T);
    EXPECT_EQ(rule->GetOwnerEntity(), c.T);
    // The ID list is given its entity when the constraint is created under a table; without it the
    // IDs could not be turned into attributes.
    EXPECT_EQ(check->GetAttributeIDs().Entity, c.T);
}

TEST(Constraint, EffectiveConstraints)
{
    TConstraintCase c;
    // With no owner there is no model or settings to ask, so the answers below come from the
    // constraint's own fields.
    TCRVConstraint free(nullptr);
    // Resets type, level, value and ID list on each call, so no case inherits anything from the
    // one before. The ID "2" cannot be resolved without an entity; a filled list is what counts
    // here.
    const auto effective = [&](quint8 Type, quint8 Level, const char* Value, bool WithID) {
        free.ConstraintType = Type;
        free.ConstraintLevel = Level;
        free.Value = S(Value);
        free.AttributeIDs.clear();
        if (WithID)
            free.AttributeIDs.append(S("2"));
        return free.IsEffective();
    };
    EXPECT_FALSE(effective(ctUnknown, clTable, "x", true));
    // Table checks and unique constraints count as effective even when they are empty. The model
    // check can then report them as incomplete instead of passing over them.
    EXPECT_TRUE(effective(ctCheck, clTable, "", false));
    // A column check exists on a column whether it is used or not, so it takes a value to make it
    // effective; a linked attribute alone is not enough.
    EXPECT_FALSE(effective(ctCheck, clColumn, "", true));
    EXPECT_TRUE(effective(ctCheck, clColumn, "x", false));
    EXPECT_TRUE(effective(ctUnique, clTable, "", false));
    // Key constraints are judged by their attribute list: the same primary key is ineffective with
    // no ID and effective with one.
    EXPECT_FALSE(effective(ctPrimaryKey, clTable, "", false));
    EXPECT_TRUE(effective(ctPrimaryKey, clTable, "", true));
    EXPECT_FALSE(effective(ctForeignKey, clTable, "", false));
    // The not-null flag is a text in Value, and "1" turns it on while "yes" does not.
    EXPECT_FALSE(effective(ctNotNull, clColumn, "yes", true));
    EXPECT_TRUE(effective(ctNotNull, clColumn, "1", true));
    // A default needs some text. "0" is a real default and must not be mistaken for an unset one.
    EXPECT_FALSE(effective(ctDefault, clColumn, "", true));
    EXPECT_TRUE(effective(ctDefault, clColumn, "0", true));
}

TEST(Constraint, ClauseTexts)
{
    TConstraintCase c;
    TCRVConstraint* unique = c.Table(ctUnique);
    unique->AttributeIDs.AddAttribute(c.Price);
    unique->AttributeIDs.AddAttribute(c.Qty);
    EXPECT_EQ(unique->GetClauseText(), S("UNIQUE (Price, Qty)"));
    // A unique clause already names its columns, so the text used for comparing is the same as the
    // clause.
    EXPECT_EQ(unique->GetCompareClauseText(), S("UNIQUE (Price, Qty)"));
    c.T->AddToPrimaryKey(c.Qty);
    EXPECT_EQ(c.T->PKConstraint->GetClauseText(), S("PRIMARY KEY (Qty)"));
    TCRVConstraint* check = c.Table(ctCheck);
    check->Value = S("Price > 0");
    EXPECT_EQ(check->GetClauseText(), S("CHECK ( Price > 0 )"));
    // The compare text drops the CHECK wrapper and leaves the bare condition.
    EXPECT_EQ(check->GetCompareClauseText(), S("Price > 0"));
    c.Price->SetNotNull(true);
    EXPECT_EQ(c.Price->NotNullRule->GetClauseText(), S("NOT NULL"));
    // The clause of a column rule does not say which column it belongs to. The compare text adds
    // the name, so that equal rules on different columns stay distinct.
    EXPECT_EQ(c.Price->NotNullRule->GetCompareClauseText(), S("NOT NULL (Price)"));
    c.Price->SetDefaultValue(S("1"));
    EXPECT_EQ(c.Price->DefaultRule->GetClauseText(), S("DEFAULT 1"));
    EXPECT_EQ(c.Price->DefaultRule->GetCompareClauseText(), S("Price DEFAULT 1"));
    EXPECT_EQ(c.Price->DefaultRule->GetPropertyValue(S("ConstraintDesc")), S("Price DEFAULT 1"));
    EXPECT_EQ(c.Price->DefaultRule->GetDelimitedAttributeNames(), S("\"Price\""));

    // FillDescription replaces the lines it is given: "old" must be gone, leaving ID, type, name
    // and clause in this order.
    QStringList lines{S("old")};
    unique->SetNameTemplate(S("UQ"));
    unique->FillDescription(lines);
    EXPECT_EQ(lines,
              (QStringList{QString::number(unique->ID()), S("Unique"), S("UQ"), S("UNIQUE (Price, Qty)")}));
}

TEST(Constraint, ExpandedCheckValues)
{
    TConstraintCase c;
    TCRVConstraint* rule = c.Price->CheckRule.get();
    // Writes the text into the column's check rule and expands it at once. The same rule is
    // reused, so each call overwrites the last value.
    const auto expanded = [&](const char* Value) {
        rule->Value = S(Value);
        return rule->GetExpandedValue();
    };
    // VALUE becomes the column as the table writes it.
    EXPECT_EQ(expanded("VALUE > 0 AND value < 'VALUE'"), S("\"Price\" > 0 AND \"Price\" < 'VALUE'"));
    // Replacement works on whole words outside quotes and brackets. VALUES, MY_VALUE and VALUE1
    // merely contain the word and stay, as does the bracketed name; the lone "value" in the
    // parentheses is replaced.
    EXPECT_EQ(expanded("VALUES(value) MY_VALUE VALUE1 [VALUE]"), S("VALUES(\"Price\") MY_VALUE VALUE1 [VALUE]"));
    EXPECT_EQ(expanded("value LIKE '%S1%'"), S("\"Price\" LIKE '%S1%'"));
    // A double-quoted name stays a name: it is no literal.
    EXPECT_EQ(expanded("\"a\" = VALUE"), S("\"a\" = \"Price\""));
    // QUOTE is the literal delimiter of the target, so 'x' is rewritten to "x" from here on, also
    // in the table check below.
    c.Model.Settings().QUOTE = S("\"");
    EXPECT_EQ(expanded("VALUE = 'x'"), S("\"Price\" = \"x\""));

    // A table check keeps the word VALUE.
    TCRVConstraint* check = c.Table(ctCheck);
    // A table check has no single column that VALUE could stand for. The literal quotes are still
    // converted, so the two steps are independent.
    check->Value = S("VALUE > 'a'");
    EXPECT_EQ(check->GetExpandedValue(), S("VALUE > \"a\""));
}

TEST(Constraint, CheckNamesTakeTheTargetsDelimiters)
{
    TConstraintCase c;
    TCRVConstraint* check = c.Table(ctCheck);
    // Sets the target's delimiters before expanding, because GetExpandedValue reads them at the
    // time of the call.
    const auto expanded = [&](const char* Value, const char* Begin, const char* End) {
        c.Model.Settings().DELIMITERDDLBEGIN = S(Begin);
        c.Model.Settings().DELIMITERDDLEND = S(End);
        check->Value = S(Value);
        return check->GetExpandedValue();
    };
    EXPECT_EQ(expanded("\"Price\" > 0", "\"", "\""), S("\"Price\" > 0"));
    // Inside a quoted name a doubled quote means one character: "a""b" is the name a"b, written as
    // `a"b`. The double quote in the literal 'x"y' belongs to the text and is left alone.
    EXPECT_EQ(expanded("\"Price\" > 0 AND \"a\"\"b\" <> 'x\"y'", "`", "`"), S("`Price` > 0 AND `a\"b` <> 'x\"y'"));
    // The closing delimiter must be doubled when it occurs in the name, so a]b becomes [a]]b]. The
    // scan also has to step over the '' in the literal, or it would take "q" for a name.
    EXPECT_EQ(expanded("\"a]b\" = 'it''s \"q\"'", "[", "]"), S("[a]]b] = 'it''s \"q\"'"));
    // With no delimiters configured the names keep the double quotes they were written with.
    EXPECT_EQ(expanded("\"Price\" > 0", "", ""), S("\"Price\" > 0"));
}

TEST(Constraint, ExpandedDefaultValues)
{
    TConstraintCase c;
    TCRVAttribute* when = TTestModel::AddAttribute(c.T, S("When"), S("DATE"));
    TCRVAttribute* blob = TTestModel::AddAttribute(c.T, S("Data"), S("BLOB"));
    TCRVAttribute* flag = TTestModel::AddAttribute(c.T, S("Flag"), S("BOOLEAN"));
    TCRVAttribute* text = TTestModel::AddAttribute(c.T, S("Text"), S("VARCHAR"));
    // The value goes in through the attribute and is read from its DefaultRule; the attribute's
    // datatype decides whether the text is quoted.
    const auto expanded = [](TCRVAttribute* A, const char* Value) {
        A->SetDefaultValue(S(Value));
        return A->DefaultRule->GetExpandedValue();
    };
    // Square brackets mark an expression: they are removed and the content is left unquoted, even
    // on a DATE column. A plain date text is quoted, but CURRENT_DATE is recognised and left as it
    // is.
    EXPECT_EQ(expanded(when, "[now()]"), S("now()"));
    EXPECT_EQ(expanded(when, "CURRENT_DATE"), S("CURRENT_DATE"));
    EXPECT_EQ(expanded(when, "2020-01-01"), S("'2020-01-01'"));
    EXPECT_EQ(expanded(c.Price, "0"), S("0"));
    // Quoting doubles the inner apostrophe, so it's becomes 'it''s' and remains one literal.
    EXPECT_EQ(expanded(text, "it's"), S("'it''s'"));
    EXPECT_EQ(expanded(blob, "abc"), S("abc"));
    EXPECT_EQ(expanded(flag, "true"), S("true"));
    // An empty default stays empty instead of turning into the empty literal '', which would be a
    // default of its own.
    EXPECT_EQ(expanded(text, ""), S(""));

    // Without an owning attribute there is no datatype to judge by, so the text comes back
    // unchanged.
    TCRVConstraint free(nullptr);
    free.ConstraintType = ctDefault;
    free.Value = S("x");
    EXPECT_EQ(free.GetExpandedValue(), S("x"));
}

TEST(Constraint, ReferencedAttributesOfTableChecks)
{
    TConstraintCase c;
    TCRVConstraint* check = c.Table(ctCheck);
    QStringList ids{S("old")};
    // Q stands inside QTY, but is not mentioned on its own.
    EXPECT_TRUE(check->FindReferencedAttributes(S("price > 0 AND qty < 10"), ids));
    EXPECT_EQ(ids, (QStringList{S("2"), S("3")}));
    // A name in double quotes counts as a mention too. The IDs of the call before are replaced,
    // not added to.
    EXPECT_TRUE(check->FindReferencedAttributes(S("\"Q\" <> 1"), ids));
    EXPECT_EQ(ids, QStringList{S("4")});
    // No mention returns false and also empties the list, so old IDs cannot be taken for a result.
    EXPECT_FALSE(check->FindReferencedAttributes(S("1 = 1"), ids));
    EXPECT_TRUE(ids.isEmpty());

    // These three continue the numbering with 5, 6 and 7. They cover a digit and underscores, a
    // space, and letters outside ASCII.
    TTestModel::AddAttribute(c.T, S("order_no2"), S("INTEGER"));
    TTestModel::AddAttribute(c.T, S("Unit Price"), S("NUMERIC"));
    TTestModel::AddAttribute(c.T, S("größe"), S("INTEGER"));
    // Digits and underscores belong to a word, so order_no22 and xorder_no2 are no mention of
    // order_no2, and q_ty matches neither Q nor Qty. The result does not follow the text: "Unit
    // Price > price" gives 2 before 6, although Unit Price comes first.
    const struct
    {
        const char* Text;
        QStringList IDs;
    } cases[] = {
        {"ORDER_NO2=1", {S("5")}},
        {"(Order_No2)", {S("5")}},
        {"xorder_no2 = 1 or order_no22 = 2", {}},
        {"q_ty = 1 and 2 = qty", {S("3")}},
        {"Unit Price > price", {S("2"), S("6")}},
        {"UnitPrice > 0", {}},
        {"Größe > 0", {S("7")}},
        {"GRÖSSE > 0", {}}, // only ASCII letters change their case
        {"", {}},
    };
    for (const auto& test : cases) {
        EXPECT_EQ(check->FindReferencedAttributes(QString::fromUtf8(test.Text), ids), !test.IDs.isEmpty())
            << test.Text;
        EXPECT_EQ(ids, test.IDs) << test.Text;
    }

    // A column rule refuses the search outright: it returns false and leaves the list as it was,
    // unlike a table check without a match, which clears it.
    QStringList untouched{S("keep")};
    EXPECT_FALSE(c.Price->CheckRule->FindReferencedAttributes(S("Price"), untouched));
    EXPECT_EQ(untouched, QStringList{S("keep")});
}

TEST(Constraint, PropertiesByTypeAndName)
{
    TConstraintCase c;
    TCRVConstraint* rule = c.Price->DefaultRule.get();
    // Property names carry the constraint type as a prefix and are matched without regard to case.
    // The name template loses its outer blanks, so " DF " is stored as DF.
    rule->SetPropertyValue(S("DefaultConstraintValue"), S("5"));
    rule->SetPropertyValue(S("defaultconstraintnametemplate"), S(" DF "));
    rule->SetPropertyValue(S("DefaultConstraintOptions"), S("opt"));
    EXPECT_EQ(rule->Value, S("5"));
    EXPECT_EQ(rule->NameTemplate(), S("DF"));
    EXPECT_EQ(rule->ConstraintOptions, S("opt"));
    EXPECT_EQ(rule->GetPropertyValue(S("DefaultConstraintValue")), S("5"));
    EXPECT_EQ(rule->GetPropertyValue(S("DefaultConstraintNameTemplate")), S("DF"));
    // Rows of another type do nothing.
    rule->SetPropertyValue(S("CheckConstraintValue"), S("x"));
    EXPECT_EQ(rule->Value, S("5"));
    EXPECT_EQ(rule->GetPropertyValue(S("CheckConstraintValue")), S(""));

    EXPECT_EQ(rule->GetPropertyValue(S("Type")), S("Default"));
    EXPECT_EQ(rule->GetPropertyValue(S("Level")), S("Column Constraint"));
    // Setting Type changes the kind of the rule itself. The display text is matched without regard
    // to case, and an unknown text leaves the current type in place.
    rule->SetPropertyValue(S("Type"), S("primary KEY"));
    EXPECT_EQ(rule->ConstraintType, ctPrimaryKey);
    rule->SetPropertyValue(S("Type"), S("no type"));
    EXPECT_EQ(rule->ConstraintType, ctPrimaryKey);
    rule->SetPropertyValue(S("Level"), S("table constraint"));
    EXPECT_EQ(rule->ConstraintLevel, clTable);
    rule->SetPropertyValue(S("PKClustering"), S("CLUSTERED"));
    EXPECT_EQ(rule->GetPropertyValue(S("pkclustering")), S("CLUSTERED"));
    // The rule is a primary key by now, yet this property is stored and read back; it is not tied
    // to the type as CheckConstraintValue is. Its support value further down is still 0.
    rule->SetPropertyValue(S("CheckConstraint"), S("v"));
    EXPECT_EQ(rule->GetPropertyValue(S("CheckConstraint")), S("v"));

    EXPECT_EQ(rule->GetPropertySupport(S("ObjectName")), 1);
    EXPECT_EQ(rule->GetPropertySupport(S("Type")), 1);
    EXPECT_EQ(rule->GetPropertySupport(S("Level")), 1);
    EXPECT_EQ(rule->GetPropertySupport(S("CheckConstraint")), 0);
}

TEST(Constraint, ModelCheckOfEffectiveConstraints)
{
    TConstraintCase c;
    // CheckObject returns true even when it finds problems; the findings arrive through the
    // handler, and their order is part of the expectation.
    const auto check = [](TCRVConstraint* Constraint) {
        TMessages m;
        EXPECT_TRUE(Constraint->CheckObject(false, m.Handler()));
        return m.Texts;
    };
    TCRVConstraint* emptyCheck = c.Table(ctCheck);
    EXPECT_EQ(check(emptyCheck), (QStringList{S("Check constraint not linked to an attribute."),
                                              S("Check constraint has no check.")}));
    TCRVConstraint* unique = c.Table(ctUnique);
    EXPECT_EQ(check(unique), QStringList{S("Unique constraint not linked to an attribute.")});
    EXPECT_TRUE(check(c.T->PKConstraint.get()).isEmpty()); // not effective without attributes

    unique->AttributeIDs.AddAttribute(c.Price);
    unique->SetNameTemplate(S("select"));
    // The model check also tidies the constraint: options the target does not support are cleared
    // during the call, without a message.
    unique->ConstraintOptions = S("DEFERRABLE");
    EXPECT_EQ(check(unique), QStringList{S("Constraint name \"select\" contains a reserved word.")});
    EXPECT_TRUE(unique->ConstraintOptions.isEmpty()); // the target has no unique constraint options

    c.T->AddToPrimaryKey(c.Price);
    c.T->PKConstraint->PKClustering = S("clustered");
    // 64 characters are one more than the limit of 63, the smallest length that is reported.
    c.T->PKConstraint->SetNameTemplate(QString(64, u'p'));
    EXPECT_EQ(check(c.T->PKConstraint.get()),
              QStringList{S("Constraint name \"%1\" is too long. Max length is 63.").arg(QString(64, u'p'))});
    EXPECT_EQ(c.T->PKConstraint->PKClustering, S("clustered"));
    // "clustered" was kept by the check above, but HEAP is not accepted for this target and is
    // cleared.
    c.T->PKConstraint->PKClustering = S("HEAP");
    check(c.T->PKConstraint.get());
    EXPECT_TRUE(c.T->PKConstraint->PKClustering.isEmpty());

    // Options that the target allows stay.
    c.Model.Settings().enableuniqueconstraintoptions = true;
    // Set again because the earlier check emptied it; with the setting enabled the same text now
    // survives.
    unique->ConstraintOptions = S("DEFERRABLE");
    check(unique);
    EXPECT_EQ(unique->ConstraintOptions, S("DEFERRABLE"));
}

TEST(Constraint, XMLRoundTrip)
{
    TConstraintCase c;
    TCRVConstraint* unique = c.Table(ctUnique);
    unique->SetNameTemplate(S("UQ_T"));
    unique->Value = S("a<b");
    unique->ConstraintOptions = S("opt");
    unique->PKClustering = S("c");
    unique->AttributeIDs.AddAttribute(c.Qty);
    unique->AttributeIDs.AddAttribute(c.Price);
    // Only the end of the XML is compared, since the fields written before VALUE are not the
    // subject here. Level and type are written as numbers, here 2 for a table constraint and 2 for
    // unique.
    const QString xml = unique->WriteXML();
    EXPECT_TRUE(xml.endsWith(MakeXMLElement(S("VALUE"), S("a<b")) + MakeXMLElement(S("CONLEVEL"), S("2")) +
                             MakeXMLElement(S("CONTYPE"), S("2")) + MakeXMLElement(S("CONOPT"), S("opt")) +
                             MakeXMLElement(S("PKCONCLUSTERING"), S("c")) + unique->AttributeIDs.GetXML()));
    // An empty tag name falls back to CONSTRAINT.
    EXPECT_TRUE(unique->WriteXMLElement(QString()).startsWith(S("\r\n<CONSTRAINT>")));

    TCRVConstraint back(c.T);
    back.ReadXML(xml);
    // Writing the copy again must give the identical text, which covers the leading fields that
    // were not compared above.
    EXPECT_EQ(back.WriteXML(), xml);
    EXPECT_EQ(back.AttributeIDs, (QStringList{S("3"), S("2")}));

    // A type that is no number ends the reading with an error instead of falling back to some
    // default type.
    TCRVConstraint bad(c.T);
    EXPECT_EQ(Message([&] { bad.ReadXML(MakeXMLElement(S("CONTYPE"), S("x"))); }),
              S("'x' is not a valid integer value"));
}

TEST(Constraint, AssignCopiesTheRuleButNotTheEntity)
{
    TConstraintCase c;
    TCRVConstraint* source = c.Table(ctCheck);
    source->Value = S("v");
    source->ConstraintOptions = S("o");
    source->PKClustering = S("p");
    source->AttributeIDs.AddAttribute(c.Q);
    TCRVConstraint copy(nullptr);
    // The old entry 77 must disappear, as assigning replaces the ID list.
    copy.AttributeIDs.append(S("77"));
    copy.Assign(*source, true);
    EXPECT_EQ(copy.AttributeIDs, QStringList{S("4")});
    // The IDs are copied but the entity is not: the copy has no owner, and pointing it at the
    // source's table would tie it to a table it does not belong to.
    EXPECT_EQ(copy.AttributeIDs.Entity, nullptr);
    EXPECT_EQ(copy.ConstraintType, ctCheck);
    EXPECT_EQ(copy.ConstraintLevel, clTable);
    EXPECT_EQ(copy.Value, S("v"));
    EXPECT_EQ(copy.ConstraintOptions, S("o"));
    EXPECT_EQ(copy.PKClustering, S("p"));
    EXPECT_EQ(copy.ID(), source->ID());
}

TEST(ConstraintsList, EmptyNamesAndMatchingRules)
{
    TConstraintCase c;
    TCRVConstraint* first = c.Table(ctUnique);
    TCRVConstraint* second = c.Table(ctUnique);
    first->SetNameTemplate(S("UQ"));
    // Empty names do not collide, so several unnamed constraints can stand side by side.
    EXPECT_TRUE(c.T->Constraints.IsNameUnique(QString(), second));
    // Names are compared without regard to case, and the constraint passed in is left out of the
    // search. That makes "uq" taken for second but free for first, which holds it.
    EXPECT_FALSE(c.T->Constraints.IsNameUnique(S("uq"), second));
    EXPECT_TRUE(c.T->Constraints.IsNameUnique(S("uq"), first));

    // The same rule in another model: same owner, type, level, and ID or first column.
    TTestModel other;
    TCRVEntity* t = other.Add(S("T"));
    // The owners are matched across models, so the table in the other model gets the same ID as T.
    t->SetID(c.T->ID());
    TCRVConstraint* probe = t->AddConstraintOfType(ctUnique, clTable);
    probe->SetID(second->ID());
    EXPECT_EQ(c.T->Constraints.FindMatchingObject(probe), second);
    // The ID still fits, but a different type alone is enough to prevent a match.
    probe->ConstraintType = ctCheck;
    EXPECT_EQ(c.T->Constraints.FindMatchingObject(probe), nullptr);

    // Column rules match by the first attribute ID.
    TCRVConstraintsList rules(false);
    // The rules stay with the attributes that hold them; the list just refers to them.
    rules.AddReference(c.Price->NotNullRule.get());
    rules.AddReference(c.Qty->NotNullRule.get());
    // Added in the same order as in the first model, so that the attribute IDs used for matching
    // agree.
    TCRVAttribute* price = TTestModel::AddAttribute(t, S("Price"));
    TCRVAttribute* qty = TTestModel::AddAttribute(t, S("Qty"));
    EXPECT_EQ(rules.FindMatchingObject(qty->NotNullRule.get()), c.Qty->NotNullRule.get());
    EXPECT_EQ(rules.FindMatchingObject(price->NotNullRule.get()), c.Price->NotNullRule.get());
    // The ID of Qty fits, but the list holds not-null rules and the probe is a default rule.
    EXPECT_EQ(rules.FindMatchingObject(qty->DefaultRule.get()), nullptr);
    EXPECT_EQ(rules.GetConstraint(1), c.Qty->NotNullRule.get());
}

} // namespace
