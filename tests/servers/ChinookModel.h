/*
 * Builds a complete data model from constant tables of names, so that tests can work with a
 * realistic schema on any target. ChinookTables and ChinookReferences hold the plain data;
 * ChinookModel makes the entities with their columns and keys first, then one relationship and one
 * index per reference. The whole model is built as SQLite and converted to the requested target as
 * the last change. Names link the lists together, so a renamed column has to be changed in the
 * keys and references as well.
 */
#pragma once

// The Chinook sample database as a model: its tables, keys, foreign keys and their indexes.

#include "model/zAttribute.h"
#include "model/zDataDictionary.h"
#include "model/zDatatype.h"
#include "model/zEntity.h"
#include "model/zIndex.h"
#include "model/zRelationship.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>

#include <memory>

namespace ChinookSample {

using namespace Qt::StringLiterals;

// The tables of tests/fixtures/chinook/Chinook_Sqlite.sql, on the SQLite target.
struct TChinookColumn
{
    const char* Name;
    const char* Type;
    // Kept as text because it is passed on as text; an empty string means that the type gets no
    // length.
    const char* Length;
    bool NotNull;
};
// Each name in Key must also appear in Columns, since ChinookModel looks it up there and uses the
// result without a check.
struct TChinookTable
{
    const char* Name;
    QList<TChinookColumn> Columns;
    QList<const char*> Key;
};
// Column belongs to the child. The parent's column is not stored, because ChinookModel takes the
// first primary key column of the parent; a parent with a key of several columns would not be
// fully linked.
struct TChinookReference
{
    const char* Child;
    const char* Column;
    const char* Parent;
};

// The list is built on the first call and lives until the program ends, so the returned reference
// can be kept.
inline const QList<TChinookTable>& ChinookTables()
{
    static const QList<TChinookTable> tables = {
        {"Album",
         {{"AlbumId", "INTEGER", "", true},
          {"Title", "NVARCHAR", "160", true},
          {"ArtistId", "INTEGER", "", true}},
         {"AlbumId"}},
        {"Artist", {{"ArtistId", "INTEGER", "", true}, {"Name", "NVARCHAR", "120", false}}, {"ArtistId"}},
        {"Customer",
         {{"CustomerId", "INTEGER", "", true},
          {"FirstName", "NVARCHAR", "40", true},
          {"LastName", "NVARCHAR", "20", true},
          {"Company", "NVARCHAR", "80", false},
          {"Address", "NVARCHAR", "70", false},
          {"City", "NVARCHAR", "40", false},
          {"State", "NVARCHAR", "40", false},
          {"Country", "NVARCHAR", "40", false},
          {"PostalCode", "NVARCHAR", "10", false},
          {"Phone", "NVARCHAR", "24", false},
          {"Fax", "NVARCHAR", "24", false},
          {"Email", "NVARCHAR", "60", true},
          {"SupportRepId", "INTEGER", "", false}},
         {"CustomerId"}},
        {"Employee",
         {{"EmployeeId", "INTEGER", "", true},
          {"LastName", "NVARCHAR", "20", true},
          {"FirstName", "NVARCHAR", "20", true},
          {"Title", "NVARCHAR", "30", false},
          {"ReportsTo", "INTEGER", "", false},
          {"BirthDate", "DATETIME", "", false},
          {"HireDate", "DATETIME", "", false},
          {"Address", "NVARCHAR", "70", false},
          {"City", "NVARCHAR", "40", false},
          {"State", "NVARCHAR", "40", false},
          {"Country", "NVARCHAR", "40", false},
          {"PostalCode", "NVARCHAR", "10", false},
          {"Phone", "NVARCHAR", "24", false},
          {"Fax", "NVARCHAR", "24", false},
          {"Email", "NVARCHAR", "60", false}},
         {"EmployeeId"}},
        {"Genre", {{"GenreId", "INTEGER", "", true}, {"Name", "NVARCHAR", "120", false}}, {"GenreId"}},
        {"Invoice",
         {{"InvoiceId", "INTEGER", "", true},
          {"CustomerId", "INTEGER", "", true},
          {"InvoiceDate", "DATETIME", "", true},
          {"BillingAddress", "NVARCHAR", "70", false},
          {"BillingCity", "NVARCHAR", "40", false},
          {"BillingState", "NVARCHAR", "40", false},
          {"BillingCountry", "NVARCHAR", "40", false},
          {"BillingPostalCode", "NVARCHAR", "10", false},
          {"Total", "NUMERIC", "10", true}},
         {"InvoiceId"}},
        {"InvoiceLine",
         {{"InvoiceLineId", "INTEGER", "", true},
          {"InvoiceId", "INTEGER", "", true},
          {"TrackId", "INTEGER", "", true},
          {"UnitPrice", "NUMERIC", "10", true},
          {"Quantity", "INTEGER", "", true}},
         {"InvoiceLineId"}},
        {"MediaType",
         {{"MediaTypeId", "INTEGER", "", true}, {"Name", "NVARCHAR", "120", false}},
         {"MediaTypeId"}},
        {"Playlist",
         {{"PlaylistId", "INTEGER", "", true}, {"Name", "NVARCHAR", "120", false}},
         {"PlaylistId"}},
        {"PlaylistTrack",
         {{"PlaylistId", "INTEGER", "", true}, {"TrackId", "INTEGER", "", true}},
         {"PlaylistId", "TrackId"}},
        {"Track",
         {{"TrackId", "INTEGER", "", true},
          {"Name", "NVARCHAR", "200", true},
          {"AlbumId", "INTEGER", "", false},
          {"MediaTypeId", "INTEGER", "", true},
          {"GenreId", "INTEGER", "", false},
          {"Composer", "NVARCHAR", "220", false},
          {"Milliseconds", "INTEGER", "", true},
          {"Bytes", "INTEGER", "", false},
          {"UnitPrice", "NUMERIC", "10", true}},
         {"TrackId"}},
    };
    return tables;
}

// Employee refers to itself through ReportsTo, so code that walks these references has to cope
// with a table that is its own parent.
inline const QList<TChinookReference>& ChinookReferences()
{
    static const QList<TChinookReference> references = {
        {"Album", "ArtistId", "Artist"},
        {"Customer", "SupportRepId", "Employee"},
        {"Employee", "ReportsTo", "Employee"},
        {"Invoice", "CustomerId", "Customer"},
        {"InvoiceLine", "InvoiceId", "Invoice"},
        {"InvoiceLine", "TrackId", "Track"},
        {"PlaylistTrack", "PlaylistId", "Playlist"},
        {"PlaylistTrack", "TrackId", "Track"},
        {"Track", "AlbumId", "Album"},
        {"Track", "GenreId", "Genre"},
        {"Track", "MediaTypeId", "MediaType"},
    };
    return references;
}

// The Chinook tables, keys, foreign keys and their indexes, made on SQLite and then moved to
// Target, as a user would who imported the SQLite script.
inline std::unique_ptr<TCRVDataDictionary> ChinookModel(const QString& Target)
{
    auto model = std::make_unique<TCRVDataDictionary>();
    model->SetTargetDBMS(u"sqlite"_s);
    // Both maps hold pointers to objects created through the model. Column names such as Name
    // occur in several tables, so columns are stored under table and column, for example
    // "Track.Name".
    QMap<QString, TCRVEntity*> entities;
    QMap<QString, TCRVAttribute*> columns;
    for (const TChinookTable& t : ChinookTables()) {
        auto* entity = model->AddNew<TCRVEntity>();
        entity->SetName(QString::fromLatin1(t.Name));
        entities.insert(entity->GetName(), entity);
        for (const TChinookColumn& c : t.Columns) {
            auto* a = static_cast<TCRVAttribute*>(entity->AddChildObject(ClassOf<TCRVAttribute>(), false));
            a->SetName(QString::fromLatin1(c.Name));
            a->GetDataType()->SetListName(QString::fromLatin1(c.Type));
            // Leaves the length untouched for types such as INTEGER, whose length here is the
            // empty string.
            if (*c.Length)
                a->GetDataType()->SetLength(QString::fromLatin1(c.Length));
            // Wrapping the type in QByteArray compares the characters, where == on two char
            // pointers would compare addresses. UnitPrice, for example, ends up with length 10 and
            // precision 2.
            if (QByteArray(c.Type) == "NUMERIC")
                a->GetDataType()->SetPrecision(2);
            a->SetNotNull(c.NotNull);
            columns.insert(entity->GetName() + u'.' + a->GetName(), a);
        }
        // Runs after the column loop because the lookup needs all columns of this table in the
        // map.
        for (const char* key : t.Key)
            columns.value(entity->GetName() + u'.' + QString::fromLatin1(key))->SetPrimaryKey(true);
    }
    // References need a second pass, since a child can be listed before its parent: Album comes
    // before Artist, to which it points.
    for (const TChinookReference& r : ChinookReferences()) {
        TCRVEntity* parent = entities.value(QString::fromLatin1(r.Parent));
        TCRVEntity* child = entities.value(QString::fromLatin1(r.Child));
        QList<TCRVAttribute*> key;
        parent->GetPrimaryKeyAttributes(key);
        TCRVAttribute* column = columns.value(child->GetName() + u'.' + QString::fromLatin1(r.Column));
        auto* relationship = model->AddNew<TCRVRelationship>();
        // A foreign key column that is part of the child's own key makes the relationship
        // identifying. PlaylistTrack.TrackId is such a column; Track.AlbumId is not.
        relationship->RelationshipType = column->IsPrimaryKey() ? rtIdentifying : rtNonIdentifying;
        relationship->SetParentObjectID(parent->ID());
        relationship->SetChildObjectID(child->ID());
        // The parent's key column goes first and the child's column second. first() needs a
        // non-empty list, so each parent must have a primary key.
        relationship->AddPair(key.first()->ID(), column->ID());
        // Table and column together keep the names distinct: Album.ArtistId gives FK_AlbumArtistId
        // here and IFK_AlbumArtistId for the index below.
        relationship->FKConstraint->SetNameTemplate(u"FK_"_s + child->GetName() + column->GetName());
        auto* index = static_cast<TCRVIndex*>(child->AddChildObject(ClassOf<TCRVIndex>(), true));
        index->SetNameTemplate(u"IFK_"_s + child->GetName() + column->GetName());
        index->AddColumn(column, QString());
    }
    // The new target is set first, and the conversion is then told which system the model came
    // from. This has to follow the building steps, so that the types and names entered for SQLite
    // are converted too.
    model->SetTargetDBMS(Target);
    model->ChangeTargetDBMS(u"sqlite"_s);
    // Selects every object, including those inside the tables, so a caller gets a model that is
    // ready to be used as a whole.
    model->SelectAllObjectsDeep();
    return model;
}

} // namespace ChinookSample
