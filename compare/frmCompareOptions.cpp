/*
 * Runs the dialog that sets up a comparison: the source to compare with, the options, schema
 * mappings, object filtering, a generation directive and custom rules. The caller hands in two
 * settings lists that the form does not own; InitializeForm reads them into the controls, and
 * SaveOptions writes them back when the dialog closes with Compare. The target chosen on the first
 * page decides which option rows are enabled, so the other pages depend on it through ChosenDBID
 * and GetTargetDefinition. Object selection lives in the model itself, which is why the flags are
 * remembered before they are changed and put back on any result but Compare.
 */
#include "compare/frmCompareOptions.h"

#include "app/zMainWindowCalls.h"
#include "compare/frmComparisonRules.h"
#include "compare/framCompareVersions.h"
#include "compare/frmSelectObjectsFromDD.h"
#include "compare/zComparisonOptions.h"
#include "foundation/zDialogs.h"
#include "foundation/zErrors.h"
#include "foundation/zHelpRouter.h"
#include "foundation/zSettingsList.h"
#include "foundation/zSettingsListInspector.h"
#include "foundation/zStringUtils.h"
#include "model/zDataDictionary.h"
#include "model/zDatabaseSettings.h"
#include "model/zTargetDatabases.h"
#include "projects/zProject.h"
#include "projects/zProjectSettings.h"
#include "projects/zVersions.h"
#include "reveng/framLoadDatabase.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace
{
// These captions double as the filter values that SaveOptions hands over and InitializeForm
// compares with the stored text. A changed wording no longer matches what projects already hold,
// and the dialog then falls back to comparing all objects.
const QString AllObjects = u"Compare all objects"_s;
const QString IndividualObjects = u"Select individual objects"_s;
const QString SelectSchemas = u"Select schemas"_s;
} // namespace

// Page is an output: it receives the new tab widget, so the caller can find the tab later with
// indexOf. The returned grid has no rows yet; FillOptionRows adds them.
TCRVSettingsListInspector* AddOptionsPage(QTabWidget* Pages, const QString& Caption, QWidget*& Page,
                                          const std::function<bool(const QString& Key)>& IsEnabled)
{
    Page = new QWidget();
    auto* layout = new QVBoxLayout(Page);
    auto* grid = new TCRVSettingsListInspector(Page);
    grid->setObjectName(u"OptionsGrid"_s);
    grid->SetCheckBoxes(true);
    grid->SetSplitter(210);
    // IsEnabled is copied into the callback, which outlives this call. Whatever the function
    // itself captures must live as long as the grid.
    grid->OnItemVisible = [IsEnabled](QObject*, const QString& Key, bool& Visible) { Visible = IsEnabled(Key); };
    layout->addWidget(grid);
    Pages->addTab(Page, Caption);
    // What IsEnabled answers may have changed while another tab was open, for instance after a new
    // database type was picked, so the rows are evaluated again when this tab comes to the front.
    // Capturing Page by value copies the widget pointer, not the caller's variable. With the grid
    // as context object, the connection ends when the grid is destroyed.
    QObject::connect(Pages, &QTabWidget::currentChanged, grid, [Pages, Page, grid] {
        if (Pages->currentWidget() == Page)
            grid->RefreshItems();
    });
    return grid;
}

// The number after the value is the row kind for the inspector: 0 for a heading, 1 for free text
// and 2 for the remaining kinds. A row without a key gets an empty value instead of a lookup in
// Options.
void FillOptionRows(TCRVSettingsListInspector* Grid, const QList<TGenerationOptionRow>& Rows,
                    const TCRVSettingsList& Options)
{
    Grid->Clear();
    for (const TGenerationOptionRow& row : Rows)
        Grid->AddItem(row.Caption, row.Key, row.Key.isEmpty() ? QString() : Options.GetValue(row.Key),
                      row.Kind == TGenerationOptionRow::rkHeading ? 0
                      : row.Kind == TGenerationOptionRow::rkText  ? 1
                                                                  : 2,
                      0, QString(), 0);
    Grid->RefreshItems();
}

// Builds the pages and wires the buttons, but loads no values: the lists, the model and the
// targets are just kept as pointers and must outlive the form. Values arrive in InitializeForm,
// which leaves the caller time to set Versions, Caption and ShowDatabaseType in between.
TFormCompareOptions::TFormCompareOptions(QWidget* Owner, int Mode, bool FromSQLFile, TCRVDataDictionary* Model,
                                         TCRVSettingsList* DBParams, TCRVSettingsList* Options,
                                         QStringList* CongenDirectives, const TTargetDatabases* Targets)
    : TFormSimple(Owner), m_Mode(Mode), m_FromSQLFile(FromSQLFile), m_Model(Model), m_DBParams(DBParams),
      m_Options(Options), m_CongenDirectives(CongenDirectives), m_Targets(Targets)
{
    setObjectName(u"FormCompareOptions"_s);
    bOK->setText(u"Compare"_s);
    bOK->setObjectName(u"bOK"_s);
    // The cast relies on the base form having given Panel1 a QVBoxLayout; another layout type
    // there would make this undefined.
    auto* layout = static_cast<QVBoxLayout*>(Panel1->layout());
    lInfo = new QLabel(Panel1);
    lInfo->setWordWrap(true);
    layout->addWidget(lInfo);
    PageControl = new QTabWidget(Panel1);
    layout->addWidget(PageControl, 1);

    // The first page holds three alternative sources in one layout: a live connection, two model
    // versions or an SQL file. InitializeForm leaves exactly one of them visible. This page has to
    // stay the first tab, because its caption is later set through index 0.
    tsDatabase = new QWidget();
    auto* database = new QVBoxLayout(tsDatabase);
    ConnectionFrame = new TFrameLoadDatabase(tsDatabase);
    ConnectionFrame->TargetDatabases = Targets;
    ConnectionFrame->CaptionWidth = 130;
    ConnectionFrame->SetPurpose(TFrameLoadDatabase::puImport);
    ConnectionFrame->SetShowStoredConnection(false);
    ConnectionFrame->SetShowInfo(false);
    database->addWidget(ConnectionFrame, 1);
    VersionsFrame = new TFrameCompareVersions(tsDatabase);
    VersionsFrame->TargetDatabases = Targets;
    database->addWidget(VersionsFrame, 1);
    SQLFileFrame = new QWidget(tsDatabase);
    auto* sql = new QGridLayout(SQLFileFrame);
    sql->addWidget(new QLabel(u"Database type:"_s, SQLFileFrame), 0, 0);
    cbSQLDatabaseType = new QComboBox(SQLFileFrame);
    sql->addWidget(cbSQLDatabaseType, 0, 1);
    sql->addWidget(new QLabel(u"SQL file:"_s, SQLFileFrame), 1, 0);
    eSQLFile = new QLineEdit(SQLFileFrame);
    eSQLFile->setObjectName(u"eSQLFile"_s);
    sql->addWidget(eSQLFile, 1, 1);
    sql->setRowStretch(2, 1);
    database->addWidget(SQLFileFrame, 1);
    PageControl->addTab(tsDatabase, u"Database to load"_s);

    // The callback goes through IsOptionEnabled on this form, so the option rows follow the target
    // chosen at that moment and not the one known at construction.
    OptionsGrid = AddOptionsPage(PageControl, u"Comparison options"_s, tsOptions,
                                 [this](const QString& Key) { return IsOptionEnabled(Key); });

    tsSchemaMapping = new QWidget();
    auto* mapping = new QVBoxLayout(tsSchemaMapping);
    SchemaMappings = new QTableWidget(0, 2, tsSchemaMapping);
    SchemaMappings->setHorizontalHeaderLabels({u"Schema/owner in model"_s, u"Schema/owner in database"_s});
    SchemaMappings->horizontalHeader()->setStretchLastSection(true);
    mapping->addWidget(SchemaMappings, 1);
    auto* mappingButtons = new QHBoxLayout;
    bAddSchemaMapping = new QPushButton(u"Add schema mapping"_s, tsSchemaMapping);
    bDeleteSchemaMapping = new QPushButton(u"Delete schema mapping"_s, tsSchemaMapping);
    mappingButtons->addWidget(bAddSchemaMapping);
    mappingButtons->addWidget(bDeleteSchemaMapping);
    mappingButtons->addStretch();
    mapping->addLayout(mappingButtons);
    // The row count before the insertion is the index of the new last row. Both cells get an item
    // with a sample name for the user to overwrite.
    connect(bAddSchemaMapping, &QPushButton::clicked, this, [this] {
        const int row = SchemaMappings->rowCount();
        SchemaMappings->insertRow(row);
        SchemaMappings->setItem(row, 0, new QTableWidgetItem(u"Schema1"_s));
        SchemaMappings->setItem(row, 1, new QTableWidgetItem(u"Schema2"_s));
    });
    // currentRow is -1 while no cell is current, and then nothing is removed.
    connect(bDeleteSchemaMapping, &QPushButton::clicked, this, [this] {
        if (SchemaMappings->currentRow() >= 0)
            SchemaMappings->removeRow(SchemaMappings->currentRow());
    });
    PageControl->addTab(tsSchemaMapping, u"Schema mapping"_s);

    tsObjectFiltering = new QWidget();
    auto* filtering = new QVBoxLayout(tsObjectFiltering);
    auto* gAll = new QGroupBox(tsObjectFiltering);
    rbAllObjects = new QRadioButton(u"Compare all objects"_s, gAll);
    (new QVBoxLayout(gAll))->addWidget(rbAllObjects);
    auto* gIndividual = new QGroupBox(tsObjectFiltering);
    auto* individual = new QVBoxLayout(gIndividual);
    rbIndividualObjects = new QRadioButton(u"Select individual objects to compare"_s, gIndividual);
    bSelectObjects = new QPushButton(u"Select objects..."_s, gIndividual);
    individual->addWidget(rbIndividualObjects);
    individual->addWidget(bSelectObjects, 0, Qt::AlignLeft);
    auto* gSchemas = new QGroupBox(tsObjectFiltering);
    gSchemas->setObjectName(u"gSchemas"_s);
    auto* schemas = new QVBoxLayout(gSchemas);
    rbSchemas = new QRadioButton(u"Compare objects that belong to selected schemas only"_s, gSchemas);
    lbSchemas = new QListWidget(gSchemas);
    cbIncludeWithoutSchema = new QCheckBox(u"Include objects with undefined schema/owner."_s, gSchemas);
    schemas->addWidget(rbSchemas);
    schemas->addWidget(lbSchemas, 1);
    schemas->addWidget(cbIncludeWithoutSchema);
    filtering->addWidget(gAll);
    filtering->addWidget(gIndividual);
    filtering->addWidget(gSchemas, 1);
    // The three buttons sit in group boxes of their own but switch each other off.
    auto* group = new QButtonGroup(this);
    // Qt makes radio buttons exclusive by themselves just among siblings, and these three have
    // different parents, so the group has to do it.
    for (QRadioButton* button : {rbAllObjects, rbIndividualObjects, rbSchemas})
        group->addButton(button);
    // A switch toggles two buttons, the old one off and the new one on, so the handler runs twice.
    // It derives everything from the checked states, which makes the repetition harmless.
    for (QRadioButton* button : {rbAllObjects, rbIndividualObjects, rbSchemas})
        connect(button, &QRadioButton::toggled, this, [this] { FilterButtonsChanged(); });
    // The result of the selection dialog is not needed here, since the choice is kept in the
    // objects of the model and not in this form.
    connect(bSelectObjects, &QPushButton::clicked, this, [this] {
        if (SelectObjects)
            SelectObjects(this, m_Model);
    });
    PageControl->addTab(tsObjectFiltering, u"Object filtering"_s);
    // The default implementation can be replaced by a caller before the button is clicked, because
    // the click handler reads the member at that time.
    SelectObjects = [](QWidget*, TCRVDataDictionary* Model) {
        return ShowSelectObjectsFromDD(
            Model, u"Select objects to compare"_s,
            u"Select individual objects you would like to compare. Please note that you are making a selection of "
            u"objects from your current model."_s,
            0, {okEntity, okRelationship, okDomain, okSequence, okProcedure, okView});
    };

    tsConditional = new QWidget();
    auto* conditional = new QVBoxLayout(tsConditional);
    conditional->addWidget(new QLabel(u"Generation directive:"_s, tsConditional));
    cbGenerationDirective = new QComboBox(tsConditional);
    cbGenerationDirective->setEditable(true);
    conditional->addWidget(cbGenerationDirective);
    conditional->addStretch();
    bComparisonRules = new QPushButton(u"Custom comparison rules..."_s, tsConditional);
    conditional->addWidget(bComparisonRules, 0, Qt::AlignLeft);
    EditComparisonRules = ShowComparisonRulesDialog;
    // The rules are edited in a copy, so ComparisonRules keeps its old text when the editor
    // reports no change. Even an accepted text reaches the options list no earlier than
    // SaveOptions.
    connect(bComparisonRules, &QPushButton::clicked, this, [this] {
        QString rules = ComparisonRules;
        if (EditComparisonRules && EditComparisonRules(this, rules))
            ComparisonRules = rules;
    });
    PageControl->addTab(tsConditional, u"Advanced"_s);

    // The help topic follows the mode, with the last one serving the comparison of versions.
    connect(bHelp, &QPushButton::clicked, this, [this] {
        ShowHelpTopic(m_Mode == cmUpdateModel    ? u"UpdatingModel"_s
                      : m_Mode == cmUpdateDatabase ? u"UpdatingDatabase"_s
                                                   : u"updatingdatabase3"_s);
    });
}

// Defined here and not in the header because destroying the unique_ptr member needs the full type
// of TCRVDatabaseSettings, which the header merely declares.
TFormCompareOptions::~TFormCompareOptions() = default;

// Finds the target identifier from the source control in use. The versions mode is tested first
// and so wins over the SQL file flag, matching the fromFile condition in InitializeForm and
// SaveOptions. For an SQL file the combo box holds names, which are translated to identifiers;
// without a target list the name itself is returned.
QString TFormCompareOptions::ChosenDBID() const
{
    if (m_Mode == cmVersions)
        return VersionsFrame->GetDBID();
    if (m_FromSQLFile)
    {
        const QString name = cbSQLDatabaseType->currentText();
        return m_Targets ? m_Targets->IDFromName(name) : name;
    }
    return ConnectionFrame->GetDBID();
}

// Loads the definition of the chosen target and keeps it until another identifier is chosen, since
// this is asked for once per option row. Returns null while no target is chosen. The form owns the
// result, and a later call after a change of target destroys it, so callers should not hold on to
// the pointer.
TCRVDatabaseSettings* TFormCompareOptions::GetTargetDefinition()
{
    const QString id = ChosenDBID();
    if (id.isEmpty())
        return nullptr;
    if (!m_TargetDefinition || m_TargetDefinition->DBID != id)
    {
        // The new settings are loaded completely before they replace the cached ones; if loading
        // throws, the previous definition stays in place.
        auto settings = std::make_unique<TCRVDatabaseSettings>();
        settings->DBID = id;
        settings->LoadFromDefinitionFile();
        m_TargetDefinition = std::move(settings);
    }
    return m_TargetDefinition.get();
}

bool TFormCompareOptions::IsOptionEnabled(const QString& Key)
{
    return IsComparisonOptionEnabled(GetTargetDefinition(), Key);
}

// Looks at the settings of the current model, not at the target chosen on the first page, so the
// answer does not change when the user picks another database type.
bool TFormCompareOptions::TargetHasSchemas() const
{
    return m_Model && m_Model->DatabaseSettings && m_Model->DatabaseSettings->enableschemas;
}

// Must run before anything changes the Selected flags. The list is cleared first, so a repeated
// call does not mix two states.
void TFormCompareOptions::RememberSelection()
{
    m_SavedSelection.clear();
    if (m_Model)
        for (const TCRVNamedObject* item : m_Model->Items())
            m_SavedSelection.append({item->ID(), item->Selected});
}

// Objects are looked up again by identifier instead of through kept pointers, so an object that
// has left the model in the meantime is skipped.
void TFormCompareOptions::RestoreSelection()
{
    if (!m_Model)
        return;
    for (const auto& [id, selected] : std::as_const(m_SavedSelection))
        if (TCRVNamedObject* item = m_Model->FindByID(id))
            item->Selected = selected;
}

// Fills the controls from the stored lists. The order matters: target names come first, then the
// chosen target, then the option rows whose visibility depends on it, and the model's selection is
// changed last, after it has been remembered.
void TFormCompareOptions::InitializeForm()
{
    TFormSimple::InitializeForm();
    // The SQL file flag has no meaning when two versions are compared, so it is ignored there.
    const bool fromFile = m_FromSQLFile && m_Mode != cmVersions;
    QString caption = m_Mode == cmUpdateModel      ? u"Compare to database and update model"_s
                      : m_Mode == cmUpdateDatabase ? u"Compare to database and update database"_s
                                                   : u"Compare archived models and update database"_s;
    if (fromFile)
        caption += u" (Load from SQL file)"_s;
    setWindowTitle(Caption.isEmpty() ? caption : Caption);
    VersionsFrame->SetDatabaseTypeVisible(ShowDatabaseType);
    lInfo->setText(m_Mode == cmVersions
                       ? u"The compare model to model tool will compare two versions of your data model. In this dialog "
                         u"you can select the versions to compare and define the compare options. After clicking "
                         u"Compare, the comparison results dialog will be shown."_s
                       : u"The compare model to database tool will compare your current data model to the selected "
                         u"database. In this dialog you can define the database to compare to and the compare options. "
                         u"After clicking Compare, the comparison results dialog will be shown."_s);
    PageControl->setTabText(0, m_Mode == cmVersions ? u"Models to compare"_s : u"Database to load"_s);
    // Hiding this tab has an effect beyond the display: SaveOptions checks its visibility and
    // stores the choice for all objects when it is hidden.
    PageControl->setTabVisible(PageControl->indexOf(tsObjectFiltering), m_Mode != cmVersions);
    ConnectionFrame->setVisible(!fromFile && m_Mode != cmVersions);
    SQLFileFrame->setVisible(fromFile);
    VersionsFrame->setVisible(m_Mode == cmVersions);

    QStringList names;
    if (m_Targets)
    {
        // The offered targets depend on the direction of the update and on whether an SQL file is
        // the source. Without a target list the names stay empty.
        if (m_Mode == cmUpdateModel)
            m_Targets->GetUpdateModelTargetNames(names, m_FromSQLFile);
        else if (m_Mode == cmUpdateDatabase)
            m_Targets->GetUpdateDatabaseTargetNames(names, m_FromSQLFile);
        else
            m_Targets->GetAllNames(names);
    }
    ConnectionFrame->SetDatabaseTypes(names);
    cbSQLDatabaseType->clear();
    cbSQLDatabaseType->addItems(names);

    const TCRVDatabaseSettings* own = m_Model ? m_Model->DatabaseSettings.get() : nullptr;
    // A model tied to a database fixes the type to its own and locks both type controls. An
    // independent model leaves the choice open and starts from the type stored last time. A
    // missing model counts as tied, with an empty identifier.
    const bool independent = own && TargetTypeFromText(own->targettype) == 10;
    // Both type controls are kept in step, whichever is visible. The combo box is not editable, so
    // setCurrentText selects an existing entry and has no effect for an unknown name; the names
    // must therefore be filled in before this is called.
    auto setDBID = [this](const QString& ID) {
        ConnectionFrame->SetDBID(ID);
        if (m_Targets)
            cbSQLDatabaseType->setCurrentText(m_Targets->NameFromID(ID));
    };
    const QString stored = m_DBParams->GetValue(u"DBID"_s);
    if (!independent)
    {
        setDBID(m_Model ? m_Model->GetDBID() : QString());
        ConnectionFrame->SetDatabaseTypeEnabled(false);
        cbSQLDatabaseType->setEnabled(false);
    }
    else
        setDBID(stored.isEmpty() ? u"oracle11"_s : stored);
    // For an independent model the stored parameters are taken over only if a type was stored with
    // them, as they would otherwise be combined with the default type chosen above.
    if (m_DBParams->Count() > 0 && (!independent || !stored.isEmpty()))
        ConnectionFrame->SetConnectionParameters(*m_DBParams);
    eSQLFile->setText(m_DBParams->GetValue(u"SQLFILE"_s));
    if (m_Mode == cmVersions)
        FillVersionsFrame(names);

    FillOptionRows(OptionsGrid, ComparisonOptionRows(), *m_Options);

    const bool schemasOn = TargetHasSchemas();
    PageControl->setTabVisible(PageControl->indexOf(tsSchemaMapping), schemasOn);
    SchemaMappings->setRowCount(0);
    // The mappings are stored as one text with a CRLF between lines. A line is cut at its first
    // equals sign: "dbo=sales" gives "dbo" and "sales", while "a=b=c" gives "a" and "b=c". A line
    // without the sign leaves the second cell empty.
    if (schemasOn)
        for (const QString& line : m_Options->GetValue(u"SCHEMAMAPPINGS"_s).split(u"\r\n"_s, Qt::SkipEmptyParts))
        {
            const int row = SchemaMappings->rowCount();
            SchemaMappings->insertRow(row);
            SchemaMappings->setItem(row, 0, new QTableWidgetItem(line.section(u'=', 0, 0)));
            SchemaMappings->setItem(row, 1, new QTableWidgetItem(line.section(u'=', 1)));
        }

    ComparisonRules = m_Options->GetValue(u"COMPARISONRULES"_s);
    cbGenerationDirective->clear();
    if (m_CongenDirectives)
        cbGenerationDirective->addItems(*m_CongenDirectives);
    // Set after the history was added, because adding items to an empty combo box selects the
    // first one and would replace the text.
    cbGenerationDirective->setEditText(m_Options->GetValue(u"GENERATIONDIRECTIVE"_s));

    lbSchemas->clear();
    tsObjectFiltering->findChild<QGroupBox*>(u"gSchemas"_s)->setVisible(schemasOn);
    if (schemasOn && m_Model)
    {
        QStringList schemas;
        m_Model->GetSchemaNames(schemas);
        for (const QString& schema : schemas)
        {
            // Passing lbSchemas as parent also appends the item to the list. The check state has
            // to be set explicitly, as an item without one shows no check box.
            auto* item = new QListWidgetItem(schema, lbSchemas);
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            item->setCheckState(Qt::Checked);
        }
        cbIncludeWithoutSchema->setChecked(true);
    }
    // The stored filtering choice is shown again; the selection itself starts with every object.
    const QString filtering = m_Options->GetValue(u"OBJECTFILTERING"_s);
    // A stored choice by schema is honoured only while the model has schemas; otherwise its
    // controls are hidden, and the dialog falls back to all objects, as it does for an empty or
    // unknown text.
    if (filtering == IndividualObjects)
        rbIndividualObjects->setChecked(true);
    else if (filtering == SelectSchemas && schemasOn)
        rbSchemas->setChecked(true);
    else
        rbAllObjects->setChecked(true);
    // Called directly because setChecked sends no signal when the button already had that state.
    FilterButtonsChanged();

    // The flags must be saved before SelectAll overwrites them, or cancelling would leave the
    // whole model selected.
    RememberSelection();
    if (m_Model)
        m_Model->SelectAll();
    resize(std::max(width(), 560), 500);
    PageControl->setCurrentWidget(tsDatabase);
}

void TFormCompareOptions::FilterButtonsChanged()
{
    lbSchemas->setEnabled(rbSchemas->isChecked());
    cbIncludeWithoutSchema->setEnabled(rbSchemas->isChecked());
    bSelectObjects->setEnabled(rbIndividualObjects->isChecked());
}

// Both version lists get the same labels, and the labels go in before a version is chosen from
// them. Without archived versions the current one is the sole entry.
void TFormCompareOptions::FillVersionsFrame(const QStringList& TargetNames)
{
    QStringList labels;
    if (Versions)
        Versions->AddLabelsTo(labels, true);
    else
        labels.append(CurrentVersionCaption);
    VersionsFrame->ActiveDBID = m_Model ? m_Model->GetDBID() : QString();
    VersionsFrame->Versions = Versions;
    VersionsFrame->SetDatabaseTypes(TargetNames);
    VersionsFrame->SetToVersionItems(labels);
    VersionsFrame->SetFromVersionItems(labels);
    VersionsFrame->SetToVersion(CurrentVersionCaption);
    // Proposes the second label as the version to start from. With a single label both sides show
    // the current version, a pair that SaveOptions refuses.
    VersionsFrame->SetFromVersion(labels.value(1, CurrentVersionCaption));
    VersionsFrame->SetDBID(u"oracle11"_s);
    VersionsFrame->UpdateDatabaseType();
}

// Checks and collects everything into local objects before it touches the lists of the caller. An
// error thrown on the way leaves these lists as they were, and done then keeps the dialog open.
void TFormCompareOptions::SaveOptions()
{
    const bool fromFile = m_FromSQLFile && m_Mode != cmVersions;
    TCRVSettingsList params;
    if (m_Mode == cmVersions)
    {
        if (VersionsFrame->GetFromVersionLabel() == VersionsFrame->GetToVersionLabel())
            throw ECRVError(u"From and to data model version may not be the same."_s);
        params.SetValue(u"FROMVERSION"_s, VersionsFrame->GetFromVersionNumber());
        params.SetValue(u"TOVERSION"_s, VersionsFrame->GetToVersionNumber());
        params.SetValue(u"DBID"_s, VersionsFrame->GetDBID());
    }
    else if (fromFile)
    {
        const QString file = eSQLFile->text();
        if (!QFileInfo(file).isFile())
            throw ECRVError(u"SQL file to reverse engineer, \"%1\", does not exist."_s.arg(file));
        params.SetValue(u"SQLFILE"_s, file);
        params.SetValue(u"DBID"_s, ChosenDBID());
    }
    else
    {
        ConnectionFrame->CheckRequiredParameters();
        ConnectionFrame->GetConnectionParameters(params, false);
        params.SetValue(u"DBID"_s, ConnectionFrame->GetDBID());
    }

    TComparisonOptionValues values;
    // An option that the chosen target does not enable is passed on with an empty value, so a tick
    // left over from another target does not take effect. Headings without a key are skipped.
    for (const TGenerationOptionRow& row : ComparisonOptionRows())
        if (!row.Key.isEmpty())
            values.Rows.append({row.Key, IsOptionEnabled(row.Key) ? OptionsGrid->GetValue(row.Key) : QString()});
    values.TargetHasSchemas = TargetHasSchemas();
    for (int row = 0; row < SchemaMappings->rowCount(); ++row)
    {
        // A cell that was never given an item yields a null pointer, which is read as empty text.
        auto text = [this, row](int Column) {
            const QTableWidgetItem* item = SchemaMappings->item(row, Column);
            return item ? item->text().trimmed() : QString();
        };
        // A row is dropped when both cells are blank; a half-filled one is kept, so "dbo" with an
        // empty right cell becomes "dbo=".
        if (!text(0).isEmpty() || !text(1).isEmpty())
            values.SchemaMappings.append(text(0) + u'=' + text(1));
    }
    values.ComparisonRules = ComparisonRules;
    values.GenerationDirective = cbGenerationDirective->currentText();
    // The page's own tab state is asked for, not whether it is the page in front, so the filter
    // counts no matter which tab was open when Compare was clicked.
    const bool filteringShown = PageControl->isTabVisible(PageControl->indexOf(tsObjectFiltering));
    values.ObjectFiltering = !filteringShown || rbAllObjects->isChecked() ? AllObjects
                             : rbIndividualObjects->isChecked()           ? IndividualObjects
                                                                          : SelectSchemas;
    // The unchecked schemas are collected: with "hr" unchecked and "sales" checked, the list holds
    // just "hr". This happens for any filter choice, not only for the one by schema.
    for (int i = 0; i < lbSchemas->count(); ++i)
        if (lbSchemas->item(i)->checkState() != Qt::Checked)
            values.SchemasToExclude.append(lbSchemas->item(i)->text());
    values.IncludeObjectsWithoutSchema = cbIncludeWithoutSchema->isChecked();

    // Everything is gathered; now the project's lists change in one go.
    m_DBParams->Clear();
    m_DBParams->Assign(params);
    StoreComparisonOptions(values, *m_Options);
    // The entries of the combo box serve as the old history, and the current text is merged into
    // it by UpdateDirectiveHistory.
    if (m_CongenDirectives)
    {
        QStringList history;
        for (int i = 0; i < cbGenerationDirective->count(); ++i)
            history.append(cbGenerationDirective->itemText(i));
        *m_CongenDirectives = UpdateDirectiveHistory(cbGenerationDirective->currentText(), history);
    }
}

// Closes the form only after the options were stored. If SaveOptions fails on Compare, the early
// return skips the base call, and the user can correct the input. Any other result gives the model
// back its flags; on Compare they stay as chosen in the dialog.
void TFormCompareOptions::done(int Result)
{
    if (Result == mrOk && !HandleEventErrors([this] { SaveOptions(); }))
        return;
    if (Result != mrOk)
        RestoreSelection();
    TFormSimple::done(Result);
}

// Picks the two lists that belong to the mode directly from the project's settings, so a
// successful Compare changes the project without a further copy. Returns false without a dialog
// when no project is active.
bool TFormCompareOptions::Execute(int Mode, bool FromSQLFile)
{
    TCRVProject* project = GetActiveProject();
    if (!project)
        return false;
    // Declared outside the condition because targets may point to it until the dialog has closed.
    // Definitions are loaded here only when no shared list exists.
    TTargetDatabases own;
    const TTargetDatabases* targets = TargetDatabases;
    if (!targets)
    {
        own.LoadDefinitions();
        targets = &own;
    }
    TCRVProjectSettings& settings = *project->Settings;
    TCRVSettingsList* params = Mode == cmUpdateModel      ? &settings.UpdModel_DBParams
                               : Mode == cmUpdateDatabase ? &settings.UpdDB_DBParams
                                                          : &settings.CompVer_DBParams;
    TCRVSettingsList* options = Mode == cmUpdateModel      ? &settings.UpdModel_Options
                                : Mode == cmUpdateDatabase ? &settings.UpdDB_Options
                                                           : &settings.CompVer_Options;
    TFormCompareOptions form(nullptr, Mode, FromSQLFile, project->DataDictionary.get(), params, options,
                             &settings.CongenDirectives, targets);
    // Has to be set before exec, since FillVersionsFrame reads the labels from it.
    form.Versions = project->Versions.get();
    return form.exec() == mrOk;
}
