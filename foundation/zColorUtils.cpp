/*
 * Converts stored colour values to and from names, numbers, QColor and a hue, lightness and
 * saturation scale, and derives darker tones from them. A text is tried as a name first and as a
 * strict integer second. A scheme colour stays an index until ColorToRGB looks it up in the
 * application palette, so it has to be resolved before its channels are read. AdjustLightness and
 * GetShadowColor do that, then go through RGBToHLS and back through HLSToRGB.
 */
#include "foundation/zColorUtils.h"

#include "foundation/zErrors.h"
#include "foundation/zMiscUtils.h"
#include "foundation/zStringUtils.h"

#include <QGuiApplication>
#include <QHash>
#include <QPalette>

#include <algorithm>
#include <optional>

namespace {

struct ColorName
{
    TColor color;
    const char* name;
};

// The names stored texts use; the first name of a value is the one written.
constexpr ColorName ColorNames[] = {
    {clBlack, "clBlack"},
    {clMaroon, "clMaroon"},
    {clGreen, "clGreen"},
    {clOlive, "clOlive"},
    {clNavy, "clNavy"},
    {clPurple, "clPurple"},
    {clTeal, "clTeal"},
    {clGray, "clGray"},
    {clSilver, "clSilver"},
    {clRed, "clRed"},
    {clLime, "clLime"},
    {clYellow, "clYellow"},
    {clBlue, "clBlue"},
    {clFuchsia, "clFuchsia"},
    {clAqua, "clAqua"},
    {clWhite, "clWhite"},
    {clMoneyGreen, "clMoneyGreen"},
    {clSkyBlue, "clSkyBlue"},
    {clCream, "clCream"},
    {clMedGray, "clMedGray"},
    {clActiveBorder, "clActiveBorder"},
    {clActiveCaption, "clActiveCaption"},
    {clAppWorkSpace, "clAppWorkSpace"},
    {clBackground, "clBackground"},
    {clBtnFace, "clBtnFace"},
    {clBtnHighlight, "clBtnHighlight"},
    {clBtnShadow, "clBtnShadow"},
    {clBtnText, "clBtnText"},
    {clCaptionText, "clCaptionText"},
    {clDefault, "clDefault"},
    {clGradientActiveCaption, "clGradientActiveCaption"},
    {clGradientInactiveCaption, "clGradientInactiveCaption"},
    {clGrayText, "clGrayText"},
    {clHighlight, "clHighlight"},
    {clHighlightText, "clHighlightText"},
    {clHotLight, "clHotLight"},
    {clInactiveBorder, "clInactiveBorder"},
    {clInactiveCaption, "clInactiveCaption"},
    {clInactiveCaptionText, "clInactiveCaptionText"},
    {clInfoBk, "clInfoBk"},
    {clInfoText, "clInfoText"},
    {clMenu, "clMenu"},
    {clMenuBar, "clMenuBar"},
    {clMenuHighlight, "clMenuHighlight"},
    {clMenuText, "clMenuText"},
    {clNone, "clNone"},
    {clScrollBar, "clScrollBar"},
    {cl3DDkShadow, "cl3DDkShadow"},
    {cl3DLight, "cl3DLight"},
    {clWindow, "clWindow"},
    {clWindowFrame, "clWindowFrame"},
    {clWindowText, "clWindowText"},
};

bool IsSystemColor(TColor Color)
{
    // The whole top byte must be 0x80. clNone (0x1F...) and clDefault (0x20...) therefore do not
    // count as scheme colours.
    return (quint32(Color) & 0xFF000000u) == quint32(clSystemColor);
}

// The palette entry that stands for each desktop-scheme colour.
QColor SystemColor(int Index)
{
    const QPalette palette = QGuiApplication::palette();
    using R = QPalette::ColorRole;
    auto active = [&](R Role) { return palette.color(QPalette::Active, Role); };
    switch (Index) {
    case 0:
        return active(R::Button).darker(110); // scroll bar
    case 1:
        return active(R::Dark); // desktop
    case 2:
        return active(R::Highlight); // active caption
    case 3:
        return active(R::Mid); // inactive caption
    case 4:
        return active(R::Window); // menu
    case 5:
        return active(R::Base); // window
    case 6:
        return active(R::Shadow); // window frame
    case 7:
        return active(R::WindowText); // menu text
    case 8:
        return active(R::Text); // window text
    case 9:
        return active(R::HighlightedText); // caption text
    case 10:
        return active(R::Window); // active border
    case 11:
        return active(R::Window); // inactive border
    case 12:
        return active(R::Mid); // application workspace
    case 13:
        return active(R::Highlight);
    case 14:
        return active(R::HighlightedText);
    case 15:
        return active(R::Button); // button face
    case 16:
        return active(R::Dark); // button shadow
    case 17:
        return palette.color(QPalette::Disabled, R::Text);
    case 18:
        return active(R::ButtonText);
    case 19:
        return palette.color(QPalette::Disabled, R::WindowText);
    case 20:
        return active(R::Light); // button highlight
    case 21:
        return active(R::Shadow);
    case 22:
        return active(R::Midlight);
    case 23:
        return active(R::ToolTipText);
    case 24:
        return active(R::ToolTipBase);
    case 26:
        return active(R::Link); // hot-tracked item
    case 27:
        return active(R::Highlight);
    case 28:
        return active(R::Mid);
    case 29:
        return active(R::Highlight); // menu highlight
    case 30:
        return active(R::Window); // menu bar
    // Index 25, which has no constant, and indexes above 30 come out black.
    default:
        return QColor(Qt::black);
    }
}

int ClampChannel(double Value)
{
    // Tested before rounding, so 255.5 gives 255 and large values never reach the integer
    // conversion.
    if (Value > 255)
        return 255;
    return std::max(0, RoundHalfEven(Value));
}

} // namespace

bool ColorToIdent(TColor Color, QString& Name)
{
    for (const ColorName& c : ColorNames) {
        if (c.color == Color) {
            Name = QLatin1String(c.name);
            return true;
        }
    }
    // Name is left untouched when the value is not in the table.
    return false;
}

bool IdentToColor(const QString& Name, TColor& Color)
{
    // Every name starts with "cl", and no other character folds to "c": stored numbers skip the loop.
    if (Name.isEmpty() || (Name[0] != QLatin1Char('c') && Name[0] != QLatin1Char('C')))
        return false;
    // ASCII names fold letter by letter, so the table answers them; the loop keeps the full
    // case folding for the rest.
    static const QHash<QString, TColor> byFoldedName = [] {
        QHash<QString, TColor> names;
        for (const ColorName& c : ColorNames)
            names.insert(QString::fromLatin1(c.name).toUpper(), c.color); // ColorNames has no two alike
        return names;
    }();
    if (std::all_of(Name.begin(), Name.end(), [](QChar c) { return c.unicode() < 128; })) {
        // The keys were upper-cased in the same way, so "clred" and "CLRED" both find clRed.
        const auto it = byFoldedName.constFind(Name.toUpper());
        if (it == byFoldedName.constEnd())
            return false;
        Color = *it;
        return true;
    }
    // Only names with a non-ASCII character get this far, such as one with the Kelvin sign, which
    // folds to "k".
    for (const ColorName& c : ColorNames) {
        if (Name.compare(QLatin1String(c.name), Qt::CaseInsensitive) == 0) {
            Color = c.color;
            return true;
        }
    }
    return false;
}

QString ColorToString(TColor Color)
{
    QString name;
    if (ColorToIdent(Color, name))
        return name;
    // The unsigned cast keeps values with the top bit set from being written with a minus sign:
    // 0x80000019 becomes "$80000019". Padding to eight digits turns 0x123456 into "$00123456".
    return QStringLiteral("$%1").arg(quint32(Color), 8, 16, QLatin1Char('0')).toUpper();
}

TColor StringToColor(const QString& Text)
{
    // Shapes are read with the same few colour texts over and over.
    static thread_local TRecentTextAnswers<TColor> recent;
    if (const TColor* known = recent.Find(Text))
        return *known;
    TColor color = 0;
    if (!IdentToColor(Text, color))
        color = StrToIntStrict(Text);
    // Not reached when StrToIntStrict throws, so a text that cannot be read is never remembered
    // and throws again next time.
    recent.Add(Text, color);
    return color;
}

TColor ColorToRGB(TColor Color)
{
    // Only the low byte carries the palette index. clNone and clDefault are returned as they are.
    if (IsSystemColor(Color))
        return QColorToColor(SystemColor(Color & 0xFF));
    return Color;
}

QColor ColorToQColor(TColor Color)
{
    // Has to come before the channels are taken: the low three bytes of clNone are 0xFFFFFF and
    // would read as white.
    if (Color == clNone)
        return QColor(Qt::transparent);
    const TColor rgb = ColorToRGB(Color);
    return QColor(GetRValue(rgb), GetGValue(rgb), GetBValue(rgb));
}

TColor QColorToColor(const QColor& Color)
{
    // Alpha is dropped, so a transparent QColor does not turn back into clNone.
    return RGBColor(Color.red(), Color.green(), Color.blue());
}

// ---- Hue, lightness and saturation

void RGBToHLS(TColor Color, quint16& Hue, quint16& Lightness, quint16& Saturation)
{
    const double r = GetRValue(Color), g = GetGValue(Color), b = GetBValue(Color);
    const double cMax = std::max({r, g, b});
    const double cMin = std::min({r, g, b});
    const double l = ((cMax + cMin) * 240 + 255) / 510;
    // Greys need their own branch because the range is zero here and the hue formulas below divide
    // by it. With saturation 0, HLSToRGB ignores the hue.
    if (cMax == cMin) {
        Hue = 160;
        Saturation = 0;
        Lightness = quint16(RoundHalfEven(l));
        return;
    }
    // The added half divisor is a rounding term. For pure red (255, 0, 0) l is 120.5, so the
    // second form applies and s is (61200 + 127.5) / 255 = 240.5 before rounding.
    const double s = l <= 120 ? ((cMax - cMin) * 240 + (cMax + cMin) / 2) / (cMax + cMin)
                              : ((cMax - cMin) * 240 + (510 - cMax - cMin) / 2) / (510 - cMax - cMin);
    const double range = cMax - cMin;
    const double rd = ((cMax - r) * 40 + range / 2) / range;
    const double gd = ((cMax - g) * 40 + range / 2) / range;
    const double bd = ((cMax - b) * 40 + range / 2) / range;
    // The largest channel picks the base of the hue: 0 for red, 80 for green, 160 for blue, and
    // the other two shift it by up to 40 either way. Fuchsia (255, 0, 255) takes the red case with
    // bd 0.5 and gd 40.5, giving -40, which wraps to 200.
    double h = r == cMax ? bd - gd : g == cMax ? 80 + rd - bd : 160 + gd - rd;
    if (h < 0)
        h += 240;
    if (h > 240)
        h -= 240;
    Hue = quint16(RoundHalfEven(h));
    Lightness = quint16(RoundHalfEven(l));
    Saturation = quint16(RoundHalfEven(s));
}

// Gives one channel on the 0..240 scale, with Magic1 as its low level and Magic2 as its high one.
// Over the hue circle it climbs during 0..40, stays high to 120, falls until 160 and stays low for
// the rest. Hue is wrapped only once, so it must lie within -240..480. With levels 0 and 240, hue
// 20 gives (4800 + 20) / 40 = 120.5 before rounding.
int HueToRGB(double Magic1, double Magic2, double Hue)
{
    if (Hue < 0)
        Hue += 240;
    if (Hue > 240)
        Hue -= 240;
    double result;
    if (Hue < 40)
        result = Magic1 + ((Magic2 - Magic1) * Hue + 20) / 40;
    else if (Hue < 120)
        result = Magic2;
    else if (Hue < 160)
        result = Magic1 + ((Magic2 - Magic1) * (160 - Hue) + 20) / 40;
    else
        result = Magic1;
    return RoundHalfEven(result);
}

TColor HLSToRGB(int Hue, int Lightness, int Saturation)
{
    const double h = Hue, l = Lightness, s = Saturation;
    if (Saturation == 0) {
        const int c = ClampChannel(l * 255 / 240);
        return RGBColor(c, c, c);
    }
    // The two levels lie evenly around the lightness, since magic1 + magic2 = 2 * l. For lightness
    // 120 and saturation 240, magic2 is 240.5 and magic1 is -0.5; the high channel then scales to
    // more than 255, which ClampChannel cuts back.
    const double magic2 = l <= 120 ? (l * (240 + s) + 120) / 240 : l + s - (l * s + 120) / 240;
    const double magic1 = 2 * l - magic2;
    auto channel = [&](double Hue) {
        return ClampChannel((double(HueToRGB(magic1, magic2, Hue)) * 255 + 120) / 240);
    };
    // Red, green and blue read the same curve a third of the 240-step circle apart.
    return RGBColor(channel(h + 80), channel(h), channel(h - 80));
}

TColor AdjustLightness(TColor Color, int Delta)
{
    quint16 h = 0, l = 0, s = 0;
    // Without resolving first, the index of a scheme colour would be taken for its red channel.
    RGBToHLS(ColorToRGB(Color), h, l, s);
    return HLSToRGB(h, std::max(0, int(l) + Delta), s);
}

TColor GetShadowColor(TColor Color)
{
    // Holds a single pair, enough for repeated calls with the same colour; being per thread, it
    // needs no lock.
    thread_local std::optional<std::pair<TColor, TColor>> cache;
    if (cache && cache->first == Color)
        return cache->second;
    TColor result;
    // The answer is itself a scheme colour, so callers must resolve it before reading its
    // channels.
    if (Color == clBtnFace) {
        result = clBtnShadow;
    } else {
        quint16 h = 0, l = 0, s = 0;
        RGBToHLS(ColorToRGB(Color), h, l, s);
        // Strong colours lose 50 steps of lightness, the rest 52. clSilver has saturation 0 and
        // lightness 181, so it drops to 129 and becomes a grey of 129 * 255 / 240, about 137 per
        // channel.
        result = s >= 160 ? HLSToRGB(h, std::max(0, int(l) - 50), s) : AdjustLightness(Color, -52);
    }
    cache = std::make_pair(Color, result);
    return result;
}
