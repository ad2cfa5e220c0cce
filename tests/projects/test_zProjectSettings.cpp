/*
 * Checks how the settings of a project are turned into one XML text, read back, copied and watched
 * for changes. The comparisons lean on the written text: two settings objects count as equal when
 * they write the same XML. Reading merges the named lists into what is there but replaces the
 * plain ones. Each test builds its own objects, so the tests share only the key names and the tag
 * helper.
 */
#include "projects/zProjectSettings.h"

#include "foundation/zStringUtils.h"
#include "foundation/zXMLUtils.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// The order matters: the defaults are compared with this list position by position.
const QStringList kDoNotUseKeys = {u"DONOTUSESEQUENCESEED"_s, u"DONOTUSEINDEXESONPK"_s,
                                   u"DONOTUSEINDEXESONFK"_s, u"DONOTUSEINDEXESONAK"_s};

// The block tags of a PROJECTSETTINGS text in the order they stand, as written.
QStringList TopLevelTags(const QString& XML)
{
    // Only the text inside the outer element is scanned, so PROJECTSETTINGS itself is not among
    // the tags.
    int position = 0;
    QString inner;
    ExtractXMLElement(u"PROJECTSETTINGS"_s, position, XML, inner, QString());
    QStringList tags;
    int p = 0;
    while (p < inner.size()) {
        const int open = int(inner.indexOf(u'<', p));
        if (open < 0)
            break;
        // Tags are taken up to the next bracket, so the blocks must have no attributes, and each
        // must have its closing tag.
        const int close = int(inner.indexOf(u'>', open));
        const QString tag = inner.mid(open + 1, close - open - 1);
        tags.append(tag);
        // Jumps behind the closing tag, so tags nested in a block are not seen; the 3 counts its
        // two opening characters and the bracket at its end. In "<A>x</A><B></B>" the tag A closes
        // at 4, and 4 + 1 + 3 = 8 is where B opens.
        p = int(inner.indexOf(u"</"_s + tag + u'>', close)) + int(tag.size()) + 3;
    }
    return tags;
}

TEST(ProjectSettings, DefaultsOfTheConstructor)
{
    const TCRVProjectSettings s;
    // The two update sections start with all four keys switched on, while the sections checked
    // after the loop start empty.
    for (const TCRVSettingsList* options : {&s.UpdModel_Options, &s.UpdDB_Options}) {
        ASSERT_EQ(options->Count(), 4);
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(options->GetName(i), kDoNotUseKeys[i]);
            EXPECT_EQ(options->GetValue(kDoNotUseKeys[i]), u"1"_s);
        }
    }
    EXPECT_EQ(s.CommonSettings.Count(), 0);
    EXPECT_EQ(s.GenDB_Options.Count(), 0);
    EXPECT_TRUE(s.HiddenAttributeRules.isEmpty());
    EXPECT_TRUE(s.Filters.isEmpty());
}

TEST(ProjectSettings, EverySectionIsWrittenInItsOrderWithItsSpelling)
{
    const TCRVProjectSettings s;
    const QString xml = s.GetXML();
    // An empty section is still written as an opening and a closing tag, on lines ended by CR and
    // LF.
    EXPECT_TRUE(xml.startsWith(u"\r\n<PROJECTSETTINGS>\r\n<COMMONSETTINGS>\r\n</COMMONSETTINGS>"_s))
        << qPrintable(xml);
    EXPECT_TRUE(xml.endsWith(u"\r\n<FILTERS></FILTERS>\r\n</PROJECTSETTINGS>"_s)) << qPrintable(xml);
    const QStringList expected = {
        u"COMMONSETTINGS"_s,     u"LABELS"_s,           u"RULESFORHIDINGATTRIBUTES"_s, u"NAMETEMPLATES"_s,
        u"REPOSITORYSETTINGS"_s, u"STOREDFILTERS"_s,    u"ImpDB_DBParams"_s,           u"ImpDB_Options"_s,
        u"GenDB_DBParams"_s,     u"GenDB_Options"_s,    u"AltDB_DBParams"_s,           u"AltDB_Options"_s,
        u"UpdModel_DBParams"_s,  u"UpdModel_Options"_s, u"UpdDB_DBParams"_s,           u"UpdDB_Options"_s,
        u"CompVer_DBParams"_s,   u"CompVer_Options"_s,  u"Merge_Settings"_s,           u"Rep_Settings"_s,
        u"CONGENDIRECTIVES"_s,   u"FILTERS"_s};
    // Names in capitals and in mixed case stand side by side; the comparison is exact, so a change
    // of case fails as much as a change of order.
    EXPECT_EQ(TopLevelTags(xml), expected);
    EXPECT_TRUE(xml.contains(u"\r\n<UpdDB_Options>\r\n<DONOTUSESEQUENCESEED>1</DONOTUSESEQUENCESEED>"_s));
}

TEST(ProjectSettings, PasswordsNeverReachTheText)
{
    TCRVProjectSettings s;
    s.GenDB_DBParams.SetValue(u"PASSWORD"_s, u"secret"_s);
    s.GenDB_DBParams.SetValue(u"SERVER"_s, u"db.example"_s);
    // A different spelling of the key, which must be dropped just the same.
    s.ImpDB_DBParams.SetValue(u"Password"_s, u"other secret"_s);
    s.RepositorySettings.SetValue(u"PASSWORD"_s, u"third"_s);
    const QString xml = s.GetXML();
    EXPECT_FALSE(xml.contains(u"secret"_s));
    EXPECT_FALSE(xml.contains(u"third"_s));
    // Neither the value nor the name may appear. The search ignores case because of the spelling
    // used for the import parameters.
    EXPECT_FALSE(xml.contains(u"PASSWORD"_s, Qt::CaseInsensitive));
    EXPECT_TRUE(xml.contains(u"\r\n<GenDB_DBParams>\r\n<SERVER>db.example</SERVER>\r\n</GenDB_DBParams>"_s));
    EXPECT_TRUE(xml.contains(u"\r\n<ImpDB_DBParams>\r\n</ImpDB_DBParams>"_s));
    // The object itself keeps what the dialogs gave it.
    EXPECT_EQ(s.GenDB_DBParams.GetValue(u"PASSWORD"_s), u"secret"_s);
}

TEST(ProjectSettings, RoundTripOfEveryKindOfSection)
{
    TCRVProjectSettings s;
    // The values with &, <, > and quotes show that markup characters are escaped on writing and
    // restored on reading.
    s.CommonSettings.SetValue(u"PROJECTNAME"_s, u"Shop & <Co>"_s);
    s.Labels.SetValue(u"LABEL1"_s, u"Review"_s);
    s.NameTemplates.SetValue(u"PKCONNAMETEMPLATE"_s, u"PK_%table%"_s);
    s.RepositorySettings.SetValue(u"REPOSITORYVERSIONNUMBER"_s, u"7"_s);
    s.RepositorySettings.SetValue(u"REPOSITORYPROJECTPERMISSION"_s, u"3"_s);
    s.StoredFilters.SetValue(u"MYFILTER"_s, u"CUST*"_s);
    s.Rep_Settings.SetValue(u"TITLE"_s, u"Report \"one\""_s);
    s.HiddenAttributeRules = {u"NOTE"_s, u"[Main].ID & <x>"_s, u"[Sales].CREATED"_s};
    s.CongenDirectives = {u"DEBUG"_s, u"TRACE"_s};
    s.Filters = u"a<b & c"_s;
    const QString xml = s.GetXML();

    TCRVProjectSettings read;
    read.ReadFromXML(xml);
    // Comparing the whole text covers the sections that are not checked one by one below.
    EXPECT_EQ(read.GetXML(), xml);
    EXPECT_EQ(read.HiddenAttributeRules, s.HiddenAttributeRules);
    EXPECT_EQ(read.CongenDirectives, s.CongenDirectives);
    EXPECT_EQ(read.Filters, s.Filters);
    // Names are found without regard to case.
    EXPECT_EQ(read.CommonSettings.GetValue(u"ProjectName"_s), u"Shop & <Co>"_s);
    // The repository's bookkeeping is carried as it stands, the permission included.
    EXPECT_EQ(read.RepositorySettings.GetText(), s.RepositorySettings.GetText());
    // The rules share one element, one to a line, with their markup characters escaped.
    EXPECT_TRUE(xml.contains(u"<RULESFORHIDINGATTRIBUTES>NOTE\r\n[Main].ID &amp; &lt;x&gt;\r\n"_s));

    // Reading the same text again changes nothing.
    read.ReadFromXML(xml);
    EXPECT_EQ(read.GetXML(), xml);
}

TEST(ProjectSettings, ReadingMergesAndKeepsWhatTheTextLacks)
{
    TCRVProjectSettings s;
    s.GenDB_DBParams.SetValue(u"Server"_s, u"old"_s);
    s.GenDB_DBParams.SetValue(u"PORT"_s, u"5432"_s);
    s.HiddenAttributeRules = {u"NOTE"_s};
    s.Filters = u"x"_s;
    // A text with only the generation parameters: the update options keep their defaults.
    const QString text = u"<PROJECTSETTINGS><GenDB_DBParams>\r\n<SERVER>new</SERVER>\r\n<USER>me</USER>"
                         "</GenDB_DBParams></PROJECTSETTINGS>"_s;
    s.ReadFromXML(text);
    // SERVER in the text meets the entry Server: the value is replaced, while the entry keeps its
    // spelling and place. PORT is missing from the text and stays, and the new USER goes to the
    // end, at position 2.
    EXPECT_EQ(s.GenDB_DBParams.GetName(0), u"Server"_s);
    EXPECT_EQ(s.GenDB_DBParams.GetValue(u"SERVER"_s), u"new"_s);
    EXPECT_EQ(s.GenDB_DBParams.GetValue(u"PORT"_s), u"5432"_s);
    EXPECT_EQ(s.GenDB_DBParams.GetName(2), u"USER"_s);
    for (const QString& key : kDoNotUseKeys)
        EXPECT_EQ(s.UpdDB_Options.GetValue(key), u"1"_s);
    // The two lists and the filter text are replaced, so a missing element empties them.
    EXPECT_TRUE(s.HiddenAttributeRules.isEmpty());
    EXPECT_TRUE(s.Filters.isEmpty());
}

TEST(ProjectSettings, AssignCopiesEachListIntoItsNamesake)
{
    TCRVProjectSettings source;
    source.NameTemplates.SetValue(u"PKCONNAMETEMPLATE"_s, u"PK_X"_s);
    // The same name with another value in a second list would show up if the lists were mixed.
    source.CommonSettings.SetValue(u"PKCONNAMETEMPLATE"_s, u"not a template"_s);
    // The target starts with the four defaults here, so an empty source list proves that copying
    // replaces and does not merge.
    source.UpdDB_Options.Clear();
    source.HiddenAttributeRules = {u"A"_s};
    source.CongenDirectives = {u"D"_s};
    source.Filters = u"F"_s;
    TCRVProjectSettings target;
    target.NameTemplates.SetValue(u"OTHER"_s, u"gone"_s);
    target.Assign(source);
    EXPECT_EQ(target.GetXML(), source.GetXML());
    EXPECT_EQ(target.NameTemplates.GetValue(u"PKCONNAMETEMPLATE"_s), u"PK_X"_s);
    EXPECT_EQ(target.NameTemplates.IndexOfName(u"OTHER"_s), -1);
    EXPECT_EQ(target.CommonSettings.GetValue(u"PKCONNAMETEMPLATE"_s), u"not a template"_s);
    EXPECT_EQ(target.UpdDB_Options.Count(), 0);
}

TEST(ProjectSettings, OnChangeFollowsTheCommonSettingsOnly)
{
    TCRVProjectSettings s;
    int changes = 0;
    s.OnChange = [&](TCRVProjectSettings* Sender) {
        EXPECT_EQ(Sender, &s);
        ++changes;
    };
    s.CommonSettings.SetValue(u"AUTHOR"_s, u"Ann"_s);
    // The same value again is no change and must not be reported.
    s.CommonSettings.SetValue(u"AUTHOR"_s, u"Ann"_s);
    s.NameTemplates.SetValue(u"PKCONNAMETEMPLATE"_s, u"PK"_s);
    s.GenDB_Options.SetValue(u"X"_s, u"1"_s);
    // One call for the first AUTHOR; the repeated value and the two other lists add none.
    EXPECT_EQ(changes, 1);
    // The section is found without the outer PROJECTSETTINGS element around it. Ann becomes Bob,
    // which is reported once.
    s.ReadFromXML(u"<COMMONSETTINGS><AUTHOR>Bob</AUTHOR></COMMONSETTINGS>"_s);
    EXPECT_EQ(changes, 2);
}

} // namespace
