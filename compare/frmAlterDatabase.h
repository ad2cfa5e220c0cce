#pragma once

#include "ddl/zGenerationOptions.h"
#include "foundation/frmSimple.h"

#include <QStringList>

class QCheckBox;
class QComboBox;
class QLabel;
class QTabWidget;
class TCRVDataDictionary;
class TCRVSettingsList;
class TCRVSettingsListInspector;
class TFrameLoadDatabase;
class TTargetDatabases;

// The rows of the alter options grid, in order; headings have no key.
const QList<TGenerationOptionRow>& AlterOptionRows();

// The second dialog of the update-database flows: where the alter goes (a live database or the
// alter-script file), the alter options, the directive and whether to archive the model first.
class TFormAlterDatabase : public TFormSimple
{
    Q_OBJECT
public:
    // CompareDBParams and CompareOptions are the flow's comparison lists: the connection offered
    // again for a target altered directly, and the directive the comparison used. Not owned.
    TFormAlterDatabase(QWidget* Owner, TCRVDataDictionary* Model, TCRVSettingsList* DBParams,
                       TCRVSettingsList* Options, const TCRVSettingsList* CompareDBParams,
                       const TCRVSettingsList* CompareOptions, QStringList* CongenDirectives,
                       const TTargetDatabases* Targets);

    bool IsOptionEnabled(const QString& Key) const;

    QLabel* lInfo;
    QTabWidget* PageControl;
    QWidget* tsGeneral;
    QWidget* tsOptions;
    QWidget* tsConditional;
    TFrameLoadDatabase* TargetFrame;
    TCRVSettingsListInspector* OptionsGrid;
    QComboBox* cbGenerationDirective;
    QCheckBox* cbArchiveModel;

    void InitializeForm() override;
    void done(int Result) override;

private:
    void SaveOptions();

    TCRVDataDictionary* m_Model;
    TCRVSettingsList* m_DBParams;
    TCRVSettingsList* m_Options;
    const TCRVSettingsList* m_CompareDBParams;
    const TCRVSettingsList* m_CompareOptions;
    QStringList* m_CongenDirectives;
    const TTargetDatabases* m_Targets;
};

// The dialog on the active project for a flow (1 update database, 2 archived versions) and the
// model copy the alter starts from; true on OK.
bool ShowAlterDatabaseOptions(TCRVDataDictionary* Model, int CompareMode = 1);
