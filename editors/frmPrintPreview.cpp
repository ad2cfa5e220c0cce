/*
 * Shows one diagram as printed pages in a modal dialog and sends it to the printer. The widgets
 * only collect choices; Printer holds the options and scale, builds the pages and prints, while
 * Device is the one QPrinter shared by preview, setup dialog and print. Each change of option,
 * scale, page or window size ends in RefreshPreview, which has the current page built and then
 * fits the picture into the body. No page is built until the dialog has been shown for the first
 * time.
 */
#include "editors/frmPrintPreview.h"

#include "diagram/dgSelection.h"
#include "diagram/zDiagram.h"
#include "foundation/zErrors.h"
#include "foundation/zGraphicUtilsWidgets.h"
#include "projects/zProject.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPrintDialog>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTimer>
#include <QVBoxLayout>

// Diagram must not be null: its selection is read here.
TFormPrintPreview::TFormPrintPreview(TCRVDiagram* Diagram, QWidget* Parent)
    : QDialog(Parent), Printer(Diagram), Device(QPrinter::HighResolution)
{
    setObjectName(QStringLiteral("FormPrintPreview"));
    setWindowTitle(QStringLiteral("Print Preview"));
    resize(900, 700);
    auto* layout = new QHBoxLayout(this);
    pBody = new QWidget(this);
    pBody->setMinimumSize(300, 300);
    pImage = new QLabel(pBody);
    // The label stretches its pixmap, so RefreshPreview sets the shown size by resizing the label
    // alone.
    pImage->setScaledContents(true);
    pImage->setFrameShape(QFrame::Box);
    pProgress = new QLabel(QStringLiteral("One moment please. Creating preview pages...."), pBody);
    pProgress->hide();
    layout->addWidget(pBody, 1);
    auto* side = new QVBoxLayout;
    auto* options = new QGroupBox(QStringLiteral("Options: "), this);
    auto* o = new QVBoxLayout(options);
    chSelectedOnly = new QCheckBox(QStringLiteral("Selected objects only"), options);
    chShadows = new QCheckBox(QStringLiteral("Shadows"), options);
    // The starting values are set before the signals are connected, so they do not start a preview
    // build.
    chShadows->setChecked(true);
    chPrintToFit = new QCheckBox(QStringLiteral("Print to fit"), options);
    for (QWidget* w : {chSelectedOnly, chShadows, chPrintToFit})
        o->addWidget(w);
    side->addWidget(options);
    auto* scaling = new QGroupBox(QStringLiteral("Scaling:"), this);
    auto* s = new QHBoxLayout(scaling);
    eScale = new QSpinBox(scaling);
    eScale->setRange(5, 400);
    eScale->setSingleStep(5);
    eScale->setValue(100);
    s->addWidget(eScale);
    s->addWidget(new QLabel(QStringLiteral("%"), scaling));
    side->addWidget(scaling);
    sbPrev = new QPushButton(QStringLiteral("Previous Page"), this);
    sbNext = new QPushButton(QStringLiteral("Next Page"), this);
    sbPrinterSetup = new QPushButton(QStringLiteral("Printer setup..."), this);
    sbPrinterSetup->setToolTip(QStringLiteral("Set Up the Printer"));
    sbPrint = new QPushButton(QStringLiteral("Start printing"), this);
    sbPrint->setToolTip(QStringLiteral("Print"));
    for (QWidget* w : {sbPrev, sbNext, sbPrinterSetup, sbPrint})
        side->addWidget(w);
    side->addStretch();
    layout->addLayout(side);

    Printer.ReadPrinterPage(Device);
    if (Diagram->Selection->ControlCount() == 0)
        chSelectedOnly->setEnabled(false);
    for (QCheckBox* c : {chSelectedOnly, chShadows, chPrintToFit})
        connect(c, &QCheckBox::toggled, this, &TFormPrintPreview::OptionsChanged);
    connect(eScale, &QSpinBox::valueChanged, this, &TFormPrintPreview::ScaleChanged);
    // The lambdas do not check the range of PageIndex; RefreshPreview does it for them by hiding
    // the button that would leave the pages.
    connect(sbPrev, &QPushButton::clicked, this, [this] {
        --PageIndex;
        RefreshPreview();
    });
    connect(sbNext, &QPushButton::clicked, this, [this] {
        ++PageIndex;
        RefreshPreview();
    });
    connect(sbPrinterSetup, &QPushButton::clicked, this, &TFormPrintPreview::PrinterSetup);
    connect(sbPrint, &QPushButton::clicked, this, &TFormPrintPreview::PrintAll);
}

void TFormPrintPreview::showEvent(QShowEvent* Event)
{
    QDialog::showEvent(Event);
    // The zero timer lets the first page be built from the event loop, after the show event.
    // m_Initializing falls only after that build, so resize events sent while the dialog opens
    // build nothing.
    if (m_Initializing)
        QTimer::singleShot(0, this, [this] {
            RefreshPreview();
            m_Initializing = false;
        });
}

void TFormPrintPreview::resizeEvent(QResizeEvent* Event)
{
    QDialog::resizeEvent(Event);
    if (!m_Initializing)
        RefreshPreview();
}

void TFormPrintPreview::OptionsChanged()
{
    Printer.SelectedOnly = chSelectedOnly->isChecked();
    Printer.WithShadows = chShadows->isChecked();
    Printer.FitToPage = chPrintToFit->isChecked();
    // Under "Print to fit" the scale cannot be edited, but the box and Printer.Scale keep their
    // value for when the option is switched off.
    eScale->setEnabled(!Printer.FitToPage);
    RefreshPreview();
}

void TFormPrintPreview::ScaleChanged(int Value)
{
    // Keeps the spin box from signalling again during the rebuild. The clamp below repeats the
    // limits given to setRange; change both together.
    const QSignalBlocker block(eScale);
    Printer.Scale = std::clamp(Value, 5, 400);
    RefreshPreview();
}

void TFormPrintPreview::RefreshPreview()
{
    setWindowTitle(QStringLiteral("Print preview of page [%1]").arg(PageIndex + 1));
    pImage->hide();
    pProgress->adjustSize();
    pProgress->move((pBody->width() - pProgress->width()) / 2, (pBody->height() - pProgress->height()) / 2);
    pProgress->show();
    // Build first: the surface, page measures and page count used below are read from Printer
    // afterwards.
    Printer.BuildPreviewPage(PageIndex);
    // At least 1, as both values serve as divisors.
    const int pw = std::max(1, Printer.PageWidth), ph = std::max(1, Printer.PageHeight);
    QSize size;
    // Landscape fits the width, anything else the height, and the other side follows from the
    // page's proportions. With a body 630 wide and a page of 2970 x 2100, w is 600 and the height
    // 600 * 2100 / 2970, rounded to 424.
    if (Printer.Orientation == 1) {
        const int w = std::max(1, pBody->width() - 30);
        size = QSize(w, int(std::lround(double(w) * ph / pw)));
    } else {
        const int h = std::max(1, pBody->height() - 30);
        size = QSize(int(std::lround(double(h) * pw / ph)), h);
    }
    // The surface is drawn over opaque white, so its transparent parts look like paper. The
    // temporary painter ends with its statement, before the image becomes a pixmap.
    QImage page(Printer.Metafile.Surface().size(), QImage::Format_RGB32);
    page.fill(Qt::white);
    QPainter(&page).drawImage(0, 0, Printer.Metafile.Surface());
    pImage->setPixmap(QPixmap::fromImage(page));
    pImage->resize(size);
    // Centred; the 30 pixels taken off above leave 15 on either end of the fitted side.
    pImage->move((pBody->width() - size.width()) / 2, (pBody->height() - size.height()) / 2);
    sbPrev->setVisible(PageIndex != 0);
    sbNext->setVisible(PageIndex < Printer.Pages.size() - 1);
    pImage->show();
    pProgress->hide();
}

void TFormPrintPreview::PrinterSetup()
{
    if (Printer.Diagram->Selection->ControlCount() == 0)
        chSelectedOnly->setEnabled(false);
    // The dialog edits Device itself, so PrintAll later uses the accepted setup. After a cancel
    // neither the page measures nor the preview are renewed.
    QPrintDialog dialog(&Device, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    Printer.ReadPrinterPage(Device);
    RefreshPreview();
}

void TFormPrintPreview::PrintAll()
{
    pProgress->setText(QStringLiteral("One moment please. Printing..."));
    pProgress->show();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The wait cursor is a stack in QApplication, so it must be restored on the failing path too;
    // the error then travels on to the caller.
    try {
        Printer.Print(Device);
    } catch (...) {
        QApplication::restoreOverrideCursor();
        pProgress->hide();
        throw;
    }
    QApplication::restoreOverrideCursor();
    pProgress->hide();
}

void ShowPrintPreview()
{
    TCRVProject* project = GetActiveProject();
    TCRVDiagram* diagram = project ? project->GetCurrentDiagram() : nullptr;
    // No project, no current diagram and an empty diagram are refused alike, which also guarantees
    // the constructor a valid pointer.
    if (!diagram || diagram->ControlCount() == 0)
        throw ECRVError(QStringLiteral("Cannot print because the diagram window is empty."));
    TFormPrintPreview form(diagram, ApplicationMainForm());
    form.exec();
}
