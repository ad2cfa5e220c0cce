/*
 * Edits the project's list of attribute name matches as plain text. The form works through a
 * pointer on the caller's list: loading joins the rules into lines, saving splits the text again
 * and notes whether it differs. The dialog function then redraws the diagrams only after a real
 * change.
 */
#include "editors/frmHiddenAttributes.h"

#include "editors/zDiagramDialogs.h"
#include "foundation/zGraphicUtilsWidgets.h"
#include "projects/zProject.h"
#include "projects/zProjectSettings.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

// Rules is kept as a pointer and written by SaveSettings, so the list must outlive the form.
TFormHiddenAttributes::TFormHiddenAttributes(QWidget* Owner, QStringList* Rules)
    : TFormSTDDialog(Owner), m_Rules(Rules)
{
    setObjectName(u"FormHiddenAttributes"_s);
    setWindowTitle(u"Globally hidden attributes"_s);
    HelpTopic = u"Hidingattributes"_s;
    resize(460, 420);
    auto* layout = new QVBoxLayout(pMain);
    const auto text = [&](const QString& Text) { AddInfoText(pMain, layout, Text); };
    text(u"Here you can define the attributes you want to hide in the diagrams by defining attribute name "
         u"matches. "
         u"Each line represents an attribute name match."_s);
    text(u"Please note that you can also hide individual attributes. Select the entity's context menu "
         u"\"Show/hide "
         u"attributes\" to hide individual attributes."_s);
    text(u"1. myattribute: attributes with name \"myattribute\" will be hidden in all diagrams."_s);
    text(u"2. [mydiagram].myattribute: attributes with name \"myattribute\" in diagram \"mydiagram\" will be "
         u"hidden."_s);
    text(u"Attribute name matches:"_s);
    memHiddenAttributes = new QPlainTextEdit(pMain);
    memHiddenAttributes->setObjectName(u"memHiddenAttributes"_s);
    layout->addWidget(memHiddenAttributes, 1);
}

// The rules "a" and "b" become the two lines "a" and "b"; SaveSettings builds the same joined text
// to detect a change.
void TFormHiddenAttributes::LoadSettings()
{
    memHiddenAttributes->setPlainText(m_Rules->join(u'\n'));
}

void TFormHiddenAttributes::AfterShow()
{
    if (memHiddenAttributes->isEnabled() && memHiddenAttributes->isVisible())
        memHiddenAttributes->setFocus();
}

void TFormHiddenAttributes::SaveSettings()
{
    const QString text = memHiddenAttributes->toPlainText();
    // The comparison has to come before the list is overwritten. An empty text is stored as an
    // empty list, because split would return one empty rule for it.
    if (text != m_Rules->join(u'\n'))
        Changed = true;
    *m_Rules = text.isEmpty() ? QStringList() : text.split(u'\n');
}

// Returns true on OK even when nothing was changed, and false on cancel or without an active
// project.
bool ShowHiddenAttributesDialog()
{
    TCRVProject* project = GetActiveProject();
    if (!project)
        return false;
    TFormHiddenAttributes form(ApplicationMainForm(), &project->Settings->HiddenAttributeRules);
    if (form.exec() != QDialog::Accepted)
        return false;
    if (form.Changed)
        project->RefreshAllDiagrams();
    return true;
}
