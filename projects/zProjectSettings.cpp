#include "projects/zProjectSettings.h"

#include "foundation/zStringUtils.h"
#include "foundation/zXMLUtils.h"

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

// The database dialogs' lists, in the order they are written.
const char* const kDialogLists[] = {
    "ImpDB_DBParams",   "ImpDB_Options",     "GenDB_DBParams",   "GenDB_Options",  "AltDB_DBParams",
    "AltDB_Options",    "UpdModel_DBParams", "UpdModel_Options", "UpdDB_DBParams", "UpdDB_Options",
    "CompVer_DBParams", "CompVer_Options",   "Merge_Settings",   "Rep_Settings"};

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
    for (TCRVSettingsList* options : {&UpdModel_Options, &UpdDB_Options})
        for (const char* key :
             {"DONOTUSESEQUENCESEED", "DONOTUSEINDEXESONPK", "DONOTUSEINDEXESONFK", "DONOTUSEINDEXESONAK"})
            options->SetValue(QLatin1String(key), QStringLiteral("1"));
    CommonSettings.OnChange = [this](TCRVSettingsList*) {
        if (OnChange)
            OnChange(this);
    };
}

QString TCRVProjectSettings::GetXML() const
{
    const auto listXML = [this](const char* Element) {
        for (const ListSection& s : ReadOrder)
            if (qstrcmp(s.Element, Element) == 0)
                return (this->*s.List).GetXML(QLatin1String(Element));
        return QString();
    };
    QString text = listXML("COMMONSETTINGS") + listXML("LABELS");
    text += MakeXMLElement(QLatin1String(kRulesElement), StringListText(HiddenAttributeRules));
    text += listXML("NAMETEMPLATES") + listXML("REPOSITORYSETTINGS") + listXML("STOREDFILTERS");
    for (const char* element : kDialogLists)
        text += listXML(element);
    // A connection password kept by a dialog never reaches the file.
    QString withoutPasswords;
    RemoveXMLElements(QStringLiteral("PASSWORD"), text, withoutPasswords);
    withoutPasswords += MakeXMLElement(QLatin1String(kDirectivesElement), StringListText(CongenDirectives));
    withoutPasswords += MakeXMLElement(QLatin1String(kFiltersElement), Filters);
    return MakeXMLBlock(QStringLiteral("PROJECTSETTINGS"), withoutPasswords);
}

void TCRVProjectSettings::ReadFromXML(const QString& XML)
{
    for (const ListSection& s : ReadOrder) {
        int position = 0;
        QString content;
        ExtractXMLElement(QLatin1String(s.Element), position, XML, content, QString());
        TCRVSettingsList scratch;
        scratch.ReadFromXML(content);
        (this->*s.List).AddSettings(scratch);
    }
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
    Filters = Source.Filters;
}
