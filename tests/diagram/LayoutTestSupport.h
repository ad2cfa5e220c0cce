#pragma once

#include "DiagramTestSupport.h"

#include "diagram/dgcontrols.h"
#include "diagram/zDiagrams.h"
#include "diagram/zImageExport.h"
#include "model/zDefinitionFiles.h"
#include "model/zTargetDatabases.h"
#include "projects/zProject.h"

#include <gtest/gtest.h>

#include <random>

namespace DiagramTest {

// The sample project of the program, opened from the source tree.
struct SampleScene
{
    TTargetDatabases Targets;
    TCRVProjects Projects;
    TCRVProject* Project;
    TCRVDiagram* D;
    SampleScene()
    {
        SetDefinitionsFolder(TarvikTest::SourceDir() + "/definitions");
        Targets.LoadDefinitions();
        Projects.TargetDatabases = &Targets;
        Project = Projects.NewProject();
        Project->Open(TarvikTest::SourceDir() + "/samples/online-shop.tvk");
        D = Project->GetCurrentDiagram();
    }
    ~SampleScene() { Project->Close(); }
};

// Entities (five attributes each) in a row, joined by one and a half times as many relationships
// between random pairs, each from the earlier entity to the later one (no cycles).
struct LargeModel
{
    ModelFixture Model;
    TCRVDiagrams List;
    TCRVDiagram* D;
    explicit LargeModel(int Count)
    {
        List.DataDictionary = &Model.Dictionary;
        D = List.AddMainDiagram();
        std::vector<TCRVEntity*> entities;
        for (int i = 0; i < Count; ++i) {
            TCRVEntity* e = Model.Entity(QStringLiteral("ENTITY_%1").arg(i));
            for (int a = 0; a < 5; ++a)
                Model.Attribute(e, QStringLiteral("ATTRIBUTE_%1").arg(a), a == 0);
            entities.push_back(e);
        }
        std::mt19937 random(11);
        std::vector<TCRVRelationship*> relationships;
        for (int i = 0; i < Count * 3 / 2; ++i) {
            int from = int(random() % entities.size()), to = int(random() % entities.size());
            if (from > to)
                std::swap(from, to);
            if (from != to)
                relationships.push_back(Model.Relationship(entities[size_t(from)], entities[size_t(to)]));
        }
        for (TCRVEntity* e : entities)
            List.AddObjectToDiagram(e, D);
        for (TCRVRelationship* r : relationships)
            List.AddObjectToDiagram(r, D);
        D->RefreshAllObjects();
    }
};

// The corner points of a connector, to compare routes.
inline std::vector<QPoint> PointsOf(const TDGConnector* K)
{
    std::vector<QPoint> result;
    for (const TDGPoint& p : K->Points)
        result.emplace_back(p.X, p.Y);
    return result;
}

inline std::vector<TDGControl*> AllControls(TDGCanvas& Canvas)
{
    std::vector<TDGControl*> list;
    Canvas.GetControls(list);
    return list;
}

// Every pair of the controls whose rectangles overlap, as "A / B".
inline QStringList Overlaps(const std::vector<TDGControl*>& Controls)
{
    QStringList result;
    for (size_t i = 0; i < Controls.size(); ++i)
        for (size_t j = i + 1; j < Controls.size(); ++j) {
            const QRect a(Controls[i]->Left, Controls[i]->Top, Controls[i]->Width, Controls[i]->Height);
            const QRect b(Controls[j]->Left, Controls[j]->Top, Controls[j]->Width, Controls[j]->Height);
            if (a.intersects(b))
                result << QStringLiteral("%1 / %2").arg(i).arg(j);
        }
    return result;
}

} // namespace DiagramTest
