/*
 * Paints a small preview of one relationship from the widget's public fields. A paint event has
 * PaintTo draw everything into a pixmap, then copies that to the screen in one step. PaintTo gets
 * the end symbols and the letter from EndSymbols, which holds the rules of both notations. The
 * fields are plain data without setters, so changing one does not by itself repaint the widget.
 */
#include "editors/zRelationshipExample.h"

#include "foundation/zGraphicUtils.h"

#include <QPainter>
#include <QPixmap>

using namespace Qt::StringLiterals;

namespace {
constexpr quint8 NotationIDEF1X = 1;
}

TCRVRelationshipExample::TCRVRelationshipExample(QWidget* Owner) : QWidget(Owner)
{
    setObjectName(u"RelationshipExample"_s);
    setMinimumHeight(60);
    // Qt then skips erasing the background, which works because paintEvent covers the whole widget
    // with its pixmap.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TCRVRelationshipExample::EndSymbols(QList<int>& ParentEnd, QList<int>& ChildEnd, QString& Letter) const
{
    ParentEnd.clear();
    ChildEnd.clear();
    Letter.clear();
    if (Notation == NotationIDEF1X) {
        if (RelationshipType == 1 && !MandatoryParent)
            ParentEnd << rekDiamond;
        ChildEnd << rekFilledCircle;
        static const char* const letters[] = {"", "P", "Z", "1"};
        // The clamp keeps the index inside the array: 2 gives Z, 7 gives 1, and 0 gives an empty
        // letter, which PaintTo leaves out.
        Letter = QLatin1String(letters[qBound(0, Cardinality, 3)]);
        return;
    }
    ParentEnd << (MandatoryParent ? rekBar : rekCircle);
    switch (Cardinality) {
    case 0:
        ChildEnd << rekCrowsFoot << rekCircle;
        break;
    case 1:
        ChildEnd << rekCrowsFoot << rekBar;
        break;
    case 2:
        ChildEnd << rekCircle;
        break;
    default:
        ChildEnd << rekBar;
        break;
    }
}

void TCRVRelationshipExample::PaintTo(QPainter& Canvas, int W, int H) const
{
    // With W = 300 and H = 100, B is 100 and M is 50: the boxes span 0 to 100 and 200 to 300, and
    // the line joins them at height 50.
    const int B = W / 3, M = H / 2;
    Canvas.save();
    Canvas.setPen(Qt::NoPen);
    Canvas.setBrush(QColor(255, 251, 240));
    // The pixmap from paintEvent starts with undefined content, so this fill has to come first.
    Canvas.drawRect(0, 0, W, H);
    QFont bold = font();
    bold.setBold(true);
    QFont regular = font();
    regular.setBold(false);

    TPen outline;
    Canvas.setBrush(Qt::white);
    const int radius = Notation == NotationIDEF1X ? 0 : 24;
    DrawBoxShape(Canvas, outline, TRect{0, 0, B, H}, radius, false);
    DrawBoxShape(Canvas, outline, TRect{W - B, 0, W, H}, radius, false);

    Canvas.setFont(regular);
    const QFontMetrics regularMetrics(regular);
    // drawText takes a baseline, so each top position below gets the font's ascent added.
    const int h = regularMetrics.boundingRect(u'W').height();
    Canvas.setPen(Qt::black);
    if (!FromPhrase.trimmed().isEmpty())
        Canvas.drawText(B + 8, M - h - 8 + regularMetrics.ascent(), FromPhrase);
    if (!ToPhrase.trimmed().isEmpty())
        Canvas.drawText(W - B - 8 - regularMetrics.horizontalAdvance(ToPhrase),
                        M + 8 + regularMetrics.ascent(), ToPhrase);
    Canvas.setFont(bold);
    const QFontMetrics boldMetrics(bold);
    const int hb = boldMetrics.boundingRect(u'W').height();
    Canvas.drawText(B / 2 - boldMetrics.horizontalAdvance(ParentName) / 2, M - hb / 2 + boldMetrics.ascent(),
                    ParentName);
    Canvas.drawText(W - B / 2 - boldMetrics.horizontalAdvance(ChildName) / 2,
                    M - hb / 2 + boldMetrics.ascent(), ChildName);

    QPen line(Qt::black);
    line.setStyle(RelationshipType == 1 ? Qt::DashLine : Qt::SolidLine);
    Canvas.setPen(line);
    Canvas.drawLine(B, M, W - B, M);

    // A fresh solid pen keeps the line's dashes out of the end symbols.
    Canvas.setPen(QPen(Qt::black));
    Canvas.setBrush(Qt::black);
    QList<int> parentEnd, childEnd;
    QString letter;
    EndSymbols(parentEnd, childEnd, letter);
    // The side names where the entity lies, so each symbol faces its box.
    for (int kind : parentEnd)
        DrawRelationshipEndSymbol(Canvas, TRect{B, M - 7, B + 22, M + 7}, kind, resLeft, 0, 0, 100);
    for (int kind : childEnd)
        DrawRelationshipEndSymbol(Canvas, TRect{W - B - 22, M - 7, W - B, M + 7}, kind, resRight, 0, 0, 100);
    if (!letter.isEmpty()) {
        Canvas.setFont(regular);
        Canvas.drawText(W - B - regularMetrics.horizontalAdvance(letter) - 6, M + 6 + regularMetrics.ascent(),
                        letter);
    }
    Canvas.restore();
}

void TCRVRelationshipExample::paintEvent(QPaintEvent*)
{
    // Drawn off screen first, so a repaint never flickers.
    QPixmap picture(size());
    {
        // The block ends this painter before the pixmap is drawn from.
        QPainter canvas(&picture);
        PaintTo(canvas, width(), height());
    }
    QPainter(this).drawPixmap(0, 0, picture);
}
