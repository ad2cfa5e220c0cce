// The main window's menus, popup menus, toolbars and panels.

#include "app/main.h"

#include "app/zMainGlyphs.h"
#include "app/zServiceCalls.h"

#include <QActionGroup>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The handler of a command that opens a dialog of another subsystem, once that dialog is built in.
template <class TCall> auto When(const TCall& Call, void (TFormMain::*Handler)()) -> void (TFormMain::*)()
{
    // Call is tested when the menus and toolbars are built, not at the click: a subsystem must
    // have set its callback before CreateMenus, CreatePopupMenus and CreateToolBars run, and a
    // callback set later leaves the command unconnected. The null returned for an empty callback
    // is what makes Item and Button mark the command pending. A handler passed through here can
    // count on its callback having been set at that time.
    return Call ? Handler : nullptr;
}

// A menu of a batch run, which is never shown: its actions are listed and trigger their own
// handlers, but the menu keeps no signals or layout of its own for them.
class TBatchMenu : public QMenu
{
public:
    using QMenu::QMenu;

protected:
    // QWidget keeps the action list itself and sends this event afterwards, so actions() still
    // works while QMenu's own reaction, connecting to the action and scheduling a new layout, is
    // left out. The loops over actions() in the methods below depend on that list in a batch run
    // too.
    void actionEvent(QActionEvent*) override {}
};

// Parent owns the menu either way. Both kinds count as a QMenu in the casts by which SubMenu tells
// a menu parent from a menu bar.
QMenu* NewMenu(bool Batch, QWidget* Parent, const QString& Caption = QString())
{
    return Batch ? new TBatchMenu(Caption, Parent) : new QMenu(Caption, Parent);
}

} // namespace

// Makes one command of a menu: the action belongs to Parent and can be found again by Name. With a
// Handler, a click or the shortcut goes through RunCommand, so menu, popup and toolbar commands
// start the same way. With a null Handler the item is still made and listed, but is handed to
// MarkPending. Callers reach that case by leaving the argument out or through When.
QAction* TFormMain::Item(QMenu* Parent, const QString& Name, const QString& Caption,
                         const QKeySequence& Shortcut, void (TFormMain::*Handler)())
{
    auto* item = new QAction(Caption, Parent);
    item->setObjectName(Name);
    // An empty sequence, passed as none by the callers, means that the command has no key.
    if (!Shortcut.isEmpty())
        item->setShortcut(Shortcut);
    Parent->addAction(item);
    // The window is given as the context object, so Qt drops the connection when the window goes.
    // The handler pointer is copied into both lambdas and does not depend on the arguments of this
    // call living on.
    if (Handler)
        connect(item, &QAction::triggered, this,
                [this, Handler] { RunCommand([this, Handler] { (this->*Handler)(); }); });
    else
        MarkPending(item);
    return item;
}

// Makes a submenu and hangs it under its parent. Parent owns it in every case, but it is attached
// only to a QMenuBar or a QMenu; a parent of another type would get a menu that hangs nowhere.
QMenu* TFormMain::SubMenu(QWidget* Parent, const QString& Name, const QString& Caption)
{
    QMenu* menu = NewMenu(IsCommandLineBatchRun(), Parent, Caption);
    menu->setObjectName(Name);
    // The parent's actions() lists the submenu through this action, so it carries the same name as
    // the menu. A search by object name therefore has two matches of different type.
    menu->menuAction()->setObjectName(Name);
    if (auto* bar = qobject_cast<QMenuBar*>(Parent))
        bar->addMenu(menu);
    else if (auto* parentMenu = qobject_cast<QMenu*>(Parent))
        parentMenu->addMenu(menu);
    return menu;
}

// A name is given only where the separator is also kept in a field; the others are just lines
// between entries.
QAction* TFormMain::Separator(QMenu* Parent, const QString& Name)
{
    QAction* separator = Parent->addSeparator();
    if (!Name.isEmpty())
        separator->setObjectName(Name);
    return separator;
}

// The toolbar counterpart of Item, with the same split between a handler run through RunCommand
// and MarkPending. Hint serves both as the action's text and as its tooltip, and Glyph selects the
// picture through MainGlyph. Bar is the action's parent even in a batch run, where it is not added
// to the bar, so the command can still be looked up by name and triggered.
QAction* TFormMain::Button(QToolBar* Bar, const QString& Name, const QString& Hint, const QString& Glyph,
                           void (TFormMain::*Handler)())
{
    auto* button = new QAction(MainGlyph(Glyph), Hint, Bar);
    button->setObjectName(Name);
    button->setToolTip(Hint);
    // A batch run shows no toolbar: the button is not made, the command is.
    if (!IsCommandLineBatchRun())
        Bar->addAction(button);
    if (Handler)
        connect(button, &QAction::triggered, this,
                [this, Handler] { RunCommand([this, Handler] { (this->*Handler)(); }); });
    else
        MarkPending(button);
    return button;
}

// Builds the menu bar from left to right and each menu from top to bottom; the order of the calls
// is the order on screen. This must run before CreatePopupMenus, which copies the entries of
// mnuInsert, and before CreateToolBars, which works on the entries of mnuToolbars. The items are
// stored in fields that have the same name as the action, so the two should be changed together.
void TFormMain::CreateMenus()
{
    QMenuBar* bar = menuBar();
    bar->setObjectName(QStringLiteral("MainMenu1"));
    // Stands for no shortcut; Item skips setShortcut for it.
    const QKeySequence none;

    mnuFile = SubMenu(bar, QStringLiteral("mnuFile"), QStringLiteral("&File"));
    // New project and Switch target DBMS both depend on the dialog that selects a target database,
    // so both are tied to SelectTargetDatabase and are pending together when it is not set.
    mnuNewProject = Item(mnuFile, QStringLiteral("mnuNewProject"), QStringLiteral("&New project..."), none,
                         When(EditorCalls.SelectTargetDatabase, &TFormMain::mnuNewProjectClick));
    mnuOpenProject = Item(mnuFile, QStringLiteral("mnuOpenProject"), QStringLiteral("&Open project..."),
                          QKeySequence(QStringLiteral("Ctrl+F11")), &TFormMain::mnuOpenProjectClick);
    // This submenu, like mnuImportDatabase and mnuManageDataTypes further down, gets no entries in
    // this method; only its place in the menu is fixed here.
    mnuReopen = SubMenu(mnuFile, QStringLiteral("mnuReopen"), QStringLiteral("&Reopen"));
    mnuCloseProject = Item(mnuFile, QStringLiteral("mnuCloseProject"), QStringLiteral("&Close project"), none,
                           &TFormMain::mnuCloseProjectClick);
    Separator(mnuFile);
    mnuSaveProject = Item(mnuFile, QStringLiteral("mnuSaveProject"), QStringLiteral("&Save project"),
                          QKeySequence(QStringLiteral("Ctrl+S")), &TFormMain::mnuSaveProjectClick);
    mnuSaveProjectAs =
        Item(mnuFile, QStringLiteral("mnuSaveProjectAs"), QStringLiteral("Save project &as..."),
             QKeySequence(QStringLiteral("Ctrl+Alt+S")), &TFormMain::mnuSaveProjectAsClick);
    Separator(mnuFile);
    // The callbacks come in groups, such as EditorCalls and ComparisonCalls, and as single ones,
    // such as GenerateReportCall. When takes either, as it needs no more than a test for being
    // set.
    mnuMergeprojects =
        Item(mnuFile, QStringLiteral("mnuMergeprojects"), QStringLiteral("Compare and merge projects..."),
             none, When(ComparisonCalls.MergeProjects, &TFormMain::mnuMergeprojectsClick));
    mnuVersions = Item(mnuFile, QStringLiteral("mnuVersions"), QStringLiteral("&Versions..."), none,
                       &TFormMain::mnuVersionsClick);
    Separator(mnuFile);
    mnuImportDatabase =
        SubMenu(mnuFile, QStringLiteral("mnuImportDatabase"), QStringLiteral("&Import database"));
    mnuSwitchTargetDatabase =
        Item(mnuFile, QStringLiteral("mnuSwitchTargetDatabase"), QStringLiteral("S&witch target DBMS..."),
             none, When(EditorCalls.SelectTargetDatabase, &TFormMain::mnuSwitchTargetDatabaseClick));
    Separator(mnuFile);
    mnuProjectOptions =
        Item(mnuFile, QStringLiteral("mnuProjectOptions"), QStringLiteral("Pro&ject options..."), none,
             When(EditorCalls.EditProjectProperties, &TFormMain::mnuProjectOptionsClick));
    mnuDisplayPreferences =
        Item(mnuFile, QStringLiteral("mnuDisplayPreferences"), QStringLiteral("&Display preferences..."),
             none, When(EditorCalls.EditDisplayPreferences, &TFormMain::mnuDisplayPreferencesClick));
    Separator(mnuFile);
    mnuExportImage = Item(mnuFile, QStringLiteral("mnuExportImage"), QStringLiteral("&Export as image..."),
                          none, &TFormMain::mnuExportImageClick);
    mnuReports = Item(mnuFile, QStringLiteral("mnuReports"), QStringLiteral("Repor&ts..."), none,
                      When(GenerateReportCall, &TFormMain::mnuReportsClick));
    Separator(mnuFile);
    mnuPagesetup = Item(mnuFile, QStringLiteral("mnuPagesetup"), QStringLiteral("Page setup..."), none,
                        When(EditorCalls.ShowPageSetup, &TFormMain::mnuPagesetupClick));
    // The same handler and the same condition serve sbPrint and puDiagramPrint, so the three
    // commands are available together. A change of the condition here has to be made there too.
    mnuPrint = Item(mnuFile, QStringLiteral("mnuPrint"), QStringLiteral("&Print..."),
                    QKeySequence(QStringLiteral("Ctrl+P")),
                    When(EditorCalls.ShowPrintPreview, &TFormMain::mnuPrintClick));
    Separator(mnuFile);
    mnuExit =
        Item(mnuFile, QStringLiteral("mnuExit"), QStringLiteral("E&xit"), none, &TFormMain::mnuExitClick);

    mnuEdit = SubMenu(bar, QStringLiteral("mnuEdit"), QStringLiteral("&Edit"));
    // Undo, copy and paste are passed without When, so they are connected whatever callbacks are
    // set.
    mnuUndo = Item(mnuEdit, QStringLiteral("mnuUndo"), QStringLiteral("Undo"),
                   QKeySequence(QStringLiteral("Ctrl+Z")), &TFormMain::mnuUndoClick);
    Separator(mnuEdit);
    mnuInsert = SubMenu(mnuEdit, QStringLiteral("mnuInsert"), QStringLiteral("&Insert"));
    // The insert tools have no handler here, so Item marks each one pending. Their names matter
    // beyond this menu: CreatePopupMenus cuts the three letters mnu off and builds the names of
    // the diagram window's copies from the rest.
    mnuInsertPointer = Item(mnuInsert, QStringLiteral("mnuInsertPointer"), QStringLiteral("Pointer"), none);
    mnuInsertEntity = Item(mnuInsert, QStringLiteral("mnuInsertEntity"), QStringLiteral("Entity"), none);
    mnuInsertIdentifyingRelationship = Item(mnuInsert, QStringLiteral("mnuInsertIdentifyingRelationship"),
                                            QStringLiteral("Identifying relationship"), none);
    mnuInsertNonIdentifyingRelationship =
        Item(mnuInsert, QStringLiteral("mnuInsertNonIdentifyingRelationship"),
             QStringLiteral("Non identifying relationship"), none);
    mnuInsertManytoManyRelationship = Item(mnuInsert, QStringLiteral("mnuInsertManytoManyRelationship"),
                                           QStringLiteral("Many-to-many relationship"), none);
    mnuInsertSubCategory =
        Item(mnuInsert, QStringLiteral("mnuInsertSubCategory"), QStringLiteral("Sub category"), none);
    mnuInsertTextArea =
        Item(mnuInsert, QStringLiteral("mnuInsertTextArea"), QStringLiteral("Text area"), none);
    mnuInsertGroupBox =
        Item(mnuInsert, QStringLiteral("mnuInsertGroupBox"), QStringLiteral("Groupbox"), none);
    // Done by a loop once the submenu is complete, so a tool added above gets its check mark
    // without further work, while one added below the loop would not. mnuAddStamp is not affected,
    // as it belongs to mnuEdit.
    for (QAction* tool : mnuInsert->actions())
        tool->setCheckable(true);
    mnuAddStamp = Item(mnuEdit, QStringLiteral("mnuAddStamp"), QStringLiteral("Add &stamp"), none);
    Separator(mnuEdit);
    mnuCopy = Item(mnuEdit, QStringLiteral("mnuCopy"), QStringLiteral("&Copy"),
                   QKeySequence(QStringLiteral("Ctrl+C")), &TFormMain::mnuCopyClick);
    mnuCopyAsImage = Item(mnuEdit, QStringLiteral("mnuCopyAsImage"), QStringLiteral("Copy as image"), none,
                          &TFormMain::mnuCopyAsImageClick);
    mnuPaste = Item(mnuEdit, QStringLiteral("mnuPaste"), QStringLiteral("&Paste"),
                    QKeySequence(QStringLiteral("Ctrl+V")), &TFormMain::mnuPasteClick);
    // The Delete key is bound here although there is no handler: Item sets the shortcut before it
    // looks at the handler, so a pending command keeps its key.
    mnuDelete =
        Item(mnuEdit, QStringLiteral("mnuDelete"), QStringLiteral("&Delete"), QKeySequence(Qt::Key_Delete));
    Separator(mnuEdit);
    mnuSelect = SubMenu(mnuEdit, QStringLiteral("mnuSelect"), QStringLiteral("Select"));
    mnuSelectAll = Item(mnuSelect, QStringLiteral("mnuSelectAll"), QStringLiteral("Select &all"),
                        QKeySequence(QStringLiteral("Ctrl+A")));
    mnuSelectTransitive = Item(mnuSelect, QStringLiteral("mnuSelectTransitive"),
                               QStringLiteral("Select transitive"), QKeySequence(QStringLiteral("Ctrl+T")));
    mnuSelectparents =
        Item(mnuSelect, QStringLiteral("mnuSelectparents"), QStringLiteral("Select parents"), none);
    mnuSelectchildren =
        Item(mnuSelect, QStringLiteral("mnuSelectchildren"), QStringLiteral("Select children"), none);
    mnuSelectparentsandchildren = Item(mnuSelect, QStringLiteral("mnuSelectparentsandchildren"),
                                       QStringLiteral("Select parents and children"), none);
    Separator(mnuSelect);
    // This entry and the filter entry of mnuHighlight exist only in the menu bar. The popup
    // submenus puSelect and puHighlight have none, so the diagram window's copies of those lack it
    // too.
    mnuSelectusingafilter = Item(mnuSelect, QStringLiteral("mnuSelectusingafilter"),
                                 QStringLiteral("Select using a filter..."), none);
    mnuHighlight = SubMenu(mnuEdit, QStringLiteral("mnuHighlight"), QStringLiteral("Highlight"));
    mnuHighlighttransitive = Item(mnuHighlight, QStringLiteral("mnuHighlighttransitive"),
                                  QStringLiteral("Highlight transitive"), none);
    mnuHighlightparents =
        Item(mnuHighlight, QStringLiteral("mnuHighlightparents"), QStringLiteral("Highlight parents"), none);
    mnuHighlightchildren = Item(mnuHighlight, QStringLiteral("mnuHighlightchildren"),
                                QStringLiteral("Highlight children"), none);
    mnuHighlightparentsandchildren = Item(mnuHighlight, QStringLiteral("mnuHighlightparentsandchildren"),
                                          QStringLiteral("Highlight parents and children"), none);
    Separator(mnuHighlight);
    mnuHighlightusingafilter = Item(mnuHighlight, QStringLiteral("mnuHighlightusingafilter"),
                                    QStringLiteral("Highlight using a filter..."), none);
    mnuDuplicate = Item(mnuEdit, QStringLiteral("mnuDuplicate"), QStringLiteral("D&uplicate"),
                        QKeySequence(QStringLiteral("Ctrl+U")), &TFormMain::mnuDuplicateClick);
    Separator(mnuEdit);
    // ShowAlignDialog also decides about sbAlign and puDiagramAlign. Aligning to the grid does not
    // depend on that callback, so mnuAligntoGrid is passed without When.
    mnuAlign = Item(mnuEdit, QStringLiteral("mnuAlign"), QStringLiteral("&Align"), none,
                    When(EditorCalls.ShowAlignDialog, &TFormMain::mnuAlignClick));
    mnuAligntoGrid = Item(mnuEdit, QStringLiteral("mnuAligntoGrid"), QStringLiteral("Align to &grid"), none,
                          &TFormMain::mnuAligntoGridClick);
    Separator(mnuEdit);
    mnuSearch = Item(mnuEdit, QStringLiteral("mnuSearch"), QStringLiteral("S&earch"),
                     QKeySequence(QStringLiteral("Ctrl+F")),
                     When(EditorCalls.ShowSearchAndReplace, &TFormMain::mnuSearchClick));
    mnuSearchAndReplace = Item(mnuEdit, QStringLiteral("mnuSearchAndReplace"),
                               QStringLiteral("Search and replace"), QKeySequence(QStringLiteral("Ctrl+H")),
                               When(EditorCalls.ShowSearchResults, &TFormMain::mnuSearchAndReplaceClick));

    mnuView = SubMenu(bar, QStringLiteral("mnuView"), QStringLiteral("&View"));
    mnuObjectProperties = Item(mnuView, QStringLiteral("mnuObjectProperties"),
                               QStringLiteral("Object properties..."), QKeySequence(Qt::Key_F11));
    Separator(mnuView);
    mnuObjectBrowser = Item(mnuView, QStringLiteral("mnuObjectBrowser"), QStringLiteral("Object browser"),
                            none, &TFormMain::mnuObjectBrowserClick);
    mnuPackagebrowser = Item(mnuView, QStringLiteral("mnuPackagebrowser"), QStringLiteral("Package browser"),
                             none, &TFormMain::mnuPackagebrowserClick);
    mnuPanAndZoom =
        Item(mnuView, QStringLiteral("mnuPanAndZoom"), QStringLiteral("Pan and zoom window"), none);
    mnuMessageList = Item(mnuView, QStringLiteral("mnuMessageList"), QStringLiteral("Messages window"), none,
                          &TFormMain::mnuMessageListClick);
    // Only these four entries of the View menu get a check mark here; mnuObjectProperties and
    // mnuToDoList stay plain commands. mnuPanAndZoom becomes checkable though it has no handler,
    // because being checkable and being pending are independent.
    for (QAction* view : {mnuObjectBrowser, mnuPackagebrowser, mnuPanAndZoom, mnuMessageList})
        view->setCheckable(true);
    mnuToDoList = Item(mnuView, QStringLiteral("mnuToDoList"), QStringLiteral("To Do list..."), none,
                       When(EditorCalls.ShowToDoList, &TFormMain::mnuToDoListClick));
    Separator(mnuView);
    mnuToolbars = SubMenu(mnuView, QStringLiteral("mnuToolbars"), QStringLiteral("Toolbars"));
    // The toolbar entries are made without a handler, as the toolbars do not exist yet. That marks
    // them pending for the moment; CreateToolBars makes them checkable, connects them and takes
    // them out of the pending set once it has a bar for each.
    mnuToolBarStandard =
        Item(mnuToolbars, QStringLiteral("mnuToolBarStandard"), QStringLiteral("Standard"), none);
    mnuToolBarDrawingTools =
        Item(mnuToolbars, QStringLiteral("mnuToolBarDrawingTools"), QStringLiteral("Drawing tools"), none);
    mnuToolBarEdit = Item(mnuToolbars, QStringLiteral("mnuToolBarEdit"), QStringLiteral("Edit"), none);
    mnuToolbarView = Item(mnuToolbars, QStringLiteral("mnuToolbarView"), QStringLiteral("View"), none);
    mnuToolbarDatabase =
        Item(mnuToolbars, QStringLiteral("mnuToolbarDatabase"), QStringLiteral("Database"), none);
    mnuToolBarHelp = Item(mnuToolbars, QStringLiteral("mnuToolBarHelp"), QStringLiteral("Help"), none);
    mnuRestore = SubMenu(mnuView, QStringLiteral("mnuRestore"), QStringLiteral("Restore"));
    mnuRestoreDockableWindows =
        Item(mnuRestore, QStringLiteral("mnuRestoreDockableWindows"),
             QStringLiteral("Restore dockable windows"), none, &TFormMain::mnuRestoreDockableWindowsClick);
    mnuPlaceToolbarsonDefaultPositions =
        Item(mnuRestore, QStringLiteral("mnuPlaceToolbarsonDefaultPositions"),
             QStringLiteral("Restore toolbars"), none, &TFormMain::mnuPlaceToolbarsonDefaultPositionsClick);

    Diagram1 = SubMenu(bar, QStringLiteral("Diagram1"), QStringLiteral("&Diagram"));
    mnuNotation = SubMenu(Diagram1, QStringLiteral("mnuNotation"), QStringLiteral("Notation"));
    // The choices in the notation and display submenus have no handlers, so each is pending; what
    // these lines settle are the names, the captions and the order.
    mnuNotationDefault =
        Item(mnuNotation, QStringLiteral("mnuNotationDefault"), QStringLiteral("Relational"), none);
    mnuNotationIDEF1X =
        Item(mnuNotation, QStringLiteral("mnuNotationIDEF1X"), QStringLiteral("IDEF1X"), none);
    // Only a container for the five submenus about entities. It is left out of the loop that makes
    // entries checkable, since its own entries are submenus and not choices.
    Entitydisplaypreferences1 = SubMenu(Diagram1, QStringLiteral("Entitydisplaypreferences1"),
                                        QStringLiteral("Entity display options"));
    mnuDisplayLevel = SubMenu(Entitydisplaypreferences1, QStringLiteral("mnuDisplayLevel"),
                              QStringLiteral("Attribute display level"));
    mnudlAttributes =
        Item(mnuDisplayLevel, QStringLiteral("mnudlAttributes"), QStringLiteral("All attributes"), none);
    mnudlKeys = Item(mnuDisplayLevel, QStringLiteral("mnudlKeys"), QStringLiteral("Keys"), none);
    mnudlPrimaryKeys =
        Item(mnuDisplayLevel, QStringLiteral("mnudlPrimaryKeys"), QStringLiteral("Primary keys"), none);
    mnudlEntity =
        Item(mnuDisplayLevel, QStringLiteral("mnudlEntity"), QStringLiteral("Entity (no attributes)"), none);
    mnuIndexesToDisplay = SubMenu(Entitydisplaypreferences1, QStringLiteral("mnuIndexesToDisplay"),
                                  QStringLiteral("Index display level"));
    mnuIndexesToDisplayNone =
        Item(mnuIndexesToDisplay, QStringLiteral("mnuIndexesToDisplayNone"), QStringLiteral("None"), none);
    mnuIndexesToDisplayAllIndexes = Item(mnuIndexesToDisplay, QStringLiteral("mnuIndexesToDisplayAllIndexes"),
                                         QStringLiteral("All indexes"), none);
    mnuIndexesToDisplayNonkeyindexes =
        Item(mnuIndexesToDisplay, QStringLiteral("mnuIndexesToDisplayNonkeyindexes"),
             QStringLiteral("Non key indexes"), none);
    // These four entries stand for four separate marks, so several can be ticked side by side,
    // whereas the neighbouring submenus list alternatives for one setting.
    mnuIndicators =
        SubMenu(Entitydisplaypreferences1, QStringLiteral("mnuIndicators"), QStringLiteral("Indicators"));
    mnuShowPrimaryKeyIndicator = Item(mnuIndicators, QStringLiteral("mnuShowPrimaryKeyIndicator"),
                                      QStringLiteral("Show primary key indicator"), none);
    mnuShowForeignKeyIndicator = Item(mnuIndicators, QStringLiteral("mnuShowForeignKeyIndicator"),
                                      QStringLiteral("Show foreign key indicator"), none);
    mnuShowNotNullIndicator = Item(mnuIndicators, QStringLiteral("mnuShowNotNullIndicator"),
                                   QStringLiteral("Show not null indicator"), none);
    mnuShowIndexIndicator = Item(mnuIndicators, QStringLiteral("mnuShowIndexIndicator"),
                                 QStringLiteral("Show index indicator"), none);
    mnuDataTypeDisplayLevel = SubMenu(Entitydisplaypreferences1, QStringLiteral("mnuDataTypeDisplayLevel"),
                                      QStringLiteral("Data type display setting"));
    mnuNamesOnly = Item(mnuDataTypeDisplayLevel, QStringLiteral("mnuNamesOnly"),
                        QStringLiteral("Do not display data types"), none);
    mnuNamesWithDatatype = Item(mnuDataTypeDisplayLevel, QStringLiteral("mnuNamesWithDatatype"),
                                QStringLiteral("Data type"), none);
    mnuNamesWithDatatypeorDomain =
        Item(mnuDataTypeDisplayLevel, QStringLiteral("mnuNamesWithDatatypeorDomain"),
             QStringLiteral("Data type or domain"), none);
    mnuNameswithPhysicalDatatype =
        Item(mnuDataTypeDisplayLevel, QStringLiteral("mnuNameswithPhysicalDatatype"),
             QStringLiteral("Physical data type"), none);
    mnuNameswithPhysicalDatatypeorDomain =
        Item(mnuDataTypeDisplayLevel, QStringLiteral("mnuNameswithPhysicalDatatypeorDomain"),
             QStringLiteral("Physical data type or domain"), none);
    mnuEntitycaptionstyle = SubMenu(Entitydisplaypreferences1, QStringLiteral("mnuEntitycaptionstyle"),
                                    QStringLiteral("Entity caption style"));
    mnuEntitycaptionstyleSimpleName =
        Item(mnuEntitycaptionstyle, QStringLiteral("mnuEntitycaptionstyleSimpleName"),
             QStringLiteral("Simple name"), none);
    mnuEntitycaptionstyleQualifiedName =
        Item(mnuEntitycaptionstyle, QStringLiteral("mnuEntitycaptionstyleQualifiedName"),
             QStringLiteral("Qualified name (includes schema)"), none);
    Relationshipdisplaypreferences1 = SubMenu(Diagram1, QStringLiteral("Relationshipdisplaypreferences1"),
                                              QStringLiteral("Relationship display options"));
    mnuCaptionStyle = SubMenu(Relationshipdisplaypreferences1, QStringLiteral("mnuCaptionStyle"),
                              QStringLiteral("Relationship caption style"));
    mnuCaptionStyleNone =
        Item(mnuCaptionStyle, QStringLiteral("mnuCaptionStyleNone"), QStringLiteral("None"), none);
    mnuCaptionStyleBothEnds = Item(mnuCaptionStyle, QStringLiteral("mnuCaptionStyleBothEnds"),
                                   QStringLiteral("Parent and child phrase"), none);
    mnuCaptionStyleCenter = Item(mnuCaptionStyle, QStringLiteral("mnuCaptionStyleCenter"),
                                 QStringLiteral("Relationship name"), none);
    // Runs after the last of these submenus is filled, as it sees only the entries present by now.
    // The list names just the submenus whose entries are choices. No action group is set up, so Qt
    // leaves the ticks of the other entries alone when one of them changes.
    for (QMenu* choices : {mnuNotation, mnuDisplayLevel, mnuIndexesToDisplay, mnuIndicators,
                           mnuDataTypeDisplayLevel, mnuEntitycaptionstyle, mnuCaptionStyle})
        for (QAction* choice : choices->actions())
            choice->setCheckable(true);
    Separator(Diagram1);
    mnuDiagramColor =
        Item(Diagram1, QStringLiteral("mnuDiagramColor"), QStringLiteral("Background color..."), none);
    mnuZooming = SubMenu(Diagram1, QStringLiteral("mnuZooming"), QStringLiteral("Zooming"));
    // F6 and F7 are set on the menu items only; sbZoomIn and sbZoomOut on the toolbar are actions
    // of their own without a key.
    mnuZoomIn =
        Item(mnuZooming, QStringLiteral("mnuZoomIn"), QStringLiteral("Zoom in"), QKeySequence(Qt::Key_F6));
    mnuZoomOut =
        Item(mnuZooming, QStringLiteral("mnuZoomOut"), QStringLiteral("Zoom out"), QKeySequence(Qt::Key_F7));
    mnuFittoview =
        Item(mnuZooming, QStringLiteral("mnuFittoview"), QStringLiteral("Fit diagram to view"), none);
    mnuZoomTo100 = Item(mnuZooming, QStringLiteral("mnuZoomTo100"), QStringLiteral("Zoom to 100%"), none);
    Separator(Diagram1);
    mnuAutoLayOut = Item(Diagram1, QStringLiteral("mnuAutoLayOut"), QStringLiteral("Layout diagram..."), none,
                         When(EditorCalls.ShowAutoLayoutDialog, &TFormMain::mnuAutoLayOutClick));
    Separator(Diagram1);
    // Diagram properties and Add/remove objects depend on one callback, so they are connected or
    // pending together; the difference between them lies in their handlers.
    mnuDiagram = Item(Diagram1, QStringLiteral("mnuDiagram"), QStringLiteral("Diagram properties..."), none,
                      When(EditorCalls.EditDiagramProperties, &TFormMain::mnuDiagramClick));
    mnuAddRemoveObjects =
        Item(Diagram1, QStringLiteral("mnuAddRemoveObjects"), QStringLiteral("Add/remove objects..."), none,
             When(EditorCalls.EditDiagramProperties, &TFormMain::mnuAddRemoveObjectsClick));
    mnuShowHideRelationships = Item(Diagram1, QStringLiteral("mnuShowHideRelationships"),
                                    QStringLiteral("Show/hide relationships..."), none);
    mnuHiddenAttributes = Item(Diagram1, QStringLiteral("mnuHiddenAttributes"),
                               QStringLiteral("Globally hidden attributes..."), none);
    Separator(Diagram1);
    mnuNewDiagram =
        Item(Diagram1, QStringLiteral("mnuNewDiagram"), QStringLiteral("New subdiagram..."), none);
    mnuNewDiagramFromSelection = Item(Diagram1, QStringLiteral("mnuNewDiagramFromSelection"),
                                      QStringLiteral("New diagram from selection"), none);
    // The callback tested here is the one that mnuCreateDiagramsForEachSchemaClick calls without a
    // test of its own, so this condition must stay on that very callback. ImportDatabase uses a
    // different one, CreateDiagramsForEachSchema, and does not need this menu item.
    mnuCreateDiagramsForEachSchema =
        Item(Diagram1, QStringLiteral("mnuCreateDiagramsForEachSchema"),
             QStringLiteral("Create (or update) diagrams for each schema..."), none,
             When(EditorCalls.ShowCreateDiagramsForEachSchemaDialog,
                  &TFormMain::mnuCreateDiagramsForEachSchemaClick));
    mnuDiagrams = Item(Diagram1, QStringLiteral("mnuDiagrams"), QStringLiteral("List of diagrams..."), none);
    mnuDeleteDiagram =
        Item(Diagram1, QStringLiteral("mnuDeleteDiagram"), QStringLiteral("Delete subdiagram..."), none);

    mnuDictionary = SubMenu(bar, QStringLiteral("mnuDictionary"), QStringLiteral("D&ictionary"));
    mnuNewEntity = Item(mnuDictionary, QStringLiteral("mnuNewEntity"), QStringLiteral("New entity..."),
                        QKeySequence(QStringLiteral("Ctrl+E")));
    mnuDeleteentity =
        Item(mnuDictionary, QStringLiteral("mnuDeleteentity"), QStringLiteral("Delete entity..."), none);
    mnuEntities = Item(mnuDictionary, QStringLiteral("mnuEntities"), QStringLiteral("Entities..."),
                       QKeySequence(QStringLiteral("Ctrl+G")));
    Separator(mnuDictionary);
    // Of the entity and relationship entries in this menu only this one has a handler to connect;
    // the others are pending whatever callbacks are set.
    mnuNewRelationship =
        Item(mnuDictionary, QStringLiteral("mnuNewRelationship"), QStringLiteral("New relationship..."),
             QKeySequence(QStringLiteral("Ctrl+R")),
             When(EditorCalls.ShowNewRelationshipDialog, &TFormMain::mnuNewRelationshipClick));
    mnuDeleterelationship = Item(mnuDictionary, QStringLiteral("mnuDeleterelationship"),
                                 QStringLiteral("Delete relationship..."), none);
    mnuRelationships =
        Item(mnuDictionary, QStringLiteral("mnuRelationships"), QStringLiteral("Relationships..."), none);
    Separator(mnuDictionary);
    // Domains, sequences, procedures, views and rules all depend on one callback, EditGridObjects,
    // and so become available together, though each has a handler of its own.
    mnuDomains = Item(mnuDictionary, QStringLiteral("mnuDomains"), QStringLiteral("Domains..."), none,
                      When(EditorCalls.EditGridObjects, &TFormMain::mnuDomainsClick));
    mnuViewSequences = Item(mnuDictionary, QStringLiteral("mnuViewSequences"), QStringLiteral("Sequences..."),
                            none, When(EditorCalls.EditGridObjects, &TFormMain::mnuViewSequencesClick));
    mnuViewProcedures =
        Item(mnuDictionary, QStringLiteral("mnuViewProcedures"), QStringLiteral("Procedures..."), none,
             When(EditorCalls.EditGridObjects, &TFormMain::mnuViewProceduresClick));
    mnuViewViews = Item(mnuDictionary, QStringLiteral("mnuViewViews"), QStringLiteral("Views..."), none,
                        When(EditorCalls.EditGridObjects, &TFormMain::mnuViewViewsClick));
    mnuViewRules = Item(mnuDictionary, QStringLiteral("mnuViewRules"), QStringLiteral("Rules..."), none,
                        When(EditorCalls.EditGridObjects, &TFormMain::mnuViewRulesClick));
    Separator(mnuDictionary);
    mnuManageSchemasowners = Item(mnuDictionary, QStringLiteral("mnuManageSchemasowners"),
                                  QStringLiteral("Manage schemas/owners..."), none,
                                  When(EditorCalls.EditSchemas, &TFormMain::mnuManageSchemasownersClick));
    // The one separator in this method that has a name and a field, so it can be reached on its
    // own, for example to be shown or hidden.
    mnuSchemasSeparator = Separator(mnuDictionary, QStringLiteral("mnuSchemasSeparator"));
    mnuUpdateIndexes =
        Item(mnuDictionary, QStringLiteral("mnuUpdateIndexes"), QStringLiteral("Update indexes on keys..."),
             none, When(EditorCalls.ShowUpdateKeyIndexes, &TFormMain::mnuUpdateIndexesClick));
    mnuAttributePackages =
        Item(mnuDictionary, QStringLiteral("mnuAttributePackages"), QStringLiteral("Attributes packages..."),
             none, When(EditorCalls.ShowPackagesDialog, &TFormMain::mnuAttributePackagesClick));
    mnuPrepostgenerationscripts =
        Item(mnuDictionary, QStringLiteral("mnuPrepostgenerationscripts"),
             QStringLiteral("Pre/post generation scripts..."), none,
             When(GenerationScriptsCall, &TFormMain::mnuPrepostgenerationscriptsClick));

    mnuFormat = SubMenu(bar, QStringLiteral("mnuFormat"), QStringLiteral("F&ormat"));
    mnuFormatColor = Item(mnuFormat, QStringLiteral("mnuFormatColor"), QStringLiteral("Color..."), none);
    mnuFormatLineColor =
        Item(mnuFormat, QStringLiteral("mnuFormatLineColor"), QStringLiteral("Line color..."), none);
    mnuFormatLineStyle =
        SubMenu(mnuFormat, QStringLiteral("mnuFormatLineStyle"), QStringLiteral("Line style"));
    mnuFormatSolid =
        Item(mnuFormatLineStyle, QStringLiteral("mnuFormatSolid"), QStringLiteral("Solid"), none);
    mnuFormatDash = Item(mnuFormatLineStyle, QStringLiteral("mnuFormatDash"), QStringLiteral("Dash"), none);
    mnuFormatDot = Item(mnuFormatLineStyle, QStringLiteral("mnuFormatDot"), QStringLiteral("Dot"), none);
    mnuFormatDashDot =
        Item(mnuFormatLineStyle, QStringLiteral("mnuFormatDashDot"), QStringLiteral("Dash dot"), none);
    mnuFormatLineWidth =
        SubMenu(mnuFormat, QStringLiteral("mnuFormatLineWidth"), QStringLiteral("Line width"));
    // Holds the addresses of the fields, not their values, so the loop can store the new actions
    // in them. Index 2 creates the item named mnuLineWidth2 with the caption 2 and stores it in
    // the field of that name. A sixth width needs a field, an entry here and a higher loop limit.
    QAction** widths[] = {&mnuLineWidth0, &mnuLineWidth1, &mnuLineWidth2, &mnuLineWidth3, &mnuLineWidth4};
    for (int i = 0; i < 5; ++i)
        *widths[i] =
            Item(mnuFormatLineWidth, QStringLiteral("mnuLineWidth%1").arg(i), QString::number(i), none);
    mnuFormatFont = Item(mnuFormat, QStringLiteral("mnuFormatFont"), QStringLiteral("Font..."), none);
    mnuFormatTransparency =
        SubMenu(mnuFormat, QStringLiteral("mnuFormatTransparency"), QStringLiteral("Transparency"));
    // On and Off are two commands here, whereas PopupMenu has one checkable entry, puTransparency,
    // under the same caption as this submenu.
    mnuTransparencyOn =
        Item(mnuFormatTransparency, QStringLiteral("mnuTransparencyOn"), QStringLiteral("On"), none);
    mnuTransparencyOff =
        Item(mnuFormatTransparency, QStringLiteral("mnuTransparencyOff"), QStringLiteral("Off"), none);
    Separator(mnuFormat);
    mnuFormatStraightenAll =
        Item(mnuFormat, QStringLiteral("mnuFormatStraightenAll"), QStringLiteral("Straighten all"), none);

    mnuDatabase = SubMenu(bar, QStringLiteral("mnuDatabase"), QStringLiteral("D&atabase"));
    mnuCheckModel = Item(mnuDatabase, QStringLiteral("mnuCheckModel"), QStringLiteral("Check model..."),
                         QKeySequence(QStringLiteral("Ctrl+F9")),
                         When(EditorCalls.CheckModel, &TFormMain::mnuCheckModelClick));
    mnuGenerateDatabase =
        Item(mnuDatabase, QStringLiteral("mnuGenerateDatabase"), QStringLiteral("Generate database..."),
             QKeySequence(Qt::Key_F9), When(GenerateDatabaseCall, &TFormMain::mnuGenerateDatabaseClick));
    Separator(mnuDatabase);
    mnuCompareToDatabaseAndUpdateModel =
        SubMenu(mnuDatabase, QStringLiteral("mnuCompareToDatabaseAndUpdateModel"),
                QStringLiteral("Compare to database and update model"));
    // The two entries stand for a connection and an SQL file as the source. They differ in their
    // handler, while the callback behind them is the same, so one cannot be connected without the
    // other. The submenu for updating the database follows the same pattern with
    // UpdateDatabaseFromModel.
    mnuUpdateModelConnecttodatabase =
        Item(mnuCompareToDatabaseAndUpdateModel, QStringLiteral("mnuUpdateModelConnecttodatabase"),
             QStringLiteral("Connect to database..."), none,
             When(ComparisonCalls.UpdateModelFromDatabase, &TFormMain::mnuUpdateModelConnecttodatabaseClick));
    mnuUpdateModelLoadfromSQLfile =
        Item(mnuCompareToDatabaseAndUpdateModel, QStringLiteral("mnuUpdateModelLoadfromSQLfile"),
             QStringLiteral("Load from SQL file..."), none,
             When(ComparisonCalls.UpdateModelFromDatabase, &TFormMain::mnuUpdateModelLoadfromSQLfileClick));
    mnuCompareToDatabaseAndUpdateDatabase =
        SubMenu(mnuDatabase, QStringLiteral("mnuCompareToDatabaseAndUpdateDatabase"),
                QStringLiteral("Compare to database and update database"));
    mnuUpdateDatabaseConnecttodatabase = Item(
        mnuCompareToDatabaseAndUpdateDatabase, QStringLiteral("mnuUpdateDatabaseConnecttodatabase"),
        QStringLiteral("Connect to database..."), none,
        When(ComparisonCalls.UpdateDatabaseFromModel, &TFormMain::mnuUpdateDatabaseConnecttodatabaseClick));
    mnuUpdateDatabaseLoadfromSQLfile = Item(
        mnuCompareToDatabaseAndUpdateDatabase, QStringLiteral("mnuUpdateDatabaseLoadfromSQLfile"),
        QStringLiteral("Load from SQL file..."), none,
        When(ComparisonCalls.UpdateDatabaseFromModel, &TFormMain::mnuUpdateDatabaseLoadfromSQLfileClick));
    // Has a callback of its own, UpdateDatabaseFromArchivedVersions, so it can be pending while
    // the two submenus above are connected, or the other way round.
    mnuCompareArchivedModelsAndUpdateDatabase =
        Item(mnuDatabase, QStringLiteral("mnuCompareArchivedModelsAndUpdateDatabase"),
             QStringLiteral("Compare archived models and update database..."), none,
             When(ComparisonCalls.UpdateDatabaseFromArchivedVersions,
                  &TFormMain::mnuCompareArchivedModelsAndUpdateDatabaseClick));
    Separator(mnuDatabase);
    mnuViewLastGenerated = Item(mnuDatabase, QStringLiteral("mnuViewLastGenerated"),
                                QStringLiteral("View last generated files..."), none,
                                When(LastGeneratedFilesCall, &TFormMain::mnuViewLastGeneratedClick));

    mnuTools = SubMenu(bar, QStringLiteral("mnuTools"), QStringLiteral("&Tools"));
    mnuOptions = Item(mnuTools, QStringLiteral("mnuOptions"), QStringLiteral("Options..."), none,
                      &TFormMain::mnuOptionsClick);
    Separator(mnuTools);
    mnuSortAttributes =
        Item(mnuTools, QStringLiteral("mnuSortAttributes"), QStringLiteral("Sort attributes..."), none,
             When(EditorCalls.SortAttributesOfEntities, &TFormMain::mnuSortAttributesClick));
    // FindSmartRelationships is also the callback that ImportDatabase offers when an import brings
    // no relationships. There it is handed the scratch dictionary; here the command is started
    // from the menu at any time.
    mnuSmartrelationshipfinder =
        Item(mnuTools, QStringLiteral("mnuSmartrelationshipfinder"),
             QStringLiteral("Smart relationship finder..."), none,
             When(EditorCalls.FindSmartRelationships, &TFormMain::mnuSmartrelationshipfinderClick));
    mnuNamingTool = SubMenu(mnuTools, QStringLiteral("mnuNamingTool"), QStringLiteral("Naming tools"));
    mnuSearchreplacenames = Item(mnuNamingTool, QStringLiteral("mnuSearchreplacenames"),
                                 QStringLiteral("Change case of names..."), none);
    mnuApplynametemplates = SubMenu(mnuNamingTool, QStringLiteral("mnuApplynametemplates"),
                                    QStringLiteral("Apply name templates"));
    // The eight entries below have no handlers. Their common prefix, mnuApplyNameTemplate, differs
    // in its capitals from the submenu's own name, mnuApplynametemplates, which matters to a
    // lookup by object name.
    mnuApplyNameTemplatePrimarykey =
        Item(mnuApplynametemplates, QStringLiteral("mnuApplyNameTemplatePrimarykey"),
             QStringLiteral("Primary key"), none);
    mnuApplyNameTemplateForeignkey =
        Item(mnuApplynametemplates, QStringLiteral("mnuApplyNameTemplateForeignkey"),
             QStringLiteral("Foreign key"), none);
    mnuApplyNameTemplateNotnullconstraints =
        Item(mnuApplynametemplates, QStringLiteral("mnuApplyNameTemplateNotnullconstraints"),
             QStringLiteral("Not null constraints"), none);
    mnuApplyNameTemplateDefaultconstraints =
        Item(mnuApplynametemplates, QStringLiteral("mnuApplyNameTemplateDefaultconstraints"),
             QStringLiteral("Default constraints"), none);
    mnuApplyNameTemplateUniqueconstraints =
        Item(mnuApplynametemplates, QStringLiteral("mnuApplyNameTemplateUniqueconstraints"),
             QStringLiteral("Unique constraints"), none);
    mnuApplyNameTemplateChecktableconstraints =
        Item(mnuApplynametemplates, QStringLiteral("mnuApplyNameTemplateChecktableconstraints"),
             QStringLiteral("Check table constraints"), none);
    mnuApplyNameTemplateCheckcolumnconstraints =
        Item(mnuApplynametemplates, QStringLiteral("mnuApplyNameTemplateCheckcolumnconstraints"),
             QStringLiteral("Check column constraints"), none);
    mnuApplyNameTemplateRelationshipnames =
        Item(mnuApplynametemplates, QStringLiteral("mnuApplyNameTemplateRelationshipnames"),
             QStringLiteral("Relationship names"), none);
    // The doubled ampersand shows as a single one in the menu; written once, it would be taken as
    // the mark of an access key.
    mnuFindAndReplaceDataType =
        Item(mnuTools, QStringLiteral("mnuFindAndReplaceDataType"),
             QStringLiteral("Search && replace data types..."), none,
             When(EditorCalls.FindAndReplaceDataType, &TFormMain::mnuFindAndReplaceDataTypeClick));
    Separator(mnuTools);
    mnuResources = SubMenu(mnuTools, QStringLiteral("mnuResources"), QStringLiteral("Resources"));
    mnuManageDataTypes =
        SubMenu(mnuResources, QStringLiteral("mnuManageDataTypes"), QStringLiteral("Manage data types"));
    // Both resource entries depend on TargetFileCalls, but on different members of it, so each is
    // tested on its own.
    mnuEditdatatypeconversionrules =
        Item(mnuResources, QStringLiteral("mnuEditdatatypeconversionrules"),
             QStringLiteral("Edit data type conversion rules..."), none,
             When(TargetFileCalls.ShowDCREditor, &TFormMain::mnuEditdatatypeconversionrulesClick));
    mnuCreateNewDatabaseDefinitionFile =
        Item(mnuResources, QStringLiteral("mnuCreateNewDatabaseDefinitionFile"),
             QStringLiteral("Create new database definition file..."), none,
             When(TargetFileCalls.CreateNewTargetDBMS, &TFormMain::mnuCreateNewDatabaseDefinitionFileClick));

    // No entry of this menu has a handler, so all nine are marked pending whatever callbacks are
    // set.
    mnuRepository = SubMenu(bar, QStringLiteral("mnuRepository"), QStringLiteral("Repository"));
    mnuRepositoryProjects = Item(mnuRepository, QStringLiteral("mnuRepositoryProjects"),
                                 QStringLiteral("Repository projects..."), none);
    mnuOpenprojectfromrepository = Item(mnuRepository, QStringLiteral("mnuOpenprojectfromrepository"),
                                        QStringLiteral("Open project from repository..."), none);
    mnuAddactiveprojecttorepository = Item(mnuRepository, QStringLiteral("mnuAddactiveprojecttorepository"),
                                           QStringLiteral("Add active project to repository..."), none);
    mnuCommitprojectchanges = Item(mnuRepository, QStringLiteral("mnuCommitprojectchanges"),
                                   QStringLiteral("Commit project changes..."), none);
    mnuGetlatestversion = Item(mnuRepository, QStringLiteral("mnuGetlatestversion"),
                               QStringLiteral("Get latest version from repository..."), none);
    mnuShowprojecthistory = Item(mnuRepository, QStringLiteral("mnuShowprojecthistory"),
                                 QStringLiteral("Show project history..."), none);
    mnuChangepassword =
        Item(mnuRepository, QStringLiteral("mnuChangepassword"), QStringLiteral("Change password..."), none);
    mnuRepositoryAdministration = Item(mnuRepository, QStringLiteral("mnuRepositoryAdministration"),
                                       QStringLiteral("Repository administration..."), none);
    Separator(mnuRepository);
    mnuSetuprepositorydatabaseconnection =
        Item(mnuRepository, QStringLiteral("mnuSetuprepositorydatabaseconnection"),
             QStringLiteral("Set up repository database connection..."), none);

    // Neither help entry is passed through When, so both are connected in every case.
    // mnuHelpIndexClick itself tests HelpRouter and does nothing while that is null; sbHelp on the
    // help toolbar ends in the same method.
    mnuHelp = SubMenu(bar, QStringLiteral("mnuHelp"), QStringLiteral("&Help"));
    mnuHelpIndex = Item(mnuHelp, QStringLiteral("mnuHelpIndex"), QStringLiteral("Help index..."), none,
                        &TFormMain::mnuHelpIndexClick);
    mnuAbout =
        Item(mnuHelp, QStringLiteral("mnuAbout"), QStringLiteral("About"), none, &TFormMain::mnuAboutClick);
}

// Builds the popup menus, which belong to the window and hang on no menu bar, so each has to be
// opened by code or attached to something, as CreateToolBars does with
// PopupHighlightRelatedObjects. This must run after CreateMenus, whose mnuInsert entries are
// copied for the diagram window, and before CreateToolBars, which needs the highlight popup.
void TFormMain::CreatePopupMenus()
{
    const QKeySequence none;

    // In a batch run NewMenu gives menus that are not laid out, but they are filled all the same,
    // so the commands in them exist under the same names.
    PopupMessagesList = NewMenu(IsCommandLineBatchRun(), this);
    PopupMessagesList->setObjectName(QStringLiteral("PopupMessagesList"));
    // Clearing all messages, errors, warnings and hints have handlers. Clearing search results,
    // viewing an object, saving and printing have none and are marked pending.
    popupClearAllMessages =
        Item(PopupMessagesList, QStringLiteral("popupClearAllMessages"), QStringLiteral("Clear all messages"),
             none, &TFormMain::popupClearAllMessagesClick);
    popupClearErrors = Item(PopupMessagesList, QStringLiteral("popupClearErrors"),
                            QStringLiteral("Clear errors"), none, &TFormMain::popupClearErrorsClick);
    popupClearwarnings = Item(PopupMessagesList, QStringLiteral("popupClearwarnings"),
                              QStringLiteral("Clear warnings"), none, &TFormMain::popupClearwarningsClick);
    popupClearhints = Item(PopupMessagesList, QStringLiteral("popupClearhints"),
                           QStringLiteral("Clear hints"), none, &TFormMain::popupClearhintsClick);
    popupClearSearchResults = Item(PopupMessagesList, QStringLiteral("popupClearSearchResults"),
                                   QStringLiteral("Clear search results"), none);
    Separator(PopupMessagesList);
    popupViewObject =
        Item(PopupMessagesList, QStringLiteral("popupViewObject"), QStringLiteral("View object"), none);
    Separator(PopupMessagesList);
    popupMesSaveToFile = Item(PopupMessagesList, QStringLiteral("popupMesSaveToFile"),
                              QStringLiteral("Save to file..."), none);
    popupMesPrint1 =
        Item(PopupMessagesList, QStringLiteral("popupMesPrint1"), QStringLiteral("Print..."), none);

    PopupMenu = NewMenu(IsCommandLineBatchRun(), this);
    PopupMenu->setObjectName(QStringLiteral("PopupMenu"));
    // This menu repeats three keys of the menu bar: F11, Ctrl+C and Delete. The entries are
    // actions of their own, so a key changed in CreateMenus has to be changed here as well.
    puProperties = Item(PopupMenu, QStringLiteral("puProperties"), QStringLiteral("Properties..."),
                        QKeySequence(Qt::Key_F11));
    // One menu holds the entries for entities, relationships, texts and group boxes alike. The
    // fields give access to single entries, so those that do not fit an object can be hidden or
    // disabled.
    puAttributes = Item(PopupMenu, QStringLiteral("puAttributes"), QStringLiteral("Attributes..."), none);
    puIndexes = Item(PopupMenu, QStringLiteral("puIndexes"), QStringLiteral("Indexes..."), none);
    puTriggers = Item(PopupMenu, QStringLiteral("puTriggers"), QStringLiteral("Triggers..."), none);
    puEditText = Item(PopupMenu, QStringLiteral("puEditText"), QStringLiteral("Edit text..."), none);
    // The spelling puSeperator belongs to the object names of the first three separators, while
    // the fourth is called puSeparator4. A lookup by name has to follow each spelling as it
    // stands.
    puSeperator1 = Separator(PopupMenu, QStringLiteral("puSeperator1"));
    puCopy = Item(PopupMenu, QStringLiteral("puCopy"), QStringLiteral("Copy"),
                  QKeySequence(QStringLiteral("Ctrl+C")));
    // The only entry in PopupMenu with a handler. It has its own, puCopyAsImageClick, and does not
    // share mnuCopyAsImageClick with the Edit menu.
    puCopyAsImage = Item(PopupMenu, QStringLiteral("puCopyAsImage"), QStringLiteral("Copy as image"), none,
                         &TFormMain::puCopyAsImageClick);
    puDelete =
        Item(PopupMenu, QStringLiteral("puDelete"), QStringLiteral("Delete"), QKeySequence(Qt::Key_Delete));
    puDuplicate = Item(PopupMenu, QStringLiteral("puDuplicate"), QStringLiteral("Duplicate"), none);
    puCopyAttributes =
        Item(PopupMenu, QStringLiteral("puCopyAttributes"), QStringLiteral("Copy attributes..."), none);
    puSeperator2 = Separator(PopupMenu, QStringLiteral("puSeperator2"));
    puTableSQL = SubMenu(PopupMenu, QStringLiteral("puTableSQL"), QStringLiteral("Table SQL"));
    puTableSQLSelect = Item(puTableSQL, QStringLiteral("puTableSQLSelect"), QStringLiteral("Select"), none);
    puTableSQLInsert = Item(puTableSQL, QStringLiteral("puTableSQLInsert"), QStringLiteral("Insert"), none);
    puTableSQLUpdate = Item(puTableSQL, QStringLiteral("puTableSQLUpdate"), QStringLiteral("Update"), none);
    puSeperator3 = Separator(PopupMenu, QStringLiteral("puSeperator3"));
    // The entries of puSelect and puHighlight are read again further down to build the submenus of
    // the diagram window, so an entry added to either shows up there too. Its name must start with
    // pu for the copy's name to come out right.
    puSelect = SubMenu(PopupMenu, QStringLiteral("puSelect"), QStringLiteral("Select"));
    puSelectAll = Item(puSelect, QStringLiteral("puSelectAll"), QStringLiteral("Select all"), none);
    puSelectTransitive =
        Item(puSelect, QStringLiteral("puSelectTransitive"), QStringLiteral("Select transitive"), none);
    puSelectparents =
        Item(puSelect, QStringLiteral("puSelectparents"), QStringLiteral("Select parents"), none);
    puSelectchildren =
        Item(puSelect, QStringLiteral("puSelectchildren"), QStringLiteral("Select children"), none);
    puSelectparentsandchildren = Item(puSelect, QStringLiteral("puSelectparentsandchildren"),
                                      QStringLiteral("Select parents and children"), none);
    puHighlight = SubMenu(PopupMenu, QStringLiteral("puHighlight"), QStringLiteral("Highlight"));
    puHighlightselectedobjects = Item(puHighlight, QStringLiteral("puHighlightselectedobjects"),
                                      QStringLiteral("Highlight selected objects"), none);
    puHighlighttransitive = Item(puHighlight, QStringLiteral("puHighlighttransitive"),
                                 QStringLiteral("Highlight transitive"), none);
    puHighlightparents =
        Item(puHighlight, QStringLiteral("puHighlightparents"), QStringLiteral("Highlight parents"), none);
    puHighlightchildren =
        Item(puHighlight, QStringLiteral("puHighlightchildren"), QStringLiteral("Highlight children"), none);
    puHighlightparentsandchildren = Item(puHighlight, QStringLiteral("puHighlightparentsandchildren"),
                                         QStringLiteral("Highlight parents and children"), none);
    puSeparator4 = Separator(PopupMenu, QStringLiteral("puSeparator4"));
    puFormat = SubMenu(PopupMenu, QStringLiteral("puFormat"), QStringLiteral("Format"));
    puAutoSize = Item(puFormat, QStringLiteral("puAutoSize"), QStringLiteral("Auto size"), none);
    puColor = Item(puFormat, QStringLiteral("puColor"), QStringLiteral("Color..."), none);
    puLineColor = Item(puFormat, QStringLiteral("puLineColor"), QStringLiteral("Line color..."), none);
    puAttributeDisplaySettings = Item(puFormat, QStringLiteral("puAttributeDisplaySettings"),
                                      QStringLiteral("Attribute color settings..."), none);
    puLineStyle = SubMenu(puFormat, QStringLiteral("puLineStyle"), QStringLiteral("Line style"));
    puSolid = Item(puLineStyle, QStringLiteral("puSolid"), QStringLiteral("Solid"), none);
    puDash = Item(puLineStyle, QStringLiteral("puDash"), QStringLiteral("Dash"), none);
    puDot = Item(puLineStyle, QStringLiteral("puDot"), QStringLiteral("Dot"), none);
    puDashDot = Item(puLineStyle, QStringLiteral("puDashDot"), QStringLiteral("Dash dot"), none);
    puLineWidth = SubMenu(puFormat, QStringLiteral("puLineWidth"), QStringLiteral("Line width"));
    // These items have no fields of their own; they are reached through puLineWidth or by name.
    // For i = 3 the name is puLineWidth3 and the caption 3. The limit is inclusive here, so the
    // widths run from 0 to 4 as in the Format menu.
    for (int i = 0; i <= 4; ++i)
        Item(puLineWidth, QStringLiteral("puLineWidth%1").arg(i), QString::number(i), none)
            ->setCheckable(true);
    puPadding = SubMenu(puFormat, QStringLiteral("puPadding"), QStringLiteral("Padding"));
    // The paddings grow in steps of one up to 5 and in steps of five after that. The number in the
    // name is therefore the padding itself and not a position: puPadding10 is the seventh entry.
    for (int padding : {0, 1, 2, 3, 4, 5, 10, 15, 20, 25})
        Item(puPadding, QStringLiteral("puPadding%1").arg(padding), QString::number(padding), none)
            ->setCheckable(true);
    puFont = Item(puFormat, QStringLiteral("puFont"), QStringLiteral("Font..."), none);
    puTransparency = Item(puFormat, QStringLiteral("puTransparency"), QStringLiteral("Transparency"), none);
    // There are two submenus with the caption Alignment. This one, inside Format, offers left,
    // right and center; puAlignmentGroupbox, directly in PopupMenu, offers six positions along the
    // top and the bottom.
    puAlignment = SubMenu(puFormat, QStringLiteral("puAlignment"), QStringLiteral("Alignment"));
    puLeft = Item(puAlignment, QStringLiteral("puLeft"), QStringLiteral("Left"), none);
    puRight = Item(puAlignment, QStringLiteral("puRight"), QStringLiteral("Right"), none);
    puCenter = Item(puAlignment, QStringLiteral("puCenter"), QStringLiteral("Center"), none);
    puWordWrap = Item(puFormat, QStringLiteral("puWordWrap"), QStringLiteral("Word wrap"), none);
    puLevel = SubMenu(puFormat, QStringLiteral("puLevel"), QStringLiteral("Level"));
    puBringtofront = Item(puLevel, QStringLiteral("puBringtofront"), QStringLiteral("Bring to front"), none);
    puSendtoback = Item(puLevel, QStringLiteral("puSendtoback"), QStringLiteral("Send to back"), none);
    puShowhideattributes = Item(puFormat, QStringLiteral("puShowhideattributes"),
                                QStringLiteral("Show/hide attributes..."), none);
    puRecalculateSize =
        Item(puFormat, QStringLiteral("puRecalculateSize"), QStringLiteral("Recalculate size"), none);
    puStraighten = Item(puFormat, QStringLiteral("puStraighten"), QStringLiteral("Straighten"), none);
    // Makes entries from several submenus checkable in one place. The list mixes independent
    // switches, such as word wrap, with sets of alternatives, such as the four line styles, and no
    // action group ties the latter together. Line widths, paddings and routings are made checkable
    // next to their own creation instead.
    for (QAction* toggle : {puAutoSize, puTransparency, puWordWrap, puSolid, puDash, puDot, puDashDot, puLeft,
                            puRight, puCenter})
        toggle->setCheckable(true);
    puAlignmentGroupbox =
        SubMenu(PopupMenu, QStringLiteral("puAlignmentGroupbox"), QStringLiteral("Alignment"));
    puLeftTop = Item(puAlignmentGroupbox, QStringLiteral("puLeftTop"), QStringLiteral("Left top"), none);
    puRighttop = Item(puAlignmentGroupbox, QStringLiteral("puRighttop"), QStringLiteral("Right top"), none);
    puCentertop =
        Item(puAlignmentGroupbox, QStringLiteral("puCentertop"), QStringLiteral("Center top"), none);
    puLeftBottom =
        Item(puAlignmentGroupbox, QStringLiteral("puLeftBottom"), QStringLiteral("Left bottom"), none);
    puRightbottom =
        Item(puAlignmentGroupbox, QStringLiteral("puRightbottom"), QStringLiteral("Right bottom"), none);
    puCenterbottom =
        Item(puAlignmentGroupbox, QStringLiteral("puCenterbottom"), QStringLiteral("Center bottom"), none);
    puHiderelationship =
        Item(PopupMenu, QStringLiteral("puHiderelationship"), QStringLiteral("Hide relationship"), none);
    puRouting = SubMenu(PopupMenu, QStringLiteral("puRouting"), QStringLiteral("Routing"));
    puAutoRouting = Item(puRouting, QStringLiteral("puAutoRouting"), QStringLiteral("Auto"), none);
    puTreeStyleHorizontal =
        Item(puRouting, QStringLiteral("puTreeStyleHorizontal"), QStringLiteral("C-style"), none);
    puTreeStyleVertical =
        Item(puRouting, QStringLiteral("puTreeStyleVertical"), QStringLiteral("U-style"), none);
    for (QAction* routing : puRouting->actions())
        routing->setCheckable(true);
    // Both submenus, like putvRelatedobjects and puTVInDiagrams below, are made without entries.
    puRelatedobjects =
        SubMenu(PopupMenu, QStringLiteral("puRelatedobjects"), QStringLiteral("Related objects"));
    puInDiagrams = SubMenu(PopupMenu, QStringLiteral("puInDiagrams"), QStringLiteral("In diagrams"));

    PopupTreeview = NewMenu(IsCommandLineBatchRun(), this);
    PopupTreeview->setObjectName(QStringLiteral("PopupTreeview"));
    // Of this menu's commands only the three for diagram folders at its end are connected; those
    // above the separator have no handler and are pending.
    putvProperties =
        Item(PopupTreeview, QStringLiteral("putvProperties"), QStringLiteral("Properties..."), none);
    putvNewAttribute =
        Item(PopupTreeview, QStringLiteral("putvNewAttribute"), QStringLiteral("New attribute..."), none);
    putvNewIndex = Item(PopupTreeview, QStringLiteral("putvNewIndex"), QStringLiteral("New index..."), none);
    putvNewTrigger =
        Item(PopupTreeview, QStringLiteral("putvNewTrigger"), QStringLiteral("New trigger..."), none);
    putvNew = Item(PopupTreeview, QStringLiteral("putvNew"), QStringLiteral("New..."), none);
    putvDelete = Item(PopupTreeview, QStringLiteral("putvDelete"), QStringLiteral("Delete"), none);
    putvAddRemoveObjects = Item(PopupTreeview, QStringLiteral("putvAddRemoveObjects"),
                                QStringLiteral("Add/remove objects..."), none);
    putvRelatedobjects =
        SubMenu(PopupTreeview, QStringLiteral("putvRelatedobjects"), QStringLiteral("Related objects"));
    // The capitals in puTVInDiagrams differ from the putv prefix of the other names in this menu,
    // which a lookup by object name has to respect.
    puTVInDiagrams = SubMenu(PopupTreeview, QStringLiteral("puTVInDiagrams"), QStringLiteral("In diagrams"));
    Separator(PopupTreeview);
    putvNewDiagramFolder =
        Item(PopupTreeview, QStringLiteral("putvNewDiagramFolder"), QStringLiteral("New diagram folder..."),
             none, &TFormMain::putvNewDiagramFolderClick);
    putvDeleteDiagramFolder =
        Item(PopupTreeview, QStringLiteral("putvDeleteDiagramFolder"),
             QStringLiteral("Delete diagram folder"), none, &TFormMain::putvDeleteDiagramFolderClick);
    putvRenameDiagramFolder =
        Item(PopupTreeview, QStringLiteral("putvRenameDiagramFolder"),
             QStringLiteral("Rename diagram folder..."), none, &TFormMain::putvRenameDiagramFolderClick);

    PopupDiagramWindow = NewMenu(IsCommandLineBatchRun(), this);
    PopupDiagramWindow->setObjectName(QStringLiteral("PopupDiagramWindow"));
    mnuDiagramPopupMenu =
        SubMenu(PopupDiagramWindow, QStringLiteral("mnuDiagramPopupMenu"), QStringLiteral("Diagram"));
    puDiagramInsert =
        SubMenu(PopupDiagramWindow, QStringLiteral("puDiagramInsert"), QStringLiteral("Insert"));
    // Makes new actions, each with a name of its own, rather than reusing those of the menu bar.
    // mid(3) drops the prefix mnu: mnuInsertEntity gives InsertEntity and so
    // puDiagramInsertEntity. The text is taken over once, so a later change of the original's
    // caption does not reach the copy, nor does its check mark. As no handler is passed, every
    // copy is marked pending.
    for (QAction* tool : mnuInsert->actions())
        Item(puDiagramInsert, QStringLiteral("puDiagram") + tool->objectName().mid(3), tool->text(),
             QKeySequence())
            ->setCheckable(true);
    puDiagramSelect =
        SubMenu(PopupDiagramWindow, QStringLiteral("puDiagramSelect"), QStringLiteral("Select"));
    // The source is puSelect and not mnuSelect, hence mid(2) for the shorter prefix pu:
    // puSelectAll becomes puDiagramSelectAll. The source submenu holds no separator; one would
    // come through as an item with an empty caption.
    for (QAction* select : puSelect->actions())
        Item(puDiagramSelect, QStringLiteral("puDiagram") + select->objectName().mid(2), select->text(),
             QKeySequence());
    puDiagramHighlight =
        SubMenu(PopupDiagramWindow, QStringLiteral("puDiagramHighlight"), QStringLiteral("Highlight"));
    // Works as the loop above: puHighlightparents becomes puDiagramHighlightparents. Unlike the
    // insert tools, neither these copies nor the select ones are made checkable.
    for (QAction* highlight : puHighlight->actions())
        Item(puDiagramHighlight, QStringLiteral("puDiagram") + highlight->objectName().mid(2),
             highlight->text(), QKeySequence());
    Separator(PopupDiagramWindow);
    // The last three entries run the handlers of the menu bar directly, so the popup needs no
    // click methods of its own for them. Print and Align repeat the conditions of mnuPrint and
    // mnuAlign; export is passed without a condition, as it is in the File menu.
    puDiagramExportasImage =
        Item(PopupDiagramWindow, QStringLiteral("puDiagramExportasImage"),
             QStringLiteral("Export as image..."), none, &TFormMain::mnuExportImageClick);
    puDiagramPrint = Item(PopupDiagramWindow, QStringLiteral("puDiagramPrint"), QStringLiteral("Print..."),
                          none, When(EditorCalls.ShowPrintPreview, &TFormMain::mnuPrintClick));
    puDiagramAlign = Item(PopupDiagramWindow, QStringLiteral("puDiagramAlign"), QStringLiteral("Align..."),
                          none, When(EditorCalls.ShowAlignDialog, &TFormMain::mnuAlignClick));

    PopupDiagrams = NewMenu(IsCommandLineBatchRun(), this);
    PopupDiagrams->setObjectName(QStringLiteral("PopupDiagrams"));
    PopupPackages = NewMenu(IsCommandLineBatchRun(), this);
    PopupPackages->setObjectName(QStringLiteral("PopupPackages"));
    // The package commands do not go through Item, because their common handler,
    // PopupPackagesClick, has to be told which action was chosen. This table and packageCaptions
    // are read side by side by index: index 3 pairs puPackageitemproperties with the caption
    // Package item properties. An entry added to one needs the same place in the other and a
    // higher limit in the loop below.
    const std::pair<QAction**, const char*> packageItems[] = {
        {&puPackageProperties, "puPackageProperties"}, {&puNewPackage, "puNewPackage"},
        {&puDeletePackage, "puDeletePackage"},         {&puPackageitemproperties, "puPackageitemproperties"},
        {&puNewpackageitem, "puNewpackageitem"},       {&puDeletepackageitem, "puDeletepackageitem"}};
    const char* packageCaptions[] = {"Package properties...", "New package...",
                                     "Delete package",        "Package item properties...",
                                     "New package item...",   "Delete package item"};
    for (int i = 0; i < 6; ++i) {
        auto* item = new QAction(QString::fromLatin1(packageCaptions[i]), PopupPackages);
        item->setObjectName(QString::fromLatin1(packageItems[i].second));
        PopupPackages->addAction(item);
        *packageItems[i].first = item;
        // item is captured by value, so each connection passes its own action. These commands use
        // RunCommand like the others, but they always have a handler and so are not marked
        // pending.
        connect(item, &QAction::triggered, this,
                [this, item] { RunCommand([this, item] { PopupPackagesClick(item); }); });
    }
    // CreateToolBars sets this menu on sbToolHighlight, so it has to exist by then. Its four
    // entries have no handlers.
    PopupHighlightRelatedObjects = NewMenu(IsCommandLineBatchRun(), this);
    PopupHighlightRelatedObjects->setObjectName(QStringLiteral("PopupHighlightRelatedObjects"));
    puDropDownHighlightTransitive =
        Item(PopupHighlightRelatedObjects, QStringLiteral("puDropDownHighlightTransitive"),
             QStringLiteral("Highlight transitive"), none);
    puDropDownHighLightParents =
        Item(PopupHighlightRelatedObjects, QStringLiteral("puDropDownHighLightParents"),
             QStringLiteral("Highlight parents"), none);
    puDropDownHighLightChildren =
        Item(PopupHighlightRelatedObjects, QStringLiteral("puDropDownHighLightChildren"),
             QStringLiteral("Highlight children"), none);
    puDropDownHighlightparentsandchildren =
        Item(PopupHighlightRelatedObjects, QStringLiteral("puDropDownHighlightparentsandchildren"),
             QStringLiteral("Highlight parents and children"), none);
}

// Makes the toolbars first and then ties each one to its entry in the View menu. It needs
// CreateMenus to have made those entries and CreatePopupMenus to have made the highlight popup. In
// a batch run the same bars and commands are created, but no bar is placed in the window.
void TFormMain::CreateToolBars()
{
    // Gives all toolbars the same behaviour: a bar can be moved within the top area or float, but
    // cannot be docked at a side or the bottom. The window is its parent, and so its owner, even
    // when addToolBar is skipped.
    const auto newBar = [this](const QString& Name, const QString& Caption) {
        auto* bar = new QToolBar(Caption, this);
        bar->setObjectName(Name);
        bar->setFloatable(true);
        bar->setMovable(true);
        bar->setIconSize(QSize(16, 16));
        bar->setAllowedAreas(Qt::TopToolBarArea);
        // A batch run's bars only hold the commands: the window lays out no bar it never shows.
        if (!IsCommandLineBatchRun())
            addToolBar(Qt::TopToolBarArea, bar);
        // The View menu's ticks follow a toolbar that floats or is shown or hidden.
        connect(bar, &QToolBar::visibilityChanged, this, [this] { FloatingToolBarClose(); });
        // Two signals are used because a bar that is pulled off and floats need not change its
        // visibility, so visibilityChanged alone might not report it.
        connect(bar, &QToolBar::topLevelChanged, this, [this] { FloatingToolBarClose(); });
        return bar;
    };

    ToolBarStandard = newBar(QStringLiteral("ToolBarStandard"), QStringLiteral("Standard"));
    // The buttons take the handlers and conditions of their menu counterparts, so New Project on
    // the bar and in the File menu are pending in the same cases. The actions themselves are
    // separate: disabling one does not disable the other.
    sbNewProject =
        Button(ToolBarStandard, QStringLiteral("sbNewProject"), QStringLiteral("New Project"),
               QStringLiteral("NEW"), When(EditorCalls.SelectTargetDatabase, &TFormMain::mnuNewProjectClick));
    sbOpen = Button(ToolBarStandard, QStringLiteral("sbOpen"), QStringLiteral("Open Project"),
                    QStringLiteral("OPEN"), &TFormMain::mnuOpenProjectClick);
    sbSave = Button(ToolBarStandard, QStringLiteral("sbSave"), QStringLiteral("Save Project"),
                    QStringLiteral("SAVE"), &TFormMain::mnuSaveProjectClick);
    ToolBarStandard->addSeparator();
    sbPrint = Button(ToolBarStandard, QStringLiteral("sbPrint"), QStringLiteral("Print"),
                     QStringLiteral("PRINT"), When(EditorCalls.ShowPrintPreview, &TFormMain::mnuPrintClick));
    sbExportAsImage =
        Button(ToolBarStandard, QStringLiteral("sbExportAsImage"), QStringLiteral("Export Diagram as Image"),
               QStringLiteral("EXPORTIMAGE"), &TFormMain::mnuExportImageClick);

    ToolBarDrawingTools = newBar(QStringLiteral("ToolBarDrawingTools"), QStringLiteral("Drawing Tools"));
    DrawingTools = new QActionGroup(this);
    // Qt keeps at most one action of the group checked and unticks the previous tool by itself, so
    // no code is needed here for that.
    DrawingTools->setExclusive(true);
    // Local table of the drawing tools in the order in which they appear on the bar. Field is the
    // address of the member that receives the action, so in this method a new tool takes one row
    // and nothing else.
    const struct
    {
        QAction** Field;
        const char* Name;
        const char* Hint;
        const char* Glyph;
    } tools[] = {
        {&sbToolPointer, "sbToolPointer", "Pointer", "POINTER"},
        {&sbToolHighlight, "sbToolHighlight", "Highlight related objects", "HIGHLIGHT"},
        {&sbToolHand, "sbToolHand", "Drag Screen", "HAND"},
        {&sbToolEntity, "sbToolEntity", "Insert entity", "ENTITY"},
        {&sbToolIdentifyingRelationship, "sbToolIdentifyingRelationship", "Insert Identifying Relationship",
         "IDENTIFYING"},
        {&sbToolNonIdentifyingRelationship, "sbToolNonIdentifyingRelationship",
         "Insert Non-Identifying Relationship", "NONIDENTIFYING"},
        {&sbToolManyToManyRelationship, "sbToolManyToManyRelationship", "Insert Many-to-Many Relationship",
         "MANYTOMANY"},
        {&sbToolSubcategory, "sbToolSubcategory", "Insert Subcategory", "SUBCATEGORY"},
        {&sbToolTextArea, "sbToolTextArea", "Insert Text Area", "TEXTAREA"},
        {&sbGroupbox, "sbGroupbox", "Insert Groupbox", "GROUPBOX"},
    };
    // The tools get no handler, so Button marks each one pending. They are made checkable because
    // the group's exclusive choice applies only to checkable actions.
    for (const auto& tool : tools) {
        *tool.Field = Button(ToolBarDrawingTools, QString::fromLatin1(tool.Name),
                             QString::fromLatin1(tool.Hint), QString::fromLatin1(tool.Glyph));
        (*tool.Field)->setCheckable(true);
        DrawingTools->addAction(*tool.Field);
    }
    // An exclusive group starts with nothing checked, so the pointer is set as the first tool.
    // setChecked emits toggled but not triggered, so no command runs.
    sbToolPointer->setChecked(true);
    // Gives the button a drop-down in addition to its role as a tool. The menu remains a child of
    // the window.
    sbToolHighlight->setMenu(PopupHighlightRelatedObjects);

    ToolBarEdit = newBar(QStringLiteral("ToolBarEdit"), QStringLiteral("Edit"));
    sbCopy = Button(ToolBarEdit, QStringLiteral("sbCopy"), QStringLiteral("Copy"), QStringLiteral("COPY"),
                    &TFormMain::mnuCopyClick);
    sbPaste = Button(ToolBarEdit, QStringLiteral("sbPaste"), QStringLiteral("Paste"), QStringLiteral("PASTE"),
                     &TFormMain::mnuPasteClick);
    sbDelete =
        Button(ToolBarEdit, QStringLiteral("sbDelete"), QStringLiteral("Delete"), QStringLiteral("DELETE"));
    ToolBarEdit->addSeparator();
    sbAlign = Button(ToolBarEdit, QStringLiteral("sbAlign"), QStringLiteral("Align"), QStringLiteral("ALIGN"),
                     When(EditorCalls.ShowAlignDialog, &TFormMain::mnuAlignClick));
    ToolBarEdit->addSeparator();
    sbSearch =
        Button(ToolBarEdit, QStringLiteral("sbSearch"), QStringLiteral("Search"), QStringLiteral("SEARCH"),
               When(EditorCalls.ShowSearchAndReplace, &TFormMain::mnuSearchClick));

    ToolBarDatabase = newBar(QStringLiteral("ToolBarDatabase"), QStringLiteral("Database"));
    sbGenerateDatabase =
        Button(ToolBarDatabase, QStringLiteral("sbGenerateDatabase"), QStringLiteral("Generate Database"),
               QStringLiteral("GENERATE"), When(GenerateDatabaseCall, &TFormMain::mnuGenerateDatabaseClick));
    sbCheckModel =
        Button(ToolBarDatabase, QStringLiteral("sbCheckModel"), QStringLiteral("Check Model"),
               QStringLiteral("CHECK"), When(EditorCalls.CheckModel, &TFormMain::mnuCheckModelClick));

    ToolBarView = newBar(QStringLiteral("ToolBarView"), QStringLiteral("View"));
    // The box gets neither entries nor a connection in this method.
    cbDisplayLevel = new QComboBox(ToolBarView);
    cbDisplayLevel->setObjectName(QStringLiteral("cbDisplayLevel"));
    cbDisplayLevel->setToolTip(QStringLiteral("Display Level"));
    // Sizing to the items measures their texts on a timer; a batch run shows no list.
    if (!IsCommandLineBatchRun())
        cbDisplayLevel->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    // Done in a batch run as well, unlike adding the buttons, since the bar is called directly and
    // not through Button.
    ToolBarView->addWidget(cbDisplayLevel);
    // The four zoom buttons have no handlers, and neither have the entries of mnuZooming.
    sbZoomIn =
        Button(ToolBarView, QStringLiteral("sbZoomIn"), QStringLiteral("Zoom In"), QStringLiteral("ZOOMIN"));
    sbZoomOut = Button(ToolBarView, QStringLiteral("sbZoomOut"), QStringLiteral("Zoom Out"),
                       QStringLiteral("ZOOMOUT"));
    sbZoomTo100 = Button(ToolBarView, QStringLiteral("sbZoomTo100"), QStringLiteral("Zoom to 100%"),
                         QStringLiteral("ZOOM100"));
    sbFitToView = Button(ToolBarView, QStringLiteral("sbFitToView"), QStringLiteral("Fit to view"),
                         QStringLiteral("FITTOVIEW"));

    ToolBarHelp = newBar(QStringLiteral("ToolBarHelp"), QStringLiteral("Help"));
    sbHelp = Button(ToolBarHelp, QStringLiteral("sbHelp"), QStringLiteral("Help"), QStringLiteral("HELP"),
                    &TFormMain::sbHelpClick);

    // Takes every entry of mnuToolbars, so CreateMenus must have filled it. Without this flag the
    // entries could not show a tick at all.
    for (QAction* item : mnuToolbars->actions())
        item->setCheckable(true);
    // Pairs each toolbar entry of the View menu with its bar. A toolbar added to this method also
    // needs an entry in mnuToolbars and a row here, or that entry stays pending.
    const struct
    {
        QAction* Item;
        QToolBar* Bar;
    } toggles[] = {{mnuToolBarStandard, ToolBarStandard}, {mnuToolBarDrawingTools, ToolBarDrawingTools},
                   {mnuToolBarEdit, ToolBarEdit},         {mnuToolbarView, ToolBarView},
                   {mnuToolbarDatabase, ToolBarDatabase}, {mnuToolBarHelp, ToolBarHelp}};
    for (const auto& toggle : toggles) {
        // Item marked these entries pending because they had no handler at the time. They get a
        // real connection now, so they have to leave that set, or they would go on counting as
        // pending.
        m_Pending.remove(toggle.Item);
        // toggle is copied into the lambda, since the table it comes from is gone when this method
        // returns. The call goes straight to ToggleToolBar and not through RunCommand, unlike the
        // commands made by Item.
        connect(toggle.Item, &QAction::triggered, this,
                [this, toggle] { ToggleToolBar(toggle.Item, toggle.Bar); });
    }
}

// Builds the inside of the window: one column with the diagram bar on top and the diagram area
// below it, and then the status panels. The panels are created in every run, since commands write
// to them without a test, as ImportDatabase does with pProgressBarText.
void TFormMain::CreatePanels()
{
    pContainer1 = new QWidget(this);
    pContainer1->setObjectName(QStringLiteral("pContainer1"));
    // Passing the widget to the layout's constructor installs the layout, so no setLayout call is
    // needed. Margins and spacing are zero so that the bar and the diagram area touch each other
    // and the edges of the central area.
    auto* column = new QVBoxLayout(pContainer1);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // Two widgets make the bar: pDiagram2 fixes the height at 26 pixels, and pDiagram inside it
    // carries the colour and the button.
    pDiagram2 = new QWidget(pContainer1);
    pDiagram2->setObjectName(QStringLiteral("pDiagram2"));
    pDiagram2->setFixedHeight(26);
    pDiagram = new QWidget(pDiagram2);
    pDiagram->setObjectName(QStringLiteral("pDiagram"));
    // A plain child widget does not paint a background of its own; without this flag the Window
    // colour set below would not show.
    pDiagram->setAutoFillBackground(true);
    QPalette bar = pDiagram->palette();
    // darker(150) divides the brightness by 1.5, so (66, 136, 204) becomes about (44, 91, 136).
    // The button colour below is darker(130) of that, about (34, 70, 105).
    const QColor barColor = QColor(0x42, 0x88, 0xcc).darker(150);
    bar.setColor(QPalette::Window, barColor);
    bar.setColor(QPalette::WindowText, Qt::white);
    bar.setColor(QPalette::ButtonText, Qt::white);
    // The button's hover and pressed face is drawn in the button colour: it must stay dark under
    // the white caption.
    bar.setColor(QPalette::Button, barColor.darker(130));
    // The button made below is a child of pDiagram and takes over this palette, which is why the
    // button colours are set here and not on the button.
    pDiagram->setPalette(bar);
    auto* barLayout = new QHBoxLayout(pDiagram2);
    barLayout->setContentsMargins(0, 0, 0, 0);
    barLayout->addWidget(pDiagram);
    bDiagram = new QToolButton(pDiagram);
    bDiagram->setObjectName(QStringLiteral("bDiagram"));
    // Draws the button flat until the mouse is over it, so at rest the colour of the bar shows
    // around its caption.
    bDiagram->setAutoRaise(true);
    bDiagram->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // A tool button is not an action made by Item or Button, so its way through RunCommand is laid
    // by hand.
    connect(bDiagram, &QToolButton::clicked, this, [this] { RunCommand([this] { bDiagramClick(); }); });
    column->addWidget(pDiagram2);

    aqDockingDiagramWindow = new QWidget(pContainer1);
    aqDockingDiagramWindow->setObjectName(QStringLiteral("aqDockingDiagramWindow"));
    aqDockingDiagramWindow->setWindowTitle(QStringLiteral("Diagram window"));
    auto* diagramLayout = new QVBoxLayout(aqDockingDiagramWindow);
    diagramLayout->setContentsMargins(0, 0, 0, 0);
    // pContainer fills the diagram window through a layout without margins. The only thing placed
    // in it here is the loading text, centred.
    pContainer = new QWidget(aqDockingDiagramWindow);
    pContainer->setObjectName(QStringLiteral("pContainer"));
    auto* containerLayout = new QVBoxLayout(pContainer);
    containerLayout->setContentsMargins(0, 0, 0, 0);
    pContainerCaption = new QLabel(QStringLiteral("Loading...Please wait."), pContainer);
    pContainerCaption->setObjectName(QStringLiteral("pContainerCaption"));
    pContainerCaption->setAlignment(Qt::AlignCenter);
    containerLayout->addWidget(pContainerCaption);
    diagramLayout->addWidget(pContainer);
    // Stretch 1 gives the diagram window all the spare height, as the bar has a fixed height and
    // the spacer after it a stretch of 0. When the diagram window is hidden, the spacer takes up
    // the space instead.
    column->addWidget(aqDockingDiagramWindow, 1);
    // Without a project the diagram bar stays at the top.
    column->addStretch(0);
    // The main window takes ownership of its central widget and would delete an earlier one, so
    // this method is meant to run once per window.
    setCentralWidget(pContainer1);

    // A batch run makes no status bar, which measures its font when made; the panels stay, hidden,
    // for the texts the commands put on them.
    QWidget* panels = this;
    // From here on a null pStatus stands for a batch run: the panel lambda then hides its labels,
    // and the block at the end skips placing them. Code that uses pStatus elsewhere needs the same
    // test.
    pStatus = nullptr;
    if (!IsCommandLineBatchRun()) {
        pStatus = new QStatusBar(this);
        pStatus->setObjectName(QStringLiteral("pStatus"));
        pStatus->setSizeGripEnabled(false);
        setStatusBar(pStatus);
        // The labels become children of the status bar, or of the window itself in a batch run.
        panels = pStatus;
    }
    // A Width of 0 means no fixed width; of the four panels only Panel2 uses it.
    const auto panel = [this, panels](const QString& Name, int Width) {
        auto* label = new QLabel(panels);
        // In a batch run the label's parent is the window and no layout places it; hiding it
        // explicitly keeps it out of sight even if the window were shown.
        if (!pStatus)
            label->hide();
        label->setObjectName(Name);
        label->setFrameShape(QFrame::StyledPanel);
        label->setFrameShadow(QFrame::Sunken);
        if (Width > 0)
            label->setFixedWidth(Width);
        return label;
    };
    // The widths are fixed so that the panels do not move when their texts change.
    pDatabaseType = panel(QStringLiteral("pDatabaseType"), 206);
    pZoomPercentage = panel(QStringLiteral("pZoomPercentage"), 59);
    pZoomPercentage->setAlignment(Qt::AlignCenter);
    Panel2 = panel(QStringLiteral("Panel2"), 0);
    pProgressBarText = panel(QStringLiteral("pProgressBarText"), 184);
    if (pStatus) {
        pStatus->addWidget(pDatabaseType);
        pStatus->addWidget(pZoomPercentage);
        // Panel2 has stretch 1 and so takes the width left beside the three fixed panels, which
        // add up to 206 + 59 + 184 = 449 pixels.
        pStatus->addWidget(Panel2, 1);
        // A permanent widget sits at the right end and is not covered by a temporary status bar
        // message, unlike the three added before it.
        pStatus->addPermanentWidget(pProgressBarText);
    }
}
