/*
 * Builds a model the way a user does, through the window's own actions and synthetic mouse events,
 * and reads the outcome back from the project's data dictionary and diagram. SetUp has to open the
 * project before a helper runs, because the helpers look up the active project and diagram at each
 * call and use them without a null check. DrawEntity hands back a model object, ShapeOf finds its
 * shape by ID, and Connect drags between the centres of two such shapes. EditorCalls and
 * ConfirmDeletions outlive a test, so TearDown sets them again.
 */
#pragma once

// The real main window with a new project, and the mouse actions on its canvas that draw
// entities and connect them with a drawing tool.

#include "app/frmNewPanAndZoom.h"
#include "app/main.h"
#include "app/zAppSettings.h"
#include "app/zServiceCalls.h"
#include "app/zUndo.h"
#include "diagram/dgPanel.h"
#include "diagram/dgSelection.h"
#include "diagram/dgcontrols.h"
#include "diagram/zDiagram.h"
#include "diagram/zDiagrams.h"
#include "foundation/zGlobals.h"
#include "model/zAttribute.h"
#include "model/zDataDictionary.h"
#include "model/zDatatype.h"
#include "model/zDiagramObjects.h"
#include "model/zEntity.h"
#include "model/zRelationship.h"
#include "model/zTargetDatabases.h"
#include "projects/zProject.h"
#include "projects/zProjectSettings.h"
#include "tests/app/AppTestSupport.h"
#include "tests/app/GenerateRun.h"
#include "tests/support/SqlServers.h"

#include <QApplication>
#include <QClipboard>
#include <QColorDialog>
#include <QComboBox>
#include <QLabel>
#include <QDockWidget>
#include <QFileDialog>
#include <QFontDialog>
#include <QLineEdit>
#include <QMenu>
#include <QSlider>
#include <QRegularExpression>
#include <QTest>

#include <gtest/gtest.h>


namespace AppTest {

class DrawingTest : public MainWindowFixture
{
protected:
    void SetUp() override
    {
        PrepareEnvironment();
        // Has to be in place before the new project is triggered, so that a question for the
        // target made through this hook is answered with sqlite.
        EditorCalls.SelectTargetDatabase = [](const QString&, bool) { return QStringLiteral("sqlite"); };
        m_Folder = TarvikTest::NewTempDir();
        StartWindow();
        // A known size keeps the fixed canvas points of the tests, such as (480, 80), inside the
        // window.
        Form()->resize(1200, 800);
        Form()->mnuNewProject->trigger();
        GuiTest::Settle();
        ConfirmDeletions = false;
    }
    void TearDown() override
    {
        ConfirmDeletions = true;
        MainWindowFixture::TearDown();
        // Cleared after the base TearDown, so the hook still answers while the window is being
        // taken down.
        EditorCalls.SelectTargetDatabase = nullptr;
    }
    TCRVProject* Project() const { return GetActiveProject(); }
    TCRVDiagram* Diagram() const { return GetActiveDiagram(); }
    // Qt delivers the mouse events of a scroll area to its viewport, so clicks go there and points
    // count from its top left corner.
    QWidget* Canvas() const { return Form()->DiagramPanel->viewport(); }
    // The model without its identifier counter, which undo does not wind back.
    QString ModelXML() const
    {
        return Project()->DataDictionary->GetXML().remove(
            QRegularExpression(QStringLiteral("<LASTID>\\d+</LASTID>")));
    }

    // A click of the tool, then a click at the point of the canvas.
    TCRVEntity* DrawEntity(const QPoint& At, const QString& Name, const QString& Key = QString())
    {
        Form()->sbToolEntity->trigger();
        QTest::mouseClick(Canvas(), Qt::LeftButton, Qt::NoModifier, At);
        GuiTest::Settle(5);
        QList<TCRVEntity*> entities;
        Project()->DataDictionary->GetEntities(entities);
        // Relies on GetEntities listing the newest entity last. Null comes back only when the
        // model has no entity at all.
        TCRVEntity* entity = entities.isEmpty() ? nullptr : entities.last();
        if (!entity)
            return nullptr;
        entity->SetName(Name);
        if (!Key.isEmpty()) {
            auto* key = static_cast<TCRVAttribute*>(entity->AddChildObject(ClassOf<TCRVAttribute>(), false));
            key->SetName(Key);
            key->GetDataType()->SetListName(QStringLiteral("INTEGER"));
            key->SetPrimaryKey(true);
            // The key went straight into the model, not through the canvas, so the shapes are
            // brought up to date before a test measures or drags them.
            RefreshEntityControls(entity);
        }
        return entity;
    }
    TDGControl* ShapeOf(const TCRVNamedObject* Object) const
    {
        // Null when the active diagram has no shape for the object. Connect does not check for
        // that, so both its objects must be on this diagram.
        return dynamic_cast<TDGControl*>(Diagram()->FindControlByObjectID(Object->ID()));
    }
    static QPoint CenterOf(const TDGControl* Shape)
    {
        const TRect r = Shape->GetWindowRect();
        return QPoint((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
    }
    // Presses on the first shape, moves to the second and releases there.
    void Drag(const QPoint& From, const QPoint& To)
    {
        QTest::mousePress(Canvas(), Qt::LeftButton, Qt::NoModifier, From);
        // Moves in quarters: from (80, 80) to (480, 80) the pointer passes x = 180, 280, 380 and
        // 480, so the last move is already at the release point.
        for (int i = 1; i <= 4; ++i)
            QTest::mouseMove(Canvas(), From + (To - From) * i / 4);
        QTest::mouseRelease(Canvas(), Qt::LeftButton, Qt::NoModifier, To);
        GuiTest::Settle(5);
    }
    void Connect(QAction* Tool, const TCRVNamedObject* Parent, const TCRVNamedObject* Child)
    {
        Tool->trigger();
        // The centres are read after the tool is triggered and just before the drag, so shapes
        // that have moved since they were drawn are still hit.
        Drag(CenterOf(ShapeOf(Parent)), CenterOf(ShapeOf(Child)));
    }
    QList<TCRVRelationship*> Relationships() const
    {
        QList<TCRVRelationship*> list;
        Project()->DataDictionary->GetRelationships(list);
        return list;
    }
    static QStringList AttributeNames(const TCRVEntity* Entity)
    {
        QStringList names;
        for (int i = 0; i < Entity->Attributes.Count(); ++i)
            names << Entity->Attributes.GetItem(i)->GetName();
        return names;
    }
    QStringList EntityNames() const
    {
        QList<TCRVEntity*> entities;
        Project()->DataDictionary->GetEntities(entities);
        QStringList names;
        for (TCRVEntity* e : entities)
            names << e->GetName();
        names.sort();
        return names;
    }
    void UndoAll()
    {
        // Ends only when the list is empty, so each undo has to take an entry off it.
        while (UndoList->Count() > 0)
            Form()->mnuUndo->trigger();
    }
    // Saves under FileName through the save dialog.
    void SaveAs(const QString& FileName)
    {
        // Registered before the action is triggered, because a modal dialog holds up trigger()
        // until it closes.
        GuiTest::OnNextModal([FileName](QDialog* D) {
            auto* dialog = qobject_cast<QFileDialog*>(D);
            ASSERT_NE(dialog, nullptr);
            // This is the object name inside Qt's own file dialog; a native platform dialog has no
            // such child.
            dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(FileName);
            // accept() is protected in QFileDialog but public in QDialog. The call is virtual, so
            // the file dialog's version still runs.
            static_cast<QDialog*>(dialog)->accept();
        });
        Form()->mnuSaveProjectAs->trigger();
        GuiTest::Settle();
    }

    QString m_Folder;
};

} // namespace AppTest
