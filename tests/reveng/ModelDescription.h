#pragma once

// The properties of a model that a script or a catalog carries, one line per object, so an
// imported model can be compared with the model it was made from; and names that test quoting.

#include "model/zAttribute.h"
#include "model/zCodeObjects.h"
#include "model/zConstraint.h"
#include "model/zDataDictionary.h"
#include "model/zDatatype.h"
#include "model/zDomain.h"
#include "model/zEntity.h"
#include "model/zIndex.h"
#include "model/zRelationship.h"
#include "model/zSequence.h"

#include "foundation/zStringUtils.h"

#include <QRegularExpression>
#include <QStringList>

#include <algorithm>
#include <functional>

namespace ModelDescription {

using namespace Qt::StringLiterals;

// A check written for a domain names its column VALUE (or @value in a bound rule).
inline QString CheckText(const QString& Check, const QString& Column)
{
    static const QRegularExpression value(u"@?\\bvalue\\b"_s, QRegularExpression::CaseInsensitiveOption);
    QString text = Check;
    text.replace(value, Column);
    // A domain's check on a column names the column as the target quotes it.
    for (const QString& quoted : {u'"' + Column + u'"', u'`' + Column + u'`', u'[' + Column + u']'})
        text.replace(quoted, Column);
    return text;
}

// The first line of a code text: the base splitter ends a body at its first ";".
inline QString Head(const QString& Code)
{
    return TrimControl(Code.section(u"\r\n"_s, 0, 0));
}

inline QString Pairs(const TCRVRelationship* Relationship)
{
    QStringList pairs;
    for (int i = 0; i < Relationship->PairCount(); ++i) {
        const TCRVAttribute* parent = Relationship->FindParentAttribute(Relationship->GetPair(i)->KeyID);
        const TCRVAttribute* child = Relationship->FindChildAttribute(Relationship->GetPair(i)->ForeignKeyID);
        pairs.append((parent ? parent->GetName() : u"?"_s) + u"="_s + (child ? child->GetName() : u"?"_s));
    }
    return pairs.join(u","_s);
}

// The properties a script carries, one line per object, in a stable order.
inline QStringList Describe(const TCRVDataDictionary& Model)
{
    QStringList lines;
    QList<TCRVEntity*> entities;
    Model.GetEntities(entities);
    for (TCRVEntity* e : entities) {
        lines.append(u"table %1"_s.arg(e->GetPlainQualifiedName()));
        for (int i = 0; i < e->Attributes.Count(); ++i) {
            TCRVAttribute* a = e->GetAttribute(i);
            const TCRVDataType* t = a->GetDataType();
            lines.append(u"  column %1.%2 %3(%4,%5)%6%7 default[%8] check[%9] domain[%10]"_s
                             .arg(e->GetName(), a->GetName(), t->DataType, t->Length)
                             .arg(t->Precision)
                             .arg(a->IsNotNull() ? u" NN"_s : QString(),
                                  a->IsPrimaryKey() ? u" PK"_s : QString(), a->GetDefaultValue(),
                                  CheckText(a->GetCheckValue(), a->GetName()), a->GetDomainName()));
        }
        for (int i = 0; i < e->Constraints.Count(); ++i) {
            TCRVConstraint* c = e->GetConstraint(i);
            QStringList names;
            c->AttributeIDs.Entity = e;
            c->AttributeIDs.GetAttributeNames(names);
            lines.append(u"  constraint %1 %2 %3 [%4]"_s.arg(e->GetName(), c->GetName())
                             .arg(c->ConstraintType)
                             .arg(c->ConstraintType == ctCheck ? c->Value : names.join(u","_s)));
        }
        for (int i = 0; i < e->Indexes.Count(); ++i) {
            auto* x = static_cast<TCRVIndex*>(e->Indexes.GetItem(i));
            lines.append(u"  index %1 %2 %3 (%4)"_s.arg(e->GetName(), x->GetName(), x->IndexType,
                                                        x->GetColumnsText(QString(), QString())));
        }
        for (int i = 0; i < e->Triggers.Count(); ++i) {
            auto* t = static_cast<TCRVTrigger*>(e->Triggers.GetItem(i));
            QString head = Head(t->Code);
            head.replace(u"%tablename%"_s, e->GetDDLQualifiedName());
            lines.append(u"  trigger %1 %2"_s.arg(t->GetName(), head));
        }
    }
    QList<TCRVRelationship*> relationships;
    Model.GetRelationships(relationships);
    // Without an action clause a MySQL key restricts: the model's "none" and "restrict" are one.
    const bool mysql = Model.GetDBID().startsWith(u"mysql"_s);
    const auto action = [mysql](quint8 Rule) { return mysql && Rule == 1 ? 0 : Rule; };
    for (TCRVRelationship* r : relationships)
        lines.append(u"fk %1 %2->%3 [%4] u%5 d%6"_s
                         .arg(r->FKConstraint->GetName(), r->GetParentEntity()->GetName(),
                              r->GetChildEntity()->GetName(), Pairs(r))
                         .arg(action(r->UpdateRule))
                         .arg(action(r->DeleteRule)));
    QList<TCRVDomain*> domains;
    Model.GetDomains(domains);
    for (TCRVDomain* d : domains)
        lines.append(
            u"domain %1 %2(%3,%4) check[%5]"_s.arg(d->GetName(), d->DataType->DataType, d->DataType->Length)
                .arg(d->DataType->Precision)
                .arg(CheckText(d->GetCheckExpression(), u"VALUE"_s)));
    QList<TCRVSequence*> sequences;
    Model.GetSequences(sequences);
    for (TCRVSequence* s : sequences)
        lines.append(
            u"sequence %1 start %2 by %3 min[%4] max[%5] cycle[%6] order[%7] cache[%8 %9]"_s.arg(s->GetName())
                .arg(s->Seed)
                .arg(s->Increment)
                .arg(s->Min, s->Max, s->Cycle, s->Order, s->CacheCode, s->Cache));
    QList<TCRVView*> views;
    Model.GetViews(views);
    for (TCRVView* v : views)
        lines.append(u"view %1 %2"_s.arg(v->GetName(), TrimControl(v->Code)));
    QList<TCRVProcedure*> procedures;
    Model.GetProcedures(procedures);
    for (TCRVProcedure* p : procedures)
        lines.append(u"procedure %1 %2"_s.arg(p->GetName(), Head(p->Code)));
    std::sort(lines.begin(), lines.end());
    return lines;
}

// A quote, a blank, a reserved word and letters beyond ASCII in the names of a table, its
// columns, its key, its index and its foreign key.
inline void AddHostileNames(TCRVDataDictionary& model)
{
    auto* parent = model.AddNew<TCRVEntity>();
    parent->SetName(u"Straße Größe"_s);
    auto* key = static_cast<TCRVAttribute*>(parent->AddChildObject(ClassOf<TCRVAttribute>(), false));
    key->SetName(u"select"_s);
    key->GetDataType()->SetListName(u"INTEGER"_s);
    key->SetPrimaryKey(true);
    auto* quoted = static_cast<TCRVAttribute*>(parent->AddChildObject(ClassOf<TCRVAttribute>(), false));
    quoted->SetName(u"it's"_s);
    quoted->GetDataType()->SetListName(u"VARCHAR"_s);
    quoted->GetDataType()->SetLength(u"20"_s);
    quoted->SetDefaultValue(u"l'été"_s);
    auto* index = static_cast<TCRVIndex*>(parent->AddChildObject(ClassOf<TCRVIndex>(), true));
    index->SetNameTemplate(u"IX Größe"_s);
    index->AddColumn(quoted, QString());
    auto* child = model.AddNew<TCRVEntity>();
    child->SetName(u"order"_s);
    auto* id = static_cast<TCRVAttribute*>(child->AddChildObject(ClassOf<TCRVAttribute>(), false));
    id->SetName(u"Nº"_s);
    id->GetDataType()->SetListName(u"INTEGER"_s);
    id->SetPrimaryKey(true);
    auto* relationship = model.AddNew<TCRVRelationship>();
    relationship->RelationshipType = rtNonIdentifying;
    relationship->SetParentObjectID(parent->ID());
    relationship->SetChildObjectID(child->ID());
    relationship->AddMissingForeignKeys();
    relationship->FKConstraint->SetNameTemplate(u"FK Größe"_s);
}

// A server keeps no difference between a column check and a table check, and a unique
// constraint comes back as the unique index behind it: the model as the server holds it, the
// checks named Template where Generated says the server made the name.
inline void ChecksAndUniquesAsTheServerHolds(TCRVDataDictionary& Model, const QString& Template,
                                             const std::function<bool(const QString&)>& Generated)
{
    QList<TCRVEntity*> entities;
    Model.GetEntities(entities);
    for (TCRVEntity* entity : entities) {
        for (int i = 0; i < entity->Attributes.Count(); ++i) {
            TCRVAttribute* attribute = entity->GetAttribute(i);
            if (attribute->GetCheckValue().isEmpty() || attribute->GetDomainName().size())
                continue;
            TCRVConstraint* check = entity->AddConstraintOfType(ctCheck, clTable);
            check->SetNameTemplate(Template);
            check->Value = attribute->GetCheckValue();
            attribute->SetCheckValue(QString());
        }
        for (int i = entity->Constraints.Count() - 1; i >= 0; --i) {
            TCRVConstraint* constraint = entity->GetConstraint(i);
            if (constraint->ConstraintType == ctCheck && Generated(constraint->GetName()))
                constraint->SetNameTemplate(Template);
            if (constraint->ConstraintType != ctUnique)
                continue;
            auto* index = static_cast<TCRVIndex*>(entity->AddChildObject(ClassOf<TCRVIndex>(), false));
            index->SetNameTemplate(constraint->GetName());
            index->IndexType = u"UNIQUE"_s;
            QStringList names;
            constraint->AttributeIDs.Entity = entity;
            constraint->AttributeIDs.GetAttributeNames(names);
            for (const QString& name : names)
                index->AddColumn(static_cast<TCRVAttribute*>(entity->Attributes.FindByName(name)), QString());
            entity->Constraints.DeleteObject(constraint);
        }
    }
}

} // namespace ModelDescription
