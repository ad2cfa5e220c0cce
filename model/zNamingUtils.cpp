#include "model/zNamingUtils.h"

#include "foundation/zMiscUtils.h"
#include "foundation/zStringUtils.h"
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

namespace {

bool HasPercent(const QString& Text)
{
    return Text.contains(QLatin1Char('%'));
}

// Replaces every occurrence of Placeholder (case ignored); the value is computed only when the
// placeholder occurs.
template <class F> void Put(QString& Text, QStringView Placeholder, F&& Value)
{
    const qsizetype first = IndexOfAsciiNoCase(Text, Placeholder);
    if (first >= 0)
        Text = ReplaceAsciiNoCase(Text, Placeholder, Value(), first);
}

bool Holds(const QString& Text, QStringView Placeholder)
{
    return IndexOfAsciiNoCase(Text, Placeholder) >= 0;
}

// The plain name of O; Quoted notes a name kept between double quotes.
QString PlainNoting(const TCRVDatabaseObject* O, bool& Quoted)
{
    if (IsNameInDoubleQuotes(O->GetName()))
        Quoted = true;
    return O->GetPlainName();
}

void PutTableNames(QString& Text, const TCRVEntity* T, bool& Quoted)
{
    Put(Text, u"%quotedqualifiedtablename%", [T] { return T->GetDDLQualifiedName(); });
    Put(Text, u"%nonquotedqualifiedtablename%", [T] { return T->GetPlainQualifiedName(); });
    Put(Text, u"%quotedsimpletablename%", [T] { return T->GetDDLDelimitedName(); });
    Put(Text, u"%nonquotedsimpletablename%", [T, &Quoted] { return PlainNoting(T, Quoted); });
    Put(Text, u"%tablename%", [T, &Quoted] { return PlainNoting(T, Quoted); });
    Put(Text, u"%table%", [T, &Quoted] { return PlainNoting(T, Quoted); });
    Put(Text, u"%tableabbreviation%", [T] { return T->Abbreviation; });
    Put(Text, u"%tableabb%", [T] { return T->Abbreviation; });
}

// The same five name forms of a domain, sequence or view, in the order quoted qualified, plain
// qualified, quoted simple, plain and then the name placeholders.
void PutObjectNames(QString& Text, const TCRVDatabaseObject* O, QStringView QuotedQualified,
                    QStringView PlainQualified, QStringView QuotedSimple, QStringView PlainSimple)
{
    Put(Text, QuotedQualified, [O] { return O->GetDDLQualifiedName(); });
    Put(Text, PlainQualified, [O] { return O->GetPlainQualifiedName(); });
    Put(Text, QuotedSimple, [O] { return O->GetDDLDelimitedName(); });
    Put(Text, PlainSimple, [O] { return O->GetPlainName(); });
}

TCRVEntity* OwnerEntity(const TCRVNamedObject* Object)
{
    return FastDynamicCast<TCRVEntity>(Object->Owner);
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
    // Set when a plain name put in was kept between double quotes.
    bool quoted = false;
    // Every placeholder holds "%": a text without one stays as it is, and the class tests
    // below are not needed.
    if (!o || !HasPercent(result))
        return result;

    // None of these classes derives from another, so at most one test holds; the most frequent
    // objects (constraints, relationships, indexes) are tested first.
    if (auto* constraint = FastDynamicCast<const TCRVConstraint>(o)) {
        if (auto* owner = FastDynamicCast<const TCRVRelationship>(constraint->Owner)) {
            result = ExpandRelationshipName(owner, result);
        } else if (FastDynamicCast<const TCRVAttribute>(constraint->Owner)) {
            if (constraint->ConstraintLevel == clColumn) {
                const TCRVAttributeIDs& ids = const_cast<TCRVConstraint*>(constraint)->GetAttributeIDs();
                if (ids.size() == 1)
                    if (TCRVAttribute* a = ids.GetAttribute(0))
                        result = ExpandColumnName(a, result);
            }
        } else if (auto* entity = FastDynamicCast<const TCRVEntity>(constraint->Owner)) {
            Put(result, u"%counter%", [entity, constraint] {
                return QString::number(entity->Constraints.IndexOf(constraint) + 1);
            });
            Put(result, u"%quotedqualifiedtablename%", [entity] { return entity->GetDDLQualifiedName(); });
            Put(result, u"%nonquotedqualifiedtablename%", [entity] { return entity->GetPlainQualifiedName(); });
            Put(result, u"%quotedsimpletablename%", [entity] { return entity->GetDDLDelimitedName(); });
            Put(result, u"%nonquotedsimpletablename%",
                [entity, &quoted] { return PlainNoting(entity, quoted); });
            Put(result, u"%tablename%", [entity, &quoted] { return PlainNoting(entity, quoted); });
            Put(result, u"%tableabb%", [entity] { return entity->Abbreviation; });
            Put(result, u"%tableabbreviation%", [entity] { return entity->Abbreviation; });
            Put(result, u"%table%", [entity, &quoted] { return PlainNoting(entity, quoted); });
            if (constraint->ConstraintType == ctUnique) {
                const TCRVAttributeIDs& ids = const_cast<TCRVConstraint*>(constraint)->GetAttributeIDs();
                if (ids.size() == 1)
                    if (TCRVAttribute* a = ids.GetAttribute(0)) {
                        Put(result, u"%column%", [a] { return a->GetPlainName(); });
                        Put(result, u"%columnname%", [a] { return a->GetPlainName(); });
                    }
            }
        }
    } else if (auto* relationship = FastDynamicCast<const TCRVRelationship>(o)) {
        result = ExpandRelationshipName(relationship, result);
    } else if (auto* index = FastDynamicCast<const TCRVIndex>(o)) {
        TCRVEntity* entity = OwnerEntity(index);
        if (entity) {
            PutTableNames(result, entity, quoted);
            Put(result, u"%counter%",
                [entity, index] { return QString::number(entity->Indexes.IndexOf(index) + 1); });
        }
        Put(result, u"%column%",
            [index] { return index->ColumnCount() > 0 ? index->GetColumn(0)->GetName() : QString(); });
    } else if (auto* attribute = FastDynamicCast<const TCRVAttribute>(o)) {
        result = ExpandColumnName(attribute, result);
    } else if (auto* entity = FastDynamicCast<const TCRVEntity>(o)) {
        PutTableNames(result, entity, quoted);
    } else if (auto* domain = FastDynamicCast<const TCRVDomain>(o)) {
        PutObjectNames(result, domain, u"%quotedqualifieddomainname%", u"%nonquotedqualifieddomainname%",
                       u"%quotedsimpledomainname%", u"%nonquotedsimpledomainname%");
        Put(result, u"%domainname%", [domain] { return domain->GetPlainName(); });
    } else if (auto* trigger = dynamic_cast<const TCRVTrigger*>(o)) {
        if (TCRVEntity* entity = OwnerEntity(trigger))
            PutTableNames(result, entity, quoted);
        for (QStringView p :
             {u"%quotedqualifiedtriggername%", u"%nonquotedqualifiedtriggername%", u"%quotedsimpletriggername%",
              u"%nonquotedsimpletriggername%", u"%triggername%", u"%trigger%"})
            Put(result, p, [trigger] { return trigger->GetPlainName(); });
    } else if (auto* view = FastDynamicCast<const TCRVView>(o)) {
        PutObjectNames(result, view, u"%quotedqualifiedviewname%", u"%nonquotedqualifiedviewname%",
                       u"%quotedsimpleviewname%", u"%nonquotedsimpleviewname%");
        Put(result, u"%viewname%", [view] { return view->GetName(); });
        Put(result, u"%view%", [view] { return view->GetName(); });
    } else if (auto* sequence = FastDynamicCast<const TCRVSequence>(o)) {
        PutObjectNames(result, sequence, u"%quotedqualifiedseqname%", u"%nonquotedqualifiedseqname%",
                       u"%quotedsimpleseqname%", u"%nonquotedsimpleseqname%");
        Put(result, u"%seqname%", [sequence] { return sequence->GetName(); });
    }
    return KeptInDoubleQuotes(result, quoted);
}

QString TCRVNameTemplate::ExpandColumnName(const TCRVAttribute* Attribute, const QString& Text) const
{
    QString result = Text;
    if (!Attribute || !HasPercent(result))
        return result;
    const TCRVEntity* T = OwnerEntity(Attribute);
    Put(result, u"%columnname%", [Attribute] { return Attribute->GetName(); });
    Put(result, u"%column%", [Attribute] { return Attribute->GetName(); });
    if (!T)
        return result;
    Put(result, u"%quotedqualifiedtablename%", [T] { return T->GetDDLQualifiedName(); });
    Put(result, u"%nonquotedqualifiedtablename%", [T] { return T->GetPlainQualifiedName(); });
    Put(result, u"%quotedsimpletablename%", [T] { return T->GetDDLDelimitedName(); });
    Put(result, u"%nonquotedsimpletablename%", [T] { return T->GetPlainName(); });
    Put(result, u"%tablename%", [T] { return T->GetName(); });
    Put(result, u"%table%", [T] { return T->GetName(); });
    Put(result, u"%tableabbreviation%", [T] { return T->Abbreviation; });
    Put(result, u"%tableabb%", [T] { return T->Abbreviation; });
    Put(result, u"%counter%",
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
    bool quoted = false;
    Put(result, u"%quotedqualifiedrelname%", [r] { return r->GetDDLQualifiedName(); });
    Put(result, u"%nonquotedqualifiedrelname%", [r] { return r->GetPlainQualifiedName(); });
    Put(result, u"%quotedsimplerelname%", [r] { return r->GetDDLDelimitedName(); });
    Put(result, u"%nonquotedsimplerelname%", [r, &quoted] { return PlainNoting(r, quoted); });
    Put(result, u"%relname%", [r, &quoted] { return PlainNoting(r, quoted); });
    Put(result, u"%relationshipname%", [r, &quoted] { return PlainNoting(r, quoted); });

    if (const TCRVEntity* P = r->GetParentEntity()) {
        Put(result, u"%parentquotedqualifiedtablename%", [P] { return P->GetDDLQualifiedName(); });
        Put(result, u"%parentnonquotedqualifiedtablename%", [P] { return P->GetPlainQualifiedName(); });
        Put(result, u"%parentquotedsimpletablename%", [P] { return P->GetDDLDelimitedName(); });
        Put(result, u"%parentnonquotedsimpletablename%", [P, &quoted] { return PlainNoting(P, quoted); });
        Put(result, u"%parenttablename%", [P, &quoted] { return PlainNoting(P, quoted); });
        Put(result, u"%parent%", [P, &quoted] { return PlainNoting(P, quoted); });
        if (Holds(result, u"%parenttableabbreviation%"))
            Put(result, u"%parenttableabbreviation%", [P] { return P->Abbreviation; });
        else
            Put(result, u"%parentabb%", [P] { return P->Abbreviation; });
        Put(result, u"%parentcolumn%", [r] {
            QList<TCRVAttribute*> keys;
            r->GetParentKeyAttributes(keys);
            return keys.isEmpty() ? QString() : keys.first()->GetName();
        });
    }
    if (const TCRVEntity* C = r->GetChildEntity()) {
        Put(result, u"%childquotedqualifiedtablename%", [C] { return C->GetDDLQualifiedName(); });
        Put(result, u"%childnonquotedqualifiedtablename%", [C] { return C->GetPlainQualifiedName(); });
        // Unlike the parent's form, the qualified name (kept so that stored names stay the same).
        Put(result, u"%childquotedsimpletablename%", [C] { return C->GetDDLQualifiedName(); });
        Put(result, u"%childnonquotedsimpletablename%", [C, &quoted] { return PlainNoting(C, quoted); });
        Put(result, u"%childtablename%", [C, &quoted] { return PlainNoting(C, quoted); });
        Put(result, u"%child%", [C, &quoted] { return PlainNoting(C, quoted); });
        if (Holds(result, u"%childtableabbreviation%"))
            Put(result, u"%childtableabbreviation%", [C] { return C->Abbreviation; });
        else
            Put(result, u"%childabb%", [C] { return C->Abbreviation; });
        Put(result, u"%childcolumn%", [r] {
            QList<TCRVAttribute*> keys;
            r->GetForeignKeyAttributes(keys);
            return keys.isEmpty() ? QString() : keys.first()->GetName();
        });
    }
    Put(result, u"%counter%", [r] {
        auto* list = GetOwningModelList(r);
        if (!list)
            return QStringLiteral("0");
        QList<TCRVRelationship*> siblings;
        GetRelationshipsWithChild(r->ChildObjectID, list->Items(), siblings);
        return QString::number(siblings.indexOf(const_cast<TCRVRelationship*>(r)) + 1);
    });
    return KeptInDoubleQuotes(result, quoted);
}

QString KeptInDoubleQuotes(const QString& Name, bool Quoted)
{
    return Quoted && !Name.isEmpty() && !IsNameInDoubleQuotes(Name) ? u'"' + Name + u'"' : Name;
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
