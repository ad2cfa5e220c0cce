/*
 * Checks two steps that work on texts taken into a model: settling conditional blocks in the texts
 * of its objects, and reading a column's type as a database catalog words it. The first test puts
 * the same block text into many fields and runs ApplyConditionalBlocksToObjects with and without
 * the symbol. The second hands a single type to ColumnDefinitionParser. Both build their model by
 * hand and set its target before adding objects.
 */
#include "reveng/zImportDatabase.h"

#include "ddl/zDBConnection.h"
#include "model/zDefinitionFiles.h"
#include "tests/support/TestSupport.h"

#include "model/zAttribute.h"
#include "model/zCodeObjects.h"
#include "model/zConstraint.h"
#include "model/zDataDictionary.h"
#include "model/zDatatype.h"
#include "model/zEntity.h"
#include "model/zIndex.h"
#include "model/zRelationship.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Text kept for the symbol A, or the other text without it.
const QString Block = u"{$IFDEF A}on{$ENDIF A}{$IFNOTDEF A}off{$ENDIF A}"_s;

} // namespace

// A field that the function passes over would keep its markers and fail the comparison below. A
// new text field of the model that may hold blocks belongs both in the setup and in the list of
// texts compared.
TEST(ConditionalBlocks, EveryTextOfTheModelsObjectsIsResolved)
{
    TCRVDataDictionary model;
    model.SetTargetDBMS(u"postgresql9"_s);
    auto* parent = model.AddNew<TCRVEntity>();
    parent->SetName(u"P"_s);
    auto* key = static_cast<TCRVAttribute*>(parent->AddChildObject(ClassOf<TCRVAttribute>(), false));
    key->SetName(u"Id"_s);
    key->SetPrimaryKey(true);
    auto* child = model.AddNew<TCRVEntity>();
    child->SetName(u"C"_s);
    auto* column = static_cast<TCRVAttribute*>(child->AddChildObject(ClassOf<TCRVAttribute>(), false));
    column->SetName(u"Name"_s);
    // Here the block stands in the middle of a quoted literal, so the text around it has to
    // survive: the result is Name <> 'on'.
    column->SetCheckValue(u"Name <> '"_s + Block + u"'"_s);
    column->SetDefaultValue(Block);
    column->Collate = Block;
    column->AttributeOptions = Block;
    column->NotNullRule->ConstraintOptions = Block;
    child->BeginTableScript = Block;
    child->EndTableScript = Block;
    child->TableOptions = Block;
    TCRVConstraint* check = child->AddConstraintOfType(ctCheck, clTable);
    check->Value = Block;
    check->ConstraintOptions = Block;
    auto* index = static_cast<TCRVIndex*>(child->AddChildObject(ClassOf<TCRVIndex>(), false));
    index->IndexOptions = Block;
    auto* trigger = static_cast<TCRVTrigger*>(child->AddChildObject(ClassOf<TCRVTrigger>(), false));
    trigger->Code = Block;
    auto* relationship = model.AddNew<TCRVRelationship>();
    relationship->SetParentObjectID(parent->ID());
    relationship->SetChildObjectID(child->ID());
    relationship->AddMissingForeignKeys();
    relationship->FKConstraint->ConstraintOptions = Block;
    auto* view = model.AddNew<TCRVView>();
    view->Code = Block;

    // The symbols come as one text separated by semicolons. A counts as defined although it is not
    // the first entry, so the IFDEF part stays and the IFNOTDEF part goes.
    ApplyConditionalBlocksToObjects(model.Items(), u"X;A"_s);

    EXPECT_EQ(column->GetCheckValue(), u"Name <> 'on'"_s);
    EXPECT_EQ(column->GetDefaultValue(), u"on"_s);
    for (const QString* text : std::initializer_list<const QString*>{
             &column->Collate.Get(), &column->AttributeOptions.Get(), &column->NotNullRule->ConstraintOptions,
             &child->BeginTableScript, &child->EndTableScript, &child->TableOptions, &check->Value,
             &check->ConstraintOptions, &index->IndexOptions, &trigger->Code,
             &relationship->FKConstraint->ConstraintOptions, &view->Code})
        EXPECT_EQ(*text, u"on"_s);

    // The call above has overwritten the block, so it is put back before the run in which A is not
    // defined.
    view->Code = Block;
    ApplyConditionalBlocksToObjects({view}, QString());
    EXPECT_EQ(view->Code, u"off"_s);
    // Objects outside the list keep their texts.
    child->TableOptions = Block;
    ApplyConditionalBlocksToObjects({view}, u"A"_s);
    EXPECT_EQ(child->TableOptions, Block);
}

// A catalog's type text is read with its literals taken out first, as a script is: an item
// holding a blank or a comma stays one item.
TEST(ColumnDefinitions, ItemsOfACatalogTypeStayWhole)
{
    InstallImportCore();
    SetDefinitionsFolder(TarvikTest::SourceDir() + u"/definitions"_s);
    TCRVDataDictionary model;
    model.SetTargetDBMS(u"mysql5"_s);
    auto* entity = model.AddNew<TCRVEntity>(true);
    auto* attribute = static_cast<TCRVAttribute*>(entity->AddChildObject(ClassOf<TCRVAttribute>(), true));
    // The word before the bracket becomes the type SET, and the bracket's content goes to Items
    // with its quotes. Splitting at each comma without regard to quotes would cut 'a,b' in two and
    // give four items instead of three.
    ColumnDefinitionParser(attribute, u"set('Trailers','Deleted Scenes','a,b')"_s);
    EXPECT_EQ(attribute->GetDataType()->DataType, u"SET"_s);
    EXPECT_EQ(attribute->GetDataType()->RareTexts().Items, u"'Trailers','Deleted Scenes','a,b'"_s);
    SetDefinitionsFolder(QString());
}
