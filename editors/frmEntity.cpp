/*
 * Edits one entity with its attributes, indexes, triggers and table constraints in a modal form
 * that works on the model's own objects and can take the changes back. EditEntity sets the public
 * fields and runs the form; FormShow, SwitchToEntity and LoadEntity then fill the controls, open
 * an undo action and keep an image of the entity for comparison. The general fields stay in their
 * controls until WriteGeneralFields, while grids, memos and property editors write into the
 * children at once. OK and a move to another entity pass through ValidateAndStore, Cancel through
 * the second half of FormCloseQuery. The flag m_Loading and the four Current pointers decide
 * whether, and into which child, a changed control writes.
 */
#include "editors/frmEntity.h"

#include "editors/zAttributesSelector.h"

#include "app/zUndo.h"
#include "foundation/frmMemoDialog.h"
#include "foundation/frmSelectFromStringList.h"
#include "foundation/zCodePanel.h"
#include "foundation/zDialogs.h"
#include "foundation/zFormUtils.h"
#include "foundation/zErrors.h"
#include "foundation/zGlyphs.h"
#include "foundation/zGrid.h"
#include "foundation/zGraphicUtilsWidgets.h"
#include "foundation/zHelpRouter.h"
#include "foundation/zPropertiesEditor.h"
#include "foundation/zStringUtils.h"
#include "model/zAttribute.h"
#include "model/zCodeObjects.h"
#include "model/zConstraint.h"
#include "model/zDataDictionary.h"
#include "model/zDatabaseSettings.h"
#include "diagram/zDiagram.h"
#include "model/zDomain.h"
#include "model/zEntity.h"
#include "model/zIndex.h"
#include "model/zSLDatatypes.h"
#include "model/zSequence.h"
#include "projects/zProject.h"
#include "projects/zProjectSettings.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFormLayout>
#include <QHeaderView>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QTabBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>
#include <type_traits>

using namespace Qt::StringLiterals;

namespace {

QPlainTextEdit* NewMemo(QWidget* Parent, const QString& Name, int Height = 0)
{
    auto* memo = new QPlainTextEdit(Parent);
    memo->setObjectName(Name);
    // A height of 0 leaves the memo to its layout, as on the pages that a memo fills alone.
    if (Height > 0)
        memo->setFixedHeight(Height);
    return memo;
}

// Empty when no project is active. The result is used as the items of template combo boxes and as
// the first template of a new constraint.
QString NameTemplate(const QString& Name)
{
    TCRVProject* project = GetActiveProject();
    return project ? project->GetNameTemplates().GetValue(Name) : QString();
}

// A sub-page of Pages filled by a caption panel, which gets a layout for its content.
TCaptionPanel* NewCaptionPage(QTabWidget* Pages, const QString& Caption, const QString& PageName,
                              const QString& PanelName, QWidget*& Page)
{
    // The page is handed out beside the returned panel because callers need both: the page is
    // compared with currentWidget() or has its tab hidden, the panel takes the content and shows a
    // caption when there is nothing to edit.
    Page = new QWidget(Pages);
    Page->setObjectName(PageName);
    auto* layout = new QVBoxLayout(Page);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* panel = new TCaptionPanel(Page);
    panel->setObjectName(PanelName);
    auto* content = new QVBoxLayout(panel);
    content->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(panel);
    Pages->addTab(Page, Caption);
    return panel;
}

// A sub-page whose caption panel holds one memo.
QPlainTextEdit* NewMemoSubPage(QTabWidget* Pages, const QString& Caption, const QString& PageName,
                               const QString& PanelName, const QString& MemoName, QWidget*& Page,
                               TCaptionPanel*& Panel)
{
    Panel = NewCaptionPage(Pages, Caption, PageName, PanelName, Page);
    QPlainTextEdit* memo = NewMemo(Panel, MemoName);
    Panel->layout()->addWidget(memo);
    return memo;
}

// A page of the entity's children: their grid, with room for its buttons at the right, above
// the properties area of a caption line and the sub-page control.
struct TChildPage
{
    QWidget* Page;
    TCRVGrid* Grid;
    QWidget* Panel;
    // Handed out so that the attributes page can place its package label in the same line as the
    // caption.
    QHBoxLayout* Header;
    QTabWidget* SubPages;
};

TChildPage NewChildPage(QTabWidget* Pages, const QString& Caption, const QString& PageName,
                        const QString& GridName, const QString& PanelName, const QString& CaptionName,
                        const QString& SubPagesName)
{
    TChildPage result{};
    result.Page = new QWidget(Pages);
    result.Page->setObjectName(PageName);
    auto* layout = new QVBoxLayout(result.Page);
    auto* host = new QWidget(result.Page);
    auto* row = new QHBoxLayout(host);
    row->setContentsMargins(0, 0, 0, 0);
    result.Grid = new TCRVGrid(host);
    result.Grid->setObjectName(GridName);
    row->addWidget(result.Grid, 1);
    row->addSpacing(25);
    // The stretch gives all spare height to the grid; the properties panel below gets a fixed
    // height from the method that builds the page.
    layout->addWidget(host, 1);

    result.Panel = new QWidget(result.Page);
    result.Panel->setObjectName(PanelName);
    auto* area = new QVBoxLayout(result.Panel);
    area->setContentsMargins(0, 0, 0, 0);
    area->setSpacing(2);
    // Created without a parent; addLayout() below gives it to the panel's layout, so nobody has to
    // delete it.
    result.Header = new QHBoxLayout;
    auto* caption = new QLabel(u"Properties"_s, result.Panel);
    caption->setObjectName(CaptionName);
    QFont bold = caption->font();
    bold.setBold(true);
    caption->setFont(bold);
    result.Header->addWidget(caption, 1);
    area->addLayout(result.Header);
    result.SubPages = new QTabWidget(result.Panel);
    result.SubPages->setObjectName(SubPagesName);
    area->addWidget(result.SubPages, 1);
    layout->addWidget(result.Panel);
    Pages->addTab(result.Page, Caption);
    return result;
}

// A column is never narrower than its caption.
void FitColumnsToCaptions(TCRVGrid* Grid)
{
    QHeaderView* header = Grid->header();
    for (int i = 0; i < header->count(); ++i)
        Grid->setColumnWidth(i, qMax(Grid->columnWidth(i), header->sectionSizeHint(i)));
}

// A panel shows Empty and hides its content while there is no child to show.
void ShowPane(TCaptionPanel* Panel, bool HasChild, const QString& Empty)
{
    // Only direct children are switched, and all of them. A caller that wants one of them hidden
    // for another reason has to hide it after this call, as ConstraintGridFocusChanged does with
    // its two editors.
    Panel->SetCaption(HasChild ? QString() : Empty);
    const QList<QWidget*> children = Panel->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    for (QWidget* child : children)
        child->setVisible(HasChild);
}

// The memo writes its text into Field of the current child while the form is not loading it.
template <class T, class F>
void StoreOnChange(QObject* Context, QPlainTextEdit* Memo, T* const& Current, F Field, const bool& Loading)
{
    // Current and Loading are captured by reference, so one connection serves whichever child is
    // current when the text changes. Both must therefore be members that live as long as the
    // connection, which ends with Context. Without a current child the text is dropped.
    QObject::connect(Memo, &QPlainTextEdit::textChanged, Context, [Memo, &Current, Field, &Loading] {
        if (!Loading && Current)
            Current->*Field = Memo->toPlainText();
    });
}

// An empty hint for Insert, Up or Down leaves the hint of that button as it is; the hints for Add
// and Delete are set unconditionally.
void SetGridButtons(TCRVGrid* Grid, quint8 Buttons, const QString& Add, const QString& Insert,
                    const QString& Delete, const QString& Up, const QString& Down)
{
    Grid->SetVisibleButtons(Buttons);
    Grid->SetAddButtonHint(Add);
    if (!Insert.isEmpty())
        Grid->SetInsertButtonHint(Insert);
    Grid->SetDeleteButtonHint(Delete);
    if (!Up.isEmpty())
        Grid->SetMoveUpButtonHint(Up);
    if (!Down.isEmpty())
        Grid->SetMoveDownButtonHint(Down);
}

// AddButton and AddItem stand for the same command, so the click handlers accept either as the
// sender. The next two functions do this for inserting and deleting.
bool IsAddButton(const TCRVGrid* Grid, QObject* Button)
{
    return Button == Grid->AddButton || Button == Grid->AddItem;
}
bool IsInsertButton(const TCRVGrid* Grid, QObject* Button)
{
    return Button == Grid->InsertButton || Button == Grid->InsertItem;
}
bool IsDeleteButton(const TCRVGrid* Grid, QObject* Button)
{
    return Button == Grid->DeleteButton || Button == Grid->DeleteItem;
}

const QString NoAttribute = u"No attribute selected."_s;
const QString NoIndex = u"No index selected."_s;
const QString NoTrigger = u"No trigger selected."_s;
const QString NoConstraint = u"No table constraint selected."_s;

} // namespace

// Builds the pages from the settings of the active data dictionary and then hides what the target
// does not support. No entity is loaded here: the caller sets Entity and the other public fields
// after construction, and FormShow picks them up when the form opens.
TFormEntity::TFormEntity(QWidget* Owner) : TFormObjectEditor(Owner)
{
    setObjectName(u"FormEntity"_s);
    Position = poMainFormCenter;
    resize(760, 620);
    // Refers to the columns of the current index so that IndexColumnGrid can show them; the
    // columns themselves stay with their index. It has to be filled again whenever the index or
    // its columns change.
    m_IndexColumns = std::make_unique<TCRVNamedObjectsList>(false);
    auto* body = static_cast<QBoxLayout*>(Panel1->layout());

    auto* bar = new QHBoxLayout;
    sbNewEntity = NewSpeedButton(Panel1, u"sbNewEntity"_s, u"New"_s, u"New entity (CTRL-E)"_s);
    cbEntities = new QComboBox(Panel1);
    cbEntities->setObjectName(u"cbEntities"_s);
    cbEntities->setEditable(true);
    // Text typed into the box never becomes an item, so the list keeps to the entities of the
    // model.
    cbEntities->setInsertPolicy(QComboBox::NoInsert);
    // The built-in completer is switched off because cbEntitiesKeyUp completes the typed text
    // itself, and the two would work against each other.
    cbEntities->setCompleter(nullptr);
    sbPreviousEntity = NewSpeedButton(Panel1, u"sbPreviousEntity"_s, u"<"_s, u"Previous entity (Alt-Left)"_s);
    sbNextEntity = NewSpeedButton(Panel1, u"sbNextEntity"_s, u">"_s, u"Next entity (Alt-Right)"_s);
    bar->addWidget(sbNewEntity);
    bar->addWidget(cbEntities, 1);
    bar->addWidget(sbPreviousEntity);
    bar->addWidget(sbNextEntity);
    body->addLayout(bar);

    PageControl = new QTabWidget(Panel1);
    PageControl->setObjectName(u"PageControl"_s);
    body->addWidget(PageControl, 1);

    // General
    tsGeneral = new QWidget(PageControl);
    tsGeneral->setObjectName(u"tsGeneral"_s);
    auto* generalPage = new QVBoxLayout(tsGeneral);
    pGeneral = new QWidget(tsGeneral);
    pGeneral->setObjectName(u"pGeneral"_s);
    generalPage->addWidget(pGeneral);
    generalPage->addStretch(1);
    auto* general = new QFormLayout(pGeneral);
    general->setContentsMargins(0, 0, 0, 0);
    const auto label = [this](const QString& Caption) {
        auto* l = new QLabel(Caption, pGeneral);
        l->setMinimumWidth(120);
        m_GeneralLabels << l;
        return l;
    };
    auto* nameRow = new QHBoxLayout;
    eEntityName = new QLineEdit(pGeneral);
    eEntityName->setObjectName(u"eEntityName"_s);
    cbSchemaName = new QComboBox(pGeneral);
    cbSchemaName->setObjectName(u"cbSchemaName"_s);
    cbSchemaName->setEditable(true);
    cbSchemaName->setInsertPolicy(QComboBox::NoInsert);
    cbSchemaName->setMinimumWidth(120);
    nameRow->addWidget(eEntityName, 1);
    nameRow->addWidget(cbSchemaName);
    general->addRow(label(u"Entity name:"_s), nameRow);
    eAbbreviation = new QLineEdit(pGeneral);
    eAbbreviation->setObjectName(u"eAbbreviation"_s);
    general->addRow(label(u"Abbreviation:"_s), eAbbreviation);
    cbPKClustering = new QComboBox(pGeneral);
    cbPKClustering->setObjectName(u"cbPKClustering"_s);
    general->addRow(label(u"PK clustering:"_s), cbPKClustering);
    cbPrimaryKeyConstraintName = new QComboBox(pGeneral);
    cbPrimaryKeyConstraintName->setObjectName(u"cbPrimaryKeyConstraintName"_s);
    cbPrimaryKeyConstraintName->setEditable(true);
    cbPrimaryKeyConstraintName->setInsertPolicy(QComboBox::NoInsert);
    general->addRow(label(u"PK constraint name:"_s), cbPrimaryKeyConstraintName);
    memPKConstraintOptions = NewMemo(pGeneral, u"memPKConstraintOptions"_s, 60);
    general->addRow(label(u"PK constraint options:"_s), memPKConstraintOptions);
    memTableOptions = NewMemo(pGeneral, u"memTableOptions"_s, 60);
    general->addRow(label(u"Table options:"_s), memTableOptions);
    PageControl->addTab(tsGeneral, u"&General"_s);

    // Each of these methods adds its page as it runs, so the order of the calls is the order of
    // the tabs. FirstPage counts in this order: general is 0, attributes 1, indexes 2, triggers 3,
    // table constraints 4 and table scripts 5. Hidden tabs keep their number.
    BuildAttributesPage();
    BuildIndexesPage();
    BuildTriggersPage();
    BuildConstraintsPage();

    // Table scripts
    tsTableScripts = new QWidget(PageControl);
    tsTableScripts->setObjectName(u"tsTableScripts"_s);
    auto* scripts = new QVBoxLayout(tsTableScripts);
    TabSetTableScripts = new QTabWidget(tsTableScripts);
    TabSetTableScripts->setObjectName(u"TabSetTableScripts"_s);
    BeginScriptPanel = new TCodePanel(TabSetTableScripts);
    BeginScriptPanel->setObjectName(u"BeginScriptPanel"_s);
    EndScriptPanel = new TCodePanel(TabSetTableScripts);
    EndScriptPanel->setObjectName(u"EndScriptPanel"_s);
    TabSetTableScripts->addTab(BeginScriptPanel, u"Begin"_s);
    TabSetTableScripts->addTab(EndScriptPanel, u"End"_s);
    scripts->addWidget(TabSetTableScripts);
    PageControl->addTab(tsTableScripts, u"Ta&ble scripts"_s);

    memDescription =
        NewMemoPage(PageControl, u"&Description"_s, u"tsDescription"_s, u"memDescription"_s, tsDescription);
    memNote = NewMemoPage(PageControl, u"&Note"_s, u"tsNoteComment"_s, u"memNote"_s, tsNoteComment);

    tsPreviewSQL = new QWidget(PageControl);
    tsPreviewSQL->setObjectName(u"tsPreviewSQL"_s);
    auto* preview = new QVBoxLayout(tsPreviewSQL);
    preview->setContentsMargins(4, 4, 4, 4);
    PreviewPanel = new TCodePanel(tsPreviewSQL);
    PreviewPanel->setObjectName(u"PreviewPanel"_s);
    preview->addWidget(PreviewPanel);
    PageControl->addTab(tsPreviewSQL, u"Preview SQL"_s);

    memToDo = NewMemoPage(PageControl, u"&To do"_s, u"tsToDo"_s, u"memToDo"_s, tsToDo);

    // Hiding a tab leaves its page and controls in place, so the other methods can fill them
    // without asking whether they are visible. Without settings every tab stays visible.
    if (TCRVDatabaseSettings* s = Settings()) {
        const auto showTab = [](QTabWidget* Pages, QWidget* Page, bool Visible) {
            Pages->setTabVisible(Pages->indexOf(Page), Visible);
        };
        showTab(PageControl, tsDescription, s->enabletablecomments);
        showTab(PageControl, tsTableScripts, s->enablebeginendtablescripts);
        showTab(PageControl, tsTriggers, s->enabletriggers);
        showTab(PageControl, tsTableConstraints, s->enabletableconstraints);
        showTab(AttrPageControl, tsAttrOptions, s->enableattributeoptions);
        showTab(AttrPageControl, tsAttrConstraintOptions,
                s->enablenotnullconstraintoptions || s->enablecheckcolumnconstraintoptions ||
                    s->enabledefaultconstraintoptions);
        showTab(AttrPageControl, tsAttrAdvanced, s->simulateautonumber != 0);
        showTab(IdxPageControl, tsIdxOptions, s->enableindexoptions);
        showTab(TCPageControl, tsTCConstraintOptions,
                s->enablechecktableconstraintoptions || s->enableuniqueconstraintoptions);
    }
    // Has to follow the hiding of tabs above, because only visible sub-pages are counted.
    NumberSubPages();
    ArrangeGeneralPage();
    // Wide enough for every page's tab.
    resize(qMax(width(), PageControl->tabBar()->sizeHint().width() + 40), height());

    const auto action = [this](const QString& Name, const QKeySequence& Keys,
                               const std::function<void()>& Run) {
        auto* a = new QAction(this);
        a->setObjectName(Name);
        a->setShortcut(Keys);
        a->setShortcutContext(Qt::WindowShortcut);
        // Run is called inside HandleEventErrors, so an ECRVError such as those thrown by
        // ValidateAndStore or NewEntity is raised there and not directly in a Qt signal.
        connect(a, &QAction::triggered, this, [Run] { HandleEventErrors(Run); });
        addAction(a);
        return a;
    };
    ActionAdd =
        action(u"ActionAdd"_s, QKeySequence(Qt::CTRL | Qt::Key_Insert), [this] { ActionAddExecute(); });
    ActionDelete =
        action(u"ActionDelete"_s, QKeySequence(Qt::CTRL | Qt::Key_Delete), [this] { ActionDeleteExecute(); });
    // The shortcut respects the state of the button, which FormShow disables when there is no
    // project or no diagram to place an entity on.
    ActionNewEntity = action(u"ActionNewEntity"_s, QKeySequence(Qt::CTRL | Qt::Key_E), [this] {
        if (sbNewEntity->isEnabled())
            NewEntity();
    });
    ActionNextEntity =
        action(u"ActionNextEntity"_s, QKeySequence(Qt::ALT | Qt::Key_Right), [this] { sbNextEntityClick(); });
    ActionPreviousEntity = action(u"ActionPreviousEntity"_s, QKeySequence(Qt::ALT | Qt::Key_Left),
                                  [this] { sbPreviousEntityClick(); });

    connect(PageControl, &QTabWidget::currentChanged, this,
            [this] { HandleEventErrors([this] { PageControlChange(); }); });
    // The Begin page has index 0, so every other index selects the End panel.
    connect(TabSetTableScripts, &QTabWidget::currentChanged, this,
            [this](int Index) { (Index == 0 ? BeginScriptPanel : EndScriptPanel)->SetFocus(); });
    connect(cbEntities, &QComboBox::activated, this,
            [this] { HandleEventErrors([this] { cbEntitiesClick(); }); });
    connect(sbPreviousEntity, &QToolButton::clicked, this,
            [this] { HandleEventErrors([this] { sbPreviousEntityClick(); }); });
    connect(sbNextEntity, &QToolButton::clicked, this,
            [this] { HandleEventErrors([this] { sbNextEntityClick(); }); });
    connect(sbNewEntity, &QToolButton::clicked, this, [this] { HandleEventErrors([this] { NewEntity(); }); });
    connect(bHelp, &QPushButton::clicked, this, [] { ShowHelpTopic(u"Settingentityproperties"_s); });
    // The trigger code is stored when the focus leaves its panel.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget* Old, QWidget* Now) {
        if (Old && TriggerCodePanel->isAncestorOf(Old) && !(Now && TriggerCodePanel->isAncestorOf(Now)))
            TriggerCodeExit();
    });
    // While the entity box or a child grid has the focus, Enter does not close the dialog.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* Now) {
        // When the focus goes to another window, such as a dialog opened from here, or to none at
        // all, the default button keeps its state.
        if (!Now || Now->window() != this)
            return;
        bool keep = Now == cbEntities || cbEntities->isAncestorOf(Now);
        for (TCRVGrid* grid : {AttributeGrid, IndexGrid, TriggerGrid, ConstraintGrid})
            keep = keep || Now == grid || grid->isAncestorOf(Now);
        bOK->setDefault(!keep);
    });
    // The filter is needed on both objects: eventFilter looks for presses of Enter on the box and
    // for released keys on its line edit.
    cbEntities->installEventFilter(this);
    cbEntities->lineEdit()->installEventFilter(this);
    ApplyCodeEditorSettings();
    // A settings change in one of the four panels is applied to all of them, so they keep the same
    // appearance.
    for (TCodePanel* panel : {BeginScriptPanel, EndScriptPanel, TriggerCodePanel, PreviewPanel})
        panel->OnSettingsChanged = [this](QObject*) { ApplyCodeEditorSettings(); };
    OnShow = [this] { FormShow(); };
}

// Builds the attribute grid, its sub-pages and three property editors. The lists of data types,
// domains and sequences are gathered once, here, and are not refreshed while the form is open.
void TFormEntity::BuildAttributesPage()
{
    const TChildPage page = NewChildPage(PageControl, u"Att&ributes"_s, u"tsAttributes"_s, u"AttributeGrid"_s,
                                         u"pAttributeProperties"_s, u"Panel6"_s, u"AttrPageControl"_s);
    tsAttributes = page.Page;
    AttributeGrid = page.Grid;
    pAttributeProperties = page.Panel;
    AttrPageControl = page.SubPages;
    pPackageCaption = new QLabel(pAttributeProperties);
    pPackageCaption->setObjectName(u"pPackageCaption"_s);
    pPackageCaption->hide();
    page.Header->addWidget(pPackageCaption);

    pAttrGeneral =
        NewCaptionPage(AttrPageControl, u"General"_s, u"tsAttrGeneral"_s, u"pAttrGeneral"_s, tsAttrGeneral);
    memAttrOptions = NewMemoSubPage(AttrPageControl, u"Attribute options"_s, u"tsAttrOptions"_s,
                                    u"pAttrOptions"_s, u"memAttrOptions"_s, tsAttrOptions, pAttrOptions);
    pAttrConstraintOptions =
        NewCaptionPage(AttrPageControl, u"Constraint options"_s, u"tsAttrConstraintOptions"_s,
                       u"pAttrConstraintOptions"_s, tsAttrConstraintOptions);
    pAttrAdvanced = NewCaptionPage(AttrPageControl, u"Advanced"_s, u"tsAttrAdvanced"_s, u"pAttrAdvanced"_s,
                                   tsAttrAdvanced);
    memAttrNote = NewMemoSubPage(AttrPageControl, u"Note"_s, u"tsAttrNote"_s, u"pAttrNote"_s,
                                 u"memAttrNote"_s, tsAttrNote, pAttrNote);
    memAttrToDo = NewMemoSubPage(AttrPageControl, u"To do"_s, u"tsAttrToDo"_s, u"pAttrToDo"_s,
                                 u"memAttrToDo"_s, tsAttrToDo, pAttrToDo);

    TCRVDatabaseSettings* settings = Settings();
    TCRVDataDictionary* model = GetActiveDataDictionary();
    const TSLDatatypes* types = model ? model->DataTypes.get() : nullptr;
    QString typeItems;
    if (types)
        typeItems = types->GetListNamesText(false);
    // Domains follow the data types in the same list, marked by a leading "@" and sorted without
    // regard to case. With the domains Zip and Email the list ends in ",@Email,@Zip".
    if (model) {
        QList<TCRVDomain*> domains;
        model->GetDomains(domains);
        QStringList names;
        for (TCRVDomain* d : domains)
            names << d->GetName();
        names.sort(Qt::CaseInsensitive);
        for (const QString& n : names)
            typeItems += u",@"_s + n;
    }
    AttributeGrid->AddColumn(u"Key"_s, u"Key"_s, 40, TCRVGrid::ckReadOnly, QString(), QString());
    AttributeGrid->AddColumn(u"Attribute name"_s, u"ObjectName"_s, 140, TCRVGrid::ckText, QString(),
                             QString());
    AttributeGrid->AddColumn(u"Data type"_s, u"DataType"_s, 140, TCRVGrid::ckPickList, typeItems, QString());
    AttributeGrid->AddColumn(u"Length"_s, u"Length"_s, 40, TCRVGrid::ckText, QString(), QString());
    AttributeGrid->AddColumn(u"Precision"_s, u"Precision"_s, 40, TCRVGrid::ckInteger, QString(), QString());
    AttributeGrid->AddColumn(u"PK"_s, u"PrimaryKey"_s, 50, TCRVGrid::ckCheckBox, QString(), QString());
    AttributeGrid->AddColumn(u"Not null"_s, u"NotNull"_s, 50, TCRVGrid::ckCheckBox, QString(), QString());
    // The column appears only where the target supports column comments; it is captioned
    // Description but edits the property Comment.
    if (settings && settings->enablecolumncomments)
        AttributeGrid->AddColumn(u"Description"_s, u"Comment"_s, 100, TCRVGrid::ckTextDialog, QString(),
                                 QString());
    SetGridButtons(AttributeGrid,
                   TCRVGrid::gbUp | TCRVGrid::gbDown | TCRVGrid::gbAdd | TCRVGrid::gbInsert |
                       TCRVGrid::gbDelete | TCRVGrid::gbDuplicate,
                   u"Add attribute (CTRL-Insert)"_s, u"Insert attribute"_s, u"Delete attribute (CTRL-Del)"_s,
                   u"Move attribute upwards"_s, u"Move attribute downwards"_s);
    AttributeGrid->SetDuplicateButtonHint(u"Duplicate attribute"_s);
    BindChildGrid(
        AttributeGrid, u"grids\\attributes"_s, [this](QObject* B) { AttributeButtonClick(B); },
        [this] { AttributeGridFocusChanged(); });
    // The insert command stays among the grid's commands through gbInsert; only its button is
    // hidden. AttributeButtonClick still accepts InsertItem as the sender.
    if (AttributeGrid->InsertButton)
        AttributeGrid->InsertButton->hide();
    // A value typed into the grid can change what the property editors have to show, a new data
    // type for instance, so the panes are read again.
    AttributeGrid->OnValueChanged = [this](QObject*) { AttributeGridFocusChanged(); };

    // The general editor: the constraint rows move into the first column when no data type of the
    // target has any of the twelve parameters of the first one.
    const int twelve[] = {dcItems,      dcExpression, dcCharacterSet, dcCollation,
                          dcZeroFill,   dcUnsigned,   dcSeed,         dcIncrement,
                          dcAutoNumber, dcSubType,    dcSegmentSize,  dcDataTypeOptions};
    // The count is used twice: it selects the column of the constraint rows, and further down it
    // sets the height of the properties panel. Without data types it stays 0.
    int supported = 0;
    for (int capability : twelve)
        if (types && types->AllCapabilities().Contains(capability))
            ++supported;
    const int c = supported > 0 ? 2 : 1;
    const QString yesNo = u"Yes,No"_s;
    AttrGeneralEditor = new TPropertiesEditor(pAttrGeneral);
    AttrGeneralEditor->setObjectName(u"AttrGeneralEditor"_s);
    pAttrGeneral->layout()->addWidget(AttrGeneralEditor);
    // Column and Row give the cell, Property the name under which the model knows the value, and
    // Items the choices of a list. Caption and Property may differ: the row shown as Autoincrement
    // edits Autonumber, the property that ValidateAndStore counts.
    const struct
    {
        int Column, Row;
        const char16_t* Property;
        const char16_t* Caption;
        quint8 Kind;
        QString Items;
    } general[] = {
        {1, 1, u"Items", u"Items", TPropertiesEditor::ekEdit, {}},
        {1, 2, u"Expression", u"Expression", TPropertiesEditor::ekEdit, {}},
        {1, 3, u"Characterset", u"Characterset", TPropertiesEditor::ekEdit, {}},
        {1, 4, u"Subtype", u"Subtype", TPropertiesEditor::ekEdit, {}},
        {1, 5, u"SegmentSize", u"Segment size", TPropertiesEditor::ekEdit, {}},
        {1, 6, u"Zerofill", u"Zerofill", TPropertiesEditor::ekPickList, yesNo},
        {1, 7, u"Unsigned", u"Unsigned", TPropertiesEditor::ekPickList, yesNo},
        {1, 8, u"Autonumber", u"Autoincrement", TPropertiesEditor::ekPickList, yesNo},
        {1, 9, u"Seed", u"Seed", TPropertiesEditor::ekEdit, {}},
        {1, 9, u"Increment", u"Increment", TPropertiesEditor::ekEdit, {}},
        {1, 10, u"DTOptions", u"Extra options", TPropertiesEditor::ekEdit, {}},
        {c, 1, u"Collation", u"Collation", TPropertiesEditor::ekEdit, {}},
        {c, 1, u"Collate", u"Collate", TPropertiesEditor::ekEdit, {}},
        {c, 2, u"NotNullConstraintNameTemplate", u"Not null con. name", TPropertiesEditor::ekCombo,
         NameTemplate(u"NOTNULLCONNAMETEMPLATE"_s)},
        {c, 3, u"CheckConstraint", u"Check constraint", TPropertiesEditor::ekButtonEdit, {}},
        {c, 4, u"CheckConstraintNameTemplate", u"Check con. name", TPropertiesEditor::ekCombo,
         NameTemplate(u"CCONNAMETEMPLATE"_s)},
        {c, 5, u"DefaultValue", u"Default value", TPropertiesEditor::ekEdit, {}},
        {c, 6, u"DefaultConstraintNameTemplate", u"Default con. name", TPropertiesEditor::ekCombo,
         NameTemplate(u"DEFAULTCONNAMETEMPLATE"_s)},
        {c, 7, u"ArrayOptions", u"Array options", TPropertiesEditor::ekEdit, {}},
    };
    for (const auto& row : general)
        AttrGeneralEditor->AddEditItem(row.Column, row.Row, 0, QString::fromUtf16(row.Caption),
                                       QString::fromUtf16(row.Property), row.Kind, row.Items);

    // The list begins with an empty entry, which lets an attribute be set back to no sequence. Two
    // sequences named SeqA and SeqB give the items ",SeqA,SeqB".
    QStringList sequences{QString()};
    if (model) {
        QList<TCRVSequence*> list;
        model->GetSequences(list);
        for (TCRVSequence* sequence : list)
            sequences << sequence->GetName();
    }
    AttrAdvancedEditor = new TPropertiesEditor(pAttrAdvanced);
    AttrAdvancedEditor->setObjectName(u"AttrAdvancedEditor"_s);
    pAttrAdvanced->layout()->addWidget(AttrAdvancedEditor);
    AttrAdvancedEditor->AddEditItem(1, 1, 0, u"Apply sequence on attribute"_s, u"AttributeSequence"_s,
                                    TPropertiesEditor::ekPickList, sequences.join(u','));
    AttrAdvancedEditor->AddEditItem(1, 2, 0, u"AutoNumberTrigger"_s, u"AutoNumberTrigger"_s,
                                    TPropertiesEditor::ekPickList, yesNo);

    AttrConstraintOptionsEditor = new TPropertiesEditor(pAttrConstraintOptions);
    AttrConstraintOptionsEditor->setObjectName(u"AttrConstraintOptionsEditor"_s);
    pAttrConstraintOptions->layout()->addWidget(AttrConstraintOptionsEditor);
    AttrConstraintOptionsEditor->AddEditItem(1, 1, 0, u"Not null constraint option(s)"_s,
                                             u"notnullconstraintoptions"_s, TPropertiesEditor::ekEdit,
                                             QString());
    AttrConstraintOptionsEditor->AddEditItem(1, 2, 0, u"Check constraint option(s)"_s,
                                             u"checkconstraintoptions"_s, TPropertiesEditor::ekEdit,
                                             QString());
    AttrConstraintOptionsEditor->AddEditItem(1, 3, 0, u"Default constraint option(s)"_s,
                                             u"defaultconstraintoptions"_s, TPropertiesEditor::ekEdit,
                                             QString());

    for (TPropertiesEditor* editor : {AttrGeneralEditor, AttrAdvancedEditor, AttrConstraintOptionsEditor}) {
        editor->OnBeforeChange = [this](QObject*, TCRVNamedObject* Obj, const QString& Property,
                                        const QString& Value) {
            AttributeBeforeSetValue(Obj, Property, Value);
        };
        // The editors change properties that the grid shows as well, so the object's row is
        // repainted. An object without a row needs nothing.
        editor->OnAfterChange = [this](QObject*, TCRVNamedObject* Obj, const QString&, const QString&) {
            if (TCRVGridRow* row = AttributeGrid->FindNodeOfObject(Obj))
                AttributeGrid->RepaintRow(row);
        };
    }
    // The new text is checked in the same way as a value typed into the editor, and before it is
    // set, so an exception from the check leaves the property as it was. The property is set here
    // directly, past the editor, which therefore has to read its values again.
    AttrGeneralEditor->OnButtonClick = [this](QObject*, const QString& Property, const QString&,
                                              TCRVNamedObject* Obj) {
        if (!Obj)
            return;
        QString text;
        EditTextInMemoDialog(Obj->GetPropertyValue(Property), text);
        AttributeBeforeSetValue(Obj, Property, text);
        Obj->SetPropertyValue(Property, text);
        AttrGeneralEditor->ReadValues();
    };

    // The height leaves room for every parameter the target has.
    const int rows = supported < 6 ? 160 : (supported + 1) * 24 + 16;
    // The part for the rows is 160 pixels when fewer than six of the twelve parameters are
    // supported. From six on it is one row of 24 pixels for each and one more, plus 16: six give 7
    // * 24 + 16 = 184, twelve give 328.
    pAttributeProperties->setFixedHeight(20 + AttrPageControl->tabBar()->sizeHint().height() + 4 + rows);

    StoreOnChange(this, memAttrOptions, CurrentAttribute, &TCRVAttribute::AttributeOptions, m_Loading);
    StoreOnChange(this, memAttrNote, CurrentAttribute, &TCRVAttribute::Note, m_Loading);
    StoreOnChange(this, memAttrToDo, CurrentAttribute, &TCRVAttribute::ToDo, m_Loading);
    connect(AttrPageControl, &QTabWidget::currentChanged, this, [this] { AttrPageControlChange(); });
}

void TFormEntity::BuildIndexesPage()
{
    TCRVDatabaseSettings* s = Settings();
    // Takes a pointer to a member, so one helper reads each of the code lists. Without settings
    // the list is empty, and the page is built as for a target that has no such codes.
    const auto codes = [s](TCRVCodeList TCRVDatabaseSettings::*List) {
        return s ? (s->*List).Codes : QStringList();
    };
    const TChildPage page = NewChildPage(PageControl, u"&Indexes"_s, u"tsIndexes"_s, u"IndexGrid"_s,
                                         u"Panel3"_s, u"Panel7"_s, u"IdxPageControl"_s);
    tsIndexes = page.Page;
    IndexGrid = page.Grid;
    IdxPageControl = page.SubPages;
    page.Panel->setFixedHeight(220);

    IndexGrid->AddColumn(u"Name/template"_s, u"NameTemplate"_s, 220, TCRVGrid::ckCombo,
                         NameTemplate(u"INDEXNAMETEMPLATE"_s), QString());
    IndexGrid->AddColumn(u"Index name"_s, u"IndexName"_s, 240, TCRVGrid::ckText, QString(), QString());
    IndexGrid->AddColumn(u"Type"_s, u"IndexType"_s, 120, TCRVGrid::ckPickList,
                         codes(&TCRVDatabaseSettings::idxtypecodes).join(u','), QString());
    SetGridButtons(IndexGrid, TCRVGrid::gbUp | TCRVGrid::gbDown | TCRVGrid::gbAdd | TCRVGrid::gbDelete,
                   u"Add index (CTRL-Insert)"_s, QString(), u"Delete index (CTRL-Del)"_s,
                   u"Move index upwards"_s, u"Move index downwards"_s);
    BindChildGrid(
        IndexGrid, u"grids\\indexes"_s, [this](QObject* B) { IndexButtonClick(B); },
        [this] { IndexGridFocusChanged(); });

    pIdxGeneral =
        NewCaptionPage(IdxPageControl, u"General"_s, u"tsIdxGeneral"_s, u"pIdxGeneral"_s, tsIdxGeneral);
    auto* generalRow = new QHBoxLayout;
    generalRow->setContentsMargins(0, 0, 0, 0);
    auto* generalHost = new QWidget(pIdxGeneral);
    generalHost->setLayout(generalRow);
    pIdxGeneral->layout()->addWidget(generalHost);
    IndexEditor = new TPropertiesEditor(generalHost);
    IndexEditor->setObjectName(u"IndexEditor"_s);
    // The row for the sort order is left out when there are no codes for it. The rows for case,
    // compression and clustering are added in either case and keep the numbers 2 to 4.
    const QStringList order = codes(&TCRVDatabaseSettings::idxordercodes);
    if (!order.isEmpty())
        IndexEditor->AddEditItem(1, 1, 0, u"Sort order"_s, u"IndexSortOption"_s,
                                 TPropertiesEditor::ekPickList, order.join(u','));
    IndexEditor->AddEditItem(1, 2, 0, u"Case"_s, u"CaseProp"_s, TPropertiesEditor::ekPickList,
                             codes(&TCRVDatabaseSettings::idxcasecodes).join(u','));
    IndexEditor->AddEditItem(1, 3, 0, u"Compression"_s, u"Compression"_s, TPropertiesEditor::ekPickList,
                             codes(&TCRVDatabaseSettings::idxcompressioncodes).join(u','));
    IndexEditor->AddEditItem(1, 4, 0, u"Clustering"_s, u"Clustering"_s, TPropertiesEditor::ekPickList,
                             codes(&TCRVDatabaseSettings::idxclustering).join(u','));
    // The result is kept as the property TakesRoom on the editor, and IndexGridFocusChanged reads
    // it there to hide an editor without choices again after each change of the row.
    const bool anyCodes = !order.isEmpty() || !codes(&TCRVDatabaseSettings::idxcasecodes).isEmpty() ||
                          !codes(&TCRVDatabaseSettings::idxcompressioncodes).isEmpty() ||
                          !codes(&TCRVDatabaseSettings::idxclustering).isEmpty();
    // Without any code list the editor takes no room and the column grid fills the page.
    IndexEditor->setProperty("TakesRoom", anyCodes);
    generalRow->addWidget(IndexEditor, 1);
    pIdxAttrSelector = new QWidget(generalHost);
    pIdxAttrSelector->setObjectName(u"pIdxAttrSelector"_s);
    auto* selector = new QHBoxLayout(pIdxAttrSelector);
    selector->setContentsMargins(0, 0, 0, 0);
    IndexColumnGrid = new TCRVGrid(pIdxAttrSelector);
    IndexColumnGrid->setObjectName(u"IndexColumnGrid"_s);
    selector->addWidget(IndexColumnGrid, 1);
    selector->addSpacing(25);
    generalRow->addWidget(pIdxAttrSelector, 1);
    IndexColumnGrid->AddColumn(u"Index column"_s, u"indexcolumn"_s, 120, TCRVGrid::ckText, QString(),
                               QString());
    const QStringList columnOrder = codes(&TCRVDatabaseSettings::idxcolumnordercodes);
    if (!columnOrder.isEmpty())
        IndexColumnGrid->AddColumn(u"Sort order"_s, u"indexcolumnsortoption"_s, 120, TCRVGrid::ckPickList,
                                   columnOrder.join(u','), QString());
    // In this grid the insert button means "Add expression" and is present only where the target
    // allows expressions in an index. IndexColumnButtonClick answers it with a column that has no
    // attribute.
    const bool expressions = s && s->enableindexexpressions;
    IndexColumnGrid->SetVisibleButtons(TCRVGrid::gbAdd | TCRVGrid::gbDelete |
                                       (expressions ? TCRVGrid::gbInsert : 0));
    IndexColumnGrid->SetAddButtonHint(u"Add column"_s);
    IndexColumnGrid->SetDeleteButtonHint(u"Delete index column"_s);
    if (IndexColumnGrid->AddButton)
        IndexColumnGrid->AddButton->setIcon(LoadGlyph(u"GRID_ADDCOLUMN"_s));
    if (expressions) {
        IndexColumnGrid->SetInsertButtonHint(u"Add expression"_s);
        if (IndexColumnGrid->InsertButton)
            IndexColumnGrid->InsertButton->setIcon(LoadGlyph(u"GRID_ADDEXPRESSION"_s));
    }
    IndexColumnGrid->UpdatePopupMenu();
    FitColumnsToCaptions(IndexColumnGrid);
    // The other grids show lists of the entity itself; this one shows m_IndexColumns, which has to
    // be refilled before LoadRows(). It is not passed to BindChildGrid, so it has neither stored
    // column widths nor the check before a value is set.
    IndexColumnGrid->Objects = m_IndexColumns.get();
    IndexColumnGrid->OnButtonClick = [this](QObject* Sender) { IndexColumnButtonClick(Sender); };
    if (!anyCodes) {
        IndexEditor->hide();
        generalRow->setSpacing(0);
    }

    memIdxOptions = NewMemoSubPage(IdxPageControl, u"Index options"_s, u"tsIdxOptions"_s, u"pIdxOptions"_s,
                                   u"memIdxOptions"_s, tsIdxOptions, pIdxOptions);
    memIdxNote = NewMemoSubPage(IdxPageControl, u"Note"_s, u"tsIdxNoteComment"_s, u"pIdxNoteComment"_s,
                                u"memIdxNote"_s, tsIdxNoteComment, pIdxNoteComment);
    memIdxToDo = NewMemoSubPage(IdxPageControl, u"To do"_s, u"tsIdxToDo"_s, u"pIdxToDo"_s, u"memIdxToDo"_s,
                                tsIdxToDo, pIdxToDo);
    StoreOnChange(this, memIdxOptions, CurrentIndex, &TCRVIndex::IndexOptions, m_Loading);
    StoreOnChange(this, memIdxNote, CurrentIndex, &TCRVIndex::Note, m_Loading);
    StoreOnChange(this, memIdxToDo, CurrentIndex, &TCRVIndex::ToDo, m_Loading);
    connect(IdxPageControl, &QTabWidget::currentChanged, this, [this] { IdxPageControlChange(); });
}

void TFormEntity::BuildTriggersPage()
{
    const TChildPage page = NewChildPage(PageControl, u"Trigg&ers"_s, u"tsTriggers"_s, u"TriggerGrid"_s,
                                         u"Panel2"_s, u"Panel4"_s, u"TrgPageControl"_s);
    tsTriggers = page.Page;
    TriggerGrid = page.Grid;
    TrgPageControl = page.SubPages;
    page.Panel->setFixedHeight(260);

    TriggerGrid->AddColumn(u"Trigger name"_s, u"ObjectName"_s, 240, TCRVGrid::ckText, QString(), QString());
    SetGridButtons(TriggerGrid, TCRVGrid::gbUp | TCRVGrid::gbDown | TCRVGrid::gbAdd | TCRVGrid::gbDelete,
                   u"Add trigger (CTRL-Insert)"_s, QString(), u"Delete trigger (CTRL-Del)"_s,
                   u"Move trigger upwards"_s, u"Move trigger downwards"_s);
    BindChildGrid(
        TriggerGrid, u"grids\\triggers"_s, [this](QObject* B) { TriggerButtonClick(B); },
        [this] { TriggerGridFocusChanged(); });

    pTrgGeneral =
        NewCaptionPage(TrgPageControl, u"General"_s, u"tsTrgGeneral"_s, u"pTrgGeneral"_s, tsTrgGeneral);
    // The code is not written on every change as the memos' texts are. It reaches the trigger
    // through TriggerCodeExit, so any method that reads the trigger's code from the model has to
    // call that first.
    TriggerCodePanel = new TCodePanel(pTrgGeneral);
    TriggerCodePanel->setObjectName(u"TriggerCodePanel"_s);
    pTrgGeneral->layout()->addWidget(TriggerCodePanel);
    memTrgNote = NewMemoSubPage(TrgPageControl, u"Note"_s, u"tsTrgNoteComment"_s, u"pTrgNoteComment"_s,
                                u"memTrgNote"_s, tsTrgNoteComment, pTrgNoteComment);
    memTrgToDo = NewMemoSubPage(TrgPageControl, u"To do"_s, u"tsTrgToDo"_s, u"pTrgToDo"_s, u"memTrgToDo"_s,
                                tsTrgToDo, pTrgToDo);
    StoreOnChange(this, memTrgNote, CurrentTrigger, &TCRVCodeObject::Note, m_Loading);
    StoreOnChange(this, memTrgToDo, CurrentTrigger, &TCRVCodeObject::ToDo, m_Loading);
    connect(TrgPageControl, &QTabWidget::currentChanged, this, [this] { TrgPageControlChange(); });
}

void TFormEntity::BuildConstraintsPage()
{
    const TChildPage page = NewChildPage(PageControl, u"Table &constraints"_s, u"tsTableConstraints"_s,
                                         u"ConstraintGrid"_s, u"Panel5"_s, u"Panel8"_s, u"TCPageControl"_s);
    tsTableConstraints = page.Page;
    ConstraintGrid = page.Grid;
    TCPageControl = page.SubPages;
    page.Panel->setFixedHeight(240);

    // Unique and check constraints share this grid, so the combo box offers the templates of both
    // kinds in one list.
    ConstraintGrid->AddColumn(
        u"Name/template"_s, u"NameTemplate"_s, 220, TCRVGrid::ckCombo,
        NameTemplate(u"TUCONNAMETEMPLATE"_s) + u',' + NameTemplate(u"TCCONNAMETEMPLATE"_s), QString());
    ConstraintGrid->AddColumn(u"Constraint name"_s, u"ObjectName"_s, 220, TCRVGrid::ckText, QString(),
                              QString());
    ConstraintGrid->AddColumn(u"Type"_s, u"Type"_s, 120, TCRVGrid::ckText, QString(), QString());
    // The add button makes unique constraints and the insert button check constraints, which is
    // why each gets an icon of its own. CTRL-Insert presses the add button and so makes a unique
    // constraint.
    SetGridButtons(ConstraintGrid,
                   TCRVGrid::gbUp | TCRVGrid::gbDown | TCRVGrid::gbAdd | TCRVGrid::gbInsert |
                       TCRVGrid::gbDelete,
                   u"Add unique constraint"_s, u"Add check constraint"_s, u"Delete constraint"_s,
                   u"Move constraint upwards"_s, u"Move constraint downwards"_s);
    if (ConstraintGrid->AddButton)
        ConstraintGrid->AddButton->setIcon(LoadGlyph(u"GRID_ADDUNIQUE"_s));
    if (ConstraintGrid->InsertButton)
        ConstraintGrid->InsertButton->setIcon(LoadGlyph(u"GRID_ADDCHECK"_s));
    BindChildGrid(
        ConstraintGrid, u"grids\\tableconstraints"_s, [this](QObject* B) { ConstraintButtonClick(B); },
        [this] { ConstraintGridFocusChanged(); });

    pTCGeneral = NewCaptionPage(TCPageControl, u"General"_s, u"tsTCGeneral"_s, u"pTCGeneral"_s, tsTCGeneral);
    // This selector and the host of the check editor below lie on the same page.
    // ConstraintGridFocusChanged shows the one that fits the type of the current constraint and
    // hides the other.
    pTCAttrSelector = new QWidget(pTCGeneral);
    pTCAttrSelector->setObjectName(u"pTCAttrSelector"_s);
    auto* selector = new QVBoxLayout(pTCAttrSelector);
    selector->setContentsMargins(0, 0, 0, 0);
    AttributesSelector = new TCRVAttributesSelector(pTCAttrSelector);
    AttributesSelector->setObjectName(u"AttributesSelector"_s);
    AttributesSelector->SyncIDs = true;
    AttributesSelector->EnableOrdering();
    AttributesSelector->SetLeftCaption(u"Available attributes:"_s);
    AttributesSelector->SetRightCaption(u"Attributes in constraint:"_s);
    selector->addWidget(AttributesSelector);
    pTCGeneral->layout()->addWidget(pTCAttrSelector);
    // The check editor beside Panel10, which keeps half of the page.
    auto* checkHost = new QWidget(pTCGeneral);
    auto* checkRow = new QHBoxLayout(checkHost);
    checkRow->setContentsMargins(0, 0, 0, 0);
    CheckConstraintEditor = new TPropertiesEditor(checkHost);
    CheckConstraintEditor->setObjectName(u"CheckConstraintEditor"_s);
    CheckConstraintEditor->AddEditItem(1, 1, 0, u"Check constraint"_s, u"checkconstraint"_s,
                                       TPropertiesEditor::ekButtonEdit, QString());
    // The editor is given an object only while a check constraint is current, hence the test for
    // null. As on the attributes page, the property is set directly and the editor then reads it
    // back.
    CheckConstraintEditor->OnButtonClick = [this](QObject*, const QString& Property, const QString&,
                                                  TCRVNamedObject* Obj) {
        if (!Obj)
            return;
        QString text;
        EditTextInMemoDialog(Obj->GetPropertyValue(Property), text);
        Obj->SetPropertyValue(Property, text);
        CheckConstraintEditor->ReadValues();
    };
    Panel10 = new QWidget(checkHost);
    Panel10->setObjectName(u"Panel10"_s);
    checkRow->addWidget(CheckConstraintEditor, 1);
    checkRow->addWidget(Panel10, 1);
    pTCGeneral->layout()->addWidget(checkHost);

    memTCConstraintOptions = NewMemoSubPage(
        TCPageControl, u"Constraint options"_s, u"tsTCConstraintOptions"_s, u"pTCConstraintOptions"_s,
        u"memTCConstraintOptions"_s, tsTCConstraintOptions, pTCConstraintOptions);
    memTCNote = NewMemoSubPage(TCPageControl, u"Note"_s, u"tsTCNoteComment"_s, u"pTCNoteComment"_s,
                               u"memTCNote"_s, tsTCNoteComment, pTCNoteComment);
    memTCToDo = NewMemoSubPage(TCPageControl, u"To do"_s, u"tsTCToDo"_s, u"pTCToDo"_s, u"memTCToDo"_s,
                               tsTCToDo, pTCToDo);
    StoreOnChange(this, memTCConstraintOptions, CurrentConstraint, &TCRVConstraint::ConstraintOptions,
                  m_Loading);
    StoreOnChange(this, memTCNote, CurrentConstraint, &TCRVConstraint::Note, m_Loading);
    StoreOnChange(this, memTCToDo, CurrentConstraint, &TCRVConstraint::ToDo, m_Loading);
    connect(TCPageControl, &QTabWidget::currentChanged, this, [this] { TCPageControlChange(); });
}

void TFormEntity::BindChildGrid(TCRVGrid* Grid, const QString& WidthsKey,
                                const std::function<void(QObject*)>& ButtonClick,
                                const std::function<void()>& FocusChanged)
{
    // Expects a grid whose columns and buttons are already set up. The stored widths are loaded
    // after the columns have been fitted to their captions, so a width the user has chosen has the
    // last word. The destructor saves the widths under the same keys.
    Grid->UpdatePopupMenu();
    FitColumnsToCaptions(Grid);
    Grid->LoadColumnWidths(WidthsKey);
    Grid->OnButtonClick = ButtonClick;
    // Values typed into any of the four child grids pass the same check as those typed into the
    // attribute editors.
    Grid->OnBeforeSetValue = [this](QObject*, TCRVNamedObject* Obj, const QString& Property,
                                    const QString& Value) { AttributeBeforeSetValue(Obj, Property, Value); };
    connect(Grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this, FocusChanged);
}

void TFormEntity::NumberSubPages()
{
    QList<QTabWidget*> pages{AttrPageControl, IdxPageControl, TrgPageControl};
    // When the page of table constraints is hidden as a whole, its sub-pages keep their plain
    // captions.
    if (PageControl->isTabVisible(PageControl->indexOf(tsTableConstraints)))
        pages << TCPageControl;
    for (QTabWidget* control : pages) {
        // The count goes up for visible tabs only. With General, a hidden options page and Note
        // the captions become "&1. General" and "&2. Note", and the "&" makes the digit a keyboard
        // mnemonic. The number is put before the existing caption, so a second run would number
        // the tabs twice.
        int number = 0;
        for (int i = 0; i < control->count(); ++i)
            if (control->isTabVisible(i))
                control->setTabText(i, u'&' + QString::number(++number) + u". "_s + control->tabText(i));
    }
}

void TFormEntity::ApplyCodeEditorSettings()
{
    for (TCodePanel* panel : {BeginScriptPanel, EndScriptPanel, TriggerCodePanel, PreviewPanel})
        panel->ApplyEditorSettings();
}

TFormEntity::~TFormEntity()
{
    // The widths are saved however the form was closed; they belong to the display and not to the
    // entity that Cancel restores.
    AttributeGrid->SaveColumnWidths(u"grids\\attributes"_s);
    IndexGrid->SaveColumnWidths(u"grids\\indexes"_s);
    TriggerGrid->SaveColumnWidths(u"grids\\triggers"_s);
    ConstraintGrid->SaveColumnWidths(u"grids\\tableconstraints"_s);
}

// Looked up anew on each call. The result is null without an active dictionary: most general
// fields are then offered as if the target supported them, while code lists count as empty.
TCRVDatabaseSettings* TFormEntity::Settings() const
{
    TCRVDataDictionary* model = GetActiveDataDictionary();
    return model ? model->DatabaseSettings.get() : nullptr;
}

// Hiding a form row takes its label along with the field. The schema box shares its row with the
// entity name and so has to be hidden alone.
void TFormEntity::ArrangeGeneralPage()
{
    TCRVDatabaseSettings* s = Settings();
    auto* form = static_cast<QFormLayout*>(pGeneral->layout());
    const auto show = [form](QWidget* Field, bool Visible) { form->setRowVisible(Field, Visible); };
    cbSchemaName->setVisible(!s || s->enableschemas);
    show(cbPKClustering, s && !s->pkclustering.Codes.isEmpty());
    show(cbPrimaryKeyConstraintName, !s || s->enablepkconstraintnames);
    show(memPKConstraintOptions, !s || s->enablepkconstraintoptions);
    show(memTableOptions, !s || s->enabletableoptions);
}

// The sorting is more than display: the previous and next buttons step through the items in this
// order. Refilling loses the selection, so the caller has to select the entity again, which
// SwitchToEntity does.
void TFormEntity::FillEntityList()
{
    cbEntities->clear();
    TCRVDataDictionary* model = GetActiveDataDictionary();
    if (!model)
        return;
    QList<TCRVEntity*> entities;
    model->GetEntities(entities);
    QStringList names;
    for (TCRVEntity* e : entities)
        names << e->GetName();
    names.sort(Qt::CaseInsensitive);
    cbEntities->addItems(names);
}

void TFormEntity::FormShow()
{
    FillEntityList();
    cbSchemaName->clear();
    if (TCRVDataDictionary* model = GetActiveDataDictionary()) {
        QStringList schemas;
        model->GetSchemaNames(schemas);
        schemas.sort(Qt::CaseInsensitive);
        cbSchemaName->addItems(schemas);
    }
    sbNewEntity->setEnabled(GetActiveProject() && GetActiveDiagram());
    // The caller has put the entity into this field before opening the form. Null is passed as the
    // old entity, because the controls have not been filled yet and must not be validated and
    // stored.
    TCRVEntity* entity = Entity;
    Entity = nullptr;
    SwitchToEntity(nullptr, entity);
}

// A null OldEntity means that there is nothing to store. NewEntity must not be null once the first
// test is passed, as its name is read right away.
void TFormEntity::SwitchToEntity(TCRVEntity* OldEntity, TCRVEntity* NewEntity)
{
    if (OldEntity == NewEntity && Entity)
        return;
    // A failed check throws out of here before Entity is replaced, so the old entity stays loaded
    // with the input that was refused.
    if (OldEntity)
        ValidateAndStore();
    Entity = NewEntity;
    // Setting the index from code does not emit activated, so this does not start another switch
    // through cbEntitiesClick.
    cbEntities->setCurrentIndex(cbEntities->findText(NewEntity->GetName()));
    LoadEntity();
}

// Fills the form from Entity, opens the undo action, takes the snapshots for comparison and for
// Cancel, adds the child that was asked for and goes to the wanted page. It runs for the first
// entity and again after every switch.
void TFormEntity::LoadEntity()
{
    TCRVDatabaseSettings* s = Settings();
    {
        // No control writes back while the form fills it.
        const QScopedValueRollback<bool> loading(m_Loading, true);
        // Cleared before the grids get their new lists, so that no handler can reach a child of
        // the entity shown before.
        CurrentAttribute = nullptr;
        CurrentIndex = nullptr;
        CurrentTrigger = nullptr;
        CurrentConstraint = nullptr;
        AttributeGrid->Objects = &Entity->Attributes;
        IndexGrid->Objects = &Entity->Indexes;
        TriggerGrid->Objects = &Entity->Triggers;
        ConstraintGrid->Objects = &Entity->Constraints;
        m_IndexColumns->Clear();
        for (TCRVGrid* grid : {AttributeGrid, IndexGrid, TriggerGrid, ConstraintGrid, IndexColumnGrid})
            grid->LoadRows();
        eEntityName->setText(Entity->GetName());
        cbSchemaName->setCurrentText(Entity->Schema);
        eAbbreviation->setText(Entity->Abbreviation);
        memDescription->setPlainText(Entity->Comment);
        memNote->setPlainText(Entity->Note);
        memToDo->setPlainText(Entity->ToDo);
        TCRVConstraint* pk = Entity->PKConstraint.get();
        cbPrimaryKeyConstraintName->clear();
        cbPrimaryKeyConstraintName->addItem(NameTemplate(u"PKCONNAMETEMPLATE"_s));
        cbPrimaryKeyConstraintName->setCurrentText(pk ? pk->NameTemplate() : QString());
        cbPKClustering->clear();
        // Without clustering codes the box stays empty, and WriteGeneralFields takes a count of 0
        // as the sign to store an empty value. A stored value that is not among the codes leaves
        // the box without a selection.
        if (s && !s->pkclustering.Codes.isEmpty()) {
            cbPKClustering->addItems(s->pkclustering.Codes);
            cbPKClustering->setCurrentIndex(cbPKClustering->findText(pk ? pk->PKClustering : QString()));
        }
        memPKConstraintOptions->setPlainText(pk ? pk->ConstraintOptions : QString());
        BeginScriptPanel->SetCode(Entity->BeginTableScript);
        EndScriptPanel->SetCode(Entity->EndTableScript);
        memTableOptions->setPlainText(Entity->TableOptions);
    }
    // Set back to false in WriteGeneralFields when the entity is stored and in FormCloseQuery when
    // the form is cancelled.
    Entity->SetEditing(true);
    setWindowTitle(u"Edit entity : "_s + Entity->GetPlainQualifiedName());
    if (UndoList) {
        // A new entity's action is open already and holds its creation.
        if (!m_NewEntityActionOpen)
            UndoList->BeginAction();
        m_NewEntityActionOpen = false;
        UndoList->RecordChanged(Entity, QString());
    }
    // ValidateAndStore compares the entity with this image to choose between ending and discarding
    // the undo action, and HasUnstoredChanges uses it to find changed children. It has to be taken
    // before anything is edited.
    m_XMLImage = Entity->WriteXML();
    Entity->SaveChildrenState();
    // The child is added after the image and the children's state were taken. It therefore counts
    // as a change, and Cancel takes it away again.
    if (AddKind != 0) {
        if (const TCRVNamedObjectClass* childClass = ObjectKindClasses(TCRVObjectKind(AddKind)))
            FocusObject = Entity->AddChildObject(*childClass, true);
        // Reset at once, since LoadEntity runs again for each entity the user moves to and must
        // not add a child there too. FirstPage and FocusObject are reset below for the same
        // reason.
        AddKind = 0;
    }
    // The type of the object to focus selects the page, with any code object taken for a trigger.
    // FirstPage counts only if there is no such object, and an index outside the tabs leaves the
    // page as it is.
    if (dynamic_cast<TCRVAttribute*>(FocusObject))
        PageControl->setCurrentWidget(tsAttributes);
    else if (dynamic_cast<TCRVIndex*>(FocusObject))
        PageControl->setCurrentWidget(tsIndexes);
    else if (dynamic_cast<TCRVConstraint*>(FocusObject))
        PageControl->setCurrentWidget(tsTableConstraints);
    else if (dynamic_cast<TCRVCodeObject*>(FocusObject))
        PageControl->setCurrentWidget(tsTriggers);
    else if (FirstPage >= 0 && FirstPage < PageControl->count())
        PageControl->setCurrentIndex(FirstPage);
    FirstPage = -1;
    // Called directly because QTabWidget emits no signal when the chosen page is current already,
    // and the child grid of that page still has to be filled.
    PageControlChange();
    // Comes after PageControlChange, which puts the focus on the first row; in the other order the
    // requested child would lose it again.
    for (TCRVGrid* grid : {AttributeGrid, IndexGrid, TriggerGrid, ConstraintGrid})
        if (FocusObject && grid->FindNodeOfObject(FocusObject))
            grid->FocusRowOfObject(FocusObject);
    FocusObject = nullptr;
}

// Target is the edited entity when storing, and its counterpart in a copied dictionary for the SQL
// preview. Nothing in here may refer to Entity, or the preview would change the model.
void TFormEntity::WriteGeneralFields(TCRVEntity* Target)
{
    TCRVDatabaseSettings* s = Settings();
    Target->SetName(eEntityName->text());
    Target->Schema = cbSchemaName->currentText().trimmed();
    Target->SetAbbreviation(eAbbreviation->text());
    Target->Comment = memDescription->toPlainText();
    Target->Note = memNote->toPlainText();
    Target->ToDo = memToDo->toPlainText();
    if (TCRVConstraint* pk = Target->PKConstraint.get()) {
        // A template is stored only where its field is offered; otherwise the hidden, perhaps
        // unsuitable text would replace the stored one.
        if (!s || s->enablepkconstraintnames)
            pk->SetNameTemplate(cbPrimaryKeyConstraintName->currentText());
        // Stored whenever the options are offered, also on targets without constraint names.
        if (!s || s->enablepkconstraintoptions)
            pk->ConstraintOptions = memPKConstraintOptions->toPlainText();
        // An empty box means that the target has no clustering codes, and an empty value is stored
        // then.
        pk->PKClustering = cbPKClustering->count() > 0 ? cbPKClustering->currentText() : QString();
    }
    Target->BeginTableScript = BeginScriptPanel->GetCode();
    Target->EndTableScript = EndScriptPanel->GetCode();
    Target->TableOptions = memTableOptions->toPlainText();
    Target->SortPrimaryKeyAttributeIDs();
    // Ends the editing state that LoadEntity began and clears the saved state, as FormCloseQuery
    // does on Cancel.
    Target->SetEditing(false);
    Target->SavedState.clear();
}

// Finishes pending input, checks the entity, writes the general fields and closes the undo action,
// in this order. The checks report by throwing, and they all come before WriteGeneralFields, so a
// refused entity keeps its stored general fields and its undo action stays open.
void TFormEntity::ValidateAndStore()
{
    // Takes the focus from the control in use, so that input which is stored when the focus leaves
    // is finished first. The button can only take it while it is enabled and visible.
    if (bOK->isEnabled() && bOK->isVisible())
        bOK->setFocus();
    // A cell that is still being edited is finished here, so that its value takes part in the
    // checks and in the comparison below. Cancel uses CancelEditNode instead.
    for (TCRVGrid* grid : {AttributeGrid, IndexGrid, TriggerGrid, ConstraintGrid, IndexColumnGrid})
        grid->EndEditNode();
    // The trigger code is stored explicitly as well, since the focus need not have moved, for
    // instance when the OK button could not take it.
    TriggerCodeExit();
    TCRVDatabaseSettings* s = Settings();
    // The name is checked with the schema it is going to have, so that a schema change cannot make
    // a second object of one qualified name.
    const QString schema = cbSchemaName->currentText().trimmed();
    QString name = eEntityName->text().trimmed();
    // With the schema "sales" and the name "Order" the text checked is "sales.Order". An empty
    // name stays empty, so that the check sees a missing name and not the text "sales.".
    if (!schema.isEmpty() && !name.isEmpty())
        name = schema + u'.' + name;
    Entity->ValidateObjectName(name, u"Entity name"_s, GetActiveDataDictionary(),
                               s ? s->maxtablenamelength : 0, {}, false, false);
    // An attribute counts when its property Autonumber reads "Yes". One is accepted, the second
    // leads to the error.
    int autoNumbers = 0;
    for (int i = 0; i < Entity->Attributes.Count(); ++i)
        if (SameText(Entity->GetAttribute(i)->GetPropertyValue(u"Autonumber"_s), u"Yes"_s))
            ++autoNumbers;
    if (autoNumbers > 1)
        throw ECRVError(u"Entity has more than one identity attribute."_s);
    if (s && s->pkontop && !Entity->PrimaryKeyAttributesOnTop())
        throw ECRVError(u"Entity's primary key attributes not on top."_s);

    WriteGeneralFields(Entity);
    // The general fields have just been written, so this comparison covers them and the children
    // together. If nothing differs, the undo action is dropped and leaves no empty step. An entity
    // made in this form is stored even when it is unchanged, because its action holds the
    // creation.
    if (Entity->WriteXML() == m_XMLImage && !NewEntities.contains(Entity)) {
        if (UndoList)
            UndoList->DiscardAction();
        // A new entity of the main window was confirmed: it stays, with its own undo action.
        if (Entity->NewlyAdded && ChangedObjects && !ChangedObjects->contains(Entity))
            ChangedObjects->append(Entity);
    } else {
        if (UndoList)
            UndoList->EndAction(u"edit entity "_s + Entity->GetName(), true);
        Entity->DoChange();
        if (ChangedObjects && !ChangedObjects->contains(Entity))
            ChangedObjects->append(Entity);
    }
    // A schema typed by hand joins the list and can then be picked for the next entity shown in
    // this form.
    if (!schema.isEmpty() && cbSchemaName->findText(schema) < 0)
        cbSchemaName->addItem(schema);
}

// Grids, editors and memos have already written into the children, so comparing the XML finds
// those changes. The general fields and the code of the current trigger still sit in their
// controls and have to be compared one by one.
bool TFormEntity::HasUnstoredChanges() const
{
    if (!Entity)
        return false;
    const auto differs = [](const QString& Shown, const QString& Stored) {
        // The memos return lines ending in "\n", while a stored text may contain "\r\n". Carriage
        // returns are removed on both sides, so opening and closing an entity with such a text
        // does not count as a change.
        return QString(Shown).remove(u'\r') != QString(Stored).remove(u'\r');
    };
    const TCRVConstraint* pk = Entity->PKConstraint.get();
    return Entity->WriteXML() != m_XMLImage || differs(eEntityName->text(), Entity->GetName()) ||
           differs(cbSchemaName->currentText().trimmed(), Entity->Schema) ||
           differs(eAbbreviation->text(), Entity->Abbreviation) ||
           differs(memDescription->toPlainText(), Entity->Comment) ||
           differs(memNote->toPlainText(), Entity->Note) || differs(memToDo->toPlainText(), Entity->ToDo) ||
           differs(BeginScriptPanel->GetCode(), Entity->BeginTableScript) ||
           differs(EndScriptPanel->GetCode(), Entity->EndTableScript) ||
           differs(memTableOptions->toPlainText(), Entity->TableOptions) ||
           (CurrentTrigger && differs(TriggerCodePanel->GetCode(), CurrentTrigger->Code)) ||
           (pk && memPKConstraintOptions->isEnabled() &&
            differs(memPKConstraintOptions->toPlainText(), pk->ConstraintOptions));
}

// Asks before changes are thrown away. If the answer is no, the base class is not called and the
// form stays open. OK is never questioned, since ValidateAndStore checks the input on that way.
void TFormEntity::done(int Result)
{
    if (Result != mrOk && HasUnstoredChanges() &&
        !AskYesNo(u"Discard the changes to entity \"%1\"?"_s.arg(Entity->GetName())))
        return;
    TFormObjectEditor::done(Result);
}

// With OK the entity is stored, and an error thrown there passes on to the caller. Any other
// result undoes the editing: first every control lets go of the children, then the saved children
// are brought back, and the undo action is discarded last.
void TFormEntity::FormCloseQuery(int ModalResult)
{
    if (!Entity)
        return;
    if (ModalResult == mrOk) {
        ValidateAndStore();
        return;
    }
    // Pending edits are dropped, not finished, so a half-typed value is neither checked nor
    // written on the way out.
    for (TCRVGrid* grid : {AttributeGrid, IndexGrid, TriggerGrid, ConstraintGrid, IndexColumnGrid})
        grid->CancelEditNode();
    // Set for good and not through a rollback as elsewhere: the form is closing, and from here on
    // no control may write into the entity.
    m_Loading = true;
    CurrentAttribute = nullptr;
    CurrentIndex = nullptr;
    CurrentTrigger = nullptr;
    CurrentConstraint = nullptr;
    m_IndexColumns->Clear();
    // Points into the attribute list of a constraint, which does not outlast the restore below.
    AttributesSelector->AttributeIDs = nullptr;
    for (TPropertiesEditor* editor : {AttrGeneralEditor, AttrAdvancedEditor, AttrConstraintOptionsEditor,
                                      IndexEditor, CheckConstraintEditor})
        editor->SetEditObject(nullptr);
    // The restore makes new children objects: no row may keep one of the old ones.
    for (TCRVGrid* grid : {AttributeGrid, IndexGrid, TriggerGrid, ConstraintGrid, IndexColumnGrid}) {
        grid->Objects = grid == IndexColumnGrid ? m_IndexColumns.get() : nullptr;
        grid->LoadRows();
    }
    AttributesSelector->Entity = nullptr;
    // By now no control refers to a child any more. The general fields need no restoring, as they
    // were never written to the entity before storing.
    Entity->RestoreChildrenState();
    Entity->SavedState.clear();
    Entity->SetEditing(false);
    // A new entity that was never stored leaves the model again; its creation goes with the
    // discarded action, so nothing of it stays behind.
    if (NewEntities.contains(Entity) && (!ChangedObjects || !ChangedObjects->contains(Entity))) {
        NewEntities.removeAll(Entity);
        if (auto* list = AsModelList(Entity->Owner))
            list->DeleteObject(Entity);
        // The object no longer exists in the model. With the field at null another call of this
        // method returns at its first test.
        Entity = nullptr;
    }
    if (UndoList)
        UndoList->DiscardAction();
}

// Reloads the rows and focuses the first child, if there is one. ToGeneral brings the first
// sub-page to the front; the triggers page passes false and so keeps the sub-page that was open.
void TFormEntity::ShowChildPage(TCRVGrid* Grid, TCRVNamedObjectsList& List, QTabWidget* SubPages,
                                bool ToGeneral)
{
    Grid->LoadRows();
    if (List.Count() > 0)
        Grid->FocusRowOfObject(List.GetItem(0));
    if (ToGeneral && SubPages)
        SubPages->setCurrentIndex(0);
}

// Runs when the tab changes and is also called directly by LoadEntity and NewEntity. The branches
// for children require an entity, as a tab can change before one is loaded. They call the focus
// handler themselves, because an empty list gives no row the focus and the panes still have to
// show their empty state.
void TFormEntity::PageControlChange()
{
    QWidget* page = PageControl->currentWidget();
    if (page == tsGeneral)
        eEntityName->setFocus();
    else if (page == tsNoteComment)
        memNote->setFocus();
    else if (page == tsToDo)
        memToDo->setFocus();
    else if (page == tsPreviewSQL)
        ShowSQLPreview();
    else if (page == tsTableScripts) {
        if (TabSetTableScripts->currentIndex() < 0)
            TabSetTableScripts->setCurrentIndex(0);
    } else if (Entity && page == tsAttributes) {
        ShowChildPage(AttributeGrid, Entity->Attributes, AttrPageControl, true);
        AttributeGridFocusChanged();
    } else if (Entity && page == tsIndexes) {
        ShowChildPage(IndexGrid, Entity->Indexes, IdxPageControl, true);
        IndexGridFocusChanged();
    } else if (Entity && page == tsTriggers) {
        ShowChildPage(TriggerGrid, Entity->Triggers, TrgPageControl, false);
        TriggerGridFocusChanged();
    } else if (Entity && page == tsTableConstraints) {
        ShowChildPage(ConstraintGrid, Entity->Constraints, TCPageControl, true);
        ConstraintGridFocusChanged();
    }
}

// The box holds names only, so the entity is looked up in the model again. A name that is not
// found there changes nothing.
void TFormEntity::cbEntitiesClick()
{
    TCRVDataDictionary* model = GetActiveDataDictionary();
    if (!model)
        return;
    QList<TCRVEntity*> entities;
    model->GetEntities(entities);
    for (TCRVEntity* e : entities)
        if (SameText(e->GetName(), cbEntities->currentText())) {
            SwitchToEntity(Entity, e);
            return;
        }
}

bool TFormEntity::eventFilter(QObject* Watched, QEvent* Event)
{
    if (Watched == cbEntities && Event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(Event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // Enter picks the entity; it never closes the dialog.
            HandleEventErrors([this] { cbEntitiesEnter(); });
            return true;
        }
    }
    if (Watched == cbEntities->lineEdit() && Event->type() == QEvent::KeyRelease) {
        // Only keys that produce a printable character start the completion. Backspace yields a
        // control character below 32 and the arrow keys yield no text; completing after Backspace
        // would put the removed letters straight back.
        const auto* key = static_cast<QKeyEvent*>(Event);
        if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter && !key->text().isEmpty() &&
            key->text().at(0).unicode() >= 32)
            cbEntitiesKeyUp();
    }
    return TFormObjectEditor::eventFilter(Watched, Event);
}

// Completes the text before the caret to the name of an entity; whatever stands behind the caret
// is ignored. If no name fits, the typed text is left as it is.
void TFormEntity::cbEntitiesKeyUp()
{
    QLineEdit* edit = cbEntities->lineEdit();
    const int caret = edit->cursorPosition();
    if (caret < 1)
        return;
    const QString typed = edit->text().left(caret);
    // The box is sorted: the first item that starts with the typed text.
    for (int i = 0; i < cbEntities->count(); ++i) {
        const QString item = cbEntities->itemText(i);
        if (item.left(caret).compare(typed, Qt::CaseInsensitive) == 0) {
            edit->setText(item);
            // The added part is selected, so the next typed letter replaces it. Typing "cu" with
            // the item "Customer" shows the whole name with the caret position at 2 and the last
            // six letters selected.
            edit->setSelection(caret, qMin(255, int(item.size()) - caret));
            return;
        }
    }
}

void TFormEntity::cbEntitiesEnter()
{
    const QString text = cbEntities->currentText();
    // The comparison respects case. A completed text has the item's own spelling and is found; a
    // name typed in another case and not completed leads to the message.
    const int index = cbEntities->findText(text);
    if (index < 0) {
        ShowInfoMessage(u"No entity found with name \""_s + text + u"\". Please try again."_s);
        return;
    }
    cbEntities->setCurrentIndex(index);
    cbEntitiesClick();
}

void TFormEntity::sbPreviousEntityClick()
{
    if (cbEntities->currentIndex() > 0) {
        // Changing the index from code does not emit activated, so the switch has to be started by
        // the call that follows.
        cbEntities->setCurrentIndex(cbEntities->currentIndex() - 1);
        cbEntitiesClick();
    }
}

void TFormEntity::sbNextEntityClick()
{
    // At the last item the condition fails and nothing happens. The same holds for an empty box,
    // where the index and count() - 1 are both -1.
    if (cbEntities->currentIndex() < cbEntities->count() - 1) {
        cbEntities->setCurrentIndex(cbEntities->currentIndex() + 1);
        cbEntitiesClick();
    }
}

void TFormEntity::NewEntity()
{
    // The entity in the form is stored first. If its checks fail, the exception ends the method
    // before anything has been created.
    ValidateAndStore();
    TCRVProject* project = GetActiveProject();
    TCRVDiagram* diagram = GetActiveDiagram();
    if (!project || !diagram)
        throw ECRVError(u"There is no diagram to place a new entity on."_s);
    const QPoint center = diagram->GetVisibleCenter();
    // The centre is scaled to zoomed coordinates here and scaled back below for the new shape.
    // Whole numbers lose a little on the way: at a zoom of 50 a centre of 301 becomes 150 and
    // returns as 300. The division uses at least 1, so a zoom of 0 does no harm.
    diagram->MouseDownPoint = QPoint(center.x() * diagram->Zoom() / 100, center.y() * diagram->Zoom() / 100);
    const int zoom = qMax(1, diagram->Zoom());
    const int x = int(std::lround(diagram->MouseDownPoint.x() * 100.0 / zoom));
    const int y = int(std::lround(diagram->MouseDownPoint.y() * 100.0 / zoom));
    // The new entity's action holds its creation, so that undo takes it away and Cancel can too.
    if (UndoList)
        UndoList->BeginAction();
    // Tells LoadEntity, reached below through SwitchToEntity, to go on with this action and not to
    // begin a second one.
    m_NewEntityActionOpen = bool(UndoList);
    TCRVEntity* entity = nullptr;
    try {
        entity = dynamic_cast<TCRVEntity*>(
            project->CreateObjectOnDiagram(ClassOf<TCRVEntity>(), diagram, x, y, -1, -1));
        if (!entity)
            throw ECRVError(u"The new entity could not be made."_s);
        if (UndoList)
            UndoList->RecordAdded(entity);
    } catch (...) {
        // The flag is cleared and the action discarded before the error passes on. A flag left
        // standing would make the next LoadEntity skip its BeginAction.
        m_NewEntityActionOpen = false;
        if (UndoList)
            UndoList->DiscardAction();
        throw;
    }
    // Set before the switch, because LoadEntity copies the schema into its box and takes the image
    // for comparison.
    entity->Schema = project->Settings->CommonSettings.GetValue(u"DefaultSchemaName"_s);
    // Membership has two effects: ValidateAndStore stores the entity even if nothing was edited,
    // and Cancel removes it from the model as long as it was never stored.
    NewEntities.append(entity);
    entity->NewlyAdded = true;
    FillEntityList();
    // The previous entity was stored at the start of this method; passing null keeps
    // SwitchToEntity from storing it a second time.
    Entity = nullptr;
    SwitchToEntity(nullptr, entity);
    PageControl->setCurrentWidget(tsGeneral);
    PageControlChange();
}

// The script is made from a copy of the whole dictionary. The general fields, which are not in the
// model yet, can be written into that copy and appear in the SQL while the edited entity stays
// untouched. Changes to the children are in the model already and come along with the copy.
void TFormEntity::ShowSQLPreview()
{
    PreviewPanel->SetCode(u"Generating SQL. Please wait..."_s);
    // Gives the waiting text a chance to be painted before the copying and generating keep the
    // event loop busy. The dictionary and the entity are fetched afterwards, since events handled
    // here could change them.
    QCoreApplication::processEvents();
    TCRVDataDictionary* model = GetActiveDataDictionary();
    if (!model || !Entity)
        return;
    // The code in the trigger panel may not have been stored yet and has to be in the model before
    // it is copied.
    TriggerCodeExit();
    TCRVDataDictionary copy;
    copy.Assign(*model);
    copy.SelectAllObjectsDeep();
    QString script;
    // The copy is searched for the entity with the same ID. If there is none, the script stays
    // empty and the waiting text is replaced by nothing.
    if (auto* entity = dynamic_cast<TCRVEntity*>(copy.GetObjectByID(Entity->ID()))) {
        WriteGeneralFields(entity);
        script = entity->GetFullTableScript(false);
    }
    PreviewPanel->SetCode(script);
    PreviewPanel->SetFocus();
}

// Null on the pages without a child grid, where the shortcuts for adding and deleting then do
// nothing.
TCRVGrid* TFormEntity::ActiveChildGrid() const
{
    QWidget* page = PageControl->currentWidget();
    return page == tsAttributes         ? AttributeGrid
           : page == tsIndexes          ? IndexGrid
           : page == tsTableConstraints ? ConstraintGrid
           : page == tsTriggers         ? TriggerGrid
                                        : nullptr;
}

void TFormEntity::ActionAddExecute()
{
    // Goes through the grid's own ButtonClick, so the shortcut takes the same way as the button
    // and needs no handling of its own.
    if (TCRVGrid* grid = ActiveChildGrid(); grid && grid->AddButton)
        grid->ButtonClick(grid->AddButton);
}

void TFormEntity::ActionDeleteExecute()
{
    if (TCRVGrid* grid = ActiveChildGrid(); grid && grid->DeleteButton)
        grid->ButtonClick(grid->DeleteButton);
}

// In spite of its name this is the check for the rows of all four child grids, besides the
// attribute editors.
void TFormEntity::AttributeBeforeSetValue(TCRVNamedObject* Obj, const QString& PropertyName,
                                          const QString& Value)
{
    // Cancel is never blocked by a half-typed value.
    if (focusWidget() == bCancel || !Obj)
        return;
    Obj->ValidateName(PropertyName, Value);
}

void TFormEntity::FocusChildRow(TCRVGrid* Grid, TCRVNamedObject* Obj)
{
    // The rows are built anew from the list, which gives a child that was just added a row to
    // focus. With a null Obj the rows are only reloaded.
    Grid->LoadRows();
    if (Obj)
        Grid->FocusRowOfObject(Obj);
}

void TFormEntity::DeleteFocusedChild(TCRVGrid* Grid, TCRVNamedObjectsList& List)
{
    TCRVNamedObject* focused = Grid->GetFocusedObject();
    // A trigger that numbers an attribute refuses with its message.
    if (!focused || !focused->CanDelete())
        return;
    // Taken before the deletion, to find the child that moves up. If the second of three goes, the
    // former third is then at index 1 and gets the focus; if the last goes, index 2 is past the
    // end and no row is focused.
    const int index = List.IndexOf(focused);
    // Leaving the row first makes the focus handler drop its pointer to the child while the object
    // still exists. For a trigger this handler also stores the code, which would otherwise be
    // written into a deleted object.
    Grid->selectionModel()->clearCurrentIndex();
    List.DeleteObject(focused);
    FocusChildRow(Grid, index >= 0 && index < List.Count() ? List.GetItem(index) : nullptr);
}

// Loads the focused attribute into the editors and memos, or empties them when no attribute is
// focused. CurrentAttribute changes inside the loading block, so the text changes caused here are
// not written back to either the old or the new attribute.
void TFormEntity::AttributeGridFocusChanged()
{
    auto* attribute = dynamic_cast<TCRVAttribute*>(AttributeGrid->GetFocusedObject());
    {
        const QScopedValueRollback<bool> loading(m_Loading, true);
        CurrentAttribute = attribute;
        for (TPropertiesEditor* editor :
             {AttrGeneralEditor, AttrAdvancedEditor, AttrConstraintOptionsEditor}) {
            editor->SetEditObject(attribute);
            editor->ReadValues();
        }
        memAttrNote->setPlainText(attribute ? attribute->Note.Get() : QString());
        memAttrToDo->setPlainText(attribute ? attribute->ToDo.Get() : QString());
        memAttrOptions->setPlainText(attribute ? attribute->AttributeOptions.Get() : QString());
    }
    for (TCaptionPanel* panel : {pAttrGeneral, pAttrAdvanced, pAttrConstraintOptions, pAttrToDo, pAttrNote})
        ShowPane(panel, attribute, NoAttribute);
    ShowPane(pAttrOptions, attribute, u"No attribute selected"_s);
    // For an attribute named Street from a package Address the label reads: Inherits from package
    // "Address.Street". Attributes without a package hide it.
    if (attribute && !attribute->PackageName.isEmpty()) {
        pPackageCaption->setText(u"Inherits from package \"%1.%2\""_s.arg(attribute->PackageName,
                                                                          attribute->GetPackageItemName()));
        pPackageCaption->setFixedWidth(
            pPackageCaption->fontMetrics().horizontalAdvance(pPackageCaption->text()) + 20);
        pPackageCaption->show();
    } else {
        pPackageCaption->hide();
    }
}

void TFormEntity::AttributeButtonClick(QObject* Button)
{
    auto* focused = dynamic_cast<TCRVAttribute*>(AttributeGrid->GetFocusedObject());
    TCRVAttribute* shown = nullptr;
    if (IsAddButton(AttributeGrid, Button) || IsInsertButton(AttributeGrid, Button)) {
        auto* added = static_cast<TCRVAttribute*>(Entity->AddChildObject(ClassOf<TCRVAttribute>(), true));
        // The new attribute stands at the end of the list and is moved up by exchanging
        // neighbours, which keeps the others in their order. With five attributes and the focus on
        // index 1 it goes from 5 to 1 in four steps. Without a focused row it stays at the end.
        if (IsInsertButton(AttributeGrid, Button) && focused) {
            const int target = Entity->Attributes.IndexOf(focused);
            for (int i = Entity->Attributes.IndexOf(added); i > target; --i)
                Entity->Attributes.Exchange(i, i - 1);
        }
        shown = added;
    } else if ((Button == AttributeGrid->DuplicateButton || Button == AttributeGrid->DuplicateItem) &&
               focused) {
        shown = Entity->CopyAttribute(focused);
    } else if (IsDeleteButton(AttributeGrid, Button) && focused) {
        const int index = Entity->Attributes.IndexOf(focused);
        QList<TCRVAttribute*> doomed{focused};
        if (!focused->PackageName.isEmpty()) {
            const QString names = Entity->GetPackageAttributeNames(focused->PackageName);
            // If the package's names are just this attribute's own name, it is the only one left
            // of the package and is deleted without a question. Otherwise the whole package goes
            // or, if the answer is no, nothing does.
            if (names != focused->GetName()) {
                if (!AskYesNo(
                        u"Attribute is part of a package. When you delete this attribute, the following "
                        "attributes will deleted: %1.\r\n\r\n Delete attributes?"_s.arg(names)))
                    return;
                doomed.clear();
                Entity->CollectPackageAttributes(focused->PackageName, doomed);
            }
        }
        // The row and the pointer are given up before the attributes are deleted, so that neither
        // an editor nor a memo still refers to one of them.
        AttributeGrid->selectionModel()->clearCurrentIndex();
        CurrentAttribute = nullptr;
        for (int i = int(doomed.size()) - 1; i >= 0; --i)
            Entity->Attributes.DeleteObject(doomed[i]);
        // The index was taken before the deletion. After a whole package has gone it can lie past
        // the end of the list, and then no row is focused.
        if (index < Entity->Attributes.Count())
            shown = Entity->GetAttribute(index);
    } else {
        // Other senders, and duplicating or deleting without a focused attribute, leave the grid
        // as it is.
        return;
    }
    FocusChildRow(AttributeGrid, shown);
    // Called even though a row change reports itself: when the last attribute is gone no row takes
    // the focus, and the panes still have to be emptied.
    AttributeGridFocusChanged();
}

void TFormEntity::AttrPageControlChange()
{
    // The controls are tested for visibility because ShowPane hides them while no attribute is
    // selected, and a hidden control should not be given the focus.
    QWidget* page = AttrPageControl->currentWidget();
    if (page == tsAttrGeneral) {
        AttrGeneralEditor->ReadValues();
        if (AttrGeneralEditor->isVisible())
            AttrGeneralEditor->setFocus();
    } else if (page == tsAttrOptions && memAttrOptions->isVisible())
        memAttrOptions->setFocus();
    else if (page == tsAttrToDo && memAttrToDo->isVisible())
        memAttrToDo->setFocus();
    else if (page == tsAttrNote && memAttrNote->isVisible())
        memAttrNote->setFocus();
}

// Loads the focused index into its panes and its columns into the second grid. It follows the
// pattern of AttributeGridFocusChanged, with all writing back suspended by m_Loading.
void TFormEntity::IndexGridFocusChanged()
{
    auto* index = dynamic_cast<TCRVIndex*>(IndexGrid->GetFocusedObject());
    {
        const QScopedValueRollback<bool> loading(m_Loading, true);
        CurrentIndex = index;
        IndexEditor->SetEditObject(index);
        IndexEditor->ReadValues();
        // The columns are added by reference, so an edit in the column grid changes the index
        // itself. The list has to be emptied first, or the columns of the index shown before would
        // remain.
        m_IndexColumns->Clear();
        if (index)
            for (int i = 0; i < index->ColumnCount(); ++i)
                m_IndexColumns->AddReference(index->GetColumn(i));
        IndexColumnGrid->LoadRows();
        memIdxOptions->setPlainText(index ? index->IndexOptions : QString());
        memIdxToDo->setPlainText(index ? index->ToDo.Get() : QString());
        memIdxNote->setPlainText(index ? index->Note.Get() : QString());
    }
    for (TCaptionPanel* panel : {pIdxGeneral, pIdxOptions, pIdxToDo, pIdxNoteComment})
        ShowPane(panel, index, NoIndex);
    // An editor for a target without code lists has nothing to offer, so it is kept hidden
    // whichever index is focused.
    if (!IndexEditor->property("TakesRoom").toBool())
        IndexEditor->hide();
}

void TFormEntity::IndexButtonClick(QObject* Button)
{
    if (IsAddButton(IndexGrid, Button))
        FocusChildRow(IndexGrid, Entity->AddChildObject(ClassOf<TCRVIndex>(), true));
    else if (IsDeleteButton(IndexGrid, Button))
        DeleteFocusedChild(IndexGrid, Entity->Indexes);
    else
        return;
    IndexGridFocusChanged();
}

void TFormEntity::IndexColumnButtonClick(QObject* Button)
{
    TCRVIndex* index = CurrentIndex;
    if (!index)
        return;
    TCRVIndexColumn* shown = nullptr;
    if (IsAddButton(IndexColumnGrid, Button)) {
        QStringList names;
        for (int i = 0; i < Entity->Attributes.Count(); ++i)
            names << Entity->GetAttribute(i)->GetName();
        QStringList chosen;
        SelectFromStringList(u"Select index column"_s, names.value(0), names, chosen);
        for (const QString& name : chosen) {
            // The chosen names are turned back into attributes, and those already in the index are
            // passed over. If Name is a column and both Name and City are chosen, only City is
            // added. The last column added is the one that gets the focus.
            auto* attribute = dynamic_cast<TCRVAttribute*>(Entity->Attributes.FindByName(name));
            if (attribute && index->IndexOfAttributeID(attribute->ID()) < 0)
                shown = index->AddColumn(attribute, QString());
        }
        // Every chosen attribute is a column already.
        if (!shown)
            return;
    } else if (IsInsertButton(IndexColumnGrid, Button)) {
        // A column without an attribute stands for an expression, which starts out empty.
        shown = index->AddColumn(nullptr, QString());
    } else if (IsDeleteButton(IndexColumnGrid, Button)) {
        auto* column = dynamic_cast<TCRVIndexColumn*>(IndexColumnGrid->GetFocusedObject());
        if (!column)
            return;
        // The grid and the reference list let go of the column before the index deletes it. After
        // the deletion shown is null, so no column row is focused.
        IndexColumnGrid->selectionModel()->clearCurrentIndex();
        m_IndexColumns->Clear();
        index->DeleteColumn(column);
    } else {
        return;
    }
    // Filled again from the index after each change, since the list does not follow the index by
    // itself.
    m_IndexColumns->Clear();
    for (int i = 0; i < index->ColumnCount(); ++i)
        m_IndexColumns->AddReference(index->GetColumn(i));
    FocusChildRow(IndexColumnGrid, shown);
    if (TCRVGridRow* row = IndexGrid->FindNodeOfObject(index))
        IndexGrid->RepaintRow(row);
}

void TFormEntity::IdxPageControlChange()
{
    // Of the sub-pages only those with a memo take the focus; on the General page memo stays null.
    // The memo is hidden while no index is selected and is then left alone.
    QWidget* page = IdxPageControl->currentWidget();
    QPlainTextEdit* memo = page == tsIdxOptions       ? memIdxOptions
                           : page == tsIdxToDo        ? memIdxToDo
                           : page == tsIdxNoteComment ? memIdxNote
                                                      : nullptr;
    if (memo && memo->isVisible())
        memo->setFocus();
}

// The one place where the panel's text is written to the trigger. It is called when the focus
// leaves the panel, when another trigger is focused, before a trigger is added, and before the
// entity is stored or previewed. While the form is loading, the panel may hold the text of another
// trigger, so nothing is written.
void TFormEntity::TriggerCodeExit()
{
    if (!m_Loading && CurrentTrigger)
        CurrentTrigger->Code = TriggerCodePanel->GetCode();
}

void TFormEntity::TriggerGridFocusChanged()
{
    auto* trigger = dynamic_cast<TCRVCodeObject*>(TriggerGrid->GetFocusedObject());
    // CurrentTrigger still points to the trigger shown so far, so its code is stored before
    // SetCode() replaces the text in the panel.
    if (trigger != CurrentTrigger)
        TriggerCodeExit();
    {
        const QScopedValueRollback<bool> loading(m_Loading, true);
        CurrentTrigger = trigger;
        memTrgToDo->setPlainText(trigger ? trigger->ToDo.Get() : QString());
        memTrgNote->setPlainText(trigger ? trigger->Note.Get() : QString());
        TriggerCodePanel->SetCode(trigger ? trigger->Code : QString());
    }
    for (TCaptionPanel* panel : {pTrgGeneral, pTrgToDo, pTrgNoteComment})
        ShowPane(panel, trigger, NoTrigger);
}

void TFormEntity::TriggerButtonClick(QObject* Button)
{
    if (IsAddButton(TriggerGrid, Button)) {
        // Stores what has been typed before the grid is reloaded and the focus goes to the new
        // trigger.
        TriggerCodeExit();
        FocusChildRow(TriggerGrid, Entity->AddChildObject(ClassOf<TCRVTrigger>(), true));
    } else if (IsDeleteButton(TriggerGrid, Button)) {
        DeleteFocusedChild(TriggerGrid, Entity->Triggers);
    } else {
        return;
    }
    TriggerGridFocusChanged();
}

void TFormEntity::TrgPageControlChange()
{
    QWidget* page = TrgPageControl->currentWidget();
    QPlainTextEdit* memo = page == tsTrgToDo ? memTrgToDo : page == tsTrgNoteComment ? memTrgNote : nullptr;
    if (memo && memo->isVisible())
        memo->setFocus();
}

// Both constraint types share one grid, but each has its own editor on the General page. The
// editor that does not fit gets null, so it cannot change a constraint of the other type.
void TFormEntity::ConstraintGridFocusChanged()
{
    auto* constraint = dynamic_cast<TCRVConstraint*>(ConstraintGrid->GetFocusedObject());
    const bool unique = constraint && constraint->ConstraintType == ctUnique;
    const bool check = constraint && constraint->ConstraintType == ctCheck;
    {
        const QScopedValueRollback<bool> loading(m_Loading, true);
        CurrentConstraint = constraint;
        // The selector works directly on the constraint's own ID list. Both pointers have to be
        // set before LoadAttributes(), which otherwise would show the attributes of the constraint
        // focused before.
        AttributesSelector->Entity = unique ? constraint->GetOwnerEntity() : nullptr;
        AttributesSelector->AttributeIDs = unique ? &constraint->GetAttributeIDs() : nullptr;
        AttributesSelector->LoadAttributes();
        CheckConstraintEditor->SetEditObject(check ? constraint : nullptr);
        CheckConstraintEditor->ReadValues();
        memTCToDo->setPlainText(constraint ? constraint->ToDo.Get() : QString());
        memTCNote->setPlainText(constraint ? constraint->Note.Get() : QString());
        memTCConstraintOptions->setPlainText(constraint ? constraint->ConstraintOptions : QString());
    }
    for (TCaptionPanel* panel : {pTCGeneral, pTCToDo, pTCNoteComment, pTCConstraintOptions})
        ShowPane(panel, constraint, NoConstraint);
    // Has to follow ShowPane, which has just made all children of the page visible. The parent of
    // the check editor is the host that also holds Panel10, so both go together. With no
    // constraint selected the two stay hidden.
    pTCAttrSelector->setVisible(unique);
    CheckConstraintEditor->parentWidget()->setVisible(check);
}

void TFormEntity::ConstraintButtonClick(QObject* Button)
{
    // Template is the key of a name template and not its text. Without an active project the new
    // constraint gets an empty template.
    const auto add = [this](quint8 Type, const QString& Template) {
        TCRVConstraint* constraint = Entity->AddConstraintOfType(Type, clTable);
        constraint->SetNameTemplate(NameTemplate(Template));
        FocusChildRow(ConstraintGrid, constraint);
    };
    if (IsAddButton(ConstraintGrid, Button))
        add(ctUnique, u"TUCONNAMETEMPLATE"_s);
    else if (IsInsertButton(ConstraintGrid, Button))
        add(ctCheck, u"TCCONNAMETEMPLATE"_s);
    else if (IsDeleteButton(ConstraintGrid, Button))
        DeleteFocusedChild(ConstraintGrid, Entity->Constraints);
    else {
        return;
    }
    ConstraintGridFocusChanged();
}

void TFormEntity::TCPageControlChange()
{
    QWidget* page = TCPageControl->currentWidget();
    QPlainTextEdit* memo = page == tsTCToDo                ? memTCToDo
                           : page == tsTCNoteComment       ? memTCNote
                           : page == tsTCConstraintOptions ? memTCConstraintOptions
                                                           : nullptr;
    if (memo && memo->isVisible())
        memo->setFocus();
}

// The result tells whether ChangedObjects has any entries, not whether the form was closed with
// OK. An entity stored by moving on to another one stays changed even if the form is cancelled
// afterwards. The list is not emptied here, so entries the caller already had in it also give
// true.
bool EditEntity(TCRVEntity* Entity, TCRVNamedObject* FocusObject, QList<TCRVEntity*>& ChangedObjects,
                int AddKind, int FirstPage)
{
    TFormEntity form(ApplicationMainForm());
    form.Entity = Entity;
    form.FocusObject = FocusObject;
    form.AddKind = AddKind;
    form.FirstPage = FirstPage;
    // Like the fields above, this has to be set before exec(), because the entity is loaded as
    // soon as the form is shown.
    form.ChangedObjects = &ChangedObjects;
    form.exec();
    return !ChangedObjects.isEmpty();
}
