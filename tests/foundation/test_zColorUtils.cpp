/*
 * Checks the colour helpers: conversion between RGB and HLS, the shadow tones derived by lowering
 * lightness, and the lookup of desktop colours in the Qt palette. Expected tones are mostly built
 * with HLSToRGB, so the shadow checks rest on the conversions tested first.
 */
#include "foundation/zColorUtils.h"

#include <QGuiApplication>
#include <QPalette>

#include <gtest/gtest.h>

namespace {

struct HLS
{
    int h, l, s;
};

// The order is hue, lightness, saturation, both here and in the arguments of HLSToRGB.
HLS ToHLS(TColor Color)
{
    quint16 h = 0, l = 0, s = 0;
    RGBToHLS(Color, h, l, s);
    return HLS{h, l, s};
}

TEST(Colours, RGBAndHLS)
{
    struct Case
    {
        TColor color;
        HLS hls;
    };
    // Hue runs round a scale of 240, so red, lime and blue lie 80 apart. White and black have no
    // hue of their own and report 160 with saturation 0.
    const Case cases[] = {
        {clRed, {0, 120, 240}},   {clWhite, {160, 240, 0}},  {clBlack, {160, 0, 0}},
        {clLime, {80, 120, 240}}, {clBlue, {160, 120, 240}},
    };
    for (const Case& c : cases) {
        const HLS got = ToHLS(c.color);
        EXPECT_EQ(got.h, c.hls.h) << std::hex << c.color;
        EXPECT_EQ(got.l, c.hls.l) << std::hex << c.color;
        EXPECT_EQ(got.s, c.hls.s) << std::hex << c.color;
        EXPECT_EQ(HLSToRGB(c.hls.h, c.hls.l, c.hls.s), c.color) << std::hex << c.color;
    }
    EXPECT_EQ(ToHLS(clGray).l, 121); // (256 * 240 + 255) / 510 = 120.97

    // Colours survive the round trip within the 0..240 scale's precision.
    for (TColor color : {RGBColor(200, 120, 40), RGBColor(12, 34, 200), RGBColor(250, 250, 10)}) {
        const HLS hls = ToHLS(color);
        const TColor back = HLSToRGB(hls.h, hls.l, hls.s);
        // The HLS scale has fewer steps than the 256 of a colour channel, so a small rounding loss
        // is allowed.
        EXPECT_NEAR(GetRValue(back), GetRValue(color), 3);
        EXPECT_NEAR(GetGValue(back), GetGValue(color), 3);
        EXPECT_NEAR(GetBValue(back), GetBValue(color), 3);
    }
}

TEST(Colours, ShadowTones)
{
    // The button face maps to another named colour instead of a computed tone.
    EXPECT_EQ(GetShadowColor(clBtnFace), clBtnShadow);
    // Its lightness is about 19, less than the amount taken away, so the result stops at black.
    EXPECT_EQ(GetShadowColor(RGBColor(20, 20, 20)), clBlack);
    // Saturated colours lose 50 of lightness, the others 52.
    EXPECT_EQ(GetShadowColor(clRed), HLSToRGB(0, 70, 240));
    const TColor pastel = RGBColor(200, 180, 180);
    const HLS hls = ToHLS(pastel);
    // Makes sure that the sample falls on the less saturated side, where 52 applies.
    ASSERT_LT(hls.s, 160);
    EXPECT_EQ(GetShadowColor(pastel), HLSToRGB(hls.h, hls.l - 52, hls.s));
    EXPECT_EQ(GetShadowColor(pastel), AdjustLightness(pastel, -52));
    EXPECT_EQ(GetShadowColor(clRed), HLSToRGB(0, 70, 240)); // asked again
    // White is already at 240, the top of the scale, and stays there.
    EXPECT_EQ(AdjustLightness(clWhite, 10), clWhite);
}

TEST(Colours, DesktopSchemeColoursResolveThroughThePalette)
{
    const QPalette palette = QGuiApplication::palette();
    EXPECT_EQ(ColorToQColor(clWindow), palette.color(QPalette::Active, QPalette::Base));
    EXPECT_EQ(ColorToQColor(clBtnFace), palette.color(QPalette::Active, QPalette::Button));
    EXPECT_EQ(ColorToRGB(clRed), clRed);
    EXPECT_EQ(ColorToQColor(clRed), QColor(255, 0, 0));
    EXPECT_EQ(ColorToQColor(clNone).alpha(), 0);
    // Red sits in the lowest byte and blue in the highest of the three: 1, 2, 3 becomes 0x030201.
    EXPECT_EQ(QColorToColor(QColor(1, 2, 3)), 0x030201);
    // The shadow of a desktop colour is worked out from its current value.
    EXPECT_EQ(GetShadowColor(clWindow), GetShadowColor(ColorToRGB(clWindow)));
}

} // namespace
