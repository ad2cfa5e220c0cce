// Hostile names on every shipped target: in the create and drop scripts each name stands in the
// target's delimiters, and what a name holds never reaches the SQL outside its delimiters,
// literals and comments.

#include "model/zDatabaseSettings.h"
#include "model/zDefinitionFiles.h"
#include "model/zDomain.h"
#include "model/zIndex.h"
#include "model/zRelationship.h"
#include "model/zSequence.h"

#include "tests/ddl/DdlTestSupport.h"
#include "tests/ddl/HostileModel.h"
#include "tests/definitions/ShippedTargets.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Starts with Mark at I.
bool At(const QString& Text, qsizetype I, const QString& Mark)
{
    return !Mark.isEmpty() && QStringView(Text).mid(I).startsWith(Mark);
}

// The end of a stretch that began at I with an opener of length Skip and ends with Close, a
// doubled Close staying inside; the text's end when it never closes.
qsizetype StretchEnd(const QString& Text, qsizetype I, qsizetype Skip, const QString& Close, bool Doubling)
{
    qsizetype j = I + Skip;
    while (true) {
        const qsizetype end = Text.indexOf(Close, j);
        if (end < 0)
            return Text.size();
        if (Doubling && At(Text, end + Close.size(), Close)) {
            j = end + 2 * Close.size();
            continue;
        }
        return end + Close.size();
    }
}

// The script without its comments, literals and delimited names, by the target's own rules.
QString BareSQL(const QString& Script, const TCRVDatabaseSettings& Target)
{
    QString bare;
    const QString quote = Target.QUOTE.left(1);
    for (qsizetype i = 0; i < Script.size();) {
        qsizetype next = -1;
        if (At(Script, i, Target.BLOCKCOMMENTBEGIN) && !Target.BLOCKCOMMENTEND.isEmpty())
            next = StretchEnd(Script, i, Target.BLOCKCOMMENTBEGIN.size(), Target.BLOCKCOMMENTEND, false);
        else if (At(Script, i, u"--"_s) || At(Script, i, Target.LINECOMMENT))
            next = StretchEnd(Script, i, 1, u"\n"_s, false);
        else if (At(Script, i, quote))
            next = StretchEnd(Script, i, 1, quote, true);
        else if (At(Script, i, Target.DELIMITERDDLBEGIN))
            next = StretchEnd(Script, i, Target.DELIMITERDDLBEGIN.size(), Target.DELIMITERDDLEND, true);
        if (next < 0) {
            bare += Script[i++];
            continue;
        }
        bare += u' ';
        i = next;
    }
    return bare;
}

class HostileNameQuoting : public ::testing::TestWithParam<std::string>
{
protected:
    void SetUp() override
    {
        Run = std::make_unique<HostileTest::TGenerationRun>();
        // The names are what is tested; the model check would report their lengths.
        Run->Calls.RunModelCheck = [](TCRVDataDictionary*) {};
    }
    void TearDown() override { Run.reset(); }

    std::unique_ptr<HostileTest::TGenerationRun> Run;
};

} // namespace

TEST_P(HostileNameQuoting, NamesStayInsideTheirDelimitersAndComments)
{
    const QString target = QString::fromStdString(GetParam());
    TCRVProjectPtr project = HostileTest::NewProject(target, Run->Folder);
    // Every other kind of object with a hostile name too, where the target makes it.
    TCRVDataDictionary& model = *project->DataDictionary;
    QList<TCRVEntity*> tables;
    model.GetEntities(tables);
    auto* domain = GenerateTest::AddObject<TCRVDomain>(model, u"d'm */ DROP victim;"_s);
    domain->DataType->SetListName(u"INTEGER"_s);
    domain->SetCheckExpression(u"VALUE > 0"_s);
    domain->SetDefaultValue(u"1"_s);
    GenerateTest::AddAttribute(tables[0], u"v"_s)->SetDomainID(domain->ID());
    GenerateTest::AddObject<TCRVSequence>(model, u"s'q */ DROP victim;"_s)->Seed = 1;
    auto* index = static_cast<TCRVIndex*>(tables[1]->AddChildObject(ClassOf<TCRVIndex>(), true));
    index->SetNameTemplate(u"i'x */ DROP victim;"_s);
    index->AddColumn(tables[1]->GetAttribute(0), QString());
    auto* relationship = GenerateTest::AddObject<TCRVRelationship>(model, u"f'k */ DROP victim;"_s);
    relationship->RelationshipType = rtNonIdentifying;
    relationship->SetParentObjectID(tables[0]->ID());
    relationship->SetChildObjectID(tables[2]->ID());
    relationship->AddMissingForeignKeys();
    relationship->FKConstraint->SetNameTemplate(u"f'k */ DROP victim;"_s);
    model.SelectAllObjectsDeep();
    if (target == u"dbindependent"_s)
        project->Settings->GenDB_DBParams.SetValue(u"DBID"_s, u"postgresql9"_s);
    TCRVDatabaseSettings generated;
    generated.DBID = target == u"dbindependent"_s ? u"postgresql9"_s : target;
    generated.LoadFromDefinitionFile();
    if (!IsScriptGenerationTarget(generated)) {
        // Tables become files of the folder: a name that is no plain file name is refused, and
        // nothing lands outside the folder.
        const QString tables = Run->Folder + u"tables/"_s;
        ASSERT_TRUE(QDir().mkpath(tables + u"inner"_s));
        project->Settings->GenDB_DBParams.SetValue(u"DATABASEDIRECTORY"_s, tables + u"inner"_s);
        const QStringList before = QDir(Run->Folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
        const QString error = Run->GenerateInWindow(*project);
        EXPECT_FALSE(error.isEmpty() && Run->Errors.isEmpty());
        EXPECT_EQ(QDir(Run->Folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), before);
        EXPECT_EQ(QDir(tables).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{u"inner"_s});
        for (const QString& file : QDir(tables + u"inner"_s).entryList(QDir::Files))
            EXPECT_TRUE(IsPlainFileName(QFileInfo(file).completeBaseName())) << file.toStdString();
        return;
    }
    ASSERT_EQ(Run->GenerateInWindow(*project), QString());
    ASSERT_EQ(Run->Errors, QStringList());

    TCRVDatabaseSettings settings;
    settings.DBID = target == u"dbindependent"_s ? u"postgresql9"_s : target;
    settings.LoadFromDefinitionFile();
    const QString create = Run->Script(u"create.sql"_s);
    const QString drop = Run->Script(u"drop.sql"_s);
    ASSERT_FALSE(create.isEmpty());
    // A target without delimiters cannot write these names at all.
    if (settings.DELIMITERDDLEND.isEmpty())
        return;
    for (const QString& script : {create, drop})
        EXPECT_FALSE(BareSQL(script, settings).contains(u"victim"_s, Qt::CaseInsensitive)) << script.toStdString();
    for (const QString& name : HostileTest::Names()) {
        const QString quoted = QuoteIdentifierPart(name, settings.DELIMITERDDLBEGIN, settings.DELIMITERDDLEND);
        // The target's naming case may have changed the letters.
        EXPECT_TRUE(create.toUpper().contains(quoted.toUpper())) << quoted.toStdString() << "\n"
                                                                 << create.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Targets, HostileNameQuoting, ::testing::ValuesIn(ShippedTargets::TargetList()),
                         [](const ::testing::TestParamInfo<std::string>& Info) { return Info.param; });
