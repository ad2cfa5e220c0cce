// The object browser and the messages list driving the diagram, their popups, objects dragged from
// the browser, picking objects and diagrams from lists, the related-objects and in-diagrams
// submenus, the filter selection and the mouse wheel, in the real main window.

#include "app/frmNewMessagesList.h"
#include "app/frmNewObjectBrowser.h"
#include "foundation/frmPickList.h"
#include "foundation/zLogger.h"
#include "foundation/zMessagesPanel.h"
#include "tests/app/DrawingTestSupport.h"

#include <QMimeData>
#include <QPdfWriter>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

using namespace AppTest;

namespace {

// Each test starts from three entities on the main diagram: A and B joined by a non-identifying
// relationship, with A as the parent, and C on its own. That gives the tests an entity with a
// child, one with a parent and one with no relations. C is drawn without an attribute name, which
// the delete test relies on when it counts attributes.
class BrowserTest : public DrawingTest
{
protected:
    void SetUp() override
    {
        DrawingTest::SetUp();
        m_A = DrawEntity(QPoint(80, 80), QStringLiteral("A"), QStringLiteral("AId"));
        m_B = DrawEntity(QPoint(480, 80), QStringLiteral("B"), QStringLiteral("BId"));
        m_C = DrawEntity(QPoint(80, 400), QStringLiteral("C"));
        // The order of the arguments decides the roles: A becomes the parent and B the child,
        // which the related-objects captions "B (Child)" and "A (Parent)" depend on.
        Connect(Form()->sbToolNonIdentifyingRelationship, m_A, m_B);
        // The tree has to take in the drawn objects before a test asks NodeOf for their nodes.
        Form()->RefreshBrowsers();
        GuiTest::Settle();
    }
    void TearDown() override
    {
        // EditorCalls is shared between tests, and the handlers that tests install capture their
        // own locals by reference. Those locals are gone when TearDown runs, so the handler is
        // dropped before the base class takes the window down.
        EditorCalls.EditEntity = nullptr;
        DrawingTest::TearDown();
    }
    TCRVObjectBrowserTree* Tree() const { return Form()->FormNewObjectBrowser->ObjectBrowserTree; }
    TCRVTreeNode* NodeOf(TCRVObject* Object) const { return Tree()->FindNodeOfObject(Object); }
    // FindNodeOfObject takes a TCRVObject, so a diagram is first turned into the object under
    // which the tree holds it.
    TCRVTreeNode* NodeOf(TCRVDiagram* Diagram) const { return NodeOf(Tree()->NodeObjectOf(Diagram)); }
    // The centre of a node, shown first.
    QPoint PointOf(TCRVTreeNode* Node) const
    {
        // The scroll must come before visualRect, because the rectangle is relative to the
        // viewport and moves with it. The point holds until the tree scrolls or changes again, so
        // callers ask for it just before they use it.
        const QModelIndex index = Tree()->IndexOfNode(Node);
        Tree()->scrollTo(index);
        return Tree()->visualRect(index).center();
    }
    void ClickNode(TCRVTreeNode* Node)
    {
        // The click goes to the viewport, not the tree, since an item view gets its mouse events
        // there and PointOf answers in viewport coordinates.
        QTest::mouseClick(Tree()->viewport(), Qt::LeftButton, Qt::NoModifier, PointOf(Node));
        GuiTest::Settle();
    }
    // The names of the shapes selected on the active diagram.
    QStringList SelectedNames() const
    {
        QList<TCRVNamedObject*> objects;
        Diagram()->GetSelectedModelObjects(objects, true);
        QStringList names;
        for (const TCRVNamedObject* o : objects)
            names << o->GetName();
        // Sorting makes the comparisons independent of the order in which shapes were selected.
        names.sort();
        return names;
    }
    // Adds a named diagram and, when Shown is not null, places that entity on it at 40, 40. It
    // does not activate the diagram; a test that needs it active calls SetActiveDiagram itself.
    TCRVDiagram* AddSecondDiagram(const QString& Name, TCRVEntity* Shown)
    {
        TCRVDiagram* second = Project()->Diagrams->AddDiagram();
        second->SetName(Name);
        if (Shown)
            Form()->AddExistingObjectToDiagram(Shown, second, 40, 40);
        Form()->RefreshBrowsers();
        return second;
    }
    // Separators come out as "-", so one list comparison checks texts, order and grouping. Hidden
    // and disabled items are listed too.
    static QStringList Captions(const QMenu* Menu)
    {
        QStringList list;
        for (const QAction* item : Menu->actions())
            list << (item->isSeparator() ? QStringLiteral("-") : item->text());
        return list;
    }
    // Drops the node's drag data on a widget at a point.
    static void Drop(TCRVObjectsTree* Source, TCRVTreeNode* Node, QWidget* Target, const QPoint& At)
    {
        // The caller owns what mimeData returns and the events merely point to it, so the
        // unique_ptr has to outlive both sends.
        std::unique_ptr<QMimeData> data(Source->model()->mimeData({Source->IndexOfNode(Node)}));
        // A widget receives a drop after it has accepted the enter event, so the enter goes first.
        // Both are sent synchronously, without the loop of a real drag.
        QDragEnterEvent enter(At, Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(Target, &enter);
        QDropEvent drop(QPointF(At), Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(Target, &drop);
        GuiTest::Settle();
    }
    // Runs Action with the dialogs shown, as outside batch mode.
    static void Shown(const std::function<void()>& Action)
    {
        // The previous mode is kept and put back, so nested use or a different starting mode is
        // not disturbed. A handler for the expected dialog has to be registered beforehand, or the
        // modal dialog would wait for input.
        const bool batch = IsBatchMode();
        SetBatchMode(false);
        Action();
        // Settling before batch mode returns lets work that Action has queued still run with
        // dialogs shown.
        GuiTest::Settle();
        SetBatchMode(batch);
    }
    // Picks Name in the next pick list and tells its caption.
    static std::shared_ptr<QString> PickNext(const QString& Name)
    {
        // The handler runs after PickNext has returned, so the string is shared between handler
        // and caller. It stays empty until the dialog has come up, so read it after the command
        // has run.
        auto caption = std::make_shared<QString>();
        GuiTest::OnNextModal([Name, caption](QDialog* D) {
            auto* form = qobject_cast<TFormPickList*>(D);
            ASSERT_NE(form, nullptr);
            *caption = form->windowTitle();
            form->eText->clear();
            // The name is typed key by key, so the list reacts as it does to a user. The
            // conversion limits Name to Latin-1 characters.
            for (const QChar c : Name)
                QTest::keyClick(form->eText, c.toLatin1());
            // An empty Name types nothing and presses Cancel, which is how a test plays a user who
            // picks nothing.
            GuiTest::ClickButton(D, Name.isEmpty() ? QStringLiteral("Cancel") : QStringLiteral("OK"));
        });
        return caption;
    }

    TCRVEntity* m_A = nullptr;
    TCRVEntity* m_B = nullptr;
    TCRVEntity* m_C = nullptr;
};

} // namespace

TEST_F(BrowserTest, ClickingAndKeysInTheBrowserSelectTheShapeOnTheDiagram)
{
    ClickNode(NodeOf(m_B));
    EXPECT_EQ(SelectedNames(), QStringList{QStringLiteral("B")});
    // An attribute selects its entity.
    TCRVTreeNode* attribute = NodeOf(m_A->Attributes.GetItem(0));
    ASSERT_NE(attribute, nullptr);
    // An attribute node lies two levels below its entity, inside the "Attributes" folder, so
    // Parent->Parent is the entity node. The row has to be showing before it can be clicked.
    Tree()->Expand(attribute->Parent->Parent, true);
    ClickNode(attribute);
    EXPECT_EQ(SelectedNames(), QStringList{QStringLiteral("A")});
    // An entity that the active diagram does not show clears its selection.
    TCRVDiagram* second = AddSecondDiagram(QStringLiteral("Second"), m_A);
    Project()->Diagrams->SetActiveDiagram(second);
    ASSERT_EQ(Diagram(), second);
    // A is selected first, so that the empty list after the click on C proves that the selection
    // was cleared and not that there was none.
    Diagram()->SelectObjectByID(m_A->ID());
    ClickNode(NodeOf(m_C));
    EXPECT_EQ(SelectedNames(), QStringList());

    // A click on a diagram makes it the active one; keys move on and select with the focus, Shift
    // leaves the diagram as it is.
    ClickNode(NodeOf(Project()->Diagrams->GetMainDiagram()));
    EXPECT_TRUE(Diagram()->IsMainDiagram);
    Tree()->SetFocusedNode(NodeOf(m_A));
    Tree()->setFocus();
    // This expects B to be the row right below A, so A's own children must not be showing at this
    // point.
    QTest::keyClick(Tree(), Qt::Key_Down);
    GuiTest::Settle();
    EXPECT_EQ(SelectedNames(), QStringList{QStringLiteral("B")});
    QTest::keyClick(Tree(), Qt::Key_Down, Qt::ShiftModifier);
    GuiTest::Settle();
    EXPECT_EQ(SelectedNames(), QStringList{QStringLiteral("B")});
}

TEST_F(BrowserTest, DoubleClickOpensTheEditorOnThePageOfTheNode)
{
    QList<std::pair<QString, int>> opened;
    EditorCalls.EditEntity = [&opened](TCRVEntity* Entity, TCRVNamedObject* Shown, QList<TCRVEntity*>&, int,
                                       int Page) {
        // An entity opened by itself is recorded as "A", one opened for a child object as "A.AId",
        // so a single string shows both arguments.
        opened.append({Entity->GetName() + (Shown ? QStringLiteral(".") + Shown->GetName() : QString()), Page});
        // False reports an edit that was not confirmed, so the model stays as it is and the test
        // sees just the calls.
        return false;
    };
    ClickNode(NodeOf(m_B));
    QTest::mouseDClick(Tree()->viewport(), Qt::LeftButton, Qt::NoModifier, PointOf(NodeOf(m_B)));
    TCRVTreeNode* entity = NodeOf(m_A);
    Tree()->Expand(entity);
    for (const QString folder : {QStringLiteral("Attributes"), QStringLiteral("Indexes")}) {
        // The menu command works on the focused node, so moving the focus decides which page is
        // asked for.
        Tree()->SetFocusedNode(Tree()->FindChildByCaption(entity, folder));
        Form()->putvProperties->trigger();
    }
    Tree()->SetFocusedNode(NodeOf(m_A->Attributes.GetItem(0)));
    Form()->putvProperties->trigger();
    GuiTest::Settle();
    // The entity node asks for page 0, its "Attributes" folder for page 1 and its "Indexes" folder
    // for page 2. An attribute node asks for page 0 again, but passes the attribute along as the
    // object to show.
    EXPECT_EQ(opened, (QList<std::pair<QString, int>>{{QStringLiteral("B"), 0},
                                                      {QStringLiteral("A"), 1},
                                                      {QStringLiteral("A"), 2},
                                                      {QStringLiteral("A.AId"), 0}}));
}

TEST_F(BrowserTest, AnEntityEditThatReordersAttributesReordersTheBrowser)
{
    // A second attribute is needed for an order to change; it is appended, so the list starts as
    // AId, Name.
    auto* second = static_cast<TCRVAttribute*>(m_A->AddChildObject(ClassOf<TCRVAttribute>(), false));
    second->SetName(QStringLiteral("Name"));
    Form()->RefreshBrowsers();
    // This handler plays a confirmed edit: it changes the entity, lists it in Changed and returns
    // true.
    EditorCalls.EditEntity = [](TCRVEntity* Entity, TCRVNamedObject*, QList<TCRVEntity*>& Changed, int, int) {
        // Moving index 1 to index 0 turns AId, Name into Name, AId.
        Entity->Attributes.Move(1, 0);
        Changed << Entity;
        return true;
    };
    // The folder is looked up anew on each call, as the nodes may have been rebuilt in between. A
    // folder that is not found gives an empty list, which fails the comparison instead of
    // crashing.
    const auto shownNames = [this] {
        TCRVTreeNode* folder = Tree()->FindChildByCaption(NodeOf(m_A), QStringLiteral("Attributes"));
        QStringList names;
        for (int i = 0; folder && i < folder->ChildCount(); ++i)
            names << Tree()->NodeText(folder->Child(i));
        return names;
    };
    EXPECT_EQ(shownNames(), (QStringList{QStringLiteral("AId"), QStringLiteral("Name")}));
    // No RefreshBrowsers follows here, so the new order can reach the tree only through
    // EditModelObject itself.
    EXPECT_TRUE(Form()->EditModelObject(m_A, 1));
    EXPECT_EQ(shownNames(), (QStringList{QStringLiteral("Name"), QStringLiteral("AId")}));
}

TEST_F(BrowserTest, ThePopupShowsTheItemsOfTheFocusedNode)
{
    TFormMain& f = *Form();
    // The popup is set up for the focused node without being opened. Besides returning the visible
    // item names, a call refills the two submenus, so their captions must be read before the next
    // call for another node.
    const auto shown = [&](TCRVTreeNode* Node) {
        Tree()->SetFocusedNode(Node);
        f.BrowserPopupSetup();
        QStringList names;
        for (const QAction* item : f.PopupTreeview->actions())
            if (item->isVisible() && !item->isSeparator())
                names << item->objectName();
        return names;
    };
    EXPECT_EQ(shown(Tree()->EntitiesFolder), QStringList{QStringLiteral("putvNew")});
    EXPECT_EQ(shown(Tree()->DiagramsFolder),
              (QStringList{QStringLiteral("putvNew"), QStringLiteral("putvNewDiagramFolder")}));
    EXPECT_EQ(shown(NodeOf(m_A)),
              (QStringList{QStringLiteral("putvProperties"), QStringLiteral("putvNewAttribute"),
                           QStringLiteral("putvNewIndex"), QStringLiteral("putvNewTrigger"),
                           QStringLiteral("putvNew"), QStringLiteral("putvDelete"),
                           QStringLiteral("putvRelatedobjects"), QStringLiteral("puTVInDiagrams")}));
    EXPECT_EQ(Captions(f.putvRelatedobjects), QStringList{QStringLiteral("B (Child)")});
    TCRVDiagram* main = Project()->Diagrams->GetMainDiagram();
    EXPECT_EQ(Captions(f.puTVInDiagrams),
              (QStringList{main->Name(), QStringLiteral("-"), QStringLiteral("Manage occurrences in diagrams...")}));
    // The last item is the one for managing occurrences; it is listed but disabled here.
    EXPECT_FALSE(f.puTVInDiagrams->actions().last()->isEnabled());
    // The returned names are not needed; the call is made to refill the submenus for C.
    shown(NodeOf(m_C));
    EXPECT_EQ(Captions(f.putvRelatedobjects), QStringList{QStringLiteral("[There are no related objects]")});
    shown(NodeOf(m_B));
    EXPECT_EQ(Captions(f.putvRelatedobjects), QStringList{QStringLiteral("A (Parent)")});
    // A second diagram gets the add/remove-objects item only when its dialog is built in.
    TCRVDiagram* second = AddSecondDiagram(QStringLiteral("Second"), m_A);
    EXPECT_EQ(shown(NodeOf(second)),
              (QStringList{QStringLiteral("putvProperties"), QStringLiteral("putvNew"),
                           QStringLiteral("putvDelete"), QStringLiteral("putvAddRemoveObjects")}));
}

TEST_F(BrowserTest, DeletingAnAttributeInTheBrowserIsUndoneAsAnEntityEdit)
{
    TFormMain& f = *Form();
    Tree()->SetFocusedNode(NodeOf(m_C));
    // No entity editor is installed in this test, and the command leaves C without an attribute:
    // the count is 0 once the attribute added by hand below has been deleted.
    f.putvNewAttribute->trigger();
    auto* attribute = static_cast<TCRVAttribute*>(m_C->AddChildObject(ClassOf<TCRVAttribute>(), false));
    attribute->SetName(QStringLiteral("Note"));
    f.RefreshBrowsers();
    // Taken after "Note" was added, so the undo has to bring back the entity's complete text and
    // not merely the number of attributes.
    const QString before = m_C->WriteXML();
    Tree()->SetFocusedNode(NodeOf(attribute));
    f.putvDelete->trigger();
    GuiTest::Settle();
    EXPECT_EQ(m_C->Attributes.Count(), 0);
    // The undo step belongs to the entity: deleting one of its attributes is recorded as an edit
    // of the whole entity.
    EXPECT_EQ(f.mnuUndo->text(), QStringLiteral("Undo edit entity"));
    f.mnuUndo->trigger();
    EXPECT_EQ(m_C->Attributes.Count(), 1);
    EXPECT_EQ(m_C->WriteXML(), before);

    // "New" on the entities folder adds an entity; "Delete" on a diagram takes the diagram away.
    Tree()->SetFocusedNode(Tree()->EntitiesFolder);
    f.putvNew->trigger();
    // The three entities of the set-up and the new one. The undo below takes it back to three,
    // which the last check of this test counts on.
    EXPECT_EQ(EntityNames().size(), 4);
    EXPECT_EQ(f.mnuUndo->text(), QStringLiteral("Undo add entity"));
    f.mnuUndo->trigger();
    TCRVDiagram* second = AddSecondDiagram(QStringLiteral("Second"), m_A);
    Tree()->SetFocusedNode(NodeOf(second));
    f.putvDelete->trigger();
    GuiTest::Settle();
    EXPECT_EQ(Project()->Diagrams->FindByName(QStringLiteral("Second")), nullptr);
    EXPECT_EQ(f.mnuUndo->text(), QStringLiteral("Undo delete entity"));

    // A refused confirmation deletes nothing and leaves no undo step.
    ConfirmDeletions = true;
    // Counted before the command, so the refused deletion can be shown to add no step.
    const int actions = UndoList->Count();
    Tree()->SetFocusedNode(NodeOf(m_C));
    // MessagesOf runs the command, answers the question with the named button and returns the
    // texts that were shown.
    const QStringList asked = MessagesOf([&] { f.putvDelete->trigger(); }, QStringLiteral("No"));
    EXPECT_EQ(asked, QStringList{QStringLiteral("Are you sure that you want to delete Entity \"C\"?")});
    EXPECT_EQ(UndoList->Count(), actions);
    EXPECT_EQ(EntityNames(), (QStringList{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")}));
}

TEST_F(BrowserTest, DiagramsAreReorderedByDragButTheMainDiagramKeepsItsPlace)
{
    TCRVDiagram* main = Project()->Diagrams->GetMainDiagram();
    TCRVDiagram* second = AddSecondDiagram(QStringLiteral("Second"), nullptr);
    TCRVDiagram* third = AddSecondDiagram(QStringLiteral("Third"), nullptr);
    Tree()->Expand(Tree()->DiagramsFolder);
    // Diagrams and entities may be dragged, while attributes and folders may not.
    EXPECT_TRUE(Form()->CanDragBrowserNode(NodeOf(third)));
    EXPECT_TRUE(Form()->CanDragBrowserNode(NodeOf(m_A)));
    EXPECT_FALSE(Form()->CanDragBrowserNode(NodeOf(m_A->Attributes.GetItem(0))));
    EXPECT_FALSE(Form()->CanDragBrowserNode(Tree()->EntitiesFolder));

    const QStringList asked = MessagesOf([&] {
        // The main diagram is the drop target here, so accepting the drop would push it from index
        // 0.
        Drop(Tree(), NodeOf(third), Tree()->viewport(), PointOf(NodeOf(main)));
    });
    EXPECT_EQ(asked, QStringList{QStringLiteral("The position of the main diagram cannot be changed.")});
    EXPECT_EQ(Project()->Diagrams->IndexOf(third), 2);
    // The dropped diagram takes the place of the one it lands on: main, Second, Third becomes
    // main, Third, Second.
    Drop(Tree(), NodeOf(third), Tree()->viewport(), PointOf(NodeOf(second)));
    EXPECT_EQ(Project()->Diagrams->IndexOf(third), 1);
    EXPECT_EQ(Project()->Diagrams->IndexOf(second), 2);
}

TEST_F(BrowserTest, AnEntityDroppedOnADiagramIsAddedOnceAndNotIntoAnotherEntity)
{
    TFormMain& f = *Form();
    TCRVDiagram* second = AddSecondDiagram(QStringLiteral("Second"), m_A);
    Project()->Diagrams->SetActiveDiagram(second);
    GuiTest::Settle();
    Drop(Tree(), NodeOf(m_B), Canvas(), QPoint(400, 300));
    // An assertion that stops the test, because ShapeOf(m_B) is dereferenced below.
    ASSERT_NE(second->FindControlByObjectID(m_B->ID()), nullptr);
    EXPECT_EQ(f.mnuUndo->text(), QStringLiteral("Undo add object to diagram"));
    // The shape's left edge lies at the x of the drop point.
    EXPECT_EQ(ShapeOf(m_B)->Left, 400);

    QStringList asked = MessagesOf([&] { Drop(Tree(), NodeOf(m_B), Canvas(), QPoint(100, 500)); });
    EXPECT_EQ(asked, QStringList{QStringLiteral("Entity \"B\" already on this diagram")});
    // The point is the middle of A's shape, so the drop hits an entity and not the empty canvas.
    asked = MessagesOf([&] { Drop(Tree(), NodeOf(m_C), Canvas(), CenterOf(ShapeOf(m_A))); });
    EXPECT_EQ(asked, QStringList{QStringLiteral("Unable to drag entity \"C\" into entity \"A\"")});
    EXPECT_EQ(second->FindControlByObjectID(m_C->ID()), nullptr);
    // One undo removes B again, which also shows that the two refused drops in between left no
    // step of their own.
    f.mnuUndo->trigger();
    EXPECT_EQ(second->FindControlByObjectID(m_B->ID()), nullptr);
}

TEST_F(BrowserTest, MessagesLeadToTheirObjectsAndAreClearedSavedAndPrinted)
{
    TFormMain& f = *Form();
    TCRVMessagesPanel* panel = f.FormNewMessagesList->MessagesPanel;
    f.ReportMessage(nullptr, mkFound, QStringLiteral("found"), m_B);
    f.ReportMessage(nullptr, mkWarning, QStringLiteral("look at C"), m_C);
    // The message reported last becomes the current one: index 1 of two.
    EXPECT_EQ(panel->GetItemIndex(), 1);
    // Emptied so that the selection of B checked below can only come from the click on its
    // message.
    Diagram()->Selection->Clear();
    QTest::mouseClick(panel->Box->viewport(), Qt::LeftButton, Qt::NoModifier,
                      panel->Box->visualItemRect(panel->Box->item(0)).center());
    GuiTest::Settle();
    EXPECT_EQ(Tree()->GetSelectedObject(), m_B);
    EXPECT_EQ(SelectedNames(), QStringList{QStringLiteral("B")});
    QList<QString> opened;
    EditorCalls.EditEntity = [&opened](TCRVEntity* Entity, TCRVNamedObject*, QList<TCRVEntity*>&, int, int) {
        opened << Entity->GetName();
        return false;
    };
    // The command opens the object of the current row, and row 1 is the warning about C.
    panel->Box->setCurrentRow(1);
    f.popupViewObject->trigger();
    EXPECT_EQ(opened, QList<QString>{QStringLiteral("C")});

    const QString file = m_Folder + QStringLiteral("/messages.txt");
    GuiTest::OnNextModal([file](QDialog* D) {
        // "fileNameEdit" is the name of the line edit inside Qt's own file dialog, so this works
        // with that dialog and not with a native one of the platform.
        D->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(file);
        D->accept();
    });
    Shown([&] { f.popupMesSaveToFile->trigger(); });
    GuiTest::Settle();
    QFile saved(file);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly | QIODevice::Text));
    // Skipping empty parts drops the piece after a final line break, so two messages count as two
    // lines.
    const QStringList lines = QString::fromUtf8(saved.readAll()).split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 2);
    // Just the end is compared, as a saved line may carry more in front of the message text.
    EXPECT_TRUE(lines.at(1).endsWith(QStringLiteral("look at C")));

    // Clearing the search results takes away the mkFound message and keeps the warning.
    f.popupClearSearchResults->trigger();
    ASSERT_EQ(panel->Messages.size(), 1);
    EXPECT_EQ(panel->Messages.at(0).Kind, mkWarning);
}

TEST_F(BrowserTest, PrintedMessagesGoOnAsManyPagesAsTheyNeed)
{
    const auto pages = [this](int Lines) {
        const QString file = m_Folder + QStringLiteral("/print%1.pdf").arg(Lines);
        {
            // The inner block ends the writer's life before the file is read, so that the PDF is
            // complete on disk.
            QPdfWriter writer(file);
            QStringList lines;
            for (int i = 0; i < Lines; ++i)
                lines << QStringLiteral("[Warning]   line %1").arg(i);
            TFormMain::PrintMessageLines(writer, lines);
        }
        QFile pdf(file);
        EXPECT_TRUE(pdf.open(QIODevice::ReadOnly));
        // Counts the page objects in the raw PDF. The [^s] leaves out the "/Type /Pages" node that
        // holds the page tree, and Latin-1 maps each byte to one character, so binary parts do no
        // harm.
        return int(QString::fromLatin1(pdf.readAll()).count(QRegularExpression(QStringLiteral("/Type\\s*/Page[^s]"))));
    };
    EXPECT_EQ(pages(3), 1);
    // Only a lower bound is checked, since the exact number depends on the font and the page size.
    EXPECT_GT(pages(400), 2) << "every line is printed, not only those of the first page";
}

TEST_F(BrowserTest, PickAndDeleteTakesTheChosenObjectWithItsOwnUndoStep)
{
    TFormMain& f = *Form();
    EXPECT_TRUE(f.mnuDeleteentity->isEnabled());
    // The handler is registered before the command, because the trigger does not return until the
    // pick list is closed.
    std::shared_ptr<QString> caption = PickNext(QStringLiteral("B"));
    Shown([&] { f.mnuDeleteentity->trigger(); });
    GuiTest::Settle();
    EXPECT_EQ(*caption, QStringLiteral("Select Entity to delete"));
    EXPECT_EQ(EntityNames(), (QStringList{QStringLiteral("A"), QStringLiteral("C")}));
    // The relationship between A and B goes together with B, and the single undo below brings both
    // back.
    EXPECT_TRUE(Relationships().isEmpty());
    EXPECT_EQ(f.mnuUndo->text(), QStringLiteral("Undo delete entity"));
    f.mnuUndo->trigger();
    EXPECT_EQ(EntityNames(), (QStringList{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")}));
    EXPECT_EQ(Relationships().size(), 1);

    // Nothing picked: no undo step.
    const int actions = UndoList->Count();
    // An empty name makes the handler press Cancel.
    PickNext(QString());
    Shown([&] { f.mnuDeleterelationship->trigger(); });
    GuiTest::Settle();
    EXPECT_EQ(Relationships().size(), 1);
    EXPECT_EQ(UndoList->Count(), actions);
    // The relationship was restored by the undo above, so its name is read from the current list
    // and not from something kept earlier.
    caption = PickNext(Relationships().at(0)->GetName());
    Shown([&] { f.mnuDeleterelationship->trigger(); });
    GuiTest::Settle();
    EXPECT_EQ(*caption, QStringLiteral("Select Relationship to delete"));
    EXPECT_TRUE(Relationships().isEmpty());

    // Diagrams: the list of diagrams activates one, the delete command takes one away.
    TCRVDiagram* second = AddSecondDiagram(QStringLiteral("Second"), m_A);
    caption = PickNext(QStringLiteral("Second"));
    Shown([&] { f.mnuDiagrams->trigger(); });
    GuiTest::Settle();
    EXPECT_EQ(*caption, QStringLiteral("Select a diagram"));
    // AddSecondDiagram left the main diagram active, so the change comes from the choice in the
    // list.
    EXPECT_EQ(Diagram(), second);
    PickNext(QStringLiteral("Second"));
    Shown([&] { f.mnuDeleteDiagram->trigger(); });
    GuiTest::Settle();
    EXPECT_EQ(Project()->Diagrams->FindByName(QStringLiteral("Second")), nullptr);
    EXPECT_EQ(f.mnuUndo->text(), QStringLiteral("Undo delete diagram"));
}

TEST_F(BrowserTest, CommandsWhoseDialogsAreMissingStayDisabled)
{
    TFormMain& f = *Form();
    for (QAction* item : {f.mnuEntities, f.mnuRelationships, f.mnuNewRelationship, f.mnuNewDiagram,
                          f.mnuNewDiagramFromSelection, f.mnuAutoLayOut, f.mnuSelectusingafilter,
                          f.mnuHighlightusingafilter})
        EXPECT_FALSE(item->isEnabled()) << item->objectName().toStdString();
    // With the entity editor the pick-and-edit routine opens the chosen entity on its first page.
    QList<std::pair<QString, int>> opened;
    EditorCalls.EditEntity = [&opened](TCRVEntity* Entity, TCRVNamedObject*, QList<TCRVEntity*>&, int, int Page) {
        opened.append({Entity->GetName(), Page});
        return false;
    };
    std::shared_ptr<QString> caption = PickNext(QStringLiteral("C"));
    TCRVNamedObject* edited = nullptr;
    // The routine is called directly, since the menu item for it is disabled in this window.
    Shown([&] { edited = f.PickAndEditObject(okEntity); });
    // The picked object is returned even though the editor reported no confirmed change.
    EXPECT_EQ(edited, m_C);
    EXPECT_EQ(*caption, QStringLiteral("Available Entity"));
    EXPECT_EQ(opened, (QList<std::pair<QString, int>>{{QStringLiteral("C"), 0}}));
    QStringList schemas;
    m_A->Schema = QStringLiteral("sales");
    m_B->Schema = QStringLiteral("SALES");
    m_C->Schema = QStringLiteral("hr");
    // Names are compared without regard to case and the first spelling stays: sales, SALES, hr
    // gives sales, hr. The relationship in the list adds no name.
    TFormMain::CollectSchemaNames({m_A, m_B, m_C, Relationships().at(0)}, schemas);
    EXPECT_EQ(schemas, (QStringList{QStringLiteral("sales"), QStringLiteral("hr")}));
}

TEST_F(BrowserTest, RelatedObjectsAndDiagramOccurrencesLeadToTheirShapes)
{
    TFormMain& f = *Form();
    TCRVDiagram* main = Diagram();
    TCRVDiagram* second = AddSecondDiagram(QStringLiteral("Second"), m_A);
    Project()->Diagrams->SetActiveDiagram(second);
    GuiTest::Settle();
    // The shape popup of A on the second diagram.
    f.DiagramContextPopup(ShapeOf(m_A));
    f.PopupMenu->hide();
    EXPECT_EQ(Captions(f.puInDiagrams), (QStringList{main->Name(), QStringLiteral("Second"), QStringLiteral("-"),
                                                     QStringLiteral("Manage occurrences in diagrams...")}));
    f.puInDiagrams->actions().at(0)->trigger();
    EXPECT_EQ(Diagram(), main);
    EXPECT_EQ(SelectedNames(), QStringList{QStringLiteral("A")});
    // The items are still those built for A, since no other popup was set up after the diagram
    // changed.
    f.puInDiagrams->actions().at(1)->trigger();
    EXPECT_EQ(Diagram(), second);
    // B is not on the second diagram: its item goes to the main diagram.
    ASSERT_EQ(Captions(f.puRelatedobjects), QStringList{QStringLiteral("B (Child)")});
    f.puRelatedobjects->actions().at(0)->trigger();
    EXPECT_EQ(Diagram(), main);
    EXPECT_EQ(SelectedNames(), QStringList{QStringLiteral("B")});
}

TEST_F(BrowserTest, TheWheelZoomsWithCtrlAndScrollsOtherwise)
{
    const auto wheel = [this](int Angle, Qt::KeyboardModifiers Modifiers) {
        // The angle is given in eighths of a degree, so 120 is one notch of a usual wheel. The
        // pixel delta is left empty, which makes the angle the one source of movement.
        QWheelEvent event(QPointF(300, 300), Canvas()->mapToGlobal(QPointF(300, 300)), QPoint(), QPoint(0, Angle),
                          Qt::NoButton, Modifiers, Qt::NoScrollPhase, false);
        QApplication::sendEvent(Canvas(), &event);
        GuiTest::Settle();
    };
    // 87 lies between two zoom steps, so both directions are seen to land on a step: 90 going up
    // and 70 going down.
    Form()->SetZoomPercentage(87);
    wheel(120, Qt::ControlModifier);
    EXPECT_EQ(Diagram()->Zoom(), 90);
    Form()->SetZoomPercentage(87);
    wheel(-120, Qt::ControlModifier);
    EXPECT_EQ(Diagram()->Zoom(), 70);

    // At 200 percent the canvas is larger than its view, which leaves room to scroll from 400 both
    // ways.
    Form()->SetZoomPercentage(200);
    TDGPanel* panel = Form()->DiagramPanel;
    panel->SetScrollPosition(Qt::Vertical, 400);
    panel->SetScrollPosition(Qt::Horizontal, 400);
    // One notch moves 12 pixels for each line of the system's wheel setting. With 3 lines that is
    // 36, so the vertical position goes from 400 to 436.
    const int step = 12 * QApplication::wheelScrollLines();
    wheel(-120, Qt::NoModifier);
    EXPECT_EQ(panel->ScrollPosition(Qt::Vertical), 400 + step);
    EXPECT_EQ(Diagram()->ScrollY, 400 + step);
    // Shift turns the same wheel sideways: a notch up moves left, from 400 to 364 with 3 lines,
    // and the vertical position stays.
    wheel(120, Qt::ShiftModifier);
    EXPECT_EQ(panel->ScrollPosition(Qt::Horizontal), 400 - step);
    EXPECT_EQ(panel->ScrollPosition(Qt::Vertical), 400 + step);
    // With the browser focused the wheel is the browser's.
    Tree()->setFocus();
    // False says that the window did not use the wheel.
    EXPECT_FALSE(Form()->FormMouseWheel(-120, Qt::NoModifier));
}

namespace {

// The entity editor built in, recording what it was asked to open.
class EditorTest : public BrowserTest
{
protected:
    // The handler is in place before the base set-up, which draws entities through it. It captures
    // this, so it must not outlive the fixture; BrowserTest::TearDown removes it.
    void SetUp() override
    {
        // The entities drawn while setting up are confirmed, so they stay.
        EditorCalls.EditEntity = [this](TCRVEntity* Entity, TCRVNamedObject*, QList<TCRVEntity*>&, int, int Page) {
            if (!m_Recording)
                return true;
            m_Opened.append({Entity->GetName(), Page});
            return false;
        };
        BrowserTest::SetUp();
        // From here on the handler records and refuses, so m_Opened holds nothing from the set-up.
        m_Recording = true;
    }
    bool m_Recording = false;
    QList<std::pair<QString, int>> m_Opened;
};

} // namespace

TEST_F(EditorTest, ThePopupAndViewItemsOpenTheEntityEditorOnTheirPages)
{
    TFormMain& f = *Form();
    for (QAction* item : {f.puProperties, f.puAttributes, f.puIndexes, f.puTriggers, f.mnuObjectProperties})
        EXPECT_TRUE(f.IsCommandAvailable(item)) << item->objectName().toStdString();
    EXPECT_FALSE(f.IsCommandAvailable(f.puEditText));
    f.DiagramContextPopup(ShapeOf(m_B));
    f.PopupMenu->hide();
    for (QAction* item : {f.puProperties, f.puAttributes, f.puIndexes, f.puTriggers})
        item->trigger();
    // With nothing selected the command opens nothing, so this step has no entry in the list
    // expected below.
    Diagram()->Selection->Clear();
    f.mnuObjectProperties->trigger();
    Diagram()->SelectObjectByID(m_C->ID());
    f.mnuObjectProperties->trigger();
    // The popup items map to pages 0 to 3 in the order they are triggered, and the object
    // properties command uses page 0 of the selected entity.
    EXPECT_EQ(m_Opened, (QList<std::pair<QString, int>>{{QStringLiteral("B"), 0},
                                                        {QStringLiteral("B"), 1},
                                                        {QStringLiteral("B"), 2},
                                                        {QStringLiteral("B"), 3},
                                                        {QStringLiteral("C"), 0}}));
    // Double-clicking the shape opens the attributes page.
    m_Opened.clear();
    QTest::mouseDClick(Canvas(), Qt::LeftButton, Qt::NoModifier, CenterOf(ShapeOf(m_A)));
    GuiTest::Settle();
    EXPECT_EQ(m_Opened, (QList<std::pair<QString, int>>{{QStringLiteral("A"), 1}}));
}

namespace {

// The filter dialog built in, answering with fixed lists.
class FilterTest : public BrowserTest
{
protected:
    // The filter handler is installed before the window is set up, and the filter command is then
    // found enabled. Without a handler the same command is disabled in BrowserTest.
    void SetUp() override
    {
        EditorCalls.DefineIncludeAndExcludeFilter = [](QStringList& Include, QStringList& Exclude) {
            Include = {QStringLiteral("A*"), QStringLiteral("X")};
            Exclude = {QStringLiteral("B*")};
            return true;
        };
        BrowserTest::SetUp();
    }
    // The handler captures nothing, so it can stay until the base class is done; it is then
    // cleared so that it does not reach other tests.
    void TearDown() override
    {
        BrowserTest::TearDown();
        EditorCalls.DefineIncludeAndExcludeFilter = nullptr;
    }
};

} // namespace

TEST_F(FilterTest, SelectingWithAFilterAsksAboutTheSelectionAndKeepsTheLists)
{
    TFormMain& f = *Form();
    ASSERT_TRUE(f.mnuSelectusingafilter->isEnabled());
    // C is selected so that the command has a selection to ask about. It does not match the
    // filter, so its absence afterwards shows that the answer was followed.
    Diagram()->SelectObjectByID(m_C->ID());
    const QStringList asked =
        MessagesOf([&] { f.mnuSelectusingafilter->trigger(); }, QStringLiteral("Clear current selection"));
    EXPECT_EQ(asked, QStringList{QStringLiteral("One or more objects are selected in the diagram now. Clear this "
                                                "current selection or leave current selection?")});
    // "A*" finds A, "X" matches nothing, and B is ruled out by "B*".
    EXPECT_EQ(SelectedNames(), QStringList{QStringLiteral("A")});
    // A filter list is stored as one string with its patterns joined by "|", under separate keys
    // for include and exclude.
    EXPECT_EQ(Project()->Settings->StoredFilters.GetValue(QStringLiteral("SELECTCOLLECTEDINCLUDEFILTER")),
              QStringLiteral("A*|X"));
    EXPECT_EQ(Project()->Settings->StoredFilters.GetValue(QStringLiteral("SELECTCOLLECTEDEXCLUDEFILTER")),
              QStringLiteral("B*"));
    // Highlighting keeps its lists under its own key, apart from those of the selection command.
    f.mnuHighlightusingafilter->trigger();
    EXPECT_EQ(Project()->Settings->StoredFilters.GetValue(QStringLiteral("HIGHLIGHTINCLUDEFILTER")),
              QStringLiteral("A*|X"));
}
