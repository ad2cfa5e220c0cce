/*
 * Asks how the selected shapes are to be lined up in each direction and carries it out as one
 * undoable action. The dialog has two radio groups whose button ids serve directly as the modes
 * passed to the selection's Align. Nothing happens without an active diagram or when the dialog is
 * not accepted.
 */
#include "editors/frmAlign.h"

#include "app/zUndo.h"
#include "diagram/dgSelection.h"
#include "diagram/zDiagram.h"
#include "foundation/zGraphicUtilsWidgets.h"
#include "projects/zProject.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QRadioButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

QGroupBox* RadioGroup(QWidget* Parent, const QString& Caption, const QStringList& Items,
                      QButtonGroup*& Choice, int Left)
{
    auto* box = new QGroupBox(Caption, Parent);
    box->setGeometry(Left, 8, 125, 129);
    auto* layout = new QVBoxLayout(box);
    Choice = new QButtonGroup(box);
    // The index becomes the button's id, so the order of the captions decides the mode: "Right
    // Sides" yields 2. Reordering them changes what Align receives.
    for (int i = 0; i < Items.size(); ++i) {
        auto* r = new QRadioButton(Items.at(i), box);
        Choice->addButton(r, i);
        layout->addWidget(r);
    }
    // With one button checked from the start, checkedId does not return -1 for "none".
    Choice->button(0)->setChecked(true);
    return box;
}

} // namespace

TFormAlign::TFormAlign(QWidget* Owner) : TFormSimple(Owner)
{
    setObjectName(u"FormAlign"_s);
    setWindowTitle(u"Align"_s);
    bHelp->hide();
    auto* area = new QWidget(Panel1);
    area->setMinimumSize(285, 150);
    Panel1->layout()->addWidget(area);
    resize(285, 210);
    rgHorizontal =
        RadioGroup(area, u"Horizontal: "_s, {u"No Change"_s, u"Left Sides"_s, u"Right Sides"_s, u"Center"_s},
                   HorizontalChoice, 8);
    rgHorizontal->setObjectName(u"rgHorizontal"_s);
    rgVertical =
        RadioGroup(area, u"Vertical: "_s, {u"No Change"_s, u"Top Sides"_s, u"Bottom Sides"_s, u"Center"_s},
                   VerticalChoice, 144);
    rgVertical->setObjectName(u"rgVertical"_s);
}

int TFormAlign::HorizontalMode() const
{
    return HorizontalChoice->checkedId();
}
int TFormAlign::VerticalMode() const
{
    return VerticalChoice->checkedId();
}

void ShowAlignDialog()
{
    TCRVDiagram* diagram = GetActiveDiagram();
    if (!diagram)
        return;
    TFormAlign form(ApplicationMainForm());
    if (form.exec() != QDialog::Accepted)
        return;
    RunInUndoAction(UndoList, u"aligning"_s, true, [&] {
        // The geometry has to be recorded before Align moves the shapes, or undo would have the
        // new places to go back to.
        UndoList->RecordSelectionGeometry(diagram->Selection.get());
        diagram->Selection->Align(form.HorizontalMode(), form.VerticalMode());
    });
}
