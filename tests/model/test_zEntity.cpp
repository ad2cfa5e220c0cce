/*
 * Exercises an entity together with its attributes, indexes, triggers and constraints: the names
 * and IDs given to children, events, repairs after deletions, key order, DML texts, XML, saved
 * editing state and copies. Each test builds its own TTestModel, gets entities from Add and fills
 * them through helpers such as AddAttribute. BuildFullEntity supplies a richly filled entity to
 * the round-trip, restore and copy tests, which compare whole WriteXML texts. Literal IDs depend
 * on the order in which children are added, and positions passed to GetAttribute on the order of
 * the types table, so a line inserted into a setup shifts later expectations.
 */
#include "tests/model/ModelObjectsTestSupport.h"

#include "foundation/zXMLUtils.h"

#include <gtest/gtest.h>

using namespace ModelTest;

namespace {

// Names come in list order, so comparing the result checks the position of each attribute as well
// as its presence.
QStringList AttributeNames(const TCRVEntity* E)
{
    QStringList names;
    E->Attributes.AddNamesTo(names);
    return names;
}

TEST(Entity, DefaultNamesAndIdentifiersOfChildren)
{
    TTestModel model;
    TCRVEntity* orders = model.Add(S("Orders"));
    EXPECT_EQ(orders->ObjectKind, okEntity);
    // With an empty name each attribute gets a default one, and the three take the IDs 2, 3 and 4.
    for (int i = 0; i < 3; ++i)
        TTestModel::AddAttribute(orders, QString());
    EXPECT_EQ(AttributeNames(orders), (QStringList{S("Attribute_1"), S("Attribute_2"), S("Attribute_3")}));
    // Removes Attribute_2, whose ID was 3. The next default name fills the gap in the numbering,
    // while the ID counter goes on from 4 to 5: names are used again, IDs are not.
    orders->Attributes.DeleteObject(orders->GetAttribute(1));
    TCRVAttribute* again = TTestModel::AddAttribute(orders, QString());
    EXPECT_EQ(again->GetName(), S("Attribute_2"));
    EXPECT_EQ(again->ID(), 5); // a list hands out 2 first

    TCRVCodeObject* trigger = TTestModel::AddTrigger(orders);
    // The default trigger name is built from the entity's name and a number, so it depends on the
    // entity being named before the trigger is added.
    EXPECT_EQ(trigger->GetName(), S("Trg_Orders1"));
    EXPECT_EQ(trigger->Code, S("CREATE TRIGGER %triggername%\r\n"));
    EXPECT_EQ(TTestModel::AddTrigger(orders)->GetName(), S("Trg_Orders2"));
    TCRVConstraint* constraint = orders->AddConstraintOfType(ctUnique, clTable);
    EXPECT_EQ(constraint->Name(), S("TabCon_1"));
    EXPECT_EQ(constraint->ConstraintType, ctUnique);
    EXPECT_EQ(constraint->ConstraintLevel, clTable);
    // The lists count their IDs separately: the first constraint gets 2 although the attributes
    // have already reached 5.
    EXPECT_EQ(constraint->ID(), 2);

    EXPECT_EQ(orders->ListForChildClass(again), &orders->Attributes);
    EXPECT_EQ(orders->ListForChildClass(trigger), &orders->Triggers);
    EXPECT_EQ(orders->ListForChildClass(constraint), &orders->Constraints);
    // An entity is no child of an entity, so there is no list for it and the answer is null rather
    // than some default list.
    EXPECT_EQ(orders->ListForChildClass(orders), nullptr);
    // The derived lists only refer to constraints that others own.
    EXPECT_FALSE(orders->AllConstraints.OwnsObjects());
    EXPECT_FALSE(orders->ForeignKeyConstraints.OwnsObjects());
    EXPECT_TRUE(orders->Constraints.OwnsObjects());
    // Adding a child of a class without a list has to raise. Only the presence of a text is
    // checked, not its wording.
    EXPECT_FALSE(Message([&] { orders->AddChildObject(ClassOf<TCRVEntity>(), true); }).isEmpty());

    // The name length of the target cuts the base.
    model.Settings().maxtriggernamelength = 5;
    // Five characters are allowed in all, so Trg_Orders shrinks to Trg_ to leave room for the
    // number. Counting starts at 1 again because no trigger is called Trg_1 yet.
    EXPECT_EQ(TTestModel::AddTrigger(orders)->GetName(), S("Trg_1"));
}

// Follows one attribute from adding to deletion and checks which of the entity's handlers fire.
// OnChange is only counted, while the others also record the object they were given, so that a
// child's event can be told from the entity's own.
TEST(Entity, ChildEventsReachTheEntity)
{
    TTestModel model;
    TCRVEntity* e = model.Add(S("E"));
    int changes = 0;
    QList<TCRVObject*> renamed;
    QList<TCRVNamedObject*> added, deleted;
    e->OnChange = [&](TCRVObject*) { ++changes; };
    e->OnNameChange = [&](TCRVObject* Sender) { renamed.append(Sender); };
    e->OnChildAdded = [&](TCRVNamedObject* Child) { added.append(Child); };
    e->OnChildDeleted = [&](TCRVNamedObject* Child) { deleted.append(Child); };
    TCRVAttribute* a = TTestModel::AddAttribute(e, QString());
    EXPECT_EQ(added, QList<TCRVNamedObject*>{a});
    EXPECT_EQ(changes, 1);
    // A child's rename reaches the entity's handler with the child as Sender, and it counts as a
    // change of the entity too, from 1 to 2.
    a->SetName(S("Renamed"));
    EXPECT_EQ(renamed, QList<TCRVObject*>{a});
    EXPECT_EQ(changes, 2);
    // The abbreviation is announced as a name change with the entity itself as Sender, but not
    // through OnChange, so the count stays at 2.
    e->SetAbbreviation(S("E1"));
    EXPECT_EQ(renamed.last(), e);
    EXPECT_EQ(changes, 2);
    e->Attributes.DeleteObject(a);
    // The deleted attribute is compared by its address only. Nothing may be read through the
    // pointer after the delete.
    EXPECT_EQ(deleted, QList<TCRVNamedObject*>{a});
    EXPECT_EQ(changes, 3);
}

// Attributes are referred to by ID from the key, the constraints and the index columns. Deleting
// one must clear all these references, and must drop a constraint that can't stand without it.
TEST(Entity, DeletingAnAttributeRepairsKeyIndexesAndConstraints)
{
    TTestModel model;
    TCRVEntity* t = model.Add(S("T"));
    TCRVAttribute* a = TTestModel::AddAttribute(t, S("a"));
    TCRVAttribute* b = TTestModel::AddAttribute(t, S("b"));
    TCRVAttribute* c = TTestModel::AddAttribute(t, S("c"));
    t->AddToPrimaryKey(a);
    t->AddToPrimaryKey(b);
    // Three constraints that use a in different ways: as the only column, as one of two, and in a
    // column-level check that also names c. Only the second may survive the deletion of a.
    TCRVConstraint* onlyA = t->AddConstraintOfType(ctUnique, clTable);
    onlyA->AttributeIDs.AddAttribute(a);
    TCRVConstraint* aAndC = t->AddConstraintOfType(ctUnique, clTable);
    aAndC->AttributeIDs.AddAttribute(a);
    aAndC->AttributeIDs.AddAttribute(c);
    TCRVConstraint* column = t->AddConstraintOfType(ctCheck, clColumn);
    column->AttributeIDs.AddAttribute(a);
    column->AttributeIDs.AddAttribute(c);
    TCRVIndex* index = TTestModel::AddIndex(t, S("IX"));
    index->AddColumn(a, QString());
    index->AddColumn(c, QString());
    // Editing starts only after a and b have joined the key, so those two steps leave no trace in
    // KeyChangeList.
    t->SetEditing(true);
    // Taking b out and putting it back are two changes to the key, yet b must stand in
    // KeyChangeList only once.
    t->RemoveFromPrimaryKey(b);
    t->AddToPrimaryKey(b);
    EXPECT_EQ(t->KeyChangeList, QList<TCRVAttribute*>{b});

    t->Attributes.DeleteObject(a);
    EXPECT_EQ(t->PKConstraint->AttributeIDs, QStringList{QString::number(b->ID())});
    EXPECT_EQ(t->Constraints.Count(), 1); // the only column of one, and the column-level one, went
    EXPECT_EQ(t->GetConstraint(0), aAndC);
    EXPECT_EQ(aAndC->AttributeIDs, QStringList{QString::number(c->ID())});
    // ASSERT stops the test here if the index lost both columns or kept both, since the next line
    // relies on column 0 being the one left.
    ASSERT_EQ(index->ColumnCount(), 1);
    EXPECT_EQ(index->GetColumn(0)->AttributeID, c->ID());

    // b is still noted in KeyChangeList. The deletion has to take it out there as well, or the
    // list would keep a pointer to an attribute that has left the entity.
    t->Attributes.DeleteObject(b);
    EXPECT_TRUE(t->KeyChangeList.isEmpty());
    EXPECT_TRUE(t->PKConstraint->AttributeIDs.isEmpty());
}

TEST(Entity, PrimaryKeyOrderAndPosition)
{
    TTestModel model;
    TCRVEntity* t = model.Add(S("T"));
    TCRVAttribute* a = TTestModel::AddAttribute(t, S("A"));
    TTestModel::AddAttribute(t, S("B"));
    TCRVAttribute* c = TTestModel::AddAttribute(t, S("C"));
    // An entity without key attributes counts as having them on top.
    EXPECT_TRUE(t->PrimaryKeyAttributesOnTop());
    t->AddToPrimaryKey(c);
    t->AddToPrimaryKey(a);
    // Adding A a second time must change nothing. The key is then read as A, C: it follows the
    // order of the attributes, not the order in which they joined the key.
    t->AddToPrimaryKey(a);
    QList<TCRVAttribute*> key;
    t->GetPrimaryKeyAttributes(key);
    EXPECT_EQ(key, (QList<TCRVAttribute*>{a, c}));
    // B stands between the two key attributes, at positions 0 and 2, so the key is not in one
    // block at the top.
    EXPECT_FALSE(t->PrimaryKeyAttributesOnTop());
    EXPECT_TRUE(t->KeyChangeList.isEmpty()); // not editing
    EXPECT_EQ(t->GetPropertyValue(S("PKAttributes")), S("A, C"));
    EXPECT_EQ(t->GetPropertyValue(S("NumAttributes")), S("3"));

    // Moves C from position 2 to 1, which gives A, C, B and closes the gap.
    t->Attributes.Move(2, 1);
    t->SortPrimaryKeyAttributeIDs();
    EXPECT_TRUE(t->PrimaryKeyAttributesOnTop());
    // No attribute has the ID 99. Sorting drops such an entry, so the two real ones are left.
    t->PKConstraint->AttributeIDs.append(S("99"));
    t->SortPrimaryKeyAttributeIDs();
    EXPECT_EQ(t->PKConstraint->AttributeIDs.size(), 2);
}

TEST(Entity, SortAttributesByKeyKind)
{
    TTestModel model;
    TCRVEntity* t = model.Add(S("T"));
    TCRVAttribute* a = TTestModel::AddAttribute(t, S("a"));
    a->SetNotNull(true);
    TCRVAttribute* b = TTestModel::AddAttribute(t, S("b"));
    b->SetPrimaryKey(true);
    // The letters give the order of the groups: P for key attributes, R for NOT NULL ones. The
    // result tells whether anything moved, hence true for a, b turning into b, a and false for the
    // second call.
    EXPECT_TRUE(t->SortAttributesByKeyKind(S("PR")));
    EXPECT_EQ(AttributeNames(t), (QStringList{S("b"), S("a")}));
    EXPECT_FALSE(t->SortAttributesByKeyKind(S("PR")));

    // With many attributes a late key attribute still comes first, then the NOT NULL ones,
    // each group in its former order.
    TCRVEntity* wide = model.Add(S("W"));
    // Eight attributes, c0 to c7, of which c1 and c4 are NOT NULL. With c7 as the key the groups
    // become c7, then c1 and c4, then the other five as they stood.
    for (int i = 0; i < 8; ++i) {
        TCRVAttribute* x = TTestModel::AddAttribute(wide, S("c%1").arg(i));
        if (i == 1 || i == 4)
            x->SetNotNull(true);
    }
    wide->GetAttribute(7)->SetPrimaryKey(true);
    // Asks c7 to give up NOT NULL, so that its first place rests on the key alone.
    wide->GetAttribute(7)->SetNotNull(false);
    wide->SortAttributesByKeyKind(S("PR"));
    EXPECT_EQ(AttributeNames(wide),
              (QStringList{S("c7"), S("c1"), S("c4"), S("c0"), S("c2"), S("c3"), S("c5"), S("c6")}));
    // "R" first: NOT NULL attributes before the key.
    wide->SortAttributesByKeyKind(S("RP"));
    // The sort before left c7 in front of c1 and c4. Were it counted among the NOT NULL attributes
    // it would stay there, so third place shows that it belongs to the key group.
    EXPECT_EQ(AttributeNames(wide).mid(0, 3), (QStringList{S("c1"), S("c4"), S("c7")}));
}

TEST(Entity, DMLStatementTexts)
{
    TTestModel model;
    TCRVEntity* t = model.Add(S("T"));
    TTestModel::AddAttribute(t, S("a"));
    TTestModel::AddAttribute(t, S("b"));
    // With both delimiters empty the names are written bare. They are set to brackets further down
    // to show where they go.
    model.Settings().DELIMITERDMLBEGIN.clear();
    model.Settings().DELIMITERDMLEND.clear();
    EXPECT_EQ(t->GetDMLStatementText(2),
              S("UPDATE T\r\nSET\r\n    a = :a,\r\n    b = :b\r\nWHERE <condition>"));
    EXPECT_EQ(t->GetDMLStatementText(0), S("SELECT\r\n    a,\r\n    b\r\nFROM T"));
    model.Settings().DELIMITERDMLBEGIN = S("[");
    model.Settings().DELIMITERDMLEND = S("]");
    // The delimiters also enclose the parameter names, behind the colon: column [a] gets the
    // parameter :[a].
    EXPECT_EQ(t->GetDMLStatementText(1),
              S("INSERT INTO [T]\r\n(\r\n    [a],\r\n    [b]\r\n)VALUES\r\n(\r\n    :[a],\r\n    :[b]\r\n)"));
    // The kinds run from 0 to 2, for SELECT, INSERT and UPDATE. Another number gives an empty
    // text, not an error.
    EXPECT_EQ(t->GetDMLStatementText(3), S(""));
    // The prefix goes in front of the opening delimiter, and each column starts with its own line
    // break, the first one included.
    EXPECT_EQ(t->GetDelimitedColumnList(S("x.")), S("\r\nx.[a],\r\nx.[b]"));
    TCRVEntity* empty = model.Add(S("Empty"));
    // Without columns the prefix must not be left standing alone.
    EXPECT_EQ(empty->GetDelimitedColumnList(S("x")), S(""));
}

TEST(Entity, CopyAttributeAndPackages)
{
    TTestModel model;
    TCRVEntity* t = model.Add(S("T"));
    TCRVAttribute* price = TTestModel::AddAttribute(t, S("Price"), S("NUMERIC"));
    price->DataType->SetPrecision(2);
    price->SetNotNull(true);
    price->PackageName = S("Money");
    // Item 0 differs from the -1 expected in the copy, so the test can see that the link to the
    // package was really cleared.
    price->PackageItem = 0;
    TCRVAttribute* copy = t->CopyAttribute(price);
    // The copy takes the source's name with the first free number behind it: Price1, and Price2
    // for the next copy.
    EXPECT_EQ(copy->GetName(), S("Price1"));
    EXPECT_NE(copy->ID(), price->ID());
    // The copied NOT NULL rule must name the copy's own ID. With the source's ID it would describe
    // the wrong column.
    EXPECT_EQ(copy->NotNullRule->AttributeIDs, QStringList{QString::number(copy->ID())});
    EXPECT_EQ(copy->DataType->Precision, 2);
    EXPECT_TRUE(copy->IsNotNull());
    EXPECT_TRUE(copy->PackageName.isEmpty());
    EXPECT_EQ(copy->PackageItem, -1);
    EXPECT_EQ(t->CopyAttribute(price)->GetName(), S("Price2"));

    TTestModel::AddAttribute(t, S("Cost"))->PackageName = S("Money");
    // Package names are compared with regard to case, so this attribute stays out. Neither copy of
    // Price carries a package, which leaves Price and Cost.
    TTestModel::AddAttribute(t, S("Other"))->PackageName = S("money");
    QList<TCRVAttribute*> linked;
    t->CollectPackageAttributes(S("Money"), linked);
    EXPECT_EQ(linked.size(), 2);
    EXPECT_EQ(t->GetPackageAttributeNames(S("Money")), S("Price, Cost"));

    EXPECT_FALSE(t->HasAutonumberAttribute());
    // The type alone makes this an autonumber column; SetAutoNumber is not called.
    TTestModel::AddAttribute(t, S("Serial"), S("SERIAL"));
    EXPECT_TRUE(t->HasAutonumberAttribute());
}

TEST(Entity, PropertiesAndSupport)
{
    TTestModel model;
    TCRVEntity* t = model.Add(S("T"));
    t->SetPropertyValue(S("TableOptions"), S("TABLESPACE x"));
    t->SetPropertyValue(S("BeginTableScript"), S("-- begin"));
    t->SetPropertyValue(S("EndTableScript"), S("-- end"));
    t->SetPropertyValue(S("PKConstraintOptions"), S("USING INDEX"));
    // Property names are found whatever their case.
    EXPECT_EQ(t->GetPropertyValue(S("tableoptions")), S("TABLESPACE x"));
    EXPECT_EQ(t->GetPropertyValue(S("BeginTableScript")), S("-- begin"));
    EXPECT_EQ(t->GetPropertyValue(S("EndTableScript")), S("-- end"));
    EXPECT_EQ(t->GetPropertyValue(S("PKConstraintOptions")), S("USING INDEX"));
    t->PKConstraint->SetNameTemplate(S("PK_T"));
    EXPECT_EQ(t->GetPropertyValue(S("PKConstraintName")), S("")); // no key attributes
    // The template was set before, but the name of the key shows only once the key has an
    // attribute.
    t->AddToPrimaryKey(TTestModel::AddAttribute(t, S("id")));
    EXPECT_EQ(t->GetPropertyValue(S("PKConstraintName")), S("PK_T"));
    EXPECT_EQ(t->GetPropertySupport(S("Comment")), 0);
    // Support for a property depends on the target's settings: the same question gives 0 before
    // and 2 after comments on tables are switched off.
    model.Settings().enabletablecomments = false;
    EXPECT_EQ(t->GetPropertySupport(S("Comment")), 2);
    // An SQL keyword as the object name raises nothing here.
    EXPECT_EQ(Message([&] { t->ValidateName(S("ObjectName"), S("select")); }), S(""));
}

// An entity with attributes of every data type of the test target, rules and table constraints
// of every kind, indexes with attribute and expression columns, and triggers.
TCRVEntity* BuildFullEntity(TTestModel& Model)
{
    Model.Settings().simulateautonumber = 2;
    TTestSequence* sequence = Model.Add<TTestSequence>(S("Seq_T"));
    TCRVEntity* t = Model.Add(S("Full"));
    t->Schema = S("app");
    // Quotes, ampersand and angle brackets have to be escaped in XML. If writing and reading
    // treated them differently, the round trip would no longer give the same bytes.
    t->Comment = S("All \"kinds\" & <more>");
    t->Note = S("note");
    t->DateModified = S("2025-01-02 03:04");
    t->SetAbbreviation(S("FL"));
    t->BeginTableScript = S("-- before\r\n-- table");
    t->EndTableScript = S("-- after");
    t->TableOptions = S("WITH (fillfactor=70)");
    t->ToDo = S("check");
    t->Labels = QStringList{S("one"), S("two")};
    // This property bears the tag name of a child attribute on purpose. A reader that took up ATTR
    // wherever it occurs would make an attribute of it.
    t->ExtraProperties.SetValue(S("ATTR"), S("not an attribute"));
    t->ExtraProperties.SetValue(S("ep_Owner"), S("sales"));

    // Each row gives a type and the settings to try with it. The rows become attributes at the
    // same positions, which the code below and several tests use as numbers: 0 is INTEGER, 3
    // NUMERIC, 7 VARCHAR, 8 CHAR, 10 DATE and 14 ENUM. New rows belong at the end, and the
    // expected count of 19 has to follow.
    const struct
    {
        const char* type;
        std::function<void(TCRVDataType&)> set;
    } types[] = {
        {"INTEGER",
         [](TCRVDataType& T) {
             T.SetAutoNumber(true);
             T.SetSeed(100);
             T.SetIncrement(10);
         }},
        {"SMALLINT", [](TCRVDataType&) {}},
        {"BIGINT", [](TCRVDataType& T) { T.SetAutoNumber(true); }},
        {"NUMERIC",
         [](TCRVDataType& T) {
             T.SetLength(S("12"));
             T.SetPrecision(3);
         }},
        {"TINYINT",
         [](TCRVDataType& T) {
             T.SetLength(S("3"));
             T.SetUnsigned(true);
             T.SetZeroFill(true);
         }},
        {"FLOAT", [](TCRVDataType& T) { T.SetLength(S("24")); }},
        {"DOUBLE PRECISION", [](TCRVDataType&) {}},
        {"VARCHAR",
         [](TCRVDataType& T) {
             T.SetLength(S("MAX"));
             T.SetCharacterSet(S("UTF8"));
             T.SetCollation(S("C"));
         }},
        {"CHAR",
         [](TCRVDataType& T) {
             T.SetLength(S("2"));
             T.SetAllowZeroLength(true);
         }},
        {"TEXT", [](TCRVDataType&) {}},
        {"DATE", [](TCRVDataType&) {}},
        {"TIMESTAMP", [](TCRVDataType& T) { T.SetLength(S("3")); }},
        {"BLOB",
         [](TCRVDataType& T) {
             T.SetSubType(S("1"));
             T.SetSegmentSize(S("80"));
         }},
        {"SERIAL", [](TCRVDataType&) {}},
        {"ENUM", [](TCRVDataType& T) { T.SetItems(S("'a','b & c','<d>'")); }},
        {"BOOLEAN", [](TCRVDataType&) {}},
        {"INTARRAY",
         [](TCRVDataType& T) {
             T.SetArrayOptions(S("[10]"));
             T.SetDataTypeOptions(S("STORAGE x"));
         }},
        {"XMLDOC", [](TCRVDataType&) {}},
        {"COMPUTED", [](TCRVDataType& T) { T.SetExpression(S("a + b")); }},
    };
    // The names come from the types with spaces replaced, such as c_DOUBLE_PRECISION. The check
    // and index texts below mention c_NUMERIC and c_TEXT literally.
    for (const auto& type : types) {
        TCRVAttribute* a =
            TTestModel::AddAttribute(t, S("c_") + S(type.type).replace(u' ', u'_'), S(type.type));
        type.set(*a->DataType);
    }
    TCRVAttribute* id = t->GetAttribute(0);
    id->SetPrimaryKey(true);
    id->SetSequenceID(sequence->ID()); // numbered through a trigger of the entity
    id->Comment = S("key");
    // The key thus consists of attributes 0 and 8, which don't stand next to each other.
    TCRVAttribute* code = t->GetAttribute(8);
    code->SetPrimaryKey(true);
    code->NotNullRule->SetNameTemplate(S("NN_CODE"));
    code->NotNullRule->ConstraintOptions = S("DEFERRABLE");
    TCRVAttribute* amount = t->GetAttribute(3);
    amount->SetCheckValue(S("VALUE >= 0"));
    amount->CheckRule->SetNameTemplate(S("CK_AMOUNT"));
    amount->SetDefaultValue(S("0"));
    amount->DefaultRule->SetNameTemplate(S("DF_AMOUNT"));
    amount->Collate = S("und");
    amount->AttributeOptions = S("SPARSE");
    amount->DateModified = S("2025-01-01 00:00");
    TCRVAttribute* text = t->GetAttribute(7);
    text->SetDefaultValue(S("'n/a'"));
    text->SimulateAutoNumber = true;
    text->AutoNumberDefault = true;
    text->PackageName = S("Texts");
    text->PackageItem = 1;
    // The same trap as the entity's ATTR property, one level down: a property of an attribute that
    // is named like the element of an index.
    text->ExtraProperties.SetValue(S("INDEX"), S("not an index"));

    t->PKConstraint->SetNameTemplate(S("PK_FULL"));
    t->PKConstraint->PKClustering = S("CLUSTERED");
    TCRVConstraint* unique = t->AddConstraintOfType(ctUnique, clTable);
    unique->SetNameTemplate(S("UQ_FULL"));
    unique->ConstraintOptions = S("DEFERRABLE");
    unique->AttributeIDs.AddAttribute(t->GetAttribute(7));
    unique->AttributeIDs.AddAttribute(t->GetAttribute(10));
    TCRVConstraint* check = t->AddConstraintOfType(ctCheck, clTable);
    check->SetNameTemplate(S("CK_FULL"));
    // The comparison signs make this text need escaping too.
    check->Value = S("c_NUMERIC < 1000 AND c_TEXT <> ''");
    check->AttributeIDs.AddAttribute(t->GetAttribute(3));

    TCRVIndex* byText = TTestModel::AddIndex(t, S("IX_TEXT"));
    byText->AddColumn(text, QString())->ColumnSortOption = S("DESC");
    byText->AddColumn(t->GetAttribute(10), QString());
    byText->IndexOptions = S("WHERE c_TEXT IS NOT NULL");
    TCRVIndex* byExpression = TTestModel::AddIndex(t, S("IX_LOWER"));
    byExpression->IndexType = S("UNIQUE");
    // A column without an attribute holds an expression, so it has no attribute ID that could be
    // followed.
    byExpression->AddColumn(nullptr, S("lower(c_TEXT)"));
    // No relationship is created here. The number is a mark that has to survive the XML and must
    // not be taken over by a copied index.
    byExpression->RelationshipID = 7;
    byExpression->AutoIndexType = 1;

    TCRVCodeObject* audit = TTestModel::AddTrigger(t);
    audit->SetName(S("Audit"));
    audit->Code = S("CREATE TRIGGER Audit AFTER UPDATE ON Full\r\nFOR EACH ROW EXECUTE PROCEDURE audit()");
    audit->Comment = S("keeps history");
    return t;
}

// Writes, reads and writes again, twice over. The second pass shows that an entity built by
// reading can itself be the source of an equal text.
TEST(EntityXML, FullRoundTripGivesTheSameBytes)
{
    TTestModel model;
    TCRVEntity* full = BuildFullEntity(model);
    const QString first = full->WriteXML();

    // Stands outside the model's own entities and only uses its dictionary. As it is declared
    // after the model it is destroyed first, while the dictionary still exists.
    TCRVEntity back(&model.Dictionary);
    back.ReadXML(first);
    const QString second = back.WriteXML();
    EXPECT_EQ(second, first);

    TCRVEntity again(&model.Dictionary);
    again.ReadXML(second);
    EXPECT_EQ(again.WriteXML(), first);

    EXPECT_EQ(back.Attributes.Count(), 19);
    EXPECT_EQ(back.Indexes.Count(), 2);
    EXPECT_EQ(back.Triggers.Count(), 2); // the numbering trigger and Audit
    EXPECT_EQ(back.Constraints.Count(), 2);
    EXPECT_EQ(back.PKConstraint->AttributeIDs, full->PKConstraint->AttributeIDs);
    EXPECT_EQ(back.ExtraProperties.GetValue(S("ATTR")), S("not an attribute"));
    EXPECT_EQ(back.GetAttribute(7)->ExtraProperties.GetValue(S("INDEX")), S("not an index"));
    EXPECT_TRUE(back.GetAttribute(0)->GetAutoNumberTrigger());
    EXPECT_EQ(back.GetAttribute(0)->GetValidSequenceID(), full->GetAttribute(0)->SequenceID);
    // Length 12 and precision 3, as set in the types table, combined into the type text.
    EXPECT_EQ(back.GetAttribute(3)->GetDataTypeText(), S("NUMERIC(12,3)"));
    EXPECT_EQ(back.GetAttribute(14)->DataType->RareTexts().Items, S("'a','b & c','<d>'"));
    EXPECT_EQ(back.Abbreviation, S("FL"));
    // The counters are compared besides the children, since the next child's ID comes from them.
    EXPECT_EQ(back.Attributes.LastID, full->Attributes.LastID);
    EXPECT_EQ(back.Triggers.LastID, full->Triggers.LastID);

    // The element order of the entity's own part.
    const QStringList order{S("<NAME>"),        S("<ID>"),        S("<TODO>"),       S("<POSNR>"),
                            S("<EXTRAPROPS>"),  S("<LABELS>"),    S("<SCHEMA>"),     S("<DESC>"),
                            S("<NOTE>"),        S("<DATEMOD>"),   S("<ABBR>"),       S("<BEGINTABLESCR>"),
                            S("<ENDTABLESCR>"), S("<TABOPT>"),    S("<ATTRLASTID>"), S("<IDXLASTID>"),
                            S("<TRGLASTID>"),   S("<CONLASTID>"), S("<PKCON>"),      S("<ATTRIBUTES>"),
                            S("<INDEXES>"),     S("<TRIGGERS>"),  S("<CONSTRAINTS>")};
    // Starting at -1 lets the first tag stand at position 0. A missing tag also gives -1, which is
    // never greater than the last position, so it fails like one out of order.
    qsizetype at = -1;
    for (const QString& tag : order) {
        const qsizetype p = first.indexOf(tag);
        EXPECT_GT(p, at) << tag.toStdString();
        at = p;
    }
}

TEST(EntityXML, EmptyListsCountersAndOlderFiles)
{
    TTestModel model;
    TCRVEntity* t = model.Add(S("T"));
    QString xml = t->WriteXML();
    // A new entity has its four counters at 1 and writes the ATTRIBUTES block even when empty.
    // Nothing stands between the counters and that block, and nothing follows it: the key,
    // indexes, triggers and constraints are left out while they are empty.
    EXPECT_TRUE(xml.endsWith(MakeXMLElement(S("ATTRLASTID"), S("1")) +
                             MakeXMLElement(S("IDXLASTID"), S("1")) + MakeXMLElement(S("TRGLASTID"), S("1")) +
                             MakeXMLElement(S("CONLASTID"), S("1")) +
                             MakeXMLBlock(S("ATTRIBUTES"), QString())));

    // Counters missing (an old file): each comes from the highest ID read.
    TTestModel::AddAttribute(t, S("a"))->SetID(12);
    TTestModel::AddIndex(t, S("IX"))->SetID(4);
    xml = t->WriteXML();
    QString old;
    // Each pass strips one tag from the result of the pass before. The comma operator keeps both
    // steps inside the loop, which has no braces.
    for (const char* tag : {"ATTRLASTID", "IDXLASTID", "TRGLASTID", "CONLASTID"})
        RemoveXMLElements(S(tag), xml, old), xml = old;
    TCRVEntity back(&model.Dictionary);
    back.ReadXML(old);
    EXPECT_EQ(back.Attributes.LastID, 12);
    EXPECT_EQ(back.Indexes.LastID, 4);
    // No trigger or constraint was read, so these counters fall back to 1, the value of a new
    // list.
    EXPECT_EQ(back.Triggers.LastID, 1);
    EXPECT_EQ(back.Constraints.LastID, 1);

    // A counter that is there but is no number raises an error; it is not treated like a missing
    // one.
    EXPECT_EQ(Message([&] { back.ReadXML(MakeXMLElement(S("IDXLASTID"), S("many"))); }),
              S("'many' is not a valid integer value"));
}

TEST(EntityXML, ChildrenComeOnlyFromTheEntitysOwnBlocks)
{
    TTestModel model;
    TCRVEntity* t = model.Add(S("T"));
    const QString attr =
        MakeXMLBlock(S("ATTR"), MakeXMLElement(S("NAME"), S("a")) + MakeXMLElement(S("ID"), S("2")));
    const QString second =
        MakeXMLBlock(S("ATTR"), MakeXMLElement(S("NAME"), S("b")) + MakeXMLElement(S("ID"), S("3")));
    // An empty element in the middle does not end the list; an ATTR outside the block, or in
    // the user properties, is no child.
    t->ReadXML(MakeXMLElement(S("NAME"), S("T")) +
               MakeXMLBlock(S("EXTRAPROPS"), MakeXMLElement(S("ATTR"), S("x"))) + attr +
               MakeXMLBlock(S("ATTRIBUTES"), attr + MakeXMLElement(S("ATTR"), QString()) + second));
    // The element for a stands both outside and inside the block but is read once, and b after the
    // empty element is still reached.
    EXPECT_EQ(AttributeNames(t), (QStringList{S("a"), S("b")}));
    // The text holds no counter, so the highest ID read, 3, becomes the last one.
    EXPECT_EQ(t->Attributes.LastID, 3);
    EXPECT_EQ(t->ExtraProperties.Count(), 1);
}

TEST(EntityXML, LoadFromXMLReplacesTheChildrenUnlessTheTextIsTheSame)
{
    TTestModel model;
    TCRVEntity* t = model.Add(S("T"));
    TTestModel::AddAttribute(t, S("a"));
    int changes = 0, deletions = 0;
    t->OnChange = [&](TCRVObject*) { ++changes; };
    t->OnChildDeleted = [&](TCRVNamedObject*) { ++deletions; };
    // Loading the entity's own text must not rebuild the children, since that would fire events
    // and replace objects others may point to.
    t->LoadFromXML(t->WriteXML());
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(deletions, 0);

    // A second model makes the source fully separate. Its x and y get the IDs 2 and 3, which is
    // why the loaded key reads 3.
    TTestModel other;
    TCRVEntity* source = other.Add(S("T"));
    TTestModel::AddAttribute(source, S("x"));
    TTestModel::AddAttribute(source, S("y"));
    source->AddToPrimaryKey(source->GetAttribute(1));
    t->LoadFromXML(source->WriteXML());
    EXPECT_EQ(AttributeNames(t), (QStringList{S("x"), S("y")}));
    // Only the old attribute a is deleted. How often OnChange fires during the load is left open;
    // once is enough.
    EXPECT_EQ(deletions, 1);
    EXPECT_GE(changes, 1);
    EXPECT_EQ(t->PKConstraint->AttributeIDs, QStringList{S("3")});
    // Reading a key is no edit by the user, so it leaves nothing in KeyChangeList.
    EXPECT_TRUE(t->KeyChangeList.isEmpty());
}

TEST(EntityEditing, RestoreBringsBackTheSavedChildren)
{
    TTestModel model;
    TCRVEntity* full = BuildFullEntity(model);
    const QString before = full->WriteXML();
    full->SetEditing(true);
    full->SaveChildrenState();
    // Slot 1 of the saved counters belongs to the attributes.
    EXPECT_EQ(full->SavedLastIDs[1], full->Attributes.LastID);

    TTestModel::AddAttribute(full, S("added"));
    TTestModel::AddTrigger(full);
    // Attribute 3 is the only one listed in the constraint CK_FULL, which therefore goes along
    // with it. Restoring has to bring back both.
    full->Attributes.DeleteObject(full->GetAttribute(3));
    full->RemoveFromPrimaryKey(full->GetAttribute(0));
    full->RestoreChildrenState();
    // The text includes the counters, so the IDs used up by the added attribute and trigger have
    // to be given back as well.
    EXPECT_EQ(full->WriteXML(), before);
    EXPECT_TRUE(full->SavedState.isEmpty());
    EXPECT_TRUE(full->KeyChangeList.isEmpty());

    // Nothing changed: nothing is deleted or read again.
    int deletions = 0;
    // Set only now, so that deletions made by the restore above don't count.
    full->OnChildDeleted = [&](TCRVNamedObject*) { ++deletions; };
    full->SaveChildrenState();
    full->RestoreChildrenState();
    EXPECT_EQ(deletions, 0);
    EXPECT_EQ(full->WriteXML(), before);
}

TEST(EntityCopy, AssignAppendsCopiesOfTheChildren)
{
    TTestModel model;
    TCRVEntity* full = BuildFullEntity(model);
    TCRVEntity copy(&model.Dictionary);
    copy.Assign(*full, true);
    EXPECT_EQ(copy.Abbreviation, S("FL"));
    EXPECT_NE(copy.GetAttribute(0), full->GetAttribute(0));
    // The children must belong to the copy, and its index columns must lead to its own attributes.
    // A reference back into the source would dangle once that is gone.
    EXPECT_EQ(copy.GetAttribute(0)->Owner, &copy);
    EXPECT_EQ(copy.GetIndex(0)->GetColumn(0)->GetAttribute(), copy.GetAttribute(7));
    // An index copy keeps its own relationship and automatic-index type.
    EXPECT_EQ(copy.GetIndex(1)->RelationshipID, 0);
    // Sets the two values that a copy doesn't take over, after which the texts must agree in
    // everything else, IDs and counters included.
    copy.GetIndex(1)->RelationshipID = 7;
    copy.GetIndex(1)->AutoIndexType = 1;
    EXPECT_EQ(copy.WriteXML(), full->WriteXML());

    // The copy appends: children already there stay.
    copy.Assign(*full, false);
    // 19 attributes from the first call and 19 from the second.
    EXPECT_EQ(copy.Attributes.Count(), 2 * full->Attributes.Count());
}

} // namespace
