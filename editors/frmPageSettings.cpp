/*
 * Edits the paper orientation and size kept in the display preferences of a project's diagrams.
 * ShowPageSetup loads the preferences into the controls, runs the dialog and stores them back
 * after OK. In between, accept calls SaveSettings, which copies the choice into Orientation and
 * PaperSize and checks a custom size.
 */
#include "editors/frmPageSettings.h"

#include "diagram/zDiagram.h"
#include "diagram/zDiagrams.h"
#include "editors/zLayoutAndPrint.h"
#include "foundation/zDialogs.h"
#include "foundation/zErrors.h"
#include "foundation/zGraphicUtilsWidgets.h"
#include "model/zERDUtils.h"
#include "model/zModelConsts.h"
#include "projects/zProject.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

// A custom size: 1 when the text is not a number, then at least 100.
int CustomSize(const QString& Text)
{
    // "abc" gives 1 and ends as 100, "50" is raised to 100, and "297" stays 297.
    bool ok = false;
    const int value = Text.trimmed().toInt(&ok);
    return std::max(ok ? value : 1, 100);
}

} // namespace

TFormPageSetup::TFormPageSetup(QWidget* Parent) : QDialog(Parent)
{
    setObjectName(QStringLiteral("FormPageSetup"));
    setWindowTitle(QStringLiteral("Page setup"));
    auto* layout = new QVBoxLayout(this);
    auto* orientation = new QGroupBox(QStringLiteral("Paper orientation: "), this);
    auto* o = new QVBoxLayout(orientation);
    rbPortrait = new QRadioButton(QStringLiteral("Portrait"), orientation);
    rbLandscape = new QRadioButton(QStringLiteral("Landscape"), orientation);
    o->addWidget(rbPortrait);
    o->addWidget(rbLandscape);
    layout->addWidget(orientation);
    auto* size = new QGroupBox(QStringLiteral("Paper size: "), this);
    auto* form = new QFormLayout(size);
    cbPaperSize = new QComboBox(size);
    // The position in the box is also the index into PaperSizeNames. LoadSettings and
    // StoreSettings depend on this, so the entries must not be sorted or filtered.
    for (int i = 0; i < PaperSizeCount; ++i)
        cbPaperSize->addItem(QString(PaperSizeNames[i]));
    eCustomWidth = new QSpinBox(size);
    eCustomWidth->setRange(1, 200000);
    eCustomHeight = new QSpinBox(size);
    eCustomHeight->setRange(1, 2000000);
    form->addRow(QStringLiteral("Paper size:"), cbPaperSize);
    form->addRow(QStringLiteral("Custom width (millimeters):"), eCustomWidth);
    form->addRow(QStringLiteral("Custom height:"), eCustomHeight);
    layout->addWidget(size);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &TFormPageSetup::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &TFormPageSetup::reject);
    layout->addWidget(buttons);
    connect(cbPaperSize, &QComboBox::currentIndexChanged, this, &TFormPageSetup::PaperSizeChanged);
}

void TFormPageSetup::LoadSettings(TCRVDiagrams& Diagrams)
{
    const TCRVDisplayPreferences& p = *Diagrams.DisplayPreferences;
    Orientation = OrientationFromText(p.GetValue(QStringLiteral("PAPERORIENTATION"))) ? 1 : 0;
    PaperSize = PaperSizeFromText(p.GetValue(QStringLiteral("PAPERSIZE")));
    (Orientation == 1 ? rbLandscape : rbPortrait)->setChecked(true);
    cbPaperSize->setCurrentIndex(PaperSize);
    eCustomWidth->setValue(CustomSize(p.GetValue(QStringLiteral("CUSTOMPAPERWIDTH"))));
    eCustomHeight->setValue(CustomSize(p.GetValue(QStringLiteral("CUSTOMPAPERHEIGHT"))));
    // Called directly because Qt sends no change signal when the loaded size is already the
    // current one.
    PaperSizeChanged();
}

void TFormPageSetup::PaperSizeChanged()
{
    const bool custom = cbPaperSize->currentIndex() == PaperSizeCustom;
    eCustomWidth->setEnabled(custom);
    eCustomHeight->setEnabled(custom);
}

void TFormPageSetup::SaveSettings()
{
    // Writes to the dialog's own fields; the diagrams are not touched until StoreSettings.
    Orientation = rbLandscape->isChecked() ? 1 : 0;
    PaperSize = cbPaperSize->currentIndex();
    // The custom boxes are disabled for a standard size, so their values are not checked.
    if (PaperSize != PaperSizeCustom)
        return;
    if (eCustomWidth->value() < 100)
        throw ECRVError(QStringLiteral("Width may not be less than 100."));
    if (eCustomHeight->value() < 100)
        throw ECRVError(QStringLiteral("Height may not be less than 100."));
}

void TFormPageSetup::StoreSettings(TCRVDiagrams& Diagrams) const
{
    TCRVDisplayPreferences& p = *Diagrams.DisplayPreferences;
    p.SetValue(QStringLiteral("PAPERORIENTATION"), Orientation == 1 ? QStringLiteral("LANDSCAPE") : QStringLiteral("PORTRAIT"));
    // The clamp keeps the index inside the table: -1, an empty box, would give the first name.
    p.SetValue(QStringLiteral("PAPERSIZE"), QString(PaperSizeNames[std::clamp(PaperSize, 0, PaperSizeCount - 1)]));
    // Stored for a standard size too, so the custom values are there when the dialog is next
    // opened.
    p.SetValue(QStringLiteral("CUSTOMPAPERWIDTH"), eCustomWidth->text());
    p.SetValue(QStringLiteral("CUSTOMPAPERHEIGHT"), eCustomHeight->text());
    // Runs last, when the four values are in place.
    Diagrams.ApplyDisplayPreferences();
}

void TFormPageSetup::accept()
{
    // SaveSettings throws for a custom side below 100, and the dialog closes only when
    // SavedOrRefused returns true.
    if (SavedOrRefused([this] { SaveSettings(); }))
        QDialog::accept();
}

void ShowPageSetup()
{
    TCRVProject* project = GetActiveProject();
    // Without an active project there are no preferences to edit, so no window appears.
    if (!project)
        return;
    TFormPageSetup form(ApplicationMainForm());
    form.LoadSettings(*project->Diagrams);
    if (form.exec() == QDialog::Accepted)
        form.StoreSettings(*project->Diagrams);
}
