/*
 * Draws and sizes the shapes a diagram canvas shows for model objects: entity boxes with attribute
 * and index lines, subcategory marks, text areas, stamps and group boxes. A change reaches a shape
 * through Changed, which does nothing unless the shape is Active, and which measures or limits the
 * size in unzoomed units before handing over to TDGControl::Changed. PaintContent later draws into
 * a rectangle already scaled to the zoom, so sizing and painting must agree on the same paddings
 * and gaps. The entity shape has an extra stage: RebuildLines turns the model into coded text
 * lines, Measure derives column widths and section heights from them, and both painters read those
 * stored results without going back to the attributes. XML methods extend the base class's tags
 * and load while the shape is held inactive.
 */
#include "diagram/dgcontrols.h"

#include "diagram/dgSelection.h"
#include "diagram/zDiagram.h"
#include "model/zAttribute.h"
#include "model/zDataDictionary.h"
#include "model/zDiagramObjects.h"
#include "model/zEntity.h"
#include "model/zIndex.h"
#include "model/zERDUtils.h"
#include "model/zRelationship.h"
#include "foundation/zMiscUtils.h"
#include "foundation/zStringUtils.h"
#include "foundation/zXMLUtils.h"

#include <QImage>

#include <algorithm>

namespace {

// Yields null both for a null canvas and for one that is not a TCRVDiagram, so callers must test
// the result before reading preferences.
const TCRVDisplayPreferences* PreferencesOf(const TDGCanvas* Canvas)
{
    auto diagram = dynamic_cast<const TCRVDiagram*>(Canvas);
    return diagram ? diagram->DisplayPreferences : nullptr;
}

// Text in a font, its colour taken from the font (or the faded colour), at the painted size.
void UseTextFont(QPainter& Canvas, const TDGObject& Object, const TFont& Font, int Zoom)
{
    // Works on a copy so that the faded colour reaches only this painting and not the font stored
    // in the shape.
    TFont font = Font;
    if (Object.Faded())
        font.SetColor(Object.GetFadedLineColor());
    Canvas.setFont(DGQFont(font, Zoom));
    Canvas.setPen(ColorToQColor(font.Color()));
}

// Maps 1 to right and 2 to centre; 0 and any other value fall back to left.
int AlignmentFlags(quint8 Alignment)
{
    return Alignment == 1 ? Qt::AlignRight : Alignment == 2 ? Qt::AlignHCenter : Qt::AlignLeft;
}

// A pen of width 0 counts as no frame at all, although Qt would draw a zero-width pen as a
// one-pixel line.
bool PenVisible(const TPen& Pen)
{
    return Pen.Style() != psClear && Pen.Width() > 0;
}

TRect Inset(const TRect& R, int D)
{
    return TRect{R.Left + D, R.Top + D, R.Right - D, R.Bottom - D};
}

// The box of a simple shape: the brush over the whole rectangle, the frame when the pen shows.
void PaintFramedBox(QPainter& Canvas, const TDGControl& Control, const TRect& Rect, int Zoom, bool Gradient)
{
    // A transparent shape skips the gradient as well as the brush, but its frame is still drawn.
    if (!Control.GetTransparent()) {
        Canvas.fillRect(Rect.ToQRect(), Canvas.brush());
        if (Gradient)
            FillHorizontalGradient(Canvas, Rect);
    }
    const TPen pen = Control.PaintPen(Zoom);
    if (PenVisible(pen)) {
        // The background is already filled, so the frame is drawn without a brush to keep it from
        // covering the gradient or a transparent interior. Save and restore give the caller its
        // brush back.
        Canvas.save();
        Canvas.setBrush(Qt::NoBrush);
        DrawBoxShape(Canvas, pen, Rect, 0, false);
        Canvas.restore();
    }
}

// The defaults the simple shapes share: their tag, a solid pen, the main window's font and no
// shadow.
void InitSimpleShape(TDGControl& Control, const char* Tag, int PenWidth, TColor PenColor, bool Arial)
{
    // QLatin1String only points at Tag, but the assignment to the control's tag makes a copy of
    // the characters.
    Control.ControlTag = QLatin1String(Tag);
    Control.Pen().SetWidth(PenWidth);
    Control.Pen().SetColor(PenColor);
    // Assign replaces the whole font, so it has to come before the Arial name is set or that name
    // would be lost.
    Control.Font().Assign(DiagramApplicationOptions().MainWindowFont);
    if (Arial)
        Control.Font().SetName(QStringLiteral("Arial"));
    Control.Shadow = false;
}

// Works on its by-value copy of the text. Measuring and painting both pass through here in the
// text area, so a carriage return cannot make the two disagree.
QString CanvasText(QString Text)
{
    return Text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

// Accepts PK, FK or PF, with an optional trailing 2 for the second colours. A drawing is made on
// first use and then kept for the life of the program. The reference points into the cache, so use
// it before the next call, because inserting another name can move the entries.
const QImage& IndicatorBitmap(const QString& Name)
{
    // Small drawings of their own: a key for primary keys, a link for foreign keys, both for
    // attributes that are both; the second set is drawn in other colours.
    static QHash<QString, QImage> cache;
    auto it = cache.find(Name);
    if (it != cache.end())
        return it.value();
    QImage image(16, 16, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const bool second = Name.endsWith(QLatin1Char('2'));
    // Strips the suffix so both colour sets share the drawing code: PF2 becomes kind PF with
    // second set.
    const QString kind = second ? Name.left(2) : Name;
    const QColor keyColor = second ? QColor(30, 110, 200) : QColor(220, 170, 0);
    const QColor linkColor = second ? QColor(140, 40, 160) : QColor(40, 140, 40);
    if (kind == QLatin1String("PK") || kind == QLatin1String("PF")) {
        p.setPen(QPen(keyColor.darker(), 1));
        p.setBrush(keyColor);
        p.drawEllipse(QRectF(1, 4, 7, 7));
        p.fillRect(QRectF(7, 6.5, 8, 2), keyColor.darker());
        p.fillRect(QRectF(12, 8, 2, 3), keyColor.darker());
    }
    if (kind == QLatin1String("FK") || kind == QLatin1String("PF")) {
        p.setPen(QPen(linkColor, 2));
        p.setBrush(Qt::NoBrush);
        // Alone, the link spans y 5 to 10, near the middle of the 16-pixel square. Under a key it
        // moves down to 8 to 13 so that both fit.
        const qreal y = kind == QLatin1String("PF") ? 11 : 8;
        p.drawRoundedRect(QRectF(2, y - 3, 7, 5), 2, 2);
        p.drawRoundedRect(QRectF(7, y - 3, 7, 5), 2, 2);
    }
    // The painter has to let go of the image before the image is copied into the cache.
    p.end();
    return cache.insert(Name, image).value();
}

// The relationships of the entity's model in which it is the child.
void ChildRelationships(const TCRVEntity* Entity, QList<TCRVRelationship*>& Result)
{
    const TCRVNamedObjectsList* model = Entity->OwningDataDictionary();
    GetRelationshipsWithChild(Entity->ID(), model, Result);
}

} // namespace

// ---- Entity shape

TDGEntityControl::TDGEntityControl(TDGCanvas* Diagram) : TDGControl(Diagram)
{
    // Held inactive during set-up so that a Changed call caused by these settings returns before
    // it rebuilds or measures a shape that has no model object yet.
    TDGInactiveScope inactive(this);
    SetAutoSize(true);
    Pen().SetWidth(1);
    SetCornerRadius(15);
    ControlTag = QStringLiteral("ENTC");
    NameFont.SetName(QStringLiteral("Arial"));
    PKFont.SetName(QStringLiteral("Arial"));
    FKFont.SetName(QStringLiteral("Arial"));
}

TDGEntityControl::~TDGEntityControl() = default;

// Null when the model object is absent or of another type. The methods here that use the entity
// test for that.
TCRVEntity* TDGEntityControl::Entity() const
{
    return FastDynamicCast<TCRVEntity>(ModelObject());
}

// Style 1 puts the schema in front when there is one, so schema sales and entity Orders give
// sales.Orders; an empty schema leaves no stray dot. Without an entity the general model object
// name is used.
QString TDGEntityControl::CaptionText() const
{
    const TCRVEntity* entity = Entity();
    if (!entity)
        return ModelObjectName(ModelObject());
    if (EntityCaptionStyle == 1 && !entity->Schema.isEmpty())
        return entity->Schema + QLatin1Char('.') + entity->GetName();
    return entity->GetName();
}

// True as soon as one relationship in which this entity is the child has type 0. PaintIDEF1X uses
// the answer to round the corners of the box.
bool TDGEntityControl::IsDependent() const
{
    const TCRVEntity* entity = Entity();
    if (!entity)
        return false;
    QList<TCRVRelationship*> relationships;
    ChildRelationships(entity, relationships);
    for (const TCRVRelationship* r : relationships)
        if (r->RelationshipType == 0)
            return true;
    return false;
}

// Fills four lists that must stay in step. KeyLines and TypeTexts hold one entry per shown
// attribute; IndexRefTexts holds those same positions first and then one entry per index line, so
// index j is found at KeyLines.size() + j. Call Measure afterwards, since the stored widths and
// heights describe the previous lines.
void TDGEntityControl::RebuildLines()
{
    KeyLines.clear();
    TypeTexts.clear();
    IndexLines.clear();
    IndexRefTexts.clear();
    TCRVEntity* entity = Entity();
    // With no entity or at level 3 the lists stay empty, which leaves just the caption to measure
    // and paint.
    if (!entity || DisplayLevel == 3)
        return;
    QList<TCRVRelationship*> childOf;
    ChildRelationships(entity, childOf);

    QList<TCRVIndex*> shownIndexes;
    // Mode 1 lists every index, mode 2 only those that serve no primary, foreign or alternate key,
    // and other modes list none.
    if (IndexesToDisplay == 1) {
        for (int i = 0; i < entity->Indexes.Count(); ++i)
            shownIndexes.append(entity->GetIndex(i));
    } else if (IndexesToDisplay == 2) {
        QList<TCRVIndex*> keyIndexes;
        GetPrimaryKeyIndexes(entity, keyIndexes);
        GetForeignKeyIndexes(entity, keyIndexes);
        GetAlternateKeyIndexes(entity, keyIndexes);
        for (int i = 0; i < entity->Indexes.Count(); ++i)
            if (!keyIndexes.contains(entity->GetIndex(i)))
                shownIndexes.append(entity->GetIndex(i));
    }
    const bool referToIndexes = ShowIndexIndicator && !shownIndexes.isEmpty();
    // Collected once per index here, so the attribute loop below only has to search these lists.
    QList<QList<TCRVAttribute*>> indexColumns;
    for (const TCRVIndex* index : shownIndexes) {
        QList<TCRVAttribute*> columns;
        index->GetColumnAttributes(columns);
        indexColumns.append(columns);
    }

    for (int a = 0; a < entity->Attributes.Count(); ++a) {
        TCRVAttribute* attribute = entity->GetAttribute(a);
        // The shape's own list is consulted first; the callback is asked only about attributes
        // that list does not hide.
        bool hidden = HiddenAttributes.IndexOf(attribute->ID()) >= 0;
        if (!hidden && OnQueryAttributeHidden)
            OnQueryAttributeHidden(attribute, hidden);
        if (hidden)
            continue;
        // Level 1 keeps key attributes of any kind and level 2 keeps primary key attributes only;
        // other levels that get this far filter nothing.
        if ((DisplayLevel == 1 && !attribute->IsKeyAttribute()) ||
            (DisplayLevel == 2 && !attribute->IsPrimaryKey()))
            continue;
        bool foreignKey = false;
        // An attribute is a foreign key here when it appears as the foreign side of any pair in
        // any relationship where this entity is the child.
        for (const TCRVRelationship* r : childOf)
            for (int p = 0; p < r->PairCount(); ++p)
                foreignKey = foreignKey || r->GetPair(p)->ForeignKeyID == attribute->ID();
        const TAttrColorSetting* color = GetAttributeColor(attribute->ID());
        // The key packs a line's state by position: 0 is P for primary key, 1 is F for foreign
        // key, 2 is R for not null, 3 to 10 hold the colour as decimal digits or eight x, and the
        // name starts at 11. A required primary key Id with colour 255 becomes P, a space, R,
        // 00000255, Id.
        QString key = QString(attribute->IsPrimaryKey() ? QLatin1Char('P') : QLatin1Char(' ')) +
                      (foreignKey ? QLatin1Char('F') : QLatin1Char(' ')) +
                      (attribute->IsNotNull() ? QLatin1Char('R') : QLatin1Char(' ')) +
                      (color ? QStringLiteral("%1").arg(color->Color, 8, 10, QLatin1Char('0'))
                             : QStringLiteral("xxxxxxxx")) +
                      attribute->GetName();
        // The callback sees the finished key before it is stored. Whatever it leaves must keep the
        // eleven leading characters, because measuring and painting read them by position.
        if (OnGetLineKey)
            OnGetLineKey(this, key);
        KeyLines.append(key);
        const QString domain = attribute->GetDomain() ? attribute->GetDomainName() : QString();
        const TCRVDataType* type = attribute->GetDataType();
        const QString typeName = type ? type->DataType : QString();
        const QString physical = type ? type->PhysName : QString();
        // Modes 1 and 3 show the type name and the physical name. Modes 2 and 4 prefer the domain
        // and fall back to those same names. Other modes append an empty string so the list keeps
        // its place beside KeyLines.
        switch (VisibleAttributes) {
        case 1:
            TypeTexts.append(typeName);
            break;
        case 2:
            TypeTexts.append(domain.isEmpty() ? typeName : domain);
            break;
        case 3:
            TypeTexts.append(physical);
            break;
        case 4:
            TypeTexts.append(domain.isEmpty() ? physical : domain);
            break;
        default:
            TypeTexts.append(QString());
            break;
        }
        // Numbers are the one-based places of the shown indexes, the same ones the index lines
        // carry below. A column in the first and third shown index gets <i1,3>.
        QStringList positions;
        if (referToIndexes)
            for (int i = 0; i < indexColumns.size(); ++i)
                if (indexColumns[i].contains(attribute))
                    positions.append(QString::number(i + 1));
        IndexRefTexts.append(positions.isEmpty() ? QString()
                                                 : QStringLiteral("<i") + positions.join(QLatin1Char(',')) +
                                                       QLatin1Char('>'));
    }
    for (int i = 0; i < shownIndexes.size(); ++i) {
        // The two-letter prefix is cut off again with mid(2) when the line is measured and
        // painted.
        IndexLines.append(QStringLiteral("IX") + shownIndexes[i]->GetName());
        IndexRefTexts.append(ShowIndexIndicator ? QStringLiteral("<i%1>").arg(i + 1) : QString());
    }
}

// Notation 1 uses the one general font throughout. Otherwise the primary key font wins for an
// attribute that is both primary and foreign key. An empty key, as passed for index lines, gives
// the general font.
const TFont& TDGEntityControl::LineFont(const QString& Key) const
{
    if (Notation == 1 || Key.isEmpty())
        return Font();
    if (Key[0] == QLatin1Char('P'))
        return PKFont;
    if (Key.size() > 1 && Key[1] == QLatin1Char('F'))
        return FKFont;
    return Font();
}

// Height in unzoomed units, with at least 16 when bitmaps are on so that a 16-unit drawing fits
// its line. Measure and both painters rely on this same value.
int TDGEntityControl::LineHeight(const QString& Key) const
{
    const int h = Diagram->TextSize(LineFont(Key), QStringLiteral("W")).height();
    return IndicatorBitmaps != 0 ? std::max(h, 16) : h;
}

// For an attribute that is both kinds of key, the combined mark appears only if both marks are
// switched on; with one switched off the other stands alone. An empty result means nothing is
// painted.
QString TDGEntityControl::IndicatorOf(const QString& Key, bool IndexLine) const
{
    if (IndexLine)
        return QStringLiteral("IX");
    const bool pk = Key.size() > 0 && Key[0] == QLatin1Char('P');
    const bool fk = Key.size() > 1 && Key[1] == QLatin1Char('F');
    if (pk && fk) {
        if (ShowPKIndicator && ShowFKIndicator)
            return PFIndicator;
        if (ShowPKIndicator)
            return PKIndicator;
        if (ShowFKIndicator)
            return FKIndicator;
        return QString();
    }
    if (pk)
        return ShowPKIndicator ? PKIndicator : QString();
    if (fk)
        return ShowFKIndicator ? FKIndicator : QString();
    return QString();
}

QString TDGEntityControl::LineName(int Line) const
{
    const QString& key = KeyLines[Line];
    // Skips the eleven coded characters at the front of the key.
    QString name = key.mid(11);
    if (ShowNotNullIndicator && Notation != 1 && key.size() > 2 && key[2] == QLatin1Char('R'))
        name += NotNullIndicator;
    return name;
}

// Computes sizes in unzoomed units from the current lines, so RebuildLines has to run first. The 6
// added to a column or section is a margin of 3 on either side, and the 1 added to a line is the
// gap below it: two attribute lines of height 14 give 2 * 15 + 6 = 36.
void TDGEntityControl::Measure()
{
    const int epw = EffectivePenWidth(Pen());
    auto width = [this](const TFont& F, const QString& T) { return Diagram->TextSize(F, T).width(); };
    const QSize caption = Diagram->TextSize(NameFont, CaptionText());
    CaptionWidth = caption.width() + 6;
    CaptionHeight = caption.height() + 6;
    // A separator takes up the pen's thickness, and only when there is something below it to
    // separate.
    CaptionSeparator = KeyLines.isEmpty() ? 0 : epw;
    IndexSeparator = IndexLines.isEmpty() ? 0 : epw;

    int indicator = 0, name = 0, type = 0, attributes = 0, indexLine = 0, indexes = 0, refs = 0;
    for (int i = 0; i < KeyLines.size(); ++i) {
        const QString& key = KeyLines[i];
        const TFont& font = LineFont(key);
        const bool flagged = key[0] == QLatin1Char('P') || key[1] == QLatin1Char('F');
        if (flagged) {
            const QString text = IndicatorOf(key, false);
            // In notation 1 this column is not painted as marks at the left. It reserves room for
            // the (FK) suffix, since the type column there starts after IndicatorWidth plus
            // NameWidth.
            if (Notation == 1)
                indicator = std::max(indicator, width(font, QStringLiteral("(FK)")));
            else if (IndicatorBitmaps != 0 && !text.isEmpty())
                indicator = std::max(indicator, 16);
            else
                indicator = std::max(indicator, width(font, text));
        }
        name = std::max(name, width(font, LineName(i)));
        type = std::max(type, width(font, TypeTexts.value(i)));
        refs = std::max(refs, width(font, IndexRefTexts.value(i)));
        attributes += LineHeight(key) + 1;
    }
    for (int j = 0; j < IndexLines.size(); ++j) {
        const TFont& font = Font();
        indicator = std::max(indicator, width(font, QStringLiteral("IX")));
        indexLine = std::max(indexLine, width(font, IndexLines[j].mid(2)));
        refs = std::max(refs, width(font, IndexRefTexts.value(KeyLines.size() + j)));
        indexes += LineHeight(QString()) + 1;
    }
    // A column with nothing in it gets width 0 and not 6, so its margins disappear too and the
    // columns after it move up.
    IndicatorWidth = indicator ? indicator + 6 : 0;
    NameWidth = KeyLines.isEmpty() ? 0 : name + 6;
    AttributesHeight = KeyLines.isEmpty() ? 0 : attributes + 6;
    TypeWidth = type ? type + 6 : 0;
    IndexLineWidth = IndexLines.isEmpty() ? 0 : indexLine + 6;
    IndexesHeight = IndexLines.isEmpty() ? 0 : indexes + 6;
    IndexRefWidth = refs ? refs + 6 : 0;
}

// Rebuilding, measuring and fitting must run in this order, as each step reads what the one before
// it stored.
void TDGEntityControl::Changed()
{
    if (!Active)
        return;
    RebuildLines();
    Measure();
    FitMeasuredContent();
}

void TDGEntityControl::FitMeasuredContent()
{
    const int epw = EffectivePenWidth(Pen());
    if (AutoSize()) {
        // The body needs the marks, the index references and the wider of name plus type or index
        // name. With caption 80, marks 22, references 0, name 60, type 50, index 40 and a pen of
        // 1, the width is max(80, 22 + 0 + 110) + 2 = 134.
        const int width = std::max(CaptionWidth, IndicatorWidth + IndexRefWidth +
                                                     std::max(NameWidth + TypeWidth, IndexLineWidth)) +
                          2 * epw;
        const int height = CaptionHeight + CaptionSeparator + IndexSeparator + AttributesHeight +
                           IndexesHeight + 3 + 2 * epw;
        // Bounds and connectors are touched only when the size differs, while the repaint below
        // happens even if just the text has changed.
        if (width != Width || height != Height) {
            SetBounds(Left, Top, width, height);
            UpdateConnectors();
        }
    }
    Invalidate();
    // Calls the base version by name; the shape's own Changed would come back here and recurse.
    TDGControl::Changed();
}

// Refreshes the lines after a change in the model. Width is assigned even while the shape is
// inactive or not auto-sized; the height is left to FitMeasuredContent, which runs only for an
// active shape.
void TDGEntityControl::RebuildContent()
{
    RebuildLines();
    Measure();
    const int epw = EffectivePenWidth(Pen());
    Width = std::max(CaptionWidth,
                     IndicatorWidth + IndexRefWidth + std::max(NameWidth + TypeWidth, IndexLineWidth)) +
            2 * epw;
    // The lines and sizes do not depend on the width: they stand as Changed would build them.
    if (Active)
        FitMeasuredContent();
}

void RefreshEntityControls(TCRVEntity* Entity)
{
    if (!Entity)
        return;
    // Iterates over a copy, so the iterators stay valid if rebuilding a shape alters the entity's
    // own list.
    const QList<TDGObject*> controls = Entity->Controls;
    for (auto it = controls.rbegin(); it != controls.rend(); ++it)
        if (auto shape = dynamic_cast<TDGEntityControl*>(*it))
            shape->RebuildContent();
}

// Passing the shape's own NameFont skips the self-assignment but still rebuilds and measures, so a
// font edited in place can be handed back to take effect. The other two font setters work the same
// way.
void TDGEntityControl::SetNameFont(const TFont& Font)
{
    if (&Font != &NameFont)
        NameFont.Assign(Font);
    Changed();
}

void TDGEntityControl::SetPKFont(const TFont& Font)
{
    if (&Font != &PKFont)
        PKFont.Assign(Font);
    Changed();
}

void TDGEntityControl::SetFKFont(const TFont& Font)
{
    if (&Font != &FKFont)
        FKFont.Assign(Font);
    Changed();
}

// Takes ownership of the setting and replaces an existing one for the same ID. Entries are sorted
// by the decimal text of the ID, not by its value, so 10 comes before 9. IndexOfAttributeColor
// searches with the same comparison, and the two have to change together.
void TDGEntityControl::AddAttributeColor(qint32 AttrID, std::unique_ptr<TAttrColorSetting> Setting)
{
    const QString key = QString::number(AttrID);
    auto it = std::lower_bound(m_AttributeColors.begin(), m_AttributeColors.end(), key,
                               [](const auto& entry, const QString& k) { return entry.first < k; });
    if (it != m_AttributeColors.end() && it->first == key)
        it->second = std::move(Setting);
    else
        m_AttributeColors.emplace(it, key, std::move(Setting));
}

int TDGEntityControl::IndexOfAttributeColor(qint32 AttrID) const
{
    const QString key = QString::number(AttrID);
    auto it = std::lower_bound(m_AttributeColors.begin(), m_AttributeColors.end(), key,
                               [](const auto& entry, const QString& k) { return entry.first < k; });
    return it != m_AttributeColors.end() && it->first == key ? int(it - m_AttributeColors.begin()) : -1;
}

// Null means the attribute has no colour. The pointer still belongs to the shape and dies when the
// entry is replaced, deleted or cleared.
TAttrColorSetting* TDGEntityControl::GetAttributeColor(qint32 AttrID) const
{
    const int i = IndexOfAttributeColor(AttrID);
    return i < 0 ? nullptr : m_AttributeColors[i].second.get();
}

TAttrColorSetting* TDGEntityControl::GetAttributeColorByIndex(int Index) const
{
    return m_AttributeColors.at(Index).second.get();
}

// Index must be a valid position, since it is not tested here. Later entries move down by one, so
// positions obtained earlier no longer hold.
void TDGEntityControl::DeleteAttributeColor(int Index)
{
    m_AttributeColors.erase(m_AttributeColors.begin() + Index);
}

void TDGEntityControl::ClearAttributeColors()
{
    m_AttributeColors.clear();
}

// Finds a font by the address of its source, not by its contents or zoom. That holds only within
// one painting, which is why PaintContent empties the list before it starts.
const TDGEntityControl::TPreparedFont& TDGEntityControl::PreparedFont(const TFont& Font, int Zoom)
{
    for (const TPreparedFont& f : m_PaintFonts)
        if (f.Source == &Font)
            return f;
    TFont scaled = Font;
    if (Faded())
        scaled.SetColor(GetFadedLineColor());
    const QFont font = DGQFont(scaled, Zoom);
    m_PaintFonts.push_back(
        TPreparedFont{&Font, font, ColorToQColor(scaled.Color()), QFontMetrics(font).ascent()});
    return m_PaintFonts.back();
}

void TDGEntityControl::PaintLineText(QPainter& Canvas, const TFont& Font, int Zoom, int X, int Y, int Bottom,
                                     const QString& Text)
{
    Q_UNUSED(Bottom);
    if (Text.isEmpty())
        return;
    const TPreparedFont& font = PreparedFont(Font, Zoom);
    // Setting a painter's font and pen is skipped while successive texts use the same prepared
    // font. Code that sets the font by another route must reset m_CurrentPaintFont, or the next
    // text would come out in the wrong font.
    if (m_CurrentPaintFont != &font) {
        Canvas.setFont(font.Font);
        Canvas.setPen(font.Color);
        m_CurrentPaintFont = &font;
    }
    // Single lines, left-aligned, clipped to the box: the plain text call is enough.
    Canvas.drawText(X, Y + font.Ascent, Text);
}

void TDGEntityControl::PaintIndicator(QPainter& Canvas, const QString& Key, bool IndexLine, int Zoom, int X,
                                      int Y, int Bottom)
{
    const QString text = IndicatorOf(Key, IndexLine);
    if (text.isEmpty())
        return;
    if (IndicatorBitmaps != 0 && !IndexLine) {
        // The text is compared to tell which mark IndicatorOf chose, with the combined one tested
        // first. Anything that matches neither of the first two is taken as a foreign key.
        QString name = text == PFIndicator   ? QStringLiteral("PF")
                       : text == PKIndicator ? QStringLiteral("PK")
                                             : QStringLiteral("FK");
        // Value 1 selects the first colour set and other non-zero values the second, by way of
        // names such as PK2.
        if (IndicatorBitmaps != 1)
            name += QLatin1Char('2');
        // The drawing follows the zoom: 16 units at 150 percent give 24 pixels.
        const int size = MulDiv(16, Zoom, 100);
        Canvas.drawImage(QRect(X, Y, size, size), IndicatorBitmap(name));
        return;
    }
    PaintLineText(Canvas, LineFont(Key), Zoom, X, Y, Bottom, text);
}

void TDGEntityControl::PaintContent(QPainter& Canvas, const TRect& Rect, int Zoom)
{
    m_PaintFonts.clear();
    // PreparedFont hands out references into this vector and m_CurrentPaintFont points at one, so
    // it must not reallocate while painting. At most three fonts get in, the general, PK and FK
    // ones, because the caption goes through UseTextFont.
    m_PaintFonts.reserve(4);
    m_CurrentPaintFont = nullptr;
    if (Notation == 1)
        PaintIDEF1X(Canvas, Rect, Zoom);
    else
        PaintRelational(Canvas, Rect, Zoom);
}

namespace {

// Stacks Count rows one pixel high instead of using a wide pen, so the thickness grows downwards
// from Y and does not straddle it.
void HorizontalRules(QPainter& Canvas, const QColor& Color, int Left, int Right, int Y, int Count)
{
    for (int i = 0; i < Count; ++i)
        Canvas.fillRect(QRect(Left, Y + i, Right - Left, 1), Color);
}

void FillLineColor(QPainter& Canvas, const QString& Key, int Left, int Right, int Y, int Height)
{
    // Reads the colour back from positions 3 to 10 of the key; eight x mean the line has no colour
    // of its own.
    const QString color = Key.mid(3, 8);
    if (color == QLatin1String("xxxxxxxx"))
        return;
    // Leaves one pixel free at the left and right edges.
    Canvas.fillRect(QRect(Left + 1, Y, Right - Left - 2, Height), ColorToQColor(color.toInt()));
}

} // namespace

// Draws the caption inside the box with the attribute and index sections below it. Positions are
// summed in unzoomed units and scaled only when used, so rounding does not build up from line to
// line.
void TDGEntityControl::PaintRelational(QPainter& Canvas, const TRect& Rect, int Zoom)
{
    auto px = [Zoom](int Units) { return MulDiv(Units, Zoom, 100); };
    const TPen pen = PaintPen(Zoom);
    const QColor lineColor = ColorToQColor(pen.Color());
    const int rules = EffectivePenWidth(pen);
    // Clip, font, pen and brush all change below; the matching restore at the end hands the
    // painter back as it came.
    TDGCanvas::SaveCanvasState(Canvas);
    DrawBoxShape(Canvas, pen, Rect, px(CornerRadius()), UseGradient && !Faded());
    Canvas.setClipRect(Rect.ToQRect(), Qt::IntersectClip);
    Canvas.setBrush(Qt::NoBrush);
    const int left = Rect.Left, top = Rect.Top, right = Rect.Right, bottom = Rect.Bottom;

    if (!KeyLines.isEmpty())
        HorizontalRules(Canvas, lineColor, left, right, top + px(CaptionHeight), rules);
    UseTextFont(Canvas, *this, NameFont, Zoom);
    // UseTextFont has just changed the painter's font without PreparedFont knowing, so the first
    // line must set its own again.
    m_CurrentPaintFont = nullptr;
    const int captionText = CaptionHeight - 6;
    Canvas.drawText(QRect(left + px(3), top + px(3), right - left - px(6), px(captionText + 3)),
                    Qt::AlignHCenter | Qt::AlignTop, CaptionText());

    // Marks in position 0 take the leftmost column and push the names right. In position 1 they
    // come after the references, so the names start at 0.
    const int indicatorX = (IndicatorPosition == 0 && IndicatorWidth > 0) ? IndicatorWidth : 0;
    // References start past whichever is wider, name plus type or index name, so they line up in
    // both sections. With marks 22, name 60, type 50 and index 40 they start at 22 + 110 = 132.
    const int refX = indicatorX + std::max(NameWidth + TypeWidth, IndexLineWidth);
    int y = CaptionHeight + CaptionSeparator + 3;
    for (int i = 0; i < KeyLines.size(); ++i) {
        const QString& key = KeyLines[i];
        const int h = LineHeight(key);
        const TFont& font = LineFont(key);
        // The fill includes the one-unit gap below the line, so neighbouring coloured lines join
        // up. It comes before the texts, which it would otherwise cover.
        FillLineColor(Canvas, key, left, right, top + px(y), px(h + 1));
        if (IndicatorPosition == 0 && IndicatorWidth > 0)
            PaintIndicator(Canvas, key, false, Zoom, left + px(3), top + px(y), bottom);
        PaintLineText(Canvas, font, Zoom, left + px(indicatorX + 3), top + px(y), bottom, LineName(i));
        PaintLineText(Canvas, font, Zoom, left + px(indicatorX + NameWidth + 3), top + px(y), bottom,
                      TypeTexts.value(i));
        PaintLineText(Canvas, font, Zoom, left + px(refX + 3), top + px(y), bottom, IndexRefTexts.value(i));
        if (IndicatorPosition == 1)
            PaintIndicator(Canvas, key, false, Zoom, left + px(refX + IndexRefWidth + 3), top + px(y),
                           bottom);
        y += h + 1;
    }
    // Starts again from the measured section height instead of the loop's last y, which lacks the
    // bottom margin of 3.
    y = CaptionHeight + CaptionSeparator + AttributesHeight;
    if (!IndexLines.isEmpty())
        HorizontalRules(Canvas, lineColor, left, right, top + px(y), rules);
    y += IndexSeparator + 3;
    for (int j = 0; j < IndexLines.size(); ++j) {
        const int h = LineHeight(QString());
        const int indicatorLeft = IndicatorPosition == 1 ? refX + IndexRefWidth : 0;
        PaintIndicator(Canvas, QString(), true, Zoom, left + px(indicatorLeft + 3), top + px(y), bottom);
        PaintLineText(Canvas, Font(), Zoom, left + px(indicatorX + 3), top + px(y), bottom,
                      IndexLines[j].mid(2));
        PaintLineText(Canvas, Font(), Zoom, left + px(refX + 3), top + px(y), bottom,
                      IndexRefTexts.value(KeyLines.size() + j));
        y += h + 1;
    }
    if (UseIndicatorLine && IndicatorWidth > 0) {
        // The rule runs along the inner side of the marks: after them in position 0, before them
        // in position 1.
        const int x = left + px(IndicatorPosition == 0 ? IndicatorWidth : refX + IndexRefWidth);
        Canvas.fillRect(QRect(x, top + px(CaptionHeight), 1, bottom - top - px(CaptionHeight)), lineColor);
    }
    TDGCanvas::RestoreCanvasState(Canvas);
}

// Draws the caption above the box and splits the attributes into primary key lines and the rest,
// with a rule between them.
void TDGEntityControl::PaintIDEF1X(QPainter& Canvas, const TRect& Rect, int Zoom)
{
    auto px = [Zoom](int Units) { return MulDiv(Units, Zoom, 100); };
    const TPen pen = PaintPen(Zoom);
    const QColor lineColor = ColorToQColor(pen.Color());
    const int rules = EffectivePenWidth(pen);
    TDGCanvas::SaveCanvasState(Canvas);
    const int left = Rect.Left, top = Rect.Top, right = Rect.Right, bottom = Rect.Bottom;
    const int captionText = CaptionHeight - 6;
    UseTextFont(Canvas, *this, NameFont, Zoom);
    m_CurrentPaintFont = nullptr;
    Canvas.setBrush(Qt::NoBrush);
    Canvas.drawText(QRect(left + px(3), top + px(3), right - left - px(9), px(captionText + 3)),
                    Qt::AlignLeft | Qt::AlignTop, CaptionText());
    // The box starts at CaptionHeight, since captionText is that height less 6. A caption with 20
    // units of text gives a start at 26.
    const TRect box{left, top + px(6 + captionText), right, bottom};
    Canvas.setBrush(PaintBrush().ToQBrush());
    // A dependent entity gets corners of 20 units, others square ones; the shape's own corner
    // radius plays no part in this notation.
    DrawBoxShape(Canvas, pen, box, IsDependent() ? px(20) : 0, UseGradient && !Faded());
    Canvas.setBrush(Qt::NoBrush);
    TRect inner;
    InsetRectForPen(box, pen, inner);
    Canvas.setClipRect(box.ToQRect(), Qt::IntersectClip);

    int y = 3;
    auto line = [&](int I) {
        const QString& key = KeyLines[I];
        const int h = LineHeight(key);
        FillLineColor(Canvas, key, inner.Left, inner.Right, inner.Top + px(y), px(h + 1));
        QString name = key.mid(11);
        // The suffix fits because Measure kept room for it in IndicatorWidth, and the type text
        // starts beyond that width.
        if (key[1] == QLatin1Char('F'))
            name += QStringLiteral(" (FK)");
        PaintLineText(Canvas, Font(), Zoom, inner.Left + px(3), inner.Top + px(y), bottom, name);
        PaintLineText(Canvas, Font(), Zoom, inner.Left + px(IndicatorWidth + NameWidth + 3),
                      inner.Top + px(y), bottom, TypeTexts.value(I));
        // Placed from the right edge, so the references stay there even when a long caption makes
        // the box wider than its columns.
        PaintLineText(Canvas, Font(), Zoom, inner.Right - px(IndexRefWidth) + px(3), inner.Top + px(y),
                      bottom, IndexRefTexts.value(I));
        if (IndicatorPosition == 1) {
            const QString text = IndicatorOf(key, false);
            const int w = Diagram->TextSize(Font(), text).width();
            PaintIndicator(Canvas, key, false, Zoom, inner.Right - px(w + 3), inner.Top + px(y), bottom);
        }
        y += h + 1;
    };
    // Two passes over the same list keep the attributes' own order within each half. KeyLines
    // itself is not reordered, so TypeTexts and IndexRefTexts still match by index.
    for (int i = 0; i < KeyLines.size(); ++i)
        if (KeyLines[i][0] == QLatin1Char('P'))
            line(i);
    // The rule's block takes 3 + 1 units; with the 3 at the top that makes 7, which equals
    // AttributesHeight's margin of 6 plus a CaptionSeparator of 1 for a one-unit pen.
    y += 3;
    Canvas.fillRect(QRect(inner.Left, inner.Top + px(y) - 1, inner.Right - inner.Left, 1), lineColor);
    y += 1;
    for (int i = 0; i < KeyLines.size(); ++i)
        if (KeyLines[i][0] != QLatin1Char('P'))
            line(i);

    y = CaptionSeparator + AttributesHeight;
    if (!IndexLines.isEmpty())
        HorizontalRules(Canvas, lineColor, inner.Left, inner.Right, inner.Top + px(y), rules);
    y += IndexSeparator + 3;
    for (int j = 0; j < IndexLines.size(); ++j) {
        PaintIndicator(Canvas, QString(), true, Zoom, inner.Left + px(3), inner.Top + px(y), bottom);
        PaintLineText(Canvas, Font(), Zoom, inner.Left + px(IndicatorWidth + 3), inner.Top + px(y), bottom,
                      IndexLines[j].mid(2));
        y += LineHeight(QString()) + 1;
    }
    TDGCanvas::RestoreCanvasState(Canvas);
}

// Removes hidden IDs and colours whose attribute the entity no longer has. Without an entity
// nothing is dropped, as every entry would then look stale.
void TDGEntityControl::DropStaleAttributeReferences()
{
    const TCRVEntity* entity = Entity();
    if (!entity)
        return;
    auto exists = [entity](qint32 ID) { return entity->Attributes.FindByID(ID) != nullptr; };
    // Runs backwards because deleting moves the later items down, and a forward loop would skip
    // one.
    for (int i = HiddenAttributes.Count() - 1; i >= 0; --i)
        if (!exists(HiddenAttributes.GetItem(i)))
            HiddenAttributes.Delete(i);
    for (int i = AttributeColorCount() - 1; i >= 0; --i)
        if (!exists(GetAttributeColorByIndex(i)->AttrID))
            DeleteAttributeColor(i);
}

// Clears out dead references first, so saving also alters the shape's own lists. The colour list
// is left out altogether when it is empty.
void TDGEntityControl::WriteXMLTags(QString& Text)
{
    TDGControl::WriteXMLTags(Text);
    DropStaleAttributeReferences();
    Text += HiddenAttributes.GetXML(QStringLiteral("HIDDENATTR"));
    if (AttributeColorCount() == 0)
        return;
    QString colors;
    for (const auto& entry : m_AttributeColors)
        colors +=
            MakeXMLBlock(QStringLiteral("ATTRC"),
                         MakeXMLElement(QStringLiteral("ATTRID"), QString::number(entry.second->AttrID)) +
                             MakeXMLElement(QStringLiteral("COLOR"), QString::number(entry.second->Color)));
    Text += MakeXMLBlock(QStringLiteral("ATTRCLIST"), colors);
}

// The inner block ends the inactive scope before OnChange is raised, so listeners meet the shape
// in its normal state with everything loaded.
void TDGEntityControl::ReadXMLTags(const QString& Text)
{
    {
        TDGInactiveScope inactive(this);
        TDGControl::ReadXMLTags(Text);
        // Fonts come from the diagram's preferences when it has them, and replace whatever the
        // base class has just read.
        if (const TCRVDisplayPreferences* preferences = PreferencesOf(Diagram)) {
            FontFromText(preferences->GetValue(QStringLiteral("EntAttrFont")), Font());
            FontFromText(preferences->GetValue(QStringLiteral("EntNameFont")), NameFont);
            FontFromText(preferences->GetValue(QStringLiteral("EntPKFont")), PKFont);
            FontFromText(preferences->GetValue(QStringLiteral("EntFKFont")), FKFont);
        }
        // Auto-sizing follows the application option and not the stored text, so this has to come
        // after the base class's reading.
        SetAutoSize(DiagramApplicationOptions().AutoSizeEntities);
        HiddenAttributes.SetCommaText(
            TrimXMLText(ElementContent(QStringLiteral("HIDDENATTR"), Text, QString())));
        // Old colours go before the list is read, so reading a shape again does not mix two sets.
        ClearAttributeColors();
        const QString list = ElementContent(QStringLiteral("ATTRCLIST"), Text, QString());
        int position = 0;
        for (;;) {
            const int before = position;
            QString entry;
            ExtractXMLElement(QStringLiteral("ATTRC"), position, list, entry, QString());
            // The extraction moves position past each block it finds; a position that stays put
            // means there are no more.
            if (position == before)
                break;
            auto setting = std::make_unique<TAttrColorSetting>();
            setting->AttrID =
                StrToIntStrict(ElementContent(QStringLiteral("ATTRID"), entry, QStringLiteral("0")));
            setting->Color =
                StrToIntStrict(ElementContent(QStringLiteral("COLOR"), entry, QStringLiteral("0")));
            // Copied out beforehand because the order in which arguments are evaluated is not
            // fixed, and the move could empty the pointer before its ID was read. If an ID occurs
            // twice in the list, the later colour wins.
            const qint32 id = setting->AttrID;
            AddAttributeColor(id, std::move(setting));
        }
    }
    if (OnChange)
        OnChange(this);
}

// ---- Subcategory shape

TDGSubCategoryControl::TDGSubCategoryControl(TDGCanvas* Diagram) : TDGControl(Diagram)
{
    InitSimpleShape(*this, "SUBCATC", 1, clBlack, true);
    SetAutoSize(true);
    Brush().SetStyle(bsClear);
}

void TDGSubCategoryControl::Changed()
{
    if (!Active)
        return;
    // The size is fixed at 30 by 40, so any other size is undone at the next change.
    SetBounds(Left, Top, 30, 40);
    TDGControl::Changed();
}

void TDGSubCategoryControl::PaintContent(QPainter& Canvas, const TRect& Rect, int Zoom)
{
    Q_UNUSED(Zoom);
    // The bottom 10 pixels are kept for the two lines. In a 30 by 40 rectangle the circle gets 29
    // by 29, since an outline covers one pixel more than its rectangle, and the lines run at rows
    // 34 and 39.
    Canvas.drawEllipse(QRect(Rect.Left, Rect.Top, Rect.Width() - 1, Rect.Height() - 10 - 1));
    Canvas.drawLine(Rect.Left, Rect.Bottom - 6, Rect.Right - 1, Rect.Bottom - 6);
    Canvas.drawLine(Rect.Left, Rect.Bottom - 1, Rect.Right - 1, Rect.Bottom - 1);
}

void TDGSubCategoryControl::ReadXMLTags(const QString& Text)
{
    TDGInactiveScope inactive(this);
    TDGControl::ReadXMLTags(Text);
}

// ---- Text area

TDGTextAreaControl::TDGTextAreaControl(TDGCanvas* Diagram) : TDGControl(Diagram)
{
    // Measured at the first change once shown, not here: measuring loads the fonts, which a run
    // that draws nothing does not need.
    TDGInactiveScope inactive(this);
    InitSimpleShape(*this, "TEXTC", 2, clRed, true);
    AcceptsConnectors = false;
    SetAutoSize(true);
    Brush().SetStyle(bsClear);
}

// Empty when the model object is not a text area, which the measuring below then treats like blank
// text.
QString TDGTextAreaControl::Text() const
{
    auto area = dynamic_cast<const TCRVTextArea*>(ModelObject());
    return area ? area->Text : QString();
}

void TDGTextAreaControl::SetAlignment(quint8 Value)
{
    SetAndInvalidate(m_Alignment, Value);
}

// Wrapping needs a width that the text does not set, so turning it on turns auto-sizing off.
// SetAutoSize keeps the other half of this rule.
void TDGTextAreaControl::SetWordWrap(bool Value)
{
    if (SetAndInvalidate(m_WordWrap, Value) && Value)
        SetAutoSize(false);
}

void TDGTextAreaControl::SetAutoSize(bool Value)
{
    // Writes the field directly: going through SetWordWrap would add an invalidation for a setting
    // that changes only as a side effect.
    if (Value)
        m_WordWrap = false;
    TDGControl::SetAutoSize(Value);
}

void TDGTextAreaControl::SetPadding(int Value)
{
    // Limited to 0 to 25, so 40 is stored as 25.
    Value = std::clamp(Value, 0, 25);
    if (m_Padding == Value)
        return;
    // Invalidated on both sides of the change, so that the appearance before it and after it are
    // both marked for repainting.
    Invalidate();
    m_Padding = Value;
    Invalidate();
}

QSize TDGTextAreaControl::MeasuredSize() const
{
    QString text = CanvasText(Text());
    // Blank text is measured as one space, so an auto-sized shape keeps the height of a line
    // instead of shrinking to its borders.
    if (TrimControl(text).isEmpty())
        text = QStringLiteral(" ");
    const QSize size = MeasureText(text, m_Alignment);
    const int epw = EffectivePenWidth(Pen());
    // Padding and pen count on both sides: text of 100 by 16 with padding 5 and an effective pen
    // of 2 gives 114 by 30.
    return QSize(size.width() + 2 * m_Padding + 2 * epw, size.height() + 2 * m_Padding + 2 * epw);
}

void TDGTextAreaControl::Changed()
{
    if (!Active)
        return;
    if (AutoSize()) {
        const QSize size = MeasuredSize();
        SetBounds(Left, Top, size.width(), size.height());
    }
    TDGControl::Changed();
}

void TDGTextAreaControl::PaintContent(QPainter& Canvas, const TRect& Rect, int Zoom)
{
    PaintFramedBox(Canvas, *this, Rect, Zoom, UseGradient && !Faded());
    const TPen pen = PaintPen(Zoom);
    TRect inner = Rect;
    // The painted pen is already at the zoom and is used as it is, while the padding is still in
    // units and has to be scaled.
    if (PenVisible(pen))
        inner = Inset(inner, pen.Width());
    if (m_Padding > 0)
        inner = Inset(inner, MulDiv(m_Padding, Zoom, 100));
    UseTextFont(Canvas, *this, Font(), Zoom);
    const int flags = AlignmentFlags(m_Alignment) | Qt::AlignTop | (m_WordWrap ? Qt::TextWordWrap : 0);
    Canvas.drawText(inner.ToQRect(), flags, CanvasText(Text()));
}

void TDGTextAreaControl::WriteXMLTags(QString& Text)
{
    TDGControl::WriteXMLTags(Text);
    Text += MakeXMLElement(QStringLiteral("ALIGNMENT"), QString::number(m_Alignment));
    Text += MakeXMLElement(QStringLiteral("WORDWRAP"), BoolToZeroOne(m_WordWrap));
    Text += MakeXMLElement(QStringLiteral("PADDING"), QString::number(m_Padding));
}

void TDGTextAreaControl::ReadXMLTags(const QString& Text)
{
    TDGInactiveScope inactive(this);
    TDGControl::ReadXMLTags(Text);
    m_Alignment =
        quint8(StrToIntStrict(ElementContent(QStringLiteral("ALIGNMENT"), Text, QStringLiteral("0"))));
    // Goes through the setter so that a stored wrap also switches auto-sizing off, after the base
    // class has read its own settings. A missing element counts as 0.
    SetWordWrap(ZeroOneToBool(ElementContent(QStringLiteral("WORDWRAP"), Text, QStringLiteral("0"))));
    // The setter's limits apply to loaded values as well.
    SetPadding(StrToIntStrict(ElementContent(QStringLiteral("PADDING"), Text, QStringLiteral("0"))));
}

// ---- Stamp

TDGStampControl::TDGStampControl(TDGCanvas* Diagram) : TDGControl(Diagram)
{
    // Measured as a text area is.
    TDGInactiveScope inactive(this);
    InitSimpleShape(*this, "STAMPC", 1, clBlack, false);
    AcceptsConnectors = false;
    SetAutoSize(true);
    Brush().SetStyle(bsSolid);
    Brush().SetColor(clWhite);
    SetCornerRadius(10);
}

void TDGStampControl::ReadXMLTags(const QString& Text)
{
    TDGInactiveScope inactive(this);
    TDGControl::ReadXMLTags(Text);
}

// Builds one label and value line per listed property, in the stamp's order. An item that matches
// no known name, or a diagram name on a canvas that is not a TCRVDiagram, still gives its label
// with an empty value. Without a stamp there are no lines.
QStringList TDGStampControl::Lines() const
{
    QStringList lines;
    auto stamp = dynamic_cast<const TCRVStamp*>(ModelObject());
    if (!stamp)
        return lines;
    auto diagram = dynamic_cast<const TCRVDiagram*>(Diagram);
    for (const QString& item : stamp->Properties) {
        QString value;
        if (item == QLatin1String("Project Name"))
            value = stamp->ProjectName;
        else if (item == QLatin1String("Created"))
            value = stamp->Created;
        else if (item == QLatin1String("Modified"))
            value = stamp->Modified;
        else if (item == QLatin1String("Author"))
            value = stamp->Author;
        else if (item == QLatin1String("Copyright"))
            value = stamp->CopyRight;
        else if (item == QLatin1String("Target DBMS"))
            value = stamp->DBMSName;
        else if (item == QLatin1String("Diagram Name") && diagram)
            value = diagram->Name();
        lines.append(item + QStringLiteral(": ") + value);
    }
    return lines;
}

// Adds up the steps PaintContent takes: 3 and 2 around the top rule, then for every line its
// height, 1 before the rule and 2 after it. Three lines of 14 with a pen of 1 give 1 + 3 + 2 + 3 *
// 17 + 1 + 3 = 61.
QSize TDGStampControl::MeasuredSize() const
{
    const QStringList lines = Lines();
    const int epw = EffectivePenWidth(Pen());
    const int lineHeight = Diagram->TextSize(Font(), QStringLiteral("W")).height();
    const int height = epw + 3 + 2 + int(lines.size()) * (lineHeight + 1 + 2) + epw + 3;
    const int width = Diagram->TextSize(Font(), lines.join(QLatin1Char('\n'))).width() + 6 + 2 * epw;
    return QSize(width, height);
}

void TDGStampControl::Changed()
{
    if (!Active)
        return;
    if (AutoSize()) {
        const QSize size = MeasuredSize();
        SetBounds(Left, Top, size.width(), size.height());
    }
    TDGControl::Changed();
}

void TDGStampControl::PaintContent(QPainter& Canvas, const TRect& Rect, int Zoom)
{
    auto px = [Zoom](int Units) { return MulDiv(Units, Zoom, 100); };
    const TPen pen = PaintPen(Zoom);
    DrawBoxShape(Canvas, pen, Rect, CornerRadius(), false);
    TRect inner;
    InsetRectForPen(Rect, pen, inner);
    const QColor lineColor = ColorToQColor(pen.Color());
    int y = inner.Top + px(3);
    Canvas.fillRect(QRect(inner.Left, y, inner.Width(), 1), lineColor);
    y += px(2);
    // Taken from the font at the zoomed size, so it is already in pixels and must not go through
    // px.
    const int lineHeight = QFontMetrics(DGQFont(Font(), Zoom)).height();
    UseTextFont(Canvas, *this, Font(), Zoom);
    for (const QString& line : Lines()) {
        // The very wide rectangle keeps a long line whole when the stamp is narrower than its
        // text.
        Canvas.drawText(QRect(inner.Left + px(3), y, 10000, lineHeight), Qt::AlignLeft | Qt::AlignTop, line);
        y += lineHeight + px(1);
        // A rule that would fall on or below the inner bottom edge is left out, as can happen when
        // the box is shorter than its lines.
        if (y < inner.Bottom)
            Canvas.fillRect(QRect(inner.Left, y, inner.Width(), 1), lineColor);
        y += px(2);
    }
}

// ---- Group box

TDGGroupBoxControl::TDGGroupBoxControl(TDGCanvas* Diagram) : TDGControl(Diagram)
{
    // Pen width 0 means no frame until one is set, as PenVisible then fails.
    InitSimpleShape(*this, "GROUPBOXC", 0, clBlack, true);
    AcceptsConnectors = false;
    Brush().SetStyle(bsSolid);
    Brush().SetColor(12632256);
    IsBackground = true;
    Width = 200;
    Height = 200;
}

QString TDGGroupBoxControl::Caption() const
{
    auto box = dynamic_cast<const TCRVGroupbox*>(ModelObject());
    return box ? box->ObjectCaption : QString();
}

void TDGGroupBoxControl::SetAlignment(quint8 Value)
{
    SetAndInvalidate(m_Alignment, Value);
}

void TDGGroupBoxControl::SetWordWrap(bool Value)
{
    SetAndInvalidate(m_WordWrap, Value);
}

void TDGGroupBoxControl::SetAlignmentType(quint8 Value)
{
    SetAndInvalidate(m_AlignmentType, Value);
}

void TDGGroupBoxControl::Changed()
{
    if (!Active)
        return;
    // Keeps at least 10 units each way, so a box of 4 by 200 becomes 10 by 200. The size does not
    // follow the caption.
    if (Width < 10 || Height < 10)
        SetBounds(Left, Top, std::max(Width, 10), std::max(Height, 10));
    TDGControl::Changed();
}

void TDGGroupBoxControl::PaintContent(QPainter& Canvas, const TRect& Rect, int Zoom)
{
    PaintFramedBox(Canvas, *this, Rect, Zoom, false);
    const TPen pen = PaintPen(Zoom);
    const TRect inner = PenVisible(pen) ? Inset(Rect, pen.Width()) : Rect;
    int flags = AlignmentFlags(m_Alignment) | (m_WordWrap ? Qt::TextWordWrap : 0);
    // Type 1 puts the caption at the bottom and on a single line; other types put it at the top,
    // where line breaks are kept.
    flags |= m_AlignmentType == 1 ? Qt::AlignBottom | Qt::TextSingleLine : Qt::AlignTop;
    UseTextFont(Canvas, *this, Font(), Zoom);
    Canvas.drawText(inner.ToQRect(), flags, CanvasText(Caption()));
}

// Moves the box together with the controls lying wholly within it. Touching an edge counts as
// within, while one that sticks out by a single unit stays behind.
void TDGGroupBoxControl::MoveBy(int DX, int DY)
{
    if (DX == 0 && DY == 0)
        return;
    // The contents are gathered before the box moves, because the test needs its old bounds.
    // Selected controls are left out, as their move belongs to the selection.
    std::vector<TDGControl*> inside;
    const TRect bounds = GetBoundsRect();
    for (int i = 0; i < Diagram->ControlCount(); ++i) {
        TDGControl* c = Diagram->GetControl(i);
        if (c == this || Diagram->Selection->Contains(c))
            continue;
        const TRect r = c->GetBoundsRect();
        if (r.Left >= bounds.Left && r.Top >= bounds.Top && r.Right <= bounds.Right &&
            r.Bottom <= bounds.Bottom)
            inside.push_back(c);
    }
    TDGControl::MoveBy(DX, DY);
    for (TDGControl* c : inside) {
        c->MoveBy(DX, DY);
        c->Changed();
        // Nothing else moves their connectors: only the selection's are re-routed after a move.
        c->UpdateConnectors();
    }
}

void TDGGroupBoxControl::WriteXMLTags(QString& Text)
{
    TDGControl::WriteXMLTags(Text);
    Text += MakeXMLElement(QStringLiteral("ALIGNMENT"), QString::number(m_Alignment));
    Text += MakeXMLElement(QStringLiteral("ALIGNMENTTYPE"), QString::number(m_AlignmentType));
}

void TDGGroupBoxControl::ReadXMLTags(const QString& Text)
{
    TDGInactiveScope inactive(this);
    TDGControl::ReadXMLTags(Text);
    // The fields are set directly, without the setters' invalidation, and a missing element gives
    // 0: left-aligned here, and a caption at the top for the type below.
    m_Alignment =
        quint8(StrToIntStrict(ElementContent(QStringLiteral("ALIGNMENT"), Text, QStringLiteral("0"))));
    m_AlignmentType =
        quint8(StrToIntStrict(ElementContent(QStringLiteral("ALIGNMENTTYPE"), Text, QStringLiteral("0"))));
}
