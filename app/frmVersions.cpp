#include "app/frmVersions.h"

#include "app/main.h"
#include "app/zAppSettings.h"
#include "app/zServiceCalls.h"
#include "foundation/zDialogs.h"
#include "foundation/zErrors.h"
#include "foundation/zGrid.h"
#include "foundation/zHelpRouter.h"
#include "model/zDataDictionary.h"
#include "projects/zProject.h"

#include <QDate>
#include <QDateTime>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

TFormVersions::TFormVersions(QWidget* Owner, TCRVProject* Project) : TFormSimple(Owner), m_Project(Project)
{
    setObjectName(u"FormVersions"_s);
    setWindowTitle(u"Manage versions"_s);
    for (int i = 0; i < Project->Versions->Count(); ++i) {
        const TCRVVersionInfo* version = Project->Versions->GetVersion(i);
        if (version->Deleted)
            continue;
        auto copy = std::make_unique<TCRVVersionInfo>(&Working);
        copy->Assign(*version, false);
        Working.Add(std::move(copy));
    }
    auto* layout = static_cast<QVBoxLayout*>(Panel1->layout());
    Grid = new TCRVGrid(Panel1);
    Grid->setObjectName(u"Grid"_s);
    Grid->AddColumn(u"Number"_s, u"VersionNumber"_s, 40, TCRVGrid::ckReadOnly, QString(), QString());
    Grid->AddColumn(u"Label"_s, u"VersionLabel"_s, 140, TCRVGrid::ckText, QString(), QString());
    Grid->AddColumn(u"Type"_s, u"VersionType"_s, 140, TCRVGrid::ckReadOnly, QString(), QString());
    Grid->AddColumn(u"Date"_s, u"VersionDate"_s, 140, TCRVGrid::ckReadOnly, QString(), QString());
    Grid->Objects = &Working;
    Grid->OnBeforeSetValue = [this](QObject*, TCRVNamedObject* Object, const QString& Property,
                                    const QString& Value) {
        if (focusWidget() != bCancel)
            Object->ValidateName(Property, Value);
    };
    layout->addWidget(Grid, 1);
    pcComments = new QTabWidget(Panel1);
    memComments = new QPlainTextEdit(pcComments);
    memComments->setObjectName(u"memComments"_s);
    pcComments->addTab(memComments, u"Version comments"_s);
    pcComments->setMaximumHeight(120);
    layout->addWidget(pcComments);
    connect(memComments, &QPlainTextEdit::textChanged, this, [this] {
        if (TCRVVersionInfo* version = SelectedVersion())
            version->Comments = memComments->toPlainText();
    });
    connect(Grid->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this] { SelectionChanged(); });

    bDeleteVersion = NewModalButton(pButtons, u"&Delete version"_s, 0, u"bDeleteVersion"_s);
    bSwitch = NewModalButton(pButtons, u"&Switch to selected version"_s, 0, u"bSwitch"_s);
    bCompare = NewModalButton(pButtons, u"&Compare..."_s, 0, u"bCompare"_s);
    bArchiveCurrentVersion =
        NewModalButton(pButtons, u"&Archive current version..."_s, 0, u"bArchiveCurrentVersion"_s);
    bOK->setText(u"Save changes"_s);
    int left = 8;
    for (QPushButton* button : {bDeleteVersion, bSwitch, bCompare, bArchiveCurrentVersion}) {
        button->resize(button->fontMetrics().horizontalAdvance(button->text()) + 24, button->height());
        button->move(left, button->y());
        left += button->width() + 6;
    }
    const auto handle = [this](QPushButton* Button, void (TFormVersions::*Click)()) {
        connect(Button, &QPushButton::clicked, this,
                [this, Click] { HandleEventErrors([this, Click] { (this->*Click)(); }); });
    };
    handle(bDeleteVersion, &TFormVersions::bDeleteVersionClick);
    handle(bSwitch, &TFormVersions::bSwitchClick);
    handle(bCompare, &TFormVersions::bCompareClick);
    handle(bArchiveCurrentVersion, &TFormVersions::bArchiveCurrentVersionClick);
    connect(bHelp, &QPushButton::clicked, this, [] { ShowHelpTopic(u"Manageversions"_s); });
    ConfirmDeletion = [](const QString& Description) {
        return FormMain ? FormMain->ConfirmDelete(Description)
                        : AskYesNo(u"Are you sure that you want to delete %1?"_s.arg(Description));
    };
    AskSwitch = [](const QString& Question) { return AskYesNo(Question); };
    resize(960, 440);
}

void TFormVersions::InitializeForm()
{
    TFormSimple::InitializeForm();
    Grid->LoadRows();
    Grid->LoadColumnWidths(u"grids\\versions2"_s);
    Grid->WidenColumnsToTheirTexts();
    SelectionChanged();
}

TCRVVersionInfo* TFormVersions::SelectedVersion() const
{
    return dynamic_cast<TCRVVersionInfo*>(Grid->GetFocusedObject());
}

void TFormVersions::SelectionChanged()
{
    TCRVVersionInfo* version = SelectedVersion();
    const QSignalBlocker blocker(memComments);
    memComments->setPlainText(version ? version->Comments : QString());
    pcComments->setVisible(version != nullptr);
}

QString TFormVersions::NextVersionNumber() const
{
    int next = m_Project->Versions->GetNextVersionNumber().toInt();
    for (int i = 0; i < Working.Count(); ++i) {
        const int number = Working.GetVersion(i)->VersionNumber.toInt();
        if (number >= next)
            next = number + 1;
    }
    return QString::number(next);
}

QString TFormVersions::DefaultLabel() const
{
    const QString base = u"Version "_s + QDate::currentDate().toString(u"yyyy-MM-dd"_s);
    const auto taken = [this](const QString& Label) {
        for (int i = 0; i < Working.Count(); ++i)
            if (Working.GetVersion(i)->Label.toUpper() == Label.toUpper())
                return true;
        return false;
    };
    QString label = base;
    for (int counter = 1; taken(label); ++counter)
        label = base + u' ' + QString::number(counter);
    return label;
}

void TFormVersions::bArchiveCurrentVersionClick()
{
    auto version = std::make_unique<TCRVVersionInfo>(&Working);
    version->VersionNumber = NextVersionNumber();
    version->Label = DefaultLabel();
    version->Date = QDateTime::currentDateTime();
    version->VersionType = vtDiagramsAndDataDictionary;
    version->DBID = m_Project->DataDictionary->GetDBID();
    TCRVVersionInfo* added = static_cast<TCRVVersionInfo*>(Working.Add(std::move(version)));
    Grid->LoadRows();
    Grid->WidenColumnsToTheirTexts();
    Grid->FocusRowOfObject(added);
    SelectionChanged();
}

void TFormVersions::bDeleteVersionClick()
{
    TCRVVersionInfo* version = SelectedVersion();
    if (!version || !ConfirmDeletion(u"version with number \"%1\""_s.arg(version->VersionNumber)))
        return;
    const int index = Working.IndexOf(version);
    Working.Delete(index);
    Grid->LoadRows();
    if (index < Working.Count())
        Grid->FocusRowOfObject(Working.GetItem(index));
    SelectionChanged();
}

void TFormVersions::bSwitchClick()
{
    const TCRVVersionInfo* version = SelectedVersion();
    if (!version)
        throw ECRVError(u"No version to switch to selected."_s);
    if (version->VersionType == vtDataDictionaryOnly)
        throw ECRVError(
            u"You can only switch to versions which contain data dictionary and diagrams information. "
            u"The selected version is not such a version."_s);
    if (!AskSwitch(
            u"You're about to switch to version with number \"%1\". All changes made in this dialog will be "
            u"saved and the selected version will be \"opened\" in the diagram window. Continue?"_s.arg(
                version->VersionNumber)))
        return;
    ChosenVersion = version->VersionNumber;
    done(mrOk);
}

void TFormVersions::bCompareClick()
{
    if (ComparisonCalls.CompareArchivedModels)
        ComparisonCalls.CompareArchivedModels(this);
}

void TFormVersions::ApplyChanges()
{
    TCRVOldVersions& versions = *m_Project->Versions;
    QStringList kept;
    for (int i = 0; i < Working.Count(); ++i) {
        const TCRVVersionInfo* working = Working.GetVersion(i);
        kept.append(working->VersionNumber);
        if (TCRVVersionInfo* existing = versions.FindByNumber(working->VersionNumber)) {
            existing->Assign(*working, false);
            continue;
        }
        auto added = std::make_unique<TCRVVersionInfo>(&versions);
        added->Assign(*working, false);
        m_Project->AddArchivedVersion(std::move(added));
    }
    for (int i = 0; i < versions.Count(); ++i)
        if (!kept.contains(versions.GetVersion(i)->VersionNumber))
            versions.GetVersion(i)->Deleted = true;
}

void TFormVersions::done(int Result)
{
    if (Result == mrOk) {
        if (bOK->isEnabled())
            bOK->setFocus();
        if (!HandleEventErrors([this] { ApplyChanges(); }))
            return;
    }
    Grid->SaveColumnWidths(u"grids\\versions2"_s);
    TFormSimple::done(Result);
}

QString SelectArchivedVersion()
{
    TCRVProject* project = GetActiveProject();
    if (!project)
        return QString();
    TFormVersions form(FormMain, project);
    return form.exec() == mrOk ? form.ChosenVersion : QString();
}
