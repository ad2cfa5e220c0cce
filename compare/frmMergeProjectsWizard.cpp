/*
 * Leads the user page by page from picking another project file to a summary of what to merge.
 * Leaving the file page loads that file into the caller's model, entering the object page compares
 * the two dictionaries into the shared differences list, and entering the first diagram page sorts
 * the subdiagram names into four lists. Later pages work on what earlier ones left behind, so the
 * order of the steps matters. RunMergeProjectsWizard shows the dialog and passes the result back
 * through its arguments.
 */
#include "compare/frmMergeProjectsWizard.h"

#include "app/zMainWindowCalls.h"
#include "compare/frmDifferencesPanel.h"
#include "compare/zDifferences.h"
#include "foundation/zGraphicUtilsWidgets.h"
#include "foundation/zDialogs.h"
#include "foundation/zModalResult.h"
#include "foundation/zProgress.h"
#include "foundation/zSettingsList.h"
#include "model/zDataDictionary.h"
#include "model/zDatabaseSettings.h"
#include "projects/zProject.h"
#include "projects/zProjectSettings.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// Must run before Text or CentredRow is called for a page: both reach the layout through the page
// itself, which has none until then.
QVBoxLayout* StepLayout(QWidget* Step)
{
    auto* layout = new QVBoxLayout(Step);
    layout->setContentsMargins(8, 8, 8, 8);
    return layout;
}

QLabel* Text(QWidget* Parent, const QString& Caption)
{
    auto* label = new QLabel(Caption, Parent);
    label->setWordWrap(true);
    Parent->layout()->addWidget(label);
    return label;
}

// A group holding one list, centred on its page.
QListWidget* ListGroup(QWidget* Step, QBoxLayout* Row, const QString& Caption, const QString& Name)
{
    auto* group = new QGroupBox(Caption, Step);
    auto* layout = new QVBoxLayout(group);
    auto* list = new QListWidget(group);
    list->setObjectName(Name);
    layout->addWidget(list);
    group->setMinimumWidth(220);
    Row->addWidget(group);
    return list;
}

// Only the leading stretch is added here. The caller adds its groups and then an equal stretch,
// which keeps the groups in the middle.
QHBoxLayout* CentredRow(QWidget* Step)
{
    auto* row = new QHBoxLayout();
    row->addStretch(1);
    static_cast<QVBoxLayout*>(Step->layout())->addLayout(row, 1);
    return row;
}

// Replaces the whole list, so earlier ticks are lost on refilling. Items that are not checkable
// get no check state, and CheckedNames passes over them.
void FillList(QListWidget* List, const QStringList& Names, bool Checkable, bool Checked)
{
    List->clear();
    for (const QString& name : Names) {
        auto* item = new QListWidgetItem(name, List);
        if (Checkable) {
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            item->setCheckState(Checked ? Qt::Checked : Qt::Unchecked);
        }
    }
}

} // namespace

// Builds the pages without data, which arrives in EnterStep. Project, model and differences are
// kept as plain pointers and must outlive the dialog. Pages 0 and 1 come from the base class; the
// others are added in the order of the step numbers EnterStep tests, so a page inserted between
// them shifts those numbers.
TFormMergeProjectsWizard::TFormMergeProjectsWizard(QWidget* Owner, TCRVProject* Project,
                                                   TCRVDataDictionary* OtherModel,
                                                   TCRVDifferences* Differences)
    : TFormSTDWizard(Owner), m_Project(Project), m_OtherModel(OtherModel), m_Differences(Differences)
{
    setObjectName(u"FormMergeProjectsWizard"_s);
    setWindowTitle(u"Compare and merge projects"_s);
    PageControl->setTabText(0, u"Welcome"_s);
    PageControl->setTabText(1, u"Select project to merge with"_s);

    StepLayout(pStep0);
    for (const QString& line :
         {u"The merge tool will merge two projects. After selecting the other Tarvik project, the projects "
          u"will be "
          u"compared and the differences will be displayed. You can then select which objects and diagrams "
          u"in the "
          u"active project you would like to update. "_s,
          u"Steps in this Merge wizard:"_s, u"Select source project to merge with."_s,
          u"Select databases objects to update (add/delete/update) in the active project"_s,
          u"Select diagrams to add."_s, u"Select diagrams to update."_s, u"Select diagrams to delete."_s,
          u"Summary of what you have selected."_s})
        Text(pStep0, line);
    static_cast<QVBoxLayout*>(pStep0->layout())->addStretch(1);

    StepLayout(pStep1);
    Text(pStep1, u"Tarvik project file (.tvk) to merge with (source project):"_s);
    auto* fileRow = new QHBoxLayout();
    eFile = new QLineEdit(pStep1);
    eFile->setObjectName(u"eFile"_s);
    bBrowse = new QToolButton(pStep1);
    bBrowse->setText(u"..."_s);
    fileRow->addWidget(eFile, 1);
    fileRow->addWidget(bBrowse);
    static_cast<QVBoxLayout*>(pStep1->layout())->addLayout(fileRow);
    static_cast<QVBoxLayout*>(pStep1->layout())->addStretch(1);
    connect(bBrowse, &QToolButton::clicked, this, [this] {
        const QString file = QFileDialog::getOpenFileName(
            this, QString(), eFile->text(),
            FileDialogFilters(u"Tarvik file (*.tvk)|*.tvk|All files (*.*)|*.*"_s).join(u";;"_s));
        if (!file.isEmpty())
            eFile->setText(file);
    });

    QWidget* step2 = AddStepPage(u"Select database objects to update"_s);
    StepLayout(step2);
    Text(step2,
         u"Select the objects you want to update in the active project. Please note that that can also mean "
         u"that an object will be deleted. By default all changed objects and objects present in the source "
         u"project but not in the active project are selected."_s);
    DifferencesPanel = new TCRVDifferencesPanel(step2);
    DifferencesPanel->SetImagesAndFilters(DifferencesImageList());
    // Left is the active project and right the other one, the order in which EnterStep passes the
    // models to CompareForMerge; the captions below depend on it.
    DifferencesPanel->SetDifferences(m_Differences);
    DifferencesPanel->ResetFilters();
    DifferencesPanel->SetLeftOnlyCaption(u"Only found in active project"_s);
    DifferencesPanel->SetRightOnlyCaption(u"Only found in other project"_s);
    DifferencesPanel->SetLeftCaption(u"Found in active project"_s);
    DifferencesPanel->SetRightCaption(u"Found in other project"_s);
    DifferencesPanel->SetShowSelectedColumn(true);
    DifferencesPanel->SetShowActionColumn(true);
    step2->layout()->addWidget(DifferencesPanel);
    static_cast<QVBoxLayout*>(step2->layout())->setStretchFactor(DifferencesPanel, 1);

    QWidget* step3 = AddStepPage(u"Select diagrams to add"_s);
    StepLayout(step3);
    Text(step3,
         u"Select the diagrams you want to add to the active project. Please note that the sub(diagrams) "
         u"listed here are the diagrams that exist in the source project and not in the active project."_s);
    QHBoxLayout* row3 = CentredRow(step3);
    lbDiagramsToAdd = ListGroup(step3, row3, u"Subdiagrams to add: "_s, u"lbDiagramsToAdd"_s);
    row3->addStretch(1);

    QWidget* step4 = AddStepPage(u"Select diagrams to update"_s);
    StepLayout(step4);
    Text(step4,
         u"Select the diagrams you want to see updated in your active project. Unchanged diagrams are listed "
         u"here as well.  *** Note that the Main diagram is updated automatically."_s);
    QHBoxLayout* row4 = CentredRow(step4);
    lbUnchangedDiagrams = ListGroup(step4, row4, u"Unchanged subdiagrams: "_s, u"lbUnchangedDiagrams"_s);
    lbUnchangedDiagrams->setEnabled(false);
    lbDiagramsToUpdate = ListGroup(step4, row4, u"Subdiagrams to update: "_s, u"lbDiagramsToUpdate"_s);
    row4->addStretch(1);

    QWidget* step5 = AddStepPage(u"Select diagrams to delete"_s);
    StepLayout(step5);
    Text(step5, u"Select the subdiagrams you want to delete from the active project."_s);
    QHBoxLayout* row5 = CentredRow(step5);
    lbDiagramsToDelete = ListGroup(step5, row5, u"Subdiagrams to delete: "_s, u"lbDiagramsToDelete"_s);
    row5->addStretch(1);

    QWidget* step6 = AddStepPage(u"Summary"_s);
    StepLayout(step6);
    Text(step6, u"Below you find a summary of what you have selected to merge."_s);
    memSummary = new QPlainTextEdit(step6);
    memSummary->setObjectName(u"memSummary"_s);
    memSummary->setReadOnly(true);
    step6->layout()->addWidget(memSummary);
    resize(760, 560);
}

// Keeps the list order: with A and C ticked among A, B and C the result is {A, C}.
QStringList TFormMergeProjectsWizard::CheckedNames(const QListWidget* List)
{
    QStringList names;
    for (int i = 0; i < List->count(); ++i)
        if (List->item(i)->checkState() == Qt::Checked)
            names.append(List->item(i)->text());
    return names;
}

// Only the file path is restored; the diagram lists are filled from the comparison in step 3, with
// default ticks.
void TFormMergeProjectsWizard::LoadSettings()
{
    TFormSTDWizard::LoadSettings();
    eFile->setText(m_Project->Settings->Merge_Settings.GetValue(u"MERGEFILE"_s));
}

// Each diagram choice is stored as one text: ticked names Sales and Stock become "Sales;Stock",
// and no tick gives an empty text.
void TFormMergeProjectsWizard::SaveSettings()
{
    TFormSTDWizard::SaveSettings();
    TCRVSettingsList& settings = m_Project->Settings->Merge_Settings;
    settings.SetValue(u"MERGEFILE"_s, eFile->text());
    settings.SetValue(u"DIAGRAMSTOADD"_s, CheckedNames(lbDiagramsToAdd).join(u';'));
    settings.SetValue(u"DIAGRAMSTOUPDATE"_s, CheckedNames(lbDiagramsToUpdate).join(u';'));
    settings.SetValue(u"DIAGRAMSTODELETE"_s, CheckedNames(lbDiagramsToDelete).join(u';'));
}

// The file is read on leaving step 1 because steps 2 and 3 need both the model and the version
// text.
void TFormMergeProjectsWizard::LeaveStep(int Step)
{
    if (Step == 1)
        LoadMergeSource(*m_Project, eFile->text().trimmed(), *m_OtherModel, OtherVersionText);
}

// Steps 2 and 3 compute their content anew on each entry, so another file gives fresh results, but
// ticks in the diagram lists are reset. Steps 4 and 5 have no case because step 3 already fills
// their lists.
void TFormMergeProjectsWizard::EnterStep(int Step)
{
    switch (Step) {
    case 2: {
        // The panel reads its rows on demand from the list CompareForMerge is about to refill, so
        // it is cleared and hidden first. processEvents lets the window repaint before the
        // comparison blocks the event loop.
        DifferencesPanel->hide();
        DifferencesPanel->Clear();
        QCoreApplication::processEvents();
        ShowProgress(u"Comparing database objects of active project and source project. Please wait..."_s);
        try {
            CompareForMerge(*m_Project->DataDictionary, *m_OtherModel, *m_Differences);
        } catch (...) {
            HideProgress();
            throw;
        }
        HideProgress();
        // The counts read next are current only after this call.
        m_Differences->CountStatuses();
        const bool anyDifference =
            m_Differences->LeftOnlyCount + m_Differences->ChangedCount + m_Differences->RightOnlyCount > 0;
        const TCRVDatabaseSettings* own = m_Project->DataDictionary->DatabaseSettings.get();
        const TCRVDatabaseSettings* other = m_OtherModel->DatabaseSettings.get();
        // A kind matters when at least one model uses it: views off in the active project but on
        // in the other still give true. Missing settings count as off.
        const auto either = [&](bool TCRVDatabaseSettings::*Flag) {
            return (own && own->*Flag) || (other && other->*Flag);
        };
        QList<QToolButton*>& buttons = DifferencesPanel->FilterButtons;
        // The four status buttons come first, so indexes from 4 on are kind buttons. The size
        // check covers the highest index used, 8.
        if (buttons.size() >= 10) {
            // Index 0 is the identical status. Counts of 1, 2 and 0 add up to 3, so the button
            // goes up; when all are 0 it goes down, as only identical objects are left to show.
            buttons[0]->setChecked(!anyDifference);
            buttons[5]->setVisible(either(&TCRVDatabaseSettings::enableviews));
            buttons[6]->setVisible(either(&TCRVDatabaseSettings::enableprocedures));
            buttons[8]->setVisible(either(&TCRVDatabaseSettings::enablesequences));
        }
        DifferencesPanel->SetDifferences(m_Differences);
        DifferencesPanel->RefreshRows();
        DifferencesPanel->show();
        DifferencesPanel->setFocus();
        break;
    }
    case 3: {
        ShowProgress(u"Loading and comparing (sub)diagrams. Please wait..."_s);
        TMergeDiagramLists lists;
        try {
            ListMergeDiagrams(*m_Project, OtherVersionText, *m_OtherModel, lists);
        } catch (...) {
            HideProgress();
            throw;
        }
        HideProgress();
        // Additions and updates start ticked but deletions do not, so a subdiagram is marked for
        // deletion only by the user's own tick.
        FillList(lbDiagramsToAdd, lists.ToAdd, true, true);
        FillList(lbUnchangedDiagrams, lists.Unchanged, false, false);
        FillList(lbDiagramsToUpdate, lists.ToUpdate, true, true);
        FillList(lbDiagramsToDelete, lists.ToDelete, true, false);
        break;
    }
    case 6:
        // The name lists go in as add, delete, update, unlike the order in SaveSettings; they
        // share one type, so the compiler would not notice a swap. The path is trimmed as in
        // LeaveStep.
        memSummary->setPlainText(
            MergeSummaryLines(eFile->text().trimmed(), *m_Differences, CheckedNames(lbDiagramsToAdd),
                              CheckedNames(lbDiagramsToDelete), CheckedNames(lbDiagramsToUpdate),
                              !m_Project->IsRepositoryProject())
                .join(u'\n'));
        break;
    default:
        break;
    }
}

// Model and differences belong to the caller and are filled while the wizard runs, so they may
// hold data even when the result is false. VersionText is written on Finish only. Without an
// active project no dialog appears.
bool RunMergeProjectsWizard(TCRVDataDictionary* OtherModel, TCRVDifferences* Differences,
                            QString& VersionText)
{
    TCRVProject* project = GetActiveProject();
    if (!project)
        return false;
    TFormMergeProjectsWizard wizard(ApplicationMainForm(), project, OtherModel, Differences);
    if (wizard.exec() != mrOk)
        return false;
    VersionText = wizard.OtherVersionText;
    return true;
}
