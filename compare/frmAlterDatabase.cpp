/*
 * Asks where an alter goes and with which options, and stores the answers in the settings lists
 * the caller passed in. InitializeForm fills the pages from those lists and from the preceding
 * comparison, and SaveOptions writes them back when the dialog is closed with OK. AlterOptionRows
 * drives both the filling and the saving of the options grid, so a row added there is shown and
 * stored without further code. IsOptionEnabled decides which rows apply to the model's target,
 * both in the grid and on saving.
 */
#include "compare/frmAlterDatabase.h"

#include "app/zMainWindowCalls.h"
#include "compare/frmCompareOptions.h"
#include "compare/zComparisonOptions.h"
#include "foundation/zDialogs.h"
#include "foundation/zErrors.h"
#include "foundation/zHelpRouter.h"
#include "foundation/zSettingsList.h"
#include "foundation/zSettingsListInspector.h"
#include "model/zDataDictionary.h"
#include "model/zDatabaseSettings.h"
#include "model/zTargetDatabases.h"
#include "projects/zProject.h"
#include "projects/zProjectSettings.h"
#include "reveng/framLoadDatabase.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

// The list is built on the first call and kept for the life of the program, so the returned
// reference stays valid.
const QList<TGenerationOptionRow>& AlterOptionRows()
{
    using R = TGenerationOptionRow;
    static const QList<TGenerationOptionRow> rows = [] {
        QList<TGenerationOptionRow> list;
        list.append({u"General options"_s, QString(), R::rkHeading});
        list.append({u"Ignore object descriptions"_s, u"DONOTUSECOMMENTS"_s, R::rkCheckBox});
        // The table elements are the comparison's, followed by the table scripts.
        bool inTable = false;
        // Copies one section of the comparison rows. The flag goes on at the heading with this
        // caption and off at the next heading, so the heading itself and the rows under it are
        // taken. The caption has to match the comparison's text exactly, or the section is left
        // out.
        for (const TGenerationOptionRow& row : ComparisonOptionRows()) {
            if (row.Kind == R::rkHeading)
                inTable = row.Caption == u"Ignored table elements"_s;
            if (inTable)
                list.append(row);
        }
        list.append({u"Ignore table begin/end scripts"_s, u"DONOTUSETABLESCRIPTS"_s, R::rkCheckBox});
        list.append({u"Ignored elements for script based objects (view, procedures etc)"_s, QString(), R::rkHeading});
        list.append({u"Ignore comments in code"_s, u"DONOTUSECOMMENTSINCODE"_s, R::rkCheckBox});
        list.append({u"Other options"_s, QString(), R::rkHeading});
        list.append({u"Global prefix"_s, u"GLOBALPREFIX"_s, R::rkText});
        list.append({u"Convert domains to normal data types"_s, u"CONVERTDOMAINS"_s, R::rkCheckBox});
        list.append({u"Use explicit nullability"_s, u"USEEXPLICITNULLABILITY"_s, R::rkCheckBox});
        list.append({u"Ignore begin/end alter database scripts"_s, u"DONOTUSEDATABASESCRIPTS"_s, R::rkCheckBox});
        list.append({u"Exclude script header"_s, u"EXCLUDEHEADER"_s, R::rkCheckBox});
        list.append({u"Exclude remarks in script"_s, u"EXCLUDEREMARKS"_s, R::rkCheckBox});
        return list;
    }();
    return rows;
}

// The lists and the model are kept as plain pointers and used until the dialog closes, so they
// must outlive it. The controls get their contents later, in InitializeForm.
TFormAlterDatabase::TFormAlterDatabase(QWidget* Owner, TCRVDataDictionary* Model, TCRVSettingsList* DBParams,
                                       TCRVSettingsList* Options, const TCRVSettingsList* CompareDBParams,
                                       const TCRVSettingsList* CompareOptions, QStringList* CongenDirectives,
                                       const TTargetDatabases* Targets)
    : TFormSimple(Owner), m_Model(Model), m_DBParams(DBParams), m_Options(Options),
      m_CompareDBParams(CompareDBParams), m_CompareOptions(CompareOptions), m_CongenDirectives(CongenDirectives),
      m_Targets(Targets)
{
    setObjectName(u"FormAlterDatabase"_s);
    setWindowTitle(u"Alter database"_s);
    SetBorderStyle(bsDialog);
    bOK->setObjectName(u"bOK"_s);
    auto* layout = static_cast<QVBoxLayout*>(Panel1->layout());
    lInfo = new QLabel(u"The alter database tool will help you altering an existing database schema. An alter script "
                       u"will be generated for SQL databases. For non-SQL databases, the database file(s) will be "
                       u"altered. Note that only the selected objects will be altered."_s,
                       Panel1);
    lInfo->setWordWrap(true);
    layout->addWidget(lInfo);
    PageControl = new QTabWidget(Panel1);
    layout->addWidget(PageControl, 1);

    tsGeneral = new QWidget();
    auto* general = new QVBoxLayout(tsGeneral);
    TargetFrame = new TFrameLoadDatabase(tsGeneral);
    TargetFrame->TargetDatabases = Targets;
    TargetFrame->CaptionWidth = 130;
    TargetFrame->SetPurpose(TFrameLoadDatabase::puAlter);
    TargetFrame->SetShowStoredConnection(false);
    TargetFrame->SetShowTestConnection(false);
    TargetFrame->SetShowInfo(false);
    general->addWidget(TargetFrame, 1);
    PageControl->addTab(tsGeneral, u"General"_s);

    // The grid gets a callback instead of fixed flags, so it follows the same rule that
    // SaveOptions applies.
    OptionsGrid = AddOptionsPage(PageControl, u"Options"_s, tsOptions,
                                 [this](const QString& Key) { return IsOptionEnabled(Key); });

    tsConditional = new QWidget();
    auto* conditional = new QVBoxLayout(tsConditional);
    auto* text = new QLabel(u"Conditional generation lets you generate selected parts of your data model. Please "
                            u"define the generation directive(s) that must be used for the model database schema "
                            u"generation."_s,
                            tsConditional);
    text->setWordWrap(true);
    conditional->addWidget(text);
    conditional->addWidget(new QLabel(u"Generation directive:"_s, tsConditional));
    cbGenerationDirective = new QComboBox(tsConditional);
    cbGenerationDirective->setEditable(true);
    conditional->addWidget(cbGenerationDirective);
    conditional->addStretch();
    PageControl->addTab(tsConditional, u"Conditional generation"_s);

    // The box sits in the button panel at a fixed position, outside the layouts, and therefore
    // needs adjustSize to fit its caption.
    cbArchiveModel = new QCheckBox(u"Archive current model"_s, pButtons);
    cbArchiveModel->setObjectName(u"cbArchiveModel"_s);
    cbArchiveModel->adjustSize();
    cbArchiveModel->move(8, 12);

    connect(bHelp, &QPushButton::clicked, this, [] { ShowHelpTopic(u"Updatingdatabase1"_s); });
}

// Without a model or its settings nothing is ruled out. The header and remarks options depend on
// the target type, which must be 0; code comments can be ignored for every target; the remaining
// keys follow the comparison's own rule. The keys tested here are compared in upper case.
bool TFormAlterDatabase::IsOptionEnabled(const QString& Key) const
{
    const TCRVDatabaseSettings* target = m_Model ? m_Model->DatabaseSettings.get() : nullptr;
    if (!target)
        return true;
    const QString key = Key.toUpper();
    if (key == "EXCLUDEHEADER"_L1 || key == "EXCLUDEREMARKS"_L1)
        return TargetTypeFromText(target->targettype) == 0;
    if (key == "DONOTUSECOMMENTSINCODE"_L1)
        return true;
    return IsComparisonOptionEnabled(target, Key);
}

void TFormAlterDatabase::InitializeForm()
{
    TFormSimple::InitializeForm();
    QStringList names;
    if (m_Targets)
        m_Targets->GetUpdateDatabaseTargetNames(names, false);
    TargetFrame->SetDatabaseTypes(names);
    TargetFrame->SetDBID(m_Model ? m_Model->GetDBID() : QString());
    // The alter is made for the model's own target, so the type is shown but cannot be changed.
    TargetFrame->SetDatabaseTypeEnabled(false);
    // A target with an SQLMODIFYFILE parameter is altered through a script file, so the
    // comparison's connection is of no use to it. For the others that connection is offered, but
    // only while no alter parameters are stored: once m_DBParams has entries, they are kept. The
    // copy goes straight into the caller's list, before OK is pressed.
    const bool script = m_Model && m_Model->DatabaseSettings &&
                        m_Model->DatabaseSettings->moddbparams.IndexOfName(u"SQLMODIFYFILE"_s) >= 0;
    if (m_DBParams->Count() == 0 && !script && m_CompareDBParams)
        m_DBParams->Assign(*m_CompareDBParams);
    if (m_DBParams->Count() > 0)
        TargetFrame->SetConnectionParameters(*m_DBParams);

    FillOptionRows(OptionsGrid, AlterOptionRows(), *m_Options);

    cbGenerationDirective->clear();
    if (m_CongenDirectives)
        cbGenerationDirective->addItems(*m_CongenDirectives);
    // Adding items makes the first one current, so the text is set afterwards. It shows the
    // directive the comparison used, or nothing, and not the latest entry of the history.
    cbGenerationDirective->setEditText(m_CompareOptions ? m_CompareOptions->GetValue(u"GENERATIONDIRECTIVE"_s)
                                                        : QString());
    cbArchiveModel->setChecked(true);
    PageControl->setCurrentWidget(tsGeneral);
}

// The steps that can stop the save come first and work on a local list. A missing parameter or a
// refused overwrite therefore leaves the stored settings as they were.
void TFormAlterDatabase::SaveOptions()
{
    TargetFrame->CheckRequiredParameters();
    TCRVSettingsList params;
    TargetFrame->GetConnectionParameters(params, false);
    params.SetValue(u"DBID"_s, TargetFrame->GetDBID());
    // An alter script never replaces an existing file unasked.
    const QString modifyFile = params.GetValue(u"SQLMODIFYFILE"_s);
    if (!modifyFile.isEmpty() && QFileInfo::exists(modifyFile) && !ConfirmOverwriteFile(modifyFile))
        throw ECRVError(u"The alter script \"%1\" was not replaced."_s.arg(modifyFile));

    m_DBParams->Clear();
    m_DBParams->Assign(params);
    m_Options->Clear();
    // A hidden box counts as not archiving, even if it is still checked. isHidden is used because
    // isVisible would also be false whenever a parent is not shown.
    m_Options->SetValue(u"ARCHIVEMODEL"_s, !cbArchiveModel->isHidden() && cbArchiveModel->isChecked() ? u"1"_s : u"0"_s);
    // Headings have no key and are skipped. An option that does not apply to the target is stored
    // empty, whatever the grid holds for it, so a tick that has no meaning there does not reach
    // the alter.
    for (const TGenerationOptionRow& row : AlterOptionRows())
        if (!row.Key.isEmpty())
            m_Options->SetValue(row.Key, IsOptionEnabled(row.Key) ? OptionsGrid->GetValue(row.Key) : QString());
    m_Options->SetValue(u"GENERATIONDIRECTIVE"_s, cbGenerationDirective->currentText());
    // The directives offered in the box, together with the one just entered, make up the new
    // history, which replaces the project's list.
    if (m_CongenDirectives) {
        QStringList history;
        for (int i = 0; i < cbGenerationDirective->count(); ++i)
            history.append(cbGenerationDirective->itemText(i));
        *m_CongenDirectives = UpdateDirectiveHistory(cbGenerationDirective->currentText(), history);
    }
}

// Only OK saves. If saving fails, the base done is not called, so the dialog stays open and the
// user can correct the entry; other results close it without saving.
void TFormAlterDatabase::done(int Result)
{
    if (Result == mrOk && !HandleEventErrors([this] { SaveOptions(); }))
        return;
    TFormSimple::done(Result);
}

// Returns false without a dialog when there is no active project or no model. Both flows store
// into the same AltDB lists and differ only in the comparison lists they read.
bool ShowAlterDatabaseOptions(TCRVDataDictionary* Model, int CompareMode)
{
    TCRVProject* project = GetActiveProject();
    if (!project || !Model)
        return false;
    // Definitions are loaded here only when the global ones are missing. The local object is
    // declared before the form because the form keeps a pointer to it.
    TTargetDatabases own;
    const TTargetDatabases* targets = TargetDatabases;
    if (!targets) {
        own.LoadDefinitions();
        targets = &own;
    }
    TCRVProjectSettings& settings = *project->Settings;
    // Mode 2 compares archived versions, which involves no connection, so none is passed to be
    // offered again; its directive comes from CompVer_Options. Other modes take both from the
    // UpdDB lists.
    const bool versions = CompareMode == 2;
    TFormAlterDatabase form(nullptr, Model, &settings.AltDB_DBParams, &settings.AltDB_Options,
                            versions ? nullptr : &settings.UpdDB_DBParams,
                            versions ? &settings.CompVer_Options : &settings.UpdDB_Options, &settings.CongenDirectives,
                            targets);
    return form.exec() == mrOk;
}
