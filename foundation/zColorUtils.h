#pragma once

#include <QColor>
#include <QString>

// Colours as the program's files keep them: a signed 32-bit value 0x00BBGGRR for a plain colour,
// 0x80000000 + an index for a colour of the desktop scheme (resolved through the application's
// palette), and the two special values clNone and clDefault.
using TColor = qint32;

inline constexpr TColor clSystemColor = TColor(0x80000000u);

inline constexpr TColor clScrollBar = clSystemColor | 0;
inline constexpr TColor clBackground = clSystemColor | 1;
inline constexpr TColor clActiveCaption = clSystemColor | 2;
inline constexpr TColor clInactiveCaption = clSystemColor | 3;
inline constexpr TColor clMenu = clSystemColor | 4;
inline constexpr TColor clWindow = clSystemColor | 5;
inline constexpr TColor clWindowFrame = clSystemColor | 6;
inline constexpr TColor clMenuText = clSystemColor | 7;
inline constexpr TColor clWindowText = clSystemColor | 8;
inline constexpr TColor clCaptionText = clSystemColor | 9;
inline constexpr TColor clActiveBorder = clSystemColor | 10;
inline constexpr TColor clInactiveBorder = clSystemColor | 11;
inline constexpr TColor clAppWorkSpace = clSystemColor | 12;
inline constexpr TColor clHighlight = clSystemColor | 13;
inline constexpr TColor clHighlightText = clSystemColor | 14;
inline constexpr TColor clBtnFace = clSystemColor | 15;
inline constexpr TColor clBtnShadow = clSystemColor | 16;
inline constexpr TColor clGrayText = clSystemColor | 17;
inline constexpr TColor clBtnText = clSystemColor | 18;
inline constexpr TColor clInactiveCaptionText = clSystemColor | 19;
inline constexpr TColor clBtnHighlight = clSystemColor | 20;
inline constexpr TColor cl3DDkShadow = clSystemColor | 21;
inline constexpr TColor cl3DLight = clSystemColor | 22;
inline constexpr TColor clInfoText = clSystemColor | 23;
inline constexpr TColor clInfoBk = clSystemColor | 24;
inline constexpr TColor clHotLight = clSystemColor | 26;
inline constexpr TColor clGradientActiveCaption = clSystemColor | 27;
inline constexpr TColor clGradientInactiveCaption = clSystemColor | 28;
inline constexpr TColor clMenuHighlight = clSystemColor | 29;
inline constexpr TColor clMenuBar = clSystemColor | 30;

inline constexpr TColor clBlack = 0x000000;
inline constexpr TColor clMaroon = 0x000080;
inline constexpr TColor clGreen = 0x008000;
inline constexpr TColor clOlive = 0x008080;
inline constexpr TColor clNavy = 0x800000;
inline constexpr TColor clPurple = 0x800080;
inline constexpr TColor clTeal = 0x808000;
inline constexpr TColor clGray = 0x808080;
inline constexpr TColor clSilver = 0xC0C0C0;
inline constexpr TColor clRed = 0x0000FF;
inline constexpr TColor clLime = 0x00FF00;
inline constexpr TColor clYellow = 0x00FFFF;
inline constexpr TColor clBlue = 0xFF0000;
inline constexpr TColor clFuchsia = 0xFF00FF;
inline constexpr TColor clAqua = 0xFFFF00;
inline constexpr TColor clWhite = 0xFFFFFF;
inline constexpr TColor clMoneyGreen = 0xC0DCC0;
inline constexpr TColor clSkyBlue = 0xF0CAA6;
inline constexpr TColor clCream = 0xF0FBFF;
inline constexpr TColor clMedGray = 0xA4A0A0;
inline constexpr TColor clNone = 0x1FFFFFFF;
inline constexpr TColor clDefault = 0x20000000;

inline constexpr int GetRValue(TColor Color)
{
    return Color & 0xFF;
}
inline constexpr int GetGValue(TColor Color)
{
    return (Color >> 8) & 0xFF;
}
inline constexpr int GetBValue(TColor Color)
{
    return (Color >> 16) & 0xFF;
}
inline constexpr TColor RGBColor(int R, int G, int B)
{
    return TColor((R & 0xFF) | ((G & 0xFF) << 8) | ((B & 0xFF) << 16));
}

// The name of a colour that has one ("clRed", "clWindowText"); false when it has none.
bool ColorToIdent(TColor Color, QString& Name);
// The colour of a name, without regard to case.
bool IdentToColor(const QString& Name, TColor& Color);
// The name, or "$" and eight hexadecimal digits.
QString ColorToString(TColor Color);
// A colour name or an integer ("$" or "0x" for hexadecimal); throws ECRVError for anything else.
TColor StringToColor(const QString& Text);
// A desktop-scheme colour resolved to its current value; other colours unchanged.
TColor ColorToRGB(TColor Color);
// clNone is transparent.
QColor ColorToQColor(TColor Color);
TColor QColorToColor(const QColor& Color);

// Hue, lightness and saturation on a 0..240 scale; hue 160 stands for "undefined" (greys).
void RGBToHLS(TColor Color, quint16& Hue, quint16& Lightness, quint16& Saturation);
TColor HLSToRGB(int Hue, int Lightness, int Saturation);
int HueToRGB(double Magic1, double Magic2, double Hue);
// Lightness + Delta (never below 0), the colour resolved first.
TColor AdjustLightness(TColor Color, int Delta);
// The faded tone of a colour for lines, shadows and cell boxes; the button face gives the button
// shadow. The last answer is kept per thread.
TColor GetShadowColor(TColor Color);
