/*
 * Converts the program's font, brush and pen attributes to and from short texts, CSS words and Qt
 * objects, and measures text and draws diagram boxes and line ends with them. A stored text is
 * split by ReadFields and applied through the object's setters inside WithoutNotification; the
 * To... methods then build the Qt object when something is drawn or measured. Enum ordinals serve
 * both as stored numbers and as indexes into the style tables, so their order is fixed.
 * DrawBoxShape hands a gradient down to FillRoundRectGradient, which clips, and on to
 * FillHorizontalGradient, which paints.
 */
#include "foundation/zGraphicUtils.h"

#include "foundation/zErrors.h"
#include "foundation/zMiscUtils.h"
#include "foundation/zStringUtils.h"
#include "foundation/zXMLUtils.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QPainterPath>
#include <QPolygon>

#include <cmath>

namespace {

const QString FieldDelimiters = QStringLiteral(",;");

// Measuring happens at the canvas's 96 units per inch, whatever the screen says.
const QPaintDevice& MeasureDevice()
{
    static const QImage image = [] {
        // 3780 dots per metre times 0.0254 gives about 96 per inch. The single pixel is never
        // drawn on; the image only supplies its resolution to QFontMetrics.
        QImage result(1, 1, QImage::Format_ARGB32);
        result.setDotsPerMeterX(3780);
        result.setDotsPerMeterY(3780);
        return result;
    }();
    return image;
}

// An empty text gives no fields, so the readers change nothing. "Arial,8," gives two fields, while
// "Arial,,0" gives three with an empty one in the middle. The cache is kept per thread and
// therefore needs no lock.
QStringList ReadFields(const QString& Text)
{
    // A diagram writes the same few font, pen and brush texts for every shape.
    static thread_local TRecentTextAnswers<QStringList> recent;
    if (const QStringList* known = recent.Find(Text))
        return *known;
    QStringList fields;
    int pos = 0;
    QString field;
    while (pos < Text.size()) {
        ReadDelimitedField(Text, pos, FieldDelimiters, field);
        fields.append(TrimControl(field));
    }
    recent.Add(Text, fields);
    return fields;
}

// Runs Apply with the object's change handler switched off; the handler is back before anything
// leaves, and runs once at the end when Announce is set.
template <typename Object, typename Body> void WithoutNotification(Object& Target, bool Announce, Body Apply)
{
    // A moved-from std::function is in an unspecified state, so it is also set to null; otherwise
    // the setters run by Apply might still call it.
    std::function<void()> handler = std::move(Target.OnChange);
    Target.OnChange = nullptr;
    // The handler is put back before it is called, so changes the handler itself makes to the
    // object are announced as usual.
    auto restore = [&] {
        Target.OnChange = handler;
        if (Announce && handler)
            handler();
    };
    try {
        Apply();
    } catch (...) {
        restore();
        throw;
    }
    restore();
}

// Pixel boxes as the Windows drawing calls take them: right and bottom are outside.
QRect OutlineBox(int X1, int Y1, int X2, int Y2)
{
    // Qt draws the outline of a QRect one pixel beyond its width and height. Edges 0 and 10
    // therefore give a width of 9, whose 1 wide outline covers the pixels 0 to 9. The corners may
    // come in either order.
    const int left = std::min(X1, X2), right = std::max(X1, X2);
    const int top = std::min(Y1, Y2), bottom = std::max(Y1, Y2);
    return QRect(left, top, right - left - 1, bottom - top - 1);
}

QColor BackgroundAt(QPainter& Canvas, int X, int Y)
{
    // Only an image lets its pixels be read back, and the type check is what permits the cast. The
    // point is in canvas coordinates and goes through the painter's transform first; outside the
    // image the painter's background is used.
    QPaintDevice* device = Canvas.device();
    if (device && device->devType() == QInternal::Image) {
        const QImage* image = static_cast<const QImage*>(device);
        const QPoint p = Canvas.transform().map(QPoint(X, Y));
        if (image->valid(p))
            return image->pixelColor(p);
    }
    return Canvas.background().color();
}

} // namespace

// ---- Graphics objects

void TFont::Assign(const TFont& Source)
{
    // The fields are written directly because each setter would announce its own change.
    m_Name = Source.m_Name;
    m_Size = Source.m_Size;
    m_Style = Source.m_Style;
    m_Pitch = Source.m_Pitch;
    m_Color = Source.m_Color;
    Changed();
}

QFont TFont::ToQFont() const
{
    QFont font;
    font.setFamily(SameText(m_Name, QStringLiteral("Arial")) ? QStringLiteral("Liberation Sans") : m_Name);
    // Qt refuses point sizes of 0 or less, so such a font keeps the default size of a new QFont.
    if (m_Size > 0)
        font.setPointSize(m_Size);
    font.setBold(m_Style & fsBold);
    font.setItalic(m_Style & fsItalic);
    font.setUnderline(m_Style & fsUnderline);
    font.setStrikeOut(m_Style & fsStrikeOut);
    if (m_Pitch == fpFixed) {
        font.setFixedPitch(true);
        font.setStyleHint(QFont::TypeWriter);
    }
    return font;
}

QBrush TBrush::ToQBrush() const
{
    // Indexed by the ordinal of TBrushStyle without a check, so the entries must keep the order of
    // that enum.
    static constexpr Qt::BrushStyle styles[] = {Qt::SolidPattern, Qt::NoBrush,         Qt::HorPattern,
                                                Qt::VerPattern,   Qt::FDiagPattern,    Qt::BDiagPattern,
                                                Qt::CrossPattern, Qt::DiagCrossPattern};
    return QBrush(ColorToQColor(m_Color), styles[m_Style]);
}

QPen TPen::ToQPen() const
{
    // Indexed by the ordinal of TPenStyle; the last entry makes psInsideFrame draw as a plain
    // solid line.
    static constexpr Qt::PenStyle styles[] = {Qt::SolidLine,      Qt::DashLine, Qt::DotLine,  Qt::DashDotLine,
                                              Qt::DashDotDotLine, Qt::NoPen,    Qt::SolidLine};
    Qt::PenStyle style = styles[m_Style];
    // Dashes exist for thin pens only; a wider dashed pen draws solid.
    if (m_Width > 1 && style != Qt::NoPen)
        style = Qt::SolidLine;
    // A negative width is raised to 0, and Qt draws width 0 as a line one pixel wide at any scale.
    QPen pen(ColorToQColor(m_Color), std::max(m_Width, 0), style);
    if (m_Width > 1) {
        pen.setCapStyle(Qt::RoundCap);
        pen.setJoinStyle(Qt::RoundJoin);
    }
    return pen;
}

QPainter::CompositionMode PenModeToCompositionMode(TPenMode Mode)
{
    using C = QPainter::CompositionMode;
    // One entry for each TPenMode, in the order of the enum. The RasterOp modes take effect only
    // on devices that support raster operations.
    static constexpr C modes[] = {
        C::RasterOp_ClearDestination,           // black
        C::RasterOp_SetDestination,             // white
        C::CompositionMode_Destination,         // no operation
        C::RasterOp_NotDestination,             // not
        C::CompositionMode_SourceOver,          // copy
        C::RasterOp_NotSource,                  // not copy
        C::RasterOp_SourceOrNotDestination,     // merge pen not
        C::RasterOp_SourceAndNotDestination,    // mask pen not
        C::RasterOp_NotSourceOrDestination,     // merge not pen
        C::RasterOp_NotSourceAndDestination,    // mask not pen
        C::RasterOp_SourceOrDestination,        // merge
        C::RasterOp_NotSourceAndNotDestination, // not merge
        C::RasterOp_SourceAndDestination,       // mask
        C::RasterOp_NotSourceOrNotDestination,  // not mask
        C::RasterOp_SourceXorDestination,       // xor
        C::RasterOp_NotSourceXorDestination,    // not xor
    };
    return modes[Mode];
}

void ApplyPen(QPainter& Canvas, const TPen& Pen)
{
    // The composition mode stays on the painter and affects fills and images drawn later too, so a
    // caller that needs the old one must save and restore the painter, as DrawBoxShape does.
    Canvas.setPen(Pen.ToQPen());
    Canvas.setCompositionMode(PenModeToCompositionMode(Pen.Mode()));
}

// ---- Text forms

void ReadDelimitedField(const QString& Text, int& Pos, const QString& Delimiters, QString& Field)
{
    // A loop over the few delimiters: a string search per character costs far more.
    const auto isDelimiter = [&Delimiters](QChar C) {
        for (const QChar d : Delimiters)
            if (d == C)
                return true;
        return false;
    };
    // With "a,b" and Pos 0 the field is "a" and Pos becomes 2; the next call gives "b" and Pos 3.
    // At the end of the text the field is empty and Pos stays, so a loop must test Pos itself, as
    // ReadFields does.
    const int start = Pos;
    while (Pos < Text.size() && !isDelimiter(Text[Pos]))
        ++Pos;
    Field = Text.mid(start, Pos - start);
    if (Pos < Text.size())
        ++Pos;
}

QString FontStyleLetters(TFontStyles Style)
{
    QString letters;
    if (Style & fsBold)
        letters += QLatin1Char('B');
    if (Style & fsItalic)
        letters += QLatin1Char('I');
    if (Style & fsUnderline)
        letters += QLatin1Char('U');
    if (Style & fsStrikeOut)
        letters += QLatin1Char('S');
    return letters;
}

TFontStyles FontStylesFromLetters(const QString& Text)
{
    // The letters count in either case, in any order and wherever they stand; other characters are
    // ignored. "ib" gives fsBold and fsItalic, 3 together.
    const QString upper = AsciiUpper(Text);
    TFontStyles style = 0;
    if (upper.contains(QLatin1Char('B')))
        style |= fsBold;
    if (upper.contains(QLatin1Char('I')))
        style |= fsItalic;
    if (upper.contains(QLatin1Char('U')))
        style |= fsUnderline;
    if (upper.contains(QLatin1Char('S')))
        style |= fsStrikeOut;
    return style;
}

QString FontToText(const TFont& Font)
{
    // The closing "0" is a sixth field that FontFromText does not read.
    const QLatin1Char comma(',');
    return Font.Name() + comma + QString::number(Font.Size()) + comma + FontStyleLetters(Font.Style()) +
           comma + QString::number(int(Font.Pitch())) + comma + ColorToString(Font.Color()) + comma +
           QLatin1Char('0');
}

void FontFromText(const QString& Text, TFont& Font)
{
    const QStringList fields = ReadFields(Text);
    WithoutNotification(Font, true, [&] {
        int number = 0;
        // Missing fields keep their current values: "Arial,10" changes only the name and the size.
        for (int i = 0; i < fields.size() && i < 5; ++i) {
            const QString& field = fields[i];
            switch (i) {
            case 0:
                Font.SetName(field);
                break;
            case 1:
                if (TryStrToIntStrict(field, number))
                    Font.SetSize(ClampReadValue(number, -1000, 1000, QStringLiteral("The font size")));
                break;
            case 2:
                Font.SetStyle(FontStylesFromLetters(field));
                break;
            case 3:
                // The range is checked before the cast, so a number outside 0 to 2 leaves the
                // pitch as it is.
                if (TryStrToIntStrict(field, number) && number >= fpDefault && number <= fpFixed)
                    Font.SetPitch(TFontPitch(number));
                break;
            case 4:
                Font.SetColor(StringToColor(field));
                break;
            }
        }
    });
}

QString BrushToText(const TBrush& Brush)
{
    // Style and colour are written as plain integers, because BrushFromText accepts nothing else;
    // a font's colour goes through ColorToString instead.
    return QString::number(int(Brush.Style())) + QLatin1Char(',') + QString::number(Brush.Color());
}

QString PenToText(const TPen& Pen)
{
    const QLatin1Char comma(',');
    return QString::number(int(Pen.Style())) + comma + QString::number(Pen.Width()) + comma +
           QString::number(int(Pen.Mode())) + comma + QString::number(Pen.Color());
}

void BrushFromText(const QString& Text, TBrush& Brush)
{
    const QStringList fields = ReadFields(Text);
    WithoutNotification(Brush, false, [&] {
        for (int i = 0; i < fields.size() && i < 2; ++i) {
            // Each field is parsed before its place is looked at, so a text that is no number
            // throws even for the style. A number outside 0 to 7 is passed over as a style, which
            // keeps the table index in ToQBrush within bounds.
            const int value = StrToIntStrict(fields[i]);
            if (i == 0 && value >= bsSolid && value <= bsDiagCross)
                Brush.SetStyle(TBrushStyle(value));
            else if (i == 1)
                Brush.SetColor(value);
        }
    });
}

void PenFromText(const QString& Text, TPen& Pen)
{
    const QStringList fields = ReadFields(Text);
    WithoutNotification(Pen, false, [&] {
        for (int i = 0; i < fields.size() && i < 4; ++i) {
            // An integer outside the enum's range is skipped for style (0 to 6) and mode (0 to
            // 15), since both later index tables. A skipped field does not stop the ones after it.
            const int value = StrToIntStrict(fields[i]);
            if (i == 0 && value >= psSolid && value <= psInsideFrame)
                Pen.SetStyle(TPenStyle(value));
            else if (i == 1)
                Pen.SetWidth(ClampReadValue(value, 0, 100, QStringLiteral("The pen width")));
            else if (i == 2 && value >= pmBlack && value <= pmNotXor)
                Pen.SetMode(TPenMode(value));
            else if (i == 3)
                Pen.SetColor(value);
        }
    });
}

// ---- CSS and HTML words

QString FontWeightToCSS(TFontStyles Style)
{
    return (Style & fsBold) ? QStringLiteral("bold") : QStringLiteral("normal");
}

QString FontStyleToCSS(TFontStyles Style)
{
    return (Style & fsItalic) ? QStringLiteral("italic") : QStringLiteral("normal");
}

QString TextDecorationToCSS(TFontStyles Style)
{
    QStringList words;
    if (Style & fsUnderline)
        words.append(QStringLiteral("underline"));
    if (Style & fsStrikeOut)
        words.append(QStringLiteral("line-through"));
    return words.isEmpty() ? QStringLiteral("none") : words.join(QLatin1Char(','));
}

TFontStyles FontStylesFromCSSWords(const QString& Text)
{
    // The words are found as parts of the text and with their case, so one string may hold several
    // CSS values: "bold underline" gives 1 + 4 = 5. "bolder" counts as bold as well.
    TFontStyles style = 0;
    if (Text.contains(QLatin1String("bold")))
        style |= fsBold;
    if (Text.contains(QLatin1String("italic")))
        style |= fsItalic;
    if (Text.contains(QLatin1String("underline")))
        style |= fsUnderline;
    if (Text.contains(QLatin1String("line-through")) || Text.contains(QLatin1String("strikeout")))
        style |= fsStrikeOut;
    return style;
}

QString ColorToHTMLColor(TColor Color)
{
    // Scheme colours have no channels of their own and must be resolved first. Each channel is
    // padded to two digits, so 10 becomes "0A" and the text keeps its length of 7.
    const TColor rgb = ColorToRGB(Color);
    return QStringLiteral("#%1%2%3")
        .arg(GetRValue(rgb), 2, 16, QLatin1Char('0'))
        .arg(GetGValue(rgb), 2, 16, QLatin1Char('0'))
        .arg(GetBValue(rgb), 2, 16, QLatin1Char('0'))
        .toUpper();
}

TColor HTMLColorToColor(const QString& Text)
{
    // Without a "#" indexOf gives -1 and reading starts at 0. For "#FF8000" it starts at 1 and the
    // pairs are "FF", "80" and "00", each read as hexadecimal through the "$" put before it.
    const int start = int(Text.indexOf(QLatin1Char('#'))) + 1;
    auto pair = [&](int Index) { return StrToIntStrict(QLatin1Char('$') + Text.mid(start + 2 * Index, 2)); };
    const int r = pair(0), g = pair(1), b = pair(2);
    return RGBColor(r, g, b);
}

// ---- Fonts of the desktop

void AssignIconTitleFont(TFont& Font)
{
    // The font database needs a QGuiApplication; with a plain QCoreApplication, or none, the font
    // is left alone.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return;
    AssignQFont(Font, QFontDatabase::systemFont(QFontDatabase::GeneralFont));
}

void AssignQFont(TFont& Font, const QFont& Source)
{
    // Qt reports a point size of -1 for a font set in pixels. Its pixel size is then converted at
    // 96 per inch: 16 pixels give 16 * 72 / 96 = 12 points. The setters below announce each change
    // singly, so OnChange runs four times here.
    const int size = Source.pointSize() > 0 ? Source.pointSize() : MulDiv(Source.pixelSize(), 72, 96);
    Font.SetSize(size);
    Font.SetName(Source.family());
    TFontStyles style = 0;
    // Weights between normal and bold, such as DemiBold, count as not bold; heavier ones than bold
    // count as bold.
    if (Source.weight() >= QFont::Bold)
        style |= fsBold;
    if (Source.italic())
        style |= fsItalic;
    if (Source.underline())
        style |= fsUnderline;
    if (Source.strikeOut())
        style |= fsStrikeOut;
    Font.SetStyle(style);
    Font.SetPitch(Source.fixedPitch() ? fpFixed : fpDefault);
}

// ---- Measuring

int TextWidthInFont(const TFont& Font, const QString& Text)
{
    return QFontMetrics(Font.ToQFont(), &MeasureDevice()).horizontalAdvance(Text);
}

int CharHeightOfFont(const TFont& Font)
{
    return QFontMetrics(Font.ToQFont(), &MeasureDevice()).height();
}

void MeasureTextSize(QPainter& Canvas, const TFont& Font, const QString& Text, QSize& Size)
{
    // A painter that is not active has no device to ask, so the measuring image stands in for it.
    const QPaintDevice* device = Canvas.isActive() ? Canvas.device() : &MeasureDevice();
    const QFontMetrics metrics(Font.ToQFont(), device);
    int width = 0;
    // Lines are measured one by one because horizontalAdvance does not break text. An empty text
    // gives width 0 but still the height of a line.
    for (const QString& line : TextToStringList(Text))
        width = std::max(width, metrics.horizontalAdvance(line));
    Size = QSize(width, metrics.height());
}

// ---- Geometry

QPoint MidPoint(int X1, int Y1, int X2, int Y2)
{
    // Rounding applies to half the distance, not to the coordinate. Between 1 and 4 the half is
    // 1.5, rounded to 2, giving 3; between 1 and 2 it is 0.5, rounded to 0, giving 1. The order of
    // the points makes no difference.
    return QPoint(std::min(X1, X2) + RoundHalfEven(std::abs(X1 - X2) / 2.0),
                  std::min(Y1, Y2) + RoundHalfEven(std::abs(Y1 - Y2) / 2.0));
}

QPoint CenteredTopLeft(const TRect& Rect, int Width, int Height)
{
    // The two halves are truncated separately: a width of 11 in 0 to 20 starts at 10 - 5 = 5. A
    // box larger than Rect sticks out on both sides; width 20 in 0 to 10 starts at -5.
    return QPoint((Rect.Right - Rect.Left) / 2 - Width / 2 + Rect.Left,
                  (Rect.Bottom - Rect.Top) / 2 - Height / 2 + Rect.Top);
}

bool PointInRectInclusive(int X, int Y, const TRect& Rect)
{
    // Right and Bottom count as inside here, unlike elsewhere for a TRect, so a point on any edge
    // is a hit.
    return Rect.Left <= X && X <= Rect.Right && Rect.Top <= Y && Y <= Rect.Bottom;
}

TRect NormalizeRect(const TRect& Rect)
{
    TRect result = Rect;
    if (result.Right < result.Left)
        std::swap(result.Left, result.Right);
    if (result.Bottom < result.Top)
        std::swap(result.Top, result.Bottom);
    return result;
}

bool RectsNear(const TRect& Rect1, const TRect& Rect2)
{
    constexpr int margin = 5;
    // This is the overlap of the two enlarged rectangles, so they are near while the gap is below
    // 10. A right edge at 10 and a left edge at 19 give 14 < 15, which is near; a left edge at 20
    // gives 15 < 15, which is not.
    const int left = std::max(Rect1.Left, Rect2.Left) - margin;
    const int right = std::min(Rect1.Right, Rect2.Right) + margin;
    const int top = std::max(Rect1.Top, Rect2.Top) - margin;
    const int bottom = std::min(Rect1.Bottom, Rect2.Bottom) + margin;
    return left < right && top < bottom;
}

void ScaleRect(TRect& Rect, int Percent)
{
    if (Percent == 100)
        return;
    // The edges are scaled rather than the width and height, so rectangles that share an edge
    // still share it afterwards.
    Rect = TRect{MulDiv(Rect.Left, Percent, 100), MulDiv(Rect.Top, Percent, 100),
                 MulDiv(Rect.Right, Percent, 100), MulDiv(Rect.Bottom, Percent, 100)};
}

void ScaleFontSize(TFont& Font, int Percent)
{
    Font.SetSize(MulDiv(Font.Size(), Percent, 100));
}

void ScalePenWidth(TPen& Pen, int Percent)
{
    // A width of 1 at 25 percent becomes 0, which ToQPen still turns into a visible one pixel
    // line.
    Pen.SetWidth(MulDiv(Pen.Width(), Percent, 100));
}

int EffectivePenWidth(const TPen& Pen)
{
    return Pen.Style() == psClear ? 0 : Pen.Width();
}

void InsetRectForPen(const TRect& Rect, const TPen& Pen, TRect& Result)
{
    // A pen of width 3 takes 3 at the left and top and 4 at the right and bottom, so 0 to 100
    // becomes 3 to 96. A clear pen and widths not listed leave the rectangle unchanged.
    int lead = 0, trail = 0;
    switch (EffectivePenWidth(Pen)) {
    case 1:
        lead = trail = 1;
        break;
    case 2:
        lead = trail = 2;
        break;
    case 3:
        lead = 3;
        trail = 4;
        break;
    case 4:
        lead = trail = 5;
        break;
    default:
        break;
    }
    Result = TRect{Rect.Left + lead, Rect.Top + lead, Rect.Right - trail, Rect.Bottom - trail};
}

// ---- Drawing

void DrawRelationshipEndSymbol(QPainter& Canvas, const TRect& Rect, int Kind, int Side, int OffsetX,
                               int OffsetY, int Zoom)
{
    const int L = Rect.Left, T = Rect.Top, R = Rect.Right, B = Rect.Bottom;
    // The symbol's box for each attached side: left, right, top, bottom.
    auto bySide = [&](TRect S0, TRect S1, TRect S2, TRect S3) {
        switch (Side) {
        case resLeft:
            return S0;
        case resRight:
            return S1;
        case resTop:
            return S2;
        case resBottom:
            return S3;
        default:
            return Rect;
        }
    };
    // The symbol's box is first cut out of Rect in unzoomed units, then zoomed and moved, and only
    // then drawn. With Rect from 0 to 24 and resLeft, a crow's foot gets 0 to 17, an open circle
    // 15 to 24 and a filled circle 0 to 9, so the open circle sits beyond the foot.
    TRect box;
    switch (Kind) {
    case rekCrowsFoot:
    case rekBar:
        box = bySide({L, T, R - 7, B}, {L + 7, T, R, B}, {L, T, R, B - 7}, {L, T + 7, R, B});
        break;
    case rekCircle:
        box = bySide({L + 15, T + 3, R, B - 3}, {L, T + 3, R - 15, B - 3}, {L + 3, T + 15, R - 3, B},
                     {L + 3, T, R - 3, B - 15});
        break;
    case rekFilledCircle:
        box = bySide({L, T + 3, R - 15, B - 3}, {L + 15, T + 3, R, B - 3}, {L + 3, T, R - 3, B - 15},
                     {L + 3, T + 15, R - 3, B});
        break;
    case rekDiamond:
        box = bySide({L, T, R - 4, B}, {L + 4, T, R, B}, {L, T, R, B - 4}, {L, T + 4, R, B});
        break;
    default:
        // An unknown kind leaves before the brush is touched.
        return;
    }
    // The zoom comes before the offset, so the offsets are in zoomed units: a left edge of 40 at
    // 50 percent with an offset of 5 lands at 20 - 5 = 15.
    ScaleRect(box, Zoom);
    const int x1 = box.Left - OffsetX, y1 = box.Top - OffsetY, x2 = box.Right - OffsetX,
              y2 = box.Bottom - OffsetY;
    const int cx = x1 + (x2 - x1) / 2, cy = y1 + (y2 - y1) / 2;

    switch (Kind) {
    case rekCrowsFoot:
        // The tip lies in the middle of the box's inner edge, and two lines spread from it to the
        // corners on the attached edge.
        switch (Side) {
        case resLeft:
            Canvas.drawLine(x2, cy, x1, y2);
            Canvas.drawLine(x2, cy, x1, y1);
            break;
        case resRight:
            Canvas.drawLine(x1, cy, x2, y2);
            Canvas.drawLine(x1, cy, x2, y1);
            break;
        case resTop:
            Canvas.drawLine(cx, y2, x1, y1);
            Canvas.drawLine(cx, y2, x2, y1);
            break;
        case resBottom:
            Canvas.drawLine(cx, y1, x1, y2);
            Canvas.drawLine(cx, y1, x2, y2);
            break;
        default:
            break;
        }
        break;
    case rekBar:
        // The bar runs along the same inner edge on which a crow's foot has its tip, 7 units short
        // of the far side of Rect before zooming.
        switch (Side) {
        case resLeft:
            Canvas.drawLine(x2, y1, x2, y2);
            break;
        case resRight:
            Canvas.drawLine(x1, y1, x1, y2);
            break;
        case resTop:
            Canvas.drawLine(x1, y2, x2, y2);
            break;
        case resBottom:
            Canvas.drawLine(x1, y1, x2, y1);
            break;
        default:
            break;
        }
        break;
    case rekCircle: {
        QBrush brush = Canvas.brush();
        // Only the style changes, so the brush keeps its colour for later drawing.
        brush.setStyle(Qt::NoBrush);
        Canvas.setBrush(brush);
        Canvas.drawEllipse(OutlineBox(x1, y1, x2, y2));
        break;
    }
    case rekFilledCircle: {
        const QColor old = Canvas.brush().color();
        Canvas.setBrush(QBrush(Canvas.pen().color(), Qt::SolidPattern));
        Canvas.drawEllipse(OutlineBox(x1, y1, x2, y2));
        // The brush gets its old colour back but no pattern, so a caller that wants to fill
        // afterwards must set its brush again.
        Canvas.setBrush(QBrush(old, Qt::NoBrush));
        break;
    }
    case rekDiamond: {
        const int hw = std::abs((x2 - x1 + 1) / 2), hh = std::abs((y2 - y1 + 1) / 2);
        const QBrush old = Canvas.brush();
        // The colour is read before the diamond is drawn, at a corner of its box that the shape
        // does not reach. The fill then hides a line running underneath.
        Canvas.setBrush(QBrush(BackgroundAt(Canvas, x2, y2), Qt::SolidPattern));
        const QPolygon diamond(
            {QPoint(x2, y1 + hh), QPoint(x1 + hw, y2), QPoint(x1, y1 + hh), QPoint(x1 + hw, y1)});
        Canvas.drawPolygon(diamond);
        Canvas.setBrush(old);
        break;
    }
    }
}

void DrawBoxShape(QPainter& Canvas, const TPen& Pen, const TRect& Rect, int Radius, bool Gradient)
{
    const int w = EffectivePenWidth(Pen);
    if (Pen.Style() == psClear)
        return;
    TRect box = Rect;
    // A wide line spreads to both sides of its path, so the box is drawn in: by 1 at the right and
    // bottom for width 3, and by 1 on all sides for width 4.
    if (w == 3) {
        box.Right -= 1;
        box.Bottom -= 1;
    } else if (w == 4) {
        box = TRect{box.Left + 1, box.Top + 1, box.Right - 1, box.Bottom - 1};
    }
    // Saving covers the pen, the brush and the composition mode, all of which change below.
    Canvas.save();
    ApplyPen(Canvas, Pen);
    if (Gradient) {
        // The gradient reads the colour of the brush, so it must be painted before the brush is
        // cleared; the clearing then keeps the outline call from filling over it. The pen's mode
        // is already set and applies to the gradient too.
        FillRoundRectGradient(Canvas, box, Radius);
        QBrush brush = Canvas.brush();
        brush.setStyle(Qt::NoBrush);
        Canvas.setBrush(brush);
    }
    const QRect outline = OutlineBox(box.Left, box.Top, box.Right, box.Bottom);
    // Radius is the full width of the corner ellipse while Qt takes its radii, hence the halves:
    // 10 gives corners of 5.
    if (Radius != 0)
        Canvas.drawRoundedRect(outline, Radius / 2.0, Radius / 2.0);
    else
        Canvas.drawRect(outline);
    Canvas.restore();
}

void FillRoundRectGradient(QPainter& Canvas, const TRect& Rect, int Radius)
{
    QPainterPath region;
    region.addRoundedRect(QRectF(Rect.ToQRect()), Radius / 2.0, Radius / 2.0);
    Canvas.save();
    // Intersecting keeps a clip the caller has set in force; restore then takes away only the
    // rounded one.
    Canvas.setClipPath(region, Qt::IntersectClip);
    FillHorizontalGradient(Canvas, Rect);
    Canvas.restore();
}

void FillHorizontalGradient(QPainter& Canvas, const TRect& Rect)
{
    const int width = Rect.Right - Rect.Left;
    // An empty or reversed rectangle must stop here, as the width is a divisor below and the
    // length of the row image.
    if (width <= 0)
        return;
    const QColor base = Canvas.brush().color();
    // The ends are capped to 0 and 255: a channel of 100 runs from 125 to 75, one of 240 from 255
    // to 215.
    const int start[3] = {std::min(255, base.red() + 25), std::min(255, base.green() + 25),
                          std::min(255, base.blue() + 25)};
    const int end[3] = {std::max(0, base.red() - 25), std::max(0, base.green() - 25),
                        std::max(0, base.blue() - 25)};
    double step[3];
    for (int c = 0; c < 3; ++c)
        step[c] = double(end[c] - start[c]) / width;
    // One row of the column colours stretched over the height: the pixels of a line per column,
    // drawn at once (diagrams fill thousands of boxes this way).
    QImage row(width, 1, QImage::Format_RGB32);
    for (int i = 0; i < width; ++i) {
        int channel[3];
        // The step is zero or negative, so rounding up keeps the value between the two ends. From
        // 125 to 75 over 50 columns the step is -1: the first column is 125 and the last 76, as
        // the end value belongs to the column after it.
        for (int c = 0; c < 3; ++c)
            channel[c] = (start[c] + int(std::ceil(i * step[c]))) & 0xFF;
        row.setPixel(i, 0, qRgb(channel[0], channel[1], channel[2]));
    }
    if (Rect.Bottom > Rect.Top)
        Canvas.drawImage(QRect(Rect.Left, Rect.Top, width, Rect.Bottom - Rect.Top), row);
}

void StretchDrawBitmapBits(QImage& Target, const QImage& Source, int Width, int Height)
{
    // The fast transformation repeats or drops source pixels and mixes no new colours. The scaled
    // copy is complete before it is assigned, so Target and Source may be the same image.
    Target = Source.scaled(Width, Height, Qt::IgnoreAspectRatio, Qt::FastTransformation);
}
