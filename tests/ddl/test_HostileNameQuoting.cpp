// Hostile names on every shipped target: in the create and drop scripts each name stands in the
// target's delimiters, and what a name holds never reaches the SQL outside its delimiters,
// literals and comments.

#include "model/zDatabaseSettings.h"

#include "tests/ddl/DdlTestSupport.h"
#include "tests/ddl/HostileModel.h"
#include "tests/definitions/ShippedTargets.h"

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
    if (target == u"dbindependent"_s)
        project->Settings->GenDB_DBParams.SetValue(u"DBID"_s, u"postgresql9"_s);
    ASSERT_EQ(Run->Generate(*project), QString());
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
