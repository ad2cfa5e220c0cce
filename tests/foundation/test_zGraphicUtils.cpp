/*
 * Pins down exact results of the number, colour, text and drawing helpers, often as tables of
 * input and expected value. The text form tests write fonts, brushes and pens as text, read them
 * back and count OnChange calls; the later tests paint into small images and compare pixels. Two
 * roundings run through the numbers: half to even, and half away from zero in MulDiv and the
 * scaling calls. The drawing tests share a fixture with one image and one painter, and several
 * also check the pen and brush a call leaves behind.
 */
#include "foundation/zColorUtils.h"
#include "foundation/zErrors.h"
#include "foundation/zGraphicUtils.h"
#include "foundation/zMiscUtils.h"
#include "tests/support/TestSupport.h"

#include <QFontInfo>

#include <gtest/gtest.h>

namespace {

// ---- Numbers

TEST(Rounding, HalvesToEvenAndMulDiv)
{
    // Halves go to the even neighbour on both sides of zero: 2.5 gives 2 but 3.5 gives 4, and both
    // -2.5 and -1.5 give -2.
    const std::pair<double, int> rounds[] = {{2.5, 2},   {3.5, 4}, {-2.5, -2},
                                             {-1.5, -2}, {1.4, 1}, {-0.6, -1}};
    for (const auto& [value, expected] : rounds)
        EXPECT_EQ(RoundHalfEven(value), expected) << value;

    struct Case
    {
        int number, numerator, denominator, expected;
    };
    // Here halves go away from zero: 3 * 150 / 100 = 4.5 gives 5, and 7 * -1 / 2 = -3.5 gives -4.
    // A zero denominator and a result too big for an int both return -1, which a caller cannot
    // tell from a true -1.
    const Case cases[] = {{3, 150, 100, 5}, {-3, 150, 100, -5}, {5, 50, 100, 3}, {4, 50, 100, 2},
                          {7, 1, 0, -1},    {10, 100, 100, 10}, {7, -1, 2, -4},  {0x7FFFFFFF, 2, 1, -1}};
    for (const Case& c : cases)
        EXPECT_EQ(MulDiv(c.number, c.numerator, c.denominator), c.expected) << c.number << "*" << c.numerator;
}

TEST(Rounding, StrictIntegerTexts)
{
    // Hexadecimal takes $ or 0x and may use all 32 bits, so $FFFFFFFF wraps to -1. The smallest
    // int is written as a subtraction because 2147483648 itself does not fit an int.
    const std::pair<const char*, int> good[] = {{"42", 42},
                                                {"-7", -7},
                                                {" 5", 5},
                                                {"$FF", 255},
                                                {"0x10", 16},
                                                {"-$10", -16},
                                                {"$FFFFFFFF", -1},
                                                {"2147483647", 2147483647},
                                                {"-2147483648", -2147483647 - 1}};
    for (const auto& [text, value] : good)
        EXPECT_EQ(StrToIntStrict(QString::fromLatin1(text)), value) << text;
    // A leading space is accepted above, a trailing one is not. Decimal 2147483648 is one past the
    // largest int, and $1FFFFFFFF needs 33 bits.
    for (const char* text : {"", "abc", "1a", "5 ", "2147483648", "$", "$1FFFFFFFF", "+"}) {
        int value = 0;
        EXPECT_FALSE(TryStrToIntStrict(QString::fromLatin1(text), value)) << text;
    }
    EXPECT_EQ(TarvikTest::ErrorMessage([] { StrToIntStrict(QStringLiteral("1x")); }),
              QStringLiteral("'1x' is not a valid integer value"));
}

// ---- Text forms

TEST(TextForms, FontRoundTripAnnouncesOneChange)
{
    TFont font;
    font.SetName(QStringLiteral("MS Sans Serif"));
    font.SetSize(8);
    font.SetStyle(fsBold | fsItalic);
    font.SetColor(clWindowText);
    // The first five fields are name, size, style letters, pitch and colour. A colour without a
    // name is written as $ and eight hex digits, as in the text read below.
    EXPECT_EQ(FontToText(font), QStringLiteral("MS Sans Serif,8,BI,0,clWindowText,0"));

    TFont read;
    int changes = 0;
    read.OnChange = [&] { ++changes; };
    FontFromText(QStringLiteral("Courier New,11,BUS,2,$00123456,0"), read);
    // Several fields were set, yet the handler ran once: the read holds notifications back and
    // sends a single one.
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(FontToText(read), QStringLiteral("Courier New,11,BUS,2,$00123456,0"));
    FontFromText(FontToText(font), read);
    EXPECT_EQ(FontToText(read), FontToText(font));
    EXPECT_EQ(changes, 2);
}

TEST(TextForms, FontFromTextChangesOnlyTheFieldsGiven)
{
    TFont font;
    font.SetStyle(fsUnderline);
    font.SetColor(clRed);
    // A comma or a semicolon separates fields, and blanks around them are dropped. The text ends
    // after the size, so style and colour keep their values.
    FontFromText(QStringLiteral(" Arial ; 12 "), font);
    EXPECT_EQ(font.Name(), QStringLiteral("Arial"));
    EXPECT_EQ(font.Size(), 12);
    EXPECT_EQ(font.Style(), fsUnderline);
    EXPECT_EQ(font.Color(), clRed);

    // A size that is no number keeps the old 12, but an empty style field counts as given and
    // clears the underline, which the missing field above did not.
    FontFromText(QStringLiteral("Tahoma,big,,x"), font);
    EXPECT_EQ(font.Name(), QStringLiteral("Tahoma"));
    EXPECT_EQ(font.Size(), 12);
    EXPECT_EQ(font.Style(), 0);
    EXPECT_EQ(FontStylesFromLetters(QStringLiteral("sbx")), fsStrikeOut | fsBold);

    int changes = 0;
    font.OnChange = [&] { ++changes; };
    // The colour fails after name, size, style and pitch are stored. The one change is still
    // announced despite the exception, so a listener learns of the partly updated font.
    EXPECT_EQ(
        TarvikTest::ErrorMessage([&] { FontFromText(QStringLiteral("Verdana,9,I,1,notacolour"), font); }),
        QStringLiteral("'notacolour' is not a valid integer value"));
    EXPECT_EQ(font.Name(), QStringLiteral("Verdana")); // fields before the bad one stay
    EXPECT_EQ(font.Pitch(), fpVariable);
    EXPECT_EQ(changes, 1);
    font.SetSize(10);
    EXPECT_EQ(changes, 2); // the handler is back
}

TEST(TextForms, BrushAndPenTexts)
{
    TBrush brush;
    brush.SetColor(clWhite);
    EXPECT_EQ(BrushToText(brush), QStringLiteral("0,16777215"));

    int changes = 0;
    brush.OnChange = [&] { ++changes; };
    // Style 1 is stored before the colour fails, so the brush turns clear but stays white. Unlike
    // the font read, this failure announces nothing.
    EXPECT_EQ(TarvikTest::ErrorMessage([&] { BrushFromText(QStringLiteral("1,white"), brush); }),
              QStringLiteral("'white' is not a valid integer value"));
    EXPECT_EQ(brush.Style(), bsClear);
    EXPECT_EQ(brush.Color(), clWhite);
    EXPECT_THROW(BrushFromText(QStringLiteral("1,,5"), brush), ECRVError);
    EXPECT_EQ(changes, 0);
    brush.SetColor(clRed);
    EXPECT_EQ(changes, 1);

    TPen pen;
    pen.OnChange = [&] { ++changes; };
    // The order is style, width, mode and colour; blanks are trimmed and a trailing separator is
    // allowed.
    PenFromText(QStringLiteral("2; 3 ;14;-2147483633;"), pen);
    EXPECT_EQ(pen.Style(), psDot);
    EXPECT_EQ(pen.Width(), 3);
    EXPECT_EQ(pen.Mode(), pmXor);
    EXPECT_EQ(pen.Color(), clBtnFace);
    EXPECT_EQ(PenToText(pen), QStringLiteral("2,3,14,-2147483633"));
    // Two fields replace style and width; mode and colour stay from the read before.
    PenFromText(QStringLiteral("5,1"), pen);
    EXPECT_EQ(PenToText(pen), QStringLiteral("5,1,14,-2147483633"));
    // The 1 is left over from the brush, which shares this counter; neither pen read called the
    // handler.
    EXPECT_EQ(changes, 1);

    int pos = 0;
    QString field;
    // The position moves past the separator, ready for the next call: ab ends at index 2 and pos
    // becomes 3. After the last field pos is 4, the text's length.
    ReadDelimitedField(QStringLiteral("ab;c"), pos, QStringLiteral(",;"), field);
    EXPECT_EQ(field, QStringLiteral("ab"));
    EXPECT_EQ(pos, 3);
    ReadDelimitedField(QStringLiteral("ab;c"), pos, QStringLiteral(",;"), field);
    EXPECT_EQ(field, QStringLiteral("c"));
    EXPECT_EQ(pos, 4);
}

TEST(TextForms, CSSWordsAndHTMLColours)
{
    EXPECT_EQ(FontWeightToCSS(fsBold | fsItalic), QStringLiteral("bold"));
    EXPECT_EQ(FontStyleToCSS(fsBold), QStringLiteral("normal"));
    EXPECT_EQ(TextDecorationToCSS(fsUnderline | fsStrikeOut), QStringLiteral("underline,line-through"));
    EXPECT_EQ(TextDecorationToCSS(fsBold), QStringLiteral("none"));
    // The word normal adds no flag, and matching is case-sensitive, so BOLD yields 0 below.
    EXPECT_EQ(FontStylesFromCSSWords(QStringLiteral("normal normal line-through")), fsStrikeOut);
    EXPECT_EQ(FontStylesFromCSSWords(QStringLiteral("bold italic underline strikeout")),
              fsBold | fsItalic | fsUnderline | fsStrikeOut);
    EXPECT_EQ(FontStylesFromCSSWords(QStringLiteral("BOLD")), 0);

    // The integer keeps red in its lowest byte while HTML writes red first, so the bytes swap:
    // 0x0A0B0C becomes #0C0B0A.
    EXPECT_EQ(ColorToHTMLColor(0x0000FF), QStringLiteral("#FF0000"));
    EXPECT_EQ(ColorToHTMLColor(0x0A0B0C), QStringLiteral("#0C0B0A"));
    EXPECT_EQ(HTMLColorToColor(QStringLiteral("#FF0000")), 0x0000FF);
    // The # may follow another character or be missing, but a non-hex digit or too few digits
    // throws.
    EXPECT_EQ(HTMLColorToColor(QStringLiteral("x#00ff00")), clLime);
    EXPECT_EQ(HTMLColorToColor(QStringLiteral("0000ff")), clBlue);
    EXPECT_THROW(HTMLColorToColor(QStringLiteral("#zz0000")), ECRVError);
    EXPECT_THROW(HTMLColorToColor(QStringLiteral("#FF")), ECRVError);
}

TEST(TextForms, ColourNamesAndNumbers)
{
    EXPECT_EQ(ColorToString(clRed), QStringLiteral("clRed"));
    EXPECT_EQ(ColorToString(clInfoBk), QStringLiteral("clInfoBk"));
    EXPECT_EQ(ColorToString(0x00123456), QStringLiteral("$00123456"));
    EXPECT_EQ(ColorToString(clBtnFace), QStringLiteral("clBtnFace"));
    EXPECT_EQ(StringToColor(QStringLiteral("CLBTNFACE")), clBtnFace);
    EXPECT_EQ(StringToColor(QStringLiteral("$00FF0000")), clBlue);
    EXPECT_EQ(StringToColor(QStringLiteral("-2147483633")), clBtnFace);
    // As a 32-bit pattern this is 0x8000000F; the top bit makes its decimal form negative.
    EXPECT_EQ(clBtnFace, -2147483633);
    EXPECT_THROW(StringToColor(QStringLiteral("clPink")), ECRVError);
    // Names fold as Qt folds them, also beyond ASCII (the Kelvin sign folds to "k").
    EXPECT_EQ(StringToColor(QStringLiteral("clwindowTEXT")), clWindowText);
    EXPECT_EQ(StringToColor(QStringView(u"clBlac\u212A").toString()), clBlack);
    EXPECT_THROW(StringToColor(QStringView(u"clBl\u00E4ck").toString()), ECRVError);
    // Answers are remembered for texts asked again; a text that is no colour fails every time.
    for (int round = 0; round < 3; ++round) {
        // Twelve different numbers, 0 to 77, are asked for between repeats of clRed, so a
        // remembered answer given for the wrong text would show up.
        for (int i = 0; i < 12; ++i)
            EXPECT_EQ(StringToColor(QString::number(i * 7)), i * 7) << round;
        EXPECT_EQ(StringToColor(QStringLiteral("clRed")), clRed);
        EXPECT_THROW(StringToColor(QStringLiteral("clPink")), ECRVError);
    }
}

// ---- Fonts, measuring and pens on Qt

TEST(QtObjects, FontsPensAndBrushes)
{
    TFont font;
    font.SetName(QStringLiteral("Arial"));
    font.SetSize(10);
    font.SetStyle(fsBold | fsStrikeOut);
    const QFont qfont = font.ToQFont();
    // QFontInfo reports the family actually found, not the one asked for, so the machine must have
    // Liberation Sans standing in for Arial.
    EXPECT_EQ(QFontInfo(qfont).family(), QStringLiteral("Liberation Sans"));
    EXPECT_EQ(qfont.pointSize(), 10);
    EXPECT_TRUE(qfont.bold());
    EXPECT_TRUE(qfont.strikeOut());
    EXPECT_FALSE(qfont.italic());

    TPen pen;
    pen.SetStyle(psDash);
    EXPECT_EQ(pen.ToQPen().style(), Qt::DashLine);
    pen.SetWidth(2);
    EXPECT_EQ(pen.ToQPen().style(), Qt::SolidLine); // wide pens draw solid
    pen.SetStyle(psClear);
    EXPECT_EQ(pen.ToQPen().style(), Qt::NoPen);
    // The width is still 2, but a clear pen draws nothing and so counts as 0.
    EXPECT_EQ(EffectivePenWidth(pen), 0);

    TBrush brush;
    brush.SetStyle(bsBDiagonal);
    brush.SetColor(clRed);
    EXPECT_EQ(brush.ToQBrush().style(), Qt::BDiagPattern);
    EXPECT_EQ(brush.ToQBrush().color(), QColor(255, 0, 0));
}

TEST(QtObjects, MeasuringAt96UnitsPerInch)
{
    TFont font;
    font.SetName(QStringLiteral("Arial"));
    font.SetSize(12); // 16 units
    const int w = TextWidthInFont(font, QStringLiteral("W"));
    EXPECT_GT(w, 0);
    EXPECT_GT(TextWidthInFont(font, QStringLiteral("WWW")), 2 * w);
    const int height = CharHeightOfFont(font);
    // The lower bound is the font size in units, 12 * 96 / 72 = 16; the upper one leaves room for
    // the font's own metrics.
    EXPECT_GE(height, 16);
    EXPECT_LE(height, 20);

    QImage image(10, 10, QImage::Format_RGB32);
    // 3780 dots per metre are 96 per inch (3780 * 0.0254 = 96.01), so the painter measures at the
    // same scale as TextWidthInFont.
    image.setDotsPerMeterX(3780);
    image.setDotsPerMeterY(3780);
    QPainter canvas(&image);
    const QFont before = canvas.font();
    QSize size;
    // The wider line gives the width, while the height is that of one line although the text has
    // two. The painter gets its own font back.
    MeasureTextSize(canvas, font, QStringLiteral("WWW\r\nW"), size);
    EXPECT_EQ(size, QSize(TextWidthInFont(font, QStringLiteral("WWW")), height));
    EXPECT_EQ(canvas.font(), before);

    font.SetSize(8);
    ScaleFontSize(font, 150);
    EXPECT_EQ(font.Size(), 12);

    TFont system;
    AssignIconTitleFont(system);
    EXPECT_FALSE(system.Name().isEmpty());
    EXPECT_GT(system.Size(), 0);
}

TEST(QtObjects, XorPenModeUndoesItself)
{
    QImage image(20, 20, QImage::Format_RGB32);
    image.fill(QColor(10, 200, 30));
    const QImage before = image.copy();
    TPen pen;
    pen.SetMode(pmXor);
    pen.SetColor(clWhite);
    QPainter canvas(&image);
    ApplyPen(canvas, pen);
    canvas.drawLine(0, 5, 19, 5);
    // Each channel is xored with white's 255: 10 gives 245, 200 gives 55 and 30 gives 225. The
    // same line drawn again brings the old values back.
    EXPECT_EQ(image.pixelColor(3, 5), QColor(245, 55, 225));
    canvas.drawLine(0, 5, 19, 5);
    canvas.end();
    EXPECT_EQ(image, before);
}

// ---- Geometry

TEST(Geometry, PointsAndRectangles)
{
    // Half the span is rounded to even and added to the smaller coordinate: 5 / 2 = 2.5 gives 2.
    // In the second case both spans are 7, so 2 + 4 = 6 and 3 + 4 = 7, although the ends come in
    // reverse.
    EXPECT_EQ(MidPoint(0, 0, 5, 3), QPoint(2, 2));
    EXPECT_EQ(MidPoint(9, 10, 2, 3), QPoint(6, 7)); // 3.5 rounds to 4, 1.5 to 2
    // Half the spare room is added to the corner: (21 - 5) / 2 = 8 across, and (21 - 4) / 2 = 8.5,
    // taken as 8, down.
    EXPECT_EQ(CenteredTopLeft(TRect{10, 20, 31, 41}, 5, 4), QPoint(18, 28));

    const TRect r{0, 0, 10, 10};
    EXPECT_TRUE(PointInRectInclusive(10, 0, r));
    EXPECT_FALSE(PointInRectInclusive(11, 5, r));
    EXPECT_EQ(NormalizeRect(TRect{10, 8, 2, 3}), (TRect{2, 3, 10, 8}));
    EXPECT_FALSE(RectsNear(r, TRect{20, 0, 30, 10})); // 10 apart: the margins only touch
    // A gap of 9 is near where 10 was not, and a rectangle lying inside the other is near too.
    EXPECT_TRUE(RectsNear(r, TRect{19, 0, 30, 10}));
    EXPECT_TRUE(RectsNear(r, TRect{2, 2, 3, 3}));

    // Halves go away from zero as in MulDiv: 4.5 becomes 5 and -4.5 becomes -5.
    TRect scaled{3, -3, 10, 20};
    ScaleRect(scaled, 150);
    EXPECT_EQ(scaled, (TRect{5, -5, 15, 30}));

    TPen pen;
    pen.SetWidth(2);
    ScalePenWidth(pen, 150);
    EXPECT_EQ(pen.Width(), 3);
    struct Case
    {
        int width;
        TRect expected;
    };
    // Width 3 is uneven, taking 3 off the left and top but 4 off the right and bottom. Width 5
    // gives the rectangle back unchanged, just as width 0 does.
    const Case cases[] = {{0, {0, 0, 100, 50}}, {1, {1, 1, 99, 49}}, {2, {2, 2, 98, 48}},
                          {3, {3, 3, 96, 46}},  {4, {5, 5, 95, 45}}, {5, {0, 0, 100, 50}}};
    for (const Case& c : cases) {
        pen.SetWidth(c.width);
        TRect result;
        InsetRectForPen(TRect{0, 0, 100, 50}, pen, result);
        EXPECT_EQ(result, c.expected) << c.width;
    }
}

// ---- Drawing

class Drawing : public ::testing::Test
{
protected:
    void SetUp() override
    {
        image = QImage(120, 100, QImage::Format_RGB32);
        image.fill(Qt::white);
        canvas.begin(&image);
        // Width 0 is Qt's cosmetic pen, one pixel wide at any scale. Black lines, white ground and
        // red fill differ, so a pixel shows what painted it.
        canvas.setPen(QPen(Qt::black, 0));
        canvas.setBrush(QBrush(Qt::red));
    }
    bool Black(int X, int Y) const { return image.pixelColor(X, Y) == QColor(Qt::black); }
    QColor At(int X, int Y) const { return image.pixelColor(X, Y); }

    // Declared before the painter because members are destroyed in reverse order: the painter must
    // go before the image it may still be open on.
    QImage image;
    QPainter canvas;
};

TEST_F(Drawing, NoSymbolForUnknownKindsOrSides)
{
    const QImage blank = image.copy();
    // Kind 0 draws nothing, nor do sides 7 and -1 with these kinds. A circle does accept side 7,
    // as a later test shows.
    DrawRelationshipEndSymbol(canvas, TRect{10, 10, 60, 40}, 0, resLeft, 0, 0, 100);
    DrawRelationshipEndSymbol(canvas, TRect{10, 10, 60, 40}, rekCrowsFoot, 7, 0, 0, 100);
    DrawRelationshipEndSymbol(canvas, TRect{10, 10, 60, 40}, rekBar, -1, 0, 0, 100);
    canvas.end();
    EXPECT_EQ(image, blank);
}

TEST_F(Drawing, CrowsFootAndBarZoomedAndMoved)
{
    // Crow's foot attached on the left: its point is 7 units in from the right edge.
    DrawRelationshipEndSymbol(canvas, TRect{10, 10, 60, 40}, rekCrowsFoot, resLeft, 0, 0, 100);
    // The point is at 60 - 7 = 53, halfway down at 25. Lines spread from it to both left corners,
    // and (20, 25) between them stays empty.
    EXPECT_TRUE(Black(53, 25));
    EXPECT_TRUE(Black(10, 10));
    EXPECT_TRUE(Black(10, 40));
    EXPECT_FALSE(Black(20, 25));
    EXPECT_FALSE(Black(55, 25));

    // A bar attached on the top at 200 % and moved by (10, 20): box (5, 5, 15, 13) doubled.
    DrawRelationshipEndSymbol(canvas, TRect{5, 5, 15, 20}, rekBar, resTop, 10, 20, 200);
    // The zoom comes before the move: the box's bottom, 13, doubles to 26 and then loses 20. The
    // crow's foot starts at row 10, so it cannot have blackened row 6.
    EXPECT_TRUE(Black(0, 6)); // (10 - 10, 26 - 20)
    EXPECT_TRUE(Black(20, 6));
    EXPECT_FALSE(Black(20, 8));
}

TEST_F(Drawing, CirclesLeaveTheBrushAsTheCallersExpect)
{
    // Side 7: the open circle fills the whole Rect and leaves the brush clear.
    DrawRelationshipEndSymbol(canvas, TRect{10, 10, 50, 50}, rekCircle, 7, 0, 0, 100);
    // The middle of the top edge is x = 30; either neighbouring pixel may carry the line.
    EXPECT_TRUE(Black(29, 10) || Black(30, 10));
    EXPECT_EQ(At(30, 30), QColor(Qt::white));
    EXPECT_EQ(canvas.brush().style(), Qt::NoBrush);

    // The filled circle takes the pen's colour; the brush ends clear with its colour back.
    canvas.setPen(QPen(Qt::blue, 0));
    // The open circle left the painter without a fill, so a brush is set anew to give the next
    // call a colour to put back.
    canvas.setBrush(QBrush(Qt::green));
    DrawRelationshipEndSymbol(canvas, TRect{60, 10, 110, 50}, rekFilledCircle, resLeft, 0, 0, 100);
    EXPECT_EQ(At(77, 30), QColor(Qt::blue)); // box (60, 13, 95, 47)
    EXPECT_EQ(At(100, 30), QColor(Qt::white));
    EXPECT_EQ(canvas.brush().style(), Qt::NoBrush);
    EXPECT_EQ(canvas.brush().color(), QColor(Qt::green));
}

TEST_F(Drawing, DiamondIsFilledWithTheBackgroundAtItsCorner)
{
    image.fill(Qt::gray);
    image.setPixelColor(56, 40, Qt::yellow); // the far corner of box (10, 10, 56, 40)
    DrawRelationshipEndSymbol(canvas, TRect{10, 10, 60, 40}, rekDiamond, resLeft, 0, 0, 100);
    // Yellow exists in a single pixel beforehand, so a yellow centre can only come from sampling
    // that corner. The pixel at (12, 12) is in the box but outside the diamond and stays grey.
    EXPECT_EQ(At(33, 25), QColor(Qt::yellow));
    EXPECT_TRUE(Black(56, 25));
    EXPECT_TRUE(Black(10, 25));
    EXPECT_EQ(At(12, 12), QColor(Qt::gray));
    // Unlike the circles, the diamond gives the caller's brush back whole.
    EXPECT_EQ(canvas.brush(), QBrush(Qt::red));
}

TEST_F(Drawing, BoxShapes)
{
    TPen clear;
    clear.SetStyle(psClear);
    const QImage blank = image.copy();
    // A clear pen suppresses the fill as well as the outline, even with the gradient asked for.
    DrawBoxShape(canvas, clear, TRect{10, 10, 60, 40}, 10, true);
    canvas.end();
    EXPECT_EQ(image, blank);

    canvas.begin(&image);
    // QPainter::begin() resets the painter's state, so the pen and brush from SetUp are gone.
    canvas.setPen(QPen(Qt::green, 0));
    canvas.setBrush(QBrush(QColor(100, 150, 200)));
    TPen pen;
    pen.SetColor(clBlue);
    DrawBoxShape(canvas, pen, TRect{10, 10, 60, 40}, 0, false);
    EXPECT_EQ(At(10, 10), QColor(Qt::blue));
    // Right and bottom are exclusive: the outline lies on column 59 and row 39, and column 60
    // stays white.
    EXPECT_EQ(At(59, 39), QColor(Qt::blue));
    EXPECT_EQ(At(60, 25), QColor(Qt::white));
    EXPECT_EQ(At(30, 25), QColor(100, 150, 200));
    EXPECT_EQ(canvas.pen(), QPen(Qt::green, 0));

    // Gradient: 25 lighter at the left, darker toward the right, corners rounded off.
    DrawBoxShape(canvas, pen, TRect{10, 50, 110, 90}, 20, true);
    // Each channel starts 25 above the brush and falls by 50 over the 100 columns, half a step per
    // column. For red that is 125 - 1 = 124 at column 2 and 125 - 48 = 77 at column 97.
    EXPECT_EQ(At(12, 70), QColor(124, 174, 224)); // column 2: 125 + ceil(2 * -0.5)
    EXPECT_EQ(At(107, 70), QColor(77, 127, 177)); // column 97: 125 + ceil(-48.5)
    EXPECT_EQ(At(10, 50), QColor(Qt::white));
    EXPECT_EQ(At(60, 50), QColor(Qt::blue));
    EXPECT_EQ(canvas.brush(), QBrush(QColor(100, 150, 200)));
    EXPECT_EQ(canvas.pen(), QPen(Qt::green, 0));
}

TEST_F(Drawing, GradientOfAnEmptyRectPaintsNothingAndImagesStretch)
{
    const QImage blank = image.copy();
    // A zero width and a negative one both leave no columns to fill, so neither call may change a
    // pixel.
    FillHorizontalGradient(canvas, TRect{50, 10, 50, 40});
    FillHorizontalGradient(canvas, TRect{50, 10, 40, 40});
    canvas.end();
    EXPECT_EQ(image, blank);

    QImage source(2, 1, QImage::Format_RGB32);
    source.setPixelColor(0, 0, Qt::red);
    source.setPixelColor(1, 0, Qt::blue);
    QImage target;
    // The target starts as a null image and takes its size from the call. Each source pixel covers
    // five columns, so the border falls between 4 and 5 with no blended colour.
    StretchDrawBitmapBits(target, source, 10, 4);
    EXPECT_EQ(target.size(), QSize(10, 4));
    EXPECT_EQ(target.pixelColor(4, 3), QColor(Qt::red));
    EXPECT_EQ(target.pixelColor(5, 0), QColor(Qt::blue));
}

} // namespace
