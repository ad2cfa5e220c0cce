#pragma once

#include "foundation/zColorUtils.h"

#include <QBrush>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPen>
#include <QPoint>
#include <QSize>
#include <QString>

#include <functional>

// Fonts, brushes and pens with the attributes the program stores (their ordinals are part of the
// stored texts), their short text forms, measuring, rectangle arithmetic and the shapes of diagram
// lines and boxes drawn with QPainter. Canvas units are 96 per inch.

// ---- Graphics objects
enum TBrushStyle : int
{
    bsSolid = 0,
    bsClear,
    bsHorizontal,
    bsVertical,
    bsFDiagonal,
    bsBDiagonal,
    bsCross,
    bsDiagCross
};
enum TPenStyle : int
{
    psSolid = 0,
    psDash,
    psDot,
    psDashDot,
    psDashDotDot,
    psClear,
    psInsideFrame
};
enum TPenMode : int
{
    pmBlack = 0,
    pmWhite,
    pmNop,
    pmNot,
    pmCopy,
    pmNotCopy,
    pmMergePenNot,
    pmMaskPenNot,
    pmMergeNotPen,
    pmMaskNotPen,
    pmMerge,
    pmNotMerge,
    pmMask,
    pmNotMask,
    pmXor,
    pmNotXor
};
enum TFontPitch : int
{
    fpDefault = 0,
    fpVariable,
    fpFixed
};
// A set of font styles.
using TFontStyles = quint8;
inline constexpr TFontStyles fsBold = 1;
inline constexpr TFontStyles fsItalic = 2;
inline constexpr TFontStyles fsUnderline = 4;
inline constexpr TFontStyles fsStrikeOut = 8;

// OnChange runs after every change of an attribute. Copies take the values, never the handler.
class TGraphicsObject
{
public:
    TGraphicsObject() = default;
    TGraphicsObject(const TGraphicsObject&) {}
    TGraphicsObject& operator=(const TGraphicsObject&) { return *this; }
    std::function<void()> OnChange;

protected:
    void Changed()
    {
        if (OnChange)
            OnChange();
    }
    template <typename T> void Update(T& Field, const T& Value)
    {
        Field = Value;
        Changed();
    }
};

class TFont : public TGraphicsObject
{
public:
    const QString& Name() const { return m_Name; }
    int Size() const { return m_Size; }
    TFontStyles Style() const { return m_Style; }
    TFontPitch Pitch() const { return m_Pitch; }
    TColor Color() const { return m_Color; }
    void SetName(const QString& Value) { Update(m_Name, Value); }
    void SetSize(int Value) { Update(m_Size, Value); }
    void SetStyle(TFontStyles Value) { Update(m_Style, Value); }
    void SetPitch(TFontPitch Value) { Update(m_Pitch, Value); }
    void SetColor(TColor Value) { Update(m_Color, Value); }
    // Takes every attribute of Source and announces one change.
    void Assign(const TFont& Source);
    // "Arial" is drawn with the metric-compatible Liberation Sans.
    QFont ToQFont() const;

private:
    QString m_Name = QStringLiteral("MS Sans Serif");
    int m_Size = 8;
    TFontStyles m_Style = 0;
    TFontPitch m_Pitch = fpDefault;
    TColor m_Color = clWindowText;
};

class TBrush : public TGraphicsObject
{
public:
    TBrushStyle Style() const { return m_Style; }
    TColor Color() const { return m_Color; }
    void SetStyle(TBrushStyle Value) { Update(m_Style, Value); }
    void SetColor(TColor Value) { Update(m_Color, Value); }
    QBrush ToQBrush() const;

private:
    TBrushStyle m_Style = bsSolid;
    TColor m_Color = clWhite;
};

class TPen : public TGraphicsObject
{
public:
    TPenStyle Style() const { return m_Style; }
    int Width() const { return m_Width; }
    TPenMode Mode() const { return m_Mode; }
    TColor Color() const { return m_Color; }
    void SetStyle(TPenStyle Value) { Update(m_Style, Value); }
    void SetWidth(int Value) { Update(m_Width, Value); }
    void SetMode(TPenMode Value) { Update(m_Mode, Value); }
    void SetColor(TColor Value) { Update(m_Color, Value); }
    QPen ToQPen() const;

private:
    TPenStyle m_Style = psSolid;
    int m_Width = 1;
    TPenMode m_Mode = pmCopy;
    TColor m_Color = clBlack;
};

// The composition mode that draws like a pen mode (raster operations on raster devices).
QPainter::CompositionMode PenModeToCompositionMode(TPenMode Mode);
// Gives the painter the pen and its mode.
void ApplyPen(QPainter& Canvas, const TPen& Pen);

// ---- Text forms. Fields are split at "," or ";" and trimmed; a separator at the end opens no
// empty field.
// Field := the characters from Pos up to the next character of Delimiters or the end; Pos moves
// past that delimiter when there was one.
void ReadDelimitedField(const QString& Text, int& Pos, const QString& Delimiters, QString& Field);
// "name,size,styles,pitch,colour,0", such as "MS Sans Serif,8,BI,0,clWindowText,0".
QString FontToText(const TFont& Font);
QString FontStyleLetters(TFontStyles Style);
TFontStyles FontStylesFromLetters(const QString& Text);
// A size or pitch that is no integer keeps the current one; a bad colour throws ECRVError (the
// fields before it stay applied). OnChange runs once at the end, also after an error.
void FontFromText(const QString& Text, TFont& Font);
// "style,colour".
QString BrushToText(const TBrush& Brush);
// "style,width,mode,colour".
QString PenToText(const TPen& Pen);
// Every field must be an integer, else ECRVError (the fields before it stay applied). OnChange
// does not run: the caller repaints.
void BrushFromText(const QString& Text, TBrush& Brush);
void PenFromText(const QString& Text, TPen& Pen);

// ---- CSS and HTML words
QString FontWeightToCSS(TFontStyles Style);
QString FontStyleToCSS(TFontStyles Style);
// "underline", "line-through", both joined by ",", or "none".
QString TextDecorationToCSS(TFontStyles Style);
TFontStyles FontStylesFromCSSWords(const QString& Text);
// "#RRGGBB", upper-case; desktop-scheme colours resolved first.
QString ColorToHTMLColor(TColor Color);
// The three hexadecimal pairs after the first "#" (from the start when there is none); throws
// ECRVError for a pair that is missing or not hexadecimal.
TColor HTMLColorToColor(const QString& Text);

// ---- Fonts of the desktop
// The desktop's general font: name, size and styles; unchanged when there is no application.
void AssignIconTitleFont(TFont& Font);
// Name, size, styles and pitch of a Qt font; the colour stays.
void AssignQFont(TFont& Font, const QFont& Source);

// ---- Measuring (at 96 units per inch; nothing is drawn)
int TextWidthInFont(const TFont& Font, const QString& Text);
// The line height of the font.
int CharHeightOfFont(const TFont& Font);
// Size.width() is the widest line of Text, Size.height() the line height, in Font on Canvas's
// device; the canvas keeps its own font.
void MeasureTextSize(QPainter& Canvas, const TFont& Font, const QString& Text, QSize& Size);

// ---- Geometry. Rectangles are left, top, right, bottom with the right and bottom edges outside.
struct TRect
{
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;
    int Width() const { return Right - Left; }
    int Height() const { return Bottom - Top; }
    QRect ToQRect() const { return QRect(Left, Top, Right - Left, Bottom - Top); }
    bool operator==(const TRect&) const = default;
};

// The middle between two points, halves to even.
QPoint MidPoint(int X1, int Y1, int X2, int Y2);
// The top left corner that centres a Width x Height box in Rect.
QPoint CenteredTopLeft(const TRect& Rect, int Width, int Height);
bool PointInRectInclusive(int X, int Y, const TRect& Rect);
TRect NormalizeRect(const TRect& Rect);
// True when the rectangles, each enlarged by 5 on every side, overlap.
bool RectsNear(const TRect& Rect1, const TRect& Rect2);
void ScaleRect(TRect& Rect, int Percent);
void ScaleFontSize(TFont& Font, int Percent);
void ScalePenWidth(TPen& Pen, int Percent);
// 0 for a clear pen.
int EffectivePenWidth(const TPen& Pen);
// The inside of a box outlined with Pen.
void InsetRectForPen(const TRect& Rect, const TPen& Pen, TRect& Result);

// ---- Drawing
// Relationship-end kinds and the edge of Rect a symbol is attached to.
enum : int
{
    rekCrowsFoot = 1,
    rekCircle = 2,
    rekBar = 3,
    rekFilledCircle = 4,
    rekDiamond = 5
};
enum : int
{
    resLeft = 0,
    resRight = 1,
    resTop = 2,
    resBottom = 3
};
// Draws one end symbol with the canvas's pen in Rect (unzoomed diagram units), zoomed by Zoom percent
// and moved by (-OffsetX, -OffsetY). The open circle leaves the brush clear; the diamond is filled
// with the background at its far corner (the pixel of an image, else the painter's background).
void DrawRelationshipEndSymbol(QPainter& Canvas, const TRect& Rect, int Kind, int Side, int OffsetX,
                               int OffsetY, int Zoom);
// A box outlined with Pen (rounded with corner ellipse Radius when Radius is not 0), filled with the
// canvas brush or, with Gradient, a horizontal gradient of the brush colour. A clear pen draws
// nothing. The canvas keeps its pen and brush.
void DrawBoxShape(QPainter& Canvas, const TPen& Pen, const TRect& Rect, int Radius, bool Gradient);
// The horizontal gradient of the brush colour, clipped to the rounded rectangle.
void FillRoundRectGradient(QPainter& Canvas, const TRect& Rect, int Radius);
// From the brush colour 25 lighter on the left to 25 darker on the right, one column at a time.
void FillHorizontalGradient(QPainter& Canvas, const TRect& Rect);
// Target becomes Width x Height and holds Source stretched onto it.
void StretchDrawBitmapBits(QImage& Target, const QImage& Source, int Width, int Height);
