#include "reveng/zImportDatabase.h"
#include "reveng/zSQLParser.h"
#include "reveng/zSQLiteDriver.h"

#include "ddl/zDBDrivers.h"
#include "ddl/zDBRestructure.h"

#include "model/zDatabaseSettings.h"
#include "model/zDefinitionFiles.h"

#include "foundation/zStringUtils.h"

#include "tests/ddl/RichModel.h"
#include "tests/reveng/SQLiteImport.h"
#include "tests/support/TestSupport.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// A check written for a domain names its column VALUE (or @value in a bound rule).
QString CheckText(const QString& Check, const QString& Column)
{
    static const QRegularExpression value(u"@?\\bvalue\\b"_s, QRegularExpression::CaseInsensitiveOption);
    QString text = Check;
    return text.replace(value, Column);
}

// The first line of a code text: the base splitter ends a body at its first ";".
QString Head(const QString& Code)
{
    return TrimControl(Code.section(u"\r\n"_s, 0, 0));
}

QString Pairs(const TCRVRelationship* Relationship)
{
    QStringList pairs;
    for (int i = 0; i < Relationship->PairCount(); ++i) {
        const TCRVAttribute* parent = Relationship->FindParentAttribute(Relationship->GetPair(i)->KeyID);
        const TCRVAttribute* child = Relationship->FindChildAttribute(Relationship->GetPair(i)->ForeignKeyID);
        pairs.append((parent ? parent->GetName() : u"?"_s) + u"="_s + (child ? child->GetName() : u"?"_s));
    }
    return pairs.join(u","_s);
}

// The properties a script carries, one line per object, in a stable order.
QStringList Describe(const TCRVDataDictionary& Model)
{
    QStringList lines;
    QList<TCRVEntity*> entities;
    Model.GetEntities(entities);
    for (TCRVEntity* e : entities) {
        lines.append(u"table %1"_s.arg(e->GetPlainQualifiedName()));
        for (int i = 0; i < e->Attributes.Count(); ++i) {
            TCRVAttribute* a = e->GetAttribute(i);
            const TCRVDataType* t = a->GetDataType();
            lines.append(u"  column %1.%2 %3(%4,%5)%6%7 default[%8] check[%9] domain[%10]"_s
                             .arg(e->GetName(), a->GetName(), t->DataType, t->Length)
                             .arg(t->Precision)
                             .arg(a->IsNotNull() ? u" NN"_s : QString(),
                                  a->IsPrimaryKey() ? u" PK"_s : QString(), a->GetDefaultValue(),
                                  CheckText(a->GetCheckValue(), a->GetName()), a->GetDomainName()));
        }
        for (int i = 0; i < e->Constraints.Count(); ++i) {
            TCRVConstraint* c = e->GetConstraint(i);
            QStringList names;
            c->AttributeIDs.Entity = e;
            c->AttributeIDs.GetAttributeNames(names);
            lines.append(u"  constraint %1 %2 %3 [%4]"_s.arg(e->GetName(), c->GetName())
                             .arg(c->ConstraintType)
                             .arg(c->ConstraintType == ctCheck ? c->Value : names.join(u","_s)));
        }
        for (int i = 0; i < e->Indexes.Count(); ++i) {
            auto* x = static_cast<TCRVIndex*>(e->Indexes.GetItem(i));
            lines.append(u"  index %1 %2 %3 (%4)"_s.arg(e->GetName(), x->GetName(), x->IndexType,
                                                        x->GetColumnsText(QString(), QString())));
        }
        for (int i = 0; i < e->Triggers.Count(); ++i) {
            auto* t = static_cast<TCRVTrigger*>(e->Triggers.GetItem(i));
            QString head = Head(t->Code);
            head.replace(u"%tablename%"_s, e->GetDDLQualifiedName());
            lines.append(u"  trigger %1 %2"_s.arg(t->GetName(), head));
        }
    }
    QList<TCRVRelationship*> relationships;
    Model.GetRelationships(relationships);
    // Without an action clause a MySQL key restricts: the model's "none" and "restrict" are one.
    const bool mysql = Model.GetDBID().startsWith(u"mysql"_s);
    const auto action = [mysql](quint8 Rule) { return mysql && Rule == 1 ? 0 : Rule; };
    for (TCRVRelationship* r : relationships)
        lines.append(u"fk %1 %2->%3 [%4] u%5 d%6"_s
                         .arg(r->FKConstraint->GetName(), r->GetParentEntity()->GetName(),
                              r->GetChildEntity()->GetName(), Pairs(r))
                         .arg(action(r->UpdateRule))
                         .arg(action(r->DeleteRule)));
    QList<TCRVDomain*> domains;
    Model.GetDomains(domains);
    for (TCRVDomain* d : domains)
        lines.append(
            u"domain %1 %2(%3,%4) check[%5]"_s.arg(d->GetName(), d->DataType->DataType, d->DataType->Length)
                .arg(d->DataType->Precision)
                .arg(CheckText(d->GetCheckExpression(), u"VALUE"_s)));
    QList<TCRVSequence*> sequences;
    Model.GetSequences(sequences);
    for (TCRVSequence* s : sequences)
        lines.append(
            u"sequence %1 start %2 by %3 min[%4] max[%5] cycle[%6] order[%7] cache[%8 %9]"_s.arg(s->GetName())
                .arg(s->Seed)
                .arg(s->Increment)
                .arg(s->Min, s->Max, s->Cycle, s->Order, s->CacheCode, s->Cache));
    QList<TCRVView*> views;
    Model.GetViews(views);
    for (TCRVView* v : views)
        lines.append(u"view %1 %2"_s.arg(v->GetName(), TrimControl(v->Code)));
    QList<TCRVProcedure*> procedures;
    Model.GetProcedures(procedures);
    for (TCRVProcedure* p : procedures)
        lines.append(u"procedure %1 %2"_s.arg(p->GetName(), Head(p->Code)));
    std::sort(lines.begin(), lines.end());
    return lines;
}

struct TRoundTrip
{
    QString Script;
    QStringList Log;
    int Errors = 0;
    QStringList Before;
    QStringList After;
};

TRoundTrip RoundTrip(TCRVDataDictionary& Model)
{
    TRoundTrip result;
    std::unique_ptr<TDBConnection> connection = CreateDatabaseConnection(Model.DatabaseSettings->drivername);
    connection->SetDBID(Model.GetDBID());
    connection->Restructure->BuildCreateScript(&Model, true);
    result.Script = connection->Restructure->ScriptLines.join(CRLF);
    const QString file = TarvikTest::NewTempDir() + u"/create.sql"_s;
    TarvikTest::WriteBytes(file, result.Script.toUtf8());
    TCRVDataDictionary imported;
    imported.SetTargetDBMS(Model.GetDBID());
    result.Errors = ImportSQLFileIntoModel(&imported, nullptr, file, nullptr, &result.Log);
    result.Before = Describe(Model);
    result.After = Describe(imported);
    return result;
}

} // namespace

class ScriptRoundTrip : public ::testing::TestWithParam<const char*>
{
protected:
    void SetUp() override
    {
        InstallImportCore();
        SetDefinitionsFolder(TarvikTest::SourceDir() + u"/definitions"_s);
    }
};

TEST_P(ScriptRoundTrip, TheCreateScriptImportsIntoTheSameModel)
{
    TRichModel rich(QString::fromUtf8(GetParam()), true);
    if (!rich.Model.DatabaseSettings->enabledomains) {
        // Without domains the column keeps the domain's type as its own.
        static_cast<TCRVAttribute*>(rich.Orders->Attributes.FindByName(u"Total"_s))->SetDomainID(-1);
        rich.Model.DeleteObject(rich.Money);
    }
    // A rule is read into the importer's rule list only, to be bound to columns: it is no object.
    if (rich.KeepOrders)
        rich.Model.DeleteObject(rich.KeepOrders);
    // The target's own check first: what it cannot hold is not generated.
    rich.Model.AdaptToTarget();
    const TRoundTrip trip = RoundTrip(rich.Model);
    EXPECT_EQ(trip.Errors, 0) << trip.Log.join(u"\n"_s).toStdString() << "\n" << trip.Script.toStdString();
    EXPECT_EQ(trip.After.join(u"\n"_s).toStdString(), trip.Before.join(u"\n"_s).toStdString())
        << trip.Script.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Targets, ScriptRoundTrip,
                         ::testing::Values("sqlite", "postgresql9", "mysql5", "firebird15", "oracle10",
                                           "mssqlserver2008"));

// The rich model generated into an SQLite database by the driver, then imported from it.
TEST_F(ScriptRoundTrip, TheSQLiteDatabaseOfTheCreateScriptImportsIntoTheSameModel)
{
    TRichModel rich(u"sqlite"_s, true);
    static_cast<TCRVAttribute*>(rich.Orders->Attributes.FindByName(u"Total"_s))->SetDomainID(-1);
    rich.Model.DeleteObject(rich.Money);
    if (rich.KeepOrders)
        rich.Model.DeleteObject(rich.KeepOrders);
    rich.Model.AdaptToTarget();

    const QString file = TarvikTest::NewTempDir() + u"/rich.sqlite"_s;
    std::unique_ptr<TDBConnection> connection = CreateDatabaseConnection(u"sqlite"_s);
    connection->SetDBID(u"sqlite"_s);
    connection->Parameters.SetValue(u"DATABASEFILE"_s, file);
    ASSERT_TRUE(connection->Restructure->BuildCreateScript(&rich.Model, false))
        << connection->Restructure->Lines.join(u"\n"_s).toStdString();

    TCRVDataDictionary imported;
    QStringList log;
    EXPECT_EQ(ImportSQLiteDatabase(imported, file, log), 0) << log.join(u"\n"_s).toStdString();
    EXPECT_EQ(Describe(imported).join(u"\n"_s).toStdString(),
              Describe(rich.Model).join(u"\n"_s).toStdString())
        << log.join(u"\n"_s).toStdString();
}

// A quote, a blank, a reserved word and letters beyond ASCII in the names of a table, its
// columns, its key, its index and its foreign key.
TEST_P(ScriptRoundTrip, HostileNamesSurvive)
{
    TCRVDataDictionary model;
    model.SetTargetDBMS(QString::fromUtf8(GetParam()));
    auto* parent = model.AddNew<TCRVEntity>();
    parent->SetName(u"Straße Größe"_s);
    auto* key = static_cast<TCRVAttribute*>(parent->AddChildObject(ClassOf<TCRVAttribute>(), false));
    key->SetName(u"select"_s);
    key->GetDataType()->SetListName(u"INTEGER"_s);
    key->SetPrimaryKey(true);
    auto* quoted = static_cast<TCRVAttribute*>(parent->AddChildObject(ClassOf<TCRVAttribute>(), false));
    quoted->SetName(u"it's"_s);
    quoted->GetDataType()->SetListName(u"VARCHAR"_s);
    quoted->GetDataType()->SetLength(u"20"_s);
    quoted->SetDefaultValue(u"l'été"_s);
    auto* index = static_cast<TCRVIndex*>(parent->AddChildObject(ClassOf<TCRVIndex>(), true));
    index->SetNameTemplate(u"IX Größe"_s);
    index->AddColumn(quoted, QString());
    auto* child = model.AddNew<TCRVEntity>();
    child->SetName(u"order"_s);
    auto* id = static_cast<TCRVAttribute*>(child->AddChildObject(ClassOf<TCRVAttribute>(), false));
    id->SetName(u"Nº"_s);
    id->GetDataType()->SetListName(u"INTEGER"_s);
    id->SetPrimaryKey(true);
    auto* relationship = model.AddNew<TCRVRelationship>();
    relationship->RelationshipType = rtNonIdentifying;
    relationship->SetParentObjectID(parent->ID());
    relationship->SetChildObjectID(child->ID());
    relationship->AddMissingForeignKeys();
    relationship->FKConstraint->SetNameTemplate(u"FK Größe"_s);
    model.SelectAllObjectsDeep();

    const TRoundTrip trip = RoundTrip(model);
    EXPECT_EQ(trip.Errors, 0) << trip.Log.join(u"\n"_s).toStdString() << "\n" << trip.Script.toStdString();
    EXPECT_EQ(trip.After.join(u"\n"_s).toStdString(), trip.Before.join(u"\n"_s).toStdString())
        << trip.Script.toStdString();
}
