/*
 * Moves a project's options between their lists in memory and the PROJECTSETTINGS element. One
 * table of member pointers and element names drives writing, reading and copying, so all three
 * cover the same lists. The hiding rules, the directives and the filter text stand outside the
 * table and are handled beside it. Writing gives a whole element, while reading merges the lists
 * into what is already there, beginning with the defaults set by the constructor.
 */
#include "projects/zProjectSettings.h"

#include "foundation/zStringUtils.h"
#include "foundation/zXMLUtils.h"

#include <vector>

// A settings list missing from this table would be neither written, read nor copied. GetXML also
// relies on the positions: an entry inserted before NAMETEMPLATES would move the place of the
// hiding rules.
const TCRVProjectSettings::ListSection TCRVProjectSettings::ReadOrder[] = {
    {&TCRVProjectSettings::CommonSettings, "COMMONSETTINGS"},
    {&TCRVProjectSettings::Labels, "LABELS"},
    {&TCRVProjectSettings::NameTemplates, "NAMETEMPLATES"},
    {&TCRVProjectSettings::RepositorySettings, "REPOSITORYSETTINGS"},
    {&TCRVProjectSettings::StoredFilters, "STOREDFILTERS"},
    {&TCRVProjectSettings::ImpDB_DBParams, "ImpDB_DBParams"},
    {&TCRVProjectSettings::ImpDB_Options, "ImpDB_Options"},
    {&TCRVProjectSettings::GenDB_DBParams, "GenDB_DBParams"},
    {&TCRVProjectSettings::GenDB_Options, "GenDB_Options"},
    {&TCRVProjectSettings::AltDB_DBParams, "AltDB_DBParams"},
    {&TCRVProjectSettings::AltDB_Options, "AltDB_Options"},
    {&TCRVProjectSettings::UpdModel_DBParams, "UpdModel_DBParams"},
    {&TCRVProjectSettings::UpdModel_Options, "UpdModel_Options"},
    {&TCRVProjectSettings::UpdDB_DBParams, "UpdDB_DBParams"},
    {&TCRVProjectSettings::UpdDB_Options, "UpdDB_Options"},
    {&TCRVProjectSettings::CompVer_DBParams, "CompVer_DBParams"},
    {&TCRVProjectSettings::CompVer_Options, "CompVer_Options"},
    {&TCRVProjectSettings::Merge_Settings, "Merge_Settings"},
    {&TCRVProjectSettings::Rep_Settings, "Rep_Settings"},
};

namespace {

const char* const kRulesElement = "RULESFORHIDINGATTRIBUTES";
const char* const kDirectivesElement = "CONGENDIRECTIVES";
const char* const kFiltersElement = "Filters";

// Each call searches from position 0, so the order of the elements in XML does not matter.
QString ElementText(const char* Tag, const QString& XML)
{
    int position = 0;
    QString value;
    ReadXMLElement(QLatin1String(Tag), position, XML, value, QString());
    return value;
}

} // namespace

TCRVProjectSettings::TCRVProjectSettings()
{
    // Made once and shared by the copies.
    static const TCRVSettingsList* const options = [] {
        static TCRVSettingsList list;
        for (const char* key :
             {"DONOTUSESEQUENCESEED", "DONOTUSEINDEXESONPK", "DONOTUSEINDEXESONFK", "DONOTUSEINDEXESONAK"})
            list.SetValue(QLatin1String(key), QStringLiteral("1"));
        return &list;
    }();
    // These are defaults, not fixed values: since ReadFromXML merges, a project text without these
    // keys leaves them at "1", and one that carries such a key overwrites it.
    UpdModel_Options.Assign(*options);
    UpdDB_Options.Assign(*options);
    // The callback captures this, so a copied object would notify through the wrong owner.
    // OnChange is tested at each call and may therefore be set after construction.
    CommonSettings.OnChange = [this](TCRVSettingsList*) {
        if (OnChange)
            OnChange(this);
    };
}

QString TCRVProjectSettings::GetXML() const
{
    // The lists are written in their reading order, the rules for hiding attributes after the
    // labels; the text is built in one piece.
    static const std::vector<QString> tags = [] {
        std::vector<QString> t;
        for (const ListSection& s : ReadOrder)
            t.push_back(QLatin1String(s.Element));
        return t;
    }();
    QString text;
    for (size_t i = 0; i < tags.size(); ++i) {
        // Index 2 is NAMETEMPLATES, so the rules land between it and LABELS at index 1.
        if (i == 2)
            AppendXMLElement(text, QLatin1String(kRulesElement), StringListText(HiddenAttributeRules));
        (this->*ReadOrder[i].List).AppendXML(text, tags[i]);
    }
    // A connection password kept by a dialog never reaches the file.
    QString withoutPasswords;
    RemoveXMLElements(QStringLiteral("PASSWORD"), text, withoutPasswords);
    // The removal has covered the lists and the hiding rules; the directives and the filter text
    // join after it and pass through unfiltered.
    AppendXMLElement(withoutPasswords, QLatin1String(kDirectivesElement), StringListText(CongenDirectives));
    AppendXMLElement(withoutPasswords, QLatin1String(kFiltersElement), Filters);
    return MakeXMLBlock(QStringLiteral("PROJECTSETTINGS"), withoutPasswords);
}

void TCRVProjectSettings::ReadFromXML(const QString& XML)
{
    for (const ListSection& s : ReadOrder) {
        int position = 0;
        QString content;
        ExtractXMLElement(QLatin1String(s.Element), position, XML, content, QString());
        // A section missing from XML leaves the scratch list without settings, so the merge
        // changes nothing in the target list.
        TCRVSettingsList scratch;
        scratch.ReadFromXML(content);
        (this->*s.List).AddSettings(scratch);
    }
    // Unlike the lists, these three do not keep their old value when their element is absent: they
    // become empty.
    HiddenAttributeRules = TextToStringList(ElementText(kRulesElement, XML));
    CongenDirectives = TextToStringList(ElementText(kDirectivesElement, XML));
    Filters = ElementText(kFiltersElement, XML);
}

void TCRVProjectSettings::Assign(const TCRVProjectSettings& Source)
{
    if (&Source == this)
        return;
    for (const ListSection& s : ReadOrder)
        (this->*s.List).Assign(Source.*s.List);
    HiddenAttributeRules = Source.HiddenAttributeRules;
    CongenDirectives = Source.CongenDirectives;
    // OnChange of this object stays as it was, because it belongs to the listener of the target
    // and not to the settings.
    Filters = Source.Filters;
}
