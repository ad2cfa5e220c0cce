/*
 * Shows a list of file names in a modal dialog and opens the selected one with the program the
 * system has for it, or with the internal text viewer when that fails. The constructor builds all
 * controls, InitializeForm fills in what depends on the archived version, and the click handlers
 * then work on that version through the project. ArchivedVersion is the shared state: an empty
 * string hides the versioning box and makes a rename fail. The two functions at the end pick the
 * mode and run the dialog.
 */
#include "ddl/frmGeneratedFiles.h"

#include "app/mainTextEditor.h"

#include "foundation/zDialogs.h"
#include "foundation/zErrors.h"
#include "foundation/zFileUtils.h"
#include "projects/zProject.h"
#include "projects/zVersions.h"

#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QResizeEvent>
#include <QStyle>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

TFormGeneratedFiles::TFormGeneratedFiles(QWidget* Owner, const QStringList& AFiles, bool ALastGeneratedMode,
                                         const QString& AArchivedVersion, TCRVProject* AProject)
    : TFormSimple(Owner), Files(AFiles), LastGeneratedMode(ALastGeneratedMode),
      ArchivedVersion(AArchivedVersion), Project(AProject)
{
    setObjectName(u"FormGeneratedFiles"_s);
    setWindowTitle(LastGeneratedMode ? u"Last generated files"_s : u"Results"_s);
    resize(520, 400);
    bOK->setText(u"&Close"_s);
    bCancel->hide();
    bHelp->hide();

    auto* layout = static_cast<QVBoxLayout*>(Panel1->layout());
    gbFiles = new QGroupBox(u"Generated files: "_s, Panel1);
    auto* files = new QVBoxLayout(gbFiles);
    FileList = new QListWidget(gbFiles);
    FileList->setObjectName(u"FileList"_s);
    FileList->addItems(Files);
    files->addWidget(FileList, 1);
    auto* viewRow = new QHBoxLayout();
    viewRow->addStretch(1);
    bView = new QPushButton(u"&View"_s, gbFiles);
    viewRow->addWidget(bView);
    files->addLayout(viewRow);
    layout->addWidget(gbFiles, 1);

    gbVersioning = new QGroupBox(u"Versioning: "_s, Panel1);
    // The controls in this box are placed by coordinates, not by a layout, so the height is fixed:
    // the lowest buttons end at 100 + 24 = 124, inside the 130.
    gbVersioning->setFixedHeight(130);
    iVersioning = new QLabel(gbVersioning);
    iVersioning->setPixmap(style()->standardIcon(QStyle::SP_DriveHDIcon).pixmap(32, 32));
    iVersioning->setGeometry(8, 24, 32, 32);
    // Gets no geometry here because its width follows the box; resizeEvent sets it.
    lVersioning = new QLabel(gbVersioning);
    lVersioning->setWordWrap(true);
    auto* lArchived = new QLabel(u"Archived version:"_s, gbVersioning);
    lArchived->setGeometry(48, 72, 100, 22);
    eArchivedVersion = new QLineEdit(gbVersioning);
    eArchivedVersion->setObjectName(u"eArchivedVersion"_s);
    eArchivedVersion->setReadOnly(true);
    eArchivedVersion->setGeometry(150, 72, 200, 22);
    bRename = new QPushButton(u"&Rename..."_s, gbVersioning);
    bRename->setGeometry(48, 100, 90, 24);
    bDelete = new QPushButton(u"&Delete"_s, gbVersioning);
    bDelete->setGeometry(144, 100, 90, 24);
    layout->addWidget(gbVersioning);

    // RenameClick throws ECRVError to refuse input, and Qt does not support exceptions that leave
    // a slot, so the handlers run inside HandleEventErrors.
    connect(bView, &QPushButton::clicked, this, [this] { HandleEventErrors([this] { ViewClick(); }); });
    connect(FileList, &QListWidget::itemDoubleClicked, this,
            [this] { HandleEventErrors([this] { ViewClick(); }); });
    connect(bRename, &QPushButton::clicked, this, [this] { HandleEventErrors([this] { RenameClick(); }); });
    connect(bDelete, &QPushButton::clicked, this, [this] { HandleEventErrors([this] { DeleteClick(); }); });
}

void TFormGeneratedFiles::InitializeForm()
{
    gbVersioning->setVisible(!ArchivedVersion.isEmpty());
    lVersioning->setText(
        u"Your physical model was archived automatically. This archived version will be stored in "
        u"the project file and enables you to compare two versions of your model."_s);
    if (!ArchivedVersion.isEmpty() && Project)
        eArchivedVersion->setText(Project->GetVersionLabel(ArchivedVersion));
    if (FileList->isEnabled())
        FileList->setFocus();
}

void TFormGeneratedFiles::resizeEvent(QResizeEvent* Event)
{
    TFormSimple::resizeEvent(Event);
    // The 56 is the left offset of 48 plus a right margin of 8: a box 500 wide gives a label of
    // 444. A box narrower than 56 gives 0, not a negative width.
    lVersioning->setGeometry(48, 24, qMax(0, gbVersioning->width() - 56), 44);
}

void TFormGeneratedFiles::ViewClick()
{
    const QList<QListWidgetItem*> selected = FileList->selectedItems();
    const QListWidgetItem* item = selected.isEmpty() ? nullptr : selected.first();
    if (!item || item->text().trimmed().isEmpty())
        return;
    const QString file = item->text();
    // A result above 32 means success, as with ShellExecute on Windows; 32 or less leads to the
    // internal viewer.
    if (ShellOpenFile(ExtractFolderPart(file), file) > 32)
        return;
    const QString suffix = QFileInfo(file).suffix();
    ShowInfoMessage(u"Unable to find an application that can open \"%1\" files."_s.arg(
                        suffix.isEmpty() ? QString() : u'.' + suffix) +
                    u" The internal viewer will be used."_s);
    ShowFileInTextViewer(file);
}

void TFormGeneratedFiles::RenameClick()
{
    // DeleteClick empties ArchivedVersion, so a rename after a deletion ends here.
    if (ArchivedVersion.isEmpty() || !Project)
        throw ECRVError(u"Archived version of your model was deleted."_s);
    TCRVVersionInfo* version = Project->Versions->FindByNumber(ArchivedVersion);
    if (!version)
        throw ECRVError(u"Archived version of your model was deleted."_s);
    QString answer;
    InputText(u"Rename version"_s, u"Archived version label"_s, version->Label, answer);
    // A null answer leaves the label alone without a message, while an empty one is an error. The
    // null test has to come before the text is trimmed and checked.
    if (answer.isNull())
        return;
    answer = answer.trimmed();
    if (answer.isEmpty())
        throw ECRVError(u"Name may not be empty."_s);
    // The version's own number goes along with the label, since this version already has a label
    // in the same list.
    if (!Project->Versions->IsLabelUnique(answer, ArchivedVersion))
        throw ECRVError(u"Version label is not unique."_s);
    version->Label = answer;
    eArchivedVersion->setText(answer);
}

void TFormGeneratedFiles::DeleteClick()
{
    if (!AskYesNo(u"Are you sure you want to delete the archived version of your model?"_s))
        return;
    eArchivedVersion->setText(u"[Deleted]"_s);
    bRename->setEnabled(false);
    bDelete->setEnabled(false);
    // MarkDeleted needs the number, so ArchivedVersion is cleared only after it.
    if (Project)
        Project->Versions->MarkDeleted(ArchivedVersion);
    ArchivedVersion.clear();
}

void ShowGeneratedFilesDialog(const QStringList& Files, const QString& ArchivedVersion)
{
    TFormGeneratedFiles form(nullptr, Files, false, ArchivedVersion, GetActiveProject());
    form.exec();
}

void ShowLastGeneratedFilesDialog(const QStringList& Files)
{
    TFormGeneratedFiles form(nullptr, Files, true, QString(), GetActiveProject());
    form.exec();
}
