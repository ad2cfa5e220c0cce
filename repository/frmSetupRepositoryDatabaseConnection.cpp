#include "repository/frmSetupRepositoryDatabaseConnection.h"

#include "repository/frmRepositoryAdministration.h"
#include "repository/zRepository.h"

#include "reveng/framLoadDatabase.h"

#include "foundation/zDialogs.h"
#include "foundation/zErrors.h"
#include "foundation/zFileUtils.h"
#include "foundation/zGlobals.h"
#include "foundation/zRegistryUtils.h"
#include "foundation/zStringUtils.h"
#include "foundation/corvanithctrls.h"

#include "model/zDatabaseSettings.h"
#include "model/zDefinitionFiles.h"
#include "model/zTargetDatabases.h"

#include <QApplication>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

bool IsPasswordParameter(const QString& Name)
{
    return Name.compare(u"PASSWORD"_s, Qt::CaseInsensitive) == 0;
}

} // namespace

QLabel* NewRepositoryAdministrationLink(QWidget* ButtonRow, std::function<void()> Open)
{
    auto* link = new QLabel(
        u"<a href=\"#administration\">Add users, permissions etc. in the repository administration</a>"_s,
        ButtonRow);
    link->setObjectName(u"lAdministration"_s);
    link->setTextInteractionFlags(Qt::TextBrowserInteraction);
    QObject::connect(link, &QLabel::linkActivated, link, [Open](const QString&) { HandleEventErrors(Open); });
    link->adjustSize();
    link->move(8, 12);
    return link;
}

TFormSetupRepositoryDatabaseConnection::TFormSetupRepositoryDatabaseConnection(
    QWidget* Owner, const TCRVSettingsList* Settings)
    : TFormSTDDialog(Owner), m_Settings(Settings), m_Targets(std::make_unique<TTargetDatabases>())
{
    setObjectName(u"FormSetupRepositoryDatabaseConnection"_s);
    setWindowTitle(u"Set up repository database connection"_s);
    HelpTopic = u"Set up repository database connection"_s;
    auto* layout = new QVBoxLayout(pMain);
    layout->setContentsMargins(0, 0, 0, 0);
    lInformation = new QLabel(
        u"The repository uses a database to store information about the diagrams and their objects. Before you can use a project on the repository, you must connect to the underlying database. Please set up a connection to the database here below."_s,
        pMain);
    lInformation->setWordWrap(true);
    layout->addWidget(lInformation);
    PageControl = new QTabWidget(pMain);
    PageControl->setObjectName(u"PageControl"_s);
    layout->addWidget(PageControl, 1);

    tsDatabase = new QWidget();
    auto* database = new QVBoxLayout(tsDatabase);
    DatabaseFrame = new TFrameLoadDatabase(tsDatabase);
    DatabaseFrame->setObjectName(u"DatabaseFrame"_s);
    DatabaseFrame->SetShowStoredConnection(false);
    DatabaseFrame->SetShowTestConnection(true);
    DatabaseFrame->SetShowInfo(false);
    DatabaseFrame->SetShowDatabaseType(true);
    DatabaseFrame->SetPurpose(TFrameLoadDatabase::puImport);
    DatabaseFrame->CaptionWidth = 130;
    DatabaseFrame->TargetDatabases = m_Targets.get();
    DatabaseFrame->OnBeforeFill = [this](TCRVSettingsList& Values) {
        // The local repository lives in the user's data folder unless a folder is given.
        if (DatabaseFrame->GetDBID().compare(LocalRepositoryDBID, Qt::CaseInsensitive) == 0 &&
            Values.IndexOfName(u"databasedirectory"_s) >= 0 &&
            Values.GetValue(u"databasedirectory"_s).isEmpty())
            Values.SetValue(u"databasedirectory"_s, LocalRepositoryFolder);
    };
    database->addWidget(DatabaseFrame, 1);
    PageControl->addTab(tsDatabase, u"Repository database"_s);

    tsWorkingFolder = new QWidget();
    auto* working = new QVBoxLayout(tsWorkingFolder);
    auto* text = new QLabel(
        u"The working folder is the folder for all local files. When you open a project from the repository, this project will be stored in the working folder. A working folder is required."_s,
        tsWorkingFolder);
    text->setWordWrap(true);
    working->addWidget(text);
    auto* row = new QHBoxLayout();
    row->addWidget(new QLabel(u"Working folder:"_s, tsWorkingFolder));
    eWorkingFolder = new QLineEdit(tsWorkingFolder);
    eWorkingFolder->setObjectName(u"eWorkingFolder"_s);
    row->addWidget(eWorkingFolder, 1);
    auto* browse = new QPushButton(FolderButtonIcon(), QString(), tsWorkingFolder);
    browse->setObjectName(u"bWorkingFolder"_s);
    connect(browse, &QPushButton::clicked, this, [this] { PickDirectoryForEdit(eWorkingFolder); });
    row->addWidget(browse);
    working->addLayout(row);
    working->addStretch(1);
    PageControl->addTab(tsWorkingFolder, u"Working folder"_s);

    lAdministration = NewRepositoryAdministrationLink(pButtons, [this] {
        TCRVRepository repository;
        GetShownSettings(repository.ConnectionSettings);
        ShowRepositoryAdministration(&repository);
    });
    resize(780, 520);
}

TFormSetupRepositoryDatabaseConnection::~TFormSetupRepositoryDatabaseConnection() = default;

void TFormSetupRepositoryDatabaseConnection::LoadSettings()
{
    TFormSTDDialog::LoadSettings();
    QString lines;
    LoadTextFile(AddTrailingBackslash(GetDefinitionsFolder()) + u"repositorydatabases.txt"_s, lines);
    QStringList names;
    for (const QString& line : lines.split(u'\n'))
        if (!line.trimmed().isEmpty())
            names << line.trimmed();
    DatabaseFrame->SetDatabaseTypes(names);

    QString dbid = m_Settings ? m_Settings->GetValue(u"DBID"_s).trimmed() : QString();
    if (dbid.isEmpty())
        dbid = LocalRepositoryDBID;
    DatabaseFrame->SetDBID(dbid);
    TCRVDatabaseSettings definition;
    definition.DBID = dbid;
    definition.LoadFromDefinitionFile();
    TCRVSettingsList parameters;
    parameters.Assign(definition.redbparams);
    for (int i = 0; i < parameters.Count(); ++i) {
        const QString name = parameters.GetName(i);
        const QString value = m_Settings ? m_Settings->GetValue(name) : QString();
        if (!value.isEmpty())
            parameters.SetValue(name, value);
    }
    DatabaseFrame->SetConnectionParameters(parameters);
    eWorkingFolder->setText(m_Settings ? m_Settings->GetValue(u"WORKINGFOLDER"_s) : QString());
    PageControl->setCurrentWidget(tsDatabase);
}

void TFormSetupRepositoryDatabaseConnection::SaveSettings()
{
    TFormSTDDialog::SaveSettings();
    DatabaseFrame->CheckRequiredParameters();
    const QString folder = eWorkingFolder->text();
    if (folder.trimmed().isEmpty())
        throw ECRVError(u"A working folder is required."_s);
    if (!QFileInfo(LocalPath(folder)).isDir())
        throw ECRVError(u"Working folder \"%1\" does not exist."_s.arg(folder));
    const QString key = RegistryRootKey + u"\\RepositoryDatabase"_s;
    WriteRegString(key, u"DBID"_s, DatabaseFrame->GetDBID());
    TCRVSettingsList parameters;
    DatabaseFrame->GetConnectionParameters(parameters, true);
    for (int i = 0; i < parameters.Count(); ++i) {
        const QString name = parameters.GetName(i);
        if (IsPasswordParameter(name))
            RepositoryConnectionPassword = parameters.GetValue(name); // kept in memory, never stored
        else
            WriteRegString(key, name, parameters.GetValue(name));
    }
    WriteRegString(key, u"WORKINGFOLDER"_s, folder);
}

void TFormSetupRepositoryDatabaseConnection::GetShownSettings(TCRVSettingsList& Settings) const
{
    Settings.Clear();
    DatabaseFrame->GetConnectionParameters(Settings, true);
    Settings.SetValue(u"DBID"_s, DatabaseFrame->GetDBID());
    Settings.SetValue(u"WORKINGFOLDER"_s, eWorkingFolder->text());
}

bool ShowSetupRepositoryConnection(const TCRVSettingsList* Settings)
{
    TFormSetupRepositoryDatabaseConnection form(QApplication::activeWindow(), Settings);
    if (form.exec() != QDialog::Accepted)
        return false;
    TCRVRepository repository;
    LoadRepositoryConnectionSettings(repository.ConnectionSettings);
    try {
        EnsureRepositoryAdministrator(&repository);
    } catch (const ECRVError& Error) {
        ShowErrorMessage(
            Error.Message() +
            u"\n\nThe settings are stored. The repository's administrator is set up at the first log in."_s);
    }
    return true;
}
