/*
 * Matches a model's schemas with subdiagrams in two steps. The first only reads the diagrams and
 * writes a plan made of names; the second looks those names up again, creates and refills diagrams
 * and optionally renames or deletes some. A plan therefore has to be applied before diagrams are
 * renamed elsewhere, since a name no longer found is passed over. New diagrams, and those emptied
 * on the way, are arranged at the end; the others are not arranged.
 */
#include "editors/zCreateDiagramsForEachSchema.h"

#include "diagram/zAutoLayout.h"
#include "diagram/zDiagram.h"
#include "diagram/zDiagrams.h"

#include "projects/zProject.h"

#include "model/zDataDictionary.h"
#include "model/zEntity.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// The ID order carries through to the order of the schemas and so to the order in which new
// diagrams are created.
QList<TCRVEntity*> EntitiesByID(TCRVDataDictionary* DataDictionary)
{
    QList<TCRVEntity*> entities;
    DataDictionary->GetEntities(entities);
    std::stable_sort(entities.begin(), entities.end(),
                     [](const TCRVEntity* A, const TCRVEntity* B) { return A->ID() < B->ID(); });
    return entities;
}

// Entities without a schema are left out, and spellings that differ only in case count once, as
// first met: "Sales", "SALES", "hr" give "Sales", "hr".
QStringList SchemasOf(const QList<TCRVEntity*>& Entities)
{
    QStringList schemas;
    for (const TCRVEntity* e : Entities)
        if (!e->Schema.isEmpty() && !schemas.contains(e->Schema, Qt::CaseInsensitive))
            schemas.append(e->Schema);
    return schemas;
}

// An entity with several controls counts once; controls that stand for other objects are ignored.
QList<TCRVEntity*> ShownEntities(const TCRVDiagram* Diagram)
{
    QList<TCRVEntity*> entities;
    for (int i = 0; i < Diagram->ControlCount(); ++i)
        if (auto* e = dynamic_cast<TCRVEntity*>(Diagram->GetControl(i)->ModelObject()))
            if (!entities.contains(e))
                entities.append(e);
    return entities;
}

bool IsMapped(const TSchemaDiagramPlan& Plan, const QString& Text, bool Diagram)
{
    for (const auto& pair : Plan.SchemaDiagrams)
        if ((Diagram ? pair.second : pair.first).compare(Text, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// The search by ID keeps an entity already on the diagram from getting a second control.
void AddSchemaEntities(TCRVDiagram* Diagram, const QList<TCRVEntity*>& Entities, const QString& Schema)
{
    for (TCRVEntity* e : Entities)
        if (e->Schema == Schema && !Diagram->FindControlByObjectID(e->ID()))
            Diagram->AddControlForObject(e);
}

} // namespace

void ClassifySchemaDiagrams(TCRVDataDictionary* DataDictionary, TCRVDiagrams* Diagrams,
                            TSchemaDiagramPlan& Plan)
{
    Plan = {};
    const QStringList schemas = SchemasOf(EntitiesByID(DataDictionary));
    // Matching names go first, so that a diagram bearing a schema's name claims it before another
    // can claim it by content.
    for (const QString& schema : schemas)
        if (Diagrams->FindByName(schema))
            Plan.SchemaDiagrams.append({schema, schema});
    for (int i = 0; i < Diagrams->Count(); ++i) {
        TCRVDiagram* diagram = Diagrams->Get(i);
        if (diagram == Diagrams->GetMainDiagram() || IsMapped(Plan, diagram->Name(), true))
            continue;
        const QStringList shown = SchemasOf(ShownEntities(diagram));
        // If no diagram is called "hr", the first one showing only hr entities is paired with it;
        // a second such diagram ends up unlinked.
        if (shown.size() == 1 && !IsMapped(Plan, shown.first(), false))
            Plan.SchemaDiagrams.append({shown.first(), diagram->Name()});
        else
            Plan.UnlinkedDiagrams.append(diagram->Name());
    }
    for (const QString& schema : schemas)
        if (!IsMapped(Plan, schema, false))
            Plan.NewSchemas.append(schema);
}

int CreateOrUpdateSchemaDiagrams(TCRVDataDictionary* DataDictionary, TCRVDiagrams* Diagrams,
                                 const TSchemaDiagramPlan& Plan, bool Layout, bool Delete, bool Rename)
{
    const QList<TCRVEntity*> entities = EntitiesByID(DataDictionary);
    QList<TCRVDiagram*> arrange;
    for (const QString& schema : Plan.NewSchemas) {
        TCRVDiagram* diagram = Diagrams->AddDiagram();
        diagram->SetName(schema);
        AddSchemaEntities(diagram, entities, schema);
        arrange.append(diagram);
    }
    for (const auto& [schema, name] : Plan.SchemaDiagrams) {
        TCRVDiagram* diagram = Diagrams->FindByName(name);
        if (!diagram)
            continue;
        if (Rename)
            diagram->SetName(schema);
        // Runs from the last index down, so that a control leaving the list does not shift those
        // still to be visited.
        for (int i = diagram->ControlCount() - 1; i >= 0; --i) {
            TDGControl* control = diagram->GetControl(i);
            auto* e = dynamic_cast<TCRVEntity*>(control->ModelObject());
            if (e && e->Schema != schema)
                control->Delete();
        }
        // Tested before the entities are added: a diagram with nothing left on it has no positions
        // worth keeping.
        if (diagram->ControlCount() == 0)
            arrange.append(diagram);
        AddSchemaEntities(diagram, entities, schema);
    }
    if (Delete)
        for (const QString& name : Plan.UnlinkedDiagrams)
            if (TCRVDiagram* diagram = Diagrams->FindByName(name))
                diagram->Delete();
    Diagrams->SynchronizeWithMainDiagram();
    for (TCRVDiagram* diagram : arrange) {
        std::vector<TDGControl*> controls;
        diagram->GetControls(controls);
        if (Layout) {
            TryAutoLayoutControls(diagram, 1, controls, nullptr);
        } else {
            TDGControlsList all(diagram);
            all.Items = controls;
            all.MoveTo(10, 10);
        }
    }
    return int(Plan.NewSchemas.size());
}

int CreateDiagramsForEachSchema(TCRVDataDictionary* DataDictionary, TCRVDiagrams* Diagrams)
{
    // With neither diagrams given nor an active project, nothing is done and the result is 0.
    if (!Diagrams && GetActiveProject())
        Diagrams = GetActiveProject()->Diagrams.get();
    if (!Diagrams)
        return 0;
    TSchemaDiagramPlan plan;
    ClassifySchemaDiagrams(DataDictionary, Diagrams, plan);
    return CreateOrUpdateSchemaDiagrams(DataDictionary, Diagrams, plan, true, false, true);
}
