#pragma once

#include "foundation/zSettingsList.h"

#include <QString>
#include <QStringList>

#include <functional>

// Keys of the repository's bookkeeping in RepositorySettings. The repository writes them into a
// working project file; the project only carries them. A permission found there is never trusted
// for an access decision: the repository asks its own database.
inline const QString REPOSITORYVERSIONNUMBER = QStringLiteral("REPOSITORYVERSIONNUMBER");
inline const QString REPOSITORYPROJECTPERMISSION = QStringLiteral("REPOSITORYPROJECTPERMISSION");
inline const QString REPOSITORYGETLATESTVERSIONDATE = QStringLiteral("REPOSITORYGETLATESTVERSIONDATE");
inline const QString REPOSITORYPROJECTCHANGED = QStringLiteral("REPOSITORYPROJECTCHANGED");

// Every option that travels with a project: its properties, labels, name templates, the
// repository's bookkeeping, the stored filters, the rules for hiding attributes, the directives of
// conditional generation, a filter text, and the settings each database dialog last used. Written
// as the PROJECTSETTINGS element of every model version.
class TCRVProjectSettings
{
public:
    TCRVProjectSettings();
    TCRVProjectSettings(const TCRVProjectSettings&) = delete;
    TCRVProjectSettings& operator=(const TCRVProjectSettings&) = delete;

    TCRVSettingsList CommonSettings;
    TCRVSettingsList Labels;
    TCRVSettingsList NameTemplates;
    TCRVSettingsList RepositorySettings;
    TCRVSettingsList ImpDB_DBParams;
    TCRVSettingsList ImpDB_Options;
    TCRVSettingsList GenDB_DBParams;
    TCRVSettingsList GenDB_Options;
    TCRVSettingsList AltDB_DBParams;
    TCRVSettingsList AltDB_Options;
    TCRVSettingsList UpdModel_DBParams;
    TCRVSettingsList UpdModel_Options;
    TCRVSettingsList UpdDB_DBParams;
    TCRVSettingsList UpdDB_Options;
    TCRVSettingsList CompVer_DBParams;
    TCRVSettingsList CompVer_Options;
    TCRVSettingsList Merge_Settings;
    TCRVSettingsList Rep_Settings;
    TCRVSettingsList StoredFilters;
    QStringList CongenDirectives;
    // One rule per line: an attribute name, or "[" + diagram name + "]." + attribute name.
    QStringList HiddenAttributeRules;
    QString Filters;

    // Fired when a common setting is added or changes its value.
    std::function<void(TCRVProjectSettings* Sender)> OnChange;

    // The PROJECTSETTINGS element. No PASSWORD element of any list reaches it.
    QString GetXML() const;
    // Merges the sections of a text holding them (a PROJECTSETTINGS element or a version text):
    // present keys are overwritten or appended, none is removed; the rule list, the directives
    // and the filter text are replaced.
    void ReadFromXML(const QString& XML);
    void Assign(const TCRVProjectSettings& Source);

private:
    struct ListSection
    {
        TCRVSettingsList TCRVProjectSettings::*List;
        const char* Element;
    };
    // The settings lists in the order ReadFromXML takes them.
    static const ListSection ReadOrder[];
};
