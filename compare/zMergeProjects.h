#pragma once

// Merging another project file into the active project: the checks of the source file, the
// comparison of the two models, the lists of (sub)diagrams to add, update and delete, the summary
// and the merge itself. Diagram names are compared without regard to case throughout, so a
// diagram is never both added and updated.

#include <QString>
#include <QStringList>

struct TCompareFlowCalls;
class TCRVDataDictionary;
class TCRVDifferences;
class TCRVProject;

struct TMergeDiagramLists
{
    QStringList ToAdd;
    QStringList Unchanged;
    QStringList ToUpdate;
    QStringList ToDelete;
};

// Reads the source project into Other (its identifiers kept as its as-loaded identifiers) and its
// first VERSION element into VersionText; throws ECRVError with the first failing check.
void LoadMergeSource(const TCRVProject& Active, const QString& FileName, TCRVDataDictionary& Other,
                     QString& VersionText);

// Aligns Other's identifiers with the active model and compares them; the differences to take
// from the source are ticked and every difference has its action text.
void CompareForMerge(const TCRVDataDictionary& Active, TCRVDataDictionary& Other,
                     TCRVDifferences& Differences);

// The controls of the diagram Name of a DIAGRAMS text, with the identifiers of the objects of
// Model (looked up by their as-loaded identifiers) replaced by their names.
QString DiagramControlsInCommonForm(const QString& DiagramsXML, const QString& Name,
                                    const TCRVDataDictionary& Model);

// The (sub)diagrams of both projects, the main diagrams left out.
void ListMergeDiagrams(const TCRVProject& Active, const QString& OtherVersionText,
                       const TCRVDataDictionary& Other, TMergeDiagramLists& Lists);

// The summary page of the merge wizard; Archive says whether the current model will be archived.
QStringList MergeSummaryLines(const QString& FileName, TCRVDifferences& Differences, const QStringList& ToAdd,
                              const QStringList& ToDelete, const QStringList& ToUpdate, bool Archive);

// Adds, updates and deletes the diagrams named in the project's Merge_Settings from the source
// version text.
void MergeDiagrams(TCRVProject& Project, const QString& VersionText);

// The merge after the wizard: archive, model merge, placement of new objects, diagrams.
void MergeProjects(TCRVProject* Project, TCRVDataDictionary& Other, TCRVDifferences& Differences,
                   const QString& VersionText, const TCompareFlowCalls& Calls);
