// Deleting model objects, their shapes and diagrams: the confirmations, the model-or-diagram
// question and the follow-up rules of the model.

#include "app/main.h"

#include "app/zAppSettings.h"
#include "app/zUndo.h"
#include "diagram/dgSelection.h"
#include "diagram/zDiagram.h"
#include "diagram/zDiagrams.h"
#include "foundation/zDialogs.h"
#include "foundation/zErrors.h"
#include "model/zAttribute.h"
#include "model/zDataDictionary.h"
#include "model/zEntity.h"
#include "model/zRelationship.h"
#include "projects/zProject.h"

#include <algorithm>

namespace {

// Puts the kind caption before the quoted name: the caption Entity and the name Customer give
// Entity "Customer". An object that is not a TCRVDatabaseObject has no kind, so its text starts
// with the space.
QString DescribeObject(const TCRVNamedObject* Object)
{
    const auto* item = dynamic_cast<const TCRVDatabaseObject*>(Object);
    const QString kind = item ? QString(ObjectKindCaptions[item->ObjectKind]) : QString();
    return kind + QStringLiteral(" \"") + Object->GetName() + QLatin1Char('"');
}

} // namespace

// Counts as confirmed without a question when ConfirmDeletions is off. An empty description
// selects the general wording for several objects.
bool TFormMain::ConfirmDelete(const QString& Description)
{
    if (!ConfirmDeletions)
        return true;
    const QString text = Description.isEmpty()
                             ? QStringLiteral("Are you sure that you want to delete the selected object(s)?")
                             : QStringLiteral("Are you sure that you want to delete %1?").arg(Description);
    // The two lists belong together by position. Any result other than mrYes counts as a refusal.
    return ShowMessageDialog(QStringLiteral("mbYes,mbNo"), QStringLiteral("+&Yes,&No"), text, dkQuestion) ==
           mrYes;
}

// Returns an empty text for several shapes, or for one without a model object. ConfirmDelete and
// AskDeleteFromModelOrDiagram take that as the sign to use their general wording.
QString TFormMain::DescribeSingleObject(const std::vector<TDGObject*>& List) const
{
    if (List.size() != 1 || !List.front()->ModelObject())
        return QString();
    return DescribeObject(List.front()->ModelObject());
}

bool TFormMain::DeleteModelObject(TCRVNamedObject* Object, bool Ask)
{
    TCRVProject* project = GetActiveProject();
    auto* item = dynamic_cast<TCRVDatabaseObject*>(Object);
    // A null object fails the cast as well, so callers may pass the model object of a shape
    // without checking it.
    if (!project || !item)
        return false;
    if (Ask && !ConfirmDelete(DescribeObject(item)))
        return false;
    if (!item->CanDelete())
        return false;
    TCRVDataDictionary* dictionary = project->DataDictionary.get();
    // The owner decides how the object is removed. Children of an entity leave through the entity,
    // with attributes taking their package along; other objects leave through the model list that
    // owns them.
    if (auto* entity = dynamic_cast<TCRVEntity*>(item->Owner)) {
        if (auto* attribute = dynamic_cast<TCRVAttribute*>(item)) {
            if (!DeleteAttributeWithPackage(attribute))
                return false;
        } else if (TCRVDatabaseObjectsList* list = entity->ListForChildClass(item)) {
            list->DeleteObject(item);
            entity->DoChange();
        }
    } else if (auto* list = AsModelList(item->Owner)) {
        list->DeleteObject(item);
    } else {
        return false;
    }
    // The relationships are repaired before the question, so that it judges their state after the
    // deletion. The deleted item must not be used from here on.
    dictionary->RepairRelationships();
    AskDeleteDanglingRelationships();
    return true;
}

bool TFormMain::DeleteDiagram(TCRVDiagram* Diagram, bool Ask)
{
    if (!Diagram)
        return false;
    // The main diagram is refused with an exception rather than false, and before any question, so
    // this holds for callers that pass Ask as false too.
    if (Diagram->IsMainDiagram)
        throw ECRVError(QStringLiteral("You can not delete the main diagram."));
    if (Ask && !ConfirmDelete(QString(ObjectKindCaptions[okDiagram]) + QStringLiteral(" \"") +
                              Diagram->Name() + QLatin1Char('"')))
        return false;
    Diagram->Delete();
    return true;
}

bool TFormMain::DeleteAttributeWithPackage(TCRVAttribute* Attribute)
{
    TCRVEntity* entity = Attribute->GetEntity();
    if (!entity)
        return false;
    if (!Attribute->PackageName.isEmpty()) {
        const QString names = entity->GetPackageAttributeNames(Attribute->PackageName);
        // If the package's names amount to just this attribute's name, it is the only member. No
        // question is needed then, and the plain deletion below handles it.
        if (names != Attribute->GetName()) {
            if (!AskYesNo(
                    QStringLiteral("Attribute is part of a package. When you delete this attribute, the "
                                   "following attributes will deleted: %1.")
                        .arg(names) +
                    QStringLiteral("\n\n Delete attributes?")))
                return false;
            // The members are gathered in a separate list first, so that deleting from
            // entity->Attributes does not disturb the search for them.
            QList<TCRVAttribute*> list;
            entity->CollectPackageAttributes(Attribute->PackageName, list);
            for (int i = list.size() - 1; i >= 0; --i)
                entity->Attributes.DeleteObject(list[i]);
            entity->DoChange();
            return true;
        }
    }
    entity->Attributes.DeleteObject(Attribute);
    entity->DoChange();
    return true;
}

void TFormMain::AskDeleteDanglingRelationships()
{
    TCRVProject* project = GetActiveProject();
    if (!project)
        return;
    TCRVDataDictionary* dictionary = project->DataDictionary.get();
    QList<TCRVRelationship*> relationships;
    dictionary->GetRelationships(relationships);
    // IDs are collected and the deletions wait until the loop is done, because deleting at once
    // could invalidate pointers still to be visited. Only relationships that lost a foreign key
    // attribute and have no pair left lead to a question.
    QList<qint32> doomed;
    for (TCRVRelationship* r : relationships)
        if (r->ForeignKeyDeleted && r->PairCount() == 0 &&
            AskYesNo(QStringLiteral(
                         "A foreign key attribute (child attribute) has been deleted. Now, relationship "
                         "\"%1\" has got no linked attributes anymore. Delete relationship \"%1\"?")
                         .arg(r->GetName())))
            doomed.append(r->ID());
    for (qint32 id : doomed)
        dictionary->DeleteByID(id);
}

// The buttons carry their own captions, so the results have a special meaning here: mrYes is the
// diagram only, mrNo is the whole project, and anything else cancels. DeleteSelection depends on
// this mapping.
int TFormMain::AskDeleteFromModelOrDiagram(const QString& Description, const QString& DiagramName)
{
    const QString text =
        Description.isEmpty()
            ? QStringLiteral(
                  "Do you want to delete the selected entities(s) from your model or only from diagram %1?")
                  .arg(DiagramName)
            : QStringLiteral("Do you want to delete %1 from your model or only from diagram %2?")
                  .arg(Description, DiagramName);
    return ShowMessageDialog(QStringLiteral("mbYes,mbNo,mbCancel"),
                             QStringLiteral("+Delete from &Diagram,&Delete from &Project,&Cancel"), text,
                             dkQuestion);
}

bool TFormMain::DeleteFromDiagramOnly(const std::vector<TDGObject*>& List)
{
    TCRVProject* project = GetActiveProject();
    TCRVDiagram* diagram = GetActiveDiagram();
    if (!project || !diagram)
        return false;
    bool deleted = false;
    for (auto it = List.rbegin(); it != List.rend(); ++it) {
        TDGObject* object = *it;
        // In a larger selection only controls are removed one by one; a single object is handled
        // whatever its type.
        if (List.size() > 1 && !dynamic_cast<TDGControl*>(object))
            continue;
        if (object->ModelObject() && diagram->ContainsObjectID(object->GetObjectID())) {
            object->Delete();
            deleted = true;
        }
    }
    // Runs once after the loop, when all shapes are gone, instead of after each deletion.
    project->Diagrams->SynchronizeWithMainDiagram();
    return deleted;
}

bool TFormMain::DeleteObjectsFromModel(const std::vector<TDGObject*>& List)
{
    TCRVProject* project = GetActiveProject();
    if (!project || List.empty())
        return false;
    TCRVDataDictionary* dictionary = project->DataDictionary.get();
    // The caller has already asked, hence Ask is false. A single attribute still gets the package
    // question on this path.
    if (List.size() == 1)
        return DeleteModelObject(List.front()->ModelObject(), false);
    // Every object keeps its own guard; connectors that went with an entity are skipped.
    QList<qint32> ids;
    // Deleting one object can take others with it, so IDs are kept instead of pointers. FindByID
    // then returns null for those already gone, and the loop below passes over them.
    for (TDGObject* object : List)
        if (object->ModelObject())
            ids.append(object->GetObjectID());
    bool deleted = false;
    for (int i = ids.size() - 1; i >= 0; --i) {
        TCRVNamedObject* object = dictionary->FindByID(ids[i]);
        if (!object || !object->CanDelete())
            continue;
        dictionary->DeleteObject(object);
        deleted = true;
    }
    // Repair and questions come once at the end, so the user is asked only about relationships
    // still left without attributes after all deletions.
    dictionary->RepairRelationships();
    AskDeleteDanglingRelationships();
    return deleted;
}

bool TFormMain::DeleteSelection(TDGObject* Object)
{
    TCRVDiagram* diagram = GetActiveDiagram();
    if (!diagram)
        return false;
    std::vector<TDGObject*> list;
    if (Object)
        list.push_back(Object);
    else
        diagram->GetSelectionWithConnectors(list);
    if (list.empty())
        return false;
    // On the main diagram there is no choice between model and diagram: a confirmed deletion goes
    // to the model.
    if (diagram->IsMainDiagram)
        return ConfirmDelete(DescribeSingleObject(list)) && DeleteObjectsFromModel(list);
    std::vector<TDGObject*> entities;
    // Moves the entity shapes into their own list. Going backwards keeps the remaining indexes
    // valid after each erase, and inserting at the front keeps the order: E1, T, E2 becomes E1, E2
    // with T left over.
    for (int i = int(list.size()) - 1; i >= 0; --i)
        if (dynamic_cast<TCRVEntity*>(list[i]->ModelObject())) {
            entities.insert(entities.begin(), list[i]);
            list.erase(list.begin() + i);
        }
    if (entities.empty())
        return !list.empty() && ConfirmDelete(DescribeSingleObject(list)) && DeleteObjectsFromModel(list);
    // As soon as the selection holds an entity, only the entities are passed on. This question
    // takes the place of ConfirmDelete, so it appears even when ConfirmDeletions is off.
    switch (AskDeleteFromModelOrDiagram(DescribeSingleObject(entities), diagram->Name())) {
    case mrYes:
        return DeleteFromDiagramOnly(entities);
    case mrNo:
        return DeleteObjectsFromModel(entities);
    default:
        return false;
    }
}

void TFormMain::DeleteWithUndo(TDGObject* Object)
{
    // A refused or cancelled deletion leaves no undo step.
    bool deleted = false;
    // Every BeginAction needs its EndAction, so the catch block closes the action before passing
    // the exception on. The flag is still false there, because the assignment did not take place.
    UndoList->BeginAction();
    try {
        deleted = DeleteSelection(Object);
    } catch (...) {
        UndoList->EndAction(QStringLiteral("delete object(s)"), deleted);
        throw;
    }
    UndoList->EndAction(QStringLiteral("delete object(s)"), deleted);
    UpdateCommandStates();
}

void TFormMain::mnuDeleteClick()
{
    // Null stands for the current selection; the shape popup passes its own object instead.
    DeleteWithUndo(nullptr);
}
