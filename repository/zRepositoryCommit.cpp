/*
 * Runs a commit as a retry loop around two short connections. The first loads the versions and
 * collects the changes. The second takes the lock, checks that the latest version is still the one
 * collected against, then merges and stores. The dialog runs between them with neither connection
 * nor lock held, so the repository may move on meanwhile, and a failed check sends the loop back
 * to loading. The merger, the change list and the comment outlive an attempt, which lets earlier
 * choices carry over.
 */
#include "repository/zRepositoryCommit.h"

#include "repository/zRepository.h"
#include "repository/zRepositoryMerger.h"

#include "foundation/zErrors.h"

#include <QHash>

using namespace Qt::StringLiterals;

int LoadCommitVersions(TCRVRepositoryMerger& Merger, const QString& FileName, int BaseVersion,
                       const QString& LocalVersionText)
{
    const int latest = Merger.LoadVersions(FileName, BaseVersion, LocalVersionText);
    Merger.RenumberNewLocalObjects();
    return latest;
}

// On the first call the list is empty, so nothing is carried over. Later calls save the settled
// choices, rebuild the list and put them back.
void CollectCommitChanges(TCRVRepositoryMerger& Merger, TCRVRepositoryChangesList& Changes)
{
    // By object and diagram, so a diagram's resolution is kept as well as an object's.
    QHash<QPair<qint32, qint32>, QString> resolutions;
    for (int i = 0; i < Changes.Count(); ++i) {
        const TCRVRepositoryMergeChange* change = Changes.GetChange(i);
        // Only a settled hard conflict is remembered; an undecided one comes back undecided and
        // makes the caller ask again.
        if (change->IsHardConflict && (change->ConflictResolution == ResolutionKeepLocal ||
                                       change->ConflictResolution == ResolutionKeepRepository))
            resolutions.insert({change->MergeObjectID, change->MergeDiagramID}, change->ConflictResolution);
    }
    // The choices must be copied out before this, because the old change objects do not survive
    // the rebuild.
    Changes.ClearAndFree();
    Merger.CollectChanges(Changes);
    for (int i = 0; i < Changes.Count(); ++i) {
        TCRVRepositoryMergeChange* change = Changes.GetChange(i);
        const auto key = QPair<qint32, qint32>(change->MergeObjectID, change->MergeDiagramID);
        // Taking the entry out means one saved choice settles one change; a second hard conflict
        // with the same two IDs stays open.
        if (change->IsHardConflict && resolutions.contains(key))
            change->ConflictResolution = resolutions.take(key);
    }
}

bool CommitProjectChanges(TCRVRepository& Repository, const QString& FileName, int BaseVersion,
                          const QString& LocalVersionText, const TCRVCommitHandlers& Handlers)
{
    if (!Repository.IsLoggedIn())
        return false;
    if (!(Repository.Rights & RightBit(rrUpdateProject)))
        throw ECRVError(
            u"Insufficient rights to update a project. Please contact the repository administrator."_s);
    const auto progress = [&](const QString& Text) {
        if (Handlers.ShowProgress)
            Handlers.ShowProgress(Text);
    };
    TCRVRepositoryChangesList changes;
    TCRVRepositoryMerger merger(&Repository);
    QString comment;
    bool committed = false;
    try {
        for (int attempt = 0; attempt < 10 && !committed; ++attempt) {
            if (attempt == 0)
                progress(u"Connecting to the repository and collecting changes..."_s);
            int latest = 0;
            RunConnected(&Repository, [&] {
                latest = LoadCommitVersions(merger, FileName, BaseVersion, LocalVersionText);
            });
            CollectCommitChanges(merger, changes);

            // The first attempt asks even without conflicts, so the user can review and comment. A
            // later one with nothing unresolved goes straight to saving with the comment already
            // given.
            if (attempt == 0 || CountUnresolvedConflicts(changes) > 0) {
                if (attempt > 0 && Handlers.ShowInformation) {
                    progress(QString());
                    Handlers.ShowInformation(
                        u"Another user committed changes to the project in the meantime. This resulted in one or more new potential conflicts. "_s
                        u"Please resolve these conflicts in the next dialog."_s);
                }
                progress(QString());
                // A missing dialog handler counts as a cancel. No lock is held yet, so there is
                // nothing to release.
                if (!Handlers.ShowCommitDialog ||
                    !Handlers.ShowCommitDialog(changes, merger, comment, attempt > 0))
                    return false;
                progress(u"Connecting to the repository and saving project to the repository..."_s);
            }

            RunConnected(&Repository, [&] {
                bool locked = false;
                try {
                    // "Nobody committed since" holds only once the lock is ours: a commit in
                    // between is collected again by the next attempt, as is a lock another user
                    // holds.
                    locked = Repository.TryLockProject(FileName);
                    // If version 7 was collected and another user stored 8 during the dialog, 8
                    // differs from 7: nothing is merged, and the next attempt loads against 8.
                    if (locked && Repository.GetLatestVersionNumber(FileName) == latest) {
                        merger.Merge(changes);
                        Repository.CommitChanges(FileName, merger.GetMergedProjectText(), comment, latest);
                        committed = true;
                    }
                } catch (...) {
                    if (locked)
                        Repository.UnlockProject(FileName);
                    // Rethrowing lets RunConnected disconnect and the outer handler hide the
                    // progress text.
                    throw;
                }
                // Only a lock this attempt took is released, never another user's.
                if (locked)
                    Repository.UnlockProject(FileName);
            });
        }
    } catch (...) {
        progress(QString());
        throw;
    }
    progress(QString());
    // Reached without a commit only when all 10 attempts failed to get the lock or found a newer
    // version.
    if (!committed)
        throw ECRVError(
            u"Project is locked by another user. Changes not saved in the repository. Please try again later."_s);
    if (Handlers.ShowInformation)
        Handlers.ShowInformation(
            u"Changes are saved in the repository. Latest version of the project will be loaded now."_s);
    return true;
}
