/*
 * Runs the relationship finder over an imported Chinook database and over small models built in
 * memory, and compares its proposals with fixed texts. A model reaches the finder through
 * DataDictionary, FindCandidates fills Candidates, and CreateChosenRelationships turns the checked
 * candidates into relationships of that model. The dialog test takes the same steps through the
 * form's grid and buttons. FindCandidates has to run before the proposals are read or the grid is
 * filled, and again once the model has changed, because Candidates holds the result of the last
 * search.
 */
#include "editors/frmSmartRelationshipFinder.h"
#include "editors/zSmartRelationshipFinder.h"

#include "model/zAttribute.h"
#include "model/zDataDictionary.h"
#include "model/zDatatype.h"
#include "model/zDefinitionFiles.h"
#include "model/zEntity.h"
#include "model/zIndex.h"
#include "model/zRelationship.h"

#include "reveng/zImportDatabase.h"

#include "tests/reveng/SQLiteImport.h"
#include "tests/support/TestSupport.h"

#include <QLabel>
#include <QPushButton>
#include <QTableWidget>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Writes a candidate as parent(key columns)->child(columns), so that a failed comparison shows the
// names. The lines keep the finder's order; the tests sort them first and so do not depend on it.
QStringList Proposals(TCRVSmartRelationshipFinder& Finder)
{
    QStringList lines;
    for (const auto& c : Finder.Candidates)
        lines.append(u"%1(%2)->%3(%4)"_s.arg(c->GetParentEntity()->GetName(), c->GetParentAttributeNames(),
                                             c->GetChildEntity()->GetName(), c->GetChildAttributeNames()));
    return lines;
}

struct TModel
{
    TCRVDataDictionary Model;
    TModel() { Model.SetTargetDBMS(u"sqlite"_s); }
    // The first KeyColumns columns become the primary key: 0 makes a table without a key, 2 a key
    // of two columns. Columns take Type, except that a name starting with c_ gets VARCHAR, which
    // gives a test a column whose name fits a key but whose type does not.
    TCRVEntity* Table(const QString& Name, const QStringList& Columns, int KeyColumns = 1,
                      const QString& Type = u"INTEGER"_s)
    {
        auto* entity = Model.AddNew<TCRVEntity>();
        entity->SetName(Name);
        for (int i = 0; i < Columns.size(); ++i) {
            auto* a = static_cast<TCRVAttribute*>(entity->AddChildObject(ClassOf<TCRVAttribute>(), false));
            a->SetName(Columns[i]);
            a->GetDataType()->SetListName(Columns[i].startsWith(u"c_"_s) ? u"VARCHAR"_s : Type);
            if (i < KeyColumns)
                entity->AddToPrimaryKey(a);
        }
        return entity;
    }
};

} // namespace

// The Chinook database imported without its foreign keys: the finder proposes every one whose
// column is named after its parent's key; the two keys of Employee (ReportsTo, SupportRepId)
// follow no naming rule.
TEST(SmartRelationshipFinder, ProposesTheForeignKeysOfAModelWithoutRelationships)
{
    SetDefinitionsFolder(TarvikTest::SourceDir() + u"/definitions"_s);
    // The import works on a copy in a temporary folder, so the fixture stays as it is.
    const QString file = TarvikTest::NewTempDir() + u"/chinook.sqlite"_s;
    TarvikTest::WriteBytes(
        file, TarvikTest::ReadBytes(TarvikTest::FixturesDir() + u"/chinook/Chinook_Sqlite.sqlite"_s));
    TCRVDataDictionary model;
    model.SetTargetDBMS(u"sqlite"_s);
    TCRVSettingsList parameters;
    parameters.SetValue(u"DATABASEFILE"_s, file);
    TCRVSettingsList options;
    options.SetValue(u"RevEngRelationships"_s, u"0"_s);
    QStringList log;
    InstallImportCore();
    ASSERT_EQ(ImportDatabaseIntoModel(&model, parameters, &options, nullptr, nullptr, &log), 0);
    // The finder leaves out what is already joined, so the proposals below mean something only if
    // the import brought no relationships.
    QList<TCRVRelationship*> none;
    model.GetRelationships(none);
    ASSERT_TRUE(none.isEmpty());

    TCRVSmartRelationshipFinder finder;
    finder.DataDictionary = &model;
    finder.FindCandidates();
    QStringList proposals = Proposals(finder);
    proposals.sort();
    EXPECT_EQ(proposals.join(u"\n"_s).toStdString(), "Album(AlbumId)->Track(AlbumId)\n"
                                                     "Artist(ArtistId)->Album(ArtistId)\n"
                                                     "Customer(CustomerId)->Invoice(CustomerId)\n"
                                                     "Genre(GenreId)->Track(GenreId)\n"
                                                     "Invoice(InvoiceId)->InvoiceLine(InvoiceId)\n"
                                                     "MediaType(MediaTypeId)->Track(MediaTypeId)\n"
                                                     "Playlist(PlaylistId)->PlaylistTrack(PlaylistId)\n"
                                                     "Track(TrackId)->InvoiceLine(TrackId)\n"
                                                     "Track(TrackId)->PlaylistTrack(TrackId)");

    // Only the proposals with Track as the child are chosen: those from Album, Genre and
    // MediaType, three of the nine.
    for (const auto& c : finder.Candidates)
        c->Checked = c->GetChildEntity()->GetName() == u"Track"_s;
    finder.CreateChosenRelationships(u"FK_%parent%_%child%"_s, QString());
    QList<TCRVRelationship*> made;
    model.GetRelationships(made);
    ASSERT_EQ(made.size(), 3);
    for (TCRVRelationship* r : made) {
        EXPECT_EQ(r->GetChildEntity()->GetName(), u"Track"_s);
        // A pair holds the ids of its two columns, one looked up in the child and one in the
        // parent. Equal names on both sides show that the right columns were joined.
        ASSERT_EQ(r->PairCount(), 1);
        EXPECT_EQ(r->FindChildAttribute(r->GetPair(0)->ForeignKeyID)->GetName(),
                  r->FindParentAttribute(r->GetPair(0)->KeyID)->GetName());
    }
    // What is joined now is proposed no more, in either direction.
    finder.FindCandidates();
    // Nine proposals less the three relationships just made leave six.
    EXPECT_EQ(finder.Candidates.size(), 6u);
}

TEST(SmartRelationshipFinder, TheNamingRulesAndWhatIsNeverProposed)
{
    TModel m;
    TCRVEntity* customers = m.Table(u"CUSTOMERS"_s, {u"ID"_s, u"NAME"_s});
    TCRVEntity* orders = m.Table(u"ORDERS"_s, {u"ORDERID"_s, u"CUSTOMERID"_s, u"ORDERDATE"_s, u"DESC"_s});
    TCRVEntity* notes = m.Table(u"NOTES"_s, {u"NOTEID"_s, u"c_CUSTOMERID"_s});
    TCRVEntity* loose = m.Table(u"LOOSE"_s, {u"CUSTOMERID"_s}, 0);
    // A two-column key whose columns would both match one child column.
    TCRVEntity* pair = m.Table(u"PAIRKEY"_s, {u"PAIRKEYA"_s, u"PAIRKEYB"_s}, 2);
    TCRVEntity* pairChild = m.Table(u"PAIRCHILD"_s, {u"ID2"_s, u"PAIRKEY"_s}, 1);
    // Another with an index that covers the matching column: one proposal.
    TCRVEntity* indexed = m.Table(u"INDEXED"_s, {u"IXID"_s, u"CUSTOMERSID"_s});
    auto* index = static_cast<TCRVIndex*>(indexed->AddChildObject(ClassOf<TCRVIndex>(), true));
    index->AddColumn(static_cast<TCRVAttribute*>(indexed->Attributes.FindByName(u"CUSTOMERSID"_s)),
                     QString());
    Q_UNUSED(orders);
    Q_UNUSED(notes);
    Q_UNUSED(loose);
    Q_UNUSED(pair);
    Q_UNUSED(pairChild);
    Q_UNUSED(customers);

    TCRVSmartRelationshipFinder finder;
    finder.DataDictionary = &m.Model;
    finder.FindCandidates();
    QStringList proposals = Proposals(finder);
    proposals.sort();
    // CUSTOMERID by rule 6 (CUSTOMERS without its S, ending in ID) also in a table without a key;
    // not the character column of NOTES, not ORDERDATE or DESC, not PAIRKEY twice.
    EXPECT_EQ(proposals,
              (QStringList{u"CUSTOMERS(ID)->INDEXED(CUSTOMERSID)"_s, u"CUSTOMERS(ID)->LOOSE(CUSTOMERID)"_s,
                           u"CUSTOMERS(ID)->ORDERS(CUSTOMERID)"_s}));
    // Two empty lists are no match, although they hold nothing that differs.
    EXPECT_FALSE(AttributeListsMatch({}, {}));
}

// The dialog: the grid shows every candidate, a press on the last cell ticks it, Continue
// creates what is ticked and Cancel nothing.
TEST(SmartRelationshipFinder, TheDialogCreatesTheTickedProposalsOnContinueOnly)
{
    // Each run builds its own model, so a relationship made by one cannot count in the other.
    for (const bool proceed : {false, true}) {
        TModel m;
        m.Table(u"CUSTOMERS"_s, {u"ID"_s});
        m.Table(u"ORDERS"_s, {u"ORDERID"_s, u"CUSTOMERID"_s});
        m.Table(u"INVOICES"_s, {u"INVOICEID"_s, u"CUSTOMERID"_s});
        TFormSmartRelationshipFinder form;
        form.Finder.DataDictionary = &m.Model;
        form.Finder.FindCandidates();
        form.FillGrid();
        ASSERT_EQ(form.sgRelationships->rowCount(), 2);
        EXPECT_EQ(form.pNumber->text(), u"2 potential relationships found."_s);
        EXPECT_EQ(form.sgRelationships->item(0, 2)->text(), u"ORDERS"_s);
        // Column 4 is the last cell and ticks the row of ORDERS. The press on column 0 must leave
        // the second row unticked, so Continue makes one relationship and not two.
        emit form.sgRelationships->cellClicked(0, 4);
        emit form.sgRelationships->cellClicked(1, 0);
        (proceed ? form.bContinue : form.bCancel)->click();
        // The form itself only collects the ticks. The relationships are made here from its
        // finder, and only when the form ended as accepted.
        if (form.result() == QDialog::Accepted)
            form.Finder.CreateChosenRelationships(QString(), QString());
        QList<TCRVRelationship*> made;
        m.Model.GetRelationships(made);
        ASSERT_EQ(made.size(), proceed ? 1 : 0);
        if (proceed)
            EXPECT_EQ(made[0]->GetChildEntity()->GetName(), u"ORDERS"_s);
    }
}
