/*
 * Builds two dialogs in code and runs one of them modally. The options dialog only holds check
 * boxes and buttons, with no logic behind them. The size dialog ties its width and height fields
 * together through m_Ratio, so an edit in one rewrites the other. ShowResizeBitmapDialog shows the
 * order needed: construct, Setup, exec, then read the fields.
 */
#include "diagram/frmImageExport.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QVBoxLayout>

#include <climits>
#include <cmath>

namespace {

// The box belongs to Dialog, but the caller still has to put it into a layout. The two buttons are
// handed back through the references, so a form can keep them in its own fields.
QDialogButtonBox* OkCancel(QDialog* Dialog, QPushButton*& OK, QPushButton*& Cancel)
{
    auto* buttons = new QDialogButtonBox(Dialog);
    OK = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    Cancel = buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
    OK->setDefault(true);
    QObject::connect(buttons, &QDialogButtonBox::accepted, Dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, Dialog, &QDialog::reject);
    return buttons;
}

} // namespace

TFormImageExportOptions::TFormImageExportOptions(QWidget* Parent) : QDialog(Parent)
{
    setObjectName(QStringLiteral("FormImageExportOptions"));
    setWindowTitle(QStringLiteral("Image export options"));
    auto* layout = new QVBoxLayout(this);
    chShadows = new QCheckBox(QStringLiteral("Shadows"), this);
    chShadows->setChecked(true);
    chWhiteBackground = new QCheckBox(QStringLiteral("White background"), this);
    chWhiteBackground->setChecked(true);
    chSelectedOnly = new QCheckBox(QStringLiteral("Selected objects only"), this);
    for (QWidget* w : {chShadows, chWhiteBackground, chSelectedOnly})
        layout->addWidget(w);
    QDialogButtonBox* buttons = OkCancel(this, btnOK, btnCancel);
    btnHelp = buttons->addButton(QStringLiteral("Help"), QDialogButtonBox::HelpRole);
    btnHelp->hide();
    layout->addWidget(buttons);
}

TFormResizeBitmap::TFormResizeBitmap(QWidget* Parent) : QDialog(Parent)
{
    setObjectName(QStringLiteral("FormResizeBitmap"));
    setWindowTitle(QStringLiteral("Resize image"));
    auto* layout = new QVBoxLayout(this);
    lInfo = new QLabel(QStringLiteral("Your report will contain an image of the selected diagram. Define the size "
                                      "of the diagram here."),
                       this);
    lInfo->setWordWrap(true);
    layout->addWidget(lInfo);
    gbCurrent = new QGroupBox(QStringLiteral("Current size: "), this);
    lCurrentSize = new QLabel(gbCurrent);
    (new QVBoxLayout(gbCurrent))->addWidget(lCurrentSize);
    layout->addWidget(gbCurrent);
    gbNew = new QGroupBox(QStringLiteral("Set new size: "), this);
    auto* form = new QFormLayout(gbNew);
    edWidth = new QSpinBox(gbNew);
    edHeight = new QSpinBox(gbNew);
    // A spin box starts with the range 0 to 99 and clamps what it is given, so the range is
    // widened before Setup puts in pixel sizes.
    for (QSpinBox* e : {edWidth, edHeight})
        e->setRange(INT_MIN, INT_MAX);
    form->addRow(QStringLiteral("Width:"), edWidth);
    form->addRow(QStringLiteral("Height:"), edHeight);
    chPreserveAspectRatio = new QCheckBox(QStringLiteral("Preserve aspect ratio"), gbNew);
    chPreserveAspectRatio->setChecked(true);
    form->addRow(chPreserveAspectRatio);
    layout->addWidget(gbNew);
    layout->addWidget(OkCancel(this, btnOK, btnCancel));
    connect(edWidth, &QSpinBox::valueChanged, this, &TFormResizeBitmap::WidthChanged);
    connect(edHeight, &QSpinBox::valueChanged, this, &TFormResizeBitmap::HeightChanged);
}

void TFormResizeBitmap::Setup(int CurrentWidth, int CurrentHeight, bool ShowInfo, int NewWidth, int NewHeight)
{
    lCurrentSize->setText(QString::number(CurrentWidth) + QStringLiteral(" x ") + QString::number(CurrentHeight) +
                          QStringLiteral(" pixels"));
    // A zero height would give no ratio; the fields then keep each other's values apart.
    m_Ratio = CurrentHeight != 0 ? double(CurrentWidth) / CurrentHeight : 0.0;
    // Without the blockers each setValue would recalculate the other field. With a current size of
    // 300 x 100 and a new size of 200 x 200, the width would first make the height 67, and the
    // height would then make the width 600.
    const QSignalBlocker w(edWidth), h(edHeight);
    edWidth->setValue(NewWidth);
    edHeight->setValue(NewHeight);
    lInfo->setVisible(ShowInfo);
}

void TFormResizeBitmap::WidthChanged(int Value)
{
    // The ratio is 0.0 when the current height or width is zero; leaving here also keeps the
    // division below from dividing by zero.
    if (!chPreserveAspectRatio->isChecked() || m_Ratio == 0.0)
        return;
    // Blocked so that HeightChanged does not answer. At a ratio of 3.0 a width of 100 gives the
    // height 33, and the answer would turn the width into 99.
    const QSignalBlocker block(edHeight);
    edHeight->setValue(int(std::lround(Value / m_Ratio)));
}

void TFormResizeBitmap::HeightChanged(int Value)
{
    if (!chPreserveAspectRatio->isChecked() || m_Ratio == 0.0)
        return;
    const QSignalBlocker block(edWidth);
    edWidth->setValue(int(std::lround(Value * m_Ratio)));
}

// Height comes before Width here, while Setup takes the width first. Both supply the start values
// and are overwritten only after OK; on Cancel they keep what the caller passed.
bool ShowResizeBitmapDialog(int CurrentWidth, int CurrentHeight, bool ShowInfo, int& Height, int& Width)
{
    TFormResizeBitmap form;
    form.Setup(CurrentWidth, CurrentHeight, ShowInfo, Width, Height);
    if (form.exec() != QDialog::Accepted)
        return false;
    Width = form.edWidth->value();
    Height = form.edHeight->value();
    return true;
}
