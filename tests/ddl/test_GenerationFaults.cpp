// Scripts of the generate flow that must do what the model says and nothing else: foreign keys
// left out of the create script are not dropped, index expressions survive a change of target,
// generators start at the model's seed.

#include "foundation/zGlobals.h"

#include "tests/ddl/DdlTestSupport.h"
#include "tests/ddl/HostileModel.h"
#include "tests/ddl/RichModel.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

class GenerationFaults : public ::testing::Test
{
protected:
    void SetUp() override { Run = std::make_unique<HostileTest::TGenerationRun>(); }
    void TearDown() override
    {
        Project.reset();
        Run.reset();
    }

    TCRVDataDictionary& Open(const TCRVDataDictionary& Model)
    {
        Project.reset(new TCRVProject());
        Project->DataDictionary->Assign(Model);
        Project->SetFileName(Run->Folder + u"faults.tvk"_s);
        Params().SetValue(u"SQLCREATEFILE"_s, Run->Folder + u"create.sql"_s);
        Params().SetValue(u"SQLDROPFILE"_s, Run->Folder + u"drop.sql"_s);
        return *Project->DataDictionary;
    }
    TCRVSettingsList& Params() const { return Project->Settings->GenDB_DBParams; }
    TCRVSettingsList& Options() const { return Project->Settings->GenDB_Options; }
    // The create and the drop script, in lower case: PostgreSQL's definition writes names so.
    std::pair<QString, QString> Generate()
    {
        EXPECT_EQ(Run->Generate(*Project), QString());
        EXPECT_EQ(Run->Errors, QStringList());
        return {Run->Script(u"create.sql"_s).toLower(), Run->Script(u"drop.sql"_s).toLower()};
    }

    std::unique_ptr<HostileTest::TGenerationRun> Run;
    TCRVProjectPtr Project;
};

} // namespace

TEST_F(GenerationFaults, ForeignKeysLeftOutOfTheCreateScriptAreNotDropped)
{
    TRichModel rich(u"postgresql9"_s, false);
    Open(rich.Model);
    Options().SetValue(u"DONOTUSEFOREIGNKEYS"_s, u"1"_s);
    auto [create, drop] = Generate();
    EXPECT_FALSE(create.contains(u"foreign key"_s)) << create.toStdString();
    EXPECT_FALSE(drop.contains(u"drop constraint \"fk_"_s)) << drop.toStdString();
    EXPECT_TRUE(drop.contains(u"drop table"_s));
}

TEST_F(GenerationFaults, IndexExpressionsOfAnIndependentModelSurviveWhereTheTargetHasThem)
{
    TRichModel rich(u"dbindependent"_s, false);
    auto* byLowerName = static_cast<TCRVIndex*>(rich.Customer->AddChildObject(ClassOf<TCRVIndex>(), true));
    byLowerName->SetNameTemplate(u"idx_customer_lower"_s);
    byLowerName->AddColumn(nullptr, u"lower(Name)"_s);
    byLowerName->Selected = true;
    Open(rich.Model);
    Params().SetValue(u"DBID"_s, u"postgresql9"_s);
    auto [create, drop] = Generate();
    EXPECT_TRUE(create.contains(u"create index \"idx_customer_lower\" on \"customer\" (lower(name))"_s))
        << create.toStdString();

    // Where the target has no index expressions, the index that has nothing else goes, and says so.
    Run->Calls.RunModelCheck = [](TCRVDataDictionary*) {};
    Open(rich.Model);
    Params().SetValue(u"DBID"_s, u"mysql5"_s);
    std::tie(create, drop) = Generate();
    EXPECT_FALSE(create.contains(u"idx_customer_lower"_s)) << create.toStdString();
    EXPECT_FALSE(create.contains(u"()"_s)) << create.toStdString();
    EXPECT_FALSE(drop.contains(u"idx_customer_lower"_s)) << drop.toStdString();
    EXPECT_TRUE(create.contains(u"idx_customer_name"_s));
}

TEST_F(GenerationFaults, GeneratorsGiveTheSeedFirst)
{
    for (const QString target : {u"firebird15"_s, u"interbase6"_s, u"interbase7"_s}) {
        TRichModel rich(target, true);
        Open(rich.Model);
        const QString create = Generate().first;
        // The generator steps by one before it gives a number.
        EXPECT_TRUE(create.contains(u"set generator seq_orders to 99;"_s) ||
                    create.contains(u"set generator \"seq_orders\" to 99;"_s))
            << target.toStdString() << create.toStdString();
    }
    TRichModel rich(u"postgresql9"_s, true);
    Open(rich.Model);
    EXPECT_TRUE(Generate().first.contains(u"start with 100"_s));
}
