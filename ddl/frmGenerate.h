#pragma once

#include "ddl/zGenerateDatabase.h"
#include "foundation/frmSimple.h"

#include <QList>
#include <QStringList>

#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QTabWidget;
class QToolButton;
class TCRVDatabaseSettings;
class TCRVDataDictionary;
class TCRVNamedObject;
class TCRVSettingsList;
class TCRVSettingsListInspector;
class TFrameLoadDatabase;
class TFrameObjectsCheckListBox;
class TTargetDatabases;

// "Generate database": the target and its generation parameters, the generation options, the
// directive of conditional generation and the objects to generate. "Generate" stores them in the
// project's generation parameters and options and sets the selected flags of the model.
class TFormGenerate : public TFormSimple
{
    Q_OBJECT
public:
    // Model is not owned; the lists are the project's and are written only by "Generate".
    TFormGenerate(QWidget* Owner, TCRVDataDictionary* Model, TCRVSettingsList* DBParams,
                  TCRVSettingsList* Options, QStringList* CongenDirectives, const TTargetDatabases* Targets);
    ~TFormGenerate() override;

    // The generate dialog on the active project; true when it closed with "Generate".
    static bool Execute(TCRVDataDictionary* Model);

    // The definition of the chosen target when it is not the model's own.
    std::unique_ptr<TCRVDatabaseSettings> TargetSettings;
    TFrameLoadDatabase* TargetFrame;
    TFrameObjectsCheckListBox* ObjectsList;
    TCRVDataDictionary* Model;
    TCRVSettingsListInspector* OptionsGrid;

    QLabel* lInfo;
    QTabWidget* PageControl;
    QWidget* tsGeneral;
    QWidget* tsOptions;
    QWidget* tsConditional;
    QWidget* tsSelection;
    QComboBox* cbGenerationDirective;
    QToolButton* sbCheckAll;
    QToolButton* sbUncheckAll;
    QToolButton* sbCheckAllInActiveDiagram;
    QCheckBox* cbArchiveModel;

    // The project's parts the dialog works on; not owned.
    TCRVSettingsList* DBParams;
    TCRVSettingsList* Options;
    QStringList* CongenDirectives;
    const TTargetDatabases* Targets;
    bool RepositoryProject = false;
    // The model objects that the active diagram shows; unset when there is no diagram.
    std::function<void(QList<TCRVNamedObject*>& List)> CollectActiveDiagramObjects;

    TCRVDatabaseSettings* GetChosenTargetSettings();
    bool IsOptionEnabled(const QString& Key);
    void FillOptionsInspector();
    // Throws ECRVError when the choice cannot be generated; nothing of the project has changed then.
    void SaveOptions();

    void PageControlChange();
    void bHelpClick();
    void sbCheckAllClick();
    void sbUncheckAllClick();
    void sbCheckAllInActiveDiagramClick();

    void InitializeForm() override;
    void done(int Result) override;
};

// The generate command's calls of the windows: the generate dialog, progress, the questions
// before the output is written and the generated-files dialog. In batch mode the message routines
// ask nothing and write to standard error.
TGenerateDatabaseCalls WindowGenerateDatabaseCalls();

// Gives the main window the generate command, the pre/post generation scripts and the last
// generated files; run at start-up before the main window is made.
void InstallGenerateDatabaseCommand();
