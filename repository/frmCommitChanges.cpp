/*
 * Commits the active project to the repository after the user has looked over the changes and
 * written a message. CommitActiveProjectChanges checks the project, the login and the file name,
 * turns the project in memory into XML and passes it to CommitProjectChanges with a set of
 * callbacks for progress, messages and the commit dialog. The dialog works on the change list and
 * merger it is handed, and RefreshState re-reads that list to choose between OK and "Resolve
 * conflicts...".
 */
#include "repository/frmCommitChanges.h"

#include "repository/zRepository.h"
#include "repository/zRepositoryCommit.h"
#include "repository/zRepositoryMerger.h"

#include "foundation/zDialogs.h"
#include "foundation/zErrors.h"
#include "foundation/zFileUtils.h"
#include "foundation/zProgress.h"

#include "model/zDefinitionFiles.h"

#include "projects/zProject.h"

#include <QApplication>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QLayout>
#include <QPlainTextEdit>
#include <QPushButton>

using namespace Qt::StringLiterals;

// Either hook may be empty, and calling an empty std::function throws std::bad_function_call, so
// test it before each call.
std::function<bool(TCRVRepositoryMerger* Merger, TCRVRepositoryChangesList* Changes)> ShowResolveConflictsHandler;
std::function<bool(TCRVRepository* Repository)> EnsureRepositoryLoginHandler;

TCRVChangesGrid::TCRVChangesGrid(QWidget* Owner, TCRVRepositoryChangesList* Changes) : TCRVGrid(Owner)
{
    ReadOnly = true;
    AddColumn(u"Change"_s, u"ChangeDescription"_s, 100, ckReadOnly, QString(), QString());
    AddColumn(u"Object"_s, u"ObjectName"_s, 100, ckReadOnly, QString(), QString());
    AddColumn(u"Object type"_s, u"ObjectTypeDescription"_s, 100, ckReadOnly, QString(), QString());
    AddColumn(u"Conflict"_s, u"ConflictType"_s, 100, ckReadOnly, QString(), QString());
    AddColumn(u"Conflict description"_s, u"ConflictDescription"_s, 300, ckReadOnly, QString(), QString());
    Objects = Changes;
}

TFormCommitChanges::TFormCommitChanges(QWidget* Owner, TCRVRepositoryChangesList* Changes,
                                       TCRVRepositoryMerger* Merger)
    : TFormSTD(Owner), m_Changes(Changes), m_Merger(Merger)
{
    setObjectName(u"FormCommitChanges"_s);
    setWindowTitle(u"Commit changes"_s);
    HelpTopic = u"Commit changes"_s;
    bOK->setText(u"Commit changes"_s);
    lInformation = new QLabel(
        u"You are about to commit changes to the repository. Please review the changes and provide a commit message which describes your changes."_s,
        Panel1);
    lInformation->setWordWrap(true);
    Grid = new TCRVChangesGrid(Panel1, Changes);
    lComments = new QLabel(u"Comments:"_s, Panel1);
    memChangeComment = new QPlainTextEdit(Panel1);
    memChangeComment->setObjectName(u"memChangeComment"_s);
    memChangeComment->setMaximumHeight(90);
    // The casts give the braced list a single element type, without which the loop could not
    // deduce it. The widgets are stacked in this order.
    for (QWidget* widget : {static_cast<QWidget*>(lInformation), static_cast<QWidget*>(Grid),
                            static_cast<QWidget*>(lComments), static_cast<QWidget*>(memChangeComment)})
        Panel1->layout()->addWidget(widget);
    bResolveConflicts = new QPushButton(u"Resolve conflicts..."_s, pButtons);
    bResolveConflicts->setObjectName(u"bResolveConflicts"_s);
    resize(760, 480);

    connect(bResolveConflicts, &QPushButton::clicked, this, [this] {
        // The handler gets the same change list that the grid shows, so rows and buttons are
        // renewed once it reports confirmed resolutions.
        if (ShowResolveConflictsHandler && ShowResolveConflictsHandler(m_Merger, m_Changes))
            RefreshState();
    });
    SortGridOnHeaderClick(Grid);
}

void TFormCommitChanges::LoadSettings()
{
    TFormSTD::LoadSettings();
    // The button is placed by hand to the left of OK, so its width must be settled before the
    // move. With OK at x = 600 and a width of 130 it lands at 600 - 5 - 130 = 465.
    bResolveConflicts->adjustSize();
    bResolveConflicts->move(bOK->x() - 5 - bResolveConflicts->width(), bOK->y());
    if (memChangeComment->isEnabled())
        memChangeComment->setFocus();
    RefreshState();
}

void TFormCommitChanges::RefreshState()
{
    Grid->LoadRows();
    Grid->WidenColumnsToTheirTexts();
    // One of the two buttons is enabled at a time: two unresolved conflicts leave only "Resolve
    // conflicts..." usable, none leaves only OK.
    const bool resolved = CountUnresolvedConflicts(*m_Changes) < 1;
    bOK->setEnabled(resolved);
    bResolveConflicts->setEnabled(!resolved);
}

void SortGridOnHeaderClick(TCRVGrid* Grid)
{
    Grid->header()->setSectionsClickable(true);
    // The sort state lives inside the lambda, one copy per grid, which is why it is mutable.
    // Starting from -1, clicks on columns 2, 2 and 0 sort ascending, descending and ascending.
    // With the grid as context object the connection ends when the grid is destroyed.
    QObject::connect(Grid->header(), &QHeaderView::sectionClicked, Grid,
                     [Grid, sortColumn = -1, ascending = true](int Column) mutable {
                         ascending = Column == sortColumn ? !ascending : true;
                         sortColumn = Column;
                         Grid->SortRows(Column, ascending ? Qt::AscendingOrder : Qt::DescendingOrder);
                     });
}

bool CommitActiveProjectChanges(TCRVRepository* Repository)
{
    TCRVProject* project = GetActiveProject();
    if (!project)
        throw ECRVError(u"There is no active project."_s);
    // The login state is tested again after the hook, which also covers the case that no hook is
    // registered: then nobody is logged in and the commit ends with false.
    if (!Repository->IsLoggedIn() && EnsureRepositoryLoginHandler && !EnsureRepositoryLoginHandler(Repository))
        return false;
    if (!Repository->IsLoggedIn())
        return false;
    const QString fileName = QFileInfo(LocalPath(project->FileName())).fileName();
    if (!IsPlainFileName(fileName))
        throw ECRVError(u"The project file name \"%1\" cannot be used in the repository."_s.arg(fileName));
    const QString local = ComposeVersionXML(nullptr, project->Settings.get(), project->DataDictionary.get(),
                                            project->Diagrams.get());
    TCRVCommitHandlers handlers;
    handlers.ShowProgress = [](const QString& Text) {
        // An empty text is the signal to take the progress display away.
        if (Text.isEmpty())
            HideProgress();
        else
            ShowProgress(Text);
    };
    handlers.ShowInformation = [](const QString& Text) { ShowInfoMessage(Text); };
    handlers.ShowCommitDialog = [](TCRVRepositoryChangesList& Changes, TCRVRepositoryMerger& Merger, QString& Comment,
                                   bool) {
        TFormCommitChanges form(QApplication::activeWindow(), &Changes, &Merger);
        form.memChangeComment->setPlainText(Comment);
        // The comment is written back only on OK, so a cancelled dialog leaves the caller's text
        // as it was.
        const bool ok = form.exec() == QDialog::Accepted;
        if (ok)
            Comment = form.memChangeComment->toPlainText();
        // Lets pending events, such as repaints of the area the dialog covered, run before the
        // commit goes on.
        QApplication::processEvents();
        return ok;
    };
    return CommitProjectChanges(*Repository, fileName, project->GetRepositoryVersionNumber(), local, handlers);
}
