// Pictures of every kind of window of the foundations, drawn offscreen. With TARVIK_SCREENSHOT_DIR
// set (scripts/screenshots.sh) each picture is written there as a PNG; without it the windows are
// only drawn and checked to have content.

#include "foundation/corvanithctrls.h"
#include "foundation/frmCheckBoxList.h"
#include "foundation/frmDialog.h"
#include "foundation/frmEditorOptions.h"
#include "foundation/frmMemoDialog.h"
#include "foundation/frmPickList.h"
#include "foundation/frmProgress.h"
#include "foundation/frmSTDDialog.h"
#include "foundation/frmSTDWizard.h"
#include "foundation/frmSelectFromStringList.h"
#include "foundation/zDialogs.h"
#include "foundation/zFilteredListBox.h"
#include "foundation/zMessagesPanel.h"
#include "foundation/zProgress.h"
#include "foundation/zSettingsListInspector.h"
#include "tests/foundation/GuiTestSupport.h"
#include "tests/foundation/PictureChecks.h"
#include "model/zNamedObject.h"

#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QVBoxLayout>

using namespace GuiTest;

namespace {

// Runs each picture test once per scale. Save and ShootNext are static, so the lambdas handed to
// OnNextModal can call them without capturing the test object.
class Screenshots : public GuiFixture, public ::testing::WithParamInterface<TPictureScale>
{
protected:
    void SetUp() override
    {
        // The font is replaced for the whole application, so the old one is kept for TearDown. The
        // new font and the suffix are both in place before the base SetUp runs.
        m_OldFont = QApplication::font();
        QApplication::setFont(ProgramFont(GetParam().Factor));
        Suffix() = QLatin1String(GetParam().Suffix);
        GuiFixture::SetUp();
    }
    // The file name ending of the scale the pictures are taken at.
    static QString& Suffix()
    {
        // A static local rather than a member, because the static Save has no test object to read
        // it from. SetUp overwrites it at the start of each test, so it matches the current scale.
        static QString suffix;
        return suffix;
    }
    void TearDown() override
    {
        // The reverse order of SetUp: the base is taken down while the scaled font is still set,
        // and only then does the old font come back.
        GuiFixture::TearDown();
        QApplication::setFont(m_OldFont);
    }
    // Keeps the picture and reports what is wrong in the window's layout.
    static void Save(QWidget* Window, const QString& Name)
    {
        Settle(30);
        // The picture is taken before the layout check, so a window with faults still has its
        // picture to look at. Its name carries the scale's suffix, which keeps the runs at
        // different scales from overwriting each other.
        KeepPicture(Window->grab().toImage(), Name + Suffix());
        // LayoutFaults returns a text that is empty when nothing is wrong, so a failure prints the
        // faults themselves. EXPECT lets the test go on to its other windows.
        EXPECT_EQ(LayoutFaults(Window), "") << (Name + Suffix()).toStdString();
    }
    // Pictures the next modal dialog, then closes it with Result.
    static void ShootNext(const QString& Name, int Result = mrCancel)
    {
        // Must be called before the statement that opens the dialog, since that statement returns
        // only once done() has ended the dialog. Name and Result are captured by value because
        // ShootNext has long returned when the handler runs.
        OnNextModal([Name, Result](QDialog* D) {
            Save(D, Name);
            D->done(Result);
        });
    }

private:
    QFont m_OldFont;
};

} // namespace

TEST_P(Screenshots, MessageDialogs)
{
    ShootNext(QStringLiteral("message-info"), mrOk);
    ShowInfoMessage(QStringLiteral("The database script was generated successfully."));
    ShootNext(QStringLiteral("message-error"), mrOk);
    ShowErrorMessage(
        QStringLiteral("Cannot open the file \"/home/user/models/shop.tvk\".\r\nThe file does not exist."));
    ShootNext(QStringLiteral("message-yesno"), mrNo);
    AskYesNo(QStringLiteral("File \"/home/user/scripts/create.sql\" already exists. Overwrite?"));
    ShootNext(QStringLiteral("message-yesnocancel"), mrCancel);
    AskYesNoCancel(QStringLiteral("The project \"Shop\" has been modified. Save the changes?"));
    ShootNext(QStringLiteral("message-custom-captions"), mrCancel);
    // Three captions stand against three buttons in the same order, so "C&opy" belongs to mbNo.
    ShowMessageDialog(
        QStringLiteral("mbYes,mbNo,mbCancel"), QStringLiteral("+&Inherit,C&opy,&Cancel"),
        QStringLiteral("The attribute comes from a domain. Inherit the domain's settings or copy them?"), 2);
    QStringList lines;
    // 120 lines, TABLE_1 to TABLE_120, make a text much longer than the other messages, so the
    // layout check also covers a dialog with far more text than usual.
    for (int i = 1; i <= 120; ++i)
        lines << QStringLiteral("Error: entity \"TABLE_%1\": the primary key has no attributes.").arg(i);
    ShootNext(QStringLiteral("message-long-text"), mrOk);
    ShowErrorMessage(lines.join(QStringLiteral("\r\n")));
}

TEST_P(Screenshots, PromptsAndBaseForms)
{
    QString answer;
    // The prompts end with the default mrCancel. The answer variable is only there because the
    // calls need one; nothing reads it afterwards.
    ShootNext(QStringLiteral("input-text"));
    InputText(QStringLiteral("A new diagram is added to the project."), QStringLiteral("Diagram name"),
              QStringLiteral("Diagram1"), answer);
    ShootNext(QStringLiteral("input-choice"));
    InputChoice(QStringLiteral("The objects are moved to another schema."), QStringLiteral("Schema"),
                QStringLiteral("sales"), answer, {QStringLiteral("dbo"), QStringLiteral("sales")});

    TFormSTDDialog dialog;
    dialog.setWindowTitle(QStringLiteral("Options"));
    dialog.HelpTopic = QStringLiteral("options");
    dialog.resize(420, 240);
    auto* layout = new QVBoxLayout(dialog.pMain);
    auto* check = new QCheckBox(QStringLiteral("Quote all identifiers"), dialog.pMain);
    layout->addWidget(check);
    // The stretch takes up the free height, which keeps the check box at the top of pMain.
    layout->addStretch();
    ShootNext(QStringLiteral("form-std-dialog"));
    dialog.exec();

    TFormMemoDialog memo;
    memo.memText->setPlainText(QStringLiteral("CREATE TABLE ORDERS (\n  ID INTEGER NOT NULL\n);"));
    ShootNext(QStringLiteral("form-memo-dialog"));
    memo.exec();

    // Tabs 0 and 1 are renamed and a third step is appended, so two clicks on Next lead from the
    // first step to the last.
    class Wizard : public TFormSTDWizard
    {
    public:
        Wizard()
        {
            setWindowTitle(QStringLiteral("Merge projects"));
            PageControl->setTabText(0, QStringLiteral("Choose the project to merge"));
            PageControl->setTabText(1, QStringLiteral("Choose the objects"));
            AddStepPage(QStringLiteral("Confirm"));
            auto* l = new QVBoxLayout(pStep0);
            l->addWidget(new QLabel(
                QStringLiteral("The objects of the other project are merged into this one."), pStep0));
            l->addStretch();
        }
    } wizard;
    ShootNext(QStringLiteral("form-wizard-first-step"));
    wizard.exec();
    // The same wizard is run a second time. The clicks have to happen inside the modal loop,
    // before the picture, which ShootNext cannot do. Capturing by reference is fine here because
    // exec() returns only after the handler has closed the dialog.
    OnNextModal([&](QDialog* D) {
        QTest::mouseClick(wizard.bNext, Qt::LeftButton);
        QTest::mouseClick(wizard.bNext, Qt::LeftButton);
        Save(D, QStringLiteral("form-wizard-last-step"));
        D->done(mrCancel);
    });
    wizard.exec();
}

TEST_P(Screenshots, ProgressAndSelectionDialogs)
{
    ShowProgress(QStringLiteral("Generating the database script for \"Shop\" (table 12 of 40)."));
    // The progress window does not block its caller, so it is pictured directly instead of through
    // a modal handler.
    Save(ProgressForm, QStringLiteral("progress"));
    HideProgress();
    // Hiding does not destroy the form, and the pointer to it outlives this test. Deleting it
    // keeps a form made with this scale's font from being there for the run at the other scale.
    delete ProgressForm.data();

    const QStringList tables = {QStringLiteral("Orders"), QStringLiteral("customers"),
                                QStringLiteral("Items"), QStringLiteral("Invoices"),
                                QStringLiteral("Products")};
    ShootNext(QStringLiteral("pick-list"));
    ShowPickList(tables, QStringLiteral("Select a diagram"), QStringLiteral("help"));
    QStringList selected;
    OnNextModal([](QDialog* D) {
        // A row is selected before the picture is taken, so that the picture shows the selection;
        // ShootNext has no place for such a step.
        qobject_cast<TFormSelectFromStringList*>(D)->lb->item(1)->setSelected(true);
        Save(D, QStringLiteral("select-from-string-list"));
        D->done(mrCancel);
    });
    SelectFromStringList(QStringLiteral("Select index column"), QStringLiteral("Items"), tables, selected);
    OnNextModal([](QDialog* D) {
        // Only the first of the three targets is checked, so one picture shows both states of the
        // boxes.
        qobject_cast<TFormCheckBoxList*>(D)->CheckListBox->item(0)->setCheckState(Qt::Checked);
        Save(D, QStringLiteral("check-box-list"));
        D->done(mrCancel);
    });
    TFormCheckBoxList::SelectItems(
        QStringLiteral("Select target DBMS's"),
        QStringLiteral("The checked targets get the converted data types."),
        {QStringLiteral("SQLite 3"), QStringLiteral("PostgreSQL 15"), QStringLiteral("Firebird 3")},
        selected);
}

TEST_P(Screenshots, Controls)
{
    QWidget page;
    page.setWindowTitle(QStringLiteral("Controls"));
    page.resize(560, 540);
    page.show();
    auto* name = new TCRVLabeledEdit(&page);
    name->BoundLabel()->SetCaption(QStringLiteral("&Name:"));
    name->setText(QStringLiteral("ORDERS"));
    auto* folder = new TCRVLabeledDirectoryPicker(&page);
    folder->BoundLabel()->SetCaption(QStringLiteral("Output folder:"));
    folder->setText(QStringLiteral("/home/user/scripts/"));
    auto* kind = new TCRVLabeledComboBox(&page);
    kind->BoundLabel()->SetCaption(QStringLiteral("Kind:"));
    kind->addItems({QStringLiteral("Table"), QStringLiteral("View")});
    auto* count = new TCRVLabeledIntegerEdit(&page);
    count->BoundLabel()->SetCaption(QStringLiteral("Length:"));
    count->setValue(40);
    auto* color = new TCRVLabeledColorPicker(&page);
    color->BoundLabel()->SetCaption(QStringLiteral("Colour:"));
    color->SetColor(QColor(255, 240, 200));
    auto* quoted = new QCheckBox(QStringLiteral("Quote names"), &page);
    // In Qt, children made after their parent was shown stay hidden until they are shown
    // themselves. This has to come before the arranging, which works on the visible controls.
    for (QWidget* w : std::initializer_list<QWidget*>{name, folder, kind, count, color, quoted})
        w->show();
    ArrangeLabeledControls(&page, 560, 110, 26);
    // ArrangeLabeledControls sets the page's height to fit its rows, so the full height is given
    // back for the controls placed below them.
    page.resize(560, 540);

    auto* info = new TCRVInfoLabel(&page);
    info->SetBitmap(MessageKindPicture(dkInformation));
    // The label starts at 190 or 8 pixels below the check box, whichever is lower on the page.
    // bottom() is the last row inside the box, hence the + 1: a bottom of 199 gives 208, while 170
    // gives 179 and 190 wins. The height of 10 is only a start, as the label grows when its
    // caption is set.
    info->setGeometry(8, std::max(190, quoted->geometry().bottom() + 1 + 8), 540, 10);
    info->SetCaption(
        QStringLiteral("Objects whose names match the filter are listed; a mask with a leading \"-\" "
                       "leaves out the names it matches."));
    info->show();
    auto* link = new TCRVURLLabel(&page);
    // Placed after the info label has its caption, because only then is that label's height final.
    link->move(16, info->y() + info->height() + 4);
    link->URLType = utHttps;
    link->SetCaption(QStringLiteral("www.example.org"));
    link->SetFontColor(QColor(0, 0, 160));
    link->show();

    auto* dual = new TCRVDualListBox(&page);
    dual->SetLeftCaption(QStringLiteral("Available columns"));
    dual->SetRightCaption(QStringLiteral("Index columns"));
    dual->SetLeftItems(
        {QStringLiteral("CUSTOMER_ID"), QStringLiteral("ORDER_DATE"), QStringLiteral("TOTAL")});
    dual->SetRightItems({QStringLiteral("ID")});
    // Set before setGeometry on purpose: the list box lays itself out on a resize, so the room for
    // the move buttons is made by the next line.
    dual->SetShowMoveButtons(true);
    // The box ends at 290 + 150 = 440. The filtered list begins at 448 and ends at 518, inside the
    // page's 540.
    dual->setGeometry(0, 290, 400, 150);
    dual->show();

    auto* box = new TCRVFilteredListBox(&page);
    for (const char* n : {"ORDERS", "ORDER_LINES", "CUSTOMERS", "INVOICES"})
        box->AllItems.append({QString::fromLatin1(n), nullptr});
    box->DisabledItems = {QStringLiteral("ORDER_LINES")};
    auto* checkedLabel = new QLabel(&page);
    box->CheckedCountLabel = checkedLabel;
    // The mask with a leading "-" leaves out INVOICES, so three of the four names remain. Items,
    // disabled items, label and filter are all set first, and ApplyFilter then brings them into
    // the list.
    box->FilterText = QStringLiteral("-INV*");
    box->ApplyFilter();
    box->setGeometry(8, 448, 260, 70);
    checkedLabel->setGeometry(280, 448, 260, 20);
    box->show();
    checkedLabel->show();
    Save(&page, QStringLiteral("controls"));
}

TEST_P(Screenshots, MessagesList)
{
    TCRVMessagesPanel panel;
    panel.resize(620, 150);
    panel.show();
    TCRVNamedObject orders(nullptr);
    orders.SetName(QStringLiteral("ORDERS"));
    orders.SetID(7);
    panel.ResetFirstNew();
    // One message of each of five kinds, three tied to the object and two with none, so that one
    // picture shows both forms.
    panel.AddMessage(mkFound, &orders, QStringLiteral("Name matches the search."));
    panel.AddMessage(mkHint, nullptr,
                     QStringLiteral("Entity <BOLD>ORDERS</BOLD> has no index on its foreign key."));
    panel.AddMessage(mkWarning, &orders, QStringLiteral("The comment is empty."));
    panel.AddMessage(mkError, &orders, QStringLiteral("The primary key has no attributes."));
    panel.AddMessage(mkInfo, nullptr, QStringLiteral("Model check finished: 1 error, 1 warning, 1 hint."));
    // Counted from 0 in the order added: found, hint, warning, error. Index 3 is therefore the
    // error about the primary key.
    panel.CurrentIndex = 3;
    panel.SelectCurrent();
    Save(&panel, QStringLiteral("messages-list"));
}

// The editor options in the program's font at both scales: nothing cut or lying over another
// control, and the value of a check-box row drawn beside its box.
TEST_P(Screenshots, EditorOptions)
{
    Main()->setFont(ProgramFont(GetParam().Factor));
    TFormEditorOptions form(Main());
    // Written out instead of using ShootNext, because the checks after the picture need the form
    // while it is still open.
    OnNextModal([&](QDialog* D) {
        Settle(30);
        const QString name = QStringLiteral("editor-options") + Suffix();
        KeepPicture(D->grab().toImage(), name);
        EXPECT_EQ(LayoutFaults(D), "") << name.toStdString();
        // The info text wraps at this width; its panel grows with it.
        EXPECT_GE(form.lInfo->height(), form.lInfo->heightForWidth(form.lInfo->width()))
            << name.toStdString();
        TCRVSettingsListInspector* inspector = form.Inspector;
        // indexOf gives -1 when there is no such row, so the index is checked before it is used.
        const int row = int(inspector->Rows.indexOf(QStringLiteral("Wordwrap")));
        ASSERT_GE(row, 0);
        // Gives the cell a known value. The cell is looked up and checked only after Settle, so
        // the check sees the inspector with the new value.
        inspector->SetRowValue(row, QStringLiteral("False"));
        Settle(10);
        // Column 1 holds the value of the row.
        const QModelIndex cell = inspector->model()->index(row, 1);
        EXPECT_EQ(CheckBoxCellFault(inspector, cell, inspector->RowValue(row)).toStdString(), "")
            << name.toStdString();
        D->done(mrCancel);
    });
    form.exec();
}

// Test names must be unique within a suite, and each factor other than 1.0 is named Percent150
// here. A third scale in PictureScales therefore needs a name of its own.
INSTANTIATE_TEST_SUITE_P(Scales, Screenshots, ::testing::ValuesIn(PictureScales),
                         [](const ::testing::TestParamInfo<TPictureScale>& Info) {
                             return Info.param.Factor == 1.0 ? std::string("Default")
                                                             : std::string("Percent150");
                         });
