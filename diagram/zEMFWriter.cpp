#include "diagram/zEMFWriter.h"

#include <QFontMetricsF>
#include <QHash>
#include <QImage>
#include <QPaintEngine>
#include <QPainterPath>
#include <QPixmap>
#include <QtEndian>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <functional>

namespace {

enum : quint32
{
    EMR_HEADER = 1,
    EMR_POLYGON = 3,
    EMR_POLYLINE = 4,
    EMR_POLYPOLYGON = 8,
    EMR_EOF = 14,
    EMR_SETBKMODE = 18,
    EMR_SETPOLYFILLMODE = 19,
    EMR_SETTEXTALIGN = 22,
    EMR_SETTEXTCOLOR = 24,
    EMR_INTERSECTCLIPRECT = 30,
    EMR_SAVEDC = 33,
    EMR_RESTOREDC = 34,
    EMR_SELECTOBJECT = 37,
    EMR_CREATEPEN = 38,
    EMR_CREATEBRUSHINDIRECT = 39,
    EMR_ELLIPSE = 42,
    EMR_RECTANGLE = 43,
    EMR_ALPHABLEND = 114,
    EMR_GRADIENTFILL = 118,
    EMR_EXTCREATEFONTINDIRECTW = 82,
    EMR_EXTTEXTOUTW = 84,
};

constexpr quint32 NullBrush = 0x80000005, NullPen = 0x80000008;

// Records have no see-through colours: a part-transparent colour is taken as laid on white.
quint32 ColorRef(const QColor& Color)
{
    const int a = Color.alpha();
    const auto over = [a](int C) { return quint32((C * a + 255 * (255 - a) + 127) / 255); };
    return over(Color.red()) | over(Color.green()) << 8 | over(Color.blue()) << 16;
}

// One record being written: its type, then the fields, then its size is put in.
class Record
{
public:
    explicit Record(quint32 Type) { Put(Type), Put(0u); }
    Record& Put(quint32 Value)
    {
        char bytes[4];
        qToLittleEndian(Value, bytes);
        m_Data.append(bytes, 4);
        return *this;
    }
    Record& Put(qint32 Value) { return Put(quint32(Value)); }
    Record& PutFloat(float Value)
    {
        quint32 bits;
        std::memcpy(&bits, &Value, 4);
        return Put(bits);
    }
    Record& Put(const QRect& R)
    {
        return Put(qint32(R.left())).Put(qint32(R.top())).Put(qint32(R.right())).Put(qint32(R.bottom()));
    }
    Record& PutBytes(const QByteArray& Bytes)
    {
        m_Data += Bytes;
        while (m_Data.size() % 4)
            m_Data += '\0';
        return *this;
    }
    qsizetype Size() const { return m_Data.size(); }
    QByteArray Done()
    {
        qToLittleEndian(quint32(m_Data.size()), m_Data.data() + 4);
        return m_Data;
    }

private:
    QByteArray m_Data;
};

} // namespace

class TCRVEMFPaintEngine : public QPaintEngine
{
public:
    explicit TCRVEMFPaintEngine(QPaintDevice* Device) : QPaintEngine(AllFeatures), m_Device(Device) {}

    bool begin(QPaintDevice*) override
    {
        setActive(true);
        Emit(Record(EMR_SETBKMODE).Put(1u));       // transparent text background
        Emit(Record(EMR_SETTEXTALIGN).Put(24u));   // text placed by its baseline
        Emit(Record(EMR_SETPOLYFILLMODE).Put(1u)); // alternate
        return true;
    }
    bool end() override
    {
        if (m_Clipped)
            Emit(Record(EMR_RESTOREDC).Put(qint32(-1)));
        m_Clipped = false;
        setActive(false);
        return true;
    }
    Type type() const override { return User; }

    void updateState(const QPaintEngineState& State) override
    {
        const DirtyFlags flags = State.state();
        if (flags & DirtyPen)
            m_Pen = State.pen(), m_PenValid = false;
        if (flags & DirtyBrush)
            m_Brush = State.brush(), m_BrushValid = false;
        if (flags & DirtyFont)
            m_Font = State.font(), m_FontValid = false;
        if (flags & DirtyTransform)
            m_Transform = State.transform();
        if (flags & (DirtyClipRegion | DirtyClipPath | DirtyClipEnabled)) {
            QRectF clip;
            bool on = State.isClipEnabled() && State.clipOperation() != Qt::NoClip;
            if (on && (flags & DirtyClipPath))
                clip = m_Transform.map(State.clipPath()).boundingRect();
            else if (on && (flags & DirtyClipRegion))
                clip = m_Transform.mapRect(QRectF(State.clipRegion().boundingRect()));
            else if (on)
                clip = m_ClipRect;
            on = on && !clip.isNull();
            if (m_Clipped) {
                Emit(Record(EMR_RESTOREDC).Put(qint32(-1)));
                // A restored context has the objects of the time it was saved.
                m_PenValid = m_BrushValid = m_FontValid = m_TextColorValid = false;
            }
            m_Clipped = on;
            m_ClipRect = clip;
            if (on) {
                Emit(Record(EMR_SAVEDC));
                Emit(Record(EMR_INTERSECTCLIPRECT).Put(clip.toAlignedRect().adjusted(0, 0, 1, 1)));
            }
        }
    }

    void drawRects(const QRectF* Rects, int Count) override
    {
        for (int i = 0; i < Count; ++i) {
            if (!m_Transform.isRotating()) {
                const QRect r = m_Transform.mapRect(Rects[i]).toRect();
                Select(true, true);
                // The box of a rectangle record takes the edges in, as the painter's outline does.
                Emit(Record(EMR_RECTANGLE).Put(QRect(r.left(), r.top(), r.width() + 1, r.height() + 1)));
                Bound(r);
            } else {
                drawPolygon(QPolygonF(Rects[i]).constData(), 4, OddEvenMode);
            }
        }
    }
    void drawLines(const QLineF* Lines, int Count) override
    {
        for (int i = 0; i < Count; ++i) {
            const QPointF points[2] = {Lines[i].p1(), Lines[i].p2()};
            drawPolygon(points, 2, PolylineMode);
        }
    }
    void drawEllipse(const QRectF& Rect) override
    {
        if (m_Transform.isRotating()) {
            QPainterPath path;
            path.addEllipse(Rect);
            drawPath(path);
            return;
        }
        const QRect r = m_Transform.mapRect(Rect).toRect();
        Select(true, true);
        Emit(Record(EMR_ELLIPSE).Put(QRect(r.left(), r.top(), r.width() + 1, r.height() + 1)));
        Bound(r);
    }
    void drawPolygon(const QPointF* Points, int Count, PolygonDrawMode Mode) override
    {
        if (Count < 1)
            return;
        const bool line = Mode == PolylineMode;
        Select(true, !line);
        SetFillMode(Mode == WindingMode);
        QPolygon mapped;
        for (int i = 0; i < Count; ++i)
            mapped << m_Transform.map(Points[i]).toPoint();
        Record r(line ? EMR_POLYLINE : EMR_POLYGON);
        r.Put(mapped.boundingRect()).Put(quint32(Count));
        for (const QPoint& p : mapped)
            r.Put(qint32(p.x())).Put(qint32(p.y()));
        Emit(std::move(r));
        Bound(mapped.boundingRect());
    }
    void drawPath(const QPainterPath& Path) override
    {
        const QList<QPolygonF> polygons = Path.toSubpathPolygons(m_Transform);
        if (polygons.isEmpty())
            return;
        const bool closed = Path.elementCount() > 0 && polygons.first().isClosed();
        if (!closed || m_Brush.style() == Qt::NoBrush) {
            // Outlines only: each part as a line.
            Select(true, false);
            for (const QPolygonF& p : polygons)
                PolyLine(p.toPolygon());
            return;
        }
        Select(true, true);
        SetFillMode(Path.fillRule() == Qt::WindingFill);
        Record r(EMR_POLYPOLYGON);
        QRect bounds;
        quint32 total = 0;
        for (const QPolygonF& p : polygons)
            bounds |= p.toPolygon().boundingRect(), total += quint32(p.size());
        r.Put(bounds).Put(quint32(polygons.size())).Put(total);
        for (const QPolygonF& p : polygons)
            r.Put(quint32(p.size()));
        for (const QPolygonF& p : polygons)
            for (const QPointF& point : p)
                r.Put(qint32(std::lround(point.x()))).Put(qint32(std::lround(point.y())));
        Emit(std::move(r));
        Bound(bounds);
    }

    void drawTextItem(const QPointF& Position, const QTextItem& Item) override
    {
        const QString text = Item.text();
        if (text.isEmpty())
            return;
        const double scale = std::sqrt(std::abs(m_Transform.determinant()));
        SelectFont(Item.font(), scale);
        if (!m_TextColorValid || m_TextColor != m_Pen.color()) {
            m_TextColor = m_Pen.color();
            m_TextColorValid = true;
            Emit(Record(EMR_SETTEXTCOLOR).Put(ColorRef(m_TextColor)));
        }
        const QPoint at = m_Transform.map(Position).toPoint();
        // The advance of each character, rounded so that the sum stays true.
        const QFontMetricsF metrics(Item.font(), m_Device);
        QList<qint32> dx;
        double x = 0;
        qint32 placed = 0;
        for (qsizetype i = 0; i < text.size(); ++i) {
            if (text[i].isLowSurrogate()) {
                dx << 0;
                continue;
            }
            const qsizetype length = text[i].isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
            x += metrics.horizontalAdvance(text.mid(i, length)) * scale;
            const qint32 next = qint32(std::lround(x));
            dx << next - placed;
            placed = next;
        }
        const QRect bounds(at.x(), at.y() - qRound(metrics.ascent() * scale), placed,
                           qRound((metrics.ascent() + metrics.descent()) * scale));
        const quint32 fixed = 76, chars = quint32(text.size());
        const quint32 stringBytes = (chars * 2 + 3) & ~3u;
        Record r(EMR_EXTTEXTOUTW);
        r.Put(bounds).Put(1u).PutFloat(0).PutFloat(0);
        r.Put(qint32(at.x())).Put(qint32(at.y())).Put(chars).Put(fixed).Put(0u).Put(QRect(0, 0, 0, 0));
        r.Put(fixed + stringBytes);
        QByteArray utf16(qsizetype(chars) * 2, Qt::Uninitialized);
        for (quint32 i = 0; i < chars; ++i)
            qToLittleEndian(text[i].unicode(), utf16.data() + i * 2);
        r.PutBytes(utf16);
        for (qint32 d : dx)
            r.Put(d);
        Emit(std::move(r));
        Bound(bounds);
    }

    void drawPixmap(const QRectF& Target, const QPixmap& Pixmap, const QRectF& Source) override
    {
        drawImage(Target, Pixmap.toImage(), Source, Qt::AutoColor);
    }
    void drawImage(const QRectF& Target, const QImage& Image, const QRectF& Source,
                   Qt::ImageConversionFlags) override
    {
        // Small pictures (the key marks) go in as bitmaps, blended so that their clear parts stay clear.
        const QImage part =
            Image.copy(Source.toAlignedRect()).convertToFormat(QImage::Format_ARGB32_Premultiplied);
        if (part.isNull())
            return;
        const QRect to = m_Transform.mapRect(Target).toRect();
        if (part.height() == 1 && part.width() > 1 && !Image.hasAlphaChannel()) {
            // A row of colours stretched over a box is the fill from its first colour to its last.
            GradientFill(to, part.pixel(0, 0), part.pixel(part.width() - 1, 0));
            return;
        }
        const quint32 w = quint32(part.width()), h = quint32(part.height()), bits = w * h * 4;
        const quint32 fixed = 108, info = 40;
        Record r(EMR_ALPHABLEND);
        r.Put(to)
            .Put(qint32(to.left()))
            .Put(qint32(to.top()))
            .Put(qint32(to.width()))
            .Put(qint32(to.height()));
        r.Put(0x01FF0000u); // AC_SRC_OVER, constant alpha 255, AC_SRC_ALPHA
        r.Put(0).Put(0);
        for (float f : {1.f, 0.f, 0.f, 1.f, 0.f, 0.f})
            r.PutFloat(f);
        r.Put(0u).Put(0u).Put(fixed).Put(info).Put(fixed + info).Put(bits).Put(qint32(w)).Put(qint32(h));
        r.Put(info)
            .Put(qint32(w))
            .Put(qint32(h))
            .Put(1u | (32u << 16))
            .Put(0u)
            .Put(bits)
            .Put(3780u)
            .Put(3780u);
        r.Put(0u).Put(0u);
        // Bottom-up rows of premultiplied blue, green, red, alpha: the little-endian form of ARGB32.
        QByteArray rows;
        rows.reserve(qsizetype(bits));
        for (int y = int(h) - 1; y >= 0; --y)
            rows.append(reinterpret_cast<const char*>(part.constScanLine(y)), qsizetype(w) * 4);
        r.PutBytes(rows);
        Emit(std::move(r));
        Bound(to);
    }

    QByteArray File(int Width, int Height) const
    {
        const QRect bounds = m_Bounds.isValid() ? m_Bounds : QRect(0, 0, 1, 1);
        Record h(EMR_HEADER);
        h.Put(bounds);
        // The picture frame in hundredths of a millimetre, at 96 units per inch.
        const auto hundredths = [](int Units) { return qint32(std::lround(Units * 2540.0 / 96.0)); };
        h.Put(0).Put(0).Put(hundredths(std::max(1, Width)) - 1).Put(hundredths(std::max(1, Height)) - 1);
        const quint32 headerSize = 108, eofSize = 20;
        h.Put(0x464D4520u)
            .Put(0x10000u)
            .Put(quint32(headerSize + m_Records.size() + eofSize))
            .Put(quint32(m_Count + 2));
        h.Put(quint32(m_Objects.size() + 1)); // handles (index 0 reserved), reserved 0
        h.Put(0u).Put(0u).Put(0u);
        h.Put(1920u).Put(1080u).Put(508u).Put(286u);
        h.Put(0u).Put(0u).Put(0u).Put(508000u).Put(285750u);
        QByteArray file = h.Done();
        file += m_Records;
        file += Record(EMR_EOF).Put(0u).Put(16u).Put(eofSize).Done();
        return file;
    }

private:
    void Emit(Record R)
    {
        m_Records += R.Done();
        ++m_Count;
    }
    void Bound(const QRect& R) { m_Bounds |= R.normalized(); }

    // The handle of an object made once for the key, made by Make on first use.
    quint32 Object(const QByteArray& Key, const std::function<Record(quint32)>& Make)
    {
        auto it = m_Objects.find(Key);
        if (it != m_Objects.end())
            return *it;
        const quint32 handle = quint32(m_Objects.size() + 1);
        m_Objects.insert(Key, handle);
        Emit(Make(handle));
        return handle;
    }
    void SelectObject(quint32 Handle, quint32& Current)
    {
        if (Handle == Current)
            return;
        Current = Handle;
        Emit(Record(EMR_SELECTOBJECT).Put(Handle));
    }
    void Select(bool Pen, bool Brush)
    {
        if (!m_PenValid)
            m_SelectedPen = 0, m_PenValid = true;
        if (!m_BrushValid)
            m_SelectedBrush = 0, m_BrushValid = true;
        quint32 pen = NullPen;
        if (Pen && m_Pen.style() != Qt::NoPen && m_Pen.color().alpha() > 0) {
            const quint32 style = m_Pen.style() == Qt::DashLine ? 1 : m_Pen.style() == Qt::DotLine ? 2 : 0;
            const qint32 width =
                qint32(std::lround(m_Pen.widthF() * std::sqrt(std::abs(m_Transform.determinant()))));
            const quint32 color = ColorRef(m_Pen.color());
            pen = Object("p" + QByteArray::number(style) + ',' + QByteArray::number(width) + ',' +
                             QByteArray::number(color),
                         [&](quint32 h) {
                             return Record(EMR_CREATEPEN).Put(h).Put(style).Put(width).Put(0).Put(color);
                         });
        }
        SelectObject(pen, m_SelectedPen);
        quint32 brush = NullBrush;
        if (Brush && m_Brush.style() != Qt::NoBrush && (m_Brush.gradient() || m_Brush.color().alpha() > 0)) {
            QColor c = m_Brush.color();
            if (const QGradient* g = m_Brush.gradient(); g && !g->stops().isEmpty())
                c = g->stops().first().second;
            const quint32 color = ColorRef(c);
            brush = Object("b" + QByteArray::number(color), [&](quint32 h) {
                return Record(EMR_CREATEBRUSHINDIRECT).Put(h).Put(0u).Put(color).Put(0u);
            });
        }
        SelectObject(brush, m_SelectedBrush);
    }
    void SelectFont(const QFont& Font, double Scale)
    {
        if (!m_FontValid)
            m_SelectedFont = 0, m_FontValid = true;
        const double pixels = Font.pixelSize() > 0 ? Font.pixelSize() : Font.pointSizeF() * 96.0 / 72.0;
        const qint32 height = -qint32(std::lround(pixels * Scale));
        const QString family = Font.family().left(31);
        const quint32 weight = quint32(std::clamp(int(Font.weight()), 100, 900));
        const QByteArray key = "f" + family.toUtf8() + ',' + QByteArray::number(height) + ',' +
                               QByteArray::number(weight) + ',' + char('0' + Font.italic()) +
                               char('0' + Font.underline()) + char('0' + Font.strikeOut());
        const quint32 handle = Object(key, [&](quint32 h) {
            Record r(EMR_EXTCREATEFONTINDIRECTW);
            r.Put(h).Put(height).Put(0).Put(0).Put(0).Put(weight);
            // Italic, underline, strike-out, DEFAULT_CHARSET; then precisions, quality, pitch.
            r.Put(quint32(Font.italic()) | quint32(Font.underline()) << 8 | quint32(Font.strikeOut()) << 16 |
                  1u << 24);
            r.Put(quint32(0) | quint32(0) << 8 | quint32(4) << 16 | quint32(0) << 24);
            QByteArray face(64, '\0');
            for (qsizetype i = 0; i < family.size(); ++i)
                qToLittleEndian(family[i].unicode(), face.data() + i * 2);
            r.PutBytes(face);
            return r;
        });
        SelectObject(handle, m_SelectedFont);
    }
    void GradientFill(const QRect& Box, QRgb From, QRgb To)
    {
        // The middle colour first, for readers that leave gradients out.
        const QBrush brush = m_Brush;
        m_Brush = QColor((qRed(From) + qRed(To)) / 2, (qGreen(From) + qGreen(To)) / 2,
                         (qBlue(From) + qBlue(To)) / 2);
        Select(false, true);
        Emit(Record(EMR_RECTANGLE).Put(QRect(Box.left(), Box.top(), Box.width() + 1, Box.height() + 1)));
        m_Brush = brush;
        Record r(EMR_GRADIENTFILL);
        r.Put(Box).Put(2u).Put(1u).Put(0u); // two vertices, one rectangle, GRADIENT_FILL_RECT_H
        const auto vertex = [&](int X, int Y, QRgb C) {
            r.Put(qint32(X)).Put(qint32(Y));
            r.Put(quint32(qRed(C)) << 8 | quint32(qGreen(C)) << 24)
                .Put(quint32(qBlue(C)) << 8 | 0xFF00u << 16);
        };
        vertex(Box.left(), Box.top(), From);
        vertex(Box.right() + 1, Box.bottom() + 1, To);
        r.Put(0u).Put(1u);
        Emit(std::move(r));
        Bound(Box);
    }
    void SetFillMode(bool Winding)
    {
        if (Winding == m_Winding)
            return;
        m_Winding = Winding;
        Emit(Record(EMR_SETPOLYFILLMODE).Put(Winding ? 2u : 1u));
    }
    void PolyLine(const QPolygon& Points)
    {
        Record r(EMR_POLYLINE);
        r.Put(Points.boundingRect()).Put(quint32(Points.size()));
        for (const QPoint& p : Points)
            r.Put(qint32(p.x())).Put(qint32(p.y()));
        Emit(std::move(r));
        Bound(Points.boundingRect());
    }

    QPaintDevice* m_Device;
    QByteArray m_Records;
    quint32 m_Count = 0;
    QRect m_Bounds;
    QHash<QByteArray, quint32> m_Objects;
    QPen m_Pen;
    QBrush m_Brush;
    QFont m_Font;
    QTransform m_Transform;
    QColor m_TextColor;
    QRectF m_ClipRect;
    quint32 m_SelectedPen = 0, m_SelectedBrush = 0, m_SelectedFont = 0;
    bool m_PenValid = false, m_BrushValid = false, m_FontValid = false, m_TextColorValid = false;
    bool m_Clipped = false, m_Winding = false;
};

TCRVEMFDevice::TCRVEMFDevice(int Width, int Height)
    : m_Width(std::max(1, Width)), m_Height(std::max(1, Height)),
      m_Engine(std::make_unique<TCRVEMFPaintEngine>(this))
{
}

TCRVEMFDevice::~TCRVEMFDevice() = default;

QPaintEngine* TCRVEMFDevice::paintEngine() const
{
    return m_Engine.get();
}

QByteArray TCRVEMFDevice::ToEMF() const
{
    return m_Engine->File(m_Width, m_Height);
}

int TCRVEMFDevice::metric(PaintDeviceMetric Metric) const
{
    switch (Metric) {
    case PdmWidth:
        return m_Width;
    case PdmHeight:
        return m_Height;
    case PdmWidthMM:
        return int(std::lround(m_Width * 25.4 / 96.0));
    case PdmHeightMM:
        return int(std::lround(m_Height * 25.4 / 96.0));
    case PdmDpiX:
    case PdmDpiY:
    case PdmPhysicalDpiX:
    case PdmPhysicalDpiY:
        return 96;
    case PdmNumColors:
        return INT_MAX;
    case PdmDepth:
        return 32;
    case PdmDevicePixelRatio:
        return 1;
    case PdmDevicePixelRatioScaled:
        return int(QPaintDevice::devicePixelRatioFScale());
    default:
        return 0;
    }
}
