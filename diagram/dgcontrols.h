#pragma once

#include "diagram/dgbase.h"
#include "foundation/zIntegersList.h"

#include <memory>
#include <vector>

class TCRVAttribute;
class TCRVEntity;

// The shapes of a diagram: entity, subcategory, text area, stamp and group box.

// The colour of one attribute line of an entity shape.
class TAttrColorSetting
{
public:
    qint32 AttrID = 0;
    TColor Color = clWhite;
    void Assign(const TAttrColorSetting& Source)
    {
        AttrID = Source.AttrID;
        Color = Source.Color;
    }
};

class TDGEntityControl : public TDGControl
{
public:
    explicit TDGEntityControl(TDGCanvas* Diagram);
    ~TDGEntityControl() override;

    // One key per shown attribute: "P" or blank, "F" or blank, "R" or blank, the line colour as
    // eight digits or "xxxxxxxx", then the attribute name.
    QStringList KeyLines;
    QStringList TypeTexts;
    // "IX" and the index name.
    QStringList IndexLines;
    // One entry per attribute line, then one per index line.
    QStringList IndexRefTexts;
    TFont NameFont;
    TFont PKFont;
    TFont FKFont;
    TIntegersList HiddenAttributes;
    bool ShowPKIndicator = true;
    bool ShowFKIndicator = true;
    bool ShowNotNullIndicator = false;
    bool ShowIndexIndicator = false;
    bool UseIndicatorLine = true;
    // 0 text indicators, 1 the first bitmap set, other values the second.
    quint8 IndicatorBitmaps = 0;
    QString PKIndicator = QStringLiteral("PK");
    QString FKIndicator = QStringLiteral("FK");
    QString PFIndicator = QStringLiteral("PF");
    QString NotNullIndicator = QStringLiteral("*");
    // 0 left of the name, 1 at the right end of the line.
    quint8 IndicatorPosition = 0;
    quint8 VisibleAttributes = 0;
    quint8 DisplayLevel = 0;
    quint8 IndexesToDisplay = 0;
    quint8 EntityCaptionStyle = 0;

    // Measured sizes, canvas units at zoom 100.
    int CaptionWidth = 0, CaptionHeight = 0;
    int IndicatorWidth = 0, NameWidth = 0, TypeWidth = 0, IndexLineWidth = 0, IndexRefWidth = 0;
    int AttributesHeight = 0, IndexesHeight = 0;
    int CaptionSeparator = 0, IndexSeparator = 0;

    std::function<void(TDGEntityControl* Sender, QString& Key)> OnGetLineKey;
    std::function<void(TCRVAttribute* Attribute, bool& Hidden)> OnQueryAttributeHidden;

    // Rebuilds the lines from the model and measures; nothing while inactive.
    void Changed() override;
    void PaintContent(QPainter& Canvas, const TRect& Rect, int Zoom) override;
    void WriteXMLTags(QString& Text) override;
    void ReadXMLTags(const QString& Text) override;

    void RebuildContent();
    void SetNameFont(const TFont& Font);
    void SetPKFont(const TFont& Font);
    void SetFKFont(const TFont& Font);
    // The setting replaces one the attribute already has.
    void AddAttributeColor(qint32 AttrID, std::unique_ptr<TAttrColorSetting> Setting);
    TAttrColorSetting* GetAttributeColor(qint32 AttrID) const;
    int IndexOfAttributeColor(qint32 AttrID) const;
    TAttrColorSetting* GetAttributeColorByIndex(int Index) const;
    int AttributeColorCount() const { return int(m_AttributeColors.size()); }
    void DeleteAttributeColor(int Index);
    void ClearAttributeColors();

    TCRVEntity* Entity() const;
    QString CaptionText() const;
    // The indicator of a line key (attribute lines) or of an index line ("IX").
    QString IndicatorOf(const QString& Key, bool IndexLine) const;
    // The font of an attribute line (by its key) or, with an empty key, of an index line.
    const TFont& LineFont(const QString& Key) const;
    int LineHeight(const QString& Key) const;
    // Whether the entity is the child of an identifying relationship.
    bool IsDependent() const;

private:
    void RebuildLines();
    void Measure();
    // The size of the measured lines taken, the shape redrawn; Changed after the measuring.
    void FitMeasuredContent();
    QString LineName(int Line) const;
    void PaintRelational(QPainter& Canvas, const TRect& Rect, int Zoom);
    void PaintIDEF1X(QPainter& Canvas, const TRect& Rect, int Zoom);
    void PaintLineText(QPainter& Canvas, const TFont& Font, int Zoom, int X, int Y, int Bottom,
                       const QString& Text);
    void PaintIndicator(QPainter& Canvas, const QString& Key, bool IndexLine, int Zoom, int X, int Y,
                        int Bottom);
    void DropStaleAttributeReferences();
    // The fonts of one paint, made once: setting a font and laying out text are the costly parts
    // of painting many small shapes.
    struct TPreparedFont
    {
        const TFont* Source;
        QFont Font;
        QColor Color;
        int Ascent;
    };
    const TPreparedFont& PreparedFont(const TFont& Font, int Zoom);
    std::vector<TPreparedFont> m_PaintFonts;
    const TPreparedFont* m_CurrentPaintFont = nullptr;

    // Sorted by the attribute ID as text.
    std::vector<std::pair<QString, std::unique_ptr<TAttrColorSetting>>> m_AttributeColors;
};

// RebuildContent on every shape of the entity, last first.
void RefreshEntityControls(TCRVEntity* Entity);

class TDGSubCategoryControl : public TDGControl
{
public:
    explicit TDGSubCategoryControl(TDGCanvas* Diagram);
    // Always 30 x 40.
    void Changed() override;
    void PaintContent(QPainter& Canvas, const TRect& Rect, int Zoom) override;
    void ReadXMLTags(const QString& Text) override;
};

class TDGTextAreaControl : public TDGControl
{
public:
    explicit TDGTextAreaControl(TDGCanvas* Diagram);
    quint8 Alignment() const { return m_Alignment; }
    bool WordWrap() const { return m_WordWrap; }
    int Padding() const { return m_Padding; }
    void SetAlignment(quint8 Value);
    // Word wrap on switches auto-size off.
    void SetWordWrap(bool Value);
    // Auto-size on switches word wrap off.
    void SetAutoSize(bool Value) override;
    // Clamped to 0..25.
    virtual void SetPadding(int Value);
    void Changed() override;
    void PaintContent(QPainter& Canvas, const TRect& Rect, int Zoom) override;
    void WriteXMLTags(QString& Text) override;
    void ReadXMLTags(const QString& Text) override;
    QString Text() const;
    QSize MeasuredSize() const;

private:
    quint8 m_Alignment = 2;
    bool m_WordWrap = false;
    int m_Padding = 0;
};

class TDGStampControl : public TDGControl
{
public:
    explicit TDGStampControl(TDGCanvas* Diagram);
    void Changed() override;
    void PaintContent(QPainter& Canvas, const TRect& Rect, int Zoom) override;
    void ReadXMLTags(const QString& Text) override;
    // One text per item of the model stamp: the item, ": " and its value.
    QStringList Lines() const;
    QSize MeasuredSize() const;
};

class TDGGroupBoxControl : public TDGControl
{
public:
    explicit TDGGroupBoxControl(TDGCanvas* Diagram);
    quint8 Alignment() const { return m_Alignment; }
    bool WordWrap() const { return m_WordWrap; }
    // 0 normal, 1 one line at the bottom.
    quint8 AlignmentType() const { return m_AlignmentType; }
    void SetAlignment(quint8 Value);
    void SetWordWrap(bool Value);
    void SetAlignmentType(quint8 Value);
    // Keeps at least 10 x 10.
    void Changed() override;
    void PaintContent(QPainter& Canvas, const TRect& Rect, int Zoom) override;
    // Carries the unselected controls that lie wholly inside.
    void MoveBy(int DX, int DY) override;
    void WriteXMLTags(QString& Text) override;
    void ReadXMLTags(const QString& Text) override;
    QString Caption() const;

private:
    quint8 m_Alignment = 0;
    bool m_WordWrap = false;
    quint8 m_AlignmentType = 0;
};
