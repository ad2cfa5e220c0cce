#pragma once

#include "DictTestSupport.h"

#include "model/zDatatype.h"
#include "model/zDomain.h"
#include "model/zIndex.h"

namespace ModelTest {

// An index of E named by Name on the attributes in Columns.
inline TCRVIndex* AddIndexOn(TCRVEntity* E, const QString& Name, const QList<TCRVAttribute*>& Columns,
                             const QString& Type = QString())
{
    auto* index = static_cast<TCRVIndex*>(E->AddChildObject(ClassOf<TCRVIndex>(), true));
    index->SetNameTemplate(Name);
    index->IndexType = Type;
    for (const TCRVAttribute* a : Columns)
        index->AddColumn(a, QString());
    return index;
}

// A domain of the model with a type and a length.
inline TCRVDomain* AddDomain(TCRVDataDictionary& Model, const QString& Name, const QString& Type,
                             const QString& Length)
{
    auto* domain = Model.AddNew<TCRVDomain>();
    domain->SetName(Name);
    domain->DataType->SetListName(Type);
    domain->DataType->SetLength(Length);
    return domain;
}

} // namespace ModelTest
