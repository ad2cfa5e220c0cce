/*
 * Tries automatic layouts on a temporary copy of a diagram and transfers the last one to the real
 * diagram on OK. The constructor builds the controls, fills the copy and loads the settings.
 * GenerateLayout checks the settings, arranges the copy and redraws the preview, as often as the
 * user likes. SaveSettings stores the settings and, if there was a trial, copies positions and
 * line routes back by matching model objects. The copy belongs to the form, which removes it from
 * the diagram list and deletes it in its destructor.
 */
#include "editors/frmAutoLayout.h"

#include "diagram/dgcontrols.h"
#include "diagram/zAutoLayout.h"
#include "diagram/zDiagram.h"
#include "diagram/zDiagrams.h"
#include "diagram/zImageExport.h"
#include "editors/zLayoutAndPrint.h"
#include "foundation/zDialogs.h"
#include "foundation/zErrors.h"
#include "foundation/zGraphicUtilsWidgets.h"
#include "foundation/zSettingsList.h"
#include "model/zDataDictionary.h"
#include "projects/zProject.h"
#include "projects/zProjectSettings.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

// The position in this list becomes the button id that GenerateLayout passes on as the method, so
// the order matters. The texts matter too: they are stored as the setting, and the direction box
// is enabled by the word Hierarchical.
const QStringList& Methods()
{
    static const QStringList list = {"Linear", "Sugiyama", "Hierarchical"};
    return list;
}

const QStringList& Groupings()
{
    static const QStringList list = {"Do not group", "Schema/owner name", "Connected objects",
                                     "Schema name and connected objects"};
    return list;
}

// The button ids are the positions in Items. The group is a child of the box and is exclusive by
// default, so one choice replaces another.
QButtonGroup* RadioGroup(QWidget* Parent, QVBoxLayout* Layout, const QString& Caption, const QStringList& Items)
{
    auto* box = new QGroupBox(Caption, Parent);
    auto* l = new QVBoxLayout(box);
    auto* group = new QButtonGroup(box);
    for (int i = 0; i < Items.size(); ++i) {
        auto* b = new QRadioButton(Items[i], box);
        group->addButton(b, i);
        l->addWidget(b);
    }
    Layout->addWidget(box);
    return group;
}

// An unknown or empty text selects the first button. After this call the group has a checked
// button, which the unchecked uses of checkedButton() elsewhere rely on.
void Select(QButtonGroup* Group, const QString& Text)
{
    for (QAbstractButton* b : Group->buttons())
        if (b->text() == Text) {
            b->setChecked(true);
            return;
        }
    Group->buttons().first()->setChecked(true);
}

} // namespace

TFormAutolayout::TFormAutolayout(TCRVDiagram* Diagram, TCRVSettingsList* Settings, bool WithSchemas,
                                 QWidget* Parent)
    : QDialog(Parent), Diagram(Diagram), m_Settings(Settings)
{
    setObjectName(QStringLiteral("FormAutolayout"));
    setWindowTitle(QStringLiteral("Layout diagram"));
    resize(900, 600);
    auto* layout = new QHBoxLayout(this);
    pPreview = new QLabel(this);
    pPreview->setMinimumSize(300, 300);
    pPreview->setAlignment(Qt::AlignCenter);
    layout->addWidget(pPreview, 1);
    auto* side = new QVBoxLayout;
    rgMethod = RadioGroup(this, side, QStringLiteral("Layout method: "), Methods());
    auto* options = new QGroupBox(QStringLiteral("Layout options: "), this);
    auto* o = new QVBoxLayout(options);
    chStraightenLines = new QCheckBox(QStringLiteral("Straighten lines"), options);
    chAutosizeControls = new QCheckBox(QStringLiteral("Autosize controls"), options);
    o->addWidget(chStraightenLines);
    o->addWidget(chAutosizeControls);
    side->addWidget(options);
    // Without schemas the groupings that mention them are left out, which keeps "Do not group" and
    // "Connected objects". The id of the latter then drops from 2 to 1, so the grouping is stored
    // and loaded by its text, not by its id.
    QStringList groupings;
    for (const QString& g : Groupings())
        if (WithSchemas || !g.toLower().contains(QLatin1String("schema")))
            groupings << g;
    rgGrouping = RadioGroup(this, side, QStringLiteral("Grouping: "), groupings);
    auto* sizes = new QGroupBox(QStringLiteral("Grouping options: "), this);
    auto* f = new QFormLayout(sizes);
    eMin = new QSpinBox(sizes);
    eMax = new QSpinBox(sizes);
    // The default range of a QSpinBox ends at 99 and would cut the 10000 that LoadSettings may
    // enter. Zero and negative numbers can be typed as well, and StoreLayoutSettings refuses them
    // with a message.
    for (QSpinBox* e : {eMin, eMax})
        e->setRange(-1000000, 1000000);
    f->addRow(QStringLiteral("Min. objects per group:"), eMin);
    f->addRow(QStringLiteral("Max objects per group:"), eMax);
    side->addWidget(sizes);
    auto* hier = new QGroupBox(QStringLiteral("Hierarchical layout method options: "), this);
    auto* h = new QFormLayout(hier);
    cbDirection = new QComboBox(hier);
    cbDirection->addItems({"Top to bottom", "Left to right", "Bottom to top", "Right to left"});
    h->addRow(QStringLiteral("Direction: "), cbDirection);
    side->addWidget(hier);
    btnGenerate = new QPushButton(QStringLiteral("Generate new layout"), this);
    side->addWidget(btnGenerate);
    side->addStretch();
    auto* buttons = new QHBoxLayout;
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    side->addLayout(buttons);
    layout->addLayout(side);
    connect(ok, &QPushButton::clicked, this, &TFormAutolayout::accept);
    connect(cancel, &QPushButton::clicked, this, &TFormAutolayout::reject);
    connect(btnGenerate, &QPushButton::clicked, this, [this] {
        // A refusal is caught here because an exception must not leave a slot and run through the
        // Qt event loop.
        try {
            GenerateLayout();
        } catch (const ECRVError& e) {
            ShowErrorMessage(e.Message());
        }
    });
    // idClicked comes from clicks only, not from setChecked, so LoadSettings has to set the
    // enabled state itself.
    connect(rgMethod, &QButtonGroup::idClicked, this,
            [this] { cbDirection->setEnabled(rgMethod->checkedButton()->text().contains("Hierarchical")); });

    // A copy of the diagram to try layouts on; text areas, group boxes and stamps keep their places.
    TCRVDiagrams* list = Diagram->Owner;
    TempDiagram = list->AddTemporaryDiagram();
    QString xml;
    Diagram->WriteXML(xml);
    TempDiagram->ReadXML(xml);
    // The objects are gathered and copied in a separate step after the diagram's XML has been read
    // into the copy, controls first and connectors after them.
    std::vector<TDGObject*> objects;
    for (int i = 0; i < Diagram->ControlCount(); ++i)
        objects.push_back(Diagram->GetControl(i));
    for (int i = 0; i < Diagram->ConnectorCount(); ++i)
        objects.push_back(Diagram->GetConnector(i));
    list->CopyControlsToDiagram(objects, TempDiagram);
    // Runs from the end, so that deleting a control does not shift the indexes still to be
    // visited.
    for (int i = TempDiagram->ControlCount() - 1; i >= 0; --i) {
        TDGControl* c = TempDiagram->GetControl(i);
        if (dynamic_cast<TDGTextAreaControl*>(c) || dynamic_cast<TDGGroupBoxControl*>(c) ||
            dynamic_cast<TDGStampControl*>(c))
            c->Delete();
    }
    // Taken after the deletions, so the list holds only controls that still exist and take part in
    // the layout.
    TempDiagram->GetControls(LayoutControls);
    LoadSettings();
}

// Runs after OK as well as Cancel. The list of diagrams lets go of the copy before it is deleted,
// and Diagram must still exist at this point.
TFormAutolayout::~TFormAutolayout()
{
    Diagram->Owner->RemoveDiagram(TempDiagram);
    TempDiagram->Delete();
}

void TFormAutolayout::LoadSettings()
{
    const TCRVSettingsList& s = *m_Settings;
    Select(rgMethod, s.GetValue("AutoLayoutMethod"));
    chAutosizeControls->setChecked(IsSettingOn(s.GetValue("AutoLayoutResizeControls")));
    chStraightenLines->setChecked(IsSettingOn(s.GetValue("AutoLayoutStraightenAll")));
    Select(rgGrouping, s.GetValue("AutoLayoutGrouping"));
    // A missing or non-numeric value reads as 0, and anything below 1 becomes 1 for the minimum
    // and 10000 for the maximum. A stored maximum of 3 is shown as it is and refused only when the
    // settings are stored.
    const int min = s.GetValue("AutoLayoutMinControlsPerGroup").toInt();
    const int max = s.GetValue("AutoLayoutMaxControlsPerGroup").toInt();
    eMin->setValue(min < 1 ? 1 : min);
    eMax->setValue(max < 1 ? 10000 : max);
    const int direction = cbDirection->findText(s.GetValue("AutoLayoutDirection"));
    cbDirection->setCurrentIndex(direction < 0 ? 0 : direction);
    cbDirection->setEnabled(rgMethod->checkedButton()->text().contains("Hierarchical"));
}

void TFormAutolayout::StoreLayoutSettings(TCRVSettingsList& Target) const
{
    // All checks come before the first SetValue, so a refusal leaves Target unchanged. A minimum
    // of 8 with a maximum of 6 passes the first two checks and fails the third.
    if (eMin->value() <= 0)
        throw ECRVError(QStringLiteral("Min. number of controls per group may not be less or equal than zero."));
    if (eMax->value() < 6)
        throw ECRVError(QStringLiteral("Max. number of controls per group may not be less than 6."));
    if (eMin->value() > eMax->value())
        throw ECRVError(QStringLiteral(
            "Max. number of controls per group may not be less than min. number of controls per group."));
    Target.SetValue("AutoLayoutMethod", rgMethod->checkedButton()->text());
    Target.SetValue("AutoLayoutResizeControls", chAutosizeControls->isChecked() ? "1" : "0");
    Target.SetValue("AutoLayoutStraightenAll", chStraightenLines->isChecked() ? "1" : "0");
    Target.SetValue("AutoLayoutGrouping", rgGrouping->checkedButton()->text());
    Target.SetValue("AutoLayoutMinControlsPerGroup", QString::number(eMin->value()));
    Target.SetValue("AutoLayoutMaxControlsPerGroup", QString::number(eMax->value()));
    Target.SetValue("AutoLayoutDirection", cbDirection->currentText());
}

void TFormAutolayout::GenerateLayout()
{
    // A trial writes to its own list, so the project's settings change only on OK. A refusal
    // leaves here before the copy is touched.
    TCRVSettingsList settings;
    StoreLayoutSettings(settings);
    // Each trial works on the same copy, so it starts from the arrangement the previous one left.
    TryAutoLayoutControls(TempDiagram, rgMethod->checkedId(), LayoutControls, &settings);
    // Reached only when the layout call returned without an exception; from then on OK takes the
    // arrangement over.
    LayoutGenerated = true;
    DrawPreview();
}

void TFormAutolayout::DrawPreview()
{
    TCRVImageView view;
    TempDiagram->ExportToBitmap(view, true, false, false, 100);
    const QSize pane = pPreview->size();
    // The smallest factor wins and 0.7 is the upper limit. A 2000 by 1000 image in a 600 by 580
    // pane gives 0.3, 0.58 and 0.7, hence 600 by 300; a 200 by 100 image is drawn at 140 by 70.
    // The lower bounds of 1 prevent a division by zero and an empty target size.
    const double scale = std::min({double(pane.width()) / std::max(1, view.Bitmap.width()),
                                   double(std::max(0, pane.height())) / std::max(1, view.Bitmap.height()), 0.7});
    pPreview->setPixmap(QPixmap::fromImage(view.Bitmap.scaled(std::max(1, int(std::lround(view.Bitmap.width() * scale))),
                                                              std::max(1, int(std::lround(view.Bitmap.height() * scale))),
                                                              Qt::KeepAspectRatio, Qt::SmoothTransformation)));
}

void TFormAutolayout::SaveSettings()
{
    // Comes first because it may throw, and then the diagram has not been changed. Without a trial
    // the settings are all that is saved.
    StoreLayoutSettings(*m_Settings);
    if (!LayoutGenerated)
        return;
    for (int i = 0; i < TempDiagram->ControlCount(); ++i) {
        const TDGControl* t = TempDiagram->GetControl(i);
        if (!t->ModelObject())
            continue;
        // The copy has its own controls, so the counterpart is found through the ID of the model
        // object both stand for. Controls without a model object are passed over.
        auto* c = dynamic_cast<TDGControl*>(Diagram->FindControlByObjectID(ModelObjectID(t->ModelObject())));
        if (!c)
            continue;
        // Invalidated before and after the move, for the old area and for the new one.
        c->Invalidate();
        c->SetBounds(t->Left, t->Top, t->Width, t->Height);
        c->Invalidate();
    }
    for (int i = 0; i < TempDiagram->ConnectorCount(); ++i) {
        const TDGConnector* t = TempDiagram->GetConnector(i);
        if (!t->ModelObject())
            continue;
        // Connectors are matched by the model object pointer itself, and the search ends at the
        // first match.
        for (int j = 0; j < Diagram->ConnectorCount(); ++j) {
            TDGConnector* k = Diagram->GetConnector(j);
            if (k->ModelObject() != t->ModelObject())
                continue;
            k->Invalidate();
            k->FromRelX = t->FromRelX, k->FromRelY = t->FromRelY, k->ToRelX = t->ToRelX, k->ToRelY = t->ToRelY;
            k->SetRouting(t->Routing());
            // Assigned after SetRouting, so the points of the trial are the ones that remain.
            k->Points = t->Points;
            k->Invalidate();
            break;
        }
    }
    Diagram->RefreshAllObjects();
}

void TFormAutolayout::accept()
{
    // The dialog closes only if saving succeeded; otherwise it stays open and the entries can be
    // corrected.
    if (SavedOrRefused([this] { SaveSettings(); }))
        QDialog::accept();
}

bool ShowAutoLayoutDialog(TCRVDiagram* Diagram)
{
    TCRVProject* project = GetActiveProject();
    if (!Diagram || !project)
        return false;
    const bool schemas = true;
    TFormAutolayout form(Diagram, &project->Settings->CommonSettings, schemas, ApplicationMainForm());
    // Shown before the preview is drawn, because DrawPreview scales to the size of pPreview, which
    // the layout settles when the dialog is shown.
    form.show();
    form.DrawPreview();
    return form.exec() == QDialog::Accepted;
}
