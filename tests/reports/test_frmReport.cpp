/*
 * Drives the report dialog and its smaller option dialogs without a user. The tests of the main
 * form set its controls directly and then compare the generator's settings, the project's settings
 * or a template file. The option dialogs are modal and block their caller, so a timer is queued
 * before each of them opens; it changes and closes the dialog from inside its own event loop.
 */
#include "tests/reports/ReportTestSupport.h"
#include "tests/support/TestSupport.h"

#include "app/zServiceCalls.h"
#include "diagram/zDiagrams.h"
#include "projects/zProjectSettings.h"
#include "reports/frmReport.h"
#include "reports/zReportGenerator.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QTimer>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>

#include <gtest/gtest.h>

#include <functional>

using namespace Qt::StringLiterals;
using namespace ReportTest;

namespace {
// The order of the members matters: each is built from those above it, and they are destroyed in
// reverse. The form holds plain pointers to the generator and the project, so it has to be
// declared last and go first.
struct Dialog
{
    QString Folder = TarvikTest::NewTempDir();
    TCRVProjectPtr Project = BuildHostileShop(Folder + u"/Shop.tvk"_s);
    std::unique_ptr<TCRVReportGenerator> Generator = NewGenerator(*Project, Folder);
    TFormReport Form{nullptr, Generator.get(), Project.get()};
    Dialog() { Form.LoadSettings(); }
};
} // namespace

TEST(frmReport, OkChecksTitleAndOutputFile)
{
    Dialog d;
    // NewGenerator had put HostileTitle into the title entry, so this also shows that LoadSettings
    // prefers the project's name.
    EXPECT_EQ(d.Form.TitleEdits[0]->text(), d.Project->GetProjectName()) << "the title comes from the project";
    // A title made only of blanks counts as missing.
    d.Form.TitleEdits[0]->setText(u"  "_s);
    EXPECT_EQ(TarvikTest::ErrorMessage([&] { d.Form.SaveSettings(); }), u"Title is required.");
    d.Form.TitleEdits[0]->setText(u"Shop"_s);
    d.Form.rbPDF->setChecked(true);
    d.Form.ePDFFile->setText(d.Folder + u"/report.txt"_s);
    EXPECT_EQ(TarvikTest::ErrorMessage([&] { d.Form.SaveSettings(); }),
              u"Output file must have have a \".PDF\" extension.");
    // An empty file name gets no message of its own; it fails the same check of the extension.
    d.Form.ePDFFile->setText(QString());
    EXPECT_EQ(TarvikTest::ErrorMessage([&] { d.Form.SaveSettings(); }),
              u"Output file must have have a \".PDF\" extension.");
    // Only the chosen kind of output is checked. The PDF name stays empty from here on, and the
    // last save still succeeds.
    d.Form.rbHTML->setChecked(true);
    d.Form.eHTMLFolder->setText(d.Folder + u"/missing"_s);
    EXPECT_TRUE(TarvikTest::ErrorMessage([&] { d.Form.SaveSettings(); }).startsWith(u"HTML output directory"_s));

    d.Form.eHTMLFolder->setText(d.Folder);
    d.Form.rbPhysical->setChecked(false);
    d.Form.rbLogical->setChecked(true);
    d.Form.rbActiveDiagram->setChecked(true);
    EXPECT_EQ(TarvikTest::ErrorMessage([&] { d.Form.SaveSettings(); }), QString());
    // The logical model turns the caption into "Entities". The choice of the active diagram
    // arrives in two places, as INCLUDESELECTED for the generator and as a flag in the project's
    // own report settings.
    EXPECT_EQ(d.Generator->Settings.GetValue(u"CAPTIONENTITIES"_s), u"Entities");
    EXPECT_EQ(d.Generator->Settings.GetValue(u"INCLUDETABLES"_s), u"INCLUDESELECTED");
    EXPECT_EQ(d.Generator->Settings.GetValue(u"OUTPUTTYPE"_s), u"HTML");
    EXPECT_EQ(d.Project->Settings->Rep_Settings.GetValue(u"OnlyObjectsInActiveDiagram"_s), u"1");
}

TEST(frmReport, TemplateSavedAndLoadedRestoresTheControls)
{
    Dialog d;
    d.Form.cbSort->setChecked(false);
    d.Form.Chapters[2].Box->setChecked(false);
    d.Form.lbIncluded->clear();
    d.Form.lbIncluded->addItem(u"Gone"_s);
    // The changed controls are carried into the settings before the template is written.
    d.Form.ControlsToSettings();
    const QString file = d.Folder + u"/t.drt"_s;
    d.Form.SaveTemplateFile(file);

    // The second dialog has its own project and generator, so the changed state can reach it only
    // through the template file.
    Dialog e;
    e.Form.LoadTemplateFile(file);
    EXPECT_FALSE(e.Form.cbSort->isChecked());
    EXPECT_FALSE(e.Form.Chapters[2].Box->isChecked());
    ASSERT_EQ(e.Form.lbIncluded->count(), 1);
    EXPECT_EQ(e.Form.lbIncluded->item(0)->text(), u"Gone") << "a diagram the project lacks stays listed";
    // The template includes none of the project's diagrams, so all of them have to turn up on the
    // excluded side.
    EXPECT_EQ(e.Form.lbExcluded->count(), e.Project->Diagrams->Count());
}

TEST(frmReport, InstallRegistersTheCommand)
{
    // The call is cleared first, or a registration left by earlier code in the same process would
    // let the check pass.
    GenerateReportCall = nullptr;
    InstallReports();
    EXPECT_TRUE(bool(GenerateReportCall));
}

TEST(frmReport, OutputSettingsMatchItemsWithoutCaseAndStoreTheItemText)
{
    TCRVReportGenerator g;
    // "letter" differs from the item "Letter" only in case, so it is matched and stored back in
    // the item's spelling. "A2" matches no orientation, which leaves nothing selected and stores
    // an empty value.
    g.Settings.SetValue(u"DOPTIONSPDFPAGESIZE"_s, u"letter"_s);
    g.Settings.SetValue(u"DOPTIONSPDFPAGEORIENTATION"_s, u"A2"_s);
    QTimer::singleShot(0, [] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->windowTitle(), u"PDF settings");
        EXPECT_EQ(dialog->findChild<QComboBox*>(u"DOPTIONSPDFPAGEORIENTATION"_s)->currentIndex(), -1);
        dialog->accept();
    });
    EditOutputSettings(nullptr, g.Settings, u"PDF"_s);
    EXPECT_EQ(g.Settings.GetValue(u"DOPTIONSPDFPAGESIZE"_s), u"Letter");
    EXPECT_EQ(g.Settings.GetValue(u"DOPTIONSPDFPAGEORIENTATION"_s), QString());
}

namespace {
// Closes the next modal dialog with OK or Cancel, after Change has run on it.
void CloseNextDialog(bool Ok, std::function<void(QDialog*)> Change = {})
{
    // The timer fires only after this function has returned, once the dialog runs its event loop,
    // so both arguments are captured by value.
    QTimer::singleShot(0, [Ok, Change] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        if (Change)
            Change(dialog);
        Ok ? dialog->accept() : dialog->reject();
    });
}
} // namespace

TEST(frmReport, PropertySelectionDropsUnsupportedKeysOnOkOnly)
{
    TCRVReportGenerator g;
    QStringList keys = {u"objectname"_s, u"schemaname"_s, u"comment"_s};
    // Cancel comes first and has to leave all three keys alone. With OK, "schemaname" is dropped,
    // as it is not supported for views on this target.
    CloseNextDialog(false);
    EXPECT_FALSE(SelectReportProperties(nullptr, okView, keys, g.ReportLists, u"dbase"_s));
    EXPECT_EQ(keys.size(), 3);
    CloseNextDialog(true, [](QDialog* d) { EXPECT_EQ(d->windowTitle(), u"Select view properties to document"); });
    EXPECT_TRUE(SelectReportProperties(nullptr, okView, keys, g.ReportLists, u"dbase"_s));
    EXPECT_EQ(keys, (QStringList{u"objectname"_s, u"comment"_s}));
}

TEST(frmReport, TableDetailsSelectionStoresSwitchesOnOk)
{
    TCRVReportGenerator g;
    g.SetTargetDBID(u"postgresql9"_s);
    const auto untick = [](QDialog* d) { d->findChild<QCheckBox*>(u"INCLUDEDETAILSOFTABLESTRIGGERS"_s)->setChecked(false); };
    // The same change is made before Cancel and before OK, so the button is the only difference:
    // the switch stays "1" after the first and becomes "0" after the second.
    CloseNextDialog(false, untick);
    SelectTableProperties(nullptr, g.Settings, g.ReportLists, u"postgresql9"_s);
    EXPECT_EQ(g.Settings.GetValue(u"INCLUDEDETAILSOFTABLESTRIGGERS"_s), u"1");
    CloseNextDialog(true, untick);
    SelectTableProperties(nullptr, g.Settings, g.ReportLists, u"postgresql9"_s);
    EXPECT_EQ(g.Settings.GetValue(u"INCLUDEDETAILSOFTABLESTRIGGERS"_s), u"0");
    EXPECT_EQ(*g.ReportLists.GetSelectedProperties(1),
              (QStringList{u"pkconstraintname"_s, u"comment"_s, u"tableoptions"_s}));
}

TEST(frmReport, FontAndColorPickersKeepTheirKeys)
{
    Dialog d;
    TCRVSettingsList& s = d.Generator->Settings;
    // Two decorations share one value, and both have to survive the way into the controls and
    // back.
    s.SetValue(u"CSSFIELDDATAFONTDECORATION"_s, u"underline,line-through"_s);
    s.SetValue(u"CSSFIELDDATAFONTSIZE"_s, u"12"_s);
    s.SetValue(u"CSSMENUBACKGROUNDCOLOR"_s, u"#123456"_s);
    d.Form.SettingsToControls();
    d.Form.ControlsToSettings();
    EXPECT_EQ(s.GetValue(u"CSSFIELDDATAFONTDECORATION"_s), u"underline,line-through");
    EXPECT_EQ(s.GetValue(u"CSSFIELDDATAFONTSIZE"_s), u"12");
    // Neither this test nor NewGenerator sets the family, the weight or the style, so these checks
    // cover values the test did not supply.
    EXPECT_EQ(s.GetValue(u"CSSFIELDDATAFONTFAMILY"_s), u"Verdana");
    EXPECT_EQ(s.GetValue(u"CSSOBJECTNAMEFONTWEIGHT"_s), u"bold");
    EXPECT_EQ(s.GetValue(u"CSSMENUBACKGROUNDCOLOR"_s), u"#123456");
    EXPECT_EQ(s.GetValue(u"CSSFIELDNAMEFONTSTYLE"_s), u"normal");
}
