/*
 * Checks how diagrams are matched to the schemas of a model, first as a plan and then as applied.
 * One scene serves both steps: ClassifySchemaDiagrams fills a plan that is compared while the
 * diagrams still have their first names, and CreateDiagramsForEachSchema then changes those same
 * diagrams. The order matters, since the expected plan names a diagram "mine" that the second step
 * renames.
 */
#include "editors/zCreateDiagramsForEachSchema.h"

#include "diagram/zDiagram.h"
#include "diagram/zDiagrams.h"

#include "tests/diagram/DiagramTestSupport.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace DiagramTest;

namespace {

QStringList Shown(const TCRVDiagram* Diagram)
{
    QStringList names;
    // Controls whose model object is no entity fail the cast and are skipped.
    for (int i = 0; i < Diagram->ControlCount(); ++i)
        if (auto* e = dynamic_cast<TCRVEntity*>(Diagram->GetControl(i)->ModelObject()))
            names.append(e->GetName());
    // Sorted, so the comparisons don't depend on the order in which controls were added.
    names.sort();
    return names;
}

} // namespace

// Schemas a, b, c. "b" bears a schema's name and shows an entity of a; "mine" shows a only; an
// empty diagram and a second one of schema a stand for nothing.
TEST(DiagramsForEachSchema, ClassifiesUpdatesAndCreates)
{
    ModelFixture model;
    TCRVDiagrams diagrams;
    diagrams.DataDictionary = &model.Dictionary;
    TCRVDiagram* main = diagrams.AddMainDiagram();
    // Each entity also goes on the main diagram, which appears in none of the expected lists.
    const auto entity = [&](const char* Name, const char* Schema) {
        TCRVEntity* e = model.Entity(Name);
        e->Schema = QString::fromLatin1(Schema);
        main->AddControlForObject(e);
        return e;
    };
    TCRVEntity* a1 = entity("A1", "a");
    TCRVEntity* a2 = entity("A2", "a");
    TCRVEntity* b1 = entity("B1", "b");
    entity("C1", "c");
    entity("N1", "");
    entity("C2", "C");
    TCRVDiagram* named = diagrams.AddDiagram();
    named->SetName(u"b"_s);
    named->AddControlForObject(a1);
    named->AddControlForObject(b1);
    TCRVDiagram* mine = diagrams.AddDiagram();
    mine->SetName(u"mine"_s);
    mine->AddControlForObject(a2);
    TCRVDiagram* second = diagrams.AddDiagram();
    second->SetName(u"second"_s);
    second->AddControlForObject(a1);
    diagrams.AddDiagram()->SetName(u"empty"_s);

    TSchemaDiagramPlan plan;
    ClassifySchemaDiagrams(&model.Dictionary, &diagrams, plan);
    // Pairs are schema, then diagram name: b is matched through the name although that diagram
    // also shows A1, and a through the contents of "mine".
    EXPECT_EQ(plan.SchemaDiagrams, (QList<QPair<QString, QString>>{{u"b"_s, u"b"_s}, {u"a"_s, u"mine"_s}}));
    // Neither N1's empty schema nor C2's "C" gets an entry of its own.
    EXPECT_EQ(plan.NewSchemas, QStringList{u"c"_s});
    EXPECT_EQ(plan.UnlinkedDiagrams, (QStringList{u"second"_s, u"empty"_s}));

    // Counts only the diagram made for c; the two updated ones don't add to the result.
    EXPECT_EQ(CreateDiagramsForEachSchema(&model.Dictionary, &diagrams), 1);
    // Renamed, updated to exactly its schema, none deleted; C2's "C" is not "c".
    EXPECT_EQ(mine->Name(), u"a"_s);
    EXPECT_EQ(Shown(mine), (QStringList{u"A1"_s, u"A2"_s}));
    EXPECT_EQ(Shown(named), QStringList{u"B1"_s});
    TCRVDiagram* c = diagrams.FindByName(u"c"_s);
    // Stops the test here on null, because Shown dereferences the pointer.
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(Shown(c), QStringList{u"C1"_s});
    EXPECT_NE(diagrams.FindByName(u"empty"_s), nullptr);
    EXPECT_NE(diagrams.FindByName(u"second"_s), nullptr);
}
