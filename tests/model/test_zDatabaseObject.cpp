/*
 * Checks the naming, checking, XML, property, copy and lookup behaviour that model objects share,
 * using tables, views, a column and a trigger built in memory. Tests that need a model build their
 * own TTestModel, whose Dictionary holds the objects in the order of the Add calls, so the
 * expected positions and list orders follow from that order. Findings are gathered in a TMessages
 * through its handler, which keeps texts, kinds and senders side by side; Message instead returns
 * the text of an error that was raised. Some tests call a TCRVDatabaseObject method by its
 * qualified name, to run that level's version whatever TCRVEntity does.
 */
#include "tests/model/ModelObjectsTestSupport.h"

#include "foundation/zXMLUtils.h"

#include <gtest/gtest.h>

using namespace ModelTest;

namespace {

TEST(DatabaseObjectNames, FormsUnderTheTargetAndWithoutOne)
{
    TTestModel model; // DDL and DML delimiters are double quotes
    TCRVEntity* orders = model.Add(S("Orders"));
    orders->Schema = S("dbo");
    EXPECT_EQ(orders->GetDDLQualifiedName(), S("\"dbo\".\"Orders\""));
    EXPECT_EQ(orders->GetDMLQualifiedName(), S("\"dbo\".\"Orders\""));
    EXPECT_EQ(orders->GetDDLDelimitedName(), S("\"Orders\""));
    EXPECT_EQ(orders->GetPlainQualifiedName(), S("dbo.Orders"));
    EXPECT_EQ(orders->GetPlainQualifiedNameDML(), S("dbo.Orders"));
    EXPECT_EQ(orders->GetPlainName(), S("Orders"));

    // The quotes around a name go before it is quoted again; those inside it stay.
    TCRVEntity* quoted = model.Add(S("[Order `Lines`]"));
    EXPECT_EQ(quoted->GetDDLQualifiedName(), S("\"Order `Lines`\""));
    // The plain name loses the inner back quotes too, while the delimited form above keeps them.
    EXPECT_EQ(quoted->GetPlainQualifiedName(), S("Order Lines"));

    // Without an owning list there is no target to ask: settings and data types are null, and both
    // name forms fall back to the text with its quote characters taken out.
    TCRVEntity loose(nullptr);
    loose.SetName(S("[a].b"));
    EXPECT_EQ(loose.GetDatabaseSettings(), nullptr);
    EXPECT_EQ(loose.GetDataTypes(), nullptr);
    EXPECT_EQ(loose.GetDDLQualifiedName(), S("a.b"));
    EXPECT_EQ(loose.GetPlainName(), S("a.b"));
}

TEST(DatabaseObjectNames, CheckNameReportsEveryFinding)
{
    TTestModel model;
    TCRVEntity* a = model.Add(S("A"));
    model.Add(S("Select"));

    TMessages m;
    // One name breaks three rules at once: it matches the table Select when case is ignored, its 6
    // characters exceed 3, and it is a reserved word. The expected texts also fix the order of the
    // checks: uniqueness, length, reserved words.
    a->CheckName(S("select"), S("Table name"), &model.Dictionary, 3, m.Handler(), false, false);
    EXPECT_EQ(m.Texts, (QStringList{S("Table name \"select\" is not unique."),
                                    S("Table name \"select\" is too long. Max length is 3."),
                                    S("Table name \"select\" contains a reserved word.")}));
    EXPECT_EQ(m.Kinds, (QList<TCRVMessageKind>{mkError, mkError, mkError}));
    EXPECT_EQ(m.Senders.value(0), a);

    const auto check = [&](const QString& Name, int MaxLength, bool AllowEmpty, bool SkipUnique) {
        // A new collector for each call keeps the findings of one check out of the next.
        TMessages found;
        a->CheckName(Name, S("Column name"), &model.Dictionary, MaxLength, found.Handler(), AllowEmpty,
                     SkipUnique);
        return found.Texts;
    };
    // Zero is a real limit, so a single character is already too long; the -1 in the next check
    // turns the measuring off.
    EXPECT_EQ(check(S("x"), 0, false, false),
              QStringList{S("Column name \"x\" is too long. Max length is 0.")});
    EXPECT_TRUE(check(S("xxxxxxxxxx"), -1, false, false).isEmpty());
    // Only the part after the last point is measured.
    EXPECT_TRUE(check(S("long.abc"), 3, false, false).isEmpty());
    // Two blanks count as an empty name, and that is then the one finding reported. AllowEmpty
    // takes it away.
    EXPECT_EQ(check(S("  "), -1, false, false), QStringList{S("Column name may not be empty.")});
    EXPECT_TRUE(check(S("  "), -1, true, false).isEmpty());
    // SkipUnique drops the clash with the table Select, which leaves the reserved word as the
    // single finding.
    EXPECT_TRUE(check(S("select"), -1, false, true).size() == 1);
    // The object itself does not make its own name non-unique.
    EXPECT_TRUE(check(S("a"), -1, false, false).isEmpty());

    // Without a handler the first error raises.
    EXPECT_EQ(Message([&] { a->CheckName(S("select"), S("Name"), &model.Dictionary, 3, {}, false, false); }),
              S("Name \"select\" is not unique."));

    // The model check only warns about a reserved word.
    TCRVEntity* user = model.Add(S("user"));
    TMessages warned;
    // The same finding that CheckName reported as mkError arrives here as mkWarning.
    user->TCRVDatabaseObject::CheckObject(false, warned.Handler());
    EXPECT_EQ(warned.Texts, QStringList{S("Name \"user\" contains a reserved word.")});
    EXPECT_EQ(warned.Kinds, QList<TCRVMessageKind>{mkWarning});

    // The words are those of the list as it is now, compared as the list compares them: the
    // Kelvin sign is a "k" in any case.
    QStringList& words = model.Dictionary.DatabaseSettings->ReservedWords;
    // A size of 1 can stand for "reserved" because the length and uniqueness checks are both
    // switched off and the names tried are not empty.
    const auto reserved = [&](const QString& Name) { return check(Name, -1, false, true).size() == 1; };
    EXPECT_TRUE(reserved(S("SeLeCt")));
    EXPECT_FALSE(reserved(S("kelvin")));
    // The check just before shows that kelvin was not reserved, so both matches that follow come
    // from this one entry.
    words.append(S("\u212Aelvin"));
    EXPECT_TRUE(reserved(S("KELVIN")));
    EXPECT_TRUE(reserved(S("\u212Aelvin")));
    // removeAll compares exactly while the name check ignores case, so both spellings have to go;
    // one left behind would keep select reserved.
    words.removeAll(S("SELECT"));
    words.removeAll(S("select"));
    EXPECT_FALSE(reserved(S("select")));
    // Replacing an entry leaves the list's size unchanged. A lookup table that was rebuilt only
    // when the size changes would miss Zebra.
    words[0] = S("Zebra");
    EXPECT_TRUE(reserved(S("zebra")));
}

TEST(DatabaseObjectNames, ValidateObjectNameComparesQualifiedNames)
{
    TTestModel model;
    TCRVEntity* a = model.Add(S("T"));
    a->Schema = S("s1");
    TCRVEntity* b = model.Add(S("T"));
    b->Schema = S("s2");
    TMessages m;
    // S1.t equals the s1.T of the first table when case is ignored. The second table's own Schema,
    // s2, plays no part, since the name passed in is already qualified.
    b->ValidateObjectName(S("S1.t"), S("Name"), &model.Dictionary, -1, m.Handler(), false, false);
    EXPECT_EQ(m.Texts, QStringList{S("Name \"S1.t\" is not unique.")});
    // The handler goes on adding to the same collector, so the old text must go before the next
    // check.
    m.Texts.clear();
    b->ValidateObjectName(S("s3.T"), S("Name"), &model.Dictionary, -1, m.Handler(), false, false);
    EXPECT_TRUE(m.Texts.isEmpty());
}

TEST(DatabaseObjectXML, OwnElementsDateAndKindTag)
{
    TTestModel model;
    TCRVEntity* e = model.Add(S("E"));
    e->Schema = S("dbo");
    e->Comment = S("a < b");
    // The elements of the database object's level alone.
    const auto own = [e] {
        QString xml;
        e->TCRVDatabaseObject::AppendXMLContent(xml);
        return xml;
    };
    const QString plain = own();
    // The order of the elements is part of the expectation. Comment is written as DESC, and NOTE
    // appears even when it is empty, whereas DATEMOD is left out until a date is set.
    EXPECT_EQ(plain, MakeXMLElement(S("NAME"), S("E")) + MakeXMLElement(S("ID"), S("2")) +
                         MakeXMLElement(S("POSNR"), S("0")) + MakeXMLElement(S("SCHEMA"), S("dbo")) +
                         MakeXMLElement(S("DESC"), S("a < b")) + MakeXMLElement(S("NOTE"), QString()));
    e->DateModified = S("2024-05-06 07:08");
    EXPECT_TRUE(own().endsWith(MakeXMLElement(S("DATEMOD"), S("2024-05-06 07:08"))));
    // An empty tag name selects the tag of the object's kind, ENT for a table; a given name
    // replaces it.
    EXPECT_TRUE(e->WriteXMLElement(QString()).startsWith(S("\r\n<ENT>")));
    EXPECT_TRUE(e->WriteXMLElement(S("OTHER")).startsWith(S("\r\n<OTHER>")));

    TCRVEntity back(&model.Dictionary);
    // Reads at the same level that wrote the text, so each element has to find its way back to its
    // field, DESC to Comment with its "<" intact.
    back.TCRVDatabaseObject::ReadXML(own());
    EXPECT_EQ(back.Schema, S("dbo"));
    EXPECT_EQ(back.Comment, S("a < b"));
    EXPECT_EQ(back.DateModified, S("2024-05-06 07:08"));

    // A date, schema or note inside a nested block is not the object's own.
    TCRVEntity nested(&model.Dictionary);
    // DATEMOD and SCHEMA stand two blocks deep here. A reader that took the first match anywhere
    // in the text would give the table the date x and the schema y.
    nested.TCRVDatabaseObject::ReadXML(
        MakeXMLElement(S("NAME"), S("N")) +
        MakeXMLBlock(S("ATTRIBUTES"), MakeXMLBlock(S("ATTR"), MakeXMLElement(S("DATEMOD"), S("x")) +
                                                                  MakeXMLElement(S("SCHEMA"), S("y")))));
    EXPECT_TRUE(nested.DateModified.isEmpty());
    EXPECT_TRUE(nested.Schema.isEmpty());
}

TEST(DatabaseObjectXML, OwnElementsEndWhereTheyAreBalanced)
{
    // A nested element of the same tag (a child's user property named like a block) does not
    // cut the block short.
    const QString inner =
        MakeXMLBlock(S("ATTR"), MakeXMLBlock(S("EXTRAPROPS"), MakeXMLElement(S("ATTRIBUTES"), S("v"))));
    // ATTRIBUTES contains a second ATTRIBUTES further down, whose end tag comes before the outer
    // one, so the reader has to count openings and closings. The last element, OPEN, has no end
    // tag at all.
    const TCRVOwnXMLElements own(MakeXMLElement(S("A"), S("1")) + MakeXMLBlock(S("ATTRIBUTES"), inner) +
                                 MakeXMLElement(S("a"), S("2")) + S("\r\n<OPEN>x"));
    // The expected content is the inner text without its first two characters, the line break in
    // front of its opening tag.
    EXPECT_EQ(own.Raw(S("attributes"), S("d")), inner.mid(2));
    // Tags match without regard to case, so A and a are one name, and their values come in text
    // order.
    EXPECT_EQ(own.All(S("A")), (QStringList{S("1"), S("2")}));
    // ATTR lies inside ATTRIBUTES and so is not found at this level. A further check reaches it by
    // giving the block's content to a reader of its own.
    EXPECT_TRUE(own.All(S("ATTR")).isEmpty());
    EXPECT_TRUE(own.Contains(S("OPEN")));
    // An element that never ends counts as present but has empty content. The default is for a tag
    // that does not occur, as MISSING shows.
    EXPECT_EQ(own.Raw(S("OPEN"), S("d")), S(""));
    EXPECT_EQ(own.Raw(S("MISSING"), S("d")), S("d"));
    EXPECT_EQ(TCRVOwnXMLElements(own.Raw(S("ATTRIBUTES"), QString())).All(S("ATTR")).size(), 1);
    // With both A and a present, the first value is the one returned.
    EXPECT_EQ(own.RawView(S("a"), u"d"), u"1");
    EXPECT_EQ(own.RawView(S("OPEN"), u"d"), u"");
    EXPECT_EQ(own.RawView(S("MISSING"), u"d"), u"d");
}

TEST(DatabaseObjectXML, TextsReadLongAfterOthersKeepTheirOwnElements)
{
    // Far more texts than the readers keep known, with their blocks' contents read now and again
    // later: each gives its own elements.
    QList<QString> texts;
    QList<QString> blocks;
    // Each text ties its nested LE to its own ID, so a mix-up between texts shows: ID 10 must come
    // with LE 70.
    for (int i = 0; i < 5000; ++i) {
        texts.append(MakeXMLElement(S("ID"), QString::number(i)) +
                     MakeXMLBlock(S("DT"), MakeXMLElement(S("LE"), QString::number(i * 7))));
        // The block's content is kept as a string of its own, to be parsed again long after its
        // parent was read.
        blocks.append(TCRVOwnXMLElements(texts.last()).Raw(S("DT"), QString()));
        // Both lists lose their first entry together, so equal indexes still belong to the same
        // text. This happens 1667 times and leaves 3333 pairs; a freed buffer can come back at the
        // same address with different contents, which would mislead anything that knows texts by
        // address.
        if (i % 3 == 0) { // their memory goes back and comes again
            texts.removeFirst();
            blocks.removeFirst();
        }
    }
    // Steps of 97 take 35 samples spread over the whole list.
    for (qsizetype k = 0; k < texts.size(); k += 97) {
        const TCRVOwnXMLElements own(texts[k]);
        // After the removals the index no longer equals the number written, so the ID is read from
        // the text: the first one left has ID 1667 and LE 11669.
        const int id = own.RawView(S("ID"), u"-1").toInt();
        EXPECT_EQ(TCRVOwnXMLElements(blocks[k]).Raw(S("LE"), QString()), QString::number(id * 7));
        EXPECT_EQ(TCRVOwnXMLElements(own.Raw(S("DT"), QString())).Raw(S("LE"), QString()),
                  QString::number(id * 7));
    }
}

TEST(DatabaseObjectProperties, ValuesSupportAndPosition)
{
    TTestModel model;
    TCRVEntity* a = model.Add(S("A"));
    TCRVEntity* b = model.Add(S("B"));
    TCRVEntity* c = model.Add(S("C"));
    TCRVAttribute* col = TTestModel::AddAttribute(a, S("col"));

    // Property names ignore case: what is set as schemaname is read as SchemaName.
    b->SetPropertyValue(S("schemaname"), S("sales"));
    b->SetPropertyValue(S("Comment"), S("c"));
    b->SetPropertyValue(S("Note"), S("n"));
    EXPECT_EQ(b->GetPropertyValue(S("SchemaName")), S("sales"));
    EXPECT_EQ(b->GetPropertyValue(S("Comment")), S("c"));
    EXPECT_EQ(b->GetPropertyValue(S("Note")), S("n"));
    // Derived values come through the same call as stored ones; this one joins the schema set
    // above with the name.
    EXPECT_EQ(b->GetPropertyValue(S("GetNonQuotedQualifiedName")), S("sales.B"));
    EXPECT_EQ(b->GetPropertyValue(S("PhysObjectDesc")), S("table"));
    EXPECT_EQ(col->GetPropertyValue(S("PhysObjectDesc")), S("column"));
    EXPECT_EQ(col->GetPropertyValue(S("OwnerName")), S("A"));
    // A table has no owner to name and gives an empty text, while a column gives its table.
    EXPECT_EQ(a->GetPropertyValue(S("OwnerName")), S(""));

    EXPECT_EQ(c->GetPropertyValue(S("Pos")), S("2"));
    // Positions outside the list are clamped: -4 becomes 0, and 99 becomes 2, the last index of
    // three objects.
    c->SetPropertyValue(S("Pos"), S("-4"));
    EXPECT_EQ(model.Dictionary.IndexOf(c), 0);
    c->SetPropertyValue(S("Pos"), S("99"));
    EXPECT_EQ(model.Dictionary.IndexOf(c), 2);
    // Text that is no integer raises an error; it is neither clamped nor read as 0.
    EXPECT_EQ(Message([&] { c->SetPropertyValue(S("Pos"), S("x")); }), S("'x' is not a valid integer value"));
    EXPECT_EQ(col->GetPropertyValue(S("Pos")), S("0"));

    // The answer is 0 while the target has schemas and 2 once enableschemas is off. An object
    // without a target also answers 2.
    EXPECT_EQ(a->GetPropertySupport(S("SchemaName")), 0);
    model.Settings().enableschemas = false;
    EXPECT_EQ(a->GetPropertySupport(S("SchemaName")), 2);
    TCRVEntity loose(nullptr);
    EXPECT_EQ(loose.GetPropertySupport(S("SchemaName")), 2);
}

TEST(DatabaseObjectCopy, AssignTakesFieldsButNeverControls)
{
    TTestModel model;
    TCRVEntity* source = model.Add(S("S"));
    source->Schema = S("x");
    source->Comment = S("c");
    source->Note = S("n");
    source->ScriptState = 2;
    source->CommentState = 2;
    source->CompareChanged = true;
    source->InsertedBeforeExisting = true;
    source->DateModified = S("d");
    // One null entry makes the source list non-empty, so the empty list expected in the target
    // shows that Assign passed it over, not that there was nothing to copy.
    source->Controls.Edit().append(nullptr);
    TCRVEntity target(&model.Dictionary);
    target.Assign(*source, true);
    EXPECT_EQ(target.GetName(), S("S"));
    EXPECT_EQ(target.Schema, S("x"));
    EXPECT_EQ(target.Comment, S("c"));
    EXPECT_EQ(target.Note, S("n"));
    EXPECT_EQ(target.ScriptState, 2);
    EXPECT_EQ(target.CommentState, 2);
    EXPECT_TRUE(target.CompareChanged);
    EXPECT_TRUE(target.InsertedBeforeExisting);
    EXPECT_EQ(target.DateModified, S("d"));
    EXPECT_TRUE(target.Controls.isEmpty());
}

TEST(CodeObjects, CodeElementLineBreaksAndSupport)
{
    TTestModel model;
    TCRVEntity* e = model.Add(S("E"));
    TCRVCodeObject* trigger = TTestModel::AddTrigger(e);
    // Holds a lone \n and a lone \r. Writing keeps both as they are, GetCode gives \r\n for each
    // once the text has been read back, and Assign copies the field unchanged.
    trigger->Code = S("a\nb\rc");
    const QString xml = trigger->WriteXML();
    EXPECT_TRUE(xml.endsWith(MakeXMLElement(S("CODE"), S("a\nb\rc"))));
    TTestTrigger back(e);
    back.ReadXML(xml);
    EXPECT_EQ(back.GetCode(), S("a\r\nb\r\nc"));
    EXPECT_EQ(back.GetPropertyValue(S("code")), S("a\r\nb\r\nc"));
    back.SetPropertyValue(S("Code"), S("x"));
    EXPECT_EQ(back.Code, S("x"));
    EXPECT_EQ(back.GetPropertySupport(S("Comment")), 2);
    TTestTrigger copy(e);
    copy.Assign(*trigger, false);
    EXPECT_EQ(copy.Code, S("a\nb\rc"));
}

TEST(DatabaseObjectsList, LookupsByQualifiedNameKindAndSchema)
{
    TTestModel model;
    TCRVEntity* orders = model.Add(S("Orders"));
    // Table and view share a name, and their schemas differ in case alone. This separates the
    // lookups that ignore case from the exact match by schema.
    orders->Schema = S("DBO");
    TTestView* view = model.Add<TTestView>(S("Orders"));
    view->Schema = S("dbo");
    TCRVEntity* plain = model.Add(S("Plain"));

    // Delimiters and case are ignored, so both objects called Orders fit; the earlier one in the
    // list is returned.
    EXPECT_EQ(model.Dictionary.FindByQualifiedName(S("[dbo].[orders]")), orders);
    EXPECT_EQ(model.Dictionary.FindByQualifiedName(S("plain")), plain);
    EXPECT_EQ(model.Dictionary.FindByQualifiedName(S("x.plain")), nullptr);
    // The second argument is the object to leave out of the comparison. The view still clashes
    // with the table, while Plain would clash with nothing but itself.
    EXPECT_FALSE(model.Dictionary.IsQualifiedNameUnique(S("dbo.ORDERS"), view));
    EXPECT_TRUE(model.Dictionary.IsQualifiedNameUnique(S("Plain"), plain));
    EXPECT_EQ(model.Dictionary.FindByKindAndName(okView, S("ORDERS")), view);
    EXPECT_EQ(model.Dictionary.FindByKindAndName(okSequence, S("ORDERS")), nullptr);

    QList<TCRVDatabaseObject*> found;
    model.Dictionary.CollectOfKind(okEntity, found);
    EXPECT_EQ(found, (QList<TCRVDatabaseObject*>{orders, plain}));
    found.clear();
    model.Dictionary.CollectBySchema(S("dbo"), found); // exact: DBO is another schema
    EXPECT_EQ(found, QList<TCRVDatabaseObject*>{view});
    QStringList names;
    model.Dictionary.AddNamesOfKindTo(okView, names);
    EXPECT_EQ(names, QStringList{S("Orders")});
    names.clear();
    model.Dictionary.AddNamesWithSchemaTo(names);
    EXPECT_EQ(names, (QStringList{S("Orders (DBO)"), S("Orders (dbo)"), S("Plain")}));

    // Same identifier and exactly the same class.
    TCRVEntity probe(nullptr);
    // The probe belongs to no list and has no name, so the identifier and the class alone decide
    // the match.
    probe.SetID(plain->ID());
    EXPECT_EQ(model.Dictionary.FindMatchingObject(&probe), plain);
    TTestView otherClass(nullptr);
    otherClass.SetID(plain->ID());
    EXPECT_EQ(model.Dictionary.FindMatchingObject(&otherClass), nullptr);
}

TEST(DatabaseObjectsList, DuplicatesSortingAndUniqueness)
{
    TTestModel model;
    TCRVEntity* b1 = model.Add(S("b"));
    TCRVEntity* a1 = model.Add(S("A"));
    TCRVEntity* b2 = model.Add(S("B"));
    TCRVEntity* c = model.Add(S("c"));
    TCRVEntity* a2 = model.Add(S("a"));
    TCRVEntity* b3 = model.Add(S("b"));
    QList<TCRVNamedObject*> duplicates;
    model.Dictionary.CollectDuplicateNames(duplicates);
    // Each repeated name puts the later object first and then its earlier partner, unless that one
    // is already listed: B brings in the first b, a brings in A, and the last b comes alone.
    EXPECT_EQ(duplicates, (QList<TCRVNamedObject*>{b2, b1, a2, a1, b3}));

    TMessages m;
    model.Dictionary.CheckQualifiedNamesUnique(S("Name"), m.Handler());
    // Every member of a group once, the first one when the second is met.
    EXPECT_EQ(m.Senders, (QList<TCRVObject*>{b1, b2, a1, a2, b3}));
    EXPECT_EQ(m.Texts.value(0), S("Name \"B\" is not unique."));

    c->Schema = S("0");
    model.Dictionary.SortByQualifiedName();
    // "0.C" sorts first; among equal keys the last one is taken first.
    EXPECT_EQ(model.Dictionary.Items(), (QList<TCRVNamedObject*>{c, a2, a1, b3, b1, b2}));
}

} // namespace
