#pragma once

// The proposals of the smart relationship finder: the primary key of every entity matched
// against the attributes and the indexes of every other entity by name and data type. The
// dialog (frmSmartRelationshipFinder) shows them and lets the user tick the ones to create.

#include <QList>
#include <QString>

#include <memory>
#include <vector>

class TCRVAttribute;
class TCRVDataDictionary;
class TCRVEntity;

class TPotentialRelationship
{
public:
    QList<TCRVAttribute*> ParentAttributes;
    QList<TCRVAttribute*> ChildAttributes;
    bool Checked = false;

    TCRVEntity* GetParentEntity() const;
    TCRVEntity* GetChildEntity() const;
    QString GetParentAttributeNames() const;
    QString GetChildAttributeNames() const;
};

class TCRVSmartRelationshipFinder
{
public:
    std::vector<std::unique_ptr<TPotentialRelationship>> Candidates;
    QList<TCRVEntity*> Entities;
    TCRVDataDictionary* DataDictionary = nullptr;

    void FindCandidates();
    void CollectCandidatesForParent(TCRVEntity* Parent);
    void AddCandidate(const QList<TCRVAttribute*>& Parent, const QList<TCRVAttribute*>& Child);
    void RemoveDuplicateCandidates();
    // One relationship per ticked candidate, named by the templates given (RELNAMETEMPLATE and
    // FKCONNAMETEMPLATE of the active project).
    void CreateChosenRelationships(const QString& NameTemplate, const QString& FKNameTemplate);
};

// Whether child attribute Child may refer to the parent key attribute Key.
bool AttributesMatch(TCRVAttribute* Key, TCRVAttribute* Child);
bool AttributeListsMatch(const QList<TCRVAttribute*>& Keys, const QList<TCRVAttribute*>& Children);
