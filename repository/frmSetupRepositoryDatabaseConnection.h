#pragma once

#include "foundation/frmSTDDialog.h"
#include "foundation/zSettingsList.h"

#include <functional>
#include <memory>

class QLabel;
class QLineEdit;
class QTabWidget;
class TFrameLoadDatabase;
class TTargetDatabases;

// Chooses the repository's database system, its connection parameters and the local working
// folder, and stores them in the registry.
class TFormSetupRepositoryDatabaseConnection : public TFormSTDDialog
{
    Q_OBJECT
public:
    TFormSetupRepositoryDatabaseConnection(QWidget* Owner, const TCRVSettingsList* Settings);
    ~TFormSetupRepositoryDatabaseConnection() override;

    QLabel* lInformation;
    QTabWidget* PageControl;
    QWidget* tsDatabase;
    QWidget* tsWorkingFolder;
    TFrameLoadDatabase* DatabaseFrame;
    QLineEdit* eWorkingFolder;
    QLabel* lAdministration;

    void LoadSettings() override;
    void SaveSettings() override;
    // The connection the dialog shows, the password typed included.
    void GetShownSettings(TCRVSettingsList& Settings) const;

private:
    const TCRVSettingsList* m_Settings; // not owned
    std::unique_ptr<TTargetDatabases> m_Targets;
};

// The link label in a button row that opens the repository administration through Open.
QLabel* NewRepositoryAdministrationLink(QWidget* ButtonRow, std::function<void()> Open);

// True when the dialog closed with OK; the caller then reloads the settings from the registry.
// A repository that has no administrator yet gets one set up then.
bool ShowSetupRepositoryConnection(const TCRVSettingsList* Settings);
