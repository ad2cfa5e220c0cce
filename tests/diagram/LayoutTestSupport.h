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

// A model with its main diagram.
struct ModelDiagram
{
    ModelFixture Model;
    TCRVDiagrams List;
    TCRVDiagram* D;
    ModelDiagram()
    {
        List.DataDictionary = &Model.Dictionary;
        D = List.AddMainDiagram();
    }
    void ShowAll(const std::vector<TCRVEntity*>& Entities,
                 const std::vector<TCRVRelationship*>& Relationships)
    {
        for (TCRVEntity* e : Entities)
            List.AddObjectToDiagram(e, D);
        for (TCRVRelationship* r : Relationships)
            List.AddObjectToDiagram(r, D);
        D->RefreshAllObjects();
    }
};

// Entities (five attributes each) in a row, joined by one and a half times as many relationships
// between random pairs, each from the earlier entity to the later one (no cycles).
struct LargeModel : ModelDiagram
{
    explicit LargeModel(int Count)
    {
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
        ShowAll(entities, relationships);
    }
};

// A model as the tools make them: Count entities of 6 to 20 attributes, each with 0 to 3
// relationships from earlier entities.
struct ToolsModel : ModelDiagram
{
    explicit ToolsModel(int Count)
    {
        std::mt19937 random{unsigned(Count)};
        std::vector<TCRVEntity*> entities;
        std::vector<TCRVRelationship*> relationships;
        for (int i = 0; i < Count; ++i) {
            TCRVEntity* e = Model.Entity(QStringLiteral("TABLE_%1").arg(i));
            const int attributes = 6 + int(random() % 15);
            for (int a = 0; a < attributes; ++a)
                Model.Attribute(e, QStringLiteral("COLUMN_%1").arg(a), a == 0);
            entities.push_back(e);
            for (int k = i == 0 ? 0 : int(random() % 4); k > 0; --k)
                relationships.push_back(Model.Relationship(entities[random() % size_t(i)], e));
        }
        ShowAll(entities, relationships);
    }
};

// Pairs of connectors without a shape in common whose straight lines between the centres of
// their shapes cross.
inline int StraightCrossings(TDGCanvas& Canvas)
{
    struct Line
    {
        const TDGControl *A, *B;
        QPointF P, Q;
    };
    std::vector<Line> lines;
    const auto centre = [](const TDGControl* c) {
        return QPointF(c->Left + c->Width / 2.0, c->Top + c->Height / 2.0);
    };
    for (int i = 0; i < Canvas.ConnectorCount(); ++i) {
        const TDGConnector* k = Canvas.GetConnector(i);
        if (k->FromControl() && k->ToControl() && k->FromControl() != k->ToControl())
            lines.push_back(
                {k->FromControl(), k->ToControl(), centre(k->FromControl()), centre(k->ToControl())});
    }
    const auto side = [](QPointF a, QPointF b, QPointF c) {
        const double d = (b.x() - a.x()) * (c.y() - a.y()) - (b.y() - a.y()) * (c.x() - a.x());
        return d > 0 ? 1 : d < 0 ? -1 : 0;
    };
    int crossings = 0;
    for (size_t i = 0; i < lines.size(); ++i)
        for (size_t j = i + 1; j < lines.size(); ++j) {
            const Line &l = lines[i], &m = lines[j];
            if (l.A == m.A || l.A == m.B || l.B == m.A || l.B == m.B)
                continue;
            if (side(l.P, l.Q, m.P) * side(l.P, l.Q, m.Q) < 0 &&
                side(m.P, m.Q, l.P) * side(m.P, m.Q, l.Q) < 0)
                ++crossings;
        }
    return crossings;
}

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
