/*
 * Makes the diagram dialogs reachable through the function table EditorCalls, so that callers need
 * not include the dialog headers. InstallDiagramDialogs has to run before these entries are used.
 * The two helpers at the end build widgets for the dialogs and leave their behaviour to the
 * caller.
 */
#include "editors/zDiagramDialogs.h"

#include "app/zServiceCalls.h"
#include "editors/frmAlign.h"
#include "editors/frmAttributeColorSettings.h"
#include "editors/frmCreateDiagramsForEachSchema.h"
#include "editors/zCreateDiagramsForEachSchema.h"
#include "editors/frmDisplayPreferences.h"
#include "editors/frmGroupBox.h"
#include "editors/frmNewRelationship.h"
#include "editors/frmQueryBuilder.h"
#include "editors/frmTextArea.h"
#include "editors/frmHiddenAttributes.h"
#include "editors/frmHiddenRelationships.h"
#include "editors/frmManageDiagramOccurrences.h"
#include "editors/frmShowHideEntityAttributes.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPushButton>
#include "editors/frmFilters.h"

void InstallDiagramDialogs()
{
    EditorCalls.DefineIncludeAndExcludeFilter = &DefineIncludeAndExcludeFilter;
    EditorCalls.ShowAttributeColorSettings = &ShowAttributeColorSettings;
    EditorCalls.ShowAlignDialog = &ShowAlignDialog;
    EditorCalls.ShowCreateDiagramsForEachSchemaDialog = &ShowCreateDiagramsForEachSchemaDialog;
    // A null Diagrams is passed on and means the active project's diagrams; the number of diagrams
    // created comes back.
    EditorCalls.CreateDiagramsForEachSchema = [](TCRVDataDictionary* Model, TCRVDiagrams* Diagrams) {
        return CreateDiagramsForEachSchema(Model, Diagrams);
    };
    EditorCalls.ShowNewRelationshipDialog = &ShowNewRelationshipDialog;
    EditorCalls.EditGroupBox = &EditGroupBox;
    EditorCalls.EditTextArea = &EditTextArea;
    EditorCalls.ShowQueryBuilder = &ShowQueryBuilder;
    // Called without arguments, and a result, if there is one, is dropped.
    EditorCalls.EditDisplayPreferences = [] { EditDisplayPreferences(); };
    EditorCalls.ShowHiddenAttributesDialog = [] { ShowHiddenAttributesDialog(); };
    EditorCalls.ShowHiddenRelationshipsDialog = &ShowHiddenRelationshipsDialog;
    EditorCalls.ShowManageDiagramOccurrencesDialog = &ShowManageDiagramOccurrencesDialog;
    EditorCalls.ShowEntityAttributesVisibilityDialog = &ShowEntityAttributesVisibilityDialog;
}

QLabel* AddInfoText(QWidget* Parent, QBoxLayout* Layout, const QString& Text)
{
    auto* l = new QLabel(Text, Parent);
    l->setObjectName(QStringLiteral("lInfo"));
    // Without wrapping, a long text would force the dialog to be as wide as its longest line.
    l->setWordWrap(true);
    Layout->addWidget(l);
    return l;
}

// Both pointers are pure output and are overwritten unread. No click is connected here, so the
// caller has to do that with the buttons it gets back.
void AddCheckAllButtons(QWidget* Parent, QBoxLayout* Bar, QPushButton*& CheckAll, QPushButton*& UncheckAll)
{
    CheckAll = new QPushButton(QStringLiteral("Select all"), Parent);
    CheckAll->setObjectName(QStringLiteral("sbCheckAll"));
    UncheckAll = new QPushButton(QStringLiteral("Deselect all"), Parent);
    UncheckAll->setObjectName(QStringLiteral("sbUncheckAll"));
    Bar->addWidget(CheckAll);
    Bar->addWidget(UncheckAll);
}
