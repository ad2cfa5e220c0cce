/*
 * Paints the program's small icons in code instead of loading image files. Glyphs() maps a name to
 * a drawing function that works on a grid of 16 by 16 units, and Render scales that grid to the
 * wanted pixel size. MainGlyph wraps an entry of the table in a TGlyphEngine, which runs the
 * drawing when the icon is first used and then keeps the pixmaps. BrowserImage reaches the same
 * icons by number. The table must not change once it is built, because the engines hold pointers
 * into it.
 */
#include "app/zMainGlyphs.h"

#include <QHash>
#include <QIconEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <functional>

namespace {

using TDraw = std::function<void(QPainter&)>;

// The drawings read these shared colours when they run, so a change here reaches each glyph that
// names the colour.
const QColor Ink(40, 48, 64);
const QColor Blue(46, 98, 178);
const QColor LightBlue(200, 220, 246);
const QColor Yellow(246, 214, 96);
const QColor Green(58, 150, 72);
const QColor Red(196, 52, 44);
const QColor Paper(252, 252, 250);

// Widths are in glyph units: 1.0 is one pixel at size 16 and two pixels at size 32.
QPen InkPen(const QColor& Color = Ink, qreal Width = 1.0)
{
    QPen pen(Color, Width);
    pen.setJoinStyle(Qt::RoundJoin);
    pen.setCapStyle(Qt::RoundCap);
    return pen;
}

// An entity box: a title band over a white body.
void DrawEntityBox(QPainter& P, const QRectF& R)
{
    // Coordinates ending in .5 put a line of width 1 exactly on a pixel row at size 16: a line at
    // 2.5 covers 2 to 3 and stays sharp.
    P.setPen(InkPen());
    P.setBrush(Paper);
    P.drawRect(R);
    // fillRect takes its own colour and leaves the pen alone, so the two lines below are still
    // drawn in ink. The band starts half a unit inside, which keeps the left and top outline
    // visible.
    P.fillRect(QRectF(R.left() + 0.5, R.top() + 0.5, R.width() - 0.5, 3.5), Blue);
    // For the box (2.5, 2.5, 11, 11) the two lines lie at y 9 and 11, the first from x 4.5 to 11.5
    // and the second one unit shorter.
    P.drawLine(QPointF(R.left() + 2, R.top() + 6.5), QPointF(R.right() - 2, R.top() + 6.5));
    P.drawLine(QPointF(R.left() + 2, R.top() + 8.5), QPointF(R.right() - 3, R.top() + 8.5));
}

// Draws the two outer toes with the pen the caller has set. Dir 1 opens the foot to the left of
// Tip and -1 to the right: Tip (14, 3) with Dir 1 gives lines to (11, 0) and (11, 6).
void DrawCrowFoot(QPainter& P, const QPointF& Tip, qreal Dir)
{
    P.drawLine(Tip, Tip + QPointF(-3 * Dir, -3));
    P.drawLine(Tip, Tip + QPointF(-3 * Dir, 3));
}

void DrawPage(QPainter& P)
{
    // The outline cuts the top right corner from (10.5, 1.5) to (13.5, 4.5); the two lines drawn
    // after the fill complete the folded corner.
    QPainterPath path;
    path.moveTo(3.5, 1.5);
    path.lineTo(10.5, 1.5);
    path.lineTo(13.5, 4.5);
    path.lineTo(13.5, 14.5);
    path.lineTo(3.5, 14.5);
    path.closeSubpath();
    P.setPen(InkPen());
    P.setBrush(Paper);
    P.drawPath(path);
    P.drawLine(QPointF(10.5, 1.5), QPointF(10.5, 4.5));
    P.drawLine(QPointF(10.5, 4.5), QPointF(13.5, 4.5));
}

// Leaves its pen of width 1.5 and its light blue brush set on the painter, so a caller that draws
// more has to choose its own.
void DrawMagnifier(QPainter& P, const QPointF& Center)
{
    P.setPen(InkPen(Ink, 1.5));
    P.setBrush(LightBlue);
    P.drawEllipse(Center, 4, 4);
    // The handle starts 3 units right of and below the centre, about 4.2 units away, just outside
    // the circle of radius 4.
    P.drawLine(Center + QPointF(3, 3), Center + QPointF(6.5, 6.5));
}

const QHash<QString, TDraw>& Glyphs()
{
    // Built on the first call and constant from then on, so the address of a value stays valid. A
    // drawing starts on a fresh painter and has to set the pen and brush it needs, itself or
    // through a helper.
    static const QHash<QString, TDraw> glyphs = {
        {QStringLiteral("NEW"), [](QPainter& P) { DrawPage(P); }},
        {QStringLiteral("OPEN"),
         [](QPainter& P) {
             P.setPen(InkPen());
             P.setBrush(Yellow);
             P.drawRect(QRectF(1.5, 4.5, 12, 9));
             P.drawRect(QRectF(1.5, 3.5, 5, 1));
             P.setBrush(QColor(252, 232, 150));
             // The lighter front is painted last, over the lower part of the back, so the folder
             // looks open.
             QPainterPath front;
             front.moveTo(3.5, 7.5);
             front.lineTo(15.5, 7.5);
             front.lineTo(13.5, 13.5);
             front.lineTo(1.5, 13.5);
             front.closeSubpath();
             P.drawPath(front);
         }},
        {QStringLiteral("SAVE"),
         [](QPainter& P) {
             P.setPen(InkPen());
             P.setBrush(Blue);
             P.drawRect(QRectF(1.5, 1.5, 13, 13));
             P.setBrush(Paper);
             P.drawRect(QRectF(4.5, 1.5, 7, 5));
             P.setBrush(LightBlue);
             P.drawRect(QRectF(3.5, 9.5, 9, 5));
         }},
        {QStringLiteral("PRINT"),
         [](QPainter& P) {
             P.setPen(InkPen());
             P.setBrush(Paper);
             P.drawRect(QRectF(4.5, 1.5, 7, 5));
             P.setBrush(QColor(170, 176, 186));
             P.drawRect(QRectF(1.5, 6.5, 13, 6));
             P.setBrush(Paper);
             P.drawRect(QRectF(4.5, 10.5, 7, 4));
             // A plain fill without an outline: a pen line of width 1 would swallow most of an
             // area of 1.5 by 1.5 units.
             P.fillRect(QRectF(12, 8, 1.5, 1.5), Green);
         }},
        {QStringLiteral("EXPORTIMAGE"),
         [](QPainter& P) {
             P.setPen(InkPen());
             P.setBrush(LightBlue);
             P.drawRect(QRectF(1.5, 2.5, 13, 11));
             P.setBrush(Green);
             QPainterPath hill;
             hill.moveTo(2, 13);
             hill.lineTo(6, 7);
             hill.lineTo(9, 10);
             hill.lineTo(11, 8);
             hill.lineTo(14, 13);
             hill.closeSubpath();
             P.drawPath(hill);
             P.setBrush(Yellow);
             P.drawEllipse(QPointF(11, 5.5), 1.5, 1.5);
         }},
        {QStringLiteral("POINTER"),
         [](QPainter& P) {
             QPainterPath arrow;
             arrow.moveTo(4, 1.5);
             arrow.lineTo(4, 13);
             arrow.lineTo(6.8, 10.3);
             arrow.lineTo(8.8, 14.5);
             arrow.lineTo(10.6, 13.6);
             arrow.lineTo(8.6, 9.6);
             arrow.lineTo(12.3, 9.6);
             arrow.closeSubpath();
             P.setPen(InkPen());
             P.setBrush(Paper);
             P.drawPath(arrow);
         }},
        {QStringLiteral("HIGHLIGHT"),
         [](QPainter& P) {
             DrawEntityBox(P, QRectF(1.5, 1.5, 7, 6));
             P.setPen(InkPen());
             P.setBrush(Yellow);
             P.drawRect(QRectF(7.5, 8.5, 7, 6));
             // An elbow joins the two boxes: down from the bottom edge of the upper one at y 7.5,
             // then right at y 11.5, the middle of the yellow one, to its left edge at x 7.5.
             P.drawLine(QPointF(5, 7.5), QPointF(5, 11.5));
             P.drawLine(QPointF(5, 11.5), QPointF(7.5, 11.5));
         }},
        {QStringLiteral("HAND"),
         [](QPainter& P) {
             P.setPen(InkPen());
             P.setBrush(QColor(248, 222, 196));
             QPainterPath hand;
             hand.moveTo(4.5, 14.5);
             hand.lineTo(2.5, 9.5);
             hand.lineTo(3.5, 8.5);
             hand.lineTo(5.5, 10.5);
             hand.lineTo(5.5, 3.5);
             // Each quadTo rounds one fingertip: the end points are 2 units apart, and the control
             // point sits midway and one unit higher.
             hand.quadTo(6.5, 2.5, 7.5, 3.5);
             hand.lineTo(7.5, 2.5);
             hand.quadTo(8.5, 1.5, 9.5, 2.5);
             hand.lineTo(9.5, 3.5);
             hand.quadTo(10.5, 2.5, 11.5, 3.5);
             hand.lineTo(11.5, 4.5);
             hand.quadTo(12.5, 3.5, 13.5, 4.5);
             hand.lineTo(13.5, 10.5);
             hand.lineTo(11.5, 14.5);
             hand.closeSubpath();
             P.drawPath(hand);
         }},
        {QStringLiteral("ENTITY"), [](QPainter& P) { DrawEntityBox(P, QRectF(2.5, 2.5, 11, 11)); }},
        {QStringLiteral("IDENTIFYING"),
         [](QPainter& P) {
             P.setPen(InkPen(Ink, 1.3));
             P.drawLine(QPointF(2, 13), QPointF(14, 3));
             // The short stroke crosses the line near its lower left end, at about (4, 11.3).
             P.drawLine(QPointF(3, 10), QPointF(5, 12.5));
             DrawCrowFoot(P, QPointF(14, 3), 1);
         }},
        {QStringLiteral("NONIDENTIFYING"),
         [](QPainter& P) {
             QPen pen = InkPen(Ink, 1.3);
             // Dash lengths count in pen widths: with a pen of 1.3 a dash is 2.6 units long and a
             // gap 1.95, before the round caps lengthen the dashes.
             pen.setDashPattern({2, 1.5});
             P.setPen(pen);
             P.drawLine(QPointF(2, 13), QPointF(14, 3));
             // Back to a solid pen; otherwise the cross stroke and the foot would be dashed as
             // well.
             P.setPen(InkPen(Ink, 1.3));
             P.drawLine(QPointF(3, 10), QPointF(5, 12.5));
             DrawCrowFoot(P, QPointF(14, 3), 1);
         }},
        {QStringLiteral("MANYTOMANY"),
         [](QPainter& P) {
             P.setPen(InkPen(Ink, 1.3));
             P.drawLine(QPointF(2, 13), QPointF(14, 3));
             DrawCrowFoot(P, QPointF(14, 3), 1);
             // Dir -1 turns the second foot round: from (2, 13) its toes go to (5, 10) and (5,
             // 16).
             DrawCrowFoot(P, QPointF(2, 13), -1);
         }},
        {QStringLiteral("SUBCATEGORY"),
         [](QPainter& P) {
             P.setPen(InkPen(Ink, 1.2));
             P.setBrush(Paper);
             P.drawLine(QPointF(8, 1.5), QPointF(8, 5));
             P.drawEllipse(QPointF(8, 7), 2.5, 2.5);
             // The bar lies at y 9.5, where the circle with its centre at 7 and radius 2.5 ends,
             // and the two branches start from it.
             P.drawLine(QPointF(5, 9.5), QPointF(11, 9.5));
             P.drawLine(QPointF(3, 14.5), QPointF(6, 9.5));
             P.drawLine(QPointF(13, 14.5), QPointF(10, 9.5));
         }},
        {QStringLiteral("TEXTAREA"),
         [](QPainter& P) {
             P.setPen(InkPen());
             P.setBrush(QColor(255, 250, 210));
             P.drawRect(QRectF(1.5, 2.5, 13, 11));
             P.setPen(InkPen(Blue, 1.4));
             // Three strokes form a letter A, so this glyph does not depend on a font.
             P.drawLine(QPointF(5, 11), QPointF(8, 4.5));
             P.drawLine(QPointF(8, 4.5), QPointF(11, 11));
             P.drawLine(QPointF(6.2, 8.7), QPointF(9.8, 8.7));
         }},
        {QStringLiteral("GROUPBOX"),
         [](QPainter& P) {
             QPen pen = InkPen();
             pen.setDashPattern({2, 1.5});
             P.setPen(pen);
             P.setBrush(Qt::NoBrush);
             P.drawRect(QRectF(1.5, 3.5, 13, 10));
             // Wipes the dashed top edge from x 3 to 9 to make room for the blue line that stands
             // for a caption.
             P.fillRect(QRectF(3, 2, 6, 3), QColor(240, 240, 240));
             P.setPen(InkPen(Blue));
             P.drawLine(QPointF(3.5, 3.5), QPointF(8.5, 3.5));
         }},
        {QStringLiteral("COPY"),
         [](QPainter& P) {
             P.setPen(InkPen());
             P.setBrush(Paper);
             P.drawRect(QRectF(1.5, 1.5, 8, 10));
             // The second sheet has the size of the first, moved by (5, 3), and its fill hides the
             // overlapped corner.
             P.drawRect(QRectF(6.5, 4.5, 8, 10));
             for (qreal y : {7.5, 9.5, 11.5})
                 P.drawLine(QPointF(8.5, y), QPointF(12.5, y));
         }},
        {QStringLiteral("PASTE"),
         [](QPainter& P) {
             P.setPen(InkPen());
             P.setBrush(QColor(200, 160, 110));
             P.drawRect(QRectF(2.5, 2.5, 10, 12));
             P.setBrush(QColor(170, 176, 186));
             P.drawRect(QRectF(5.5, 1.5, 4, 2));
             P.setBrush(Paper);
             P.drawRect(QRectF(7.5, 6.5, 7, 8));
         }},
        {QStringLiteral("DELETE"),
         [](QPainter& P) {
             P.setPen(InkPen(Red, 2.2));
             P.drawLine(QPointF(3.5, 3.5), QPointF(12.5, 12.5));
             P.drawLine(QPointF(12.5, 3.5), QPointF(3.5, 12.5));
         }},
        {QStringLiteral("ALIGN"),
         [](QPainter& P) {
             P.setPen(InkPen(Ink, 1.2));
             // The guide stands at x 2.5 and both bars start at 3.5; their different widths, 9 and
             // 6, make the common left edge plain.
             P.drawLine(QPointF(2.5, 1.5), QPointF(2.5, 14.5));
             P.setPen(InkPen());
             P.setBrush(LightBlue);
             P.drawRect(QRectF(3.5, 3.5, 9, 3));
             P.drawRect(QRectF(3.5, 9.5, 6, 3));
         }},
        {QStringLiteral("SEARCH"), [](QPainter& P) { DrawMagnifier(P, QPointF(6.5, 6.5)); }},
        {QStringLiteral("GENERATE"),
         [](QPainter& P) {
             P.setPen(InkPen());
             P.setBrush(QColor(214, 170, 84));
             P.drawRect(QRectF(2.5, 4, 9, 9));
             P.drawEllipse(QRectF(2.5, 11, 9, 4));
             P.setPen(Qt::NoPen);
             // Drawn without a pen, this fill wipes the upper arc of the bottom ellipse inside the
             // drum, so that its lower arc remains as the rim. It relies on the drum's brush still
             // being set.
             P.drawRect(QRectF(3, 4.5, 8, 8.5));
             P.setPen(InkPen());
             // The top ellipse is centred at y 4 and comes after the wipe, so its fill hides the
             // straight upper edge of the box.
             P.drawEllipse(QRectF(2.5, 2, 9, 4));
             P.setPen(InkPen(Green, 1.8));
             P.drawLine(QPointF(10, 9), QPointF(15, 9));
             P.drawLine(QPointF(12.5, 6.5), QPointF(15, 9));
             P.drawLine(QPointF(12.5, 11.5), QPointF(15, 9));
         }},
        {QStringLiteral("CHECK"),
         [](QPainter& P) {
             DrawPage(P);
             // DrawPage sets its own pen, so the green one has to be chosen after it.
             P.setPen(InkPen(Green, 2));
             P.drawLine(QPointF(5, 9), QPointF(7.5, 11.5));
             P.drawLine(QPointF(7.5, 11.5), QPointF(12, 5.5));
         }},
        {QStringLiteral("ZOOMIN"),
         [](QPainter& P) {
             DrawMagnifier(P, QPointF(6.5, 6.5));
             // The magnifier leaves a wider pen behind; the plus takes a thinner one and is
             // centred on the lens at (6.5, 6.5).
             P.setPen(InkPen(Ink, 1.2));
             P.drawLine(QPointF(4.5, 6.5), QPointF(8.5, 6.5));
             P.drawLine(QPointF(6.5, 4.5), QPointF(6.5, 8.5));
         }},
        {QStringLiteral("ZOOMOUT"),
         [](QPainter& P) {
             DrawMagnifier(P, QPointF(6.5, 6.5));
             P.setPen(InkPen(Ink, 1.2));
             P.drawLine(QPointF(4.5, 6.5), QPointF(8.5, 6.5));
         }},
        {QStringLiteral("ZOOM100"),
         [](QPainter& P) {
             DrawMagnifier(P, QPointF(6.5, 6.5));
             QFont f(QStringLiteral("Liberation Sans"));
             // The size counts in glyph units because the painter is scaled: 5 becomes 10 pixels
             // at size 32. Qt substitutes another font when this family is not installed.
             f.setPixelSize(5);
             f.setBold(true);
             P.setFont(f);
             P.drawText(QRectF(2.5, 3.5, 8, 6), Qt::AlignCenter, QStringLiteral("1:1"));
         }},
        {QStringLiteral("FITTOVIEW"),
         [](QPainter& P) {
             P.setPen(InkPen(Ink, 1.3));
             P.setBrush(Qt::NoBrush);
             P.drawRect(QRectF(1.5, 1.5, 13, 13));
             P.setBrush(LightBlue);
             P.drawRect(QRectF(4.5, 4.5, 7, 7));
         }},
        {QStringLiteral("HELP"),
         [](QPainter& P) {
             P.setPen(InkPen());
             P.setBrush(Blue);
             P.drawEllipse(QPointF(8, 8), 6.5, 6.5);
             QFont f(QStringLiteral("Liberation Sans"));
             f.setPixelSize(10);
             f.setBold(true);
             P.setFont(f);
             // Text is drawn in the pen's colour, so the pen turns white only after the disc has
             // got its ink outline.
             P.setPen(Qt::white);
             P.drawText(QRectF(1.5, 1.5, 13, 13), Qt::AlignCenter, QStringLiteral("?"));
         }},
        {QStringLiteral("FOLDER"),
         [](QPainter& P) {
             P.setPen(InkPen());
             P.setBrush(Yellow);
             P.drawRect(QRectF(1.5, 4.5, 13, 9));
             P.drawRect(QRectF(1.5, 3.5, 5, 1));
         }},
        {QStringLiteral("DIAGRAM"),
         [](QPainter& P) {
             DrawEntityBox(P, QRectF(1.5, 1.5, 6, 6));
             DrawEntityBox(P, QRectF(8.5, 8.5, 6, 6));
             P.setPen(InkPen());
             // The link leaves the first box at its bottom edge, y 7.5, and meets the second at
             // its left edge, x 8.5.
             P.drawLine(QPointF(4.5, 7.5), QPointF(4.5, 11.5));
             P.drawLine(QPointF(4.5, 11.5), QPointF(8.5, 11.5));
         }},
        {QStringLiteral("ATTRIBUTE"),
         [](QPainter& P) {
             P.setPen(InkPen());
             P.setBrush(LightBlue);
             P.drawRect(QRectF(2.5, 5.5, 11, 5));
         }},
        {QStringLiteral("ATTRIBUTEPK"),
         [](QPainter& P) {
             P.setPen(InkPen());
             // The three key glyphs share this shape, a round head with a shaft and one tooth, and
             // differ only in the fill: yellow here, light blue for ATTRIBUTEFK and green for
             // ATTRIBUTEPKFK.
             P.setBrush(Yellow);
             P.drawEllipse(QPointF(5, 8), 3, 3);
             P.drawLine(QPointF(8, 8), QPointF(14, 8));
             P.drawLine(QPointF(12, 8), QPointF(12, 11));
         }},
        {QStringLiteral("ATTRIBUTEFK"),
         [](QPainter& P) {
             P.setPen(InkPen());
             P.setBrush(LightBlue);
             P.drawEllipse(QPointF(5, 8), 3, 3);
             P.drawLine(QPointF(8, 8), QPointF(14, 8));
             P.drawLine(QPointF(12, 8), QPointF(12, 11));
         }},
        {QStringLiteral("ATTRIBUTEPKFK"),
         [](QPainter& P) {
             P.setPen(InkPen());
             P.setBrush(Green);
             P.drawEllipse(QPointF(5, 8), 3, 3);
             P.drawLine(QPointF(8, 8), QPointF(14, 8));
             P.drawLine(QPointF(12, 8), QPointF(12, 11));
         }},
        {QStringLiteral("RELATIONSHIP"),
         [](QPainter& P) {
             P.setPen(InkPen(Ink, 1.3));
             P.drawLine(QPointF(2, 8), QPointF(14, 8));
             // The toes end at (11, 5) and (11, 11), on either side of the line.
             DrawCrowFoot(P, QPointF(14, 8), 1);
         }},
        {QStringLiteral("DOMAIN"),
         [](QPainter& P) {
             P.setPen(InkPen());
             P.setBrush(QColor(220, 200, 240));
             P.drawRoundedRect(QRectF(1.5, 3.5, 13, 9), 3, 3);
             P.drawLine(QPointF(4.5, 8), QPointF(11.5, 8));
         }},
        {QStringLiteral("INDEX"),
         [](QPainter& P) {
             P.setPen(InkPen());
             P.setBrush(Paper);
             P.drawRect(QRectF(3.5, 1.5, 9, 13));
             P.setPen(InkPen(Blue, 1.2));
             for (qreal y : {4.5, 7.5, 10.5})
                 P.drawLine(QPointF(5.5, y), QPointF(10.5, y));
         }},
        {QStringLiteral("PROCEDURE"),
         [](QPainter& P) {
             P.setPen(InkPen());
             P.setBrush(QColor(230, 236, 210));
             P.drawRect(QRectF(1.5, 2.5, 13, 11));
             P.setPen(InkPen(Green, 1.2));
             // Two strokes form a ">" and the third a short line after it, like a command prompt.
             P.drawLine(QPointF(4, 6), QPointF(6, 8));
             P.drawLine(QPointF(6, 8), QPointF(4, 10));
             P.drawLine(QPointF(7.5, 10.5), QPointF(11.5, 10.5));
         }},
        {QStringLiteral("TRIGGER"),
         [](QPainter& P) {
             P.setPen(InkPen());
             P.setBrush(Yellow);
             QPainterPath bolt;
             bolt.moveTo(9.5, 1.5);
             bolt.lineTo(3.5, 9.5);
             bolt.lineTo(7.5, 9.5);
             bolt.lineTo(6.5, 14.5);
             bolt.lineTo(12.5, 6.5);
             bolt.lineTo(8.5, 6.5);
             bolt.closeSubpath();
             P.drawPath(bolt);
         }},
        {QStringLiteral("SEQUENCE"),
         [](QPainter& P) {
             P.setPen(InkPen());
             P.setBrush(Paper);
             P.drawRect(QRectF(1.5, 4.5, 13, 7));
             QFont f(QStringLiteral("Liberation Sans"));
             f.setPixelSize(6);
             P.setFont(f);
             // The pen of the frame is still set, so the digits are drawn in ink.
             P.drawText(QRectF(1.5, 4.5, 13, 7), Qt::AlignCenter, QStringLiteral("123"));
         }},
        {QStringLiteral("VIEW"),
         [](QPainter& P) {
             P.setPen(InkPen());
             P.setBrush(Paper);
             P.drawEllipse(QRectF(1.5, 4.5, 13, 7));
             P.setBrush(Blue);
             P.drawEllipse(QPointF(8, 8), 2, 2);
         }},
        {QStringLiteral("RULE"),
         [](QPainter& P) {
             P.setPen(InkPen());
             P.setBrush(QColor(240, 210, 210));
             P.drawRect(QRectF(2.5, 1.5, 11, 13));
             P.setPen(InkPen(Red, 1.2));
             P.drawLine(QPointF(5, 5.5), QPointF(11, 5.5));
             P.drawLine(QPointF(5, 8.5), QPointF(11, 8.5));
             // The last line is shorter, 4 units against 6, so that the three read as text.
             P.drawLine(QPointF(5, 11.5), QPointF(9, 11.5));
         }},
    };
    return glyphs;
}

QPixmap Render(const TDraw& Draw, int Size)
{
    QPixmap pixmap(Size, Size);
    // A new pixmap has undefined content, so it is cleared before anything is painted on it.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // Size 24 gives a factor of 1.5, so a line at 2.5 lands at 3.75; sizes 16 and 32 scale by the
    // whole numbers 1 and 2.
    painter.scale(Size / 16.0, Size / 16.0);
    Draw(painter);
    return pixmap;
}

// Draws the glyph's three sizes the first time it is shown: a window that is never shown (a batch
// run) draws none.
class TGlyphEngine : public QIconEngine
{
public:
    // Keeps only the address of the drawing, which therefore has to outlive the engine and its
    // clones.
    explicit TGlyphEngine(const TDraw* Draw) : m_Draw(Draw) {}

    void paint(QPainter* Painter, const QRect& Rect, QIcon::Mode Mode, QIcon::State State) override
    {
        // Icon() draws on demand; the ordinary QIcon inside then chooses the size and derives the
        // look for the mode, such as a disabled one.
        Icon().paint(Painter, Rect, Qt::AlignCenter, Mode, State);
    }
    QPixmap pixmap(const QSize& Size, QIcon::Mode Mode, QIcon::State State) override
    {
        return Icon().pixmap(Size, Mode, State);
    }
    QPixmap scaledPixmap(const QSize& Size, QIcon::Mode Mode, QIcon::State State, qreal Scale) override
    {
        // Scale is handed on as the device pixel ratio.
        return Icon().pixmap(Size, Scale, Mode, State);
    }
    QSize actualSize(const QSize& Size, QIcon::Mode Mode, QIcon::State State) override
    {
        return Icon().actualSize(Size, Mode, State);
    }
    QList<QSize> availableSizes(QIcon::Mode Mode, QIcon::State State) override
    {
        // Even this question draws the glyph, since the sizes are read from the filled icon.
        return Icon().availableSizes(Mode, State);
    }
    // Answered without Icon(), so asking it draws nothing.
    bool isNull() override { return false; }
    QString key() const override { return QStringLiteral("TGlyphEngine"); }
    // The copy points to the same table entry and shares the pixmaps if they are already drawn.
    // The caller owns it.
    QIconEngine* clone() const override { return new TGlyphEngine(*this); }

private:
    // Not const, because the first call fills m_Icon; later calls find it filled and return it as
    // it is.
    const QIcon& Icon()
    {
        if (m_Icon.isNull())
            for (int size : {16, 24, 32})
                m_Icon.addPixmap(Render(*m_Draw, size));
        return m_Icon;
    }

    const TDraw* m_Draw; // an entry of Glyphs(), which lives as long as the program
    QIcon m_Icon;
};

} // namespace

// Names are matched exactly, capitals included: "NEW" is found and "new" is not. An unknown name
// gives an empty icon and no error.
QIcon MainGlyph(const QString& Name)
{
    const auto it = Glyphs().constFind(Name);
    if (it == Glyphs().constEnd())
        return QIcon();
    // The QIcon takes ownership of the engine and deletes it; the table entry it points to belongs
    // to Glyphs().
    return QIcon(new TGlyphEngine(&it.value()));
}

QIcon BrowserImage(int Index)
{
    // The position in the list is the index: 8 is "DOMAIN" and 13 is "ENTITY". The nullptr places
    // at 1, 5 and 7 have no picture and keep the later names at their numbers, so a new name
    // belongs at the end or in such a place.
    static const char* const Names[] = {
        "RELATIONSHIP",  nullptr,  "ATTRIBUTEFK", "ATTRIBUTEPK", "ATTRIBUTE", nullptr,
        "ATTRIBUTEPKFK", nullptr,  "DOMAIN",      "DIAGRAM",     "INDEX",     "PROCEDURE",
        "TRIGGER",       "ENTITY", "SEQUENCE",    "FOLDER",      "VIEW",      "RULE"};
    // The range is tested before the array is read. Index -1, 18 and an empty place such as 5 all
    // give an empty icon.
    if (Index < 0 || Index >= int(std::size(Names)) || !Names[Index])
        return QIcon();
    return MainGlyph(QString::fromLatin1(Names[Index]));
}
