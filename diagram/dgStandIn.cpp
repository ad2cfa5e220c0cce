#include "diagram/dgStandIn.h"

#include "foundation/zErrors.h"
#include "foundation/zStringUtils.h"

#include <QFontMetrics>
#include <QLinearGradient>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

// ---- XML text

QString EncodeXMLText(const QString& Text)
{
    QString s = Text;
    s.replace(QLatin1Char('&'), QStringLiteral("&amp;"));
    s.replace(QLatin1Char('>'), QStringLiteral("&gt;"));
    s.replace(QLatin1Char('<'), QStringLiteral("&lt;"));
    s.replace(QLatin1Char('"'), QStringLiteral("&quot;"));
    s.replace(QChar(0), QLatin1Char(' '));
    return s;
}

QString DecodeXMLText(const QString& Text)
{
    if (Text.size() < 4)
        return Text;
    QString s = Text;
    s.replace(QStringLiteral("&quot;"), QStringLiteral("\""), Qt::CaseInsensitive);
    s.replace(QStringLiteral("&lt;"), QStringLiteral("<"), Qt::CaseInsensitive);
    s.replace(QStringLiteral("&gt;"), QStringLiteral(">"), Qt::CaseInsensitive);
    s.replace(QStringLiteral("&amp;"), QStringLiteral("&"), Qt::CaseInsensitive);
    return s;
}

QString MakeXMLElement(const QString& Tag, const QString& Value)
{
    const QString tag = AsciiUpper(Tag);
    return CRLF + QLatin1Char('<') + tag + QLatin1Char('>') + EncodeXMLText(Value) + QStringLiteral("</") + tag +
           QLatin1Char('>');
}

QString MakeXMLBlock(const QString& Tag, const QString& Content)
{
    return CRLF + QLatin1Char('<') + Tag + QLatin1Char('>') + Content + CRLF + QStringLiteral("</") + Tag +
           QLatin1Char('>');
}

void ExtractXMLElement(const QString& Tag, int& Position, const QString& XML, QString& Content,
                       const QString& Default)
{
    const QString tag = AsciiUpper(Tag);
    const QString open = QLatin1Char('<') + tag + QLatin1Char('>');
    const QString close = QStringLiteral("</") + tag + QLatin1Char('>');
    Content.clear();
    const int p = PosFrom(open, XML, Position < 0 ? 0 : Position);
    if (p < 0) {
        Content = Default;
        return;
    }
    const int q = PosFrom(close, XML, p);
    if (q < 0)
        return;
    Position = q + int(close.size());
    QStringView c = QStringView(XML).mid(p + open.size(), q - p - open.size());
    while (c.startsWith(CRLF))
        c = c.mid(2);
    while (c.endsWith(CRLF))
        c.chop(2);
    while (c.startsWith(QLatin1Char('\n')))
        c = c.mid(1);
    while (c.endsWith(QLatin1Char('\n')))
        c.chop(1);
    Content = c.toString();
}

void ReadXMLElement(const QString& Tag, int& Position, const QString& XML, QString& Value,
                    const QString& Default)
{
    ExtractXMLElement(Tag, Position, XML, Value, Default);
    Value = DecodeXMLText(Value);
}

bool TryReadXMLElement(const QString& Tag, int& Position, const QString& XML, QString& Content)
{
    ExtractXMLElement(Tag, Position, XML, Content, QString());
    return !Content.isEmpty();
}

void GetNextXMLTag(const QString& XML, int& Position, QString& Tag)
{
    Tag.clear();
    bool inside = false;
    QString collected;
    for (int i = std::max(Position, 0); i < XML.size(); ++i) {
        const QChar c = XML[i];
        if (c == QLatin1Char('<')) {
            collected.clear();
            inside = true;
        } else if (c == QLatin1Char('>') && inside) {
            Tag = collected;
            Position = i + 1;
            return;
        } else if (inside) {
            collected += c;
        }
    }
}

// ---- Settings list

void TCRVSettingsList::Clear()
{
    m_Names.clear();
    m_Values.clear();
}

QString TCRVSettingsList::GetName(int Index) const
{
    return Index < m_Names.size() ? m_Names.at(Index) : QString();
}

void TCRVSettingsList::SetName(int Index, const QString& Name)
{
    m_Names[Index] = Name;
}

int TCRVSettingsList::IndexOfName(const QString& Name) const
{
    for (int i = 0; i < m_Names.size(); ++i)
        if (m_Names.at(i).compare(Name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QString TCRVSettingsList::GetValue(const QString& Name) const
{
    const int i = IndexOfName(Name);
    return i < 0 ? QString() : m_Values.at(i);
}

void TCRVSettingsList::SetValue(const QString& Name, const QString& Value)
{
    const int i = IndexOfName(Name);
    if (i < 0) {
        m_Names.append(Name);
        m_Values.append(Value);
        if (OnChange)
            OnChange(this);
        return;
    }
    const bool changed = m_Values.at(i) != Value;
    m_Values[i] = Value;
    if (changed && OnChange)
        OnChange(this);
}

void TCRVSettingsList::Delete(const QString& Name)
{
    const int i = IndexOfName(Name);
    if (i >= 0) {
        m_Names.removeAt(i);
        m_Values.removeAt(i);
    }
}

void TCRVSettingsList::Move(int FromIndex, int ToIndex)
{
    m_Names.move(FromIndex, ToIndex);
    m_Values.move(FromIndex, ToIndex);
}

void TCRVSettingsList::Assign(const TCRVSettingsList& Source)
{
    m_Names = Source.m_Names;
    m_Values = Source.m_Values;
}

void TCRVSettingsList::AddSettings(const TCRVSettingsList& Other)
{
    for (int i = 0; i < Other.Count(); ++i)
        SetValue(Other.m_Names.at(i), Other.m_Values.at(i));
}

QString TCRVSettingsList::GetXML(const QString& Tag) const
{
    QString s;
    for (int i = 0; i < m_Names.size(); ++i)
        s += MakeXMLElement(m_Names.at(i), m_Values.at(i));
    return MakeXMLBlock(Tag, s);
}

void TCRVSettingsList::ReadFromXML(const QString& XML)
{
    QStringList tags;
    int pos = 0;
    for (;;) {
        QString tag;
        GetNextXMLTag(XML, pos, tag);
        if (tag.isEmpty())
            break;
        if (!tag.startsWith(QLatin1Char('/')))
            tags.append(tag);
    }
    for (const QString& tag : tags) {
        int p = 0;
        QString value;
        ReadXMLElement(tag, p, XML, value, QString());
        SetValue(tag, value);
    }
}

QString TCRVSettingsList::GetText() const
{
    QStringList pairs;
    for (int i = 0; i < m_Names.size(); ++i)
        pairs.append(m_Names.at(i) + QLatin1Char('=') + m_Values.at(i));
    return pairs.join(QLatin1Char(';'));
}

void TCRVSettingsList::SetText(const QString& Text)
{
    if (Text.isEmpty())
        return;
    const QStringList parts = Text.split(QLatin1Char(';'));
    for (const QString& line : parts) {
        const int eq = int(line.indexOf(QLatin1Char('=')));
        const QString name = eq < 0 ? QString() : line.left(eq);
        QString value;
        for (const QString& other : parts) {
            const int e2 = int(other.indexOf(QLatin1Char('=')));
            if (e2 >= 0 && other.left(e2).compare(name, Qt::CaseInsensitive) == 0) {
                value = other.mid(e2 + 1);
                break;
            }
        }
        SetValue(name, name.isEmpty() ? QString() : value);
    }
}

// ---- Integer list

int TIntegersList::Add(int Value)
{
    m_Items.append(Value);
    return int(m_Items.size()) - 1;
}

int TIntegersList::IndexOf(int Value) const
{
    return int(m_Items.indexOf(Value));
}

void TIntegersList::Sort()
{
    std::sort(m_Items.begin(), m_Items.end());
}

QString TIntegersList::GetCommaText() const
{
    QStringList parts;
    for (int v : m_Items)
        parts.append(QString::number(v));
    return parts.join(QLatin1Char(','));
}

void TIntegersList::SetCommaText(const QString& Text)
{
    m_Items.clear();
    QString item;
    auto flush = [&] {
        bool ok = false;
        const int v = item.toInt(&ok);
        if (ok)
            m_Items.append(v);
        item.clear();
    };
    for (QChar c : Text) {
        if (c == QLatin1Char(',') || c.unicode() < 33)
            flush();
        else
            item += c;
    }
    flush();
}

QString TIntegersList::GetXML(const QString& Tag) const
{
    return MakeXMLBlock(Tag, GetCommaText());
}

// ---- Colours and drawing tools

namespace {

struct NamedColor
{
    const char* Name;
    TColor Value;
};

const NamedColor kColorNames[] = {
    {"clBlack", 0x000000},   {"clMaroon", 0x000080},   {"clGreen", 0x008000},
    {"clOlive", 0x008080},   {"clNavy", 0x800000},     {"clPurple", 0x800080},
    {"clTeal", 0x808000},    {"clGray", 0x808080},     {"clSilver", 0xC0C0C0},
    {"clRed", 0x0000FF},     {"clLime", 0x00FF00},     {"clYellow", 0x00FFFF},
    {"clBlue", 0xFF0000},    {"clFuchsia", 0xFF00FF},  {"clAqua", 0xFFFF00},
    {"clWhite", 0xFFFFFF},   {"clWindowText", clWindowText}, {"clBtnFace", clBtnFace},
    {"clBtnShadow", clBtnShadow},
};

QStringList SplitFields(const QString& Text)
{
    QStringList out;
    QString f;
    for (QChar c : Text) {
        if (c == QLatin1Char(',') || c == QLatin1Char(';')) {
            out.append(f.trimmed());
            f.clear();
        } else {
            f += c;
        }
    }
    if (!f.isEmpty())
        out.append(f.trimmed());
    return out;
}

int StrictInt(const QString& Text)
{
    bool ok = false;
    const int v = Text.toInt(&ok);
    if (!ok)
        throw ECRVError(QStringLiteral("'%1' is not a valid integer value").arg(Text));
    return v;
}

} // namespace

TColor ColorToRGB(TColor Color)
{
    if ((quint32(Color) & 0xFF000000u) == 0x80000000u) {
        switch (quint32(Color) & 0xFF) {
        case 0x0F:
            return 0xF0F0F0;
        case 0x10:
            return 0xA0A0A0;
        case 0x05:
            return 0xFFFFFF;
        default:
            return 0x000000;
        }
    }
    return Color & 0xFFFFFF;
}

QColor ToQColor(TColor Color)
{
    const TColor c = ColorToRGB(Color);
    return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
}

QString PenToText(const TCRVPen& Pen)
{
    return QStringLiteral("%1,%2,%3,%4").arg(Pen.Style).arg(Pen.Width).arg(Pen.Mode).arg(Pen.Color);
}

void PenFromText(const QString& Text, TCRVPen& Pen)
{
    const QStringList f = SplitFields(Text);
    if (f.size() > 0)
        Pen.Style = StrictInt(f[0]);
    if (f.size() > 1)
        Pen.Width = StrictInt(f[1]);
    if (f.size() > 2)
        Pen.Mode = StrictInt(f[2]);
    if (f.size() > 3)
        Pen.Color = StrictInt(f[3]);
}

QString BrushToText(const TCRVBrush& Brush)
{
    return QStringLiteral("%1,%2").arg(Brush.Style).arg(Brush.Color);
}

void BrushFromText(const QString& Text, TCRVBrush& Brush)
{
    const QStringList f = SplitFields(Text);
    if (f.size() > 0)
        Brush.Style = StrictInt(f[0]);
    if (f.size() > 1)
        Brush.Color = StrictInt(f[1]);
}

QString FontToText(const TCRVFont& Font)
{
    QString styles;
    if (Font.Bold)
        styles += QLatin1Char('B');
    if (Font.Italic)
        styles += QLatin1Char('I');
    if (Font.Underline)
        styles += QLatin1Char('U');
    if (Font.StrikeOut)
        styles += QLatin1Char('S');
    QString color;
    for (const NamedColor& nc : kColorNames)
        if (nc.Value == Font.Color) {
            color = QLatin1String(nc.Name);
            break;
        }
    if (color.isEmpty())
        color = QStringLiteral("$%1").arg(quint32(Font.Color), 8, 16, QLatin1Char('0')).toUpper();
    return QStringLiteral("%1,%2,%3,%4,%5,0").arg(Font.Name).arg(Font.Size).arg(styles).arg(Font.Pitch).arg(color);
}

void FontFromText(const QString& Text, TCRVFont& Font)
{
    if (Text.isEmpty())
        return;
    const QStringList f = SplitFields(Text);
    if (f.size() > 0)
        Font.Name = f[0];
    bool ok = false;
    if (f.size() > 1) {
        const int s = f[1].toInt(&ok);
        if (ok)
            Font.Size = s;
    }
    if (f.size() > 2) {
        const QString u = f[2].toUpper();
        Font.Bold = u.contains(QLatin1Char('B'));
        Font.Italic = u.contains(QLatin1Char('I'));
        Font.Underline = u.contains(QLatin1Char('U'));
        Font.StrikeOut = u.contains(QLatin1Char('S'));
    }
    if (f.size() > 3) {
        const int p = f[3].toInt(&ok);
        if (ok)
            Font.Pitch = p;
    }
    if (f.size() > 4) {
        const QString c = f[4];
        for (const NamedColor& nc : kColorNames)
            if (c.compare(QLatin1String(nc.Name), Qt::CaseInsensitive) == 0) {
                Font.Color = nc.Value;
                return;
            }
        if (c.startsWith(QLatin1Char('$'))) {
            Font.Color = TColor(c.mid(1).toUInt(&ok, 16));
            if (!ok)
                StrictInt(c);
            return;
        }
        Font.Color = StrictInt(c);
    }
}

QFont ToQFont(const TCRVFont& Font)
{
    QFont f(Font.Name);
    f.setPixelSize(std::max(1, MulDiv(Font.Size, 96, 72)));
    f.setBold(Font.Bold);
    f.setItalic(Font.Italic);
    f.setUnderline(Font.Underline);
    f.setStrikeOut(Font.StrikeOut);
    return f;
}

int MulDiv(int Number, int Numerator, int Denominator)
{
    if (Denominator == 0)
        return -1;
    const qint64 p = qint64(Number) * Numerator;
    const qint64 d = Denominator;
    const bool neg = (p < 0) != (d < 0);
    const qint64 ap = p < 0 ? -p : p;
    const qint64 ad = d < 0 ? -d : d;
    const qint64 r = (ap + ad / 2) / ad;
    return int(neg ? -r : r);
}

void ScaleRect(QRect& Rect, int Percent)
{
    if (Percent == 100)
        return;
    Rect.setCoords(MulDiv(Rect.left(), Percent, 100), MulDiv(Rect.top(), Percent, 100),
                   MulDiv(Rect.right(), Percent, 100), MulDiv(Rect.bottom(), Percent, 100));
}

QRect NormalizeRect(const QRect& Rect)
{
    int l = Rect.left(), t = Rect.top(), r = Rect.right(), b = Rect.bottom();
    if (r < l)
        std::swap(l, r);
    if (b < t)
        std::swap(t, b);
    QRect out;
    out.setCoords(l, t, r, b);
    return out;
}

bool RectsNear(const QRect& A, const QRect& B)
{
    return std::max(A.left() - 5, B.left() - 5) < std::min(A.right() + 5, B.right() + 5) &&
           std::max(A.top() - 5, B.top() - 5) < std::min(A.bottom() + 5, B.bottom() + 5);
}

QPoint MidPoint(int X1, int Y1, int X2, int Y2)
{
    auto half = [](int d) { return int(std::nearbyint(std::abs(d) / 2.0)); };
    return QPoint(std::min(X1, X2) + half(X1 - X2), std::min(Y1, Y2) + half(Y1 - Y2));
}

int EffectivePenWidth(const TCRVPen& Pen)
{
    return Pen.Style == psClear ? 0 : Pen.Width;
}

TColor GetShadowColor(TColor Color)
{
    if (Color == clBtnFace)
        return clBtnShadow;
    const QColor c = ToQColor(Color);
    const QColor d = c.darker(150);
    return TColor(d.red() | (d.green() << 8) | (d.blue() << 16));
}

void MeasureTextSize(const TCRVFont& Font, const QString& Text, QSize& Size)
{
    const QFontMetrics fm(ToQFont(Font));
    int w = 0;
    for (const QString& line : Text.split(QLatin1Char('\n')))
        w = std::max(w, fm.horizontalAdvance(QString(line).remove(QLatin1Char('\r'))));
    Size = QSize(w, fm.height());
}

void DrawRelationshipEndSymbol(QPainter& Canvas, const QRect& Rect, int Kind, int Side, int OffsetX,
                               int OffsetY, int Zoom)
{
    const int L = Rect.left(), T = Rect.top(), R = Rect.right(), B = Rect.bottom();
    QRect r = Rect;
    auto set = [&](int l, int t, int rr, int b) { r.setCoords(l, t, rr, b); };
    switch (Kind) {
    case 1:
    case 3:
        if (Side == 0)
            set(L, T, R - 7, B);
        else if (Side == 1)
            set(L + 7, T, R, B);
        else if (Side == 2)
            set(L, T, R, B - 7);
        else if (Side == 3)
            set(L, T + 7, R, B);
        break;
    case 2:
        if (Side == 0)
            set(L + 15, T + 3, R, B - 3);
        else if (Side == 1)
            set(L, T + 3, R - 15, B - 3);
        else if (Side == 2)
            set(L + 3, T + 15, R - 3, B);
        else if (Side == 3)
            set(L + 3, T, R - 3, B - 15);
        break;
    case 4:
        if (Side == 0)
            set(L, T + 3, R - 15, B - 3);
        else if (Side == 1)
            set(L + 15, T + 3, R, B - 3);
        else if (Side == 2)
            set(L + 3, T, R - 3, B - 15);
        else if (Side == 3)
            set(L + 3, T + 15, R - 3, B);
        break;
    case 5:
        if (Side == 0)
            set(L, T, R - 4, B);
        else if (Side == 1)
            set(L + 4, T, R, B);
        else if (Side == 2)
            set(L, T, R, B - 4);
        else if (Side == 3)
            set(L, T + 4, R, B);
        break;
    default:
        return;
    }
    ScaleRect(r, Zoom);
    r.translate(-OffsetX, -OffsetY);
    const int x1 = r.left(), y1 = r.top(), x2 = r.right(), y2 = r.bottom();
    const int cx = x1 + (x2 - x1) / 2, cy = y1 + (y2 - y1) / 2;
    switch (Kind) {
    case 1:
        if (Side == 0) {
            Canvas.drawLine(x2, cy, x1, y2);
            Canvas.drawLine(x2, cy, x1, y1);
        } else if (Side == 1) {
            Canvas.drawLine(x1, cy, x2, y2);
            Canvas.drawLine(x1, cy, x2, y1);
        } else if (Side == 2) {
            Canvas.drawLine(cx, y2, x1, y1);
            Canvas.drawLine(cx, y2, x2, y1);
        } else if (Side == 3) {
            Canvas.drawLine(cx, y1, x1, y2);
            Canvas.drawLine(cx, y1, x2, y2);
        }
        break;
    case 3:
        if (Side == 0)
            Canvas.drawLine(x2, y1, x2, y2);
        else if (Side == 1)
            Canvas.drawLine(x1, y1, x1, y2);
        else if (Side == 2)
            Canvas.drawLine(x1, y2, x2, y2);
        else if (Side == 3)
            Canvas.drawLine(x1, y1, x2, y1);
        break;
    case 2:
        Canvas.setBrush(Qt::NoBrush);
        Canvas.drawEllipse(QRect(x1, y1, x2 - x1, y2 - y1));
        break;
    case 4: {
        const QBrush old = Canvas.brush();
        Canvas.setBrush(Canvas.pen().color());
        Canvas.drawEllipse(QRect(x1, y1, x2 - x1, y2 - y1));
        Canvas.setBrush(Qt::NoBrush);
        Q_UNUSED(old);
        break;
    }
    case 5: {
        const int hw = std::abs((x2 - x1 + 1) / 2), hh = std::abs((y2 - y1 + 1) / 2);
        const QBrush old = Canvas.brush();
        Canvas.setBrush(Qt::white);
        const QPoint pts[4] = {{x2, y1 + hh}, {x1 + hw, y2}, {x1, y1 + hh}, {x1 + hw, y1}};
        Canvas.drawPolygon(pts, 4);
        Canvas.setBrush(old);
        break;
    }
    }
}

void DrawBoxShape(QPainter& Canvas, const TCRVPen& Pen, const QRect& Rect, int Radius, bool Gradient)
{
    const int w = EffectivePenWidth(Pen);
    if (w == 0)
        return;
    QRect r = Rect;
    if (w == 3)
        r.adjust(0, 0, -1, -1);
    else if (w == 4)
        r.adjust(1, 1, -1, -1);
    const QPen oldPen = Canvas.pen();
    QPen p(ToQColor(Pen.Color));
    p.setWidth(Pen.Width);
    p.setJoinStyle(Qt::MiterJoin);
    Canvas.setPen(p);
    const QRectF rf(r.left() + 0.5 * (w % 2), r.top() + 0.5 * (w % 2), r.right() - r.left() - 1 + (w % 2 ? 0 : 1),
                    r.bottom() - r.top() - 1 + (w % 2 ? 0 : 1));
    if (Gradient) {
        const QColor c = Canvas.brush().color();
        QLinearGradient g(r.left(), 0, r.right(), 0);
        g.setColorAt(0, QColor(std::min(255, c.red() + 25), std::min(255, c.green() + 25), std::min(255, c.blue() + 25)));
        g.setColorAt(1, QColor(std::max(0, c.red() - 25), std::max(0, c.green() - 25), std::max(0, c.blue() - 25)));
        const QBrush old = Canvas.brush();
        Canvas.setBrush(g);
        if (Radius)
            Canvas.drawRoundedRect(rf, Radius / 2.0, Radius / 2.0);
        else
            Canvas.drawRect(rf);
        Canvas.setBrush(old);
    } else if (Radius) {
        Canvas.drawRoundedRect(rf, Radius / 2.0, Radius / 2.0);
    } else {
        Canvas.drawRect(rf);
    }
    Canvas.setPen(oldPen);
}

void CollectObjectsForSelection(const QList<TCRVNamedObject*>& SelectedObjects,
                                const QList<TCRVNamedObject*>& AllObjects, int Mode,
                                QList<TCRVNamedObject*>& Result, const TCRVSettingsList* FirstFilterList,
                                const TCRVSettingsList* SecondFilterList)
{
    Q_UNUSED(SelectedObjects);
    Q_UNUSED(FirstFilterList);
    Q_UNUSED(SecondFilterList);
    Result.clear();
    if (Mode == 4)
        Result = AllObjects;
}

// ---- Paper table

const QStringList PaperSizeNames = {QStringLiteral("LETTER"), QStringLiteral("LEGAL"),  QStringLiteral("EXECUTIVE"),
                                    QStringLiteral("A3"),     QStringLiteral("A4"),     QStringLiteral("A5"),
                                    QStringLiteral("STATEMENT"), QStringLiteral("10x14"), QStringLiteral("11x17"),
                                    QStringLiteral("NOTE"),   QStringLiteral("A2"),     QStringLiteral("A1"),
                                    QStringLiteral("A0"),     QStringLiteral("Custom")};
const int PaperWidths[14] = {212, 212, 184, 297, 210, 148, 127, 254, 279, 212, 420, 594, 841, 212};
const int PaperHeights[14] = {279, 356, 267, 420, 297, 210, 212, 355, 431, 279, 594, 841, 1189, 279};

int PaperSizeFromText(const QString& Text)
{
    for (int i = 0; i < PaperSizeNames.size(); ++i)
        if (PaperSizeNames.at(i).compare(Text, Qt::CaseInsensitive) == 0)
            return i;
    return 4;
}
