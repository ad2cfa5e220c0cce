/*
 * Turns a name template such as "PK_%table%" into a name by replacing its placeholders with names,
 * abbreviations and counters taken from an object and its surroundings. ExpandNameTemplate guards
 * against a template that leads back to itself and passes on to Expand, which chooses the
 * placeholders by the object's class and hands columns and relationships to methods of their own.
 * Replacement goes through Put over a TNameText that is rescanned after each change, so a later
 * Put also sees what an earlier one put in. Except for columns, a flag notes plain names kept in
 * double quotes, and KeptInDoubleQuotes then quotes the whole result. The guard's list and the
 * shortcut switch are kept per thread.
 */
#include "model/zNamingUtils.h"

#include "foundation/zMiscUtils.h"
#include "foundation/zStringUtils.h"
#include "model/zAttribute.h"
#include "model/zCodeObjects.h"
#include "model/zConstraint.h"
#include "model/zDatabaseSettings.h"
#include "model/zDomain.h"
#include "model/zERDUtils.h"
#include "model/zEntity.h"
#include "model/zIndex.h"
#include "model/zRelationship.h"
#include "model/zSequence.h"

#include <QList>
#include <QPair>
#include <QVarLengthArray>

using namespace Qt::StringLiterals;

namespace {

bool HasPercent(const QString& Text)
{
    return Text.contains(QLatin1Char('%'));
}

// Read once by each TNameText when it is made, so a change does not reach an expansion already
// under way.
thread_local bool g_Shortcuts = true;

// A name template while it is expanded. A template is asked for some twenty placeholders of which
// it holds one or two: "%word%" can only stand between two neighbouring "%" signs, so in an ASCII
// text the stretches between them answer "not there" without a search. A text with other
// characters (the Kelvin sign matches a "k") is searched every time.
class TNameText
{
public:
    explicit TNameText(const QString& Text) : m_Text(Text), m_Shortcuts(g_Shortcuts) { Scan(); }

    const QString& Text() const { return m_Text; }

    // False only when Placeholder (an ASCII word between "%" signs) is surely not in the text.
    bool MayHold(QStringView Placeholder) const
    {
        // True here means only "not ruled out": the caller still has to search.
        if (!m_Ascii || !m_Shortcuts)
            return true;
        // The distance between the two signs of the placeholder. For "%table%", 7 characters long,
        // it is 6; in "PK_%table%" the signs stand at 3 and 9, also 6 apart, so the letters
        // between them are compared.
        const qsizetype gap = Placeholder.size() - 1;
        const char16_t* text = reinterpret_cast<const char16_t*>(m_Text.constData());
        const char16_t* word = Placeholder.utf16();
        // Only neighbouring signs are paired, since a placeholder has no "%" inside. A text with
        // fewer than two signs never enters the loop and answers false.
        for (qsizetype s = 0; s + 1 < m_Signs.size(); ++s) {
            if (m_Signs[s + 1] - m_Signs[s] != gap)
                continue;
            const char16_t* at = text + m_Signs[s];
            // Both ends are known to be "%", so the comparison runs over 1 to gap - 1; reaching
            // gap means that the whole word matched.
            qsizetype k = 1;
            while (k < gap && FoldAscii(at[k]) == FoldAscii(word[k]))
                ++k;
            if (k == gap)
                return true;
        }
        return false;
    }

    void Set(QString&& Text)
    {
        m_Text = std::move(Text);
        // The sign positions belong to the old text, and the value put in may bring its own "%" or
        // a character outside ASCII. Without a new scan MayHold could deny a placeholder that is
        // there.
        Scan();
    }

private:
    static char16_t FoldAscii(char16_t C) { return C >= u'A' && C <= u'Z' ? char16_t(C + (u'a' - u'A')) : C; }

    // Notes where the "%" signs stand and whether the text is pure ASCII. It must run after every
    // change of m_Text, as MayHold reads the text only at these positions.
    void Scan()
    {
        m_Signs.clear();
        m_Ascii = true;
        const char16_t* text = reinterpret_cast<const char16_t*>(m_Text.constData());
        for (qsizetype i = 0, n = m_Text.size(); i < n; ++i) {
            if (text[i] == u'%')
                m_Signs.append(i);
            else if (text[i] >= 0x80)
                m_Ascii = false;
        }
    }

    QString m_Text;
    // Room for eight signs, four placeholders, before the array needs the heap.
    QVarLengthArray<qsizetype, 8> m_Signs;
    bool m_Shortcuts;
    bool m_Ascii = true;
};

// Replaces every occurrence of Placeholder (case ignored); the value is computed only when the
// placeholder occurs.
template <class F> void Put(TNameText& Text, QStringView Placeholder, F&& Value)
{
    if (!Text.MayHold(Placeholder))
        return;
    // MayHold may have answered true without looking, so the search can still fail; Value is then
    // not called.
    const qsizetype first = IndexOfAsciiNoCase(Text.Text(), Placeholder);
    if (first >= 0)
        Text.Set(ReplaceAsciiNoCase(Text.Text(), Placeholder, Value(), first));
}

// The test of Put without the replacement, for a choice that depends on which placeholder is
// present.
bool Holds(const TNameText& Text, QStringView Placeholder)
{
    return Text.MayHold(Placeholder) && IndexOfAsciiNoCase(Text.Text(), Placeholder) >= 0;
}

// The plain name of O; Quoted notes a name kept between double quotes.
QString PlainNoting(const TCRVDatabaseObject* O, bool& Quoted)
{
    // The name once: a relationship's name is itself expanded from a template.
    const QString name = O->GetName();
    // Only ever set, never cleared: one quoted name among several put into a text is enough to
    // have the whole result quoted.
    if (IsNameInDoubleQuotes(name))
        Quoted = true;
    // The object's database settings decide which quote characters are stripped; an object without
    // settings gets the general stripping.
    const TCRVDatabaseSettings* settings = O->GetDatabaseSettings();
    return settings ? settings->StripDDLIdentifierQuotes(name) : StripIdentifierQuoteChars(name);
}

// The order does not guard against overlaps: a placeholder is matched with both its signs, so
// "%table%" is not found inside "%tablename%". Only the three plain forms can set Quoted; the
// qualified and delimited forms leave it alone.
void PutTableNames(TNameText& Text, const TCRVEntity* T, bool& Quoted)
{
    Put(Text, u"%quotedqualifiedtablename%"_s, [T] { return T->GetDDLQualifiedName(); });
    Put(Text, u"%nonquotedqualifiedtablename%"_s, [T] { return T->GetPlainQualifiedName(); });
    Put(Text, u"%quotedsimpletablename%"_s, [T] { return T->GetDDLDelimitedName(); });
    Put(Text, u"%nonquotedsimpletablename%"_s, [T, &Quoted] { return PlainNoting(T, Quoted); });
    Put(Text, u"%tablename%"_s, [T, &Quoted] { return PlainNoting(T, Quoted); });
    Put(Text, u"%table%"_s, [T, &Quoted] { return PlainNoting(T, Quoted); });
    Put(Text, u"%tableabbreviation%"_s, [T] { return T->Abbreviation; });
    Put(Text, u"%tableabb%"_s, [T] { return T->Abbreviation; });
}

// The same five name forms of a domain, sequence or view, in the order quoted qualified, plain
// qualified, quoted simple, plain and then the name placeholders.
void PutObjectNames(TNameText& Text, const TCRVDatabaseObject* O, QStringView QuotedQualified,
                    QStringView PlainQualified, QStringView QuotedSimple, QStringView PlainSimple)
{
    // No quoted flag is passed here, so these names do not cause the expanded result to be put in
    // double quotes.
    Put(Text, QuotedQualified, [O] { return O->GetDDLQualifiedName(); });
    Put(Text, PlainQualified, [O] { return O->GetPlainQualifiedName(); });
    Put(Text, QuotedSimple, [O] { return O->GetDDLDelimitedName(); });
    Put(Text, PlainSimple, [O] { return O->GetPlainName(); });
}

// Null when the owner is something other than an entity; callers then leave the table placeholders
// as they are. Object itself must not be null.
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

// Branches on the class of the object and, for a constraint, on its owner. A placeholder that the
// branch does not handle stays in the text as written, and an object of none of these classes gets
// its template back unchanged.
QString TCRVNameTemplate::Expand() const
{
    const TCRVNamedObject* o = NamedObject;
    // Set when a plain name put in was kept between double quotes.
    bool quoted = false;
    // Every placeholder holds "%": a text without one stays as it is, and the class tests
    // below are not needed.
    if (!o || !HasPercent(Template))
        return Template;
    TNameText result(Template);

    // None of these classes derives from another, so at most one test holds; the most frequent
    // objects (constraints, relationships, indexes) are tested first.
    if (auto* constraint = FastDynamicCast<const TCRVConstraint>(o)) {
        // A constraint that belongs to a relationship is named with the relationship's
        // placeholders, so its "%counter%" counts relationships and not constraints.
        if (auto* owner = FastDynamicCast<const TCRVRelationship>(constraint->Owner)) {
            return ExpandRelationshipName(owner, Template);
        } else if (FastDynamicCast<const TCRVAttribute>(constraint->Owner)) {
            // Only a column level constraint over exactly one attribute takes the column
            // placeholders. Otherwise nothing is replaced and the template comes back as it is.
            if (constraint->ConstraintLevel == clColumn) {
                const TCRVAttributeIDs& ids = const_cast<TCRVConstraint*>(constraint)->GetAttributeIDs();
                if (ids.size() == 1)
                    if (TCRVAttribute* a = ids.GetAttribute(0))
                        return ExpandColumnName(a, Template);
            }
        } else if (auto* entity = FastDynamicCast<const TCRVEntity>(constraint->Owner)) {
            // The position in the entity's list, counted from one: IndexOf gives 2 for the third
            // constraint, which puts in "3". Reordering the list therefore changes the names
            // expanded afterwards.
            Put(result, u"%counter%"_s, [entity, constraint] {
                return QString::number(entity->Constraints.IndexOf(constraint) + 1);
            });
            Put(result, u"%quotedqualifiedtablename%"_s, [entity] { return entity->GetDDLQualifiedName(); });
            Put(result, u"%nonquotedqualifiedtablename%"_s,
                [entity] { return entity->GetPlainQualifiedName(); });
            Put(result, u"%quotedsimpletablename%"_s, [entity] { return entity->GetDDLDelimitedName(); });
            Put(result, u"%nonquotedsimpletablename%"_s,
                [entity, &quoted] { return PlainNoting(entity, quoted); });
            Put(result, u"%tablename%"_s, [entity, &quoted] { return PlainNoting(entity, quoted); });
            Put(result, u"%tableabb%"_s, [entity] { return entity->Abbreviation; });
            Put(result, u"%tableabbreviation%"_s, [entity] { return entity->Abbreviation; });
            Put(result, u"%table%"_s, [entity, &quoted] { return PlainNoting(entity, quoted); });
            // With several columns, or for another constraint type, "%column%" and "%columnname%"
            // stay in the text.
            if (constraint->ConstraintType == ctUnique) {
                const TCRVAttributeIDs& ids = const_cast<TCRVConstraint*>(constraint)->GetAttributeIDs();
                if (ids.size() == 1)
                    if (TCRVAttribute* a = ids.GetAttribute(0)) {
                        // The column's plain name does not touch the quoted flag; only the table's
                        // plain name can set it in this branch.
                        Put(result, u"%column%"_s, [a] { return a->GetPlainName(); });
                        Put(result, u"%columnname%"_s, [a] { return a->GetPlainName(); });
                    }
            }
        }
    } else if (auto* relationship = FastDynamicCast<const TCRVRelationship>(o)) {
        return ExpandRelationshipName(relationship, Template);
    } else if (auto* index = FastDynamicCast<const TCRVIndex>(o)) {
        TCRVEntity* entity = OwnerEntity(index);
        // Without an entity the table placeholders and "%counter%" stay as written, while
        // "%column%" below is still replaced.
        if (entity) {
            PutTableNames(result, entity, quoted);
            Put(result, u"%counter%"_s,
                [entity, index] { return QString::number(entity->Indexes.IndexOf(index) + 1); });
        }
        // The first column stands for the whole index; an index without columns puts in an empty
        // text.
        Put(result, u"%column%"_s,
            [index] { return index->ColumnCount() > 0 ? index->GetColumn(0)->GetName() : QString(); });
    } else if (auto* attribute = FastDynamicCast<const TCRVAttribute>(o)) {
        return ExpandColumnName(attribute, Template);
    } else if (auto* entity = FastDynamicCast<const TCRVEntity>(o)) {
        PutTableNames(result, entity, quoted);
    } else if (auto* domain = FastDynamicCast<const TCRVDomain>(o)) {
        PutObjectNames(result, domain, u"%quotedqualifieddomainname%"_s, u"%nonquotedqualifieddomainname%"_s,
                       u"%quotedsimpledomainname%"_s, u"%nonquotedsimpledomainname%"_s);
        Put(result, u"%domainname%"_s, [domain] { return domain->GetPlainName(); });
    } else if (auto* trigger = dynamic_cast<const TCRVTrigger*>(o)) {
        if (TCRVEntity* entity = OwnerEntity(trigger))
            PutTableNames(result, entity, quoted);
        // All six placeholders put in the same plain name, the quoted and qualified ones included.
        for (const QString& p : {u"%quotedqualifiedtriggername%"_s, u"%nonquotedqualifiedtriggername%"_s,
                                 u"%quotedsimpletriggername%"_s, u"%nonquotedsimpletriggername%"_s,
                                 u"%triggername%"_s, u"%trigger%"_s})
            Put(result, p, [trigger] { return trigger->GetPlainName(); });
    } else if (auto* view = FastDynamicCast<const TCRVView>(o)) {
        PutObjectNames(result, view, u"%quotedqualifiedviewname%"_s, u"%nonquotedqualifiedviewname%"_s,
                       u"%quotedsimpleviewname%"_s, u"%nonquotedsimpleviewname%"_s);
        // These two take the name as GetName gives it, unlike the simple form above, which takes
        // the plain name.
        Put(result, u"%viewname%"_s, [view] { return view->GetName(); });
        Put(result, u"%view%"_s, [view] { return view->GetName(); });
    } else if (auto* sequence = FastDynamicCast<const TCRVSequence>(o)) {
        PutObjectNames(result, sequence, u"%quotedqualifiedseqname%"_s, u"%nonquotedqualifiedseqname%"_s,
                       u"%quotedsimpleseqname%"_s, u"%nonquotedsimpleseqname%"_s);
        Put(result, u"%seqname%"_s, [sequence] { return sequence->GetName(); });
    }
    // Must come after the last Put, since the flag is set while the values are computed.
    return KeptInDoubleQuotes(result.Text(), quoted);
}

// Column names go in as GetName gives them, and no flag is kept, so the result is not quoted at
// the end. PutTableNames is no substitute for the table lines here: it strips quotes from
// "%tablename%" and "%table%" and notes them.
QString TCRVNameTemplate::ExpandColumnName(const TCRVAttribute* Attribute, const QString& Text) const
{
    if (!Attribute || !HasPercent(Text))
        return Text;
    TNameText result(Text);
    const TCRVEntity* T = OwnerEntity(Attribute);
    Put(result, u"%columnname%"_s, [Attribute] { return Attribute->GetName(); });
    Put(result, u"%column%"_s, [Attribute] { return Attribute->GetName(); });
    // A column outside an entity has neither a table name nor a position, so those placeholders
    // remain.
    if (!T)
        return result.Text();
    Put(result, u"%quotedqualifiedtablename%"_s, [T] { return T->GetDDLQualifiedName(); });
    Put(result, u"%nonquotedqualifiedtablename%"_s, [T] { return T->GetPlainQualifiedName(); });
    Put(result, u"%quotedsimpletablename%"_s, [T] { return T->GetDDLDelimitedName(); });
    Put(result, u"%nonquotedsimpletablename%"_s, [T] { return T->GetPlainName(); });
    Put(result, u"%tablename%"_s, [T] { return T->GetName(); });
    Put(result, u"%table%"_s, [T] { return T->GetName(); });
    Put(result, u"%tableabbreviation%"_s, [T] { return T->Abbreviation; });
    Put(result, u"%tableabb%"_s, [T] { return T->Abbreviation; });
    Put(result, u"%counter%"_s,
        [T, Attribute] { return QString::number(T->Attributes.IndexOf(Attribute) + 1); });
    return result.Text();
}

// Serves relationships and the constraints they own. A missing parent or child entity leaves the
// placeholders of that side in the text; the quoted flag is shared by the relationship and both
// entities.
QString TCRVNameTemplate::ExpandRelationshipName(const TCRVRelationship* Relationship,
                                                 const QString& Text) const
{
    if (!Relationship || !HasPercent(Text))
        return Text;
    TNameText result(Text);
    const TCRVRelationship* r = Relationship;
    bool quoted = false;
    // Asking a relationship for its own name may expand its template again; the check in
    // ExpandNameTemplate ends that circle with the stored name.
    Put(result, u"%quotedqualifiedrelname%"_s, [r] { return r->GetDDLQualifiedName(); });
    Put(result, u"%nonquotedqualifiedrelname%"_s, [r] { return r->GetPlainQualifiedName(); });
    Put(result, u"%quotedsimplerelname%"_s, [r] { return r->GetDDLDelimitedName(); });
    Put(result, u"%nonquotedsimplerelname%"_s, [r, &quoted] { return PlainNoting(r, quoted); });
    Put(result, u"%relname%"_s, [r, &quoted] { return PlainNoting(r, quoted); });
    Put(result, u"%relationshipname%"_s, [r, &quoted] { return PlainNoting(r, quoted); });

    if (const TCRVEntity* P = r->GetParentEntity()) {
        Put(result, u"%parentquotedqualifiedtablename%"_s, [P] { return P->GetDDLQualifiedName(); });
        Put(result, u"%parentnonquotedqualifiedtablename%"_s, [P] { return P->GetPlainQualifiedName(); });
        Put(result, u"%parentquotedsimpletablename%"_s, [P] { return P->GetDDLDelimitedName(); });
        Put(result, u"%parentnonquotedsimpletablename%"_s, [P, &quoted] { return PlainNoting(P, quoted); });
        Put(result, u"%parenttablename%"_s, [P, &quoted] { return PlainNoting(P, quoted); });
        Put(result, u"%parent%"_s, [P, &quoted] { return PlainNoting(P, quoted); });
        // One form only is replaced: when the long one is present, "%parentabb%" stays as written.
        if (Holds(result, u"%parenttableabbreviation%"_s))
            Put(result, u"%parenttableabbreviation%"_s, [P] { return P->Abbreviation; });
        else
            Put(result, u"%parentabb%"_s, [P] { return P->Abbreviation; });
        // The first parent key attribute stands for a key of several columns; with no key an empty
        // text goes in.
        Put(result, u"%parentcolumn%"_s, [r] {
            QList<TCRVAttribute*> keys;
            r->GetParentKeyAttributes(keys);
            return keys.isEmpty() ? QString() : keys.first()->GetName();
        });
    }
    if (const TCRVEntity* C = r->GetChildEntity()) {
        Put(result, u"%childquotedqualifiedtablename%"_s, [C] { return C->GetDDLQualifiedName(); });
        Put(result, u"%childnonquotedqualifiedtablename%"_s, [C] { return C->GetPlainQualifiedName(); });
        // Unlike the parent's form, the qualified name (kept so that stored names stay the same).
        Put(result, u"%childquotedsimpletablename%"_s, [C] { return C->GetDDLQualifiedName(); });
        Put(result, u"%childnonquotedsimpletablename%"_s, [C, &quoted] { return PlainNoting(C, quoted); });
        Put(result, u"%childtablename%"_s, [C, &quoted] { return PlainNoting(C, quoted); });
        Put(result, u"%child%"_s, [C, &quoted] { return PlainNoting(C, quoted); });
        if (Holds(result, u"%childtableabbreviation%"_s))
            Put(result, u"%childtableabbreviation%"_s, [C] { return C->Abbreviation; });
        else
            Put(result, u"%childabb%"_s, [C] { return C->Abbreviation; });
        Put(result, u"%childcolumn%"_s, [r] {
            QList<TCRVAttribute*> keys;
            // The child side takes the first foreign key attribute, where the parent side takes
            // its key.
            r->GetForeignKeyAttributes(keys);
            return keys.isEmpty() ? QString() : keys.first()->GetName();
        });
    }
    // The position among the relationships of the owning list that share this child, counted from
    // one: the second of them has index 1 and gives "2". One that is not found has index -1 and
    // gives "0", the same as a relationship without a list.
    Put(result, u"%counter%"_s, [r] {
        auto* list = GetOwningModelList(r);
        if (!list)
            return QStringLiteral("0");
        QList<TCRVRelationship*> siblings;
        GetRelationshipsWithChild(r->ChildObjectID, list->Items(), siblings);
        return QString::number(siblings.indexOf(const_cast<TCRVRelationship*>(r)) + 1);
    });
    return KeptInDoubleQuotes(result.Text(), quoted);
}

// Quotes the finished name once, so that the naming case leaves its letters alone. With Quoted
// set, PK_Order becomes "PK_Order"; an empty name stays empty, and a name already between quotes
// gets no second pair.
QString KeptInDoubleQuotes(const QString& Name, bool Quoted)
{
    return Quoted && !Name.isEmpty() && !IsNameInDoubleQuotes(Name) ? u'"' + Name + u'"' : Name;
}

// Acts on the calling thread only. Switching the shortcuts off costs searches but does not change
// the names, because MayHold denies only what a search would not find.
void SetNameTemplateShortcuts(bool On)
{
    g_Shortcuts = On;
}

QString ExpandNameTemplate(const TCRVNamedObject* NamedObject, const QString& Template)
{
    if (!NamedObject)
        return Template;
    // The template is part of the key, so the same object may still expand a different template
    // while this one is under way.
    const QPair<const TCRVNamedObject*, QString> key(NamedObject, Template);
    // Example: a relationship stored as R1 with the template "FK_%relname%" asks for its own name
    // while expanding, arrives here with the same key and gets R1, so the result is FK_R1.
    if (g_Expanding.contains(key))
        return NamedObject->Name();
    // Must happen before the expansion starts, or a nested call would not find the key and would
    // recurse without end.
    g_Expanding.append(key);
    struct Pop
    {
        // Runs after the returned text is made, and also when the expansion throws. Nested calls
        // have removed their entries by then, so the last entry is the one added here. The early
        // return above adds nothing and therefore leaves before this guard exists.
        ~Pop() { g_Expanding.removeLast(); }
    } pop;
    return TCRVNameTemplate(NamedObject, Template).Expand();
}
