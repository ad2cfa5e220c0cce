#pragma once

#include "compare/zMergeProjects.h"
#include "foundation/frmSTDWizard.h"

class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QToolButton;
class TCRVDataDictionary;
class TCRVDifferences;
class TCRVDifferencesPanel;
class TCRVProject;

// The wizard that picks another project file, compares it with the active project and lets the
// user choose the objects and (sub)diagrams to take over. It changes nothing in the project but
// the Merge_Settings it writes on Finish.
class TFormMergeProjectsWizard : public TFormSTDWizard
{
    Q_OBJECT
public:
    TFormMergeProjectsWizard(QWidget* Owner, TCRVProject* Project, TCRVDataDictionary* OtherModel,
                             TCRVDifferences* Differences);

    QLineEdit* eFile;
    QToolButton* bBrowse;
    TCRVDifferencesPanel* DifferencesPanel;
    QListWidget* lbDiagramsToAdd;
    QListWidget* lbUnchangedDiagrams;
    QListWidget* lbDiagramsToUpdate;
    QListWidget* lbDiagramsToDelete;
    QPlainTextEdit* memSummary;
    QString OtherVersionText;

    void LoadSettings() override;
    void SaveSettings() override;
    void LeaveStep(int Step) override;
    void EnterStep(int Step) override;
    // The checked names of a list.
    static QStringList CheckedNames(const QListWidget* List);

private:
    TCRVProject* m_Project;
    TCRVDataDictionary* m_OtherModel;
    TCRVDifferences* m_Differences;
};

// Runs the wizard; true on Finish, with VersionText the source project's version text.
bool RunMergeProjectsWizard(TCRVDataDictionary* OtherModel, TCRVDifferences* Differences,
                            QString& VersionText);
