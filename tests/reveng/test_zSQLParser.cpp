#include "reveng/zSQLParser.h"

#include "reveng/zImportDatabase.h"

#include "model/zAttribute.h"
#include "model/zCodeObjects.h"
#include "model/zConstraint.h"
#include "model/zDataDictionary.h"
#include "model/zDatatype.h"
#include "model/zDefinitionFiles.h"
#include "model/zDomain.h"
#include "model/zEntity.h"
#include "model/zIndex.h"
#include "model/zRelationship.h"
#include "model/zSequence.h"

#include "foundation/zStringUtils.h"

#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

struct TImport
{
    std::unique_ptr<TCRVDataDictionary> Model = std::make_unique<TCRVDataDictionary>();
    QStringList Log;
    int Errors = 0;
};

TImport ImportFile(const QString& Target, const QString& File, const TCRVSettingsList* Options = nullptr)
{
    InstallImportCore();
    SetDefinitionsFolder(TarvikTest::SourceDir() + u"/definitions"_s);
    TImport result;
    result.Model->SetTargetDBMS(Target);
    result.Errors = ImportSQLFileIntoModel(result.Model.get(), Options, File, nullptr, &result.Log);
    return result;
}

TImport ImportText(const QString& Target, const QString& Script, const TCRVSettingsList* Options = nullptr)
{
    const QString file = TarvikTest::NewTempDir() + u"/script.sql"_s;
    TarvikTest::WriteBytes(file, Script.toUtf8());
    return ImportFile(Target, file, Options);
}

TCRVEntity* Table(const TImport& Import, const QString& Name)
{
    return dynamic_cast<TCRVEntity*>(Import.Model->FindByQualifiedName(Name));
}

TCRVAttribute* Column(const TImport& Import, const QString& TableName, const QString& Name)
{
    TCRVEntity* entity = Table(Import, TableName);
    return entity ? static_cast<TCRVAttribute*>(entity->Attributes.FindByName(Name)) : nullptr;
}

// One line per column: table.column type(length,precision) NN PK default.
QString Describe(const TCRVDataDictionary& Model)
{
    QStringList lines;
    QList<TCRVEntity*> entities;
    Model.GetEntities(entities);
    for (TCRVEntity* entity : entities) {
        for (int i = 0; i < entity->Attributes.Count(); ++i) {
            TCRVAttribute* a = entity->GetAttribute(i);
            const TCRVDataType* t = a->GetDataType();
            lines.append(u"%1.%2 %3(%4,%5)%6%7%8"_s.arg(entity->GetPlainQualifiedName(), a->GetName(), t->DataType,
                                                       t->Length)
                             .arg(t->Precision)
                             .arg(a->IsNotNull() ? u" NN"_s : QString(), a->IsPrimaryKey() ? u" PK"_s : QString(),
                                  a->GetDefaultValue().isEmpty() ? QString() : u" ="_s + a->GetDefaultValue()));
        }
        for (int i = 0; i < entity->Indexes.Count(); ++i) {
            auto* index = static_cast<TCRVIndex*>(entity->Indexes.GetItem(i));
            lines.append(u"%1 index %2 %3 (%4)"_s.arg(entity->GetName(), index->GetName(), index->IndexType,
                                                     index->GetColumnsText(QString(), QString())));
        }
    }
    QList<TCRVRelationship*> relationships;
    Model.GetRelationships(relationships);
    for (TCRVRelationship* r : relationships) {
        QStringList pairs;
        for (int i = 0; i < r->PairCount(); ++i) {
            TCRVAttribute* parent = r->FindParentAttribute(r->GetPair(i)->KeyID);
            TCRVAttribute* child = r->FindChildAttribute(r->GetPair(i)->ForeignKeyID);
            pairs.append((parent ? parent->GetName() : u"?"_s) + u"="_s + (child ? child->GetName() : u"?"_s));
        }
        lines.append(u"fk %1 %2->%3 [%4] u%5 d%6"_s.arg(r->GetName(), r->GetParentEntity()->GetName(),
                                                       r->GetChildEntity()->GetName(), pairs.join(u","_s))
                         .arg(r->UpdateRule)
                         .arg(r->DeleteRule));
    }
    return lines.join(u"\n"_s);
}


// Names without case and underscores, types left out: what every dialect of the script states alike.
QString Canonical(const TCRVDataDictionary& Model)
{
    const auto name = [](const QString& Text) { return Text.toLower().remove(QLatin1Char('_')); };
    QStringList lines;
    QList<TCRVEntity*> entities;
    Model.GetEntities(entities);
    for (TCRVEntity* entity : entities) {
        QStringList columns;
        for (int i = 0; i < entity->Attributes.Count(); ++i) {
            TCRVAttribute* a = entity->GetAttribute(i);
            const TCRVDataType* t = a->GetDataType();
            columns.append(u"%1 %2,%3%4%5"_s.arg(name(a->GetName()), t->Length)
                               .arg(t->Precision)
                               .arg(a->IsNotNull() ? u" NN"_s : QString(), a->IsPrimaryKey() ? u" PK"_s : QString()));
        }
        lines.append(name(entity->GetName()) + u": "_s + columns.join(u"; "_s));
    }
    QList<TCRVRelationship*> relationships;
    Model.GetRelationships(relationships);
    QStringList keys;
    for (TCRVRelationship* r : relationships) {
        QStringList pairs;
        for (int i = 0; i < r->PairCount(); ++i)
            pairs.append(name(r->FindParentAttribute(r->GetPair(i)->KeyID)->GetName()) + u"="_s +
                         name(r->FindChildAttribute(r->GetPair(i)->ForeignKeyID)->GetName()));
        keys.append(u"%1->%2 %3"_s.arg(name(r->GetParentEntity()->GetName()), name(r->GetChildEntity()->GetName()),
                                      pairs.join(u","_s)));
    }
    keys.sort();
    return (lines + keys).join(u"\n"_s);
}

const char* const ChinookModel = R"(album: albumid 0,0 NN PK; title 160,0 NN; artistid 0,0 NN
artist: artistid 0,0 NN PK; name 120,0
customer: customerid 0,0 NN PK; firstname 40,0 NN; lastname 20,0 NN; company 80,0; address 70,0; city 40,0; state 40,0; country 40,0; postalcode 10,0; phone 24,0; fax 24,0; email 60,0 NN; supportrepid 0,0
employee: employeeid 0,0 NN PK; lastname 20,0 NN; firstname 20,0 NN; title 30,0; reportsto 0,0; birthdate 0,0; hiredate 0,0; address 70,0; city 40,0; state 40,0; country 40,0; postalcode 10,0; phone 24,0; fax 24,0; email 60,0
genre: genreid 0,0 NN PK; name 120,0
invoice: invoiceid 0,0 NN PK; customerid 0,0 NN; invoicedate 0,0 NN; billingaddress 70,0; billingcity 40,0; billingstate 40,0; billingcountry 40,0; billingpostalcode 10,0; total 10,2 NN
invoiceline: invoicelineid 0,0 NN PK; invoiceid 0,0 NN; trackid 0,0 NN; unitprice 10,2 NN; quantity 0,0 NN
mediatype: mediatypeid 0,0 NN PK; name 120,0
playlist: playlistid 0,0 NN PK; name 120,0
playlisttrack: playlistid 0,0 NN PK; trackid 0,0 NN PK
track: trackid 0,0 NN PK; name 200,0 NN; albumid 0,0; mediatypeid 0,0 NN; genreid 0,0; composer 220,0; milliseconds 0,0 NN; bytes 0,0; unitprice 10,2 NN
album->track albumid=albumid
artist->album artistid=artistid
customer->invoice customerid=customerid
employee->customer employeeid=supportrepid
employee->employee employeeid=reportsto
genre->track genreid=genreid
invoice->invoiceline invoiceid=invoiceid
mediatype->track mediatypeid=mediatypeid
playlist->playlisttrack playlistid=playlistid
track->invoiceline trackid=trackid
track->playlisttrack trackid=trackid)";

} // namespace

TEST(ChinookImport, EveryDialectGivesTheModelOfItsScript)
{
    struct Case
    {
        const char* File;
        const char* Target;
        const char* Schema;      // of every table
        const char* TitleType;   // Album.Title
        const char* TotalType;   // Invoice.Total
        const char* DateType;    // Invoice.InvoiceDate
        int Indexes;             // the script's CREATE INDEX statements
        bool NamedKeys;          // foreign keys written with CONSTRAINT names
        int Rule;                // update and delete rule of every foreign key (NO ACTION: the start)
    };
    const Case cases[] = {
        {"Sqlite", "sqlite", "", "NVARCHAR", "NUMERIC", "DATETIME", 11, false, 0},
        {"PostgreSql", "postgresql9", "", "VARCHAR", "NUMERIC", "TIMESTAMP", 11, true, 0},
        {"MySql", "mysql5", "", "NVARCHAR", "DECIMAL", "DATETIME", 11, true, 1},
        {"Oracle", "oracle11", "", "VARCHAR2", "NUMBER", "DATE", 0, true, 0},
        {"Db2", "db2udb8", "", "VARCHAR", "DECIMAL", "DATE", 11, true, 0},
        {"SqlServer", "mssqlserver2008", "dbo", "NVARCHAR", "NUMERIC", "DATETIME", 11, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.File);
        const QString file = TarvikTest::FixturesDir() + u"/chinook/Chinook_"_s + QString::fromUtf8(c.File) + u".sql"_s;
        const TImport import = ImportFile(QString::fromUtf8(c.Target), file);
        EXPECT_EQ(import.Errors, 0) << import.Log.filter(u"Error"_s).join(u"\n"_s).toStdString();
        EXPECT_EQ(Canonical(*import.Model).toStdString(), std::string(ChinookModel));

        QList<TCRVEntity*> entities;
        import.Model->GetEntities(entities);
        int indexes = 0;
        for (TCRVEntity* entity : entities) {
            EXPECT_EQ(entity->Schema, QString::fromUtf8(c.Schema));
            for (int i = 0; i < entity->Indexes.Count(); ++i) {
                auto* index = static_cast<TCRVIndex*>(entity->Indexes.GetItem(i));
                ++indexes;
                // Every index of the script backs a foreign key and is named after its column.
                ASSERT_EQ(index->ColumnCount(), 1);
                EXPECT_TRUE(index->GetName().toLower().remove(u'_').contains(
                    index->GetColumn(0)->GetAttribute()->GetName().toLower().remove(u'_')))
                    << index->GetName().toStdString();
            }
            for (int i = 0; i < entity->Attributes.Count(); ++i)
                EXPECT_TRUE(entity->GetAttribute(i)->GetDefaultValue().isEmpty());
        }
        EXPECT_EQ(indexes, c.Indexes);
        const auto type = [&](const char* Table, const char* Name) {
            for (TCRVEntity* entity : entities)
                if (entity->GetName().toLower().remove(u'_') == QLatin1String(Table))
                    for (int i = 0; i < entity->Attributes.Count(); ++i)
                        if (entity->GetAttribute(i)->GetName().toLower().remove(u'_') == QLatin1String(Name))
                            return entity->GetAttribute(i)->GetDataType()->DataType;
            return QString();
        };
        EXPECT_EQ(type("album", "title"), QString::fromUtf8(c.TitleType));
        EXPECT_EQ(type("invoice", "total"), QString::fromUtf8(c.TotalType));
        EXPECT_EQ(type("invoice", "invoicedate"), QString::fromUtf8(c.DateType));
        QList<TCRVRelationship*> relationships;
        import.Model->GetRelationships(relationships);
        for (TCRVRelationship* r : relationships) {
            EXPECT_EQ(r->GetName().toLower().startsWith(u"fk"_s) || r->GetName().endsWith(u"_fkey"_s), c.NamedKeys)
                << r->GetName().toStdString();
            EXPECT_EQ(r->UpdateRule, c.Rule);
            EXPECT_EQ(r->DeleteRule, c.Rule);
        }
    }
}
