#pragma once

#include "foundation/frmSimple.h"

#include <QString>

#include <memory>

class QLabel;
class QTabWidget;
class TCRVDatabaseSettings;
class TCRVSettingsList;
class TCRVSettingsListInspector;
class TFrameLoadDatabase;
class TFrameLoadSQLFile;
class TTargetDatabases;

// Where an imported model comes from (a database of one target or an SQL file) and which object
// kinds to import. The connection parameters of each target are remembered between runs, the
// password never.
class TFormImportDatabase : public TFormSimple
{
    Q_OBJECT
public:
    TFormImportDatabase(QWidget* Owner, bool FromSQLFile, const TTargetDatabases* Targets = nullptr);
    ~TFormImportDatabase() override;

    QWidget* pInfo;
    QLabel* lInfo;
    QLabel* Image1;
    QTabWidget* PageControl;
    QWidget* tsGeneral;
    QWidget* tsOptions;

    std::unique_ptr<TCRVDatabaseSettings> DatabaseSettings;
    TFrameLoadDatabase* FrameLoadDatabase;
    TFrameLoadSQLFile* FrameLoadSQLFile;
    TCRVSettingsListInspector* OptionsInspector;

    // Set before showing; the lists belong to the caller and are filled on OK.
    QString DBID;
    TCRVSettingsList* Options = nullptr;
    TCRVSettingsList* DBParams = nullptr;
    // Read after OK.
    QString SQLFileName;

    bool FromSQLFile() const { return m_FromSQLFile; }
    bool IsOptionShown(const QString& Key) const;
    // Throws the first failed check of the parameters.
    void ReadInput();
    void FormShow();
    void done(int Result) override;

    // The settings key of the stored parameters of a target.
    static QString StoredParametersKey(const QString& DBID);

protected:
    void showEvent(QShowEvent* Event) override;

private:
    void StoreParameters();
    bool m_FromSQLFile;
    std::unique_ptr<TTargetDatabases> m_OwnTargets;
};

// Puts the import dialog and the dialog that selects the imported objects into the import calls.
void InstallImportDialogs();
