// Pictures of the object editors. With TARVIK_SCREENSHOT_DIR set (scripts/editor-screenshots.sh,
// which runs them on a virtual X display at the default and at 150 % scale) each picture is
// written there as a PNG; without it the dialogs are only drawn and checked to have content.

#include "editors/frmCopyAttributes.h"
#include "editors/frmCreateDiagramsForEachSchema.h"
#include "editors/frmSelectTarget.h"
#include "editors/frmStampProperties.h"
#include "editors/frmSubCategory.h"

#include "model/zAttribute.h"
#include "model/zDataDictionary.h"
#include "model/zDiagramObjects.h"
#include "model/zEntity.h"
#include "model/zTargetDatabases.h"
#include "tests/app/AppTestSupport.h"

using namespace AppTest;

namespace {

// Shows Form modelessly, takes its picture and closes it.
void Shoot(QDialog& Form, const QString& Name)
{
    Form.show();
    GuiTest::SavePicture(GuiTest::WindowPicture(&Form), Name);
    // Form belongs to the caller's stack; reject() ends the dialog, and the caller's scope
    // destroys it.
    Form.reject();
}

// Needs no main window or open project. Each test builds the small model or plan its dialog shows
// and passes a null parent; that data is declared before the form and so outlives it.
class EditorScreenshots : public ::testing::Test
{
protected:
    // Values stored by an earlier test could otherwise change what a dialog shows.
    void SetUp() override { ClearSettingsStore(); }
};

} // namespace

TEST_F(EditorScreenshots, SelectTarget)
{
    const TTargetDatabases targets;
    TFormSelectTarget form(nullptr, false, &targets);
    form.setWindowTitle(QStringLiteral("Select target DBMS"));
    Shoot(form, QStringLiteral("selecttarget"));
    // The second argument is the one difference in how the two forms are built; both read the same
    // target list.
    TFormSelectTarget conversion(nullptr, true, &targets);
    conversion.setWindowTitle(QStringLiteral("Select new target DBMS"));
    Shoot(conversion, QStringLiteral("selecttarget-targetsonly"));
}

TEST_F(EditorScreenshots, StampProperties)
{
    // StampFieldNames is shared by the whole program, so the old list is kept here and put back at
    // the end of the test.
    const QStringList fields = StampFieldNames;
    StampFieldNames = {QStringLiteral("Project Name"), QStringLiteral("Created"), QStringLiteral("Modified"),
                       QStringLiteral("Author"),       QStringLiteral("Copyright"), QStringLiteral("Target DBMS"),
                       QStringLiteral("Diagram Name")};
    TCRVStamp stamp(nullptr);
    stamp.SetName(QStringLiteral("Stamp"));
    // Three of the seven fields, in an order other than the field list's: Author stands before
    // Modified here and after it there.
    stamp.Properties = {QStringLiteral("Project Name"), QStringLiteral("Author"), QStringLiteral("Modified")};
    TFormStampProperties form(nullptr, &stamp);
    Shoot(form, QStringLiteral("stampproperties"));
    // Without this, later tests in the same run would see the seven names set above.
    StampFieldNames = fields;
}

TEST_F(EditorScreenshots, CopyAttributes)
{
    TCRVDataDictionary model;
    TCRVEntity* source = nullptr;
    for (const char* name : {"CUSTOMER", "INVOICE", "INVOICE_LINE", "TRACK", "ALBUM", "ARTIST"}) {
        auto* entity = model.AddNew<TCRVEntity>();
        entity->SetName(QString::fromLatin1(name));
        // Keeps the first entity created: source becomes CUSTOMER on the first turn and stays so
        // on the other five.
        source = source ? source : entity;
    }
    // Attributes go to CUSTOMER alone; the other five entities are there as possible targets.
    for (const char* name : {"CUSTOMER_ID", "FIRST_NAME", "LAST_NAME", "COMPANY", "ADDRESS", "CITY", "EMAIL"})
        source->AddChildObject(ClassOf<TCRVAttribute>(), true)->SetName(QString::fromLatin1(name));
    TFormCopyAttributes form(nullptr, source);
    Shoot(form, QStringLiteral("copyattributes"));
}

TEST_F(EditorScreenshots, SubCategory)
{
    TCRVDataDictionary model;
    auto* sub = model.AddNew<TCRVSubCategory>();
    sub->SetName(QStringLiteral("MEDIA_KIND"));
    // Links two objects by their IDs, so both have to exist before the call. The order of the
    // arguments gives the direction.
    const auto connect = [&](TCRVNamedObject* Parent, TCRVNamedObject* Child) {
        auto* connection = model.AddNew<TCRVConnection>();
        connection->SetParentObjectID(Parent->ID());
        connection->SetChildObjectID(Child->ID());
    };
    const auto entity = [&](const char* Name) {
        auto* e = model.AddNew<TCRVEntity>();
        e->SetName(QString::fromLatin1(Name));
        return e;
    };
    // Makes TRACK the parent of MEDIA_KIND; the loop below then makes MEDIA_KIND the parent of
    // three entities, which comes to four connections.
    connect(entity("TRACK"), sub);
    for (const char* child : {"AUDIO_TRACK", "VIDEO_TRACK", "PODCAST_EPISODE"})
        connect(sub, entity(child));
    TFormSubCategory form(nullptr, sub);
    Shoot(form, QStringLiteral("subcategory"));
}

TEST_F(EditorScreenshots, CreateDiagramsForEachSchema)
{
    // The plan is filled by hand, so no project with schemas is needed. Each of its three lists
    // gets at least one entry, hr being paired with the diagram Staff, so that the picture covers
    // all three cases.
    TSchemaDiagramPlan plan;
    plan.NewSchemas = {QStringLiteral("sales"), QStringLiteral("stock")};
    plan.SchemaDiagrams = {{QStringLiteral("hr"), QStringLiteral("Staff")}};
    plan.UnlinkedDiagrams = {QStringLiteral("Overview")};
    TFormCreateDiagramsForEachSchema form(nullptr, plan);
    Shoot(form, QStringLiteral("creatediagramsforeachschema"));
}
