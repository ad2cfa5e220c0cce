#pragma once

#include "foundation/zStringMappingList.h"
#include "model/zDataDictionary.h"

#include <QList>
#include <QSet>

class TCRVDifference;
class TCRVDifferences;
class TCRVEntity;

// Applies the selected differences of a comparison to its left model, so that for each of them
// the left model becomes like the right one. Differences go in a fixed order by kind and status
// (domains and sequences exist before the entities that use them and go after them);
// relationships follow the entries of their child entities. Both models' identifiers must have
// been aligned. The left model is a working copy that the flows take over afterwards.
class TCRVDDMerger
{
public:
    TCRVDDMerger() = default;
    ~TCRVDDMerger();

    TCRVDataDictionary LeftSnapshot;
    TCRVDifferences* Differences = nullptr; // not owned
    QList<TCRVDifference*> WorkList;        // items not owned
    TCRVStringMappingList SchemaMappings;   // Left: left model's schema, Right: right model's
    bool KeepModelTexts = true;
    bool KeepDomains = true;
    bool KeepRelationships = false;
    bool KeepConditionalBlocks = false;
    TCRVDataDictionary* LeftModel = nullptr;  // not owned; the model that changes
    TCRVDataDictionary* RightModel = nullptr; // not owned

    // Errors of the model pass on after the propagation option is restored.
    void Merge(TCRVDifferences& ADifferences);
    static int MergePriority(const TCRVDifference& Difference);

private:
    // The objects that now carry the right model's content; only they take the left schema names.
    QSet<qint32> m_FromRight;
    void Apply(const TCRVDifference& Difference);
    void PlainMerge(const TCRVDifference& Difference, bool Code);
    void DomainMerge(const TCRVDifference& Difference);
    void EntityMerge(const TCRVDifference& Difference);
    void MergeEntityContent(TCRVEntity* E, const TCRVEntity* F);
    void MergeRelationships();
    bool ChildEntrySelected(const TCRVNamedObject* Relationship) const;
    void MapSchemasBack();
};
