/*
 * Runs one modal dialog for domains, sequences, procedures, views or rules, always editing copies
 * rather than the model itself. The constructor clones the model's objects of one kind into a
 * scratch dictionary, and the grid, property editor, code panel and memos all change those clones.
 * CurrentObject is the clone in the focused row; GridFocusChanged must run after each row change
 * so that the pages follow it. On OK, done() completes pending edits and ApplyChanges compares
 * clones with originals by identifier, updating, deleting or adding model objects inside one undo
 * action. Cancel simply drops the clones.
 */
#include "editors/frmGrid.h"

#include "app/zMainWindowCalls.h"
#include "app/zUndo.h"
#include "diagram/zDiagrams.h"
#include "foundation/zCodePanel.h"
#include "foundation/zDialogs.h"
#include "foundation/zEditor.h"
#include "foundation/zErrors.h"
#include "foundation/zGraphicUtilsWidgets.h"
#include "foundation/zGrid.h"
#include "foundation/zPropertiesEditor.h"
#include "model/zAttribute.h"
#include "model/zCodeObjects.h"
#include "model/zDDLUtils.h"
#include "model/zDataDictionary.h"
#include "model/zDatabaseSettings.h"
#include "model/zDomain.h"
#include "model/zERDUtils.h"
#include "model/zEntity.h"
#include "model/zSLDatatypes.h"
#include "model/zSequence.h"
#include "projects/zProject.h"
#include "projects/zProjectSettings.h"

#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>
#include <QTabWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// One row per supported kind holds what differs between the dialogs in names and texts. Columns,
// property fields and SQL templates are chosen by code elsewhere, so a new kind needs a row here
// and branches in KindClass, AddNewObject, the column switch and PreviewSQL.
struct TGridKind
{
    int Kind;
    const char* FormName;
    const char* Caption; // empty: the target's plural sequence label
    // Column widths are loaded under this key in the constructor and saved under it in the
    // destructor, so changing it orphans widths that users have stored.
    const char* Key;
    const char* Word; // in the hints; empty: the target's sequence label
    const char* NameCaption;
    // Only tested for emptiness here: an empty topic hides the Help button.
    const char* HelpTopic;
};

const TGridKind kKinds[] = {
    {okDomain, "frmDomains", "Domains", "grids\\domains", "domain", "Domain name", "Domains"},
    {okSequence, "frmSequences", "", "grids\\sequences", "", "", "Sequences"},
    {okProcedure, "frmProcedures", "Procedures", "grids\\procedures", "procedure", "Procedure name",
     "Procedures"},
    {okView, "frmViews", "Views", "grids\\views", "view", "View name", "Views"},
    {okRule, "frmRules", "Rules", "grids\\rules", "rule", "Rule name", ""},
};

// Linear search of the table. The constructor calls this before it builds anything, so an unlisted
// kind ends in an exception and not in a half-built form.
const TGridKind& KindOf(int Kind)
{
    for (const TGridKind& k : kKinds)
        if (k.Kind == Kind)
            return k;
    throw ECRVError(u"Unknown object kind %1."_s.arg(Kind));
}

QPlainTextEdit* MemoPage(QTabWidget* Pages, QWidget*& Page, const QString& PageName, const QString& Caption,
                         const QString& MemoName)
{
    // The page starts without a parent; addTab hands it to the tab widget, which then owns it
    // together with the layout and memo inside.
    Page = new QWidget;
    Page->setObjectName(PageName);
    auto* layout = new QVBoxLayout(Page);
    auto* memo = new QPlainTextEdit(Page);
    memo->setObjectName(MemoName);
    layout->addWidget(memo);
    Pages->addTab(Page, Caption);
    return memo;
}

// A page holding one panel that fills it; the panel's layout.
QVBoxLayout* PanelPage(QTabWidget* Pages, QWidget*& Page, QWidget*& Panel, const QString& Caption,
                       const QString& PageName, const QString& PanelName)
{
    Page = new QWidget;
    Page->setObjectName(PageName);
    auto* layout = new QVBoxLayout(Page);
    Panel = new QWidget(Page);
    Panel->setObjectName(PanelName);
    auto* panelLayout = new QVBoxLayout(Panel);
    // Zero margins let the panel's content line up with the page's own layout margin instead of
    // being indented twice.
    panelLayout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(Panel);
    Pages->addTab(Page, Caption);
    return panelLayout;
}

// The grid's and property editor's pick lists take their items as one comma-separated text; the
// schema handler splits the same text at commas again.
QString Joined(const QStringList& Codes)
{
    return Codes.join(u',');
}

} // namespace

// Keeps the view's header up to and including the first AS and replaces everything behind it with
// Query. With "CREATE VIEW LAST_SALES AS SELECT 1" the AS inside LAST is rejected because a letter
// precedes it, so the result is "CREATE VIEW LAST_SALES AS", a line break and the query. Code
// without the word AS, empty code included, is replaced by the query alone.
QString InsertQueryIntoViewCode(const QString& Code, const QString& Query)
{
    // The word AS, not two letters of a name such as LAST_SALES.
    static const QRegularExpression as(u"(?<![A-Za-z0-9_$#])AS(?![A-Za-z0-9_$#])"_s,
                                       QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = as.match(Code);
    if (!match.hasMatch())
        return Query;
    return Code.left(match.capturedEnd()) + u"\r\n"_s + Query;
}

// DataDictionary is borrowed and must outlive the form; the form owns the scratch dictionary and
// the Sources list. Nothing in here writes to the model's objects.
TFormGrid::TFormGrid(QWidget* Owner, int AObjectKind, TCRVDataDictionary* ADataDictionary)
    : TFormSimple(Owner), ScratchDictionary(std::make_unique<TCRVDataDictionary>()),
      Sources(std::make_unique<TCRVNamedObjectsList>(false)), DataDictionary(ADataDictionary),
      ObjectKind(AObjectKind)
{
    const TGridKind& kind = KindOf(ObjectKind);
    // The scratch dictionary needs the model's target before it is used: the data type list, the
    // visibility of the domain preview and the settings behind the generated SQL are read through
    // it or its objects.
    ScratchDictionary->SetTargetDBMS(DataDictionary->GetDBID());
    // Labels and code lists as the model's target has them.
    TCRVDatabaseSettings* settings = DataDictionary->DatabaseSettings.get();
    const bool isSequence = ObjectKind == okSequence;
    setObjectName(QLatin1String(kind.FormName));
    setWindowTitle(isSequence ? settings->seqslabel : QString::fromLatin1(kind.Caption));
    ColumnWidthKey = QLatin1String(kind.Key);
    resize(640, 560);

    for (TCRVNamedObject* object : DataDictionary->Items()) {
        if (!KindClass().IsInstance(object))
            continue;
        // Sources remembers which model objects existed when the dialog opened. ApplyChanges walks
        // this list, so a clone that has vanished by then can be recognised as a deletion.
        Sources->AddReference(object);
        TCRVNamedObject* copy = ScratchDictionary->AddNewObject(KindClass(), true);
        // The clone has to carry the original's identifier, since ApplyChanges pairs the two with
        // FindByID.
        copy->Assign(*object, false);
    }
    // Set after the cloning, so that objects added in the dialog get identifiers beyond the
    // model's. With a model at 56 the first new object becomes 57 and cannot be mistaken for an
    // existing one.
    ScratchDictionary->LastID = DataDictionary->LastID;
    ScratchDictionary->SortByPosNr();

    // The cast is unchecked: the base form must have given Panel1 a vertical layout.
    auto* layout = static_cast<QVBoxLayout*>(Panel1->layout());
    pMain = new QWidget(Panel1);
    pMain->setObjectName(u"pMain"_s);
    auto* mainLayout = new QHBoxLayout(pMain);
    mainLayout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(pMain, 1);
    pAttributeProperties = new QWidget(Panel1);
    pAttributeProperties->setObjectName(u"pAttributeProperties"_s);
    auto* propsLayout = new QVBoxLayout(pAttributeProperties);
    propsLayout->setContentsMargins(0, 0, 0, 0);
    Panel6 = new QLabel(u"Properties"_s, pAttributeProperties);
    Panel6->setObjectName(u"Panel6"_s);
    propsLayout->addWidget(Panel6);
    PageControl = new QTabWidget(pAttributeProperties);
    PageControl->setObjectName(u"PageControl"_s);
    propsLayout->addWidget(PageControl, 1);
    layout->addWidget(pAttributeProperties, 1);
    // These kinds are edited as source text in CodePanel, which gets more height than the property
    // fields of domains and sequences.
    const bool codeKind = ObjectKind == okProcedure || ObjectKind == okView || ObjectKind == okRule;
    pAttributeProperties->setFixedHeight(codeKind ? 300 : 260);

    // The six pages must be added in the order of the captions list in FormShow, which looks up
    // each title by tab index.
    auto* generalPanel =
        PanelPage(PageControl, tsGeneral, pGeneral, u"General"_s, u"tsGeneral"_s, u"pGeneral"_s);
    memDescription =
        MemoPage(PageControl, tsDescription, u"tsDescription"_s, u"Description"_s, u"memDescription"_s);
    memNote = MemoPage(PageControl, tsNote, u"tsNote"_s, u"Note"_s, u"memNote"_s);
    tsDomainUsage = new QWidget;
    tsDomainUsage->setObjectName(u"tsDomainUsage"_s);
    auto* usage = new QVBoxLayout(tsDomainUsage);
    lbDomainUsage = new QListWidget(tsDomainUsage);
    lbDomainUsage->setObjectName(u"lbDomainUsage"_s);
    usage->addWidget(lbDomainUsage);
    PageControl->addTab(tsDomainUsage, u"Domain usage"_s);
    auto* previewPanel = PanelPage(PageControl, tsPreviewSQL, pPreviewSQL, u"Preview SQL"_s,
                                   u"tsPreviewSQL"_s, u"pPreviewSQL"_s);
    memToDo = MemoPage(PageControl, tsToDo, u"tsToDo"_s, u"To do"_s, u"memToDo"_s);

    Grid = new TCRVGrid(pMain);
    Grid->setObjectName(u"Grid"_s);
    mainLayout->addWidget(Grid, 1);
    mainLayout->addSpacing(25);
    Grid->SetRowObjectClass(KindClass());
    // A plain pointer to the clones, so every cell edit lands in the scratch dictionary. The
    // destructor resets it before the clones are freed.
    Grid->Objects = ScratchDictionary.get();
    const QString seqLabel = settings->seqlabel;
    // The second text of each column is the name of the property that its cells read and write,
    // not a display text; the schema handler below also finds its column by that name.
    switch (ObjectKind) {
    case okDomain:
        Grid->AddColumn(u"Domain name"_s, u"ObjectName"_s, 240, TCRVGrid::ckText, QString(), QString());
        Grid->AddColumn(u"Data type"_s, u"DataType"_s, 160, TCRVGrid::ckPickList,
                        ScratchDictionary->DataTypes ? ScratchDictionary->DataTypes->GetListNamesText(true)
                                                     : QString(),
                        QString());
        break;
    case okView:
    case okProcedure:
        Grid->AddColumn(QString::fromLatin1(kind.NameCaption), u"ObjectName"_s, 240, TCRVGrid::ckText,
                        QString(), QString());
        Grid->AddColumn(u"Pos"_s, u"Pos"_s, 40, TCRVGrid::ckInteger, QString(), QString());
        break;
    case okRule:
        Grid->AddColumn(u"Rule name"_s, u"ObjectName"_s, 240, TCRVGrid::ckText, QString(), QString());
        Grid->AddColumn(u"Rule type"_s, u"RuleType"_s, 130, TCRVGrid::ckPickList, Joined(settings->ruletypes),
                        QString());
        Grid->AddColumn(u"Pos"_s, u"Pos"_s, 40, TCRVGrid::ckInteger, QString(), QString());
        break;
    case okSequence:
        Grid->AddColumn(seqLabel + u" name"_s, u"ObjectName"_s, 240, TCRVGrid::ckText, QString(), QString());
        break;
    }
    if (TCRVDatabaseSettings* model = DataDictionary->DatabaseSettings.get(); model && model->enableschemas) {
        QStringList schemas;
        DataDictionary->GetSchemaNames(schemas);
        // A null QString compares equal to an empty one, so this drops the entry of objects
        // without a schema. Duplicates are matched case-sensitively, so "HR" and "hr" both stay
        // and are sorted next to each other.
        schemas.removeAll(QString());
        schemas.removeDuplicates();
        schemas.sort(Qt::CaseInsensitive);
        Grid->AddColumn(u"Schema name"_s, u"Schemaname"_s, 160, TCRVGrid::ckCombo, Joined(schemas),
                        QString());
    }
    const QString word = isSequence ? seqLabel : QString::fromLatin1(kind.Word);
    Grid->SetAddButtonHint(u"Add "_s + word + u" (CTRL-Insert)"_s);
    Grid->SetDeleteButtonHint(u"Delete "_s + word + u" (CTRL-Del)"_s);
    Grid->SetMoveUpButtonHint(u"Move "_s + word + u" upwards"_s);
    Grid->SetMoveDownButtonHint(u"Move "_s + word + u" downwards"_s);
    // Comes after the last AddColumn, including the optional schema column, so that the stored
    // widths meet the complete set of columns.
    Grid->LoadColumnWidths(ColumnWidthKey);
    // Code objects get no move buttons; their place is edited as a number in the Pos column
    // instead.
    Grid->SetVisibleButtons(codeKind
                                ? TCRVGrid::gbAdd | TCRVGrid::gbDelete
                                : TCRVGrid::gbUp | TCRVGrid::gbDown | TCRVGrid::gbAdd | TCRVGrid::gbDelete);
    Grid->UpdatePopupMenu();

    PropertiesEditor = new TPropertiesEditor(pGeneral);
    PropertiesEditor->setObjectName(u"PropertiesEditor"_s);
    generalPanel->addWidget(PropertiesEditor, 1);
    BuildPropertiesEditor();
    CodePanel = new TCodePanel(pGeneral);
    CodePanel->setObjectName(u"CodePanel"_s);
    generalPanel->addWidget(CodePanel, 1);
    PreviewPanel = new TCodePanel(pPreviewSQL);
    PreviewPanel->setObjectName(u"PreviewPanel"_s);
    PreviewPanel->Editor->Memo->setReadOnly(true);
    previewPanel->addWidget(PreviewPanel, 1);
    CodePanel->ApplyEditorSettings();
    PreviewPanel->ApplyEditorSettings();
    if (ObjectKind == okView) {
        CodePanel->ExtraButton->setText(u"Query builder..."_s);
        CodePanel->ExtraButton->resize(140, CodePanel->ExtraButton->height());
        // Removes the panel's own click handlers from the button, which would otherwise still run
        // beside the query builder.
        disconnect(CodePanel->ExtraButton, &QPushButton::clicked, CodePanel, nullptr);
        connect(CodePanel->ExtraButton, &QPushButton::clicked, this,
                [this] { HandleEventErrors([this] { bQueryBuilderClick(); }); });
        // Tested once, while the form is built: a query builder registered later does not enable
        // the button of an open dialog.
        CodePanel->ExtraButton->setEnabled(bool(QueryBuilderCall));
        CodePanel->ExtraButton->show();
    }
    // Code is stored at every text change, unlike the memos. Filling the editor for a newly
    // focused row raises the same signal, and m_Updating keeps that from being taken for typing by
    // the user.
    connect(CodePanel->Editor->Memo, &QsciScintilla::textChanged, this, [this] {
        if (auto* code = dynamic_cast<TCRVCodeObject*>(CurrentObject);
            code && !m_Updating && IsCodeObject(code))
            code->Code = CodePanel->GetCode();
    });
    // The memos store their text when they lose the focus; OK takes the focus first.
    auto store = [this](QPlainTextEdit* Memo, auto Field) {
        Memo->installEventFilter(this);
        // The signal is application-wide, hence the test that this memo is the one losing the
        // focus. CurrentObject must still be the object whose text is shown at that moment.
        // Passing Memo as the context ends the connection together with the memo.
        connect(qApp, &QApplication::focusChanged, Memo, [this, Memo, Field](QWidget* Old, QWidget*) {
            if (Old == Memo && CurrentObject && !m_Updating)
                Field(CurrentObject) = Memo->toPlainText();
        });
    };
    store(memDescription, [](TCRVDatabaseObject* O) -> TRareValue<QString>& { return O->Comment; });
    store(memNote, [](TCRVDatabaseObject* O) -> TRareValue<QString>& { return O->Note; });
    store(memToDo, [](TCRVDatabaseObject* O) -> TRareValue<QString>& { return O->ToDo; });

    Grid->OnBeforeSetValue = [this](QObject*, TCRVNamedObject* Obj, const QString& Property,
                                    const QString& Value) {
        // A half-typed or invalid name must not raise an error when the user is leaving through
        // Cancel, so validation is skipped while that button has the focus.
        if (focusWidget() == bCancel || !Obj)
            return;
        Obj->ValidateName(Property, Value);
        // A schema typed by hand joins the column's list, so the next rows can pick it. With
        // "dbo,hr" and the new value "Sales" the list becomes "dbo,hr,Sales"; a value already
        // listed in the same spelling changes nothing.
        if (Property.compare(u"Schemaname"_s, Qt::CaseInsensitive) == 0 && !Value.trimmed().isEmpty()) {
            const int column = int(Grid->ColumnProperties.indexOf(Property));
            QStringList items = Grid->ColumnItems[column].split(u',', Qt::SkipEmptyParts);
            if (!items.contains(Value.trimmed())) {
                items << Value.trimmed();
                items.sort(Qt::CaseInsensitive);
                Grid->ColumnItems[column] = Joined(items);
            }
        }
    };
    // A changed cell can affect what the pages below show, so they are reloaded as if the row had
    // just been focused.
    Grid->OnValueChanged = [this](QObject*) { GridFocusChanged(); };
    Grid->OnButtonClick = [this](QObject* Sender) {
        HandleEventErrors([this, Sender] { GridButtonClick(Sender); });
    };
    // Keyboard moves, clicks and FocusRowOfObject all arrive here through the selection model,
    // which keeps CurrentObject in step with the grid.
    connect(Grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this] { GridFocusChanged(); });
    connect(Grid->header(), &QHeaderView::sectionClicked, this, [this](int Column) { HeaderClick(Column); });
    connect(PageControl, &QTabWidget::currentChanged, this, [this] { PageControlChange(); });
    bHelp->setVisible(*kind.HelpTopic != 0);
    OnShow = [this] { FormShow(); };
}

// The members are destroyed before the base class deletes the child widgets, so the grid and
// property editor outlive the scratch dictionary. Both are detached from the clones before these
// are freed. Sources refers to objects of the model, so it is only emptied.
TFormGrid::~TFormGrid()
{
    Grid->SaveColumnWidths(ColumnWidthKey);
    Grid->Objects = nullptr;
    PropertiesEditor->SetEditObject(nullptr);
    Sources->Clear();
    ScratchDictionary->ClearAndFree();
}

const TCRVNamedObjectClass& TFormGrid::KindClass() const
{
    switch (ObjectKind) {
    case okDomain:
        return ClassOf<TCRVDomain>();
    case okSequence:
        return ClassOf<TCRVSequence>();
    case okProcedure:
        return ClassOf<TCRVProcedure>();
    case okView:
        return ClassOf<TCRVView>();
    // Only okRule gets here: the constructor's KindOf call has already thrown for unknown kinds.
    default:
        return ClassOf<TCRVRule>();
    }
}

// Decides between CodePanel and the property editor on the General page. A true result also
// justifies the static_cast to TCRVCodeObject in GridFocusChanged; a null object gives false.
bool TFormGrid::IsCodeObject(const TCRVNamedObject* Object) const
{
    return dynamic_cast<const TCRVView*>(Object) || dynamic_cast<const TCRVProcedure*>(Object) ||
           dynamic_cast<const TCRVRule*>(Object);
}

// Fills the property editor once per form; selecting another row only exchanges the edited object.
// Code kinds match neither branch and get no fields, because their General page shows CodePanel.
void TFormGrid::BuildPropertiesEditor()
{
    constexpr quint8 edit = TPropertiesEditor::ekEdit;
    constexpr quint8 list = TPropertiesEditor::ekPickList;
    const TCRVDatabaseSettings* settings = DataDictionary->DatabaseSettings.get();
    auto add = [this](int Column, int Row, const QString& Caption, const QString& Property, quint8 Kind,
                      const QString& Items = QString()) {
        // Null and empty captions differ: a null one is replaced by the property name, while an
        // empty but non-null one is passed on and leaves the field without a title.
        PropertiesEditor->AddEditItem(Column, Row, 0, Caption.isNull() ? Property : Caption, Property, Kind,
                                      Items);
    };
    const QString yesNo = u"Yes,No"_s;
    if (ObjectKind == okDomain) {
        // Two entries with the same column and row numbers, such as Length and Precision or Seed
        // and Increment, share one line of the editor.
        add(1, 1, u"Length"_s, u"Length"_s, edit);
        add(1, 1, u"Precision"_s, u"Precision"_s, edit);
        add(1, 2, QString(), u"Items"_s, edit);
        add(1, 3, QString(), u"Expression"_s, edit);
        add(1, 4, QString(), u"Characterset"_s, edit);
        add(1, 5, QString(), u"Subtype"_s, edit);
        add(1, 6, u"Segment size"_s, u"SegmentSize"_s, edit);
        add(1, 7, QString(), u"Zerofill"_s, list, yesNo);
        add(1, 8, QString(), u"Unsigned"_s, list, yesNo);
        add(1, 9, u"Autoincrement"_s, u"Autonumber"_s, list, yesNo);
        add(1, 10, QString(), u"Seed"_s, edit);
        add(1, 10, QString(), u"Increment"_s, edit);
        add(1, 11, u"Extra options"_s, u"DTOptions"_s, edit);
        add(1, 12, u"Array options"_s, u"ArrayOptions"_s, edit);
        add(2, 1, QString(), u"Collate"_s, edit);
        add(2, 2, u"Check constraint"_s, u"CheckConstraint"_s, edit);
        add(2, 3, u"Default value"_s, u"DefaultValue"_s, edit);
    } else if (ObjectKind == okSequence) {
        add(1, 1, QString(), u"Seed"_s, edit);
        add(1, 2, QString(), u"Increment"_s, edit);
        add(1, 3, u"Max value"_s, u"Max"_s, edit);
        add(1, 4, u"Min value"_s, u"Min"_s, edit);
        // The choices come from the settings of the model's target, so they vary with the database
        // and the code here need not know them.
        add(2, 1, QString(), u"Cycle"_s, list, Joined(settings->seqcyclecodes));
        add(2, 2, u"Cache"_s, u"CacheCode"_s, list, Joined(settings->seqcachecodes));
        add(2, 2, u""_s, u"Cache"_s, edit);
        add(2, 3, QString(), u"Order"_s, list, Joined(settings->seqordercodes));
        add(2, 4, u"Integer type"_s, u"IntegerType"_s, list, Joined(settings->seqintegertypes));
    }
}

// Runs when the dialog is shown, after EditGridObjects has had its chance to add an object and set
// FocusObjectID. Loading the rows comes first, because an object can only be focused once it has a
// row.
void TFormGrid::FormShow()
{
    Grid->LoadRows();
    TCRVNamedObject* focus = FocusObjectID >= 0 ? ScratchDictionary->FindByID(FocusObjectID) : nullptr;
    // Reached for a negative identifier as well as for one that is no longer found; the first
    // object of the kind is then focused, or none if there are none.
    if (!focus)
        focus = ScratchDictionary->FindFirstOfClass(KindClass());
    if (focus)
        Grid->FocusRowOfObject(focus);
    const bool domains = ObjectKind == okDomain;
    PageControl->setTabVisible(PageControl->indexOf(tsDomainUsage), domains);
    // For domains the preview makes sense only where the target supports them; the other kinds
    // always have it.
    PageControl->setTabVisible(PageControl->indexOf(tsPreviewSQL),
                               !domains || ScratchDictionary->DatabaseSettings->enabledomains);
    static const QStringList captions = {u"General"_s,      u"Description"_s, u"Note"_s,
                                         u"Domain usage"_s, u"Preview SQL"_s, u"To do"_s};
    int number = 0;
    // Numbers only the visible tabs but takes captions by the real index. For a sequence the usage
    // page at index 3 is hidden, so index 4 becomes "&4. Preview SQL" and index 5 "&5. To do". The
    // ampersand makes the digit the tab's shortcut.
    for (int i = 0; i < PageControl->count(); ++i)
        if (PageControl->isTabVisible(i))
            PageControl->setTabText(i, u"&%1. %2"_s.arg(++number).arg(captions.value(i)));
    PageControl->setCurrentWidget(tsGeneral);
    // Called explicitly, since an empty grid or an unchanged current row emits no signal and the
    // pages would never be put into their initial state.
    GridFocusChanged();
}

void TFormGrid::ShowEmptyState(bool Empty)
{
    // The labels are made on the first call and then only shown or hidden. Each page must have a
    // box layout, because the cast below does not check it.
    if (m_EmptyLabels.isEmpty())
        for (QWidget* page : {tsGeneral, tsDescription, tsNote, tsDomainUsage, tsPreviewSQL, tsToDo}) {
            auto* label = new QLabel(u"No object selected."_s, page);
            label->setObjectName(u"lNoObject"_s);
            label->setAlignment(Qt::AlignCenter);
            static_cast<QBoxLayout*>(page->layout())->insertWidget(0, label, 1);
            m_EmptyLabels << label;
        }
    for (QLabel* label : m_EmptyLabels)
        label->setVisible(Empty);
}

// Loads all pages from the focused clone, or clears them when there is none, and then lets
// PageControlChange refresh the open page. It may be called again for the same row, as after a
// cell edit.
void TFormGrid::GridFocusChanged()
{
    // While this is set, the change and focus handlers store nothing, so filling the editors
    // cannot write into CurrentObject, which already points to the new row's object.
    m_Updating = true;
    CurrentObject = dynamic_cast<TCRVDatabaseObject*>(Grid->GetFocusedObject());
    TCRVDatabaseObject* object = CurrentObject;
    const bool code = object && IsCodeObject(object);
    // Code objects are withheld from the property editor just like a missing object; passing null
    // also releases the previously edited one.
    PropertiesEditor->SetEditObject(object && !code ? object : nullptr);
    PropertiesEditor->ReadValues();
    memToDo->setPlainText(object ? object->ToDo.Get() : QString());
    memDescription->setPlainText(object ? object->Comment.Get() : QString());
    memNote->setPlainText(object ? object->Note.Get() : QString());
    CodePanel->SetCode(code ? static_cast<TCRVCodeObject*>(object)->Code : QString());
    for (QWidget* memo : {static_cast<QWidget*>(memToDo), static_cast<QWidget*>(memDescription),
                          static_cast<QWidget*>(memNote)})
        memo->setVisible(object);
    lbDomainUsage->setVisible(object);
    PropertiesEditor->setVisible(object && !code);
    CodePanel->setVisible(code);
    ShowEmptyState(!object);
    m_Updating = false;
    // Needed even though the tab stays the same: an open usage or preview page must be recomputed
    // for the new object.
    PageControlChange();
}

// Puts the focus into the page just opened, and fills the usage and preview pages only when they
// are shown, so their cost is not paid on every row change. Memos are hidden without a current
// object, hence the visibility tests.
void TFormGrid::PageControlChange()
{
    QWidget* page = PageControl->currentWidget();
    if (page == tsGeneral)
        CodePanel->SetFocus();
    else if (page == tsToDo && memToDo->isVisible())
        memToDo->setFocus();
    else if (page == tsNote && memNote->isVisible())
        memNote->setFocus();
    else if (page == tsDescription && memDescription->isVisible())
        memDescription->setFocus();
    else if (page == tsDomainUsage)
        FillDomainUsage();
    else if (page == tsPreviewSQL)
        PreviewSQL();
}

void TFormGrid::FillDomainUsage()
{
    lbDomainUsage->clear();
    if (!dynamic_cast<TCRVDomain*>(CurrentObject))
        return;
    QList<TCRVAttribute*> attributes;
    // Searches the model, because the scratch dictionary holds no attributes. Clone and original
    // share the identifier, so a domain renamed in the dialog still finds its users.
    GetAttributesUsingDomain(CurrentObject->ID(), DataDictionary->Items(), attributes);
    for (TCRVAttribute* attribute : attributes)
        lbDomainUsage->addItem(attribute->GetQualifiedName());
}

// Generates from the clone, so the preview shows edits not yet confirmed with OK. Without an
// object or its settings the text stays empty, which also clears the previous preview.
void TFormGrid::PreviewSQL()
{
    PreviewPanel->SetCode(u"Generating SQL. Please wait..."_s);
    QString text;
    if (TCRVDatabaseObject* object = CurrentObject) {
        TCRVTemplateFiller filler;
        filler.DatabaseSettings = object->GetDatabaseSettings();
        if (filler.DatabaseSettings) {
            const TCRVDatabaseSettings& s = *filler.DatabaseSettings;
            // A domain has two possible templates: the CREATE TYPE one if it reports being created
            // as a type, otherwise the CREATE DOMAIN one.
            if (auto* domain = dynamic_cast<TCRVDomain*>(object))
                text = filler.FillDomainTemplate(domain, domain->IsCreatedAsType() ? s.SQLCreateType
                                                                                   : s.SQLCreateDomain);
            else if (auto* view = dynamic_cast<TCRVView*>(object))
                text = filler.FillViewTemplate(view, s.SQLCreateView);
            else if (auto* rule = dynamic_cast<TCRVRule*>(object))
                text = filler.FillRuleTemplate(rule, s.SQLCreateRule);
            else if (auto* procedure = dynamic_cast<TCRVProcedure*>(object))
                text = filler.FillProcedureTemplate(procedure, s.SQLCreateProcedure);
            else if (auto* sequence = dynamic_cast<TCRVSequence*>(object))
                text = filler.FillSequenceTemplate(sequence, s.SQLCreateSequence);
        }
    }
    PreviewPanel->SetCode(text);
    PreviewPanel->SetFocus();
}

void TFormGrid::bQueryBuilderClick()
{
    QString sql;
    // A false result means that no query was delivered, and the view's code stays as it is.
    if (!QueryBuilderCall || !QueryBuilderCall(this, sql))
        return;
    // The new text reaches the view through the editor's change handler; nothing is stored here
    // directly.
    CodePanel->SetCode(InsertQueryIntoViewCode(CodePanel->GetCode(), sql));
    CodePanel->SetFocus();
}

// Adds to the scratch dictionary only and leaves showing the row to the caller. GridButtonClick
// reloads the grid afterwards, while EditGridObjects calls this before the form is shown and
// relies on FormShow.
TCRVDatabaseObject* TFormGrid::AddNewObject()
{
    if (ObjectKind != okDomain && ObjectKind != okSequence && ObjectKind != okProcedure &&
        ObjectKind != okView && ObjectKind != okRule)
        return nullptr;
    auto* object = static_cast<TCRVDatabaseObject*>(ScratchDictionary->AddNewObject(KindClass(), true));
    if (DataDictionary->DatabaseSettings && DataDictionary->DatabaseSettings->enableschemas) {
        TCRVProject* project = GetActiveProject();
        // New objects start in the active project's default schema, or with an empty one if no
        // project is active.
        object->Schema =
            project ? project->Settings->CommonSettings.GetValue(u"DefaultSchemaName"_s) : QString();
    }
    return object;
}

// Removes just the clone; the original goes in ApplyChanges, which finds no partner for it. The
// caller must first drop its own pointers to the object.
bool TFormGrid::DeleteObject(TCRVDatabaseObject* Object)
{
    ScratchDictionary->DeleteObject(Object);
    return true;
}

void TFormGrid::GridButtonClick(QObject* Sender)
{
    if (Sender == Grid->AddButton) {
        if (TCRVDatabaseObject* object = AddNewObject()) {
            Grid->LoadRows();
            Grid->FocusRowOfObject(object);
        }
    } else if (Sender == Grid->DeleteButton) {
        auto* object = dynamic_cast<TCRVDatabaseObject*>(Grid->GetFocusedObject());
        if (!object)
            return;
        const bool confirmed =
            MainWindowCalls.ConfirmDelete
                ? MainWindowCalls.ConfirmDelete(u"object \""_s + object->GetName() + u"\""_s)
                : AskYesNo(u"Are you sure that you want to delete object \"%1\"?"_s.arg(object->GetName()));
        if (!confirmed)
            return;
        // Picks the neighbour to focus after the deletion: the row below, else the one above, else
        // none. In a grid of five, deleting index 4 selects index 3. The object is kept and not
        // the row, since LoadRows and sorting rearrange the rows.
        TCRVGridRow* row = Grid->FocusedRow();
        TCRVNamedObject* next = nullptr;
        if (row->Index + 1 < Grid->RowCount())
            next = Grid->Row(row->Index + 1)->Obj;
        else if (row->Index > 0)
            next = Grid->Row(row->Index - 1)->Obj;
        // Both references are cleared before the clone is freed; otherwise a focus change or the
        // property editor could still reach the deleted object.
        CurrentObject = nullptr;
        PropertiesEditor->SetEditObject(nullptr);
        DeleteObject(object);
        Grid->LoadRows();
        // Reloading loses the order chosen by a header click, so it is applied again. A negative
        // SortColumn means that no header has been clicked.
        if (SortColumn >= 0)
            Grid->SortRows(SortColumn, SortDescending ? Qt::DescendingOrder : Qt::AscendingOrder);
        if (next)
            Grid->FocusRowOfObject(next);
    }
    // Also runs for the buttons not handled above, so the pages agree with the grid after any of
    // them.
    GridFocusChanged();
}

// A second click on the same column reverses it, and another column starts ascending: clicks on
// columns 0, 0 and 1 in an unsorted grid give ascending, descending, ascending. The state is kept
// for GridButtonClick to restore.
void TFormGrid::HeaderClick(int Column)
{
    if (Column == SortColumn)
        SortDescending = !SortDescending;
    else
        SortDescending = false;
    SortColumn = Column;
    Grid->SortRows(SortColumn, SortDescending ? Qt::DescendingOrder : Qt::AscendingOrder);
}

// Carries the differences over to the model in a fixed order: existing objects are updated or
// deleted, new ones added, the identifier counter restored, and only then the attributes refreshed
// from their domains. Without an undo list the same changes are made but not recorded.
void TFormGrid::ApplyChanges()
{
    if (UndoList)
        UndoList->BeginAction();
    bool changed = false;
    // Must be called before the object is altered, since undo needs its former state.
    auto recordChanged = [&](TCRVNamedObject* Object) {
        changed = true;
        if (UndoList)
            UndoList->RecordChanged(Object, QString());
    };
    // The grid's order is the objects' order; giving the copies their places first lets the XML
    // comparison see a move as a change, so it is undone with the rest.
    if (ObjectKind != okDomain)
        for (int i = 0; i < ScratchDictionary->Count(); ++i)
            ScratchDictionary->GetItem(i)->PosNr = i;

    QList<TCRVAttribute*> dependents;
    QSet<TCRVEntity*> dependentEntities;
    // Attributes follow their domain again after OK: their entities are recorded before any of
    // them changes, so undo takes the attributes back with the domain.
    auto handleDependents = [&](TCRVDomain* Source, TCRVDomain* Copy) {
        QList<TCRVAttribute*> attributes;
        GetAttributesUsingDomain(Source->ID(), DataDictionary->Items(), attributes);
        for (TCRVAttribute* attribute : attributes) {
            auto* entity = dynamic_cast<TCRVEntity*>(attribute->GetEntity());
            // An entity may use the domain in several attributes; the set makes sure it is
            // recorded once, before the first change, and notified once at the end.
            if (entity && !dependentEntities.contains(entity)) {
                dependentEntities.insert(entity);
                recordChanged(entity);
            }
            dependents << attribute;
            // A null Copy means that the domain is being deleted. Its attributes are still
            // collected for the later refresh, but there are no new values to compare.
            if (!Copy)
                continue;
            // Clears an attribute's check or default only when the domain had one and has lost it.
            // If the domain's default goes from 0 to empty, its attributes lose theirs; if it was
            // empty all along, an attribute's own default survives. This compares with the old
            // values, so it has to run before Source is overwritten.
            if (Copy->GetCheckExpression().isEmpty() && !Source->GetCheckExpression().isEmpty())
                attribute->SetCheckValue(QString());
            if (Copy->GetDefaultValue().isEmpty() && !Source->GetDefaultValue().isEmpty())
                attribute->SetDefaultValue(QString());
        }
    };

    // Saved because the adding loop below moves the counter back and forth.
    const qint32 lastID = DataDictionary->LastID;
    QSet<qint32> sourceIDs;
    for (int i = Sources->Count() - 1; i >= 0; --i) {
        TCRVNamedObject* source = Sources->GetItem(i);
        sourceIDs.insert(source->ID());
        TCRVNamedObject* copy = ScratchDictionary->FindByID(source->ID());
        if (copy) {
            // The XML texts serve as the equality test over everything they contain, so untouched
            // objects are neither recorded nor notified.
            if (source->WriteXMLElement(QString()) == copy->WriteXMLElement(QString()))
                continue;
            if (auto* domain = dynamic_cast<TCRVDomain*>(source))
                handleDependents(domain, static_cast<TCRVDomain*>(copy));
            recordChanged(source);
            // The original is overwritten in place and not replaced, so pointers to it held
            // elsewhere in the model stay valid.
            source->ReadXML(copy->WriteXML());
            source->DoNameChange();
        } else {
            if (auto* domain = dynamic_cast<TCRVDomain*>(source))
                handleDependents(domain, nullptr);
            changed = true;
            DataDictionary->DeleteObject(source);
        }
    }
    for (TCRVNamedObject* copy : ScratchDictionary->Items()) {
        // sourceIDs also holds the identifiers of deleted originals, so whatever is left here was
        // added in the dialog.
        if (sourceIDs.contains(copy->ID()))
            continue;
        // The model hands out the copy's identifier, so the added event (which records the
        // addition for undo) already names the object as it will stay.
        DataDictionary->LastID = copy->ID() - 1;
        TCRVNamedObject* object = DataDictionary->AddNewObject(KindClass(), true);
        object->ReadXML(copy->WriteXML());
        // Set again after reading the XML, so the new object ends up at its clone's position in
        // any case.
        object->PosNr = copy->PosNr;
        changed = true;
        object->DoNameChange();
    }
    // The counter must not stay below an identifier in use. If clones 58 and 57 are added in that
    // order, the loop leaves it at 57; the maximum puts it back to 58, so the next object gets 59.
    DataDictionary->LastID = std::max(lastID, ScratchDictionary->LastID);
    // Waits until all domains have their final content, and comes before the entities are told of
    // the change, so that listeners see finished attributes.
    for (TCRVAttribute* attribute : dependents)
        attribute->ApplyDomain();
    for (TCRVEntity* entity : dependentEntities)
        entity->DoChange();
    if (UndoList)
        UndoList->EndAction(u"edit "_s + QString(ObjectKindCaptions[ObjectKind]).toLower(), changed);
}

// Cancel goes straight to the base class and leaves the model untouched. On OK, everything still
// open in an editor is brought into the clones before they are compared with the originals.
void TFormGrid::done(int Result)
{
    if (Result == mrOk) {
        bOK->setFocus();
        try {
            // Completes a cell still in edit mode, which runs the name validation. A rejected
            // value is reported and the return keeps the dialog open with nothing applied yet.
            Grid->EndEditNode();
        } catch (const ECRVError& e) {
            ShowErrorMessage(e.Message());
            return;
        }
        // Stores the memos directly, so their last text is kept even if moving the focus to OK did
        // not trigger the handlers.
        if (CurrentObject) {
            CurrentObject->Comment = memDescription->toPlainText();
            CurrentObject->Note = memNote->toPlainText();
            CurrentObject->ToDo = memToDo->toPlainText();
        }
        ApplyChanges();
    }
    TFormSimple::done(Result);
}

// Returns true whenever the dialog was closed with OK, even if nothing was changed, and false on
// Cancel or without a dictionary. With New set, FocusObjectID is ignored and the freshly added
// object is focused; as it exists only in the form's scratch dictionary, Cancel discards it.
bool EditGridObjects(TCRVDataDictionary* DataDictionary, int Kind, qint32 FocusObjectID, bool New)
{
    if (!DataDictionary)
        return false;
    TFormGrid form(ApplicationMainForm(), Kind, DataDictionary);
    if (New) {
        if (TCRVDatabaseObject* object = form.AddNewObject())
            form.FocusObjectID = object->ID();
    } else {
        form.FocusObjectID = FocusObjectID;
    }
    const bool result = form.exec() == mrOk;
    if (!result)
        return false;
    QApplication::processEvents();
    // An optional hook of the main window; names or positions of code objects may have changed, so
    // their folders are sorted again.
    if (MainWindowCalls.SortCodeObjectFolders)
        MainWindowCalls.SortCodeObjectFolders();
    // Views can appear in diagrams, so an accepted edit of views also brings the project's
    // diagrams into line with the main one.
    if (Kind == okView)
        if (TCRVProject* project = GetActiveProject(); project && project->Diagrams)
            project->Diagrams->SynchronizeWithMainDiagram();
    return true;
}
