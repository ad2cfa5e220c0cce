// The print preview and the page setup dialogs.

#include "diagram/dgSelection.h"
#include "diagram/zDiagram.h"
#include "diagram/zDiagrams.h"
#include "editors/frmPageSettings.h"
#include "editors/frmPrintPreview.h"
#include "foundation/zErrors.h"
#include "tests/diagram/DiagramTestSupport.h"
#include "tests/support/TestSupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>

#include <gtest/gtest.h>

using namespace DiagramTest;

TEST(PrintPreview, PagesButtonsAndOptions)
{
    // With no diagram to print the preview must fail with a message and not open empty.
    EXPECT_EQ(TarvikTest::ErrorMessage([] { ShowPrintPreview(); }),
              "Cannot print because the diagram window is empty.");
    TCRVDiagram d;
    PlainCanvas(d, 8000, 8000);
    AddBox(d, 100, 100, 60, 200);
    AddBox(d, 3000, 100, 60, 200);
    TFormPrintPreview form(&d);
    // The page is fixed to upright A4, so the page count does not depend on a printer of the
    // machine. The boxes at 100 and 3000 are too far apart for one such page, which gives two.
    form.Printer.PageWidthMM = 210, form.Printer.PageHeightMM = 297, form.Printer.Orientation = 0;
    EXPECT_FALSE(form.chSelectedOnly->isEnabled()) << "nothing selected";
    form.RefreshPreview();
    ASSERT_EQ(form.Printer.Pages.size(), 2);
    EXPECT_TRUE(form.sbPrev->isHidden());
    EXPECT_FALSE(form.sbNext->isHidden());
    // The title counts pages from 1, while PageIndex counts from 0.
    EXPECT_EQ(form.windowTitle(), "Print preview of page [1]");
    form.sbNext->click();
    EXPECT_EQ(form.PageIndex, 1);
    EXPECT_FALSE(form.sbPrev->isHidden());
    EXPECT_TRUE(form.sbNext->isHidden());

    // Fitting puts both boxes on one page while PageIndex is still 1, so the index has to be
    // reset. The scale then follows from the fit and cannot be typed.
    form.chPrintToFit->setChecked(true);
    EXPECT_FALSE(form.eScale->isEnabled());
    EXPECT_EQ(form.Printer.Pages.size(), 1);
    EXPECT_EQ(form.PageIndex, 0) << "past the last page shows the first";
    EXPECT_TRUE(form.sbPrev->isHidden());
    EXPECT_TRUE(form.sbNext->isHidden());
    form.chPrintToFit->setChecked(false);
    EXPECT_TRUE(form.eScale->isEnabled());
    form.eScale->setValue(1000);
    // The scale is held between 5 and 400: 1000 becomes 400 and 1 becomes 5.
    EXPECT_EQ(form.Printer.Scale, 400);
    form.eScale->setValue(1);
    EXPECT_EQ(form.Printer.Scale, 5);
}

TEST(PageSetup, ReadCheckAndStore)
{
    TCRVDiagrams diagrams;
    TCRVDisplayPreferences& p = *diagrams.DisplayPreferences;
    // Stored values are matched without regard to case, so "a3" selects A3.
    p.SetValue("PAPERSIZE", "a3");
    p.SetValue("PAPERORIENTATION", "landscape");
    p.SetValue("CUSTOMPAPERWIDTH", "x");
    TFormPageSetup form;
    form.LoadSettings(diagrams);
    EXPECT_EQ(form.cbPaperSize->currentText(), "A3");
    EXPECT_TRUE(form.rbLandscape->isChecked());
    EXPECT_EQ(form.eCustomWidth->value(), 100) << "not a number, then at least 100";
    EXPECT_FALSE(form.eCustomWidth->isEnabled());
    p.SetValue("PAPERSIZE", "B5");
    form.LoadSettings(diagrams);
    // B5 is not among the sizes offered, and the choice falls back to A4 instead of keeping the A3
    // loaded before.
    EXPECT_EQ(form.cbPaperSize->currentText(), "A4");

    // Custom sizes are checked only when chosen, and stored either way.
    form.eCustomWidth->setValue(99);
    EXPECT_NO_THROW(form.SaveSettings());
    form.cbPaperSize->setCurrentText("Custom");
    EXPECT_TRUE(form.eCustomWidth->isEnabled());
    // Width is checked before height, so the width must be valid before the message about the
    // height of 50 can appear.
    EXPECT_EQ(TarvikTest::ErrorMessage([&] { form.SaveSettings(); }), "Width may not be less than 100.");
    form.eCustomWidth->setValue(150);
    form.eCustomHeight->setValue(50);
    EXPECT_EQ(TarvikTest::ErrorMessage([&] { form.SaveSettings(); }), "Height may not be less than 100.");
    form.eCustomHeight->setValue(250);
    form.rbPortrait->setChecked(true);
    form.SaveSettings();
    // The diagram is added before StoreSettings, which writes the preferences and passes the
    // values on to existing diagrams.
    TCRVDiagram* d = diagrams.AddMainDiagram();
    form.StoreSettings(diagrams);
    EXPECT_EQ(p.GetValue("PAPERORIENTATION"), "PORTRAIT");
    EXPECT_EQ(p.GetValue("PAPERSIZE"), "Custom");
    EXPECT_EQ(p.GetValue("CUSTOMPAPERWIDTH"), "150");
    EXPECT_EQ(d->CustomPaperWidth(), 150) << "applied to the diagrams";
}
