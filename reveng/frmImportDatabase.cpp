/*
 * Runs the dialog that asks for the source of an import and the object kinds to load. The caller
 * sets DBID and the two lists before the dialog is shown; FormShow then loads the target's
 * definition and fills the frames and option rows from it. OK goes through done, where ReadInput
 * copies the input into the caller's lists and can keep the dialog open by throwing. Connection
 * parameters other than the password are written to the settings on closing and laid over the
 * definition's defaults the next time.
 */
#include "reveng/frmImportDatabase.h"

#include "reveng/framLoadDatabase.h"
#include "reveng/framLoadSQLFile.h"
#include "reveng/frmSelectObjectsToAddToProject.h"

#include "app/zMainWindowCalls.h"
#include "app/zServiceCalls.h"

#include "foundation/zDialogs.h"
#include "foundation/zGlobals.h"
#include "foundation/zHelpRouter.h"
#include "foundation/zModalResult.h"
#include "foundation/zRegistryUtils.h"
#include "foundation/zSettingsList.h"
#include "foundation/zSettingsListInspector.h"
#include "model/zDatabaseSettings.h"
#include "model/zTargetDatabases.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

const QString PasswordKey = u"PASSWORD"_s;

// Ignores case, so a definition that spells the key "Password" is also kept out of the settings,
// both when reading and when writing.
bool IsPassword(const QString& Key)
{
    return Key.compare(PasswordKey, Qt::CaseInsensitive) == 0;
}

} // namespace

TFormImportDatabase::TFormImportDatabase(QWidget* Owner, bool FromSQLFile, const TTargetDatabases* Targets)
    : TFormSimple(Owner), DatabaseSettings(std::make_unique<TCRVDatabaseSettings>()),
      m_FromSQLFile(FromSQLFile)
{
    setObjectName(u"FormImportDatabase"_s);
    SetBorderStyle(bsDialog);
    // The frames keep only the raw pointer, so definitions loaded here are held in m_OwnTargets
    // for the life of the form.
    if (!Targets) {
        m_OwnTargets = std::make_unique<TTargetDatabases>();
        m_OwnTargets->LoadDefinitions();
        Targets = m_OwnTargets.get();
    }
    // The cast is unchecked: the layout of Panel1 has to be a QVBoxLayout.
    auto* layout = static_cast<QVBoxLayout*>(Panel1->layout());
    pInfo = new QWidget(Panel1);
    Image1 = new QLabel(pInfo);
    Image1->setPixmap(style()->standardIcon(QStyle::SP_DriveNetIcon).pixmap(32, 32));
    Image1->setGeometry(8, 8, 32, 32);
    lInfo = new QLabel(pInfo);
    lInfo->setWordWrap(true);
    layout->addWidget(pInfo);
    PageControl = new QTabWidget(Panel1);
    layout->addWidget(PageControl, 1);

    tsGeneral = new QWidget();
    auto* general = new QVBoxLayout(tsGeneral);
    FrameLoadSQLFile = new TFrameLoadSQLFile(tsGeneral);
    FrameLoadSQLFile->TargetDatabases = Targets;
    FrameLoadSQLFile->SetShowDatabaseType(false);
    general->addWidget(FrameLoadSQLFile, 1);
    FrameLoadDatabase = new TFrameLoadDatabase(tsGeneral);
    FrameLoadDatabase->CaptionWidth = 130;
    FrameLoadDatabase->TargetDatabases = Targets;
    FrameLoadDatabase->SetShowStoredConnection(false);
    FrameLoadDatabase->SetShowTestConnection(true);
    FrameLoadDatabase->SetShowInfo(false);
    FrameLoadDatabase->SetShowDatabaseType(false);
    FrameLoadDatabase->SetPurpose(TFrameLoadDatabase::puImport);
    general->addWidget(FrameLoadDatabase, 1);
    PageControl->addTab(tsGeneral, u"General"_s);

    tsOptions = new QWidget();
    auto* options = new QVBoxLayout(tsOptions);
    OptionsInspector = new TCRVSettingsListInspector(tsOptions);
    OptionsInspector->setObjectName(u"OptionsInspector"_s);
    OptionsInspector->SetCheckBoxes(true);
    OptionsInspector->SetSplitter(210);
    // Looks at DatabaseSettings when it is called, not now, so it follows the object that FormShow
    // puts in later.
    OptionsInspector->OnItemVisible = [this](QObject*, const QString& Key, bool& Visible) {
        Visible = IsOptionShown(Key);
    };
    options->addWidget(OptionsInspector);
    PageControl->addTab(tsOptions, u"Options"_s);
    connect(PageControl, &QTabWidget::currentChanged, this, [this] {
        if (PageControl->currentWidget() == tsOptions)
            OptionsInspector->RefreshItems();
    });
    PageControl->setCurrentWidget(tsGeneral);
    connect(bHelp, &QPushButton::clicked, this, [] { ShowHelpTopic(u"importdatabase"_s); });
}

TFormImportDatabase::~TFormImportDatabase() = default;

QString TFormImportDatabase::StoredParametersKey(const QString& DBID)
{
    return RegistryRootKey + u"\\REDBParams\\"_s + DBID;
}

// Only the four object kinds depend on the target's definition; a key not named here is shown.
bool TFormImportDatabase::IsOptionShown(const QString& Key) const
{
    const TCRVDatabaseSettings& s = *DatabaseSettings;
    if (Key == "RevEngSequences"_L1)
        return s.enablesequences;
    if (Key == "RevEngProcedures"_L1)
        return s.enableprocedures;
    if (Key == "RevEngViews"_L1)
        return s.enableviews;
    if (Key == "RevEngTriggers"_L1)
        return s.enabletriggers;
    return true;
}

// FormShow comes before the base class handles the event, so the texts and the size are set by
// then. It runs for each show event and puts the option rows back to ticked.
void TFormImportDatabase::showEvent(QShowEvent* Event)
{
    FormShow();
    TFormSimple::showEvent(Event);
}

void TFormImportDatabase::FormShow()
{
    // A new object, so that nothing from the definition of an earlier DBID remains. With an empty
    // DBID it keeps its initial values.
    DatabaseSettings = std::make_unique<TCRVDatabaseSettings>();
    DatabaseSettings->DBID = DBID;
    if (!DBID.isEmpty())
        DatabaseSettings->LoadFromDefinitionFile();
    const QString name = DatabaseSettings->dbmsname;
    if (m_FromSQLFile) {
        setWindowTitle(u"Import a "_s + name + u" SQL file"_s);
        FrameLoadDatabase->hide();
        FrameLoadSQLFile->show();
        // The name has to be in the list before SetDBID looks for it there.
        FrameLoadSQLFile->SetDatabaseTypes({name});
        FrameLoadSQLFile->SetDBID(DBID);
    } else {
        FrameLoadSQLFile->hide();
        FrameLoadDatabase->show();
        setWindowTitle(u"Import a "_s + name + u" database"_s);
    }

    // Ticked keeps: the import removes the key indexes of a kind only when its row is off.
    OptionsInspector->Clear();
    // A header is an item without a key, so ReadInput never asks for its value.
    const auto header = [this](const QString& Caption) {
        OptionsInspector->AddItem(Caption, QString(), QString(), 0, 0, QString(), 0);
    };
    // Each option starts as "1", which is ticked.
    const auto row = [this](const QString& Caption, const QString& Key) {
        OptionsInspector->AddItem(Caption, Key, u"1"_s, 2, 0, QString(), 0);
    };
    header(u"Object types"_s);
    row(u"Load "_s + DatabaseSettings->seqslabel.toLower(), u"RevEngSequences"_s);
    row(u"Load procedures"_s, u"RevEngProcedures"_s);
    row(u"Load views"_s, u"RevEngViews"_s);
    row(u"Load triggers"_s, u"RevEngTriggers"_s);
    header(u"Indexes on keys"_s);
    row(u"Import indexes on primary keys"_s, u"RevEngIndexesOnPK"_s);
    row(u"Import indexes on alternate keys"_s, u"RevEngIndexesOnAK"_s);
    row(u"Import indexes on foreign keys"_s, u"RevEngIndexesOnFK"_s);
    header(u"Other"_s);
    // The captions stay whole at larger fonts.
    OptionsInspector->SetSplitter(std::max(
        210, OptionsInspector->fontMetrics().horizontalAdvance(u"Import indexes on alternate keys"_s) + 48));
    OptionsInspector->RefreshItems();

    if (!m_FromSQLFile) {
        // The definition's parameters give the set of keys and the defaults; stored values replace
        // them key by key. Stored keys that the definition does not list are not read.
        TCRVSettingsList params;
        params.Assign(DatabaseSettings->redbparams);
        FrameLoadDatabase->SetDatabaseTypes({name});
        FrameLoadDatabase->SetDatabaseTypeEnabled(false);
        FrameLoadDatabase->SetDBID(DBID);
        const auto registry = OpenRegistryKey(StoredParametersKey(DBID));
        bool stored = false;
        for (int i = 0; i < params.Count(); ++i) {
            const QString key = params.GetName(i);
            if (IsPassword(key))
                continue;
            QString value;
            // A value that cannot be read stays empty and is treated like one that was never
            // stored: the definition's default remains.
            try {
                value = ReadRegStringDef(*registry, key, QString());
            } catch (const std::exception&) {
            }
            if (!value.isEmpty()) {
                params.SetValue(key, value);
                stored = true;
            }
        }
        // Once a stored value has replaced a default, the password from the definition is emptied
        // as well, since it may not belong to the connection now shown. Without stored values the
        // default password stays.
        if (stored && params.IndexOfName(PasswordKey) >= 0)
            params.SetValue(PasswordKey, QString());
        FrameLoadDatabase->SetConnectionParameters(params);
    }

    QString info =
        m_FromSQLFile ? u"Select the SQL file you want to import."_s : DatabaseSettings->reInfoText;
    // The definition's text holds line breaks as the literal characters #13#10.
    info.replace("#13#10"_L1, "\n"_L1);
    lInfo->setText(info);
    // The height of the wrapped text depends on its width, so the width is settled first: at the
    // minimum of 460 the label is 404 wide and starts at 48, right of the icon.
    const int width = std::max(460, Panel1->width());
    lInfo->setGeometry(48, 8, width - 56, lInfo->heightForWidth(width - 56));
    pInfo->setFixedHeight(std::max(lInfo->geometry().bottom(), Image1->geometry().bottom()) + 24);
    // The content gets at least 300: a required height of 400 gives 432, one of 200 gives 300.
    const int content = m_FromSQLFile ? 300 : std::max(FrameLoadDatabase->GetRequiredHeight() + 32, 300);
    resize(std::max(width + 24, this->width()),
           pInfo->height() + content + pButtons->sizeHint().height() + 70);
}

void TFormImportDatabase::ReadInput()
{
    if (m_FromSQLFile)
        SQLFileName = FrameLoadSQLFile->GetSQLFileName();
    else {
        // Throws before DBParams is cleared, so a failed check leaves the caller's list as it was.
        FrameLoadDatabase->CheckRequiredParameters();
        if (DBParams) {
            DBParams->Clear();
            // With false the hidden parameters are included, such as those of an alternative that
            // is not selected.
            FrameLoadDatabase->GetConnectionParameters(*DBParams, false);
        }
    }
    if (!Options)
        return;
    Options->Clear();
    // The keys of rows hidden by IsOptionShown are asked for too, so the caller finds every key in
    // the list.
    for (const QString& key :
         {u"RevEngSequences"_s, u"RevEngViews"_s, u"RevEngTriggers"_s, u"RevEngProcedures"_s,
          u"RevEngIndexesOnPK"_s, u"RevEngIndexesOnFK"_s, u"RevEngIndexesOnAK"_s})
        Options->SetValue(key, OptionsInspector->GetValue(key));
    // Relationships have no row in the inspector; the target's definition alone decides.
    Options->SetValue(u"RevEngRelationships"_s, DatabaseSettings->enablerelationships ? u"1"_s : u"0"_s);
}

// Does nothing for an SQL file, which has no connection parameters, or without a DBID, which would
// leave the settings key without a target.
void TFormImportDatabase::StoreParameters()
{
    if (m_FromSQLFile || DBID.isEmpty())
        return;
    TCRVSettingsList params;
    FrameLoadDatabase->GetConnectionParameters(params, false);
    for (int i = 0; i < params.Count(); ++i) {
        const QString key = params.GetName(i);
        if (!IsPassword(key))
            WriteRegString(StoredParametersKey(DBID), key, params.GetValue(key));
    }
}

// A failed ReadInput on OK returns early and leaves the dialog open for a correction. Parameters
// are stored for any other result too, so they survive a cancelled dialog, and a failure to store
// them does not prevent closing.
void TFormImportDatabase::done(int Result)
{
    if (Result == mrOk && !HandleEventErrors([this] { ReadInput(); }))
        return;
    HandleEventErrors([this] { StoreParameters(); });
    TFormSimple::done(Result);
}

void InstallImportDialogs()
{
    ImportCalls.ShowImportDialog = [](QWidget* Owner, bool FromSQLFile, const QString& DBID,
                                      TCRVSettingsList& Options, TCRVSettingsList& DBParams,
                                      QString& SQLFileName) {
        TFormImportDatabase form(Owner, FromSQLFile, TargetDatabases);
        // FormShow reads DBID during exec, so it has to be set before.
        form.DBID = DBID;
        form.Options = &Options;
        form.DBParams = &DBParams;
        if (form.exec() != mrOk)
            return false;
        // A database import leaves the caller's SQLFileName untouched.
        if (FromSQLFile)
            SQLFileName = form.SQLFileName;
        return true;
    };
    ImportCalls.SelectObjectsToAddToProject = &SelectObjectsToAddToProject;
}
