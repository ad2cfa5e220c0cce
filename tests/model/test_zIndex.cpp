/*
 * Checks how an index behaves inside a model: its default codes, its columns, the repairs made by
 * the model check, its XML form and copying. A column rests either on an attribute, found through
 * its ID, or on an expression, with -1 as attribute ID, and many expectations turn on that
 * difference. The code lists in the model settings decide which values an index may take, so
 * several tests change them first. Each test builds its own model, which keeps such changes from
 * reaching the next one.
 */
#include "tests/model/ModelObjectsTestSupport.h"

#include "foundation/zXMLUtils.h"

#include <gtest/gtest.h>

using namespace ModelTest;

namespace {

// A table T with two integer columns and an index that has no columns yet. The members are
// initialised in the order they are declared and each uses an earlier one, so Model must stay
// first and T must stay before A, B and Index.
struct TIndexCase
{
    TTestModel Model;
    TCRVEntity* T = Model.Add(S("T"));
    TCRVAttribute* A = TTestModel::AddAttribute(T, S("a"), S("INTEGER"));
    TCRVAttribute* B = TTestModel::AddAttribute(T, S("b"), S("INTEGER"));
    TCRVIndex* Index = TTestModel::AddIndex(T, S("IX_T"));
};

TEST(Index, NewIndexTakesTheFirstCodes)
{
    TIndexCase c;
    EXPECT_EQ(c.Index->ObjectKind, okIndex);
    EXPECT_TRUE(c.Index->UsesNameTemplate);
    EXPECT_EQ(c.Index->GetName(), S("IX_T"));
    EXPECT_EQ(c.Index->GetQualifiedName(), S("T.IX_T"));
    EXPECT_TRUE(c.Index->IndexType.isEmpty()); // ";UNIQUE" starts with the empty code
    // The codes are read when an index is created. The existing index keeps its empty type, and
    // only the second one picks up the new first codes.
    c.Model.Settings().idxtypecodes.Codes = QStringList{S("UNIQUE"), S("BITMAP")};
    c.Model.Settings().idxclustering.Codes = QStringList{S("CLUSTERED")};
    TCRVIndex* second = TTestModel::AddIndex(c.T, S("IX2"));
    EXPECT_EQ(second->IndexType, S("UNIQUE"));
    EXPECT_EQ(second->Clustering, S("CLUSTERED"));
    EXPECT_TRUE(second->CaseProp.isEmpty());
    EXPECT_EQ(second->ID(), c.Index->ID() + 1);
}

TEST(Index, ColumnsTextsAndLookups)
{
    TIndexCase c;
    // AddColumn takes an attribute with an empty text, or nullptr with an expression. The second
    // form is used for "lower(b)" below.
    TCRVIndexColumn* a = c.Index->AddColumn(c.A, QString());
    a->ColumnSortOption = S("DESC");
    c.Index->AddColumn(c.B, QString());
    // The two arguments are set around the attribute name, and the sort option follows outside
    // them. The IndexColumns property gives the same list without quotes.
    EXPECT_EQ(c.Index->GetColumnsText(S("["), S("]")), S("[a] DESC, [b]"));
    EXPECT_EQ(c.Index->GetPropertyValue(S("IndexColumns")), S("a DESC, b"));
    TCRVIndexColumn* e = c.Index->AddColumn(nullptr, S("lower(b)"));
    EXPECT_TRUE(e->IsExpression);
    EXPECT_EQ(e->AttributeID, -1);
    EXPECT_EQ(e->GetName(), S("lower(b)"));
    // An expression goes into DDL as written. Quoting it like the attribute name on the next line
    // would turn it into a column name.
    EXPECT_EQ(e->GetDDLQualifiedName(), S("lower(b)"));
    EXPECT_EQ(a->GetDDLQualifiedName(), S("\"a\""));
    EXPECT_EQ(a->GetAttribute(), c.A);
    EXPECT_TRUE(c.Index->HasExpressionColumn());
    EXPECT_EQ(c.Index->IndexOfAttributeID(c.B->ID()), 1);
    EXPECT_EQ(c.Index->IndexOfAttributeID(99), -1);
    QList<TCRVAttribute*> attributes;
    c.Index->GetColumnAttributes(attributes);
    // The expression column is left out here, whereas the ID list below has an empty string in its
    // place. Positions in the ID list therefore match the index columns, and positions in this
    // list need not. The ID list is also emptied first, as the lost "x" shows.
    EXPECT_EQ(attributes, (QList<TCRVAttribute*>{c.A, c.B}));
    QStringList ids{S("x")};
    c.Index->GetColumnAttributeIDs(ids);
    EXPECT_EQ(ids, (QStringList{QString::number(c.A->ID()), QString::number(c.B->ID()), QString()}));

    EXPECT_EQ(a->GetPropertyValue(S("indexcolumn")), S("a"));
    EXPECT_EQ(a->GetPropertySupport(S("indexcolumn")), 1);
    EXPECT_EQ(e->GetPropertySupport(S("indexcolumn")), 0);
    // The name of an attribute column comes from its attribute, so writing it has no effect and
    // support is reported as 1. For an expression column support is 0 and the same property
    // replaces the expression.
    a->SetPropertyValue(S("indexcolumn"), S("ignored"));
    e->SetPropertyValue(S("indexcolumn"), S("upper(b)"));
    e->SetPropertyValue(S("indexcolumnsortoption"), S("ASC"));
    EXPECT_TRUE(a->ColumnExpression.isEmpty());
    EXPECT_EQ(e->GetPropertyValue(S("indexcolumn")), S("upper(b)"));
    EXPECT_EQ(e->ColumnSortOption, S("ASC"));

    c.Index->DeleteColumn(e);
    EXPECT_FALSE(c.Index->HasExpressionColumn());
}

TEST(Index, PrimaryKeyMatch)
{
    TIndexCase c;
    EXPECT_FALSE(c.Index->MatchesPrimaryKey()); // no key, no columns
    c.T->AddToPrimaryKey(c.A);
    EXPECT_FALSE(c.Index->MatchesPrimaryKey());
    // One key column and the same index column match. Adding b afterwards breaks the match, since
    // the index then has more columns than the key.
    c.Index->AddColumn(c.A, QString());
    EXPECT_TRUE(c.Index->MatchesPrimaryKey());
    c.Index->AddColumn(c.B, QString());
    EXPECT_FALSE(c.Index->MatchesPrimaryKey());
}

TEST(Index, DeletingAnAttributeRemovesEachOfItsColumns)
{
    TIndexCase c;
    c.Index->AddColumn(c.A, QString());
    c.Index->AddColumn(c.B, QString());
    c.Index->AddColumn(c.A, QString());
    // The columns are a, b, a at this point. Both entries for a must go, or the index would keep
    // an ID that no attribute has.
    c.T->Attributes.DeleteObject(c.A);
    ASSERT_EQ(c.Index->ColumnCount(), 1);
    EXPECT_EQ(c.Index->GetColumn(0)->GetName(), S("b"));

    // RemoveAttributeColumn itself drops the last column on the attribute only.
    c.Index->AddColumn(c.B, QString());
    // Both columns are on b now, so the sort option is the mark that tells them apart. The
    // survivor has none and is thus the first one.
    c.Index->GetColumn(1)->ColumnSortOption = S("DESC");
    c.Index->RemoveAttributeColumn(c.B);
    ASSERT_EQ(c.Index->ColumnCount(), 1);
    EXPECT_TRUE(c.Index->GetColumn(0)->ColumnSortOption.isEmpty());
}

TEST(Index, ModelCheckRepairs)
{
    TIndexCase c;
    // Switching expressions off makes the check delete the only column, and that in turn brings up
    // the message about an index without columns.
    c.Model.Settings().enableindexexpressions = false;
    c.Index->AddColumn(nullptr, S("lower(b)"));
    c.Index->IndexSortOption = S("SIDEWAYS");
    c.Index->IndexType = S("HASH");
    TMessages m;
    EXPECT_TRUE(c.Index->CheckObject(false, m.Handler()));
    EXPECT_EQ(m.Texts,
              (QStringList{S("Index expressions (\"lower(b)\") not supported. Index expression column will "
                             "be deleted."),
                           S("Index has no columns defined."), S("Unknown index type in index.")}));
    EXPECT_EQ(c.Index->ColumnCount(), 0);
    EXPECT_TRUE(c.Index->IndexSortOption.isEmpty()); // the first code of ";ASC;DESC", without a message
    EXPECT_TRUE(c.Index->IndexType.isEmpty());

    // Starts with an empty list, so that the comparison below sees the messages of the second
    // check alone.
    m = TMessages();
    TCRVIndexColumn* stale = c.Index->AddColumn(c.A, QString());
    // No attribute has the ID 77. The check removes this column and keeps the one on b, so one
    // column remains.
    stale->AttributeID = 77;
    c.Index->AddColumn(c.B, QString());
    // Codes are compared without regard to case, and a value that matches keeps its own spelling.
    c.Index->IndexType = S("unique");
    // A reserved word as name is reported but, unlike an unknown type, leads to no message about a
    // removal.
    c.Index->SetNameTemplate(S("order"));
    c.Index->CheckObject(false, m.Handler());
    EXPECT_EQ(
        m.Texts,
        (QStringList{S("Index name \"order\" contains a reserved word."),
                     S("Unknown attribute with id \"77\" used in index. Attribute removed from index.")}));
    EXPECT_EQ(c.Index->ColumnCount(), 1);
    EXPECT_EQ(c.Index->IndexType, S("unique"));
}

TEST(Index, PropertiesAndSupport)
{
    TIndexCase c;
    // Property names work in any case: "indexoptions" is written here and "IndexOptions" read
    // back. Setting the name template changes the index name as well.
    c.Index->SetPropertyValue(S("IndexType"), S("UNIQUE"));
    c.Index->SetPropertyValue(S("indexoptions"), S("WITH x"));
    c.Index->SetPropertyValue(S("NameTemplate"), S("IX_New"));
    EXPECT_EQ(c.Index->GetPropertyValue(S("IndexType")), S("UNIQUE"));
    EXPECT_EQ(c.Index->GetPropertyValue(S("IndexOptions")), S("WITH x"));
    EXPECT_EQ(c.Index->GetPropertyValue(S("IndexName")), S("IX_New"));
    EXPECT_EQ(c.Index->GetPropertyValue(S("NameTemplate")), S("IX_New"));
    EXPECT_EQ(c.Index->GetPropertySupport(S("IndexName")), 1);
    // Support is 2 while the target has no codes for the property. Once the case codes are filled
    // below, it falls to 0.
    EXPECT_EQ(c.Index->GetPropertySupport(S("CaseProp")), 2);
    EXPECT_EQ(c.Index->GetPropertySupport(S("Compression")), 2);
    EXPECT_EQ(c.Index->GetPropertySupport(S("IndexType")), 0);
    c.Model.Settings().idxcasecodes.Codes = QStringList{S("UPPER")};
    EXPECT_EQ(c.Index->GetPropertySupport(S("CaseProp")), 0);

    TIndexCase other;
    TTestModel::AddIndex(other.T, S("IX_T2"));
    // The comparison with the other index names ignores case, so "ix_t2" collides with IX_T2.
    // Message gives the error text, or an empty string when the name passes.
    EXPECT_EQ(Message([&] { other.Index->ValidateName(S("ObjectName"), S("ix_t2")); }),
              S("Index name \"ix_t2\" is not unique."));
    EXPECT_EQ(Message([&] { other.Index->ValidateName(S("ObjectName"), S("IX_T3")); }), S(""));
}

TEST(Index, XMLOfTheIndexAndItsColumns)
{
    TIndexCase c;
    c.Index->IndexType = S("UNIQUE");
    c.Index->Clustering = S("CL");
    c.Index->RelationshipID = 4;
    c.Index->AutoIndexType = 2;
    c.Index->AddColumn(c.A, QString())->ColumnSortOption = S("DESC");
    c.Index->AddColumn(nullptr, S("a+b"));
    const QString xml = c.Index->WriteXML();
    QString columns;
    for (int i = 0; i < c.Index->ColumnCount(); ++i)
        columns += c.Index->GetColumn(i)->WriteXMLElement(S("ignored"));
    // Compares the end of the text only, from the index type on. The order of the elements is part
    // of what is checked.
    EXPECT_TRUE(xml.endsWith(MakeXMLElement(S("INDEXTYPE"), S("UNIQUE")) +
                             MakeXMLElement(S("CLUSTERING"), S("CL")) + MakeXMLElement(S("RELID"), S("4")) +
                             MakeXMLElement(S("AUTOIDXTYPE"), S("2")) + MakeXMLBlock(S("IDXCOLS"), columns)));
    // The tag is IDXCOL although the loop passed another name, so the argument has no influence on
    // the column element.
    EXPECT_TRUE(columns.startsWith(S("\r\n<IDXCOL>")));
    EXPECT_TRUE(columns.contains(MakeXMLElement(S("IDXCOLEXP"), S("a+b"))));

    TCRVIndex* back = TTestModel::AddIndex(c.T, QString());
    back->ReadXML(xml);
    // Writing again after reading must give the same text, which shows that the values in it
    // survive the round trip, the order of the columns included.
    EXPECT_EQ(back->WriteXML(), xml);
    ASSERT_EQ(back->ColumnCount(), 2);
    EXPECT_TRUE(back->GetColumn(1)->IsExpression);
    EXPECT_FALSE(back->GetColumn(0)->IsExpression);
    EXPECT_EQ(back->RelationshipID, 4);

    // An empty index still writes its column block.
    TCRVIndex* empty = TTestModel::AddIndex(c.T, S("E"));
    EXPECT_TRUE(empty->WriteXML().endsWith(MakeXMLBlock(S("IDXCOLS"), QString())));
}

TEST(Index, ReadingOlderFormsAndNormalisingCodes)
{
    TIndexCase c;
    // An old index: its name, attribute IDs in place of columns, and an index-wide sort order.
    TCRVIndex* old = TTestModel::AddIndex(c.T, QString());
    TCRVAttributeIDs ids;
    ids.AddAttribute(c.A);
    ids.AddAttribute(c.B);
    // Three repairs meet in one read: the IDs of a and b become two columns, ASC moves from the
    // index to both of them, and HASH is dropped because the target does not list it.
    old->ReadXML(MakeXMLElement(S("NAME"), S("IX_OLD")) + MakeXMLElement(S("INDEXSORTOPTION"), S("ASC")) +
                 MakeXMLElement(S("INDEXTYPE"), S("HASH")) + ids.GetXML());
    EXPECT_EQ(old->NameTemplate(), S("IX_OLD"));
    EXPECT_EQ(old->GetName(), S("IX_OLD"));
    ASSERT_EQ(old->ColumnCount(), 2);
    EXPECT_EQ(old->GetColumn(1)->GetAttribute(), c.B);
    // The target orders per column: the columns take the order, the index loses it.
    EXPECT_TRUE(old->IndexSortOption.isEmpty());
    EXPECT_EQ(old->GetColumn(0)->ColumnSortOption, S("ASC"));
    EXPECT_EQ(old->GetColumn(1)->ColumnSortOption, S("ASC"));
    EXPECT_TRUE(old->IndexType.isEmpty()); // not a code of the target

    // A column that cannot be read is skipped; the others stay.
    TCRVIndex* partly = TTestModel::AddIndex(c.T, QString());
    // "x" is no number, so the first column is passed over and the second, with ID 2, becomes
    // column 0.
    partly->ReadXML(
        MakeXMLElement(S("NAMETEMPLATE"), S("P")) +
        MakeXMLBlock(S("IDXCOLS"), MakeXMLBlock(S("IDXCOL"), MakeXMLElement(S("IDXCOLATTRID"), S("x"))) +
                                       MakeXMLBlock(S("IDXCOL"), MakeXMLElement(S("IDXCOLATTRID"), S("2")))));
    ASSERT_EQ(partly->ColumnCount(), 1);
    EXPECT_EQ(partly->GetColumn(0)->AttributeID, 2);
    EXPECT_EQ(partly->NameTemplate(), S("P"));
    // Reading replaces the columns that are there. If it added to them, there would be two now.
    partly->ReadXML(partly->WriteXML());
    EXPECT_EQ(partly->ColumnCount(), 1);
    // An unreadable number in an element of the index itself is not skipped like a bad column: it
    // raises an error with this text.
    EXPECT_EQ(Message([&] { partly->ReadXML(MakeXMLElement(S("RELID"), S("?"))); }),
              S("'?' is not a valid integer value"));
}

TEST(Index, AssignCopiesColumnsButNotTheRelationship)
{
    TIndexCase c;
    c.Index->KeyKind = ikAlternateKey;
    c.Index->IndexType = S("UNIQUE");
    c.Index->IndexOptions = S("o");
    c.Index->RelationshipID = 8;
    c.Index->AddColumn(c.A, QString())->ColumnSortOption = S("DESC");
    TCRVIndex* copy = TTestModel::AddIndex(c.T, S("C"));
    // The copy gets a column of its own first, to show that Assign replaces columns and does not
    // add to them.
    copy->AddColumn(c.B, QString());
    copy->RelationshipID = 3;
    copy->AutoIndexType = 1;
    copy->Assign(*c.Index, false);
    EXPECT_EQ(copy->KeyKind, ikAlternateKey);
    EXPECT_EQ(copy->IndexType, S("UNIQUE"));
    EXPECT_EQ(copy->IndexOptions, S("o"));
    // The relationship ID stays 3 although the source has 8, and the automatic index type stays 1.
    // Both belong to the index that is assigned to, not to the definition being copied.
    EXPECT_EQ(copy->RelationshipID, 3);
    EXPECT_EQ(copy->AutoIndexType, 1);
    ASSERT_EQ(copy->ColumnCount(), 1);
    EXPECT_EQ(copy->GetColumn(0)->AttributeID, c.A->ID());
    EXPECT_EQ(copy->GetColumn(0)->ColumnSortOption, S("DESC"));
    // The copied column must point to its new index. If it still pointed to the source, lookups
    // through it would end in the wrong object.
    EXPECT_EQ(copy->GetColumn(0)->GetIndex(), copy);
}

} // namespace
