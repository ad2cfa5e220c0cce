/*
 * Draws the toolbar pictures in code and hands them out as icons by name. LoadGlyph turns the name
 * into a key and looks in its cache; on a miss it finds a painter function in a fixed table, runs
 * it on a transparent 16 x 16 pixmap and keeps the resulting icon. The table entries share a few
 * helpers for pages, plus signs, triangles and arrows, which work in the pixmap's own coordinates
 * and set the pen they need themselves. As QPixmap belongs to the GUI thread, icons have to be
 * loaded there.
 */
#include "foundation/zGlyphs.h"

#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <functional>

namespace {

using TGlyphPainter = std::function<void(QPainter&)>;

const QColor GlyphDark(40, 40, 40);
const QColor GlyphBlue(30, 90, 180);
const QColor GlyphGreen(20, 140, 40);
const QColor GlyphRed(190, 30, 30);
const QColor GlyphPaper(250, 250, 250);
const QColor GlyphFolder(225, 180, 60);

void Page(QPainter& P, const QRectF& R)
{
    // Callers pass edges at half coordinates such as 1.5, which centres the 1 wide outline on a
    // row of pixels and keeps it sharp under antialiasing.
    P.setPen(QPen(GlyphDark, 1));
    P.setBrush(GlyphPaper);
    P.drawRect(R);
    P.setPen(QPen(QColor(150, 150, 150), 1));
    // For a page with top 1.5 and bottom 11.5 the text lines fall at 4.5, 7 and 9.5; the next, 12,
    // is past the limit of 10.5.
    for (qreal y = R.top() + 3; y < R.bottom() - 1; y += 2.5)
        P.drawLine(QPointF(R.left() + 2, y), QPointF(R.right() - 2, y));
}

void Plus(QPainter& P, const QColor& Color, const QPointF& Centre, qreal Half)
{
    // Flat caps end the arms exactly Half from the centre: a Half of 3.5 at x 11.5 spans 8 to 15
    // and so stays inside the picture.
    P.setPen(QPen(Color, 2.5, Qt::SolidLine, Qt::FlatCap));
    P.drawLine(QPointF(Centre.x() - Half, Centre.y()), QPointF(Centre.x() + Half, Centre.y()));
    P.drawLine(QPointF(Centre.x(), Centre.y() - Half), QPointF(Centre.x(), Centre.y() + Half));
}

// A bold letter on the left and a small plus on the right: "add one of these".
void AddLetter(QPainter& P, const QString& Letter, bool Italic)
{
    // The size is set in pixels, not points, so the letter fits its 9 x 14 box whatever the
    // resolution of the pixmap.
    QFont font = P.font();
    font.setPixelSize(11);
    font.setItalic(Italic);
    font.setBold(true);
    P.setFont(font);
    P.setPen(GlyphBlue);
    P.drawText(QRectF(0, 1, 9, 14), Qt::AlignCenter, Letter);
    Plus(P, GlyphGreen, QPointF(11.5, 8), 3.5);
}

void Triangle(QPainter& P, bool Up)
{
    QPolygonF polygon;
    if (Up)
        polygon << QPointF(8, 3) << QPointF(14, 12) << QPointF(2, 12);
    else
        polygon << QPointF(2, 4) << QPointF(14, 4) << QPointF(8, 13);
    P.setPen(QPen(GlyphBlue.darker(130), 1));
    P.setBrush(GlyphBlue);
    P.drawPolygon(polygon);
}

// Shift moves the lens and handle up and to the left. With 1 the handle ends at (13, 13), which
// makes room for the mark EDITORFINDREPLACE adds at the lower right.
void Magnifier(QPainter& P, qreal Shift)
{
    P.setPen(QPen(GlyphDark, 1.5));
    P.setBrush(QColor(200, 225, 250));
    P.drawEllipse(QPointF(6.5 - Shift, 6.5 - Shift), 4.2, 4.2);
    P.setPen(QPen(GlyphDark, 2.5, Qt::SolidLine, Qt::RoundCap));
    P.drawLine(QPointF(9.5 - Shift, 9.5 - Shift), QPointF(14 - Shift, 14 - Shift));
}

void CurvedArrow(QPainter& P, bool Left)
{
    // The two directions mirror each other at the middle, x becoming 16 - x: the start (13, 13)
    // turns into (3, 13). A change to one side needs the same change on the other.
    QPainterPath path;
    if (Left) {
        path.moveTo(13, 13);
        path.cubicTo(14, 6, 9, 4, 4, 6);
    } else {
        path.moveTo(3, 13);
        path.cubicTo(2, 6, 7, 4, 12, 6);
    }
    P.setPen(QPen(GlyphBlue, 2));
    P.setBrush(Qt::NoBrush);
    P.drawPath(path);
    QPolygonF head;
    if (Left)
        head << QPointF(1, 6.5) << QPointF(6, 2.5) << QPointF(6, 10);
    else
        head << QPointF(15, 6.5) << QPointF(10, 2.5) << QPointF(10, 10);
    // The head is filled without an outline, as the 2 wide pen of the curve would make it larger.
    // It also covers the end of the curve.
    P.setPen(Qt::NoPen);
    P.setBrush(GlyphBlue);
    P.drawPolygon(head);
}

const QHash<QString, TGlyphPainter>& Painters()
{
    // Built on the first call and then shared. Since each call returns the same table, LoadGlyph
    // may compare an iterator from one call with the end from another. Keys are matched with their
    // case.
    static const QHash<QString, TGlyphPainter> painters = {
        {QStringLiteral("EDITOROPEN"),
         [](QPainter& P) {
             P.setPen(QPen(GlyphFolder.darker(150), 1));
             P.setBrush(GlyphFolder);
             P.drawRect(QRectF(1.5, 4.5, 13, 9));
             P.drawRect(QRectF(1.5, 2.5, 5, 2));
         }},
        {QStringLiteral("EDITORSAVE"),
         [](QPainter& P) {
             P.setPen(QPen(GlyphDark, 1));
             P.setBrush(GlyphBlue);
             P.drawRect(QRectF(1.5, 1.5, 13, 13));
             P.setBrush(GlyphPaper);
             P.drawRect(QRectF(4.5, 1.5, 7, 5));
             P.drawRect(QRectF(3.5, 9.5, 9, 5));
         }},
        {QStringLiteral("EDITORCUT"),
         [](QPainter& P) {
             P.setPen(QPen(GlyphDark, 1.5));
             P.drawLine(QPointF(4, 2), QPointF(10.5, 11));
             P.drawLine(QPointF(12, 2), QPointF(5.5, 11));
             P.setBrush(Qt::NoBrush);
             P.setPen(QPen(GlyphRed, 1.5));
             P.drawEllipse(QPointF(4.5, 12.5), 2.2, 2.2);
             P.drawEllipse(QPointF(11.5, 12.5), 2.2, 2.2);
         }},
        {QStringLiteral("EDITORCOPY"),
         [](QPainter& P) {
             Page(P, QRectF(1.5, 1.5, 8, 10));
             // Drawn second, so its paper fill hides the overlapped corner of the first page.
             Page(P, QRectF(6.5, 4.5, 8, 10));
         }},
        {QStringLiteral("EDITORPASTE"),
         [](QPainter& P) {
             P.setPen(QPen(GlyphFolder.darker(170), 1));
             P.setBrush(GlyphFolder.darker(120));
             P.drawRect(QRectF(1.5, 2.5, 10, 12));
             P.setBrush(QColor(160, 160, 160));
             P.drawRect(QRectF(4.5, 1.5, 4, 2));
             Page(P, QRectF(7.5, 6.5, 7, 8));
         }},
        {QStringLiteral("EDITORUNDO"), [](QPainter& P) { CurvedArrow(P, true); }},
        {QStringLiteral("EDITORREDO"), [](QPainter& P) { CurvedArrow(P, false); }},
        {QStringLiteral("EDITORFIND"), [](QPainter& P) { Magnifier(P, 0); }},
        {QStringLiteral("EDITORFINDREPLACE"),
         [](QPainter& P) {
             Magnifier(P, 1);
             P.setPen(QPen(GlyphGreen, 1.5));
             P.drawLine(QPointF(9, 14), QPointF(15, 14));
             P.drawLine(QPointF(13, 12), QPointF(15, 14));
         }},
        {QStringLiteral("EDITOROPTIONS"),
         [](QPainter& P) {
             P.setPen(QPen(GlyphDark, 1.5));
             // The lines lie at 3.5, 8 and 12.5, and the three knobs below are centred on those
             // heights.
             for (int i = 0; i < 3; ++i)
                 P.drawLine(QPointF(2, 3.5 + i * 4.5), QPointF(14, 3.5 + i * 4.5));
             P.setBrush(GlyphBlue);
             P.drawRect(QRectF(4, 2, 3, 3));
             P.drawRect(QRectF(9.5, 6.5, 3, 3));
             P.drawRect(QRectF(6, 11, 3, 3));
         }},
        {QStringLiteral("GRID_ADDROW"), [](QPainter& P) { Plus(P, GlyphGreen, QPointF(8, 8), 5.5); }},
        {QStringLiteral("GRID_DELETEROW"),
         [](QPainter& P) {
             P.setPen(QPen(GlyphRed, 2.5, Qt::SolidLine, Qt::FlatCap));
             P.drawLine(QPointF(3, 3), QPointF(13, 13));
             P.drawLine(QPointF(13, 3), QPointF(3, 13));
         }},
        {QStringLiteral("GRID_DUPLICATE"),
         [](QPainter& P) {
             Page(P, QRectF(1.5, 1.5, 8, 9));
             Page(P, QRectF(6.5, 5.5, 8, 9));
         }},
        {QStringLiteral("GRID_UP"), [](QPainter& P) { Triangle(P, true); }},
        {QStringLiteral("GRID_DOWN"), [](QPainter& P) { Triangle(P, false); }},
        {QStringLiteral("GRID_ADDCOLUMN"),
         [](QPainter& P) {
             P.setPen(QPen(GlyphDark, 1));
             P.setBrush(GlyphPaper);
             P.drawRect(QRectF(1.5, 1.5, 6, 13));
             Plus(P, GlyphGreen, QPointF(11.5, 8), 3.5);
         }},
        {QStringLiteral("GRID_ADDEXPRESSION"), [](QPainter& P) { AddLetter(P, QStringLiteral("f"), true); }},
        {QStringLiteral("GRID_ADDUNIQUE"), [](QPainter& P) { AddLetter(P, QStringLiteral("U"), false); }},
        {QStringLiteral("GRID_ADDCHECK"),
         [](QPainter& P) {
             P.setPen(QPen(GlyphBlue, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
             P.drawPolyline(QPolygonF({QPointF(1.5, 8), QPointF(4, 11.5), QPointF(8.5, 3.5)}));
             Plus(P, GlyphGreen, QPointF(11.5, 8), 3.5);
         }},
    };
    return painters;
}

} // namespace

QIcon LoadGlyph(const QString& Name)
{
    static QHash<QString, QIcon> cache;
    QString key = Name;
    // The prefix has 8 characters, so "XMLGRID_UP" becomes "GRID_UP" and both names share one
    // painter and one cache entry.
    if (key.startsWith(QLatin1String("XMLGRID_")))
        key = QStringLiteral("GRID_") + key.mid(8);
    const auto cached = cache.constFind(key);
    if (cached != cache.constEnd())
        return *cached;
    // An unknown name is not cached; it is looked up again on the next call.
    const auto painter = Painters().constFind(key);
    if (painter == Painters().constEnd())
        return QIcon();
    QPixmap pixmap(16, 16);
    // A new pixmap has undefined content, so it must be cleared before a glyph is painted over
    // part of it.
    pixmap.fill(Qt::transparent);
    {
        // The inner block ends the painter before the icon takes the pixmap, which must not be
        // copied while it is still being painted on.
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        (*painter)(p);
    }
    const QIcon icon(pixmap);
    cache.insert(key, icon);
    return icon;
}
