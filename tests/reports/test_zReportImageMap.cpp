/*
 * Checks that the clickable areas of a diagram's image map lie on what the picture shows. One test
 * draws a diagram to a file, builds the map for the same size, parses the areas back out of the
 * text and looks for drawn pixels under them. The other checks which objects get an area in each
 * inclusion mode.
 */
#include "tests/reports/ReportTestSupport.h"
#include "tests/support/TestSupport.h"

#include "diagram/dgbase.h"
#include "diagram/dgcontrols.h"
#include "diagram/zDiagram.h"
#include "diagram/zDiagrams.h"
#include "model/zDataDictionary.h"
#include "model/zEntity.h"
#include "projects/zProject.h"
#include "reports/zReportGenerator.h"
#include "reports/zReportImageMap.h"

#include <QImage>
#include <QRegularExpression>
#include <QUrl>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace ReportTest;

namespace {
struct Area
{
    QRect Rect;
    QString Href;
};
QList<Area> Areas(const QString& Map)
{
    QList<Area> areas;
    const QRegularExpression re(u"<area shape=\"rect\" coords=\"(-?\\d+),(-?\\d+),(-?\\d+),(-?\\d+)\" href=\"([^\"]*)\""_s);
    for (auto it = re.globalMatch(Map); it.hasNext();) {
        const auto m = it.next();
        const int x1 = m.captured(1).toInt(), y1 = m.captured(2).toInt();
        // The map gives two corners while QRect takes a width and height, so the corners are
        // subtracted. As QRect::right() is left + width - 1, it ends one pixel before the second
        // corner.
        areas.append({QRect(x1, y1, m.captured(3).toInt() - x1, m.captured(4).toInt() - y1), m.captured(5)});
    }
    return areas;
}
// Anything not pure white counts as drawn. Points outside the image give false before pixel() is
// asked for them.
bool Ink(const QImage& Image, int X, int Y)
{
    return Image.rect().contains(X, Y) && QColor(Image.pixel(X, Y)) != QColor(Qt::white);
}
} // namespace

TEST(DiagramImageMap, AreasHitTheShapesAndLinesTheyName)
{
    const QString folder = TarvikTest::NewTempDir();
    auto project = BuildHostileShop(folder + u"/Shop.tvk"_s);
    TCRVDiagram* diagram = project->Diagrams->Get(0);
    const TReportContentBox box = ReportContentBox(*diagram);
    // The picture is as large as the content, and the map is built for the same size, so map
    // coordinates can be used directly as pixel positions.
    const QSize size(box.Right - box.Left, box.Bottom - box.Top);
    WriteReportDiagramImage(*diagram, folder + u"/d.png"_s, size);
    const QImage image(folder + u"/d.png"_s);
    ASSERT_EQ(image.size(), size);

    QString map;
    BuildDiagramImageMap(*diagram, project->DataDictionary.get(), size.width(), size.height(), u"INCLUDEALL"_s, {},
                         map);
    ASSERT_TRUE(map.startsWith(u"<map name=\"TARVIK_MAP\">"_s));
    ASSERT_TRUE(map.endsWith(u"</map>"_s));
    // Counted up per entity shape here and down per table area below, so zero at the end rules out
    // both missing and surplus areas.
    int shapes = 0, segments = 0;
    for (int i = 0; i < diagram->ControlCount(); ++i)
        if (dynamic_cast<TDGEntityControl*>(diagram->GetControl(i)))
            ++shapes;
    bool sawHostile = false;
    for (const Area& a : Areas(map)) {
        const QString anchor = QUrl::fromPercentEncoding(a.Href.section(u'#', 1).toLatin1());
        // Anchors are the qualified names as written.
        sawHostile |= anchor.endsWith(HostileTable);
        if (a.Href.startsWith(u"<entfile>#"_s)) {
            // The shape's outline runs along the area's edges.
            int inked = 0;
            // The outline may lie on the area's top row or the one below. For a width of 100 the
            // loop tests 99 columns and needs more than 75 drawn, which leaves room for gaps.
            for (int x = a.Rect.left(); x < a.Rect.right(); ++x)
                inked += Ink(image, x, a.Rect.top()) || Ink(image, x, a.Rect.top() + 1);
            EXPECT_GT(inked, a.Rect.width() * 3 / 4) << anchor.toStdString();
            --shapes;
        } else {
            ASSERT_TRUE(a.Href.startsWith(u"<relfile>#"_s));
            // A segment's rectangle is 4 pixels across and holds the line.
            EXPECT_TRUE(a.Rect.width() == 4 || a.Rect.height() == 4);
            const QPoint c = a.Rect.center();
            bool hit = false;
            for (int dx = -2; dx <= 2; ++dx)
                for (int dy = -2; dy <= 2; ++dy)
                    hit |= Ink(image, c.x() + dx, c.y() + dy);
            EXPECT_TRUE(hit) << anchor.toStdString();
            ++segments;
        }
    }
    EXPECT_EQ(shapes, 0) << "one area per entity shape";
    EXPECT_GT(segments, 0);
    EXPECT_TRUE(sawHostile);
}

TEST(DiagramImageMap, InclusionModes)
{
    const QString folder = TarvikTest::NewTempDir();
    auto project = BuildHostileShop(folder + u"/Shop.tvk"_s);
    TCRVDiagram* diagram = project->Diagrams->Get(0);
    QString map;
    // The mode must match in case, so the lower-case spelling includes nothing and gives the same
    // empty map as DONOTINCLUDE.
    for (const QString& mode : {u"DONOTINCLUDE"_s, u"includeall"_s}) {
        BuildDiagramImageMap(*diagram, project->DataDictionary.get(), 500, 400, mode, {}, map);
        EXPECT_EQ(map, u"<map name=\"TARVIK_MAP\"></map>") << mode.toStdString();
    }
    // One selected table: its shape only, no line to an unselected table.
    TDGEntityControl* shape = nullptr;
    for (int i = 0; i < diagram->ControlCount() && !shape; ++i)
        shape = dynamic_cast<TDGEntityControl*>(diagram->GetControl(i));
    ASSERT_NE(shape, nullptr);
    const QString name = static_cast<TCRVEntity*>(shape->ModelObject())->GetPlainQualifiedName();
    // Unlike the mode, a selected name matches regardless of case, so the upper-case form still
    // finds the table.
    BuildDiagramImageMap(*diagram, project->DataDictionary.get(), 500, 400, u"INCLUDESELECTED"_s, {name.toUpper()},
                         map);
    const QList<Area> areas = Areas(map);
    ASSERT_EQ(areas.size(), 1);
    EXPECT_TRUE(areas[0].Href.startsWith(u"<entfile>#"_s));
}
