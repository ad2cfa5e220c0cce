/*
 * Shows which diagrams would be created, updated or left without a schema, and carries out that
 * plan once the user confirms. The plan is computed before the dialog opens, displayed by it, and
 * then handed unchanged to the routine that does the work. The dialog itself changes nothing in
 * the project; it contributes only the state of its two check boxes.
 */
#include "editors/frmCreateDiagramsForEachSchema.h"

#include "foundation/zGraphicUtilsWidgets.h"
#include "foundation/zModalResult.h"
#include "projects/zProject.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QListWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// Puts a caption above a new list and returns the list. The stretch factor of 1 makes the lists
// share the spare height equally, while the captions keep their own.
QListWidget* AddList(QWidget* Parent, QVBoxLayout* Layout, const QString& Name, const QString& Caption,
                     const QStringList& Lines)
{
    Layout->addWidget(new QLabel(Caption, Parent));
    auto* list = new QListWidget(Parent);
    list->setObjectName(Name);
    list->addItems(Lines);
    Layout->addWidget(list, 1);
    return list;
}

} // namespace

// Copies the plan's texts into the lists and keeps no reference to the plan, so later changes to
// it would not show.
TFormCreateDiagramsForEachSchema::TFormCreateDiagramsForEachSchema(QWidget* Owner,
                                                                   const TSchemaDiagramPlan& Plan)
    : TFormSTDDialog(Owner)
{
    setObjectName(u"FormCreateDiagramsForEachSchema"_s);
    setWindowTitle(u"Automatically create a diagram for each schema"_s);
    bHelp->hide();
    StoreFormPosition = false;
    resize(480, 520);
    auto* layout = new QVBoxLayout(pMain);
    lInfo = new QLabel(pMain);
    lInfo->setObjectName(u"lInfo"_s);
    lInfo->setWordWrap(true);
    lInfo->setText(
        u"For each schema, a subdiagram will be created. If the subdiagram already exists, it will be "
        u"updated. You can also choose to delete non linked subdiagrams automatically."_s);
    layout->addWidget(lInfo);
    QStringList updates;
    // Each row joins the schema with its present diagram: schema "sales" and diagram "Orders" give
    // "sales (Orders)". This lets the user see where the two names differ before ticking the
    // rename box.
    for (const auto& [schema, diagram] : Plan.SchemaDiagrams)
        updates.append(schema + u" ("_s + diagram + u')');
    lbNewDiagrams = AddList(pMain, layout, u"lbNewDiagrams"_s, u"The following diagrams will be created:"_s,
                            Plan.NewSchemas);
    lbDiagramsToUpdate = AddList(pMain, layout, u"lbDiagramsToUpdate"_s,
                                 u"The following diagrams will be updated:"_s, updates);
    lbDiagramsToDelete =
        AddList(pMain, layout, u"lbDiagramsToDelete"_s,
                u"The following diagrams are not linked to a schema:"_s, Plan.UnlinkedDiagrams);
    chRenameDiagrams = new QCheckBox(u"Rename diagram when name differs from schema name"_s, pMain);
    chRenameDiagrams->setObjectName(u"chRenameDiagrams"_s);
    layout->addWidget(chRenameDiagrams);
    chDeleteNonLinkedDiagrams = new QCheckBox(u"Delete non linked diagrams"_s, pMain);
    chDeleteNonLinkedDiagrams->setObjectName(u"chDeleteNonLinkedDiagrams"_s);
    layout->addWidget(chDeleteNonLinkedDiagrams);
}

// Does nothing without an active project. The plan must be filled before the form is constructed,
// because the constructor reads it at once.
void ShowCreateDiagramsForEachSchemaDialog()
{
    TCRVProject* project = GetActiveProject();
    if (!project)
        return;
    TCRVDataDictionary* model = project->DataDictionary.get();
    TCRVDiagrams* diagrams = project->Diagrams.get();
    TSchemaDiagramPlan plan;
    ClassifySchemaDiagrams(model, diagrams, plan);
    TFormCreateDiagramsForEachSchema form(ApplicationMainForm(), plan);
    if (form.exec() != mrOk)
        return;
    // Hiding alone only queues the repaint of the windows beneath. Processing events here lets the
    // dialog vanish before the work starts; the form object still exists, so its check boxes can
    // be read below.
    form.hide();
    QApplication::processEvents();
    // The last three arguments are plain booleans, with deletion before renaming. Swapping them
    // would still compile and would delete diagrams when the user asked for a rename.
    CreateOrUpdateSchemaDiagrams(model, diagrams, plan, false, form.chDeleteNonLinkedDiagrams->isChecked(),
                                 form.chRenameDiagrams->isChecked());
}
