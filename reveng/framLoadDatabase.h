#pragma once

#include "foundation/zSettingsList.h"

#include <QFrame>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QGroupBox;
class QLabel;
class QPushButton;
class TCRVDatabaseSettings;
class TCRVLabeledComboBox;
class TTargetDatabases;

// Asks for a target and the parameters its definition lists for one purpose (import, generate,
// alter): one labelled control per parameter, alternative parameter sets behind a drop-down list,
// values read back and the required ones checked.
class TFrameLoadDatabase : public QFrame
{
    Q_OBJECT
public:
    enum : quint8
    {
        puImport = 0,
        puGenerate = 1,
        puAlter = 2
    };

    explicit TFrameLoadDatabase(QWidget* Owner = nullptr);
    ~TFrameLoadDatabase() override;

    QWidget* pInfo;
    QLabel* InfoLabel;
    QWidget* pStoredDatabaseConnection;
    TCRVLabeledComboBox* cbStoredDatabaseConnection;
    QWidget* pDatabaseType;
    TCRVLabeledComboBox* cbDatabaseType;
    QWidget* pConnectionParameters;
    QGroupBox* gpConnectionParameters;
    QWidget* pTestConnection;
    QPushButton* bTestConnection;

    // The definition of the current DBID.
    std::unique_ptr<TCRVDatabaseSettings> DatabaseSettings;
    // The values of the stored-connection row.
    TCRVSettingsList StoredConnectionValues;
    // Per parameter group: its key and its group text.
    TCRVSettingsList GroupList;
    // Stored connections offered by the hidden row; not owned.
    QStringList* StoredConnections = nullptr;
    int CaptionWidth = 120;
    // Turns the names of the type list into DBIDs; not owned.
    const TTargetDatabases* TargetDatabases = nullptr;
    std::function<void(TCRVSettingsList& Values)> OnBeforeFill;

    quint8 Purpose() const { return m_Purpose; }
    void SetPurpose(quint8 Value);
    void SetShowInfo(bool Value);
    void SetShowStoredConnection(bool Value);
    void SetShowDatabaseType(bool Value);
    void SetShowTestConnection(bool Value);
    void SetDatabaseTypes(const QStringList& Names);
    void SetDatabaseTypeEnabled(bool Value);
    const QString& GetDBID() const { return m_DBID; }
    void SetDBID(const QString& Value);
    void SetConnectionParameters(const TCRVSettingsList& Values);
    // Values is not cleared; with VisibleOnly the hidden parameters are left out.
    void GetConnectionParameters(TCRVSettingsList& Values, bool VisibleOnly) const;
    void CheckRequiredParameters() const;
    int GetRequiredHeight() const;
    // Connects and disconnects with the parameters shown; throws the driver's error.
    void TestConnection();
    // Offers the databases of the server in a pick list for the database name.
    void SelectDatabaseName();

    // The parameter list, info text and file filter of the purpose. Generation for a target whose
    // driver cannot run statements yet asks for script files.
    const TCRVSettingsList& PurposeParameters() const;
    QString PurposeInfoText() const;
    QString PurposeFileFilter() const;
    // The control of a parameter key in the group box; nullptr when there is none.
    QWidget* FindParameterControl(const QString& Key) const;
    // The key of a control of the group box; empty for a control without one.
    static QString ControlKey(const QWidget* Control);

    void cbDatabaseTypeClick();
    void StoredConnectionChange();
    void GroupComboChange(QWidget* Combo);

protected:
    void resizeEvent(QResizeEvent* Event) override;

private:
    void RebuildParameterControls();
    void CreateParameterControls();
    QWidget* CreateParameterControl(const QString& Key);
    void ApplyAllGroupSelections();
    void ApplyGroupSelection(const QString& Key, const QString& Alternative);
    void ArrangeParameterControls();
    QList<QWidget*> ParameterControls() const;
    void UpdateFileFilters();
    void UpdateLayoutHeights();

    QString m_DBID;
    quint8 m_Purpose = puImport;
    // What generation for the target asks for (its parameters or the script files).
    TCRVSettingsList m_GenerationParameters;
    bool m_ShowInfo = true;
};
