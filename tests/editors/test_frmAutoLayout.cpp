// The layout dialog on a diagram of the sample project's shapes.

#include "diagram/dgcontrols.h"
#include "diagram/zAutoLayout.h"
#include "editors/frmAutoLayout.h"
#include "foundation/zSettingsList.h"
#include "tests/diagram/LayoutTestSupport.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QSpinBox>

using namespace DiagramTest;

TEST(AutoLayoutDialog, SettingsChecksAndTakingTheTrialOver)
{
    LargeModel model(30);
    TDGControl* note = model.D->CreateControl<TDGTextAreaControl>();
    // Far from the other shapes, so that any move of the text area by the layout would show.
    note->SetBounds(5000, 5000, 100, 50);
    TCRVSettingsList settings;
    settings.SetValue("AutoLayoutMethod", "Sugiyama");
    // "yes" is read as on, while the dialog itself writes "1", as checked after SaveSettings.
    settings.SetValue("AutoLayoutStraightenAll", "yes");
    // This model has no schemas, so the stored grouping is not on offer and the dialog falls back
    // to "Do not group".
    settings.SetValue("AutoLayoutGrouping", "Schema/owner name");
    // Zero is below the allowed minimum and comes out as 1. The maximum is not stored at all and
    // comes out as 10000.
    settings.SetValue("AutoLayoutMinControlsPerGroup", "0");
    TFormAutolayout form(model.D, &settings, false);
    EXPECT_EQ(form.rgMethod->checkedButton()->text(), "Sugiyama");
    EXPECT_TRUE(form.chStraightenLines->isChecked());
    EXPECT_FALSE(form.chAutosizeControls->isChecked());
    EXPECT_EQ(form.rgGrouping->buttons().size(), 2) << "no schema groupings without schemas";
    EXPECT_EQ(form.rgGrouping->checkedButton()->text(), "Do not group");
    EXPECT_EQ(form.eMin->value(), 1);
    EXPECT_EQ(form.eMax->value(), 10000);
    EXPECT_FALSE(form.cbDirection->isEnabled());
    EXPECT_EQ(form.LayoutControls.size(), 30u) << "the text area takes no part";

    // A list apart from settings, for the calls that are expected to fail.
    TCRVSettingsList target;
    // The maximum has a floor of its own: 5 is refused although the minimum is 1.
    form.eMax->setValue(5);
    EXPECT_EQ(TarvikTest::ErrorMessage([&] { form.StoreLayoutSettings(target); }),
              "Max. number of controls per group may not be less than 6.");
    // The maximum is still 5 and would be refused too, so this message also shows that the minimum
    // is checked first.
    form.eMin->setValue(0);
    EXPECT_EQ(TarvikTest::ErrorMessage([&] { form.GenerateLayout(); }),
              "Min. number of controls per group may not be less or equal than zero.");
    // 10 passes the floor of 6, so the comparison with the minimum of 20 is what fails.
    form.eMin->setValue(20);
    form.eMax->setValue(10);
    EXPECT_EQ(TarvikTest::ErrorMessage([&] { form.StoreLayoutSettings(target); }),
              "Max. number of controls per group may not be less than min. number of controls per group.");
    form.eMin->setValue(1);

    // OK without a trial moves nothing.
    std::vector<QPoint> before;
    for (TDGControl* c : AllControls(*model.D))
        before.emplace_back(c->Left, c->Top);
    // No layout has been generated yet, so this stores the settings and leaves the shapes alone.
    form.SaveSettings();
    EXPECT_EQ(settings.GetValue("AutoLayoutStraightenAll"), "1");
    for (size_t i = 0; i < before.size(); ++i)
        EXPECT_EQ(QPoint(AllControls(*model.D)[i]->Left, AllControls(*model.D)[i]->Top), before[i]);

    // Generating makes the trial; the SaveSettings that follows brings it onto the diagram.
    form.GenerateLayout();
    EXPECT_TRUE(form.LayoutGenerated);
    form.SaveSettings();
    std::vector<TDGControl*> entities = AllControls(*model.D);
    // The note took no part in the layout, so it is left out of the overlap check.
    entities.erase(std::remove(entities.begin(), entities.end(), note), entities.end());
    EXPECT_EQ(Overlaps(entities), QStringList());
    EXPECT_EQ(note->Left, 5000) << "text areas keep their places";
    EXPECT_EQ(entities.front()->Left >= 10 && entities.front()->Top >= 10, true);
}

TEST(AutoLayoutDialog, GroupsArrangedBesideEachOther)
{
    LargeModel model(40);
    TCRVSettingsList settings;
    settings.SetValue("AutoLayoutGrouping", "Connected objects");
    settings.SetValue("AutoLayoutMinControlsPerGroup", "1");
    settings.SetValue("AutoLayoutMaxControlsPerGroup", "10");
    std::vector<TDGControl*> all = AllControls(*model.D);
    TryAutoLayoutControls(model.D, 2, all, &settings);
    // Checked over all 40 shapes together, so one group laid on top of another would be found as
    // well.
    EXPECT_EQ(Overlaps(all), QStringList());
    // Starting at INT_MAX lets the first shape set both values. The corner around all groups has
    // to end up at exactly 10, 10.
    int left = INT_MAX, top = INT_MAX;
    for (TDGControl* c : all)
        left = std::min(left, c->Left), top = std::min(top, c->Top);
    EXPECT_EQ(QPoint(left, top), QPoint(10, 10));
}
