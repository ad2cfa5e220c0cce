/*
 * Gives model tests a fresh data dictionary on the "testsql" target, read from the fixture
 * definitions folder, and short helpers to fill and inspect it. A test builds entities first and
 * then relates them, because a relationship refers to its two ends by ID. The name helpers turn
 * the resulting attributes into string lists that are easy to compare. What the model reports
 * meanwhile collects in Messages.
 */
#pragma once

#include "ModelTestSupport.h"

#include "model/zAttribute.h"
#include "model/zDataDictionary.h"
#include "model/zEntity.h"
#include "model/zRelationship.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <memory>

namespace ModelTest {

// A model on the test target, with helpers to build entities and relationships.
class DictTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_Folder = std::make_unique<DefinitionsFolder>(FixtureFolder());
        Dict = std::make_unique<TCRVDataDictionary>();
        Dict->SetTargetDBMS(QStringLiteral("testsql"));
        // Each message is kept as kind number, colon and text: kind 2 with text "x" becomes "2:x".
        Dict->OnMessage = [this](TCRVObject*, TCRVMessageKind Kind, TCRVNamedObject*, const QString& Text) {
            Messages.append(QString::number(Kind) + QLatin1Char(':') + Text);
        };
    }
    void TearDown() override
    {
        // The model goes before the folder, and while Messages, which its callback writes to,
        // still exists.
        Dict.reset();
        m_Folder.reset();
        // These settings live outside the model, so a value changed by one test would otherwise
        // carry over to the next.
        FKPropagateOnDelete = true;
        AutoCreateFK = true;
        NameConflictResolution = 0;
        FKColumnNameTemplate = QStringLiteral("%columnname%");
    }

    // An entity with attributes of the default type; Key names the primary-key attributes.
    TCRVEntity* Entity(const QString& Name, const QStringList& Attributes = {}, const QStringList& Key = {})
    {
        auto* e = Dict->AddNew<TCRVEntity>();
        e->SetName(Name);
        // Key only marks names that are also in Attributes: {"id", "name"} with key {"id"} gives
        // two attributes, the first in the primary key.
        for (const QString& a : Attributes)
            Attribute(e, a, Key.contains(a));
        return e;
    }
    TCRVAttribute* Attribute(TCRVEntity* E, const QString& Name, bool Key = false)
    {
        auto* a = static_cast<TCRVAttribute*>(E->AddChildObject(ClassOf<TCRVAttribute>(), false));
        a->SetName(Name);
        if (Key)
            a->SetPrimaryKey(true);
        return a;
    }
    static TCRVAttribute* Find(TCRVEntity* E, const QString& Name)
    {
        return static_cast<TCRVAttribute*>(E->Attributes.FindByName(Name));
    }
    static QStringList Names(TCRVEntity* E)
    {
        QStringList names;
        for (int i = 0; i < E->Attributes.Count(); ++i)
            names.append(E->Attributes.GetItem(i)->GetName());
        return names;
    }
    static QStringList KeyNames(TCRVEntity* E)
    {
        QList<TCRVAttribute*> key;
        E->GetPrimaryKeyAttributes(key);
        QStringList names;
        // A null entry shows up as "?", so a comparison fails readably instead of crashing.
        for (TCRVAttribute* a : key)
            names.append(a ? a->GetName() : QStringLiteral("?"));
        return names;
    }
    // A relationship between the two entities, with its foreign keys added as the relationship
    // command adds them.
    TCRVRelationship* Relate(TCRVEntity* Parent, TCRVEntity* Child, quint8 Type = rtIdentifying,
                             bool AddKeys = true)
    {
        auto* r = Dict->AddNew<TCRVRelationship>();
        r->SetNameTemplate(QStringLiteral("%parent%_%child%"));
        r->RelationshipType = Type;
        r->SetParentObjectID(Parent->ID());
        r->SetChildObjectID(Child->ID());
        // Runs last because it takes no arguments and has to work from the type and the two ends
        // set above.
        if (AddKeys)
            r->AddMissingForeignKeys();
        return r;
    }

    std::unique_ptr<TCRVDataDictionary> Dict;
    QStringList Messages;

private:
    std::unique_ptr<DefinitionsFolder> m_Folder;
};

} // namespace ModelTest
