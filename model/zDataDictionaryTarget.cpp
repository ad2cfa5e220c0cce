// The data dictionary's target switch and its model check.

#include "model/zDataDictionary.h"

#include "foundation/zErrors.h"
#include "foundation/zStringUtils.h"
#include "model/zAttribute.h"
#include "model/zCodeObjects.h"
#include "model/zDatabaseSettings.h"
#include "model/zDatatype.h"
#include "model/zDefinitionFiles.h"
#include "model/zDomain.h"
#include "model/zEntity.h"
#include "model/zIndex.h"
#include "model/zPackages.h"
#include "model/zRelationship.h"
#include "model/zSLDatatypes.h"
#include "model/zSequence.h"
#include "model/zTargetDatabases.h"

#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace {

// The rules and the source types that the conversion could load.
struct TConversionSources
{
    TSLDatatypes SourceTypes;
    TSLDataTypeConversionRules TypeRules;
    TSLFunctionConversionRules FunctionRules;
    bool SourceTypesKnown = false;
    bool TypeRulesKnown = false;
    bool FunctionRulesKnown = false;
};

// A definitions file of the target, or the empty text when there is none.
QString ExistingDefinitionsFile(const QString& FileName)
{
    const QString path = DefinitionsFilePath(FileName);
    return QFileInfo(path).isFile() ? path : QString();
}

// The rule for the type's list name, length and precision; true when one applied.
bool ConvertByRule(const TConversionSources& Sources, TCRVDataType* DataType)
{
    if (!Sources.TypeRulesKnown)
        return false;
    QString type;
    QString length;
    qint32 precision = 0;
    if (!Sources.TypeRules.ConvertDataType(DataType->DataType, DataType->Length, DataType->Precision, type,
                                           length, precision))
        return false;
    DataType->SetListName(type);
    DataType->SetLength(length);
    DataType->SetPrecision(precision);
    return true;
}

void ConvertDefault(const TConversionSources& Sources, const QString& Value,
                    const std::function<void(const QString&)>& Store)
{
    QString result;
    if (Sources.FunctionRulesKnown && Sources.FunctionRules.ConvertExpression(Value, result) &&
        result != Value)
        Store(result);
}

// The target type that stands for the type's list name; the source definition it came from in
// Source (an empty record when the source types do not know it).
void MapType(TCRVDataDictionary& Model, const TConversionSources& Sources, TCRVDataType* DataType,
             TCRVNamedObject* Item, TDefRec& Source, TDefRec& Mapped)
{
    qint32 hint = -1;
    if (Sources.SourceTypesKnown && Sources.SourceTypes.IndexOfListName(DataType->DataType) >= 0) {
        Source = Sources.SourceTypes.GetByListName(DataType->DataType);
        hint = Source.DefinitionID;
    }
    Mapped.ListName = DataType->DataType;
    QString message;
    Model.DataTypes->MapSourceDataType(hint, DataType->DataType, Mapped, message);
    if (!message.isEmpty())
        Model.ReportMessage(&Model, mkWarning, Item, message);
    DataType->SetListName(Mapped.ListName);
}

} // namespace

void TCRVDataDictionary::ConvertDataTypes(const QString& SourceDBID)
{
    if (!SourceDBID.isEmpty() && !IsPlainFileName(SourceDBID))
        throw ECRVError(
            u"Invalid target DBMS id \"%1\": it cannot name a definition file."_s.arg(SourceDBID));
    TConversionSources sources;
    if (!SourceDBID.isEmpty() && !SameText(SourceDBID, GetDBID())) {
        const QString types = ExistingDefinitionsFile(SourceDBID + u".typ"_s);
        if (!types.isEmpty()) {
            sources.SourceTypes.LoadFromFile(types);
            sources.SourceTypesKnown = true;
        }
    }
    const QString dbid = GetDBID();
    if (sources.SourceTypesKnown) {
        const QString rules = ExistingDefinitionsFile(dbid + u".dcr"_s);
        if (!rules.isEmpty()) {
            sources.TypeRules.LoadRulesForSource(rules, SourceDBID);
            sources.TypeRulesKnown = true;
        }
    }
    const QString functions = ExistingDefinitionsFile(dbid + u".fcr"_s);
    if (!functions.isEmpty()) {
        sources.FunctionRules.LoadRulesForSource(functions, SourceDBID);
        sources.FunctionRulesKnown = true;
    }

    QList<TCRVDomain*> domains;
    GetDomains(domains);
    for (TCRVDomain* domain : domains) {
        TCRVDataType* type = domain->DataType.get();
        const bool converted = ConvertByRule(sources, type);
        ConvertDefault(sources, domain->GetDefaultValue(),
                       [&](const QString& V) { domain->SetDefaultValue(V); });
        if (!converted) {
            TDefRec source;
            TDefRec mapped;
            MapType(*this, sources, type, domain, source, mapped);
        }
        type->Changed();
    }

    const QString autoNumberType = DataTypes->GetAutoNumberTypeName();
    QList<TCRVAttribute*> attributes;
    GetAllAttributes(attributes);
    for (TCRVAttribute* attribute : attributes) {
        TCRVDataType* type = attribute->DataType.get();
        if (type->AutoNumber && !autoNumberType.isEmpty())
            type->SetListName(autoNumberType);
        const bool converted = ConvertByRule(sources, type);
        ConvertDefault(sources, attribute->GetDefaultValue(),
                       [&](const QString& V) { attribute->SetDefaultValue(V); });
        if (converted) {
            type->Changed();
            continue;
        }
        TDefRec source;
        TDefRec mapped;
        MapType(*this, sources, type, attribute, source, mapped);
        if (source.TypeGroup == u"Autonumber"_s && mapped.TypeGroup != u"Autonumber"_s &&
            mapped.EnableAutoNumber)
            type->SetAutoNumber(true);
        // The type texts of the new target's definition, also when the list name stayed.
        type->DoChange();
    }
}

void TCRVDataDictionary::ChangeTargetDBMS(const QString& PreviousDBID)
{
    ConvertDataTypes(PreviousDBID);
    const TCRVDatabaseSettings& s = *DatabaseSettings;
    // A previous target whose definition is gone counts as one of another driver.
    bool sameDriver = false;
    try {
        sameDriver = s.drivername == GetDriverNameForDBID(PreviousDBID);
    } catch (const ECRVError&) {
        sameDriver = false;
    }
    if (sameDriver)
        return;
    const bool independent = SameText(PreviousDBID, u"dbindependent"_s);

    if (!s.enableschemas)
        for (TCRVNamedObject* item : Items())
            if (auto* object = dynamic_cast<TCRVDatabaseObject*>(item))
                object->Schema.clear();
    const bool keepCollations = independent && s.enablecolumncollate;
    QList<TCRVDomain*> domains;
    GetDomains(domains);
    for (TCRVDomain* domain : domains) {
        if (!keepCollations)
            domain->Collate.clear();
        if (!independent)
            domain->DataType->SetCharacterSet(QString());
    }
    QList<TCRVAttribute*> attributes;
    GetAllAttributes(attributes);
    for (TCRVAttribute* attribute : attributes) {
        if (!keepCollations)
            attribute->Collate.clear();
        if (!independent)
            attribute->DataType->SetCharacterSet(QString());
    }
    const bool keepOptions = independent && s.enabletableoptions;
    QList<TCRVEntity*> entities;
    GetEntities(entities);
    for (TCRVEntity* entity : entities) {
        if (!keepOptions)
            entity->TableOptions.clear();
        for (int i = 0; i < entity->Indexes.Count(); ++i) {
            TCRVIndex* index = entity->GetIndex(i);
            if (!keepOptions)
                index->IndexOptions.clear();
            for (int c = index->ColumnCount() - 1; c >= 0; --c)
                if (index->GetColumn(c)->IsExpression)
                    index->DeleteColumn(index->GetColumn(c));
        }
    }
}

void TCRVDataDictionary::AdaptToTarget()
{
    const TCRVMessageEvent handler = MessageHandler();
    QList<TCRVAttribute*> attributes;
    GetAllAttributes(attributes);
    for (TCRVAttribute* attribute : attributes)
        attribute->ApplyDomain();
    ConvertDataTypes(QString());

    {
        // The packages report to this model while they check the links, and then to their own
        // handlers again.
        struct TRestore
        {
            TCRVPackages* Packages;
            TCRVMessageEvent Previous;
            QList<TCRVMessageEvent> PackagePrevious;
            ~TRestore()
            {
                Packages->OnMessage = Previous;
                for (int i = 0; i < Packages->PackageList->Count() && i < PackagePrevious.size(); ++i)
                    Packages->GetPackage(i)->OnMessage = PackagePrevious[i];
            }
        } restore{Packages.get(), Packages->OnMessage, {}};
        Packages->OnMessage = handler;
        for (int i = 0; i < Packages->PackageList->Count(); ++i) {
            restore.PackagePrevious.append(Packages->GetPackage(i)->OnMessage);
            Packages->GetPackage(i)->OnMessage = handler;
        }
        Packages->RepairAttributeLinks();
    }

    QList<TCRVIndex*> indexes;
    GetAllIndexes(indexes);
    TCRVDatabaseObjectsList indexList(false);
    for (TCRVIndex* index : indexes)
        indexList.AddReference(index);
    indexList.CheckQualifiedNamesUnique(u"Index name"_s, handler);
    CheckQualifiedNamesUnique(u"Name"_s, handler);

    const TCRVDatabaseSettings& s = *DatabaseSettings;
    const auto checkOrRemove = [&](TCRVNamedObject* Item, bool Supported, const QString& Message) {
        if (Supported) {
            Item->CheckObject(false, handler);
            return;
        }
        ReportMessage(this, mkError, nullptr, Message);
        DeleteObject(Item);
    };
    for (int i = Count() - 1; i >= 0; --i) {
        // A removal may take other objects with it.
        if (i >= Count())
            i = Count() - 1;
        if (i < 0)
            break;
        TCRVNamedObject* item = GetItem(i);
        if (OnCheckProgress)
            OnCheckProgress(item);
        if (dynamic_cast<TCRVEntity*>(item) || dynamic_cast<TCRVRelationship*>(item) ||
            dynamic_cast<TCRVDomain*>(item))
            item->CheckObject(false, handler);
        else if (dynamic_cast<TCRVSequence*>(item))
            checkOrRemove(
                item, s.enablesequences,
                u"Target DBMS does not support sequences/generators. Sequence/generator will be removed."_s);
        else if (dynamic_cast<TCRVProcedure*>(item))
            checkOrRemove(item, s.enableprocedures,
                          u"Target DBMS does not support procedures. Procedure will be removed."_s);
        else if (dynamic_cast<TCRVView*>(item))
            checkOrRemove(item, s.enableviews,
                          u"Target DBMS does not support views. View will be removed."_s);
        else if (dynamic_cast<TCRVRule*>(item))
            checkOrRemove(item, s.enablerules,
                          u"Target DBMS does not support rules. Rules will be removed."_s);
    }
    if (OnCheckProgress)
        OnCheckProgress(nullptr);
}

void TCRVDataDictionary::FixDataTypeTexts(TCRVDataType* DataType) const
{
    if (GetDBID().left(11) == u"mssqlserver"_s && SameText(DataType->Length, u"MAX"_s))
        DataType->SetLength(u"max"_s);
}
