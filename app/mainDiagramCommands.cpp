// The display, zoom, format, selection and popup commands of the active diagram, and the wiring
// of the drawing, format and delete commands to their items.

#include "app/main.h"

#include "app/frmNewPanAndZoom.h"
#include "app/zAppSettings.h"
#include "app/zServiceCalls.h"
#include "app/zUndo.h"
#include "diagram/dgPanel.h"
#include "diagram/dgSelection.h"
#include "diagram/dgcontrols.h"
#include "diagram/zDiagram.h"
#include "diagram/zDiagrams.h"
#include "foundation/zGlobals.h"
#include "foundation/zMenuUtils.h"
#include "foundation/zRegistryUtils.h"
#include "model/zEntity.h"
#include "projects/zProject.h"

#include <QActionGroup>
#include <QColorDialog>
#include <QComboBox>
#include <QDockWidget>
#include <QFontDialog>
#include <QMenu>
#include <QSettings>

#include <algorithm>
#include <cmath>

namespace {

// ColorToRGB comes first, so that the three channel functions work on a plain RGB value.
QColor ToQColor(TColor Color)
{
    const TColor rgb = ColorToRGB(Color);
    return QColor(GetRValue(rgb), GetGValue(rgb), GetBValue(rgb));
}

// Only red, green and blue are carried over; any transparency of the QColor is lost.
TColor FromQColor(const QColor& Color)
{
    return RGBColor(Color.red(), Color.green(), Color.blue());
}

// The number in a menu item's caption ("25" of "&25").
int CaptionNumber(const QAction* Item)
{
    // A caption that is not a pure number gives 0, because toInt fails on it. The width and
    // padding menus use their captions as values, so these must stay bare numbers.
    return QString(Item->text()).remove(QLatin1Char('&')).toInt();
}

// Runs the command within an undo action on the shared UndoList. Commands that open a dialog call
// this only after the dialog was accepted, so cancelling never gets here.
template <class F> void Undoable(const QString& Caption, F&& Command)
{
    RunInUndoAction(UndoList, Caption, true, std::forward<F>(Command));
}

} // namespace

// ---- Colours

TColor TFormMain::ChooseColor(TColor Color, bool* Confirmed)
{
    // Returns the chosen colour, or the one passed in if the dialog is cancelled. Since the user
    // may also accept an unchanged colour, callers who need to tell the two apart have to pass
    // Confirmed.
    QColorDialog dialog(ToQColor(Color), this);
    dialog.setObjectName(QStringLiteral("ColorDialog"));
    const QString key = RegistryRootKey + QStringLiteral("\\CustomColors");
    // Sixteen custom colours are stored under the names ColorA to ColorP. Each value is
    // hexadecimal with red first: FF8000 gives 255, 128 and 0. Text that cannot be read as a
    // number becomes black.
    for (int i = 0; i < 16; ++i) {
        QString value;
        ReadRegString(key, QStringLiteral("Color") + QChar(u'A' + i), QStringLiteral("000000"), value);
        bool ok = false;
        const int rgb = value.toInt(&ok, 16);
        QColorDialog::setCustomColor(i, ok ? QColor((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF)
                                           : QColor(Qt::black));
    }
    const bool accepted = dialog.exec() == QDialog::Accepted;
    if (Confirmed)
        *Confirmed = accepted;
    // Leaving here skips the loop below, so custom colours edited in a cancelled dialog are not
    // stored.
    if (!accepted)
        return Color;
    // Each channel is padded to two digits, so that 10 is written as 0A. Without the padding the
    // digits would shift and be read back as another colour.
    for (int i = 0; i < 16; ++i) {
        const QColor c = QColorDialog::customColor(i);
        WriteRegString(key, QStringLiteral("Color") + QChar(u'A' + i),
                       QStringLiteral("%1%2%3")
                           .arg(c.red(), 2, 16, QLatin1Char('0'))
                           .arg(c.green(), 2, 16, QLatin1Char('0'))
                           .arg(c.blue(), 2, 16, QLatin1Char('0'))
                           .toUpper());
    }
    return FromQColor(dialog.currentColor());
}

// ---- Zoom

void TFormMain::SetZoomPercentage(int Value)
{
    // The states are updated even without an active diagram, in which case nothing is zoomed.
    if (TCRVDiagram* diagram = GetActiveDiagram())
        diagram->SetZoom(Value);
    UpdateCommandStates();
}

void TFormMain::mnuZoomInClick()
{
    // Integer division drops to the ten below before the step is added, so the zoom lands on
    // multiples of ten: 87 becomes 80 and then 90, and 90 becomes 100.
    if (TCRVDiagram* diagram = GetActiveDiagram())
        SetZoomPercentage(diagram->Zoom() / 10 * 10 + 10);
}

void TFormMain::mnuZoomOutClick()
{
    // Uses the same rounding as zooming in, so 80 goes to 70, and 87 goes to 70 as well.
    if (TCRVDiagram* diagram = GetActiveDiagram())
        SetZoomPercentage(diagram->Zoom() / 10 * 10 - 10);
}

void TFormMain::mnuZoomTo100Click()
{
    SetZoomPercentage(100);
}

void TFormMain::mnuFittoviewClick()
{
    TCRVDiagram* diagram = GetActiveDiagram();
    if (!diagram)
        return;
    // The extent runs from the left and top edge of the content, not from the diagram's origin, so
    // empty space before the first shape does not count.
    const int width = diagram->GetContentRight(false, true) - diagram->GetContentLeft(false);
    const int height = diagram->GetContentBottom(false, true) - diagram->GetContentTop(false);
    // An empty diagram, or content without width or height, has nothing to fit.
    if (diagram->ControlCount() == 0 || width <= 0 || height <= 0)
        return;
    const QSize client = diagram->WindowSize();
    // Each value is the zoom at which the content fills that direction of the window. Content of
    // 1600 by 900 in a window of 800 by 600 gives 50 and 67.
    const int horizontal = int(std::nearbyint(client.width() * 100.0 / width));
    const int vertical = int(std::nearbyint(client.height() * 100.0 / height));
    // The smaller value is used so that both directions fit, 50 in the example above. It is kept
    // between 10 and 200, so very large content may still exceed the window, and small content is
    // not blown up without limit.
    SetZoomPercentage(std::clamp(std::min(horizontal, vertical), 10, 200));
}

void TFormMain::mnuAligntoGridClick()
{
    TCRVDiagram* diagram = GetActiveDiagram();
    if (!diagram || diagram->Selection->ControlCount() == 0)
        return;
    // The geometry has to be recorded before the shapes move, or the undo step would hold the new
    // positions.
    Undoable(QStringLiteral("align to grid"), [&] {
        UndoList->RecordSelectionGeometry(diagram->Selection.get());
        diagram->Selection->AlignToGrid(diagram->GridSize());
    });
}

void TFormMain::mnuSelectAllClick()
{
    if (TCRVDiagram* diagram = GetActiveDiagram())
        diagram->SelectUnfadedControls();
}

void TFormMain::mnuDiagramColorClick()
{
    TCRVDiagram* diagram = GetActiveDiagram();
    if (!diagram)
        return;
    bool confirmed = false;
    const TColor color = ChooseColor(diagram->BackgroundColor(), &confirmed);
    if (confirmed)
        diagram->SetBackgroundColor(color);
}

void TFormMain::mnuFormatStraightenAllClick()
{
    TCRVDiagram* diagram = GetActiveDiagram();
    if (!diagram)
        return;
    Undoable(QStringLiteral("straighten all"), [&] {
        // The flag is set only while all connectors are straightened. The destructor of the local
        // object clears it, so it is reset even if straightening throws.
        StraighteningAll = true;
        struct Reset
        {
            bool& Flag;
            ~Reset() { Flag = false; }
        } reset{StraighteningAll};
        diagram->StraightenAllConnectors();
    });
}

void TFormMain::mnuPanAndZoomClick()
{
    aqDockingPanAndZoom->setVisible(!aqDockingPanAndZoom->isVisible());
    // The overview is refreshed only when the window has just been shown; a hidden one needs no
    // update.
    if (aqDockingPanAndZoom->isVisible() && FormNewPanAndZoom)
        FormNewPanAndZoom->RefreshOverview();
    UpdateCommandStates();
}

void TFormMain::mnuPackagebrowserClick()
{
    // Showing a dock window does not bring it forward if it shares its place with others as a tab,
    // hence the raise.
    aqDockingPackageBrowser->setVisible(!aqDockingPackageBrowser->isVisible());
    if (aqDockingPackageBrowser->isVisible())
        aqDockingPackageBrowser->raise();
    UpdateCommandStates();
}

// ---- Display settings

namespace {

// Shared by the setters below. The value is converted to the field's own type, and the controls
// are told only after the field has changed, since they take their display from the diagram.
// Without an active diagram nothing happens.
template <class T> void SetDiagramValue(T TCRVDiagram::*Field, int Value)
{
    if (TCRVDiagram* diagram = GetActiveDiagram()) {
        diagram->*Field = T(Value);
        diagram->ApplyDisplaySettingsToControls();
    }
}

} // namespace

void TFormMain::SetDiagramDisplayLevel(int Value)
{
    SetDiagramValue(&TCRVDiagram::DisplayLevel, Value);
}
void TFormMain::SetDiagramIndexesToDisplay(int Value)
{
    SetDiagramValue(&TCRVDiagram::IndexesToDisplay, Value);
}
// The items of mnuDataTypeDisplayLevel lead here, so that menu controls VisibleAttributes.
void TFormMain::SetDiagramVisibleAttributes(int Value)
{
    SetDiagramValue(&TCRVDiagram::VisibleAttributes, Value);
}
void TFormMain::SetDiagramEntityCaptionStyle(int Value)
{
    SetDiagramValue(&TCRVDiagram::EntityCaptionStyle, Value);
}
void TFormMain::SetDiagramCaptionStyle(int Value)
{
    SetDiagramValue(&TCRVDiagram::CaptionStyle, Value);
}
void TFormMain::SetDiagramNotation(int Value)
{
    SetDiagramValue(&TCRVDiagram::Notation, Value);
}

// ---- The shape popup

void TFormMain::DiagramContextPopup(TDGObject* Object)
{
    TCRVDiagram* diagram = GetActiveDiagram();
    if (!diagram)
        return;
    // Both menus start out completely hidden, and each branch below shows what suits its type of
    // shape. An item added to the popup stays invisible until a branch lists it.
    for (QAction* item : PopupMenu->actions())
        item->setVisible(false);
    for (QAction* item : puFormat->actions())
        item->setVisible(false);
    // The mouse point is in diagram coordinates, so the scroll offset is subtracted before mapping
    // to the screen. A click at 500, 300 in a diagram scrolled by 200, 100 lies at 300, 200 in the
    // viewport.
    const QPoint point = DiagramPanel->viewport()->mapToGlobal(diagram->MouseDownPoint -
                                                               QPoint(diagram->ScrollX, diagram->ScrollY));
    // The handlers set up in ConnectDrawingCommands work on this object, so it is stored before a
    // menu opens. Null means the click hit no shape, and the popup of the diagram itself is shown.
    PopupObject = Object;
    if (!Object) {
        PopupDiagramWindow->popup(point);
        return;
    }
    const auto show = [](std::initializer_list<QAction*> Items) {
        for (QAction* item : Items)
            item->setVisible(true);
    };
    auto* control = dynamic_cast<TDGControl*>(Object);
    if (auto* entity = dynamic_cast<TDGEntityControl*>(Object)) {
        show({puProperties,
              puAttributes,
              puIndexes,
              puSeperator1,
              puCopy,
              puCopyAsImage,
              puDelete,
              puDuplicate,
              puCopyAttributes,
              puSeperator2,
              puTableSQL->menuAction(),
              puSeperator3,
              puFormat->menuAction(),
              puColor,
              puLineColor,
              puAttributeDisplaySettings,
              puShowhideattributes,
              puSelect->menuAction(),
              puHighlight->menuAction(),
              puSeparator4,
              puRelatedobjects->menuAction(),
              puInDiagrams->menuAction()});
        puTriggers->setVisible(true);
        // Recalculating is offered only for entities whose size is not automatic.
        puRecalculateSize->setVisible(!entity->AutoSize());
        // Both submenus depend on the clicked entity, so they are filled each time the popup
        // opens.
        FillRelatedObjectsMenu(puRelatedobjects, entity->ModelObject(), false);
        FillInDiagramsMenu(puInDiagrams, entity->ModelObject());
    } else if (auto* text = dynamic_cast<TDGTextAreaControl*>(Object)) {
        show({puEditText, puWordWrap, puPadding->menuAction(), puSeperator1, puCopy, puCopyAsImage, puDelete,
              puDuplicate, puSeperator3, puFormat->menuAction(), puAutoSize, puColor, puLineColor,
              puLineStyle->menuAction(), puLineWidth->menuAction(), puFont, puTransparency,
              puAlignment->menuAction()});
        puAutoSize->setChecked(text->AutoSize());
        puTransparency->setChecked(text->GetTransparent());
        puWordWrap->setChecked(text->WordWrap());
        // The list's order is the numbering of the alignment: 0 left, 1 right, 2 centre. The
        // handlers in ConnectDrawingCommands use the same order, and both have to change together.
        const QList<QAction*> alignments = {puLeft, puRight, puCenter};
        for (int i = 0; i < alignments.size(); ++i)
            alignments[i]->setChecked(i == text->Alignment());
        // The padding is compared with the number in each caption, so a value that no item offers
        // leaves all of them without a tick.
        for (QAction* item : puPadding->actions())
            item->setChecked(CaptionNumber(item) == text->Padding());
    } else if (dynamic_cast<TDGGroupBoxControl*>(Object)) {
        show({puEditText, puSeperator1, puCopy, puCopyAsImage, puDelete, puDuplicate, puSeperator3,
              puFormat->menuAction(), puColor, puLineColor, puLineStyle->menuAction(),
              puLineWidth->menuAction(), puFont, puAlignmentGroupbox->menuAction()});
    } else if (dynamic_cast<TDGStampControl*>(Object)) {
        show({puProperties, puSeperator1, puCopy, puCopyAsImage, puDelete, puDuplicate, puSeperator3,
              puFormat->menuAction(), puAutoSize, puColor, puLineColor, puLineStyle->menuAction(),
              puLineWidth->menuAction(), puFont, puTransparency});
        puAutoSize->setChecked(control->AutoSize());
        puTransparency->setChecked(control->GetTransparent());
    } else if (dynamic_cast<TDGSubCategoryControl*>(Object)) {
        show({puProperties, puSeperator1, puDelete, puSeperator3, puFormat->menuAction(), puLineColor});
    } else if (auto* connector = dynamic_cast<TDGConnector*>(Object)) {
        show({puProperties, puSeperator1, puDelete, puSeperator3, puFormat->menuAction(), puLineColor,
              puHiderelationship});
        // A relationship from an entity to itself starts and ends at the same control.
        // Straightening and routing are hidden for it.
        const bool loop = connector->FromControl() == connector->ToControl();
        puStraighten->setVisible(!loop);
        puRouting->menuAction()->setVisible(!loop);
        // The position is the routing value: 0 automatic, 1 horizontal tree, 2 vertical tree.
        // ConnectDrawingCommands sets the routing by the same positions.
        const QList<QAction*> routings = {puAutoRouting, puTreeStyleHorizontal, puTreeStyleVertical};
        for (int i = 0; i < routings.size(); ++i)
            routings[i]->setChecked(i == connector->Routing());
    }
    // The ticks for line width and style are set only for controls. The styles are listed in the
    // order of TPenStyle, which lets the position be compared with the pen's style.
    if (control) {
        const int width = Object->Pen().Width();
        for (QAction* item : puLineWidth->actions())
            item->setChecked(CaptionNumber(item) == width);
        const QList<QAction*> styles = {puSolid, puDash, puDot, puDashDot};
        for (int i = 0; i < styles.size(); ++i)
            styles[i]->setChecked(i == int(Object->Pen().Style()));
        if (puFormat->menuAction()->isVisible())
            puLevel->menuAction()->setVisible(true);
    }
    PopupMenu->popup(point);
}

// ---- Wiring

void TFormMain::ConnectDrawingCommands()
{
    // Drawing tools and the Insert items.
    const QList<QPair<QAction*, QAction*>> insertItems = {
        {mnuInsertPointer, sbToolPointer},
        {mnuInsertEntity, sbToolEntity},
        {mnuInsertIdentifyingRelationship, sbToolIdentifyingRelationship},
        {mnuInsertNonIdentifyingRelationship, sbToolNonIdentifyingRelationship},
        {mnuInsertManytoManyRelationship, sbToolManyToManyRelationship},
        {mnuInsertSubCategory, sbToolSubcategory},
        {mnuInsertTextArea, sbToolTextArea},
        {mnuInsertGroupBox, sbGroupbox}};
    // The position in this table is also the position in puDiagramInsert, so that menu needs at
    // least these eight items in the same order. The menu items select a tool directly, while a
    // click on the tool itself goes through ToolButtonClick.
    for (int i = 0; i < insertItems.size(); ++i) {
        QAction* tool = insertItems[i].second;
        Connect(insertItems[i].first, [this, tool] { SelectDrawingTool(tool); });
        Connect(puDiagramInsert->actions().at(i), [this, tool] { SelectDrawingTool(tool); });
        Connect(tool, [this, tool] { ToolButtonClick(tool); });
    }
    Connect(sbToolHand, [this] { SelectDrawingTool(sbToolHand); });
    Connect(sbToolHighlight, [this] { SelectDrawingTool(sbToolHighlight); });
    Connect(mnuAddStamp, [this] { mnuAddStampClick(); });
    Connect(mnuNewEntity, [this] { mnuNewEntityClick(); });

    // Deleting.
    for (QAction* item : {mnuDelete, sbDelete})
        Connect(item, [this] { mnuDeleteClick(); });
    // PopupObject is read when the item is triggered, not when it is connected, so the handler
    // gets the shape last clicked. DiagramContextPopup opens this menu only for a shape; null
    // would delete the selection instead.
    Connect(puDelete, [this] { DeleteWithUndo(PopupObject); });
    Connect(puCopy, [this] {
        CollectObjectsXML(PopupObject, ClipboardBuffer);
        CopyTextToClipboard(ClipboardBuffer);
    });
    // Passes the popup's shape, so this command works on what was clicked even if other shapes are
    // selected.
    Connect(puDuplicate, [this] {
        Undoable(QStringLiteral("duplicate object(s)"), [this] { DuplicateObjects(PopupObject); });
    });

    // Zoom and view.
    for (QAction* item : {mnuZoomIn, sbZoomIn})
        Connect(item, [this] { mnuZoomInClick(); });
    for (QAction* item : {mnuZoomOut, sbZoomOut})
        Connect(item, [this] { mnuZoomOutClick(); });
    for (QAction* item : {mnuZoomTo100, sbZoomTo100})
        Connect(item, [this] { mnuZoomTo100Click(); });
    for (QAction* item : {mnuFittoview, sbFitToView})
        Connect(item, [this] { mnuFittoviewClick(); });
    Connect(mnuSelectAll, [this] { mnuSelectAllClick(); });
    Connect(mnuDiagramColor, [this] { mnuDiagramColorClick(); });
    Connect(mnuPanAndZoom, [this] { mnuPanAndZoomClick(); });

    // Display settings: the item's position in its submenu.
    const QList<QPair<QMenu*, void (TFormMain::*)(int)>> settings = {
        {mnuDisplayLevel, &TFormMain::SetDiagramDisplayLevel},
        {mnuIndexesToDisplay, &TFormMain::SetDiagramIndexesToDisplay},
        {mnuDataTypeDisplayLevel, &TFormMain::SetDiagramVisibleAttributes},
        {mnuEntitycaptionstyle, &TFormMain::SetDiagramEntityCaptionStyle},
        {mnuCaptionStyle, &TFormMain::SetDiagramCaptionStyle},
        {mnuNotation, &TFormMain::SetDiagramNotation}};
    // The position of an item is the value stored in the diagram: the third item of mnuNotation
    // sets Notation to 2. Moving or inserting items, separators included, therefore changes what
    // the others mean.
    for (const auto& [menu, setter] : settings) {
        const QList<QAction*> items = menu->actions();
        for (int i = 0; i < items.size(); ++i) {
            // A plain copy is needed because a lambda cannot capture a structured binding before
            // C++20. The loops further down copy their values for the same reason.
            auto handler = setter;
            items[i]->setCheckable(true);
            Connect(items[i], [this, handler, i] {
                (this->*handler)(i);
                UpdateCommandStates();
            });
        }
    }
    cbDisplayLevel->setEnabled(true);
    // Qt sends activated only when the user picks an entry, so setting the index in code does not
    // come back here. The entries need the same order as mnuDisplayLevel, since both pass their
    // position as the level.
    connect(cbDisplayLevel, &QComboBox::activated, this, [this](int Index) {
        RunCommand([this, Index] {
            SetDiagramDisplayLevel(Index);
            UpdateCommandStates();
        });
    });
    const QList<QPair<QAction*, bool TCRVDiagram::*>> indicators = {
        {mnuShowPrimaryKeyIndicator, &TCRVDiagram::ShowPKIndicator},
        {mnuShowForeignKeyIndicator, &TCRVDiagram::ShowFKIndicator},
        {mnuShowNotNullIndicator, &TCRVDiagram::ShowNotNullIndicator},
        {mnuShowIndexIndicator, &TCRVDiagram::ShowIndexIndicator}};
    for (const auto& [item, field] : indicators) {
        auto* menuItem = item;
        auto flag = field;
        menuItem->setCheckable(true);
        // Qt has already switched the tick of a checkable item when this runs. The tick is
        // therefore set again from the diagram's flag, which decides what is shown even if the two
        // had drifted apart.
        Connect(menuItem, [menuItem, flag] {
            if (TCRVDiagram* diagram = GetActiveDiagram()) {
                diagram->*flag = !(diagram->*flag);
                menuItem->setChecked(diagram->*flag);
                diagram->ApplyDisplaySettingsToControls();
            }
        });
    }

    // Format menu, on the selection; the shape popup's items on the popup object.
    const auto onDiagram = [](const std::function<void(TCRVDiagram*)>& Command) {
        // The command is copied into the returned lambda, because the parameter is gone by the
        // time the item is clicked. The active diagram is looked up at each click, so one
        // connection serves whichever diagram is open.
        return [Command] {
            if (TCRVDiagram* diagram = GetActiveDiagram())
                Command(diagram);
        };
    };
    // Builds the handlers of four items. Popup chooses between the clicked shape and the
    // selection, which is passed on as null; Line chooses between line and fill colour.
    const auto colour = [this, onDiagram](bool Popup, bool Line) {
        return onDiagram([this, Popup, Line](TCRVDiagram* D) {
            TDGObject* object = Popup ? PopupObject : nullptr;
            if (Popup && !object)
                return;
            // The dialog starts with the shape's present colour. For a selection, whose shapes may
            // differ, and for the fill of an object that is not a control, it starts with white.
            TColor start = clWhite;
            if (Popup)
                start = Line ? object->Pen().Color()
                             : (dynamic_cast<TDGControl*>(object)
                                    ? static_cast<TDGControl*>(object)->Brush().Color()
                                    : clWhite);
            bool confirmed = false;
            const TColor color = ChooseColor(start, &confirmed);
            // A cancelled dialog changes nothing and leaves no undo step.
            if (!confirmed)
                return;
            Undoable(Line ? QStringLiteral("change line color") : QStringLiteral("change color"), [&] {
                if (Line)
                    D->SetLineColor(object, color);
                else
                    D->SetFillColor(object, color);
            });
        });
    };
    Connect(mnuFormatColor, colour(false, false));
    Connect(mnuFormatLineColor, colour(false, true));
    Connect(puColor, colour(true, false));
    Connect(puLineColor, colour(true, true));
    const QList<QAction*> menuStyles = {mnuFormatSolid, mnuFormatDash, mnuFormatDot, mnuFormatDashDot};
    const QList<QAction*> popupStyles = {puSolid, puDash, puDot, puDashDot};
    // The number is cast to TPenStyle, so both lists must follow the order of that type.
    // DiagramContextPopup ticks the popup items by the same order.
    for (int i = 0; i < 4; ++i) {
        Connect(menuStyles[i], onDiagram([i](TCRVDiagram* D) {
                    Undoable(QStringLiteral("change line style"),
                             [&] { D->SetLineStyle(nullptr, TPenStyle(i)); });
                }));
        Connect(popupStyles[i], onDiagram([this, i](TCRVDiagram* D) {
                    if (PopupObject)
                        Undoable(QStringLiteral("change line style"),
                                 [&] { D->SetLineStyle(PopupObject, TPenStyle(i)); });
                }));
    }
    // The width comes from the caption at the time of the click: an item reading 3 sets a width of
    // 3.
    for (QAction* item : mnuFormatLineWidth->actions())
        Connect(item, onDiagram([item](TCRVDiagram* D) { D->SetLineWidth(nullptr, CaptionNumber(item)); }));
    for (QAction* item : puLineWidth->actions())
        Connect(item, onDiagram([this, item](TCRVDiagram* D) {
                    if (PopupObject)
                        Undoable(QStringLiteral("change line width"),
                                 [&] { D->SetLineWidth(PopupObject, CaptionNumber(item)); });
                }));
    for (QAction* item : puPadding->actions())
        Connect(item, onDiagram([this, item](TCRVDiagram* D) {
                    if (PopupObject)
                        D->SetTextAreaPadding(PopupObject, CaptionNumber(item));
                }));
    const auto font = [this, onDiagram](bool Popup) {
        return onDiagram([this, Popup](TCRVDiagram* D) {
            TDGObject* object = Popup ? PopupObject : nullptr;
            if (Popup && !object)
                return;
            // The dialog is created at first use and then kept, with the main window as its owner.
            // For the Format menu no font is preset, so the dialog still shows the one it held
            // last; the popup starts with the clicked shape's font.
            if (!FontDialog) {
                FontDialog = new QFontDialog(this);
                FontDialog->setObjectName(QStringLiteral("FontDialog"));
            }
            if (object)
                FontDialog->setCurrentFont(object->Font().ToQFont());
            // A cancelled dialog changes nothing and leaves no undo step.
            if (FontDialog->exec() != QDialog::Accepted)
                return;
            // The font from Qt is converted into the diagram's own font type before it is applied.
            // A null object applies it to the selection.
            TFont chosen;
            AssignQFont(chosen, FontDialog->selectedFont());
            Undoable(QStringLiteral("change font"), [&] { D->SetBoxesFont(object, chosen); });
        });
    };
    Connect(mnuFormatFont, font(false));
    Connect(puFont, font(true));
    Connect(mnuTransparencyOn, onDiagram([](TCRVDiagram* D) { D->SetBoxesTransparent(nullptr, true); }));
    Connect(mnuTransparencyOff, onDiagram([](TCRVDiagram* D) { D->SetBoxesTransparent(nullptr, false); }));
    Connect(mnuFormatStraightenAll, [this] { mnuFormatStraightenAllClick(); });
    Connect(puAutoSize, [this] {
        // The cast gives null both for a missing popup object and for one that is not a control,
        // so a single test covers the two cases. The handlers below use the same pattern.
        if (auto* c = dynamic_cast<TDGControl*>(PopupObject))
            c->SetAutoSize(!c->AutoSize());
    });
    Connect(puTransparency, onDiagram([this](TCRVDiagram* D) {
                if (auto* c = dynamic_cast<TDGControl*>(PopupObject))
                    D->SetBoxesTransparent(c, !c->GetTransparent());
            }));
    const QList<QAction*> alignments = {puLeft, puRight, puCenter};
    // The index is stored as the alignment, 0 left, 1 right and 2 centre, which is how
    // DiagramContextPopup reads it back.
    for (int i = 0; i < 3; ++i)
        Connect(alignments[i], [this, i] {
            if (auto* t = dynamic_cast<TDGTextAreaControl*>(PopupObject))
                t->SetAlignment(quint8(i));
        });
    Connect(puWordWrap, [this] {
        if (auto* t = dynamic_cast<TDGTextAreaControl*>(PopupObject))
            t->SetWordWrap(!t->WordWrap());
        else if (auto* g = dynamic_cast<TDGGroupBoxControl*>(PopupObject))
            g->SetWordWrap(!g->WordWrap());
    });
    Connect(puBringtofront, onDiagram([this](TCRVDiagram* D) {
                if (PopupObject)
                    D->ChangeZOrder(PopupObject, true);
            }));
    Connect(puSendtoback, onDiagram([this](TCRVDiagram* D) {
                if (PopupObject)
                    D->ChangeZOrder(PopupObject, false);
            }));
    Connect(puRecalculateSize, [this] {
        if (auto* e = dynamic_cast<TDGEntityControl*>(PopupObject))
            e->RebuildContent();
    });
    Connect(puStraighten, [this] {
        // As with aligning to the grid, the connector's geometry is recorded before it changes, so
        // that undo can bring the old course back.
        if (auto* k = dynamic_cast<TDGConnector*>(PopupObject))
            Undoable(QStringLiteral("straighten line"), [k] {
                UndoList->RecordConnectorGeometry(k);
                k->Straighten();
            });
    });
    const QList<QAction*> routings = {puAutoRouting, puTreeStyleHorizontal, puTreeStyleVertical};
    for (int i = 0; i < 3; ++i) {
        routings[i]->setCheckable(true);
        // Changing the routing may move the line too, so its geometry is recorded first here as
        // well.
        Connect(routings[i], [this, i] {
            if (auto* k = dynamic_cast<TDGConnector*>(PopupObject))
                Undoable(QStringLiteral("change line routing"), [k, i] {
                    UndoList->RecordConnectorGeometry(k);
                    k->SetRouting(quint8(i));
                });
        });
    }
    Connect(puHiderelationship, [this] {
        if (auto* k = dynamic_cast<TDGConnector*>(PopupObject))
            k->SetHidden(true);
    });
    // Two rows of three: the top places come first, then the bottom ones, each as left, right,
    // centre. The division and the remainder below depend on this order.
    const QList<QAction*> groupPlaces = {puLeftTop,    puRighttop,    puCentertop,
                                         puLeftBottom, puRightbottom, puCenterbottom};
    for (int i = 0; i < groupPlaces.size(); ++i)
        Connect(groupPlaces[i], [this, i] {
            if (auto* g = dynamic_cast<TDGGroupBoxControl*>(PopupObject)) {
                // The row gives the type and the column the alignment. The bottom right place has
                // index 4, which gives type 1 and alignment 1; top centre has index 2, which gives
                // type 0 and alignment 2.
                g->SetAlignmentType(quint8(i / 3));
                g->SetAlignment(quint8(i % 3));
            }
        });

    // Selecting and highlighting related objects.
    const QList<QPair<QAction*, int>> selects = {{mnuSelectparents, 0},
                                                 {mnuSelectchildren, 1},
                                                 {mnuSelectparentsandchildren, 2},
                                                 {mnuSelectTransitive, 3}};
    // The numbers are the modes of SelectRelatedControls: 0 parents, 1 children, 2 both, 3
    // transitive. The highlight commands below use the same four numbers.
    for (const auto& [item, mode] : selects) {
        const int m = mode;
        Connect(item,
                onDiagram([m](TCRVDiagram* D) { D->SelectRelatedControls(m, QString(), true, QString()); }));
    }
    const QList<QPair<QAction*, int>> highlights = {{mnuHighlightparents, 0},
                                                    {mnuHighlightchildren, 1},
                                                    {mnuHighlightparentsandchildren, 2},
                                                    {mnuHighlighttransitive, 3},
                                                    {puHighlightselectedobjects, 5}};
    for (const auto& [item, mode] : highlights) {
        const int m = mode;
        Connect(item, onDiagram([m](TCRVDiagram* D) {
                    D->HighlightRelatedControls(m, QString(), false, false, QString());
                }));
    }
    const QList<QPair<QAction*, int>> dropDown = {{puDropDownHighLightParents, 0},
                                                  {puDropDownHighLightChildren, 1},
                                                  {puDropDownHighlightparentsandchildren, 2},
                                                  {puDropDownHighlightTransitive, 3}};
    // Unlike the highlight commands above, these items highlight nothing at once. They store the
    // mode in the diagram and then select the highlight tool, so the mode is in place before the
    // tool becomes active.
    for (const auto& [item, mode] : dropDown) {
        const int m = mode;
        Connect(item, onDiagram([this, m](TCRVDiagram* D) {
                    D->HighlightMode = quint8(m);
                    SelectDrawingTool(sbToolHighlight);
                }));
    }
    ConnectBrowserCommands();
}
