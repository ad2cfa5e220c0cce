// The diagram image commands of the main window.

#include "app/mainDiagramImage.h"

#include "app/main.h"
#include "diagram/dgSelection.h"
#include "diagram/frmImageExport.h"
#include "diagram/zDiagram.h"
#include "diagram/zImageExport.h"
#include "foundation/zDialogs.h"
#include "foundation/zErrors.h"
#include "foundation/zGlobals.h"
#include "foundation/zGraphicUtilsWidgets.h"
#include "projects/zProject.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QFileInfo>
#include <QPainter>

namespace {

// Accepts null because CurrentDiagram returns null when no project is open, so both commands can
// pass its result on unchecked. A diagram that holds connectors but no shapes still counts as
// filled.
void CheckNotEmpty(const TCRVDiagram* Diagram)
{
    if (!Diagram || Diagram->ControlCount() + Diagram->ConnectorCount() == 0)
        throw ECRVError(QStringLiteral("Cannot export as image because the diagram window is empty."));
}

// Reads the diagram without a null test, so CheckNotEmpty has to run first.
void CheckSelection(const TCRVDiagram* Diagram)
{
    if (Diagram->Selection->Count() == 0)
        throw ECRVError(QStringLiteral("No objects selected."));
}

} // namespace

void CopyDiagramAsImage(TCRVDiagram* Diagram)
{
    CheckNotEmpty(Diagram);
    CheckSelection(Diagram);
    // Painted straight into the picture: no temporary files in the shared temporary folder.
    TCRVMetafile metafile;
    Diagram->CreateClipboardMetafile(metafile, true, true, true, true);
    // RGB32 has no alpha channel and a new QImage starts with undefined pixels. The white fill
    // must come before the drawing, so that transparent parts of the surface show white.
    QImage bitmap(metafile.Surface().size(), QImage::Format_RGB32);
    bitmap.fill(Qt::white);
    // The painter is a temporary that ends with this statement, so painting is finished before the
    // clipboard takes the image.
    QPainter(&bitmap).drawImage(0, 0, metafile.Surface());
    QApplication::clipboard()->setImage(bitmap);
}

void ExportDiagramImage(TCRVDiagram* Diagram)
{
    CheckNotEmpty(Diagram);
    TFormImageExportOptions options(ApplicationMainForm());
    // Batch mode leaves here without showing the dialog.
    if (IsBatchMode() || options.exec() != QDialog::Accepted)
        return;
    const bool shadows = options.chShadows->isChecked();
    const bool whiteBackground = options.chWhiteBackground->isChecked();
    const bool selectedOnly = options.chSelectedOnly->isChecked();
    // Tested before the file question, so the user is not asked for a name that cannot be used.
    if (selectedOnly)
        CheckSelection(Diagram);
    const QString fileName = AskSaveFileName(
        QString(), GetLastFolder(),
        QStringLiteral("Windows meta file (*.emf)|*.emf|Bitmap (*.bmp)|*.bmp|Jpeg image (*.jpg)|*.jpg|GIF image "
                       "(*.gif)|*.gif|PNG image (*.png)|*.png"),
        QStringLiteral("emf"));
    if (fileName.isEmpty())
        return;
    LastFolder = QFileInfo(fileName).absolutePath();
    QApplication::processEvents();
    // An EMF file keeps -1 for both sizes and skips the size dialog. The bitmap formats start from
    // the content size, which depends on the selection and shadow options.
    int width = -1, height = -1;
    if (ImageExtension(fileName) != QLatin1String(".EMF")) {
        width = Diagram->GetContentWidth(selectedOnly, shadows);
        height = Diagram->GetContentHeight(selectedOnly, shadows);
        if (!ShowResizeBitmapDialog(width, height, false, height, width))
            return;
    }
    Diagram->ExportToImageFile(fileName, width, height, shadows, selectedOnly, whiteBackground, 100);
    if (ShellOpenFile(QFileInfo(fileName).absolutePath(), fileName) == 2)
        ShowInfoMessage(QStringLiteral("Image saved to file \"%1\".").arg(fileName));
}

// ---- Handlers

namespace {

// Returns null without an active project; CheckNotEmpty turns that into the message for the user.
TCRVDiagram* CurrentDiagram()
{
    TCRVProject* project = GetActiveProject();
    return project ? project->GetCurrentDiagram() : nullptr;
}

} // namespace

void TFormMain::mnuCopyAsImageClick()
{
    CopyDiagramAsImage(CurrentDiagram());
}

void TFormMain::puCopyAsImageClick()
{
    CopyDiagramAsImage(CurrentDiagram());
}

void TFormMain::mnuExportImageClick()
{
    ExportDiagramImage(CurrentDiagram());
}
