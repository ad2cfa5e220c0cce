#include "reveng/zImportDatabase.h"

#include "ddl/zGenerateDatabase.h"
#include "foundation/zStringUtils.h"
#include "model/zAttribute.h"
#include "model/zConstraint.h"
#include "model/zDatabaseObject.h"
#include "model/zEntity.h"
#include "model/zIndex.h"

using namespace Qt::StringLiterals;

namespace {

void ResolveProperty(TCRVNamedObject* Object, const QString& Property, const QStringList& Symbols)
{
    const QString text = Object->GetPropertyValue(Property);
    const QString resolved = ResolveConditionalBlocks(text, Symbols);
    if (resolved != text)
        Object->SetPropertyValue(Property, resolved);
}

void Resolve(QString& Text, const QStringList& Symbols)
{
    Text = ResolveConditionalBlocks(Text, Symbols);
}

void ResolveEntity(TCRVEntity* Entity, const QStringList& Symbols)
{
    Resolve(Entity->BeginTableScript, Symbols);
    Resolve(Entity->EndTableScript, Symbols);
    Resolve(Entity->TableOptions, Symbols);
    for (int i = 0; i < Entity->Attributes.Count(); ++i) {
        auto* attribute = static_cast<TCRVAttribute*>(Entity->Attributes.GetItem(i));
        ResolveProperty(attribute, u"CheckConstraint"_s, Symbols);
        ResolveProperty(attribute, u"Characterset"_s, Symbols);
        ResolveProperty(attribute, u"Collate"_s, Symbols);
        ResolveProperty(attribute, u"DefaultValue"_s, Symbols);
        Resolve(attribute->AttributeOptions, Symbols);
        for (TCRVConstraint* rule :
             {attribute->NotNullRule.get(), attribute->DefaultRule.get(), attribute->CheckRule.get()})
            if (rule)
                Resolve(rule->ConstraintOptions, Symbols);
    }
    for (int i = 0; i < Entity->Constraints.Count(); ++i) {
        auto* constraint = static_cast<TCRVConstraint*>(Entity->Constraints.GetItem(i));
        Resolve(constraint->ConstraintOptions, Symbols);
        if (constraint->ConstraintType == ctCheck)
            Resolve(constraint->Value, Symbols);
    }
    for (int i = 0; i < Entity->Indexes.Count(); ++i)
        Resolve(static_cast<TCRVIndex*>(Entity->Indexes.GetItem(i))->IndexOptions, Symbols);
    for (int i = Entity->Triggers.Count() - 1; i >= 0; --i)
        Resolve(static_cast<TCRVCodeObject*>(Entity->Triggers.GetItem(i))->Code, Symbols);
    if (const TCRVConstraintsList* keys = Entity->BuildForeignKeyConstraints())
        for (int i = 0; i < keys->Count(); ++i)
            Resolve(static_cast<TCRVConstraint*>(keys->GetItem(i))->ConstraintOptions, Symbols);
}

} // namespace

void ApplyConditionalBlocksToObjects(const QList<TCRVNamedObject*>& Objects, const QString& Symbols)
{
    QStringList symbols;
    SplitString(Symbols, symbols, u";"_s);
    for (qsizetype i = Objects.size() - 1; i >= 0; --i) {
        TCRVNamedObject* object = Objects.at(i);
        if (auto* entity = dynamic_cast<TCRVEntity*>(object))
            ResolveEntity(entity, symbols);
        else if (auto* code = dynamic_cast<TCRVCodeObject*>(object))
            Resolve(code->Code, symbols);
    }
}

void InstallImportCore()
{
    ConditionalBlocksResolver = ApplyConditionalBlocksToObjects;
}
