#pragma once

// The real main window with a new project and the object editors installed; each editor is driven
// through its shown controls.

#include "app/main.h"
#include "app/zServiceCalls.h"
#include "app/zUndo.h"
#include "editors/zObjectEditors.h"
#include "foundation/zGrid.h"
#include "foundation/zGridEditors.h"
#include "model/zAttribute.h"
#include "model/zDataDictionary.h"
#include "model/zEntity.h"
#include "projects/zProject.h"
#include "tests/app/AppTestSupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

namespace EditorsTest {

class EditorFixture : public AppTest::MainWindowFixture
{
protected:
    void SetUp() override
    {
        PrepareEnvironment();
        InstallObjectEditors();
        const auto pick = EditorCalls.SelectTargetDatabase;
        EditorCalls.SelectTargetDatabase = [](const QString&, bool) { return QStringLiteral("postgresql9"); };
        StartWindow();
        Form()->mnuNewProject->trigger();
        EditorCalls.SelectTargetDatabase = pick;
        ASSERT_NE(Project(), nullptr);
        SetBatchMode(false);
        // A cancelled editor with edits asks before it drops them; the tests that cancel mean it.
        m_DiscardAnswers = std::make_unique<QTimer>();
        m_DiscardAnswers->setInterval(5);
        QObject::connect(m_DiscardAnswers.get(), &QTimer::timeout, [this] {
            auto* message = qobject_cast<TFormDialog*>(QApplication::activeModalWidget());
            if (AnswerDiscardQuestions && message && message->isVisible() &&
                message->Memo->toPlainText().startsWith(QStringLiteral("Discard the changes")) &&
                !message->property("answered").toBool()) {
                message->setProperty("answered", true);
                GuiTest::ClickButton(message, QStringLiteral("Yes"));
            }
        });
        m_DiscardAnswers->start();
    }
    void TearDown() override
    {
        m_DiscardAnswers.reset();
        SetBatchMode(true);
        MainWindowFixture::TearDown();
        EditorCalls = TCRVEditorCalls();
    }
    bool AnswerDiscardQuestions = true;
    TCRVProject* Project() const { return GetActiveProject(); }
    TCRVDataDictionary* Model() const { return Project()->DataDictionary.get(); }
    // Opens an editor with Open while Drive works it; the editor's result.
    template <class Form>
    bool Edit(const std::function<bool()>& Open, const std::function<void(Form*)>& Drive)
    {
        GuiTest::OnNextModal([&](QDialog* D) {
            auto* form = qobject_cast<Form*>(D);
            ASSERT_NE(form, nullptr);
            Drive(form);
        });
        return Open();
    }
    void Undo() { UndoList->Undo(Project()); }
    // An entity of the model with INTEGER attributes of these names.
    TCRVEntity* AddEntityWithAttributes(const QString& Name, const QStringList& Attributes)
    {
        auto* entity = Model()->AddNew<TCRVEntity>();
        entity->SetName(Name);
        for (const QString& a : Attributes) {
            auto* attribute = static_cast<TCRVAttribute*>(entity->AddChildObject(ClassOf<TCRVAttribute>(), false));
            attribute->SetName(a);
            attribute->SetPropertyValue(QStringLiteral("DataType"), QStringLiteral("INTEGER"));
        }
        return entity;
    }
    std::unique_ptr<QTimer> m_DiscardAnswers;
    // Saves the project under Name in a new folder, closes it and opens the file again.
    void SaveAndReopen(const QString& Name)
    {
        const QString file = TarvikTest::NewTempDir() + QLatin1Char('/') + Name;
        Project()->SetFileName(file);
        ASSERT_TRUE(Project()->Save());
        SetBatchMode(true);
        SetBatchAnswer(mrNo);
        ASSERT_TRUE(Form()->CloseProjectWithPrompt());
        Form()->OpenProjectFile(file);
        ASSERT_NE(Project(), nullptr);
    }
};

// Types Text into a cell of Grid through its editor.
inline void TypeIntoGridCell(TCRVGrid* Grid, int Row, int Column, const QString& Text)
{
    using GuiTest::Settle;
    TCRVGrid* grid = Grid;
    grid->window()->activateWindow();
    (void)QTest::qWaitForWindowActive(grid->window(), 1000);
    grid->setFocus();
    grid->selectionModel()->setCurrentIndex(grid->CellIndex(grid->Row(Row), Column),
                                            QItemSelectionModel::ClearAndSelect);
    Settle();
    ASSERT_TRUE(grid->IsEditing());
    QWidget* editor = grid->EditLink()->Edit.data();
    if (auto* edit = qobject_cast<QLineEdit*>(editor)) {
        edit->selectAll();
        QTest::keyClicks(edit, Text);
        QTest::keyClick(edit, Qt::Key_Return);
    } else if (auto* combo = qobject_cast<QComboBox*>(editor); combo && combo->isEditable()) {
        combo->lineEdit()->selectAll();
        QTest::keyClicks(combo->lineEdit(), Text);
        QTest::keyClick(combo->lineEdit(), Qt::Key_Return);
    } else if (combo) {
        combo->setCurrentIndex(combo->findText(Text));
        ASSERT_GE(combo->currentIndex(), 0) << Text.toStdString();
        QTest::keyClick(combo, Qt::Key_Return);
    } else if (auto* check = qobject_cast<QCheckBox*>(editor)) {
        if (check->isChecked() != (Text == QStringLiteral("Yes")))
            QTest::keyClick(check, Qt::Key_Space);
    } else {
        FAIL() << "no editor in column " << Column;
    }
    Settle();
}

// Presses the button Caption and returns the text of the error message it brought, empty when none
// came; the editor stays as it is.
inline QString PressExpectingMessage(QDialog* Form, const QString& Caption)
{
    QString message;
    GuiTest::OnNextModal([&](QDialog* D) {
        if (auto* m = qobject_cast<TFormDialog*>(D))
            message = m->Memo->toPlainText();
        GuiTest::ClickButton(D, QStringLiteral("OK"));
    });
    GuiTest::ClickButton(Form, Caption);
    GuiTest::Settle(30);
    return message;
}

// Presses OK expecting a refusal: the message text; a dialog that stayed open is cancelled.
inline QString PressOKExpectingRefusal(QDialog* Form)
{
    const QString message = PressExpectingMessage(Form, QStringLiteral("OK"));
    if (Form->isVisible())
        Form->reject();
    return message;
}

} // namespace EditorsTest
