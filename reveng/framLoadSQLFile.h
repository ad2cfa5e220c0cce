#pragma once

#include <QFrame>
#include <QString>
#include <QStringList>

class TCRVLabeledComboBox;
class TCRVLabeledFilePicker;
class TTargetDatabases;

// Asks for a target and an SQL script file.
class TFrameLoadSQLFile : public QFrame
{
    Q_OBJECT
public:
    explicit TFrameLoadSQLFile(QWidget* Owner = nullptr);

    QWidget* pDatabaseType;
    TCRVLabeledComboBox* cbDatabaseType;
    QWidget* pSQLFile;
    TCRVLabeledFilePicker* eSQLFile;
    // Turns the names of the type list into DBIDs; not owned.
    const TTargetDatabases* TargetDatabases = nullptr;

    void SetShowDatabaseType(bool Value);
    void SetDatabaseTypes(const QStringList& Names);
    void SetDatabaseTypeEnabled(bool Value);
    // Empty when no type is shown.
    QString GetDBID() const;
    void SetDBID(const QString& Value);
    QString GetSQLFileName() const;
    void SetSQLFileName(const QString& Value);

protected:
    void resizeEvent(QResizeEvent* Event) override;
};
