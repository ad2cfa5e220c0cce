// Pictures of every page of the entity and relationship editors on the sample model; written as
// PNG files when TARVIK_SCREENSHOT_DIR is set (scripts/editor-screenshots.sh).

#include "editors/frmEntity.h"
#include "editors/frmRelationship.h"

#include "editors/zEditorForms.h"
#include "foundation/zGrid.h"
#include "model/zCodeObjects.h"
#include "model/zConstraint.h"
#include "model/zDataDictionary.h"
#include "model/zEntity.h"
#include "model/zIndex.h"
#include "model/zRelationship.h"
#include "tests/editors/EditorsTestSupport.h"

#include <QCoreApplication>
#include <QTabWidget>

#include <gtest/gtest.h>

using namespace EditorsTest;
using namespace Qt::StringLiterals;

namespace {

// Swaps the project left open by EditorFixture for the sample, so the forms have real objects to
// show. Both forms are locals shown without exec(); each test turns the pages itself and has to
// end with reject().
class EditorScreenshotsOfObjectEditors : public EditorFixture
{
protected:
    void SetUp() override
    {
        EditorFixture::SetUp();
        // A fatal failure in the base SetUp ends that function but not this one, so without the
        // check the lines below would run on a half-built fixture.
        if (HasFatalFailure())
            return;
        // With batch mode on, a question about unsaved changes gets the preset No and does not
        // wait for a user.
        SetBatchMode(true);
        SetBatchAnswer(mrNo);
        ASSERT_TRUE(Form()->CloseProjectWithPrompt());
        Form()->OpenProjectFile(QCoreApplication::applicationDirPath() + u"/samples/online-shop.tvk"_s);
        SetBatchMode(false);
        // A sample that is not in the samples directory beside the test program shows up here, as
        // a null project.
        ASSERT_NE(Project(), nullptr);
    }
    // One picture per visible page of Pages, named Prefix and the page's object name.
    static void ShootPages(QDialog& Form, QTabWidget* Pages, const QString& Prefix,
                           const std::function<void(QWidget*)>& Prepare = {})
    {
        Form.show();
        for (int i = 0; i < Pages->count(); ++i) {
            if (!Pages->isTabVisible(i))
                continue;
            // The page is made current first because Prepare presses buttons on it, and the
            // picture comes last so that it shows what Prepare added.
            Pages->setCurrentIndex(i);
            if (Prepare)
                Prepare(Pages->widget(i));
            // mid(2) drops the two-letter prefix of the object name: tsTriggers gives
            // "entity-Triggers".
            GuiTest::SavePicture(GuiTest::WindowPicture(&Form),
                                 Prefix + Pages->widget(i)->objectName().mid(2));
        }
    }
};

} // namespace

TEST_F(EditorScreenshotsOfObjectEditors, EntityEditor)
{
    auto* customer = dynamic_cast<TCRVEntity*>(Model()->FindByName(u"CUSTOMER"_s));
    ASSERT_NE(customer, nullptr);
    // The state before any edit, compared again after reject().
    const QString image = customer->WriteXML();
    // Declared before the form, so the list outlives the pointer to it that the form holds.
    QList<TCRVEntity*> changed;
    TFormEntity form(Form());
    form.Entity = customer;
    form.ChangedObjects = &changed;
    // Children the sample does not have, so that every page shows something; Cancel removes them.
    ShootPages(form, form.PageControl, u"entity-"_s, [&form, customer](QWidget* Page) {
        if (Page == form.tsTriggers && customer->Triggers.Count() == 0)
            form.TriggerButtonClick(form.TriggerGrid->AddButton);
        if (Page == form.tsTableConstraints && customer->Constraints.Count() == 0) {
            form.ConstraintButtonClick(form.ConstraintGrid->AddButton);
            form.AttributesSelector->MoveItemToRight(u"EMAIL"_s);
        }
    });
    form.PageControl->setCurrentWidget(form.tsTableConstraints);
    // The handler takes the pressed button as its argument; with InsertButton it gives a second
    // constraint page, saved under a name of its own.
    form.ConstraintButtonClick(form.ConstraintGrid->InsertButton);
    GuiTest::SavePicture(GuiTest::WindowPicture(&form), u"entity-TableConstraints-check"_s);
    form.PageControl->setCurrentWidget(form.tsAttributes);
    // ShootPages turns the outer pages only, so the inner tabs need this loop; it starts at 1 and
    // leaves out the first tab.
    for (int i = 1; i < form.AttrPageControl->count(); ++i)
        if (form.AttrPageControl->isTabVisible(i)) {
            form.AttrPageControl->setCurrentIndex(i);
            GuiTest::SavePicture(GuiTest::WindowPicture(&form),
                                 u"entity-Attributes-"_s +
                                     form.AttrPageControl->widget(i)->objectName().mid(6));
        }
    form.reject();
    // Equal XML shows that Cancel took back the added trigger and constraints.
    EXPECT_EQ(customer->WriteXML(), image);
}

TEST_F(EditorScreenshotsOfObjectEditors, RelationshipEditor)
{
    QList<TCRVRelationship*> relationships;
    Model()->GetRelationships(relationships);
    // first() below must not be called on an empty list.
    ASSERT_FALSE(relationships.isEmpty());
    TFormRelationship form(Form(), false, -1, relationships.first());
    ShootPages(form, form.PageControl, u"relationship-"_s);
    form.reject();
}
