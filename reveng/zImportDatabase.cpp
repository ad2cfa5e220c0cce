#include "reveng/zImportDatabase.h"

#include "ddl/zGenerateDatabase.h"
#include "foundation/zStringUtils.h"
#include "model/zAttribute.h"
#include "model/zConstraint.h"
#include "model/zDatabaseObject.h"
#include "model/zEntity.h"
#include "model/zIndex.h"
#include "model/zERDUtils.h"

#include <optional>

using namespace Qt::StringLiterals;

namespace {

const QString BlockStart = QStringLiteral("{$");

// The text with its blocks resolved; most texts have none and are left as they are.
bool ResolveText(const QString& Text, const QStringList& Symbols, QString& Resolved)
{
    if (!Text.contains(BlockStart))
        return false;
    Resolved = ResolveConditionalBlocks(Text, Symbols);
    return Resolved != Text;
}

void Resolve(QString& Text, const QStringList& Symbols)
{
    QString resolved;
    if (ResolveText(Text, Symbols, resolved))
        Text = resolved;
}

// A text reached through its property, so that setting it keeps what the property keeps in step.
void ResolveProperty(TCRVNamedObject* Object, const QString& Text, const QString& Property,
                     const QStringList& Symbols)
{
    QString resolved;
    if (ResolveText(Text, Symbols, resolved))
        Object->SetPropertyValue(Property, resolved);
}

void ResolveEntity(TCRVEntity* Entity, const QStringList& Symbols)
{
    Resolve(Entity->BeginTableScript, Symbols);
    Resolve(Entity->EndTableScript, Symbols);
    Resolve(Entity->TableOptions, Symbols);
    for (int i = 0; i < Entity->Attributes.Count(); ++i) {
        auto* attribute = static_cast<TCRVAttribute*>(Entity->Attributes.GetItem(i));
        ResolveProperty(attribute, attribute->GetCheckValue(), u"CheckConstraint"_s, Symbols);
        ResolveProperty(attribute, attribute->DataType->CharacterSet, u"Characterset"_s, Symbols);
        ResolveProperty(attribute, attribute->Collate, u"Collate"_s, Symbols);
        ResolveProperty(attribute, attribute->GetDefaultValue(), u"DefaultValue"_s, Symbols);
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
    // The foreign keys of every entity are looked up by the entity's identifier.
    std::optional<TRelationshipLookupScope> lookups;
    for (qsizetype i = Objects.size() - 1; i >= 0; --i) {
        TCRVNamedObject* object = Objects.at(i);
        if (auto* entity = dynamic_cast<TCRVEntity*>(object)) {
            if (!lookups)
                lookups.emplace(dynamic_cast<const TCRVNamedObjectsList*>(entity->Owner));
            ResolveEntity(entity, symbols);
        } else if (auto* code = dynamic_cast<TCRVCodeObject*>(object))
            Resolve(code->Code, symbols);
    }
}

void InstallImportCore()
{
    ConditionalBlocksResolver = ApplyConditionalBlocksToObjects;
}
