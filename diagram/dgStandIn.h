#pragma once

// TEMPORARY. The foundation's XML text, settings-list, integer-list and drawing units and the
// model's named objects are being written on other branches. Until they are merged, these
// declarations carry the same names so the diagram code builds and can be tested. This file
// goes away when they land; nothing but the diagram units includes it.

#include <QFont>
#include <QList>
#include <QPainter>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

// ---- XML text
QString EncodeXMLText(const QString& Text);
QString DecodeXMLText(const QString& Text);
QString MakeXMLElement(const QString& Tag, const QString& Value);
QString MakeXMLBlock(const QString& Tag, const QString& Content);
void ExtractXMLElement(const QString& Tag, int& Position, const QString& XML, QString& Content,
                       const QString& Default);
void ReadXMLElement(const QString& Tag, int& Position, const QString& XML, QString& Value,
                    const QString& Default);
bool TryReadXMLElement(const QString& Tag, int& Position, const QString& XML, QString& Content);
void GetNextXMLTag(const QString& XML, int& Position, QString& Tag);

// ---- Settings list
class TCRVSettingsList
{
public:
    TCRVSettingsList() = default;
    virtual ~TCRVSettingsList() = default;
    void Clear();
    int Count() const { return int(m_Names.size()); }
    QString GetName(int Index) const;
    void SetName(int Index, const QString& Name);
    int IndexOfName(const QString& Name) const;
    QString GetValue(const QString& Name) const;
    void SetValue(const QString& Name, const QString& Value);
    void PutValue(const QString& Name, const QString& Value) { SetValue(Name, Value); }
    void Delete(const QString& Name);
    void Move(int FromIndex, int ToIndex);
    void Assign(const TCRVSettingsList& Source);
    void AddSettings(const TCRVSettingsList& Other);
    QString GetXML(const QString& Tag) const;
    void ReadFromXML(const QString& XML);
    QString GetText() const;
    void SetText(const QString& Text);
    std::function<void(TCRVSettingsList*)> OnChange;

private:
    QStringList m_Names;
    QStringList m_Values;
};

// ---- Integer list
class TIntegersList
{
public:
    int Add(int Value);
    int GetItem(int Index) const { return m_Items.at(Index); }
    void SetItem(int Index, int Value) { m_Items[Index] = Value; }
    int IndexOf(int Value) const;
    int Count() const { return int(m_Items.size()); }
    void Delete(int Index) { m_Items.removeAt(Index); }
    void Clear() { m_Items.clear(); }
    void Sort();
    QString GetCommaText() const;
    void SetCommaText(const QString& Text);
    QString GetXML(const QString& Tag) const;

private:
    QList<int> m_Items;
};

// ---- Colours, pens, brushes, fonts (0x00BBGGRR; system colours have the top byte 0x80)
using TColor = qint32;
constexpr TColor clBlack = 0x000000;
constexpr TColor clWhite = 0xFFFFFF;
constexpr TColor clRed = 0x0000FF;
constexpr TColor clNavy = 0x800000;
constexpr TColor clSilver = 0xC0C0C0;
constexpr TColor clWindowText = TColor(0x80000008);
constexpr TColor clBtnFace = TColor(0x8000000F);
constexpr TColor clBtnShadow = TColor(0x80000010);

enum TPenStyle : int { psSolid = 0, psDash, psDot, psDashDot, psDashDotDot, psClear, psInsideFrame };
enum TBrushStyle : int { bsSolid = 0, bsClear };

struct TCRVPen
{
    int Style = psSolid;
    int Width = 1;
    int Mode = 4;
    TColor Color = clBlack;
    bool operator==(const TCRVPen&) const = default;
};

struct TCRVBrush
{
    int Style = bsSolid;
    TColor Color = clWhite;
    bool operator==(const TCRVBrush&) const = default;
};

struct TCRVFont
{
    QString Name = QStringLiteral("Arial");
    int Size = 8;
    bool Bold = false;
    bool Italic = false;
    bool Underline = false;
    bool StrikeOut = false;
    int Pitch = 0;
    TColor Color = clWindowText;
    bool operator==(const TCRVFont&) const = default;
};

TColor ColorToRGB(TColor Color);
QColor ToQColor(TColor Color);
QString PenToText(const TCRVPen& Pen);
void PenFromText(const QString& Text, TCRVPen& Pen);
QString BrushToText(const TCRVBrush& Brush);
void BrushFromText(const QString& Text, TCRVBrush& Brush);
QString FontToText(const TCRVFont& Font);
void FontFromText(const QString& Text, TCRVFont& Font);
QFont ToQFont(const TCRVFont& Font);

int MulDiv(int Number, int Numerator, int Denominator);
void ScaleRect(QRect& Rect, int Percent);
QRect NormalizeRect(const QRect& Rect);
bool RectsNear(const QRect& A, const QRect& B);
QPoint MidPoint(int X1, int Y1, int X2, int Y2);
int EffectivePenWidth(const TCRVPen& Pen);
TColor GetShadowColor(TColor Color);
void MeasureTextSize(const TCRVFont& Font, const QString& Text, QSize& Size);
void DrawRelationshipEndSymbol(QPainter& Canvas, const QRect& Rect, int Kind, int Side, int OffsetX,
                               int OffsetY, int Zoom);
void DrawBoxShape(QPainter& Canvas, const TCRVPen& Pen, const QRect& Rect, int Radius, bool Gradient);

// ---- Named objects (the part the diagrams use)
class TDGObject;
class TCRVNamedObject
{
public:
    virtual ~TCRVNamedObject() = default;
    int ID = 0;
    QString Name;
    bool OnMainDiagram = true;
    QList<TDGObject*> Controls;
    virtual QString GetName() const { return Name; }
};

// Model objects for a select or highlight command (modes 0 parents, 1 children, 2 both,
// 3 transitive, 4 by the name masks of the two filter lists); Result is cleared first.
void CollectObjectsForSelection(const QList<TCRVNamedObject*>& SelectedObjects,
                                const QList<TCRVNamedObject*>& AllObjects, int Mode,
                                QList<TCRVNamedObject*>& Result, const TCRVSettingsList* FirstFilterList,
                                const TCRVSettingsList* SecondFilterList);

// Paper table: names, widths and heights in millimetres.
extern const QStringList PaperSizeNames;
extern const int PaperWidths[14];
extern const int PaperHeights[14];
int PaperSizeFromText(const QString& Text);
