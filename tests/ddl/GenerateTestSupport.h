#pragma once

// A small model on a shipped target for the generation windows and the generate flow.

#include "model/zAttribute.h"
#include "model/zCodeObjects.h"
#include "model/zDataDictionary.h"
#include "model/zDomain.h"
#include "model/zEntity.h"
#include "model/zSequence.h"

#include <QString>
#include <QStringList>

#include <memory>

namespace GenerateTest {

inline TCRVEntity* AddEntity(TCRVDataDictionary& Model, const QString& Name,
                             const QString& Schema = QString())
{
    auto* entity = Model.AddNew<TCRVEntity>();
    entity->SetName(Name);
    entity->Schema = Schema;
    return entity;
}

inline TCRVAttribute* AddAttribute(TCRVEntity* Entity, const QString& Name, bool Key = false)
{
    auto* attribute = static_cast<TCRVAttribute*>(Entity->AddChildObject(ClassOf<TCRVAttribute>(), false));
    attribute->SetName(Name);
    if (Key)
        attribute->SetPrimaryKey(true);
    return attribute;
}

template <class T> T* AddObject(TCRVDataDictionary& Model, const QString& Name)
{
    T* object = Model.AddNew<T>();
    object->SetName(Name);
    return object;
}

inline std::unique_ptr<TCRVDataDictionary> NewModel(const QString& DBID)
{
    auto model = std::make_unique<TCRVDataDictionary>();
    model->SetTargetDBMS(DBID);
    return model;
}

} // namespace GenerateTest
