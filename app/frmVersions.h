#pragma once

#include "foundation/frmSimple.h"
#include "projects/zVersions.h"

#include <functional>

class QPlainTextEdit;
class QTabWidget;
class TCRVGrid;
class TCRVProject;

// "Manage versions": the archived versions of the project, edited on copies that go back into the
// project only with "Save changes".
class TFormVersions : public TFormSimple
{
    Q_OBJECT
public:
    TFormVersions(QWidget* Owner, TCRVProject* Project);

    TCRVGrid* Grid;
    QTabWidget* pcComments;
    QPlainTextEdit* memComments;
    QPushButton* bDeleteVersion;
    QPushButton* bSwitch;
    QPushButton* bCompare;
    QPushButton* bArchiveCurrentVersion;

    // The copies being edited.
    TCRVOldVersions Working;
    // The version to switch to; empty unless a switch was confirmed.
    QString ChosenVersion;
    // The questions; tests answer them.
    std::function<bool(const QString& Description)> ConfirmDeletion;
    std::function<bool(const QString& Question)> AskSwitch;

    QString NextVersionNumber() const;
    QString DefaultLabel() const;
    TCRVVersionInfo* SelectedVersion() const;
    void SelectionChanged();
    void bArchiveCurrentVersionClick();
    void bDeleteVersionClick();
    void bSwitchClick();
    void bCompareClick();
    // Writes the working list back into the project.
    void ApplyChanges();

    void InitializeForm() override;
    void done(int Result) override;

private:
    TCRVProject* m_Project;
};

// Shows the dialog; the number of the version to switch to, empty otherwise.
QString SelectArchivedVersion();
