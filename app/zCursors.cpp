/*
 * Draws the program's numbered cursors in code and keeps them in one table. CustomCursor fills the
 * table on first use through LoadCustomCursors, which turns each number into a name and lets
 * NamedCursor draw the picture or choose a system shape. The insert cursors share the frame made
 * by InsertCursor and differ only in the small drawing passed to it.
 */
#include "app/zCursors.h"

#include <QHash>
#include <QPainter>
#include <QPixmap>

#include <functional>

namespace {

QHash<int, QCursor>& CursorTable()
{
    static QHash<int, QCursor> table;
    return table;
}

// A cross-hair at the hot spot with a small picture of what is inserted below right of it.
QCursor InsertCursor(const std::function<void(QPainter&)>& Picture)
{
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    // The thick white cross goes first and the thin black one over it, so a light rim keeps the
    // cross visible on dark ground.
    for (const QColor& color : {QColor(Qt::white), QColor(Qt::black)}) {
        p.setPen(QPen(color, color == Qt::white ? 3 : 1));
        p.drawLine(7, 0, 7, 14);
        p.drawLine(0, 7, 14, 7);
    }
    // Moves the origin below right of the cross, so a picture draws from (0, 0) and has 18 pixels
    // in each direction. A box of 14 by 11 then ends at (28, 25).
    p.translate(14, 14);
    Picture(p);
    // The hot spot (7, 7) is the point where the two lines of the cross meet.
    return QCursor(pixmap, 7, 7);
}

QCursor NamedCursor(const QString& Name)
{
    if (Name == QLatin1String("ENTITY"))
        return InsertCursor([](QPainter& p) {
            p.setPen(Qt::black);
            p.setBrush(Qt::white);
            p.drawRect(0, 0, 14, 11);
            p.drawLine(0, 4, 14, 4);
        });
    if (Name == QLatin1String("CONNECTING"))
        return InsertCursor([](QPainter& p) {
            p.setPen(QPen(Qt::black, 1.5));
            p.drawLine(0, 12, 14, 0);
            p.drawLine(14, 0, 10, 1);
            p.drawLine(14, 0, 13, 4);
        });
    if (Name == QLatin1String("SUBCATEGORY"))
        return InsertCursor([](QPainter& p) {
            p.setPen(Qt::black);
            p.setBrush(Qt::white);
            p.drawEllipse(3, 0, 8, 8);
            p.drawLine(0, 10, 14, 10);
        });
    if (Name == QLatin1String("TEXTAREA"))
        return InsertCursor([](QPainter& p) {
            p.setPen(Qt::black);
            p.setBrush(Qt::white);
            p.drawRect(0, 0, 14, 11);
            p.drawText(QRect(0, 0, 14, 11), Qt::AlignCenter, QStringLiteral("A"));
        });
    if (Name == QLatin1String("HANDOPEN"))
        return QCursor(Qt::OpenHandCursor);
    if (Name == QLatin1String("HANDCLOSED"))
        return QCursor(Qt::ClosedHandCursor);
    if (Name == QLatin1String("HLPOINTER"))
        return InsertCursor([](QPainter& p) {
            p.setPen(Qt::black);
            p.setBrush(QColor(246, 214, 96));
            p.drawRect(2, 2, 10, 8);
        });
    return QCursor(Qt::ArrowCursor);
}

} // namespace

void LoadCustomCursors()
{
    // Three numbers share the "TEXTAREA" picture. A name that NamedCursor does not know would give
    // the arrow.
    const struct
    {
        int Number;
        const char* Name;
    } cursors[] = {
        {crEntity, "ENTITY"},         {crConnecting, "CONNECTING"}, {crSubCategory, "SUBCATEGORY"},
        {crTextArea, "TEXTAREA"},     {crGroupbox, "TEXTAREA"},     {crHandOpen, "HANDOPEN"},
        {crHandClosed, "HANDCLOSED"}, {crStamp, "TEXTAREA"},        {crHighlightPointer, "HLPOINTER"}};
    for (const auto& c : cursors)
        CursorTable().insert(c.Number, NamedCursor(QString::fromLatin1(c.Name)));
}

QCursor CustomCursor(int Number)
{
    // Drawn when first asked for: a run that never shows a diagram draws none.
    if (CursorTable().isEmpty())
        LoadCustomCursors();
    return CursorTable().value(Number, QCursor(Qt::ArrowCursor));
}
