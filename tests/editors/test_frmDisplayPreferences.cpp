// The display preferences dialog on the open project: what it reads, what OK writes and which
// shapes it recolours.
#include "editors/frmDisplayPreferences.h"

#include "diagram/dgConnectors.h"
#include "diagram/dgcontrols.h"
#include "diagram/zDiagram.h"
#include "diagram/zDiagrams.h"
#include "editors/zDiagramDialogs.h"
#include "foundation/zColorUtils.h"
#include "model/zDiagramObjects.h"
#include "model/zRelationship.h"
#include "tests/editors/EditorsTestSupport.h"

#include "foundation/corvanithctrls.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

#include <gtest/gtest.h>

using namespace EditorsTest;
using namespace Qt::StringLiterals;

namespace {

class DisplayPreferencesTest : public EditorFixture
{
protected:
    // The base fixture runs first because the dialogs are installed into the environment it
    // builds. The first test then checks that the EditDisplayPreferences entry is set.
    void SetUp() override
    {
        EditorFixture::SetUp();
        InstallDiagramDialogs();
    }
    TCRVDisplayPreferences* Prefs() const { return Project()->Diagrams->DisplayPreferences.get(); }
    TCRVDiagram* Diagram() const { return Project()->Diagrams->GetMainDiagram(); }
    // Puts the object on the main diagram and returns the control made for it. The cast gives null
    // when the control is of another kind than T, so callers check the pointer before they use it.
    template <class T> T* Shape(TCRVNamedObject* Object)
    {
        return dynamic_cast<T*>(Project()->Diagrams->AddObjectToDiagram(Object, Diagram()));
    }
    // Opens the dialog and runs Drive inside it. The callback has to be registered before
    // EditDisplayPreferences, because that call is modal and returns only when Drive has closed
    // the dialog. The result is true after OK and false after Cancel.
    bool Run(const std::function<void(TFormDisplayPreferences*)>& Drive)
    {
        bool ok = false;
        GuiTest::OnNextModal([&](QDialog* D) {
            auto* f = qobject_cast<TFormDisplayPreferences*>(D);
            ASSERT_NE(f, nullptr);
            Drive(f);
        });
        ok = EditDisplayPreferences();
        return ok;
    }
};

TEST_F(DisplayPreferencesTest, OpensOnTheStoredValuesWithTheExample)
{
    ASSERT_TRUE(EditorCalls.EditDisplayPreferences);
    // Written before the dialog opens, so the edit box has to show this value and OK has to write
    // it back unchanged.
    Prefs()->SetValue(u"PKIndicator"_s, u"#"_s);
    EXPECT_TRUE(Run([](TFormDisplayPreferences* F) {
        EXPECT_EQ(F->windowTitle(), u"Display preferences"_s);
        EXPECT_EQ(F->HelpTopic, u"Settingprojectdisplayprefer"_s);
        EXPECT_EQ(F->PageControl->currentWidget(), F->tsEntities);
        EXPECT_EQ(F->pcEntities->currentWidget(), F->tsEntityFonts);
        EXPECT_EQ(FontToText(F->PickerFont(u"EntNameFont"_s)), u"Arial,9,B,0,clNavy,0"_s);
        EXPECT_EQ(F->ColorPicker(u"DefViewColor"_s)->Color(), QColor(255, 212, 127));
        EXPECT_EQ(F->ePKIndicator->text(), u"#"_s);
        EXPECT_TRUE(F->chUseGradient->isChecked());
        EXPECT_FALSE(F->gbViews->isVisibleTo(F));
        // The sample shows its last attribute as a foreign key.
        ASSERT_NE(F->SampleControl(), nullptr);
        // Four sample attributes give four key lines. The first begins with the primary key mark P
        // and the last carries F in the middle of its three indicator characters.
        EXPECT_EQ(F->SampleControl()->KeyLines.size(), 4);
        EXPECT_TRUE(F->SampleControl()->KeyLines.at(0).startsWith(u"P"_s));
        EXPECT_EQ(F->SampleControl()->KeyLines.at(3).left(3), u" F "_s);
        EXPECT_FALSE(F->imgExample->pixmap().isNull());
        F->bOK->click();
    }));
    EXPECT_EQ(Prefs()->GetValue(u"PKIndicator"_s), u"#"_s);
    // Colours are stored as decimal text with red in the lowest byte. QColor(255, 212, 127), which
    // the picker showed, is 127 * 65536 + 212 * 256 + 255 = 8377599.
    EXPECT_EQ(Prefs()->GetValue(u"DefViewColor"_s), u"8377599"_s);
}

TEST_F(DisplayPreferencesTest, OKRecoloursOnlyTheShapesThatHadTheOldDefault)
{
    // Both entities start with the default fill. Only the second then gets a colour of its own,
    // which is how the dialog can tell them apart.
    auto* plain = Shape<TDGEntityControl>(AddEntityWithAttributes(u"PLAIN"_s, {u"ID"_s}));
    auto* own = Shape<TDGEntityControl>(AddEntityWithAttributes(u"OWN"_s, {u"ID"_s}));
    own->Brush().SetColor(0x00FF00);
    auto* note = Model()->AddNew<TCRVTextArea>();
    note->SetName(u"Note"_s);
    auto* clear = Shape<TDGTextAreaControl>(note);
    ASSERT_TRUE(plain && own && clear);
    // Fill and line get explicit numbers here, white and black. The line is recoloured below
    // because it equals the old default. The fill stays for another reason, the transparency.
    clear->Brush().SetColor(16777215);
    clear->Pen().SetColor(0);
    clear->SetTransparent(true);
    // Read after SetTransparent, so the later comparison is with the fill the transparent shape
    // really had when the dialog opened.
    const TColor clearFill = clear->Brush().Color();

    EXPECT_TRUE(Run([](TFormDisplayPreferences* F) {
        F->ColorPicker(u"DefEntColor"_s)->SetColor(QColor(0, 0, 255));
        F->ColorPicker(u"DefTextAreaColor"_s)->SetColor(QColor(255, 0, 0));
        F->ColorPicker(u"DefTextAreaLineColor"_s)->SetColor(QColor(0, 128, 0));
        F->bOK->click();
    }));
    // The stored text is the TColor number, not the RGB order of QColor: pure blue has its 255 in
    // the third byte, which gives 255 * 65536 = 16711680.
    EXPECT_EQ(Prefs()->GetValue(u"DefEntColor"_s), QString::number(QColorToColor(QColor(0, 0, 255))));
    EXPECT_EQ(plain->Brush().Color(), QColorToColor(QColor(0, 0, 255)));
    EXPECT_EQ(own->Brush().Color(), 0x00FF00);
    // A transparent text area keeps its fill, its line follows the new default.
    EXPECT_EQ(clear->Brush().Color(), clearFill);
    EXPECT_EQ(clear->Pen().Color(), QColorToColor(QColor(0, 128, 0)));
}

TEST_F(DisplayPreferencesTest, CancelChangesNothing)
{
    auto* plain = Shape<TDGEntityControl>(AddEntityWithAttributes(u"PLAIN"_s, {u"ID"_s}));
    const TColor fill = plain->Brush().Color();
    // The text of all preferences is compared, so a write to any of them would show, not just to
    // the colour and the gradient that the test touches.
    const QString before = Prefs()->GetText();
    EXPECT_FALSE(Run([](TFormDisplayPreferences* F) {
        F->ColorPicker(u"DefEntColor"_s)->SetColor(QColor(0, 0, 255));
        F->chUseGradient->setChecked(false);
        F->bCancel->click();
    }));
    EXPECT_EQ(Prefs()->GetText(), before);
    EXPECT_EQ(plain->Brush().Color(), fill);
}

TEST_F(DisplayPreferencesTest, AbsentOrDamagedValuesStillOpenTheDialog)
{
    // No stamp font: the picker shows the font read before it (the text area's) and OK stores it.
    Prefs()->Delete(u"StampFont"_s);
    Prefs()->SetValue(u"TextAreaFont"_s, u"Courier New,10,I,0,clRed,0"_s);
    // Not numbers: each reads as its default.
    Prefs()->SetValue(u"DefEntColor"_s, u"white"_s);
    // A line width that is not a number becomes 1, and the empty indicator style below becomes 0.
    // Opening the dialog must not fail on either.
    Prefs()->SetValue(u"DefStampLineWidth"_s, u"thick"_s);
    Prefs()->SetValue(u"IndicatorBitmaps"_s, u""_s);
    // A colour name that cannot be read keeps the fields before it.
    Prefs()->SetValue(u"CaptionFont"_s, u"Arial,12,B,0,noSuchColour,0"_s);
    EXPECT_TRUE(Run([](TFormDisplayPreferences* F) {
        EXPECT_EQ(FontToText(F->PickerFont(u"StampFont"_s)), u"Courier New,10,I,0,clRed,0"_s);
        EXPECT_EQ(F->ColorPicker(u"DefEntColor"_s)->Color(), QColor(255, 255, 255));
        // The unreadable colour is the fifth field of the font text. The size is the second, so 12
        // survives.
        EXPECT_EQ(F->PickerFont(u"CaptionFont"_s).Size(), 12);
        EXPECT_EQ(F->rgIndicatorStyle->checkedId(), 0);
        F->bOK->click();
    }));
    // OK writes what the controls show, so it also repairs the stored values: "white" turns into
    // 16777215 and "thick" into 1.
    EXPECT_EQ(Prefs()->GetValue(u"StampFont"_s), u"Courier New,10,I,0,clRed,0"_s);
    EXPECT_EQ(Prefs()->GetValue(u"DefEntColor"_s), u"16777215"_s);
    EXPECT_EQ(Prefs()->GetValue(u"DefStampLineWidth"_s), u"1"_s);
    EXPECT_EQ(Prefs()->GetValue(u"IndicatorBitmaps"_s), u"0"_s);
}

TEST_F(DisplayPreferencesTest, BitmapIndicatorsMakeTheTextsReadOnly)
{
    EXPECT_TRUE(Run([](TFormDisplayPreferences* F) {
        EXPECT_FALSE(F->ePKIndicator->isReadOnly());
        // click() also emits the clicked signal, as a user's press does, while setChecked() would
        // change just the state. The sample and the read-only flags are expected to follow at
        // once, before OK.
        F->rgIndicatorStyle->button(2)->click();
        for (QLineEdit* e : {F->ePKIndicator, F->eFKIndicator, F->ePFIndicator})
            EXPECT_TRUE(e->isReadOnly());
        EXPECT_EQ(F->SampleControl()->IndicatorBitmaps, 2);
        // Back to style 0, so the texts can be edited again and 0 is what OK stores. The position
        // chosen below is independent of the style and is stored as 1.
        F->rgIndicatorStyle->button(0)->click();
        EXPECT_FALSE(F->eFKIndicator->isReadOnly());
        F->rgIndicatorPosition->button(1)->click();
        EXPECT_EQ(F->SampleControl()->IndicatorPosition, 1);
        F->bOK->click();
    }));
    EXPECT_EQ(Prefs()->GetValue(u"IndicatorPosition"_s), u"1"_s);
    EXPECT_EQ(Prefs()->GetValue(u"IndicatorBitmaps"_s), u"0"_s);
}

} // namespace
