// What the main window does while the projects are not part of the program: no project is ever
// open. Replaced by the project commands when the project units are in the tree.

#include "app/frmNewMessagesList.h"
#include "app/main.h"
#include "app/zAppSettings.h"
#include "foundation/zErrors.h"
#include "foundation/zMessagesPanel.h"

#include <QFontMetrics>
#include <QLabel>
#include <QToolButton>

// Lets the main window run with no project at all. Questions about the project get neutral
// answers: none active, an empty file name, version -1. Most commands are empty, opening a file
// throws, and closing reports success so that a caller waiting for it can go on. Changes of the
// undo state all end in UndoListChanged, which keeps the command disabled. The same members are
// defined in app/mainProjects.cpp, so a program can link only one of the two files.
QWidget* TFormMain::CreateObjectBrowser()
{
    // The main window as parent owns the widget, so Qt deletes it along with the window.
    auto* browser = new QWidget(this);
    browser->setObjectName(QStringLiteral("FormNewObjectBrowser"));
    browser->setWindowTitle(QStringLiteral("Object browser"));
    browser->resize(230, 420);
    return browser;
}

void TFormMain::CreateUndoList() {}
void TFormMain::FreeUndoList() {}
void TFormMain::CreateProjectList() {}
void TFormMain::FreeProjectList() {}
bool TFormMain::HasActiveProject() const
{
    return false;
}
QString TFormMain::ActiveProjectFileName() const
{
    return QString();
}
int TFormMain::ActiveRepositoryVersionNumber() const
{
    return -1;
}
void TFormMain::ClearBrowsers() {}
void TFormMain::UpdateProjectCommandStates()
{
    // With no project, the undo entry is the one state to bring up to date here.
    UndoListChanged();
}
void TFormMain::UpdateDiagramButton()
{
    bDiagram->setText(QStringLiteral("No active diagram"));
    // The button is as wide as its caption plus 26 pixels: a caption of 100 pixels gives a width
    // of 126.
    bDiagram->setGeometry(0, 0, QFontMetrics(bDiagram->font()).horizontalAdvance(bDiagram->text()) + 26,
                          pDiagram->height());
}
void TFormMain::ShowDiagramList() {}
void TFormMain::DiagramListItemClick(QAction*) {}
void TFormMain::OpenProjectFile(const QString&)
{
    // An exception rather than a silent return, so that the user's request does not end without an
    // answer.
    throw ECRVError(QStringLiteral("Projects cannot be opened yet."));
}
void TFormMain::SaveProject() {}
void TFormMain::SaveProjectAs() {}
bool TFormMain::CloseProject()
{
    return CloseProjectWithPrompt();
}
bool TFormMain::CloseProjectWithPrompt()
{
    // True means that the caller may go on; there is nothing to save or to ask about.
    return true;
}
void TFormMain::RefreshBrowsers() {}
void TFormMain::ProjectsChanged() {}
void TFormMain::ActiveProjectChanged()
{
    FormNewMessagesList->MessagesPanel->Clear();
    SetStatusText(QStringLiteral("No active project"));
    SaveDockingLayout();
    UpdateCommandStates();
}
void TFormMain::AfterProjectOpened() {}
void TFormMain::ClearUndo()
{
    UndoListChanged();
}
void TFormMain::UndoPerformed() {}
void TFormMain::UndoListChanged()
{
    // The plain caption carries no action name, as no action is ever recorded here.
    mnuUndo->setText(QStringLiteral("Undo"));
    mnuUndo->setEnabled(false);
}
void TFormMain::mnuUndoClick() {}
void TFormMain::ApplyOptionsToAllDiagrams()
{
    // Aligning makes sense only while a grid is shown and objects do not snap to it already.
    mnuAligntoGrid->setEnabled(DisplayGrid && !SnapToGrid);
}
void TFormMain::putvNewDiagramFolderClick() {}
void TFormMain::putvRenameDiagramFolderClick() {}
void TFormMain::putvDeleteDiagramFolderClick() {}
void TFormMain::mnuProjectOptionsClick() {}
void TFormMain::mnuDisplayPreferencesClick() {}
void TFormMain::mnuPrintClick() {}
void TFormMain::mnuAlignClick() {}
void TFormMain::mnuToDoListClick() {}
void TFormMain::mnuDiagramClick() {}
void TFormMain::mnuAddRemoveObjectsClick() {}
void TFormMain::mnuDomainsClick() {}
void TFormMain::mnuViewSequencesClick() {}
void TFormMain::mnuViewProceduresClick() {}
void TFormMain::mnuViewViewsClick() {}
void TFormMain::mnuViewRulesClick() {}
void TFormMain::mnuSortAttributesClick() {}
void TFormMain::mnuCopyClick() {}
void TFormMain::mnuPasteClick() {}
void TFormMain::mnuDuplicateClick() {}
