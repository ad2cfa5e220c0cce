#include "model/zNamingUtils.h"

#include "model/zAttribute.h"
#include "model/zCodeObjects.h"
#include "model/zConstraint.h"
#include "model/zDomain.h"
#include "model/zERDUtils.h"
#include "model/zEntity.h"
#include "model/zIndex.h"
#include "model/zRelationship.h"
#include "model/zSequence.h"

#include <QList>
#include <QPair>

#include <functional>

namespace {

bool HasPercent(const QString& Text)
{
    return Text.contains(QLatin1Char('%'));
}

// Replaces every occurrence of Placeholder (case ignored); the value is computed only when the
// placeholder occurs.
void Put(QString& Text, const char* Placeholder, const std::function<QString()>& Value)
{
    const QLatin1StringView p(Placeholder);
    if (HasPercent(Text) && Text.contains(p, Qt::CaseInsensitive))
        Text.replace(p, Value(), Qt::CaseInsensitive);
}

bool Holds(const QString& Text, const char* Placeholder)
{
    return Text.contains(QLatin1StringView(Placeholder), Qt::CaseInsensitive);
}

void PutTableNames(QString& Text, const TCRVEntity* T)
{
    Put(Text, "%quotedqualifiedtablename%", [T] { return T->GetDDLQualifiedName(); });
    Put(Text, "%nonquotedqualifiedtablename%", [T] { return T->GetPlainQualifiedName(); });
    Put(Text, "%quotedsimpletablename%", [T] { return T->GetDDLDelimitedName(); });
    Put(Text, "%nonquotedsimpletablename%", [T] { return T->GetPlainName(); });
    Put(Text, "%tablename%", [T] { return T->GetPlainName(); });
    Put(Text, "%table%", [T] { return T->GetPlainName(); });
    Put(Text, "%tableabbreviation%", [T] { return T->Abbreviation; });
    Put(Text, "%tableabb%", [T] { return T->Abbreviation; });
}

// The same five name forms of a domain, sequence or view, in the order quoted qualified, plain
// qualified, quoted simple, plain and then the name placeholders.
void PutObjectNames(QString& Text, const TCRVDatabaseObject* O, const char* QuotedQualified,
                    const char* PlainQualified, const char* QuotedSimple, const char* PlainSimple)
{
    Put(Text, QuotedQualified, [O] { return O->GetDDLQualifiedName(); });
    Put(Text, PlainQualified, [O] { return O->GetPlainQualifiedName(); });
    Put(Text, QuotedSimple, [O] { return O->GetDDLDelimitedName(); });
    Put(Text, PlainSimple, [O] { return O->GetPlainName(); });
}

TCRVEntity* OwnerEntity(const TCRVNamedObject* Object)
{
    return dynamic_cast<TCRVEntity*>(Object->Owner);
}

// The expansions under way: a template that leads back to the name being produced (a
// relationship whose template holds "%relname%") takes the stored name instead of expanding
// itself again.
thread_local QList<QPair<const TCRVNamedObject*, QString>> g_Expanding;

} // namespace

TCRVNameTemplate::TCRVNameTemplate(const TCRVNamedObject* ANamedObject, const QString& ATemplate)
    : NamedObject(ANamedObject), Template(ATemplate)
{
}

QString TCRVNameTemplate::Expand() const
{
    QString result = Template;
    const TCRVNamedObject* o = NamedObject;
    // Every placeholder holds "%": a text without one stays as it is, and the class tests
    // below are not needed.
    if (!o || !HasPercent(result))
        return result;

    if (auto* entity = dynamic_cast<const TCRVEntity*>(o)) {
        if (HasPercent(result))
            PutTableNames(result, entity);
    }
    if (auto* domain = dynamic_cast<const TCRVDomain*>(o)) {
        if (HasPercent(result)) {
            PutObjectNames(result, domain, "%quotedqualifieddomainname%", "%nonquotedqualifieddomainname%",
                           "%quotedsimpledomainname%", "%nonquotedsimpledomainname%");
            Put(result, "%domainname%", [domain] { return domain->GetPlainName(); });
        }
    }
    if (auto* relationship = dynamic_cast<const TCRVRelationship*>(o))
        result = ExpandRelationshipName(relationship, result);
    if (auto* trigger = dynamic_cast<const TCRVTrigger*>(o)) {
        if (HasPercent(result)) {
            if (TCRVEntity* entity = OwnerEntity(trigger))
                PutTableNames(result, entity);
            for (const char* p :
                 {"%quotedqualifiedtriggername%", "%nonquotedqualifiedtriggername%",
                  "%quotedsimpletriggername%", "%nonquotedsimpletriggername%", "%triggername%", "%trigger%"})
                Put(result, p, [trigger] { return trigger->GetPlainName(); });
        }
    }
    if (auto* view = dynamic_cast<const TCRVView*>(o)) {
        if (HasPercent(result)) {
            PutObjectNames(result, view, "%quotedqualifiedviewname%", "%nonquotedqualifiedviewname%",
                           "%quotedsimpleviewname%", "%nonquotedsimpleviewname%");
            Put(result, "%viewname%", [view] { return view->GetName(); });
            Put(result, "%view%", [view] { return view->GetName(); });
        }
    }
    if (auto* attribute = dynamic_cast<const TCRVAttribute*>(o))
        result = ExpandColumnName(attribute, result);
    if (auto* index = dynamic_cast<const TCRVIndex*>(o)) {
        if (HasPercent(result)) {
            TCRVEntity* entity = OwnerEntity(index);
            if (entity) {
                PutTableNames(result, entity);
                Put(result, "%counter%",
                    [entity, index] { return QString::number(entity->Indexes.IndexOf(index) + 1); });
            }
            Put(result, "%column%",
                [index] { return index->ColumnCount() > 0 ? index->GetColumn(0)->GetName() : QString(); });
        }
    }
    if (auto* sequence = dynamic_cast<const TCRVSequence*>(o)) {
        PutObjectNames(result, sequence, "%quotedqualifiedseqname%", "%nonquotedqualifiedseqname%",
                       "%quotedsimpleseqname%", "%nonquotedsimpleseqname%");
        Put(result, "%seqname%", [sequence] { return sequence->GetName(); });
    }
    if (auto* constraint = dynamic_cast<const TCRVConstraint*>(o)) {
        if (auto* owner = dynamic_cast<const TCRVRelationship*>(constraint->Owner)) {
            result = ExpandRelationshipName(owner, result);
        } else if (dynamic_cast<const TCRVAttribute*>(constraint->Owner)) {
            if (HasPercent(result) && constraint->ConstraintLevel == clColumn) {
                const TCRVAttributeIDs& ids = const_cast<TCRVConstraint*>(constraint)->GetAttributeIDs();
                if (ids.size() == 1)
                    if (TCRVAttribute* a = ids.GetAttribute(0))
                        result = ExpandColumnName(a, result);
            }
        } else if (auto* entity = dynamic_cast<const TCRVEntity*>(constraint->Owner)) {
            if (HasPercent(result)) {
                Put(result, "%counter%", [entity, constraint] {
                    return QString::number(entity->Constraints.IndexOf(constraint) + 1);
                });
                Put(result, "%quotedqualifiedtablename%", [entity] { return entity->GetDDLQualifiedName(); });
                Put(result, "%nonquotedqualifiedtablename%",
                    [entity] { return entity->GetPlainQualifiedName(); });
                Put(result, "%quotedsimpletablename%", [entity] { return entity->GetDDLDelimitedName(); });
                Put(result, "%nonquotedsimpletablename%", [entity] { return entity->GetPlainName(); });
                Put(result, "%tablename%", [entity] { return entity->GetPlainName(); });
                Put(result, "%tableabb%", [entity] { return entity->Abbreviation; });
                Put(result, "%tableabbreviation%", [entity] { return entity->Abbreviation; });
                Put(result, "%table%", [entity] { return entity->GetPlainName(); });
                if (constraint->ConstraintType == ctUnique) {
                    const TCRVAttributeIDs& ids = const_cast<TCRVConstraint*>(constraint)->GetAttributeIDs();
                    if (ids.size() == 1)
                        if (TCRVAttribute* a = ids.GetAttribute(0)) {
                            Put(result, "%column%", [a] { return a->GetPlainName(); });
                            Put(result, "%columnname%", [a] { return a->GetPlainName(); });
                        }
                }
            }
        }
    }
    return result;
}

QString TCRVNameTemplate::ExpandColumnName(const TCRVAttribute* Attribute, const QString& Text) const
{
    QString result = Text;
    if (!Attribute || !HasPercent(result))
        return result;
    const TCRVEntity* T = OwnerEntity(Attribute);
    Put(result, "%columnname%", [Attribute] { return Attribute->GetName(); });
    Put(result, "%column%", [Attribute] { return Attribute->GetName(); });
    if (!T)
        return result;
    Put(result, "%quotedqualifiedtablename%", [T] { return T->GetDDLQualifiedName(); });
    Put(result, "%nonquotedqualifiedtablename%", [T] { return T->GetPlainQualifiedName(); });
    Put(result, "%quotedsimpletablename%", [T] { return T->GetDDLDelimitedName(); });
    Put(result, "%nonquotedsimpletablename%", [T] { return T->GetPlainName(); });
    Put(result, "%tablename%", [T] { return T->GetName(); });
    Put(result, "%table%", [T] { return T->GetName(); });
    Put(result, "%tableabbreviation%", [T] { return T->Abbreviation; });
    Put(result, "%tableabb%", [T] { return T->Abbreviation; });
    Put(result, "%counter%",
        [T, Attribute] { return QString::number(T->Attributes.IndexOf(Attribute) + 1); });
    return result;
}

QString TCRVNameTemplate::ExpandRelationshipName(const TCRVRelationship* Relationship,
                                                 const QString& Text) const
{
    QString result = Text;
    if (!Relationship || !HasPercent(result))
        return result;
    const TCRVRelationship* r = Relationship;
    Put(result, "%quotedqualifiedrelname%", [r] { return r->GetDDLQualifiedName(); });
    Put(result, "%nonquotedqualifiedrelname%", [r] { return r->GetPlainQualifiedName(); });
    Put(result, "%quotedsimplerelname%", [r] { return r->GetDDLDelimitedName(); });
    Put(result, "%nonquotedsimplerelname%", [r] { return r->GetPlainName(); });
    Put(result, "%relname%", [r] { return r->GetPlainName(); });
    Put(result, "%relationshipname%", [r] { return r->GetPlainName(); });

    if (const TCRVEntity* P = r->GetParentEntity()) {
        Put(result, "%parentquotedqualifiedtablename%", [P] { return P->GetDDLQualifiedName(); });
        Put(result, "%parentnonquotedqualifiedtablename%", [P] { return P->GetPlainQualifiedName(); });
        Put(result, "%parentquotedsimpletablename%", [P] { return P->GetDDLDelimitedName(); });
        Put(result, "%parentnonquotedsimpletablename%", [P] { return P->GetPlainName(); });
        Put(result, "%parenttablename%", [P] { return P->GetPlainName(); });
        Put(result, "%parent%", [P] { return P->GetPlainName(); });
        if (Holds(result, "%parenttableabbreviation%"))
            Put(result, "%parenttableabbreviation%", [P] { return P->Abbreviation; });
        else
            Put(result, "%parentabb%", [P] { return P->Abbreviation; });
        Put(result, "%parentcolumn%", [r] {
            QList<TCRVAttribute*> keys;
            r->GetParentKeyAttributes(keys);
            return keys.isEmpty() ? QString() : keys.first()->GetName();
        });
    }
    if (const TCRVEntity* C = r->GetChildEntity()) {
        Put(result, "%childquotedqualifiedtablename%", [C] { return C->GetDDLQualifiedName(); });
        Put(result, "%childnonquotedqualifiedtablename%", [C] { return C->GetPlainQualifiedName(); });
        // Unlike the parent's form, the qualified name (kept so that stored names stay the same).
        Put(result, "%childquotedsimpletablename%", [C] { return C->GetDDLQualifiedName(); });
        Put(result, "%childnonquotedsimpletablename%", [C] { return C->GetPlainName(); });
        Put(result, "%childtablename%", [C] { return C->GetPlainName(); });
        Put(result, "%child%", [C] { return C->GetPlainName(); });
        if (Holds(result, "%childtableabbreviation%"))
            Put(result, "%childtableabbreviation%", [C] { return C->Abbreviation; });
        else
            Put(result, "%childabb%", [C] { return C->Abbreviation; });
        Put(result, "%childcolumn%", [r] {
            QList<TCRVAttribute*> keys;
            r->GetForeignKeyAttributes(keys);
            return keys.isEmpty() ? QString() : keys.first()->GetName();
        });
    }
    Put(result, "%counter%", [r] {
        auto* list = dynamic_cast<const TCRVNamedObjectsList*>(GetOwningDataDictionary(r));
        if (!list)
            return QStringLiteral("0");
        QList<TCRVRelationship*> siblings;
        GetRelationshipsWithChild(r->ChildObjectID, list->Items(), siblings);
        return QString::number(siblings.indexOf(const_cast<TCRVRelationship*>(r)) + 1);
    });
    return result;
}

QString ExpandNameTemplate(const TCRVNamedObject* NamedObject, const QString& Template)
{
    if (!NamedObject)
        return Template;
    const QPair<const TCRVNamedObject*, QString> key(NamedObject, Template);
    if (g_Expanding.contains(key))
        return NamedObject->Name();
    g_Expanding.append(key);
    struct Pop
    {
        ~Pop() { g_Expanding.removeLast(); }
    } pop;
    return TCRVNameTemplate(NamedObject, Template).Expand();
}
