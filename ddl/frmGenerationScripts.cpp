/*
 * Edits several scripts of the project in one editor, each stored in the settings list under its
 * own key. AfterShow builds the entries the target allows and loads the first; choosing another
 * stores the text on screen and loads the chosen one; SaveSettings stores the script still in the
 * editor. CurrentIndex says which entry the editor's text belongs to, so it may change only after
 * that text is stored.
 */
#include "ddl/frmGenerationScripts.h"

#include "foundation/zCodePanel.h"
#include "foundation/zSettingsList.h"
#include "model/zDataDictionary.h"
#include "model/zDatabaseSettings.h"
#include "projects/zProject.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

TFormGenerationScripts::TFormGenerationScripts(QWidget* Owner, TCRVSettingsList* AProperties,
                                               const TCRVDatabaseSettings* ATarget)
    : TFormSTD(Owner), Properties(AProperties), Target(ATarget)
{
    setObjectName(u"FormGenerationScripts"_s);
    setWindowTitle(u"Pre/post generation scripts"_s);
    resize(640, 480);
    bCancel->hide();

    auto* layout = static_cast<QVBoxLayout*>(Panel1->layout());
    layout->addWidget(new QLabel(u"Select script to edit:"_s, Panel1));
    cbScriptType = new QComboBox(Panel1);
    cbScriptType->setObjectName(u"cbScriptType"_s);
    cbScriptType->setEditable(false);
    layout->addWidget(cbScriptType);
    layout->addSpacing(4);
    Editor = new TCodePanel(Panel1);
    Editor->setObjectName(u"Editor"_s);
    layout->addWidget(Editor, 1);

    // The activated signal comes from the user's choice only, not from setCurrentIndex, so
    // AfterShow calls the handler itself.
    connect(cbScriptType, &QComboBox::activated, this, [this] { cbScriptTypeClick(); });
}

void TFormGenerationScripts::AfterShow()
{
    Entries.clear();
    Entries.append({u"Pre generate database script"_s, u"BeginDatabaseScript"_s});
    Entries.append({u"Post generate database script"_s, u"EndDatabaseScript"_s});
    if (Target && TargetTypeFromText(Target->targettype) == 0) {
        Entries.append({u"Pre drop database script"_s, u"BeginDropDatabaseScript"_s});
        Entries.append({u"Post drop database script"_s, u"EndDropDatabaseScript"_s});
    }
    if (Target && Target->enableupdatedatabase) {
        Entries.append({u"Pre alter database script"_s, u"BeginAlterDatabaseScript"_s});
        Entries.append({u"Post alter database script"_s, u"EndAlterDatabaseScript"_s});
    }
    cbScriptType->clear();
    for (const TScriptEntry& entry : Entries)
        cbScriptType->addItem(entry.Caption);
    // With -1 the first call of cbScriptTypeClick stores nothing. An index kept from before would
    // write the editor's present text under that entry's key.
    CurrentIndex = -1;
    cbScriptType->setCurrentIndex(0);
    cbScriptTypeClick();
}

void TFormGenerationScripts::cbScriptTypeClick()
{
    // Stores before loading: SetCode below replaces the text, and an edit not yet stored would be
    // lost.
    if (CurrentIndex >= 0 && CurrentIndex < Entries.size())
        Properties->SetValue(Entries.at(CurrentIndex).Key, Editor->GetCode());
    const int selected = cbScriptType->currentIndex();
    Editor->SetCode(selected >= 0 && selected < Entries.size()
                        ? Properties->GetValue(Entries.at(selected).Key)
                        : QString());
    CurrentIndex = selected;
}

void TFormGenerationScripts::SaveSettings()
{
    // Switching stores only the script being left, so the one shown last is written here.
    if (CurrentIndex >= 0 && CurrentIndex < Entries.size())
        Properties->SetValue(Entries.at(CurrentIndex).Key, Editor->GetCode());
}

void ShowGenerationScriptsDialog()
{
    TCRVProject* project = GetActiveProject();
    if (!project)
        return;
    TFormGenerationScripts form(nullptr, &project->GetProperties(),
                                project->DataDictionary->DatabaseSettings.get());
    form.exec();
}
