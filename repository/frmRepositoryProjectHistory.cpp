/*
 * Shows the versions of one repository project and lets the user comment on, compare, roll back to
 * or delete them. LoadHistory reads the versions into a list that the grid displays; FocusChanged
 * turns the focused row into m_Selected, on which the commands work. LoadSettings must settle
 * m_MayUpdate before the history is loaded, because FocusChanged uses it to lock or unlock the
 * comment memo. Rollback and deletion ask the repository for its latest version first and load the
 * history again afterwards. Comparing reads both versions into local models and hands the
 * differences to ShowVersionDifferencesHandler.
 */
#include "repository/frmRepositoryProjectHistory.h"

#include "repository/frmCommitChanges.h"
#include "repository/frmCompareRepositoryProjectVersions.h"
#include "repository/frmRepositoryLogIn.h"
#include "repository/frmRepositoryProjects.h"
#include "repository/zRepository.h"

#include "compare/zDDComparer.h"
#include "compare/zDifferences.h"

#include "foundation/zDialogs.h"
#include "foundation/zErrors.h"
#include "foundation/zModalResult.h"
#include "foundation/zProgress.h"
#include "foundation/zSettingsList.h"
#include "foundation/zStringMappingList.h"

#include "model/zDataDictionary.h"
#include "model/zNamedObject.h"

#include "projects/zProject.h"

#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <climits>

using namespace Qt::StringLiterals;

// Empty until it is registered; CompareTwoVersions tests it before the call.
std::function<void(QWidget* Owner, const QString& LeftCaption, const QString& RightCaption, TCRVDifferences& Differences,
                   const TCRVDataDictionary& Left, const TCRVDataDictionary& Right)>
    ShowVersionDifferencesHandler;

namespace {

const QString MsgSelectVersion = u"Please select a project version first."_s;

} // namespace

// The second argument of each column is the name of the extra property it shows. The form reads
// ep_versionnumber, ep_prv_username and ep_changecomment from the same objects, so these names
// must stay the same in both places.
TCRVProjectVersionsGrid::TCRVProjectVersionsGrid(QWidget* Owner, TCRVNamedObjectsList* Versions) : TCRVGrid(Owner)
{
    ReadOnly = true;
    AddColumn(u"Version"_s, u"ep_versionnumber"_s, 80, ckInteger, QString(), QString());
    AddColumn(u"User"_s, u"ep_prv_username"_s, 120, ckReadOnly, QString(), QString());
    AddColumn(u"Date"_s, u"ep_commitdate"_s, 120, ckReadOnly, QString(), QString());
    AddColumn(u"Comment"_s, u"ep_changecomment"_s, 300, ckReadOnly, QString(), QString());
    Objects = Versions;
}

TFormRepositoryProjectHistory::TFormRepositoryProjectHistory(QWidget* Owner, TCRVRepository* Repository,
                                                             const QString& FileName)
    : TFormSTDDialog(Owner), m_Repository(Repository), m_FileName(FileName),
      m_Versions(std::make_unique<TCRVNamedObjectsList>(true))
{
    setObjectName(u"FormRepositoryProjectHistory"_s);
    setWindowTitle(u"Repository project history"_s);
    SetBorderStyle(bsSizeable);
    bOK->hide();
    bHelp->hide();
    bCancel->setText(u"Close"_s);
    auto* layout = new QVBoxLayout(pMain);
    layout->setContentsMargins(0, 0, 0, 0);
    lInformation = new QLabel(u"Below you find the list of changes to project \"%1\"."_s.arg(FileName), pMain);
    lInformation->setWordWrap(true);
    layout->addWidget(lInformation);
    auto* row = new QHBoxLayout();
    auto* left = new QVBoxLayout();
    Grid = new TCRVProjectVersionsGrid(pMain, m_Versions.get());
    Grid->setObjectName(u"Grid"_s);
    left->addWidget(Grid, 2);
    PageControl = new QTabWidget(pMain);
    memComments = new QPlainTextEdit();
    memComments->setObjectName(u"memComments"_s);
    // The memo has no button for saving; the filter notices when it loses the focus and stores the
    // comment then.
    memComments->installEventFilter(this);
    PageControl->addTab(memComments, u"Version comments"_s);
    left->addWidget(PageControl, 1);
    row->addLayout(left, 1);
    auto* buttons = new QVBoxLayout();
    bCompareVersions = new QPushButton(u"Compare versions..."_s, pMain);
    bRollback = new QPushButton(u"Rollback..."_s, pMain);
    bDeleteVersion = new QPushButton(u"Delete project version..."_s, pMain);
    for (QPushButton* button : {bCompareVersions, bRollback, bDeleteVersion})
        buttons->addWidget(button);
    buttons->addStretch(1);
    row->addLayout(buttons);
    layout->addLayout(row, 1);
    // Gives the extra height to the main panel when the dialog is enlarged.
    if (auto* box = qobject_cast<QBoxLayout*>(Panel1->layout()))
        box->setStretchFactor(pMain, 1);
    resize(760, 480);

    connect(bCompareVersions, &QPushButton::clicked, this, [this] { HandleEventErrors([this] { CompareVersions(); }); });
    connect(bRollback, &QPushButton::clicked, this, [this] { HandleEventErrors([this] { Rollback(); }); });
    connect(bDeleteVersion, &QPushButton::clicked, this, [this] { HandleEventErrors([this] { DeleteVersion(); }); });
    // Keeps m_Selected and the memo in step with the grid's current row, by mouse or keyboard.
    connect(Grid->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] { FocusChanged(); });
    SortGridOnHeaderClick(Grid);
}

TFormRepositoryProjectHistory::~TFormRepositoryProjectHistory() = default;

void TFormRepositoryProjectHistory::LoadSettings()
{
    TFormSTDDialog::LoadSettings();
    // Comments, rollback and deletion need the right and the permission to update.
    m_MayUpdate = false;
    if (m_Repository->Rights & RightBit(rrUpdateProject))
        RunConnected(m_Repository, [&] {
            m_MayUpdate = m_Repository->GetProjectPermission(m_FileName) == rpReadAndUpdate;
        });
    bRollback->setEnabled(m_MayUpdate);
    bDeleteVersion->setEnabled(m_MayUpdate);
    LoadHistory();
}

// Reads into a fresh list, so when the repository fails the old rows, the old list and the
// selection all stay as they were.
void TFormRepositoryProjectHistory::LoadHistory()
{
    auto fresh = std::make_unique<TCRVNamedObjectsList>(true);
    RunConnected(
        m_Repository, [&] { m_Repository->GetProjectVersions(m_FileName, *fresh); },
        u"Loading project history."_s);
    // Points into the old list, which is released further down; it must not outlive that list.
    m_Selected = nullptr;
    // The grid moves to the new list and rebuilds its rows before m_Versions is replaced.
    // Replacing it first would destroy the old list while the grid still referred to it.
    Grid->Objects = fresh.get();
    Grid->LoadRows();
    Grid->WidenColumnsToTheirTexts();
    m_Versions = std::move(fresh);
    if (Grid->RowCount() > 0)
        Grid->FocusRowOfObject(Grid->Row(0)->Obj);
    // Called directly as well, because an empty history has no row to focus: the memo must still
    // be cleared and its page hidden.
    FocusChanged();
    if (Grid->isEnabled())
        Grid->setFocus();
}

// Without a focused row the memo is emptied and the tabs are hidden. Filling the memo from the row
// also means that CommentsExit finds no difference until the user types something.
void TFormRepositoryProjectHistory::FocusChanged()
{
    m_Selected = Grid->GetFocusedObject();
    memComments->setPlainText(m_Selected ? m_Selected->ExtraProperties.GetValue(u"ep_changecomment"_s) : QString());
    PageControl->setVisible(m_Selected != nullptr);
    memComments->setReadOnly(!m_MayUpdate);
}

// The event still goes on to the base class, so the memo handles losing the focus as usual.
// CommentsExit can throw when the repository fails, and an exception must not pass through Qt's
// event delivery, hence HandleEventErrors.
bool TFormRepositoryProjectHistory::eventFilter(QObject* Watched, QEvent* Event)
{
    if (Watched == memComments && Event->type() == QEvent::FocusOut)
        HandleEventErrors([this] { CommentsExit(); });
    return TFormSTDDialog::eventFilter(Watched, Event);
}

// Does nothing for a read-only memo, without a selected version or when the text is unchanged, so
// merely passing through the memo causes no connection.
void TFormRepositoryProjectHistory::CommentsExit()
{
    if (memComments->isReadOnly() || !m_Selected)
        return;
    const QString text = memComments->toPlainText();
    if (text == m_Selected->ExtraProperties.GetValue(u"ep_changecomment"_s))
        return;
    const int version = SelectedVersion();
    RunConnected(m_Repository, [&] { m_Repository->SetChangeComment(m_FileName, version, text); });
    // Updated after the repository has accepted the text; if that fails, the row keeps the old
    // comment and the next loss of focus tries again.
    m_Selected->ExtraProperties.SetValue(u"ep_changecomment"_s, text);
    // The Comment column shows this property, and the grid isn't told of the change in any other
    // way.
    Grid->viewport()->update();
}

// Commands that need a version get their "select first" message from here, as an exception which
// the button's HandleEventErrors receives.
int TFormRepositoryProjectHistory::SelectedVersion() const
{
    if (!m_Selected)
        throw ECRVError(MsgSelectVersion);
    return m_Selected->ExtraProperties.GetValue(u"ep_versionnumber"_s).toInt();
}

// Searches the loaded list, without asking the repository; a version that isn't listed gives an
// empty name.
QString TFormRepositoryProjectHistory::UserOfVersion(int Version) const
{
    for (int i = 0; i < m_Versions->Count(); ++i)
        if (m_Versions->GetItem(i)->ExtraProperties.GetValue(u"ep_versionnumber"_s).toInt() == Version)
            return m_Versions->GetItem(i)->ExtraProperties.GetValue(u"ep_prv_username"_s);
    return {};
}

// Offers the loaded version numbers for the second choice. Cancel ends the command without a
// comparison.
void TFormRepositoryProjectHistory::CompareVersions()
{
    const int selected = SelectedVersion();
    QList<int> versions;
    for (int i = 0; i < m_Versions->Count(); ++i)
        versions << m_Versions->GetItem(i)->ExtraProperties.GetValue(u"ep_versionnumber"_s).toInt();
    int second = -1;
    {
        TFormCompareRepositoryProjectVersions form(this, versions, selected);
        if (form.exec() != QDialog::Accepted)
            return;
        second = form.GetCompareVersion();
    }
    QApplication::processEvents();
    CompareTwoVersions(selected, second);
}

// A becomes the left side and B the right: with A = 5 and B = 3 the left caption starts with
// "Version 5". A negative number, such as the -1 that CompareVersions starts from, is refused
// before connecting.
void TFormRepositoryProjectHistory::CompareTwoVersions(int A, int B)
{
    if (A < 0 || B < 0)
        throw ECRVError(u"Invalid version number."_s);
    const QString userA = UserOfVersion(A);
    const QString userB = UserOfVersion(B);
    QString textA, textB;
    RunConnected(
        m_Repository,
        [&] {
            m_Repository->GetProjectVersion(m_FileName, A, textA);
            m_Repository->GetProjectVersion(m_FileName, B, textB);
        },
        u"Loading versions from the repository."_s);
    ShowProgress(u"Comparing versions loaded from the repository."_s);
    TCRVDataDictionary left, right;
    TCRVDifferences differences;
    TCRVSettingsList options;
    TCRVStringMappingList mappings;
    // The progress display has to go on failure too; the exception is then passed on unchanged.
    try {
        ReadDataDictionarySection(&left, textA);
        ReadDataDictionarySection(&right, textB);
        left.SelectAllObjectsDeep();
        right.SelectAllObjectsDeep();
        CompareDataDictionaries(left, right, differences, &options, &mappings, QString(), false, true, false);
    } catch (...) {
        HideProgress();
        throw;
    }
    HideProgress();
    // The differences and both models are locals of this method, so the handler must be done with
    // them when it returns. Without a handler the result is dropped.
    if (ShowVersionDifferencesHandler)
        ShowVersionDifferencesHandler(this, u"Version %1 updated by %2"_s.arg(A).arg(userA),
                                      u"Version %1 updated by %2"_s.arg(B).arg(userB), differences, left, right);
}

// Asks the repository instead of looking at the loaded list, since another user may have committed
// a version in the meantime. A missing selection throws before the connection is made.
bool TFormRepositoryProjectHistory::IsLatestVersion()
{
    const int selected = SelectedVersion();
    int latest = -1;
    RunConnected(m_Repository, [&] { latest = m_Repository->GetLatestVersionNumber(m_FileName); });
    return selected == latest;
}

// With 7 as the latest version, selecting 7 is refused, while selecting 5 asks for confirmation
// and then restores 5. The history is loaded again because the repository's versions may have
// changed.
void TFormRepositoryProjectHistory::Rollback()
{
    if (IsLatestVersion())
        throw ECRVError(u"Selected version is already the most recent version."_s);
    const int version = SelectedVersion();
    if (!AskYesNo(u"Version %1 will be made the most current version. Continue?"_s.arg(version)))
        return;
    RunConnected(
        m_Repository, [&] { m_Repository->RestoreVersion(m_FileName, version); },
        u"Please wait. Rolling back project."_s);
    LoadHistory();
    ShowInfoMessage(u"Project rollback was successful."_s);
}

// The latest version can't be deleted, so a project keeps at least that one. The number is read
// before the question, so the version named there is the one deleted.
void TFormRepositoryProjectHistory::DeleteVersion()
{
    if (IsLatestVersion())
        throw ECRVError(u"You can't delete the selected version because it is the most recent version."_s);
    const int version = SelectedVersion();
    if (!AskYesNo(u"Are you sure you want to delete version %1 from the repository?"_s.arg(version)))
        return;
    RunConnected(
        m_Repository, [&] { m_Repository->DeleteVersion(m_FileName, version); },
        u"Please wait. Deleting project version."_s);
    LoadHistory();
    ShowInfoMessage(u"Deletion of project version was successful."_s);
}

// The login comes first because the dialog reads the client's rights as soon as it loads.
void ShowRepositoryProjectHistory(TCRVRepository* Repository, const QString& FileName)
{
    if (!EnsureRepositoryLogin(Repository))
        return;
    TFormRepositoryProjectHistory form(QApplication::activeWindow(), Repository, FileName);
    form.exec();
}

void InstallRepositoryProjectHistory()
{
    ShowRepositoryProjectHistoryHandler = ShowRepositoryProjectHistory;
}
