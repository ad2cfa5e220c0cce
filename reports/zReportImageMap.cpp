/*
 * Turns a diagram into the two halves of a clickable report picture: a PNG file and the HTML image
 * map laid over it. Both halves take their extent from ReportContentBox and map the box's left and
 * top edge to pixel 0, which is what keeps the link rectangles on top of the painted shapes. The
 * map builder walks the entity shapes first and the connectors after them, replaces each diagram
 * object by its counterpart in the report's dictionary and appends one area element per hit. The
 * picture writer borrows the diagram's zoom for painting and puts it back afterwards.
 */
#include "reports/zReportImageMap.h"

#include "reports/zReportGenerator.h"

#include "diagram/dgbase.h"
#include "diagram/dgcontrols.h"
#include "diagram/zImageExport.h"
#include "foundation/zErrors.h"
#include "model/zDataDictionary.h"
#include "model/zDatabaseObject.h"
#include "model/zEntity.h"
#include "model/zRelationship.h"

#include <QDir>
#include <QImage>
#include <QPainter>
#include <QSet>

#include <cmath>

using namespace Qt::StringLiterals;

TReportContentBox ReportContentBox(const TDGCanvas& Diagram)
{
    return {Diagram.GetContentLeft(false), Diagram.GetContentTop(false), Diagram.GetContentRight(false, true),
            Diagram.GetContentBottom(false, true)};
}

namespace {
// Database objects are compared by their plain qualified name, other objects by their bare name;
// null gives an empty string.
QString QualifiedName(const TCRVNamedObject* Object)
{
    if (const auto* d = dynamic_cast<const TCRVDatabaseObject*>(Object))
        return d->GetPlainQualifiedName();
    return Object ? Object->GetName() : QString();
}
} // namespace

// MapText is overwritten, not extended. An InclusionMode other than the two tested here yields a
// map element without areas, so the markup stays complete.
void BuildDiagramImageMap(const TDGCanvas& Diagram, const TCRVDataDictionary* DataDictionary, int ImageWidth,
                          int ImageHeight, const QString& InclusionMode, const QStringList& SelectedTableNames,
                          QString& MapText)
{
    MapText = u"<map name=\"TARVIK_MAP\">"_s;
    const bool all = InclusionMode == u"INCLUDEALL";
    const bool selectedOnly = InclusionMode == u"INCLUDESELECTED";
    if (all || selectedOnly) {
        QSet<QString> selected;
        // Names are upper-cased here and in chosen, so the selection matches without regard to
        // case.
        for (const QString& n : SelectedTableNames)
            selected.insert(n.toUpper());
        // The report documents its prepared copy: objects are looked up there by identifier.
        const auto inModel = [&](const TCRVNamedObject* o) -> const TCRVNamedObject* {
            // Without a dictionary the diagram's own object is used. The result may be null, which
            // the dynamic_cast tests and chosen below both turn into a skip.
            if (!o || !DataDictionary)
                return o;
            return DataDictionary->GetObjectByID(o->ID());
        };
        const auto chosen = [&](const TCRVNamedObject* o) {
            return o && (all || selected.contains(QualifiedName(o).toUpper()));
        };
        const TReportContentBox box = ReportContentBox(Diagram);
        // Scale for a diagram without a usable content box; it also avoids a division by zero
        // below.
        double sx = ImageWidth / 1280.0, sy = ImageHeight / 1024.0;
        if (box.Right >= 1 && box.Bottom >= 1 && box.Right > box.Left && box.Bottom > box.Top) {
            // Each axis has its own scale because the picture is stretched to the requested size
            // without keeping its proportions. A box from 100 to 1100 in a picture 500 wide gives
            // 0.5, so x = 300 lands on pixel 100.
            sx = double(ImageWidth) / (box.Right - box.Left);
            sy = double(ImageHeight) / (box.Bottom - box.Top);
        }
        const auto mx = [&](int x) { return int(std::nearbyint((x - box.Left) * sx)); };
        const auto my = [&](int y) { return int(std::nearbyint((y - box.Top) * sy)); };
        const auto area = [&](int x1, int y1, int x2, int y2, const char* file, const TCRVNamedObject* o) {
            // The placeholder stays unescaped so that it can be found and replaced later; the
            // object name in alt is escaped.
            MapText += u"<area shape=\"rect\" coords=\""_s + QString::number(x1) + u',' + QString::number(y1) + u',' +
                       QString::number(x2) + u',' + QString::number(y2) + u"\" href=\""_s + QLatin1StringView(file) +
                       u'#' + TCRVReportGenerator::AnchorOf(o) + u"\" alt=\""_s + o->GetName().toHtmlEscaped() +
                       u"\">"_s;
        };
        for (int i = 0; i < Diagram.ControlCount(); ++i) {
            const auto* shape = dynamic_cast<const TDGEntityControl*>(Diagram.GetControl(i));
            const TCRVNamedObject* entity = shape ? inModel(shape->ModelObject()) : nullptr;
            if (!dynamic_cast<const TCRVEntity*>(entity) || !chosen(entity))
                continue;
            area(mx(shape->Left), my(shape->Top), mx(shape->Left + shape->Width), my(shape->Top + shape->Height),
                 "<entfile>", entity);
        }
        for (int i = 0; i < Diagram.ConnectorCount(); ++i) {
            const TDGConnector* c = Diagram.GetConnector(i);
            // Only relationships have a section on the relationship details page; a subcategory's
            // connection would link to nothing.
            const TCRVNamedObject* relationship = inModel(c->ModelObject());
            // A hidden line is not in the picture: no area may link from empty space.
            if (!dynamic_cast<const TCRVRelationship*>(relationship) || !c->FromControl() || !c->ToControl() ||
                c->Hidden())
                continue;
            // A relationship is linked only when the objects at both of its ends are chosen; one
            // selected table is not enough.
            if (!chosen(inModel(c->FromControl()->ModelObject())) || !chosen(inModel(c->ToControl()->ModelObject())))
                continue;
            // Starts at 1 because each step joins a point to its predecessor; fewer than two
            // points give no area.
            for (size_t p = 1; p < c->Points.size(); ++p) {
                const int xi = mx(c->Points[p].X), yi = my(c->Points[p].Y);
                const int xp = mx(c->Points[p - 1].X), yp = my(c->Points[p - 1].Y);
                // A horizontal segment is widened by 2 pixels up and down: (10,40) to (90,40)
                // becomes 10,38,90,42. Min and max put the corners in order whichever way the line
                // was drawn.
                if (yi == yp)
                    area(std::min(xi, xp), yi - 2, std::max(xi, xp), yi + 2, "<relfile>", relationship);
                else
                    area(xi - 2, std::min(yi, yp), xi + 2, std::max(yi, yp), "<relfile>", relationship);
            }
        }
    }
    MapText += u"</map>"_s;
}

void WriteReportDiagramImage(TDGCanvas& Diagram, const QString& FileName, QSize Size)
{
    const TReportContentBox box = ReportContentBox(Diagram);
    // At least one pixel each way, since a QImage of zero size is null and cannot be painted on.
    const int w = std::max(1, box.Right - box.Left), h = std::max(1, box.Bottom - box.Top);
    // A smaller picture is painted at its own size: the whole diagram at 100 % would take
    // hundreds of MB for a model of thousands of tables.
    const bool shrink = Size.isValid() && Size.width() <= w && Size.height() <= h && Size != QSize(w, h);
    // For content of 4000 x 3000 and a Size of 800 x 600 the painter works directly at scale 0.2.
    // If one side of Size exceeds the content, painting is done at full size and the result is
    // resampled below.
    QImage image(shrink ? Size : QSize(w, h), QImage::Format_RGB32);
    // A new QImage has undefined pixels, so the background must be filled before painting.
    image.fill(Qt::white);
    {
        const int zoom = Diagram.Zoom();
        Diagram.SetZoom(100);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing, shrink);
        painter.setRenderHint(QPainter::SmoothPixmapTransform, shrink);
        if (shrink)
            painter.scale(double(Size.width()) / w, double(Size.height()) / h);
        Diagram.PaintObjects(painter, MakeRect(0, 0, w, h), 100, true, false, true, false, box.Top, box.Left);
        // Painting has to be finished before the image is replaced or written.
        painter.end();
        Diagram.SetZoom(zoom);
    }
    // Not reached after shrinking, where the sizes already agree; an invalid Size leaves the
    // picture at the content's own size.
    if (Size.isValid() && Size != image.size())
        image = image.scaled(Size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    TCRVPngStream::Write(image, FileName);
}
