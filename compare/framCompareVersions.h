#pragma once

#include <QWidget>

class QComboBox;
class QLabel;
class TCRVOldVersions;
class TCRVVersionInfo;
class TTargetDatabases;

// The two versions of the model to compare (a to-version and an older from-version) and the
// target they are compared and altered for. "[  current version  ]" stands for the current model.
class TFrameCompareVersions : public QWidget
{
    Q_OBJECT
public:
    explicit TFrameCompareVersions(QWidget* Parent = nullptr);

    // Handed over by the owner; not owned.
    const TTargetDatabases* TargetDatabases = nullptr;
    const TCRVOldVersions* Versions = nullptr;
    // The target of the current model.
    QString ActiveDBID;

    QLabel* lDatabaseType;
    QComboBox* cbDatabaseType;
    QComboBox* cbToVersion;
    QComboBox* cbFromVersion;

    void SetDatabaseTypeVisible(bool Value);
    void SetDatabaseTypes(const QStringList& Names);
    void SetDatabaseTypeEnabled(bool Value);
    void SetDBID(const QString& DBID);
    QString GetDBID() const;
    void SetFromVersionItems(const QStringList& Labels);
    void SetToVersionItems(const QStringList& Labels);
    void SetFromVersion(const QString& Label);
    void SetToVersion(const QString& Label);
    QString GetFromVersionLabel() const;
    QString GetToVersionLabel() const;
    QString GetFromVersionNumber() const;
    QString GetToVersionNumber() const;
    QString GetFromVersionDBID() const;
    QString GetToVersionDBID() const;
    // Fixes the target to the one of the two versions that has a real target; with two
    // target-independent versions the user picks it.
    void UpdateDatabaseType();

private:
    const TCRVVersionInfo* VersionOfLabel(const QString& Label) const;
    QString DBIDOfLabel(const QString& Label) const;
    bool IsIndependent(const QString& DBID) const;
};
