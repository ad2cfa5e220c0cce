// Pictures of the model-wide editors on a project with a few objects; written as PNG files when
// TARVIK_SCREENSHOT_DIR is set (scripts/editor-screenshots.sh).

#include "ddl/frmCreateNewTarget.h"
#include "ddl/frmDCREdit.h"
#include "ddl/frmDataTypes.h"
#include "editors/frmApplyNameTemplates.h"
#include "editors/frmChangeCase.h"
#include "editors/frmDiagramProperties.h"
#include "editors/frmGrid.h"
#include "editors/frmPackages.h"
#include "editors/frmProjectOptions.h"
#include "editors/frmToDoList.h"
#include "editors/zModelEditors.h"

#include "diagram/zDiagram.h"
#include "diagram/zDiagrams.h"
#include "model/zCodeObjects.h"
#include "model/zDomain.h"
#include "model/zEntity.h"
#include "model/zModelConsts.h"
#include "model/zDefinitionFiles.h"
#include "model/zPackages.h"
#include "model/zSLDatatypes.h"
#include "model/zSequence.h"
#include "tests/editors/EditorsTestSupport.h"

#include <QTabWidget>

#include "app/frmNewPackageBrowser.h"

#include <gtest/gtest.h>

using namespace EditorsTest;
using namespace Qt::StringLiterals;

namespace {

// Renders the model-wide editors on a project with three entities, without expectations on their
// content. SetUp() installs the editors and places the entities on the main diagram. Most tests
// construct a form directly, pass it to Shoot() and close it with reject(); the one dialog that
// runs its own modal loop is pictured from a callback instead. The packages test also redirects a
// global folder and has to put it back when it is done.
class EditorScreenshotsOfModelEditors : public EditorFixture
{
protected:
    void SetUp() override
    {
        EditorFixture::SetUp();
        InstallModelEditors();
        for (const QString& name : {u"CUSTOMER"_s, u"ORDERS"_s, u"ARTICLE"_s}) {
            auto* e = Model()->AddNew<TCRVEntity>();
            e->SetName(name);
            Project()->Diagrams->AddObjectToDiagram(e, Project()->Diagrams->GetMainDiagram());
        }
    }
    static void Shoot(QDialog& Form, const QString& Name)
    {
        Form.show();
        GuiTest::SavePicture(GuiTest::WindowPicture(&Form), Name);
    }
};

} // namespace

TEST_F(EditorScreenshotsOfModelEditors, ProjectOptions)
{
    TFormProjectProperties form(Form());
    // The position of a name is the index of the page it belongs to. Moving or inserting a page in
    // the form means changing this list too, or pictures end up under the wrong name.
    const QStringList names = {u"projectoptions-general"_s, u"projectoptions-description"_s,
                               u"projectoptions-naming"_s, u"projectoptions-options"_s};
    form.show();
    for (int i = 0; i < names.size(); ++i) {
        form.PageControl->setCurrentIndex(i);
        Shoot(form, names.at(i));
    }
    form.reject();
}

TEST_F(EditorScreenshotsOfModelEditors, DiagramProperties)
{
    TCRVDiagram* sub = Project()->Diagrams->AddDiagram();
    sub->SetName(u"Sales"_s);
    // Made active before the form is created, so the active diagram and the one being edited are
    // the same.
    Project()->Diagrams->SetActiveDiagram(sub);
    TFormDiagramProperties form(Form(), 0, sub);
    Shoot(form, u"diagramproperties-general"_s);
    form.PageControl->setCurrentIndex(1);
    Shoot(form, u"diagramproperties-objects"_s);
    form.reject();
}

TEST_F(EditorScreenshotsOfModelEditors, NameTemplatesAndCase)
{
    // The settings key decides which kind of name the dialog deals with, here primary key
    // constraints.
    TFormApplyNameTemplates templates(Form(), u"PKCONNAMETEMPLATE"_s);
    Shoot(templates, u"applynametemplates"_s);
    templates.reject();
    TFormNamingTool naming(Form());
    Shoot(naming, u"changecase"_s);
    naming.reject();
}

TEST_F(EditorScreenshotsOfModelEditors, ToDoList)
{
    QList<TCRVEntity*> entities;
    Model()->GetEntities(entities);
    // SetUp() added three entities, so index 0 and 1 exist; the third stays without a note.
    entities.at(0)->ToDo = u"Add the address columns"_s;
    entities.at(1)->ToDo = u"Check the keys"_s;
    TFormToDoList form(Form());
    Shoot(form, u"todolist"_s);
    form.reject();
}

TEST_F(EditorScreenshotsOfModelEditors, GridEditors)
{
    auto* domain = Model()->AddNew<TCRVDomain>();
    domain->SetName(u"D_MONEY"_s);
    domain->SetPropertyValue(u"DataType"_s, u"NUMERIC"_s);
    domain->SetDefaultValue(u"0"_s);
    auto* view = Model()->AddNew<TCRVView>();
    view->SetName(u"V_ORDERS"_s);
    view->Code = u"CREATE VIEW V_ORDERS AS\r\nSELECT * FROM ORDERS"_s;
    Model()->AddNew<TCRVSequence>()->SetName(u"SEQ_ORDERS"_s);
    // Pairs each object kind with its picture name. One object of each kind was created above, so
    // none of these grids is empty.
    const struct
    {
        int Kind;
        const char* Name;
    } kinds[] = {{okDomain, "grid-domains"}, {okView, "grid-views"}, {okSequence, "grid-sequences"}};
    for (const auto& k : kinds) {
        // The kind is fixed by the constructor, so each one needs a form of its own.
        TFormGrid form(Form(), k.Kind, Model());
        Shoot(form, QString::fromLatin1(k.Name));
        form.reject();
    }
    // The test creates no rule, so this shows the grid without rows.
    TFormGrid empty(Form(), okRule, Model());
    Shoot(empty, u"grid-rules-empty"_s);
    empty.reject();
}

TEST_F(EditorScreenshotsOfModelEditors, Packages)
{
    const QString oldBase = PackagesBaseFolder;
    // Redirected before anything is loaded or saved, so that SaveToFile() below writes to a
    // temporary folder and not to the user's packages. The closing slash is part of the value.
    PackagesBaseFolder = TarvikTest::NewTempDir() + u"/packages/"_s;
    TCRVPackages* packages = Model()->Packages.get();
    packages->LoadForTarget(Model()->GetDBID());
    packages->ForcePackagesFolder();
    TCRVPackage* audit = AddNewPackage(*packages);
    audit->SetName(u"Audit"_s);
    audit->Comment = u"Who changed a row and when"_s;
    for (const QString& name : {u"CREATED_BY"_s, u"CREATED_AT"_s, u"CHANGED_AT"_s}) {
        TCRVPackageItem* item = audit->AddNewItem();
        item->SetName(name);
        // Gives CREATED_BY the type VARCHAR, while CREATED_AT and CHANGED_AT get TIMESTAMP.
        item->SetPropertyValue(u"DataType"_s, name.endsWith(u"_BY"_s) ? u"VARCHAR"_s : u"TIMESTAMP"_s);
    }
    audit->SaveToFile();
    {
        // The block destroys this form before the next one opens.
        TFormPackages list(Form(), Model()->GetDBID());
        Shoot(list, u"packages"_s);
        list.reject();
    }
    {
        TFormAttributePackage editor(Form(), 1, audit);
        Shoot(editor, u"attributepackage"_s);
        editor.reject();
    }
    TFormNewPackageBrowser browser;
    // The tree needs its packages before BuildTree(), and Root(0) can be expanded only once the
    // tree is built. Expanding it brings the items of the package into the picture.
    browser.PackageBrowserTree->Packages = packages;
    browser.PackageBrowserTree->BuildTree();
    browser.PackageBrowserTree->Expand(browser.PackageBrowserTree->Root(0));
    browser.resize(240, 200);
    browser.show();
    GuiTest::SavePicture(GuiTest::WindowPicture(&browser), u"packagebrowser"_s);
    // The folder is a global, so later tests in the same process would otherwise go on using the
    // temporary one.
    PackagesBaseFolder = oldBase;
}

TEST_F(EditorScreenshotsOfModelEditors, TargetFileDialogs)
{
    {
        TFormDataTypes types(Form(), u"sqlite"_s);
        Shoot(types, u"datatypes"_s);
        types.reject();
    }
    {
        // Declared before the form, which works on this list and on an entry in it, so the list is
        // destroyed last.
        TSLDatatypes types;
        types.LoadFromFile(DefinitionsFilePath(u"sqlite.typ"_s));
        TFormDataType type(Form(), types.GetByListName(u"VARCHAR"_s), types);
        Shoot(type, u"datatype"_s);
        type.reject();
    }
    {
        TFormDCRSelectTypes select(Form());
        Shoot(select, u"dcr-select"_s);
        select.reject();
    }
    {
        TFormDCREdit editor(Form());
        // Execute() shows the dialog and blocks until it closes, so Shoot() can't be used. The
        // callback must be registered first; it takes the picture and rejects the dialog, which
        // lets Execute() return.
        GuiTest::OnNextModal([](QDialog* D) {
            GuiTest::SavePicture(GuiTest::WindowPicture(D), u"dcr-edit"_s);
            D->reject();
        });
        // The ids of the two targets come first, then their display names in the same order.
        editor.Execute(u"mssqlserver2005"_s, u"oracle11"_s, u"MS SQL Server 2005"_s, u"Oracle 11g"_s);
    }
    TFormCreateNewTarget target(Form());
    Shoot(target, u"newtarget"_s);
    target.reject();
}
