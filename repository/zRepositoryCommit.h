#pragma once

#include <QString>

#include <functional>

class TCRVRepository;
class TCRVRepositoryMerger;
class TCRVRepositoryChangesList;

// The commit of a repository project's local changes: collect them against the version the user
// fetched, let the user review them and settle the hard conflicts, then, under the project's lock
// and only while nobody committed since the review, merge them into the latest version and store
// the result. Up to 10 attempts; a later attempt asks again only when new hard conflicts came.

struct TCRVCommitHandlers
{
    // Shows the changes; true for OK. Comment comes in with the comment so far and goes out with
    // the user's. LaterAttempt: another user committed in between.
    std::function<bool(TCRVRepositoryChangesList& Changes, TCRVRepositoryMerger& Merger, QString& Comment,
                       bool LaterAttempt)>
        ShowCommitDialog;
    // An empty text hides the progress.
    std::function<void(const QString& Text)> ShowProgress;
    std::function<void(const QString& Text)> ShowInformation;
};

// With the repository connected: loads the base, latest and local versions and renumbers the new
// local objects; the latest version number.
int LoadCommitVersions(TCRVRepositoryMerger& Merger, const QString& FileName, int BaseVersion,
                       const QString& LocalVersionText);
// Rebuilds the change list; a hard conflict keeps the resolution chosen for it before.
void CollectCommitChanges(TCRVRepositoryMerger& Merger, TCRVRepositoryChangesList& Changes);
// True when the changes were committed; false when the user cancelled. The client must be logged
// in; it is connected and disconnected here.
bool CommitProjectChanges(TCRVRepository& Repository, const QString& FileName, int BaseVersion,
                          const QString& LocalVersionText, const TCRVCommitHandlers& Handlers);
