/*
 * Checks that diagram shapes and relationship connectors turn model data and display settings into
 * the expected sizes, text lines, symbols, XML and pixels. Each test builds a ShapeScene, fills
 * its model, places objects with Show and reads the fields of the resulting shape. A test that
 * later alters a shape or a setting calls Changed(), or one of the Apply methods, before it reads
 * the rebuilt lists and sizes. Text is measured on the same diagram instead of being written as
 * numbers, so the expected sizes do not depend on the fonts of one machine.
 */
#include "DiagramTestSupport.h"

#include "diagram/dgConnectors.h"
#include "diagram/dgcontrols.h"
#include "diagram/zDiagrams.h"

#include <QDir>

#include <gtest/gtest.h>

using namespace DiagramTest;

namespace {

// One model, one diagram list and its main diagram, wired together for a single test. Members are
// destroyed in reverse order, so List goes before the Model whose dictionary it points to; Model
// has to stay declared first.
struct ShapeScene
{
    ModelFixture Model;
    TCRVDiagrams List;
    TCRVDiagram* D;
    ShapeScene()
    {
        List.DataDictionary = &Model.Dictionary;
        D = List.AddMainDiagram();
        // With the grid off and a white background, the pixel checks can take 0xFFFFFF to mean
        // that nothing was drawn at that spot.
        D->SetShowGrid(false);
        D->SetBackgroundColor(0xFFFFFF);
    }
    // Returns the new shape as a T, or null when the list made none or one of another class. Only
    // a TDGControl is moved to Left and Top and recalculated through Changed(); for a connector
    // both numbers are ignored, so callers pass 0, 0.
    template <class T> T* Show(TCRVNamedObject* Object, int Left, int Top)
    {
        T* c = dynamic_cast<T*>(List.AddObjectToDiagram(Object, D));
        if (auto control = dynamic_cast<TDGControl*>(c)) {
            control->Left = Left;
            control->Top = Top;
            control->Changed();
        }
        return c;
    }
    QImage Paint(int Zoom = 100, QSize Size = QSize(600, 400)) { return Render(*D, Size, Zoom); }
    int W(const TFont& Font, const QString& Text) const { return D->TextSize(Font, Text).width(); }
    int H(const TFont& Font) const { return D->TextSize(Font, "W").height(); }
};

} // namespace

// ---- Entity shape

TEST(DiagramEntity, EmptyEntityIsAsLargeAsItsCaption)
{
    ShapeScene s;
    TCRVEntity* e = s.Model.Entity("CUSTOMER");
    auto* shape = s.Show<TDGEntityControl>(e, 50, 50);
    ASSERT_NE(shape, nullptr);
    // The pen counts on both sides, and the text gets 6 more across and 9 more down: a caption
    // measuring 70 by 14 gives a shape of 78 by 25. Without attributes nothing below the caption
    // adds height.
    const int pen = 1;
    EXPECT_EQ(shape->Width, s.W(shape->NameFont, "CUSTOMER") + 6 + 2 * pen);
    EXPECT_EQ(shape->Height, s.H(shape->NameFont) + 9 + 2 * pen);
    EXPECT_TRUE(shape->KeyLines.isEmpty());
}

TEST(DiagramEntity, LineKeysAndIndicators)
{
    ShapeScene s;
    TCRVEntity* parent = s.Model.Entity("ORDERS");
    s.Model.Attribute(parent, "ORDER_ID", true);
    TCRVEntity* e = s.Model.Entity("ORDER_LINE");
    TCRVAttribute* id = s.Model.Attribute(e, "ORDER_ID", true);
    TCRVAttribute* qty = s.Model.Attribute(e, "QTY", false, "NUMERIC");
    qty->SetNotNull(true);
    TCRVAttribute* note = s.Model.Attribute(e, "NOTE", false, "VARCHAR");
    TCRVRelationship* r = s.Model.Relationship(parent, e, 0, 1);
    // This pair makes ORDER_ID of the child a foreign key as well as a key, which puts the F
    // beside the P in its line.
    r->AddPair(1, id->ID());
    auto* shape = s.Show<TDGEntityControl>(e, 50, 50);
    ASSERT_EQ(shape->KeyLines.size(), 3);
    // A line packs fixed columns ahead of the name: P for a key, F for a foreign key, R for not
    // null, then eight characters of colour, all x when none is set. IndicatorOf takes such a line
    // as input, so a change to the columns affects it too.
    EXPECT_EQ(shape->KeyLines[0], "PF xxxxxxxxORDER_ID");
    EXPECT_EQ(shape->KeyLines[1], "  RxxxxxxxxQTY");
    EXPECT_EQ(shape->KeyLines[2], "   xxxxxxxxNOTE");
    auto color = std::make_unique<TAttrColorSetting>();
    color->AttrID = note->ID();
    color->Color = 255;
    shape->AddAttributeColor(note->ID(), std::move(color));
    shape->Changed();
    // The colour is written in decimal and padded to eight digits: 255 becomes 00000255, and the
    // name still starts at the twelfth character.
    EXPECT_EQ(shape->KeyLines[2], "   00000255NOTE");

    // ORDER_ID is both key and foreign key, so one line can yield all four answers. With both
    // flags on, each kind shrinks to one letter, PF; with a single flag on, the text is the full
    // PK or FK.
    const struct
    {
        bool PK, FK;
        const char* Expected;
    } cases[] = {{true, true, "PF"}, {true, false, "PK"}, {false, true, "FK"}, {false, false, ""}};
    for (const auto& c : cases) {
        shape->ShowPKIndicator = c.PK;
        shape->ShowFKIndicator = c.FK;
        EXPECT_EQ(shape->IndicatorOf(shape->KeyLines[0], false), QLatin1String(c.Expected)) << c.PK << c.FK;
    }

    // ORDER_ID is the one key among three attributes, so level 1 leaves one line. TypeTexts runs
    // parallel to KeyLines: index 0 is ORDER_ID, and index 1 is QTY once level 0 lists the others
    // again. With VisibleAttributes at 3, the NUMERIC given in the model comes out in lower case.
    s.D->VisibleAttributes = 1;
    s.D->DisplayLevel = 1;
    s.D->ApplyDisplaySettingsToControls();
    EXPECT_EQ(shape->KeyLines.size(), 1) << "keys only";
    EXPECT_EQ(shape->TypeTexts[0], "INTEGER");
    s.D->DisplayLevel = 0;
    s.D->VisibleAttributes = 3;
    s.D->ApplyDisplaySettingsToControls();
    EXPECT_EQ(shape->TypeTexts[1], "numeric");
}

TEST(DiagramEntity, DisplayLevelThreeShowsTheCaptionOnly)
{
    ShapeScene s;
    TCRVEntity* e = s.Model.Entity("T");
    TCRVAttribute* a = s.Model.Attribute(e, "A", true);
    s.Model.Index(e, "IX_A", {a});
    // Set before Show, so the shape is built with these values. The entity has an attribute and an
    // index, hence the empty lists are the work of level 3, which also overrules IndexesToDisplay.
    s.D->DisplayLevel = 3;
    s.D->IndexesToDisplay = 1;
    auto* shape = s.Show<TDGEntityControl>(e, 10, 10);
    EXPECT_TRUE(shape->KeyLines.isEmpty());
    EXPECT_TRUE(shape->IndexLines.isEmpty());
    EXPECT_EQ(shape->Height, s.H(shape->NameFont) + 9 + 2);
}

TEST(DiagramEntity, NonKeyIndexesAreNumberedInTheShortenedList)
{
    ShapeScene s;
    TCRVEntity* e = s.Model.Entity("T");
    TCRVAttribute* id = s.Model.Attribute(e, "ID", true);
    TCRVAttribute* code = s.Model.Attribute(e, "CODE");
    TCRVAttribute* name = s.Model.Attribute(e, "NAME");
    // The last argument, 1, marks this as the index of the key, the one that the shortened list
    // leaves out.
    s.Model.Index(e, "PK_T", {id}, 1);
    s.Model.Index(e, "IX_CODE", {code});
    s.Model.Index(e, "IX_BOTH", {code, name});
    s.D->IndexesToDisplay = 2;
    s.D->ShowIndexIndicator = true;
    auto* shape = s.Show<TDGEntityControl>(e, 10, 10);
    EXPECT_EQ(shape->IndexLines, QStringList({"IXIX_CODE", "IXIX_BOTH"}));
    // The three attributes come first, then the listed indexes. CODE is in both indexes and gets
    // <i1,2>, NAME is only in the second, and ID is only in PK_T, which is not listed, so its text
    // stays empty.
    EXPECT_EQ(shape->IndexRefTexts, QStringList({"", "<i1,2>", "<i2>", "<i1>", "<i2>"}));
    s.D->IndexesToDisplay = 1;
    s.D->ApplyDisplaySettingsToControls();
    EXPECT_EQ(shape->IndexLines.size(), 3);
    // With all three listed, PK_T is counted too and takes number 1. The numbers follow the list
    // in view, not a fixed number kept with each index.
    EXPECT_EQ(shape->IndexRefTexts[0], "<i1>");
}

TEST(DiagramEntity, BitmapsMakeLinesAtLeastSixteenHigh)
{
    ShapeScene s;
    TCRVEntity* e = s.Model.Entity("T");
    s.Model.Attribute(e, "ID", true);
    s.Model.Attribute(e, "B");
    auto* shape = s.Show<TDGEntityControl>(e, 10, 10);
    // Text alone has to need less than 16 here; otherwise the minimum that the bitmaps bring could
    // not show up as a change in height.
    EXPECT_LT(shape->LineHeight(shape->KeyLines[1]), 16);
    const int before = shape->Height;
    s.List.DisplayPreferences->SetValue("IndicatorBitmaps", "1");
    s.List.ApplyDisplayPreferences();
    EXPECT_EQ(shape->LineHeight(shape->KeyLines[1]), 16);
    EXPECT_GT(shape->Height, before);
    // Each of the two lines takes 17, the 16 of the bitmap plus 1. With a caption height of 14 the
    // total is 14 + 1 + 34 + 6 + 3 + 2 = 60.
    EXPECT_EQ(shape->Height, shape->CaptionHeight + 1 + 2 * 17 + 6 + 3 + 2);
    EXPECT_EQ(shape->IndicatorWidth, 16 + 6);
}

TEST(DiagramEntity, HiddenAttributesAndStaleReferences)
{
    ShapeScene s;
    TCRVEntity* e = s.Model.Entity("T");
    s.Model.Attribute(e, "ID", true);
    TCRVAttribute* secret = s.Model.Attribute(e, "SECRET");
    auto* shape = s.Show<TDGEntityControl>(e, 10, 10);
    shape->HiddenAttributes.Add(secret->ID());
    // Neither 99 nor the 77 below belongs to an attribute of this entity. Such leftovers must not
    // disturb the list of lines, and they are dropped when the element is written.
    shape->HiddenAttributes.Add(99);
    auto stale = std::make_unique<TAttrColorSetting>();
    stale->AttrID = 77;
    shape->AddAttributeColor(77, std::move(stale));
    shape->Changed();
    EXPECT_EQ(shape->KeyLines.size(), 1);
    int asked = 0;
    // The handler can hide more but is not asked about SECRET, which the shape already hides. It
    // is called once, for ID, and hides that too. Its answer is not stored in the shape: the
    // element below still lists SECRET alone.
    s.D->OnQueryAttributeHidden = [&](TCRVDiagram*, TCRVAttribute* A, bool& Hidden) {
        ++asked;
        Hidden = A->Name() == "ID";
    };
    shape->Changed();
    EXPECT_EQ(asked, 1) << "only attributes not hidden by the shape are asked about";
    EXPECT_TRUE(shape->KeyLines.isEmpty());

    QString element;
    shape->GetXMLElement(element);
    EXPECT_TRUE(element.contains(QStringLiteral("\r\n<HIDDENATTR>%1\r\n</HIDDENATTR>").arg(secret->ID())))
        << qPrintable(element);
    EXPECT_FALSE(element.contains("ATTRCLIST")) << "the only colour named a missing attribute";
}

TEST(DiagramEntity, ElementRoundTrip)
{
    ShapeScene s;
    TCRVEntity* e = s.Model.Entity("T");
    s.Model.Attribute(e, "ID", true);
    TCRVAttribute* b = s.Model.Attribute(e, "B");
    TCRVAttribute* c = s.Model.Attribute(e, "C");
    auto* shape = s.Show<TDGEntityControl>(e, 10, 10);
    shape->HiddenAttributes.Add(c->ID());
    auto color = std::make_unique<TAttrColorSetting>();
    color->AttrID = b->ID();
    color->Color = 0x00FF00;
    shape->AddAttributeColor(b->ID(), std::move(color));
    shape->Changed();
    QString element;
    shape->GetXMLElement(element);
    // Colours are stored in decimal, so 0x00FF00 is written as 65280.
    EXPECT_TRUE(element.contains(
        QStringLiteral(
            "\r\n<ATTRCLIST>\r\n<ATTRC>\r\n<ATTRID>%1</ATTRID>\r\n<COLOR>65280</COLOR>\r\n</ATTRC>")
            .arg(b->ID())));

    TCRVDiagram* other = s.List.AddDiagram();
    auto* copy = dynamic_cast<TDGEntityControl*>(s.List.CopyControlToDiagram(shape, other));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->HiddenAttributes.GetCommaText(), QString::number(c->ID()));
    ASSERT_NE(copy->GetAttributeColor(b->ID()), nullptr);
    EXPECT_EQ(copy->GetAttributeColor(b->ID())->Color, 0x00FF00);
    QString again;
    copy->GetXMLElement(again);
    // Comparing the whole text covers every property the element holds, not just the two checked
    // above. The diagram number is the one difference allowed, so the 2 of the copy is turned back
    // into 1 first.
    EXPECT_EQ(again.replace("<DIAGRAMID>2</DIAGRAMID>", "<DIAGRAMID>1</DIAGRAMID>"), element);
}

TEST(DiagramEntity, PaintsBothNotations)
{
    ShapeScene s;
    TCRVEntity* parent = s.Model.Entity("CUSTOMER");
    s.Model.Attribute(parent, "CUSTOMER_ID", true);
    s.Model.Attribute(parent, "NAME", false, "VARCHAR");
    TCRVEntity* child = s.Model.Entity("ORDERS");
    TCRVAttribute* note = s.Model.Attribute(child, "NOTE", false, "VARCHAR");
    TCRVAttribute* id = s.Model.Attribute(child, "ORDER_ID", true);
    TCRVAttribute* fk = s.Model.Attribute(child, "CUSTOMER_ID", true);
    TCRVRelationship* r = s.Model.Relationship(parent, child, 0, 0, "places");
    r->AddPair(1, fk->ID());
    Q_UNUSED(note);
    Q_UNUSED(id);
    s.D->VisibleAttributes = 1;
    s.D->CaptionStyle = 2;
    auto* p = s.Show<TDGEntityControl>(parent, 40, 40);
    auto* c = s.Show<TDGEntityControl>(child, 340, 60);
    s.Show<TDGRelationshipConnector>(r, 0, 0);
    s.D->RefreshAllObjects();

    for (int notation : {0, 1}) {
        s.D->Notation = quint8(notation);
        s.D->ApplyDisplaySettingsToControls();
        for (int zoom : {100, 50}) {
            const QImage image = s.Paint(zoom);
            SaveImage(image, QStringLiteral("entities_n%1_z%2.png").arg(notation).arg(zoom));
            // Shapes keep unscaled coordinates and at() turns one into an image pixel: Left 340 is
            // sampled at 170 for zoom 50. An offset added outside the call, such as - 2, is in
            // image pixels at either zoom.
            auto at = [zoom](int v) { return MulDiv(v, zoom, 100); };
            // The outline lies on the bounds: left edge and right edge, inside the shadow.
            const int midY = at(c->Top + c->Height * 3 / 4);
            // GetRight() lies one past the last column, so the right edge is sampled at GetRight()
            // - 1. Three quarters down keeps clear of the middle height, where a connector can
            // meet the side of a shape.
            EXPECT_EQ(Pixel(image, at(c->Left), midY), 0x000000u) << notation << "@" << zoom;
            EXPECT_EQ(Pixel(image, at(c->Left) - 2, midY), 0xFFFFFFu) << notation << "@" << zoom;
            EXPECT_EQ(Pixel(image, at(c->GetRight()) - 1, midY), 0x000000u) << notation << "@" << zoom;
            if (notation == 1) {
                // No shadow in IDEF1X, and the caption stands above the box.
                EXPECT_EQ(Pixel(image, at(c->GetRight()) + 2, midY), 0xFFFFFFu);
                EXPECT_EQ(Pixel(image, at(c->Left + c->Width / 2), at(c->Top + 1)), 0xFFFFFFu);
            } else {
                EXPECT_NE(Pixel(image, at(c->GetRight()) + 1, midY), 0xFFFFFFu) << "shadow";
                EXPECT_EQ(Pixel(image, at(c->Left + c->Width / 2), at(c->Top)), 0x000000u) << "box top";
            }
        }
    }
    // IDEF1X: a non-key attribute that precedes the keys is listed below the dividing line, and
    // the dependent entity gets rounded corners.
    EXPECT_TRUE(c->IsDependent());
    EXPECT_FALSE(p->IsDependent());
    // Notation is still 1 from the last pass of the loop. The same bottom left pixel is then read
    // on both entities, so the only thing that can turn it white is the rounding of the dependent
    // one.
    const QImage image = s.Paint(100);
    EXPECT_EQ(Pixel(image, c->Left, c->GetBottom() - 1), 0xFFFFFFu) << "rounded corner";
    EXPECT_EQ(Pixel(image, p->Left, p->GetBottom() - 1), 0x000000u) << "square corner";
}

// ---- Other shapes

TEST(DiagramShapes, SubcategoryIsAlwaysThirtyByForty)
{
    ShapeScene s;
    auto* sub = s.Show<TDGSubCategoryControl>(s.Model.Add<TCRVSubCategory>("S"), 10, 10);
    EXPECT_EQ(sub->Width, 30);
    EXPECT_EQ(sub->Height, 40);
    // ReadXMLTags stores W and H unchecked, so 80 by 90 lasts until the next Changed() restores
    // the fixed size. Code that relies on the size after reading has to call Changed() first.
    sub->ReadXMLTags(MakeXMLElement("W", "80") + MakeXMLElement("H", "90"));
    EXPECT_EQ(sub->Width, 80) << "read as written";
    sub->Changed();
    EXPECT_EQ(sub->Width, 30);
    EXPECT_EQ(sub->Height, 40);
}

TEST(DiagramShapes, TextAreaSizeWrapAndPadding)
{
    ShapeScene s;
    auto* model = s.Model.Add<TCRVTextArea>("Note");
    model->Text = "Hello\r\nworld";
    auto* area = s.Show<TDGTextAreaControl>(model, 10, 10);
    const int pen = EffectivePenWidth(area->Pen());
    // The CRLF in the model counts as a single line break, giving two lines of text. Padding is
    // still 0 here, so only the pen is added.
    EXPECT_EQ(area->Width, s.W(area->Font(), "Hello\nworld") + 2 * pen);
    EXPECT_EQ(area->Height, 2 * s.H(area->Font()) + 2 * pen);

    // Padding is clamped to 0 through 25. The order of the rows matters: 7 comes last and is still
    // in force when the width below grows by 14, 7 on each side.
    const std::pair<int, int> paddings[] = {{40, 25}, {-3, 0}, {7, 7}};
    for (const auto& [given, stored] : paddings) {
        area->SetPadding(given);
        EXPECT_EQ(area->Padding(), stored);
    }
    area->Changed();
    EXPECT_EQ(area->Width, s.W(area->Font(), "Hello\nworld") + 14 + 2 * pen);

    // AutoSize and WordWrap exclude each other, and switching one on turns the other off. That
    // decides what Changed() does with the width: it keeps 40 under word wrap and fits the text
    // again under AutoSize.
    area->SetWordWrap(true);
    EXPECT_FALSE(area->AutoSize());
    area->SetBounds(10, 10, 40, 200);
    area->Changed();
    EXPECT_EQ(area->Width, 40) << "word wrap keeps the size the user gave";
    area->SetAutoSize(true);
    EXPECT_FALSE(area->WordWrap());
    area->Changed();
    EXPECT_GT(area->Width, 40);

    QString element;
    area->GetXMLElement(element);
    EXPECT_TRUE(element.endsWith(
        "\r\n<ALIGNMENT>2</ALIGNMENT>\r\n<WORDWRAP>0</WORDWRAP>\r\n<PADDING>7</PADDING>\r\n</TEXTC>"));
    // Reading keeps the same rules as the setters: WORDWRAP 1 clears AutoSize and 99 is cut to 25.
    // ALIGNMENT is left out and becomes 0, although the element just written held 2, so a missing
    // tag resets the value.
    area->ReadXMLTags(MakeXMLElement("WORDWRAP", "1") + MakeXMLElement("PADDING", "99"));
    EXPECT_TRUE(area->WordWrap());
    EXPECT_FALSE(area->AutoSize());
    EXPECT_EQ(area->Padding(), 25);
    EXPECT_EQ(area->Alignment(), 0);
}

TEST(DiagramShapes, StampShowsItsDiagramName)
{
    ShapeScene s;
    auto* stamp = s.Model.Add<TCRVStamp>("Stamp1");
    stamp->Properties = QStringList({"Project Name", "Diagram Name", "Other"});
    stamp->ProjectName = "Sales";
    auto* onMain = s.Show<TDGStampControl>(stamp, 10, 10);
    TCRVDiagram* second = s.List.AddDiagram();
    // One model stamp now has a shape on each diagram, and Diagram Name is filled in from the
    // diagram that the shape is on. Other has no value to show and keeps its label, so the number
    // of lines stays that of Properties.
    auto* onSecond = dynamic_cast<TDGStampControl*>(s.List.AddObjectToDiagram(stamp, second));
    EXPECT_EQ(onMain->Lines(), QStringList({"Project Name: Sales", "Diagram Name: Main Diagram", "Other: "}));
    EXPECT_EQ(onSecond->Lines()[1], "Diagram Name: Diagram_1");
    const int pen = 1, h = s.H(onMain->Font());
    // Each line takes the font height plus 3. With a font height of 14 the stamp is 1 + 5 + 51 + 1
    // + 3 = 61 high.
    EXPECT_EQ(onMain->Height, pen + 5 + 3 * (h + 3) + pen + 3);
    EXPECT_EQ(onMain->Width, s.W(onMain->Font(), onMain->Lines().join('\n')) + 6 + 2 * pen);
    SaveImage(s.Paint(), "stamp.png");
}

TEST(DiagramShapes, GroupBoxCarriesWhatLiesInside)
{
    ShapeScene s;
    auto* box = s.Show<TDGGroupBoxControl>(s.Model.Add<TCRVGroupbox>("G"), 100, 100);
    ASSERT_TRUE(box->IsBackground);
    TCRVEntity* e1 = s.Model.Entity("INSIDE");
    TCRVEntity* e2 = s.Model.Entity("ACROSS");
    TCRVEntity* e3 = s.Model.Entity("CHOSEN");
    auto* inside = s.Show<TDGEntityControl>(e1, 110, 110);
    auto* across = s.Show<TDGEntityControl>(e2, 250, 110);
    auto* chosen = s.Show<TDGEntityControl>(e3, 110, 200);
    TDGConnector* k = Connect(*s.D, inside, across);
    s.D->Selection->Add(box);
    s.D->Selection->Add(chosen);
    // INSIDE is not selected but lies within the box, so it goes from 110 to 130 with it. CHOSEN
    // is both selected and enclosed; moved for each reason it would end at 150. ACROSS reaches
    // past the edge of the box and keeps its place.
    s.D->Selection->MoveBy(20, 10);
    EXPECT_EQ(box->Left, 120);
    EXPECT_EQ(inside->Left, 130) << "carried along";
    EXPECT_EQ(across->Left, 250) << "sticks out: stays";
    EXPECT_EQ(chosen->Left, 130) << "selected: moves once, with the selection";
    EXPECT_EQ(k->Points[0].Y, inside->Top + inside->Height / 2) << "the carried control's connectors follow";
    // A width of 4 is below the minimum, and Changed() raises it to 10.
    box->SetBounds(100, 100, 4, 300);
    box->Changed();
    EXPECT_EQ(box->Width, 10);
}

// ---- Relationship connectors

TEST(DiagramShapes, RelationshipSymbolsPerNotation)
{
    // Symbols are bit flags, so one end can hold two. In notation 0 the From end is one or zero,
    // depending on Mandatory. In notation 1 it is a diamond only for Type 1 with an optional
    // parent, and the cardinality shows as a label instead: 1 gives P, 2 gives Z, 3 gives 1.
    // Cardinality 4 leaves the To end bare in both.
    struct Case
    {
        quint8 Type, Cardinality;
        bool Mandatory;
        quint8 Notation, From, To;
        const char* Label;
    } cases[] = {
        {1, 0, false, 0, TDGRelationshipConnector::esZero,
         TDGRelationshipConnector::esMany | TDGRelationshipConnector::esZero, ""},
        {1, 0, false, 1, TDGRelationshipConnector::esDiamond, TDGRelationshipConnector::esDot, ""},
        {0, 1, true, 0, TDGRelationshipConnector::esOne,
         TDGRelationshipConnector::esMany | TDGRelationshipConnector::esOne, ""},
        {0, 1, true, 1, 0, TDGRelationshipConnector::esDot, "P"},
        {0, 2, false, 1, 0, TDGRelationshipConnector::esDot, "Z"},
        {1, 3, true, 1, 0, TDGRelationshipConnector::esDot, "1"},
        {0, 3, false, 0, TDGRelationshipConnector::esZero, TDGRelationshipConnector::esOne, ""},
        {0, 4, false, 0, TDGRelationshipConnector::esZero, 0, ""},
        {1, 4, false, 1, TDGRelationshipConnector::esDiamond, 0, ""},
    };
    for (const Case& c : cases) {
        // A new scene for each row keeps the entities and the notation of one case out of the
        // next.
        ShapeScene s;
        TCRVEntity* a = s.Model.Entity("A");
        TCRVEntity* b = s.Model.Entity("B");
        TCRVRelationship* r = s.Model.Relationship(a, b, c.Type, c.Cardinality);
        r->MandatoryParent = c.Mandatory;
        s.D->Notation = c.Notation;
        s.Show<TDGEntityControl>(a, 10, 10);
        s.Show<TDGEntityControl>(b, 300, 10);
        auto* k = s.Show<TDGRelationshipConnector>(r, 0, 0);
        k->Changed();
        EXPECT_EQ(k->FromSymbols, c.From)
            << int(c.Type) << "/" << int(c.Cardinality) << " n" << int(c.Notation);
        EXPECT_EQ(k->ToSymbols, c.To) << int(c.Type) << "/" << int(c.Cardinality) << " n" << int(c.Notation);
        EXPECT_EQ(k->EndCaption, QLatin1String(c.Label));
        // The dashes depend on Type alone; rows of both notations confirm it.
        EXPECT_EQ(k->Pen().Style(), c.Type == 1 ? psDash : psSolid);
    }
}

TEST(DiagramShapes, RelationshipCaptionsAndEnds)
{
    ShapeScene s;
    TCRVEntity* a = s.Model.Entity("A");
    TCRVEntity* b = s.Model.Entity("B");
    TCRVRelationship* r = s.Model.Relationship(a, b, 0, 0, "owns");
    r->ParentPhrase = "has";
    r->ChildPhrase = "belongs to";
    s.Show<TDGEntityControl>(a, 10, 10);
    auto* k = s.Show<TDGRelationshipConnector>(r, 0, 0);
    EXPECT_NE(k->FromControl(), nullptr);
    EXPECT_EQ(k->ToControl(), nullptr) << "the child is not on the diagram";
    s.Show<TDGEntityControl>(b, 300, 10);
    TCRVRelationship* r2 = s.Model.Relationship(a, b, 2, 0, "sub");
    auto* k2 = s.Show<TDGRelationshipConnector>(r2, 0, 0);
    // The 8 is set by hand. Changed() works out the symbols of the other relationship types, so it
    // would be lost here if type 2 were not left alone.
    k2->FromSymbols = 8;
    k2->Changed();
    EXPECT_EQ(k2->FromSymbols, 8) << "subcategory relationships keep their symbols";

    // The first connector was made while B had no shape. Deleting it and showing the relationship
    // again gives one made with both entities present, and k must point to the new one from here
    // on.
    k->Delete();
    k = s.Show<TDGRelationshipConnector>(r, 0, 0);
    const std::tuple<quint8, const char*, const char*, const char*> styles[] = {
        {0, "", "", ""}, {1, "has", "belongs to", ""}, {2, "", "", "owns"}};
    // Style 1 puts the phrases at the ends, parent first, and style 2 puts the name in the middle.
    // The loop reuses k, so each style also has to clear the captions left by the one before.
    for (const auto& [style, first, last, middle] : styles) {
        k->SetCaptionStyle(style);
        k->Changed();
        EXPECT_EQ(k->FirstCaption, QLatin1String(first));
        EXPECT_EQ(k->LastCaption, QLatin1String(last));
        EXPECT_EQ(k->MiddleCaption, QLatin1String(middle));
    }
    k->ReadXMLTags(MakeXMLElement("FONT", "Courier,20,,0,clRed,0"));
    EXPECT_EQ(k->Font().Name(), "Arial") << "the caption font of the preferences replaces the file's";
    EXPECT_EQ(k->Font().Size(), 8);
}
