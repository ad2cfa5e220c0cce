#pragma once

#include "foundation/frmSimple.h"

#include <QStringList>

#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QTableWidget;
class TCRVDataDictionary;
class TCRVDatabaseSettings;
class TCRVSettingsList;
class TCRVSettingsListInspector;
class TFrameLoadDatabase;
class TFrameCompareVersions;
class TCRVOldVersions;
class TTargetDatabases;

// The options tab of the compare and alter dialogs: a check-box inspector whose rows are shown
// enabled by IsEnabled, added to Pages under Caption.
TCRVSettingsListInspector* AddOptionsPage(QTabWidget* Pages, const QString& Caption, QWidget*& Page,
                                          const std::function<bool(const QString& Key)>& IsEnabled);
// Replaces the inspector's rows with Rows, showing the values stored in Options.
void FillOptionRows(TCRVSettingsListInspector* Grid, const QList<struct TGenerationOptionRow>& Rows,
                    const TCRVSettingsList& Options);

// The first dialog of the compare flows: what to compare the model with, how, which objects,
// the generation directive, schema mappings and custom rules. Compare stores everything in the
// mode's two lists; Cancel stores nothing and gives the model back its selection.
class TFormCompareOptions : public TFormSimple
{
    Q_OBJECT
public:
    enum : int
    {
        cmUpdateModel = 0,
        cmUpdateDatabase = 1,
        cmVersions = 2
    };

    // The lists and the model are not owned.
    TFormCompareOptions(QWidget* Owner, int Mode, bool FromSQLFile, TCRVDataDictionary* Model,
                        TCRVSettingsList* DBParams, TCRVSettingsList* Options, QStringList* CongenDirectives,
                        const TTargetDatabases* Targets);
    ~TFormCompareOptions() override;

    // On the active project; true when closed with Compare.
    static bool Execute(int Mode, bool FromSQLFile);

    int Mode() const { return m_Mode; }
    TCRVSettingsList* GetConnectionSettings() const { return m_DBParams; }
    TCRVSettingsList* GetOptionSettings() const { return m_Options; }
    TCRVDatabaseSettings* GetTargetDefinition();
    bool IsOptionEnabled(const QString& Key);

    QLabel* lInfo;
    QTabWidget* PageControl;
    QWidget* tsDatabase;
    QWidget* tsOptions;
    QWidget* tsSchemaMapping;
    QWidget* tsObjectFiltering;
    QWidget* tsConditional;
    TFrameLoadDatabase* ConnectionFrame;
    TFrameCompareVersions* VersionsFrame;
    // The project's archived versions, for mode 2; not owned.
    const TCRVOldVersions* Versions = nullptr;
    // Mode 2 from the versions dialog: its own caption and no database type.
    QString Caption;
    bool ShowDatabaseType = true;
    QWidget* SQLFileFrame;
    QComboBox* cbSQLDatabaseType;
    QLineEdit* eSQLFile;
    TCRVSettingsListInspector* OptionsGrid;
    QTableWidget* SchemaMappings;
    QPushButton* bAddSchemaMapping;
    QPushButton* bDeleteSchemaMapping;
    QPushButton* bComparisonRules;
    QComboBox* cbGenerationDirective;
    QRadioButton* rbAllObjects;
    QRadioButton* rbIndividualObjects;
    QRadioButton* rbSchemas;
    QPushButton* bSelectObjects;
    QListWidget* lbSchemas;
    QCheckBox* cbIncludeWithoutSchema;

    // The rules text being edited (XML of the comparison rules).
    QString ComparisonRules;
    // Opens the rules dialog on the text; true when it was changed.
    std::function<bool(QWidget* Owner, QString& RulesXML)> EditComparisonRules;
    // Opens the selection of objects to compare on the model; true when confirmed.
    std::function<bool(QWidget* Owner, TCRVDataDictionary* Model)> SelectObjects;

    void InitializeForm() override;
    void done(int Result) override;

private:
    void SaveOptions();
    void FillVersionsFrame(const QStringList& TargetNames);
    void FilterButtonsChanged();
    bool TargetHasSchemas() const;
    QString ChosenDBID() const;
    void RememberSelection();
    void RestoreSelection();

    int m_Mode;
    bool m_FromSQLFile;
    TCRVDataDictionary* m_Model;
    TCRVSettingsList* m_DBParams;
    TCRVSettingsList* m_Options;
    QStringList* m_CongenDirectives;
    const TTargetDatabases* m_Targets;
    std::unique_ptr<TCRVDatabaseSettings> m_TargetDefinition;
    // The Selected flags of the model's objects before the dialog changed them, by identifier.
    QList<QPair<qint32, bool>> m_SavedSelection;
};
