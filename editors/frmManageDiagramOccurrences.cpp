/*
 * Lists the project's diagrams with a tick for each one that shows the given object. The form
 * changes no diagram: loading reads the present state, and the dialog function hands the ticked
 * names to its caller, which has to act on them.
 */
#include "editors/frmManageDiagramOccurrences.h"

#include "diagram/dgbase.h"
#include "diagram/zDiagram.h"
#include "diagram/zDiagrams.h"
#include "editors/zDiagramDialogs.h"
#include "foundation/zGraphicUtilsWidgets.h"
#include "projects/zProject.h"

#include <QLabel>
#include <QListWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

TFormManageOccurrencesInDiagrams::TFormManageOccurrencesInDiagrams(QWidget* Owner, TCRVNamedObject* Object,
                                                                   TCRVDiagrams* Diagrams)
    : TFormSTDDialog(Owner), m_Object(Object), m_Diagrams(Diagrams)
{
    setObjectName(u"FormManageOccurrencesInDiagrams"_s);
    setWindowTitle(u"Manage occurrences in diagrams"_s);
    HelpTopic = u"Hidingattributes"_s;
    resize(380, 380);
    auto* layout = new QVBoxLayout(pMain);
    AddInfoText(
        pMain, layout,
        u"An object can occur in multiple (sub)diagrams. The list below displays all the diagrams. A checked "
        u"item means that the object occurs in that diagram. Check/uncheck diagrams in the list to add or "
        u"remove the object."_s);
    lb = new QListWidget(pMain);
    lb->setObjectName(u"lb"_s);
    layout->addWidget(lb, 1);
}

void TFormManageOccurrencesInDiagrams::LoadSettings()
{
    lb->clear();
    const TCRVDiagram* main = m_Diagrams->GetMainDiagram();
    for (int i = 0; i < m_Diagrams->Count(); ++i) {
        TCRVDiagram* d = m_Diagrams->Get(i);
        // Passing lb as parent adds the item to the list at once and makes the list its owner.
        auto* item = new QListWidgetItem(d->Name(), lb);
        // A diagram counts as showing the object when it has a control with the object's ID.
        item->setCheckState(d->FindControlByObjectID(ModelObjectID(m_Object)) ? Qt::Checked : Qt::Unchecked);
        // The main diagram's item is disabled so the user can't change its tick; it still appears
        // in CheckedNames when ticked.
        if (d == main)
            item->setFlags(item->flags() & ~Qt::ItemIsEnabled);
    }
}

QStringList TFormManageOccurrencesInDiagrams::CheckedNames() const
{
    QStringList names;
    for (int i = 0; i < lb->count(); ++i)
        if (lb->item(i)->checkState() == Qt::Checked)
            names << lb->item(i)->text();
    return names;
}

// Names already in DiagramNames are kept and the ticked ones follow. On cancel, without a project
// or without an object, the list stays as it was and the result is false.
bool ShowManageDiagramOccurrencesDialog(TCRVNamedObject* Object, QStringList& DiagramNames)
{
    TCRVProject* project = GetActiveProject();
    if (!project || !Object)
        return false;
    TFormManageOccurrencesInDiagrams form(ApplicationMainForm(), Object, project->Diagrams.get());
    if (form.exec() != QDialog::Accepted)
        return false;
    DiagramNames << form.CheckedNames();
    return true;
}
