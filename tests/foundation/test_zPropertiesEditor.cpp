/*
 * Checks a property panel that builds one row per registered item, shows the values of a bound
 * object and writes edits back when an editor loses focus. TItem holds the properties as text, so
 * each test can compare what the control shows with what is stored. The fixture registers twelve
 * items in a fixed order, and the enum gives their indexes in Editors and Labels. Most tests call
 * Bind, change an editor or the object, and then move the focus through that editor with
 * PassThrough. That needs an active window and a second widget to receive the focus.
 */
#include "foundation/zPropertiesEditor.h"

#include "foundation/zButtonEdit.h"
#include "foundation/zErrors.h"
#include "model/zNamedObject.h"
#include "tests/foundation/GuiTestSupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QLabel>
#include <QMap>
#include <QPlainTextEdit>
#include <QSpinBox>

#include <gtest/gtest.h>

namespace {

// Answers for the names in Props itself and passes other names, such as ObjectName, to the base
// class. It alters or refuses some Owner values, so the tests can tell the typed text from the
// stored text.
class TItem : public TCRVNamedObject
{
public:
    using TCRVNamedObject::TCRVNamedObject;
    // Several values are chosen for edge cases: "b" differs in case from the pick list entry B,
    // "ten" is not a number for a spin box, and Created is an empty date.
    QMap<QString, QString> Props{{"Length", "10"}, {"Precision", "2"}, {"Comment", "c"}, {"Check", "yes"},
                                 {"Created", ""},  {"Kind", "b"},      {"Owner", "x"},   {"Domain", "c"},
                                 {"Size", "ten"},  {"Remark", ""}};
    // Holds only the exceptions; a property that is not listed counts as psApplies.
    QMap<QString, quint8> Support;

    QString GetPropertyValue(const QString& Name) const override
    {
        return Props.contains(Name) ? Props[Name] : TCRVNamedObject::GetPropertyValue(Name);
    }
    void SetPropertyValue(const QString& Name, const QString& Text) override
    {
        // Thrown before anything is stored, so a refused value leaves the old one in place.
        if (Name == QLatin1String("Owner") && Text == QLatin1String("refused"))
            throw ECRVError(QStringLiteral("Owner refused"));
        if (Props.contains(Name))
            Props[Name] = Name == QLatin1String("Owner") ? Text.trimmed().toUpper() : Text;
        else
            TCRVNamedObject::SetPropertyValue(Name, Text);
    }
    quint8 GetPropertySupport(const QString& Name) const override { return Support.value(Name, psApplies); }
};

// The order must match the AddEditItem calls in SetUp, because the values index Editors and Labels
// directly. iNone keeps its place although that row has no editor; without it the later indexes
// would be one too low.
enum
{
    iLength,
    iPrecision,
    iOwner,
    iComment,
    iCheck,
    iNone,
    iCreated,
    iKind,
    iDomain,
    iSize,
    iRemark,
    iName
};

class PropertiesEditorTest : public GuiTest::GuiFixture
{
protected:
    void SetUp() override
    {
        GuiTest::GuiFixture::SetUp();
        Window.resize(600, 400);
        Panel = new TPropertiesEditor(&Window);
        Panel->setGeometry(0, 0, 408, 400); // two columns of 200 pixels
        Panel->AddEditItem(1, 1, 0, QStringLiteral("Length"), QStringLiteral("Length"),
                           TPropertiesEditor::ekSpinEdit, QString());
        Panel->AddEditItem(1, 1, 0, QStringLiteral("Precision"), QStringLiteral("Precision"),
                           TPropertiesEditor::ekSpinEdit, QString());
        Panel->AddEditItem(1, 2, 0, QStringLiteral("Owner"), QStringLiteral("Owner"),
                           TPropertiesEditor::ekEdit, QString());
        Panel->AddEditItem(1, 3, 0, QStringLiteral("Comment"), QStringLiteral("Comment"),
                           TPropertiesEditor::ekMemo, QString());
        // The caption comes before the property name: this box shows "Checked" but reads and
        // writes Check.
        Panel->AddEditItem(1, 4, 0, QStringLiteral("Checked"), QStringLiteral("Check"),
                           TPropertiesEditor::ekCheckBox, QString());
        Panel->AddEditItem(1, 5, 0, QStringLiteral("Nothing"), QStringLiteral("None"),
                           TPropertiesEditor::ekNone, QString());
        Panel->AddEditItem(2, 1, 0, QStringLiteral("Created"), QStringLiteral("Created"),
                           TPropertiesEditor::ekDateTime, QString());
        Panel->AddEditItem(2, 2, 0, QStringLiteral("Kind"), QStringLiteral("Kind"),
                           TPropertiesEditor::ekPickList, QStringLiteral("a,B,c"));
        // Dots separate tree levels and the list shows just the last part, so "a.b.*c" appears as
        // "c". The star is not shown; that entry has an icon.
        Panel->AddEditItem(2, 3, 0, QStringLiteral("Domain"), QStringLiteral("Domain"),
                           TPropertiesEditor::ekTreeCombo, QStringLiteral("a,a.b,a.b.*c"));
        Panel->AddEditItem(2, 4, 0, QStringLiteral("Size"), QStringLiteral("Size"),
                           TPropertiesEditor::ekSpinEdit, QString());
        Panel->AddEditItem(2, 5, 0, QStringLiteral("Remark"), QStringLiteral("Remark"),
                           TPropertiesEditor::ekButtonEdit, QString());
        Panel->AddEditItem(2, 6, 0, QStringLiteral("Name"), QStringLiteral("ObjectName"),
                           TPropertiesEditor::ekEdit, QString());
        Item.SetName(QStringLiteral("ORDERS"));
        // Placed below the panel, which is 400 pixels high, so it covers no editor but can still
        // take the focus.
        Outside.move(0, 410);
        Window.show();
        Window.activateWindow();
        // Focus changes reach the editors only while the window is active. A fatal failure here
        // makes GoogleTest skip the test body.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&Window));
    }
    void Bind()
    {
        // The object is set first, since ReadValues fills the editors from it.
        Panel->SetEditObject(&Item);
        Panel->ReadValues();
    }
    template <class T> T* Editor(int I) const { return qobject_cast<T*>(Panel->Editors[I]); }
    // Moves the focus into an editor and out again, which writes its value back.
    void PassThrough(int I)
    {
        Panel->Editors[I]->setFocus();
        Outside.setFocus();
        GuiTest::Settle();
    }

    // Window must be declared before Outside, its child. Members are destroyed in reverse order,
    // so Outside removes itself from Window first; otherwise Window would delete a member that is
    // not on the heap. Panel is a heap child and is deleted by Window.
    QWidget Window;
    TPropertiesEditor* Panel = nullptr;
    TItem Item{nullptr};
    QLineEdit Outside{&Window};
};

TEST_F(PropertiesEditorTest, WithoutObjectOnlyTheEmptyTextShows)
{
    Panel->ReadValues();
    EXPECT_EQ(Panel->Caption(), QStringLiteral("No object selected."));
    for (QWidget* editor : Panel->Editors)
        if (editor)
            EXPECT_FALSE(editor->isVisible());
    Bind();
    EXPECT_EQ(Panel->Caption(), QString());
    Panel->SetEditObject(nullptr);
    Panel->ReadValues();
    EXPECT_FALSE(Panel->Editors[iOwner]->isVisible());
    EXPECT_FALSE(Panel->Labels[iOwner]->isVisible());
}

TEST_F(PropertiesEditorTest, LinesAndColumnsAreLaidOut)
{
    Bind();
    // Two columns of (408 - 8) / 2 = 200 pixels; editors take 120 of them.
    QLabel* label = Panel->Labels[iLength];
    // Items on one line share the first label: the captions are joined and the second is put in
    // lower case, while its own label stays hidden.
    EXPECT_EQ(label->text(), QStringLiteral("Length, precision:"));
    EXPECT_TRUE(label->isVisible());
    EXPECT_EQ(label->x(), 0);
    // The editor area starts at 200 - 120 = 80. Two editors share its 120 pixels, so each is 60
    // wide and the second starts at 80 + 60 = 140.
    EXPECT_EQ(Panel->Editors[iLength]->geometry().left(), 80);
    EXPECT_EQ(Panel->Editors[iLength]->width(), 60);
    EXPECT_EQ(Panel->Editors[iPrecision]->geometry().left(), 140);
    EXPECT_EQ(Panel->Editors[iPrecision]->width(), 60);
    EXPECT_FALSE(Panel->Labels[iPrecision]->isVisible());
    EXPECT_EQ(Panel->Editors[iOwner]->geometry(), QRect(80, 24, 120, Panel->Editors[iOwner]->height()));
    EXPECT_EQ(Panel->Editors[iComment]->y(), 48);
    // The line after a memo starts 2 pixels below it; a check box replaces its label.
    auto* check = Editor<QCheckBox>(iCheck);
    EXPECT_EQ(check->y(), 48 + Panel->Editors[iComment]->height() + 2);
    EXPECT_EQ(check->x(), 0);
    EXPECT_EQ(check->text(), QStringLiteral("Checked"));
    EXPECT_FALSE(Panel->Labels[iCheck]->isVisible());
    // Second column.
    EXPECT_EQ(Panel->Editors[iCreated]->geometry().left(), 208 + 80);
    EXPECT_EQ(Panel->Labels[iCreated]->x(), 208);
    // Button edits leave room for their button.
    EXPECT_EQ(Panel->Editors[iRemark]->width(), 120 - 24);
    EXPECT_EQ(Panel->Editors[iNone], nullptr);
    EXPECT_EQ(Panel->Editors.size(), int(Panel->Items.size()));
    // The second column has six lines of 24 pixels, which makes 144.
    EXPECT_EQ(Panel->ContentHeight, 6 * 24);
}

TEST_F(PropertiesEditorTest, SupportHidesOrDisablesRows)
{
    // Support is set before Bind because the rows are arranged while values are read. An
    // unsupported property gives up its line, so Comment moves up from 48 to 24; one that is not
    // applicable keeps its line but is disabled.
    Item.Support["Owner"] = psNotSupported;
    Item.Support["Length"] = psNotApplicable;
    Bind();
    EXPECT_FALSE(Panel->Editors[iOwner]->isVisible());
    EXPECT_FALSE(Panel->Labels[iOwner]->isVisible());
    EXPECT_EQ(Panel->Editors[iComment]->y(), 24);
    EXPECT_TRUE(Panel->Editors[iLength]->isVisible());
    EXPECT_FALSE(Panel->Editors[iLength]->isEnabled());
    EXPECT_TRUE(Panel->Editors[iPrecision]->isEnabled());
}

TEST_F(PropertiesEditorTest, ValuesAreShownByKind)
{
    Bind();
    EXPECT_EQ(Editor<QSpinBox>(iLength)->value(), 10);
    EXPECT_EQ(Editor<QLineEdit>(iOwner)->text(), QStringLiteral("x"));
    EXPECT_TRUE(Editor<QCheckBox>(iCheck)->isChecked());                     // "yes"
    EXPECT_EQ(Editor<QComboBox>(iKind)->currentText(), QStringLiteral("B")); // letter case ignored
    auto* domain = Editor<QComboBox>(iDomain);
    ASSERT_EQ(domain->count(), 3);
    EXPECT_EQ(domain->itemText(2), QStringLiteral("c"));
    EXPECT_EQ(domain->itemData(2, Qt::UserRole + 1).toInt(), 4);
    EXPECT_FALSE(domain->itemIcon(2).isNull());
    EXPECT_TRUE(domain->itemIcon(1).isNull());
    EXPECT_EQ(domain->currentText(), QStringLiteral("c"));
    EXPECT_EQ(Editor<QSpinBox>(iSize)->value(), 0); // "ten" is no number, and nothing throws
    EXPECT_EQ(Editor<QDateTimeEdit>(iCreated)->text().trimmed(), QString());
    // The object is changed behind the panel's back, so the editor shows the new date only after
    // another ReadValues.
    Item.Props["Created"] = QStringLiteral("2024-03-05 14:07:09");
    Panel->ReadValues();
    EXPECT_EQ(Editor<QDateTimeEdit>(iCreated)->text(), QStringLiteral("2024-03-05 14:07:09"));
}

TEST_F(PropertiesEditorTest, ChangesAreWrittenBackAndTheValuesReadAgain)
{
    Bind();
    QStringList before;
    QStringList after;
    // Records both callbacks as "property=value" to compare when each one runs: the first just for
    // a changed control, the second after every write.
    Panel->OnBeforeChange = [&](QObject*, TCRVNamedObject* Obj, const QString& Property,
                                const QString& Value) {
        EXPECT_EQ(Obj, &Item);
        before << Property + QLatin1Char('=') + Value;
    };
    Panel->OnAfterChange = [&](QObject*, TCRVNamedObject*, const QString& Property, const QString& Value) {
        after << Property + QLatin1Char('=') + Value;
    };
    // The callbacks get the typed text "  dbo ", the object stores DBO, and the editor then shows
    // the stored form. The next pass therefore reports "Owner=DBO".
    Editor<QLineEdit>(iOwner)->setText(QStringLiteral("  dbo "));
    PassThrough(iOwner);
    EXPECT_EQ(Item.Props["Owner"], QStringLiteral("DBO"));
    EXPECT_EQ(Editor<QLineEdit>(iOwner)->text(), QStringLiteral("DBO")); // the stored form
    EXPECT_EQ(before, QStringList{"Owner=  dbo "});
    // An unchanged control writes again without the question.
    PassThrough(iOwner);
    EXPECT_EQ(before.size(), 1);
    EXPECT_EQ(after, (QStringList{"Owner=  dbo ", "Owner=DBO"}));

    Editor<QCheckBox>(iCheck)->setChecked(false);
    PassThrough(iCheck);
    EXPECT_EQ(Item.Props["Check"], QStringLiteral("0"));
    Editor<QCheckBox>(iCheck)->setChecked(true);
    PassThrough(iCheck);
    EXPECT_EQ(Item.Props["Check"], QStringLiteral("1"));

    Editor<QComboBox>(iKind)->setCurrentIndex(2);
    // setCurrentIndex does not emit activated, which Qt reserves for a user's choice, so the test
    // emits it. The value is written at once, without a focus change.
    emit Editor<QComboBox>(iKind)->activated(2);
    EXPECT_EQ(Item.Props["Kind"], QStringLiteral("c"));

    Editor<QPlainTextEdit>(iComment)->setPlainText(QStringLiteral("line 1\nline 2"));
    PassThrough(iComment);
    // Line breaks are stored as CR LF, although the text edit uses a single LF.
    EXPECT_EQ(Item.Props["Comment"], QStringLiteral("line 1\r\nline 2"));

    auto* created = Editor<QDateTimeEdit>(iCreated);
    created->setDateTime(QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9)));
    PassThrough(iCreated);
    EXPECT_EQ(Item.Props["Created"], QStringLiteral("2024-03-05 14:07:09"));
}

TEST_F(PropertiesEditorTest, PassingThroughNeverRewritesWhatTheControlCannotShow)
{
    Bind();
    PassThrough(iCreated);
    EXPECT_EQ(Item.Props["Created"], QString()); // not today's date
    // The spin box shows 0 for "ten". Writing that back would destroy the stored text just because
    // the user tabbed through.
    PassThrough(iSize);
    EXPECT_EQ(Item.Props["Size"], QStringLiteral("ten"));
    Item.Props["Kind"] = QStringLiteral("zz");
    Panel->ReadValues();
    PassThrough(iKind);
    EXPECT_EQ(Item.Props["Kind"], QStringLiteral("zz"));
    // The row after one without a control writes its own property.
    Editor<QLineEdit>(iName)->setText(QStringLiteral("CUSTOMERS"));
    PassThrough(iName);
    // ObjectName is not in Props, so the write goes through the base class and changes the
    // object's name.
    EXPECT_EQ(Item.GetName(), QStringLiteral("CUSTOMERS"));
}

TEST_F(PropertiesEditorTest, RefusedValuesKeepTheFocus)
{
    Bind();
    Editor<QLineEdit>(iOwner)->setText(QStringLiteral("refused"));
    Panel->Editors[iOwner]->setFocus();
    // Must be queued before the focus moves, because leaving the editor triggers the write, and
    // the refusal opens a modal error dialog that waits for OK.
    GuiTest::OnNextModal([](QDialog* Dialog) { GuiTest::ClickButton(Dialog, QStringLiteral("OK")); });
    Outside.setFocus();
    GuiTest::Settle(50);
    EXPECT_EQ(Item.Props["Owner"], QStringLiteral("x"));
    // The error dialog belongs to the main window, which is active afterwards; within its own
    // window the refused editor has the focus again.
    EXPECT_EQ(Window.focusWidget(), Panel->Editors[iOwner]);
}

TEST_F(PropertiesEditorTest, ButtonOfAButtonEditReportsItsProperty)
{
    Bind();
    QString property, caption;
    TCRVNamedObject* obj = nullptr;
    Panel->OnButtonClick = [&](QObject*, const QString& Property, const QString& Caption,
                               TCRVNamedObject* Obj) {
        property = Property;
        caption = Caption;
        obj = Obj;
    };
    auto* edit = qobject_cast<TCRVButtonEdit*>(Panel->Editors[iRemark]);
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->BoundButton()->objectName(), QStringLiteral("btnRemark"));
    EXPECT_EQ(edit->BoundButton()->text(), QStringLiteral("..."));
    edit->BoundButton()->click();
    EXPECT_EQ(property, QStringLiteral("Remark"));
    EXPECT_EQ(caption, QStringLiteral("Remark"));
    EXPECT_EQ(obj, &Item);
    EXPECT_EQ(Panel->FindItem(QStringLiteral("Remark"))->Kind, TPropertiesEditor::ekButtonEdit);
    // Property names are matched with regard to case.
    EXPECT_EQ(Panel->FindItem(QStringLiteral("remark")), nullptr);
}

TEST_F(PropertiesEditorTest, FocusGoesToTheFirstVisibleEditor)
{
    Bind();
    Panel->setFocus();
    GuiTest::Settle();
    // A spin box contains a line edit that may hold the focus in its place, so a focused
    // descendant counts as well.
    EXPECT_TRUE(Panel->Editors[iLength]->hasFocus() ||
                Panel->Editors[iLength]->isAncestorOf(QApplication::focusWidget()));
}

} // namespace
