/*
 * Builds small models for the model tests on the definition files of the test target. TTestModel
 * points the definitions folder at the fixtures, then loads settings and data types into its
 * Dictionary; Add puts top-level objects there, and AddAttribute, AddIndex and AddTrigger hang
 * children under an entity. TMessages gathers what a check reports through the callback that
 * Handler returns. The dictionary takes over the top-level objects, so the pointers handed back
 * are for use while the TTestModel lives.
 */
#pragma once

#include "tests/model/ModelTestSupport.h"

#include "model/zAttribute.h"
#include "model/zDataDictionary.h"
#include "model/zDatabaseSettings.h"
#include "model/zDefinitionFiles.h"
#include "model/zEntity.h"
#include "model/zIndex.h"
#include "model/zSLDatatypes.h"

#include <QList>
#include <QStringList>

#include <memory>

namespace ModelTest {

// A code object of the trigger kind: an entity writes and reads its triggers with the
// code-object elements only.
class TTestTrigger : public TCRVCodeObject
{
public:
    explicit TTestTrigger(TCRVObject* Owner) : TCRVCodeObject(Owner) { ObjectKind = okTrigger; }
    const TCRVNamedObjectClass& ClassType() const override { return ClassOf<TTestTrigger>(); }
};

// A top-level object of a given kind (sequences, views) for links and lookups.
template <TCRVObjectKind Kind> class TTestTopObject : public TCRVDatabaseObject
{
public:
    explicit TTestTopObject(TCRVObject* Owner) : TCRVDatabaseObject(Owner) { ObjectKind = Kind; }
    const TCRVNamedObjectClass& ClassType() const override { return ClassOf<TTestTopObject<Kind>>(); }
};
using TTestSequence = TTestTopObject<okSequence>;
using TTestView = TTestTopObject<okView>;

// A model on the test target "testsql" of the fixtures.
class TTestModel
{
public:
    TTestModel() : m_Folder(FixtureFolder())
    {
        // The class registry is shared by all models of the process, so the class is registered
        // just once.
        if (ObjectKindClasses(okTrigger) == nullptr)
            RegisterObjectKindClass(okTrigger, ClassOf<TTestTrigger>());
        Dictionary.DatabaseSettings = std::make_unique<TCRVDatabaseSettings>();
        // LoadFromDefinitionFile takes no argument, so the target has to be named before the call.
        Dictionary.DatabaseSettings->DBID = QStringLiteral("testsql");
        Dictionary.DatabaseSettings->LoadFromDefinitionFile();
        Dictionary.DataTypes = std::make_unique<TSLDatatypes>();
        Dictionary.DataTypes->LoadFromFile(DefinitionsFilePath(QStringLiteral("testsql.typ")));
    }

    TCRVDatabaseSettings& Settings() { return *Dictionary.DatabaseSettings; }
    TSLDatatypes& DataTypes() { return *Dictionary.DataTypes; }

    template <class T = TCRVEntity> T* Add(const QString& Name)
    {
        auto object = std::make_unique<T>(&Dictionary);
        object->SetName(Name);
        object->SetID(Dictionary.NewID());
        return Dictionary.Add(std::move(object));
    }

    static TCRVAttribute* AddAttribute(TCRVEntity* Entity, const QString& Name,
                                       const QString& Type = QString())
    {
        auto* attribute = static_cast<TCRVAttribute*>(Entity->AddChildObject(ClassOf<TCRVAttribute>(), true));
        // An empty name leaves the attribute as AddChildObject made it, for tests that fill it
        // with ReadXML.
        if (!Name.isEmpty())
            attribute->SetName(Name);
        if (!Type.isEmpty())
            attribute->SetPropertyValue(QStringLiteral("DataType"), Type);
        return attribute;
    }

    static TCRVIndex* AddIndex(TCRVEntity* Entity, const QString& NameTemplate)
    {
        auto* index = static_cast<TCRVIndex*>(Entity->AddChildObject(ClassOf<TCRVIndex>(), true));
        index->SetNameTemplate(NameTemplate);
        return index;
    }

    static TCRVCodeObject* AddTrigger(TCRVEntity* Entity)
    {
        // Dereferences the registered class, so a TTestModel must have been built first although
        // the method is static.
        return static_cast<TCRVCodeObject*>(Entity->AddChildObject(*ObjectKindClasses(okTrigger), true));
    }

private:
    // Declared before Dictionary, so the folder is set before anything is loaded and reset after
    // the dictionary has gone.
    DefinitionsFolder m_Folder;

public:
    TCRVDataDictionary Dictionary;
};

// The messages a check reports.
struct TMessages
{
    QStringList Texts;
    QList<TCRVMessageKind> Kinds;
    QList<TCRVObject*> Senders;

    TCRVMessageEvent Handler()
    {
        // The callback holds a pointer to this object, which must stay in place while the callback
        // can be called.
        return [this](TCRVObject* Sender, TCRVMessageKind Kind, TCRVNamedObject*, const QString& Text) {
            Senders.append(Sender);
            Kinds.append(Kind);
            Texts.append(Text);
        };
    }
};

} // namespace ModelTest
