#pragma once

#include "foundation/frmSTD.h"

#include <QList>
#include <QString>

class QComboBox;
class TCodePanel;
class TCRVDatabaseSettings;
class TCRVSettingsList;

// "Pre/post generation scripts": edits the project's database scripts that a create, drop or
// alter script begins and ends with. Switching between scripts keeps every edit in the project.
class TFormGenerationScripts : public TFormSTD
{
    Q_OBJECT
public:
    // Properties are the project's; Target decides which scripts are offered. Neither is owned.
    TFormGenerationScripts(QWidget* Owner, TCRVSettingsList* Properties, const TCRVDatabaseSettings* Target);

    struct TScriptEntry
    {
        QString Caption;
        QString Key;
    };

    QComboBox* cbScriptType;
    TCodePanel* Editor;
    int CurrentIndex = -1;
    TCRVSettingsList* Properties;
    const TCRVDatabaseSettings* Target;
    // The entries of the combo, in its order.
    QList<TScriptEntry> Entries;

    void cbScriptTypeClick();
    void AfterShow() override;
    void SaveSettings() override;
};

// The script dialog on the active project.
void ShowGenerationScriptsDialog();
