#pragma once

#include "DictTestSupport.h"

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

} // namespace ModelTest
