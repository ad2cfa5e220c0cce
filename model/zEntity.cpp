#include "model/zEntity.h"

#include "foundation/zErrors.h"
#include "foundation/zMiscUtils.h"
#include "foundation/zStringUtils.h"
#include "foundation/zXMLUtils.h"
#include "model/zAttribute.h"
#include "model/zDatabaseSettings.h"
#include "model/zIndex.h"

using namespace Qt::StringLiterals;

namespace {

bool Is(const QString& Name, QLatin1StringView Property)
{
    return SameText(Name, Property);
}

// The script and option texts of an entity: property name, element tag and field.
struct EntityText
{
    QLatin1StringView Property;
    QString Tag;
    QString TCRVEntity::*Field;
};
const EntityText EntityTexts[] = {
    {"BeginTableScript"_L1, u"BEGINTABLESCR"_s, &TCRVEntity::BeginTableScript},
    {"EndTableScript"_L1, u"ENDTABLESCR"_s, &TCRVEntity::EndTableScript},
    {"TableOptions"_L1, u"TABOPT"_s, &TCRVEntity::TableOptions},
};

const bool EntityClassRegistered = [] {
    RegisterObjectKindClass(okEntity, ClassOf<TCRVEntity>());
    return true;
}();

const TCRVNamedObjectClass& ClassOfKind(TCRVObjectKind Kind)
{
    const TCRVNamedObjectClass* c = ObjectKindClasses(Kind);
    if (c == nullptr)
        throw ECRVError(u"Objects of the kind \"%1\" cannot be created."_s.arg(ObjectKindCaptions[Kind]));
    return *c;
}

void FreeChildren(TCRVNamedObjectsList& List)
{
    List.ClearAndFree();
}

// Children whose elements stand in Block: every element of Tag in document order.
QStringList ChildElements(const TCRVOwnXMLElements& Own, const QString& Block, const QString& Tag)
{
    return TCRVOwnXMLElements(Own.Raw(Block, QString())).All(Tag);
}

} // namespace

const TCRVNamedObjectClass& TCRVEntity::ClassType() const
{
    return ClassOf<TCRVEntity>();
}

TCRVEntity::TCRVEntity(TCRVObject* AOwner) : TCRVObjectWithConnections(AOwner)
{
    ObjectKind = okEntity;
    PKConstraint = std::make_unique<TCRVConstraint>(this);
    PKConstraint->SetID(1);
    PKConstraint->ConstraintLevel = clTable;
    PKConstraint->ConstraintType = ctPrimaryKey;
    const auto childDeleted = [this](TCRVNamedObject* Child) { ChildDeleted(Child); };
    Attributes.OnObjectRemoved = childDeleted;
    Indexes.OnObjectRemoved = childDeleted;
    Triggers.OnObjectRemoved = childDeleted;
}

TCRVEntity::~TCRVEntity()
{
    FreeChildren(Attributes);
    FreeChildren(Indexes);
    FreeChildren(Triggers);
    FreeChildren(Constraints);
}

// ---- Notifications

void TCRVEntity::ChildListChanged(TCRVObject*)
{
    DoChange();
}

void TCRVEntity::ChildNameChanged(TCRVObject* Sender)
{
    if (OnNameChange)
        OnNameChange(Sender);
}

void TCRVEntity::ChildDeleted(TCRVNamedObject* Child)
{
    if (auto* attribute = dynamic_cast<TCRVAttribute*>(Child)) {
        KeyChangeList.removeAll(attribute);
        // Every column on the attribute goes, not only the last one.
        for (int i = 0; i < Indexes.Count(); ++i)
            if (auto* index = dynamic_cast<TCRVIndex*>(Indexes.GetItem(i)))
                while (index->IndexOfAttributeID(attribute->ID()) >= 0)
                    index->RemoveAttributeColumn(attribute);
        const QString id = QString::number(attribute->ID());
        PKConstraint->AttributeIDs.removeAll(id);
        for (int i = Constraints.Count() - 1; i >= 0; --i) {
            TCRVConstraint* c = Constraints.GetConstraint(i);
            if (c == nullptr || !c->AttributeIDs.contains(id))
                continue;
            c->AttributeIDs.removeAll(id);
            if (c->ConstraintLevel == clColumn || c->AttributeIDs.isEmpty())
                Constraints.DeleteObject(c);
        }
    }
    if (OnChildDeleted)
        OnChildDeleted(Child);
    DoChange();
}

void TCRVEntity::ChildAdded(TCRVNamedObject* Child)
{
    if (OnChildAdded)
        OnChildAdded(Child);
}

// ---- Children

void TCRVEntity::HookChild(TCRVNamedObject* Child)
{
    Child->OnChange = [this](TCRVObject* Sender) { ChildListChanged(Sender); };
    Child->OnNameChange = [this](TCRVObject* Sender) { ChildNameChanged(Sender); };
}

TCRVDatabaseObject* TCRVEntity::AddChildObject(const TCRVNamedObjectClass& ChildClass, bool WithDefaultName)
{
    std::unique_ptr<TCRVNamedObject> created = CreateObjectOfClass(ChildClass, this);
    auto* child = dynamic_cast<TCRVDatabaseObject*>(created.get());
    TCRVDatabaseObjectsList* list = ListForChildClass(child);
    if (list == nullptr)
        throw ECRVError(u"An entity cannot hold an object of this class."_s);
    const TCRVDatabaseSettings* s = GetDatabaseSettings();
    const auto maxLength = [s](qint32 TCRVDatabaseSettings::*Key) { return s ? s->*Key : 0; };
    child->SetID(list->NewID());
    switch (child->ObjectKind) {
    case okAttribute:
        if (WithDefaultName)
            child->SetName(Attributes.MakeUniqueNameMaxLength(
                u"Attribute_"_s, maxLength(&TCRVDatabaseSettings::maxcolumnnamelength), nullptr, true));
        break;
    case okIndex:
        if (s) {
            auto* index = static_cast<TCRVIndex*>(child);
            const auto first = [](QString& Field, const TCRVCodeList& Codes) {
                if (!Codes.Codes.isEmpty())
                    Field = Codes.Codes.first();
            };
            first(index->IndexSortOption, s->idxordercodes);
            first(index->IndexType, s->idxtypecodes);
            first(index->CaseProp, s->idxcasecodes);
            first(index->Compression, s->idxcompressioncodes);
            first(index->Clustering, s->idxclustering);
        }
        break;
    case okTrigger:
        if (WithDefaultName)
            child->SetName(Triggers.MakeUniqueNameMaxLength(
                u"Trg_"_s + GetName(), maxLength(&TCRVDatabaseSettings::maxtriggernamelength), nullptr,
                true));
        if (auto* trigger = dynamic_cast<TCRVCodeObject*>(child))
            trigger->Code = u"CREATE TRIGGER %triggername%"_s + CRLF;
        break;
    case okConstraint:
        if (WithDefaultName)
            child->SetName(Constraints.MakeUniqueNameMaxLength(
                u"TabCon_"_s, maxLength(&TCRVDatabaseSettings::maxconstraintnamelength), nullptr, true));
        break;
    default:
        break;
    }
    list->Add(std::move(created));
    HookChild(child);
    DoChange();
    ChildAdded(child);
    return child;
}

TCRVConstraint* TCRVEntity::AddConstraintOfType(quint8 Type, quint8 Level)
{
    auto* constraint = static_cast<TCRVConstraint*>(AddChildObject(ClassOf<TCRVConstraint>(), true));
    constraint->ConstraintType = Type;
    constraint->ConstraintLevel = Level;
    return constraint;
}

TCRVDatabaseObjectsList* TCRVEntity::ListForChildClass(const TCRVNamedObject* Child)
{
    const auto* child = dynamic_cast<const TCRVDatabaseObject*>(Child);
    switch (child ? child->ObjectKind : TCRVObjectKind(okNone)) {
    case okAttribute:
        return &Attributes;
    case okTrigger:
        return &Triggers;
    case okIndex:
        return &Indexes;
    case okConstraint:
        return &Constraints;
    default:
        return nullptr;
    }
}

TCRVAttribute* TCRVEntity::GetAttribute(int Index) const
{
    return dynamic_cast<TCRVAttribute*>(Attributes.GetItem(Index));
}

TCRVIndex* TCRVEntity::GetIndex(int Index) const
{
    return dynamic_cast<TCRVIndex*>(Indexes.GetItem(Index));
}

TCRVCodeObject* TCRVEntity::GetTrigger(int Index) const
{
    return dynamic_cast<TCRVCodeObject*>(Triggers.GetItem(Index));
}

TCRVConstraint* TCRVEntity::GetConstraint(int Index) const
{
    return Constraints.GetConstraint(Index);
}

TCRVAttribute* TCRVEntity::CopyAttribute(const TCRVAttribute* Attribute)
{
    const QString element = Attribute->WriteXML();
    auto* copy = static_cast<TCRVAttribute*>(AddChildObject(ClassOf<TCRVAttribute>(), true));
    const qint32 id = copy->ID();
    copy->ReadXML(element);
    copy->SetName(Attributes.MakeUniqueName(copy->GetName(), true, copy));
    copy->SetID(id);
    copy->PackageName.clear();
    copy->PackageItem = -1;
    DoChange();
    return copy;
}

void TCRVEntity::CollectPackageAttributes(const QString& PackageName, QList<TCRVAttribute*>& List) const
{
    for (int i = 0; i < Attributes.Count(); ++i)
        if (TCRVAttribute* a = GetAttribute(i); a && a->PackageName == PackageName)
            List.append(a);
}

QString TCRVEntity::GetPackageAttributeNames(const QString& PackageName) const
{
    QList<TCRVAttribute*> attributes;
    CollectPackageAttributes(PackageName, attributes);
    QStringList names;
    for (const TCRVAttribute* a : attributes)
        names.append(a->GetName());
    return names.join(u", "_s);
}

bool TCRVEntity::HasAutonumberAttribute() const
{
    for (int i = 0; i < Attributes.Count(); ++i)
        if (const TCRVAttribute* a = GetAttribute(i);
            a && (a->DataType->AutoNumber || a->DataType->GetTypeGroup() == dtgAutonumber))
            return true;
    return false;
}

// ---- Primary key

void TCRVEntity::GetPrimaryKeyAttributes(QList<TCRVAttribute*>& List)
{
    PKConstraint->GetAttributeIDs().GetAttributes(List);
}

void TCRVEntity::AddToPrimaryKey(TCRVAttribute* Attribute)
{
    const QString id = QString::number(Attribute->ID());
    if (PKConstraint->AttributeIDs.contains(id))
        return;
    PKConstraint->AttributeIDs.append(id);
    SortPrimaryKeyAttributeIDs();
    if (Editing && !KeyChangeList.contains(Attribute))
        KeyChangeList.append(Attribute);
}

void TCRVEntity::RemoveFromPrimaryKey(TCRVAttribute* Attribute)
{
    const QString id = QString::number(Attribute->ID());
    if (!PKConstraint->AttributeIDs.contains(id))
        return;
    PKConstraint->AttributeIDs.removeAll(id);
    if (Editing && !KeyChangeList.contains(Attribute))
        KeyChangeList.append(Attribute);
}

void TCRVEntity::SortPrimaryKeyAttributeIDs()
{
    TCRVAttributeIDs& key = PKConstraint->AttributeIDs;
    QStringList sorted;
    for (int i = 0; i < Attributes.Count(); ++i) {
        const QString id = QString::number(Attributes.GetItem(i)->ID());
        if (key.contains(id) && !sorted.contains(id))
            sorted.append(id);
    }
    static_cast<QStringList&>(key) = sorted;
}

bool TCRVEntity::PrimaryKeyAttributesOnTop()
{
    QList<TCRVAttribute*> key;
    GetPrimaryKeyAttributes(key);
    for (int i = 0; i < key.size(); ++i)
        if (i >= Attributes.Count() || key[i] == nullptr || key[i] != Attributes.GetItem(i))
            return false;
    return true;
}

bool TCRVEntity::SortAttributesByKeyKind(const QString& OrderCode)
{
    const int n = Attributes.Count();
    // The key-kind bonus decides; the position only orders attributes of equal bonus, so a
    // late key attribute still comes before an early NOT NULL one.
    const qint64 bonusSteps[3] = {2 * qint64(n) + 4, 2 * qint64(n) + 2, 2 * qint64(n) + 1};
    QList<qint64> weights;
    weights.reserve(n);
    for (int i = 0; i < n; ++i) {
        const TCRVAttribute* a = GetAttribute(i);
        qint64 bonus = 0;
        for (int k = 0; k < 3 && k < OrderCode.size(); ++k) {
            const QChar c = OrderCode[k].toUpper();
            if ((c == u'P' && a && a->IsPrimaryKey()) || (c == u'R' && a && a->IsNotNull()))
                bonus += bonusSteps[k];
        }
        weights.append(bonus * (qint64(n) + 1) + (n - i));
    }
    bool exchanged = false;
    for (int i = 0; i < n; ++i) {
        int best = i;
        for (int j = i + 1; j < n; ++j)
            if (weights[j] >= weights[best])
                best = j;
        if (best != i) {
            Attributes.Move(best, i);
            weights.move(best, i);
            exchanged = true;
        }
    }
    DoChange();
    return exchanged;
}

// ---- Editing

void TCRVEntity::SetEditing(bool On)
{
    if (On == Editing)
        return;
    Editing = On;
    if (On)
        KeyChangeList.clear();
}

QString TCRVEntity::ChildrenImage() const
{
    QString image;
    if (!PKConstraint->AttributeIDs.isEmpty())
        image += PKConstraint->WriteXMLElement(u"PKCON"_s);
    const std::pair<const TCRVDatabaseObjectsList*, QString> lists[] = {{&Attributes, u"ATTRIBUTES"_s},
                                                                        {&Indexes, u"INDEXES"_s},
                                                                        {&Triggers, u"TRIGGERS"_s},
                                                                        {&Constraints, u"CONSTRAINTS"_s}};
    for (const auto& [list, tag] : lists) {
        QString content;
        for (int i = 0; i < list->Count(); ++i)
            content += list->GetItem(i)->WriteXMLElement(QString());
        image += MakeXMLBlock(tag, content);
    }
    return image;
}

void TCRVEntity::SaveChildrenState()
{
    SavedState = ChildrenImage();
    SavedLastIDs[0] = Constraints.LastID;
    SavedLastIDs[1] = Attributes.LastID;
    SavedLastIDs[2] = Triggers.LastID;
    SavedLastIDs[3] = Indexes.LastID;
}

void TCRVEntity::DeleteChildrenForReload()
{
    while (Attributes.Count() > 0)
        Attributes.DeleteObject(Attributes.GetItem(Attributes.Count() - 1));
    KeyChangeList.clear();
    while (Indexes.Count() > 0)
        Indexes.DeleteObject(Indexes.GetItem(Indexes.Count() - 1));
    while (Triggers.Count() > 0)
        Triggers.DeleteObject(Triggers.GetItem(Triggers.Count() - 1));
    FreeChildren(Constraints);
}

void TCRVEntity::RestoreChildrenState()
{
    if (ChildrenImage() != SavedState) {
        DeleteChildrenForReload();
        ReadChildrenXML(SavedState, false);
        Constraints.LastID = SavedLastIDs[0];
        Attributes.LastID = SavedLastIDs[1];
        Triggers.LastID = SavedLastIDs[2];
        Indexes.LastID = SavedLastIDs[3];
        PKConstraint->ReadXML(TCRVOwnXMLElements(SavedState).Raw(u"PKCON"_s, QString()));
        PKConstraint->ConstraintLevel = clTable;
        PKConstraint->ConstraintType = ctPrimaryKey;
        KeyChangeList.clear();
        DoChange();
    }
    SavedState.clear();
}

// ---- Texts

void TCRVEntity::SetAbbreviation(const QString& Text)
{
    if (Text == Abbreviation)
        return;
    Abbreviation = Text;
    DoNameChange();
}

QString TCRVEntity::GetDelimitedColumnList(const QString& Prefix) const
{
    const TCRVDatabaseSettings* s = GetDatabaseSettings();
    const QString b = s ? s->DELIMITERDMLBEGIN : QString();
    const QString e = s ? s->DELIMITERDMLEND : QString();
    QString list;
    for (int i = 0; i < Attributes.Count(); ++i)
        list += CRLF + Prefix + b + Attributes.GetItem(i)->GetName() + e + u',';
    list.chop(list.isEmpty() ? 0 : 1);
    return list;
}

QString TCRVEntity::GetDMLStatementText(int Kind) const
{
    const TCRVDatabaseSettings* s = GetDatabaseSettings();
    const QString b = s ? s->DELIMITERDMLBEGIN : QString();
    const QString e = s ? s->DELIMITERDMLEND : QString();
    const QString table = b + GetPlainName() + e;
    const QString indent = u"    "_s;
    switch (Kind) {
    case 0:
        return u"SELECT"_s + GetDelimitedColumnList(indent) + CRLF + u"FROM "_s + table;
    case 1:
        return u"INSERT INTO "_s + table + CRLF + u'(' + GetDelimitedColumnList(indent) + CRLF + u')' +
               u"VALUES"_s + CRLF + u'(' + GetDelimitedColumnList(indent + u':') + CRLF + u')';
    case 2: {
        QString text = u"UPDATE "_s + table + CRLF + u"SET"_s;
        QString assignments;
        for (int i = 0; i < Attributes.Count(); ++i) {
            const QString column = b + Attributes.GetItem(i)->GetName() + e;
            assignments += CRLF + indent + column + u" = :"_s + column + u',';
        }
        assignments.chop(assignments.isEmpty() ? 0 : 1);
        return text + assignments + CRLF + u"WHERE <condition>"_s;
    }
    default:
        return QString();
    }
}

// ---- Persistence and copying

QString TCRVEntity::WriteXML() const
{
    QString t = TCRVObjectWithConnections::WriteXML();
    AddXMLElementIfNotEmpty(t, u"ABBR"_s, Abbreviation);
    for (const EntityText& text : EntityTexts)
        AddXMLElementIfNotEmpty(t, text.Tag, this->*text.Field);
    t += MakeXMLElement(u"ATTRLASTID"_s, QString::number(Attributes.LastID));
    t += MakeXMLElement(u"IDXLASTID"_s, QString::number(Indexes.LastID));
    t += MakeXMLElement(u"TRGLASTID"_s, QString::number(Triggers.LastID));
    t += MakeXMLElement(u"CONLASTID"_s, QString::number(Constraints.LastID));
    if (!PKConstraint->AttributeIDs.isEmpty())
        t += PKConstraint->WriteXMLElement(u"PKCON"_s);
    const std::pair<const TCRVDatabaseObjectsList*, QString> lists[] = {{&Attributes, u"ATTRIBUTES"_s},
                                                                        {&Indexes, u"INDEXES"_s},
                                                                        {&Triggers, u"TRIGGERS"_s},
                                                                        {&Constraints, u"CONSTRAINTS"_s}};
    for (const auto& [list, tag] : lists) {
        if (list != &Attributes && list->Count() == 0)
            continue;
        QString content;
        for (int i = 0; i < list->Count(); ++i)
            content += list->GetItem(i)->WriteXMLElement(QString());
        t += MakeXMLBlock(tag, content);
    }
    return t;
}

void TCRVEntity::ReadChildrenXML(const QString& Text, bool KeepNewIDs)
{
    const TCRVOwnXMLElements own(Text);
    const std::pair<TCRVObjectKind, QString> kinds[] = {{okTrigger, u"TRIGGERS"_s},
                                                        {okIndex, u"INDEXES"_s},
                                                        {okAttribute, u"ATTRIBUTES"_s},
                                                        {okTableConstraint, u"CONSTRAINTS"_s}};
    for (const auto& [kind, block] : kinds) {
        const QStringList elements = ChildElements(own, block, ObjectKindXMLTags[kind]);
        if (elements.isEmpty())
            continue;
        const TCRVNamedObjectClass& childClass = ClassOfKind(kind);
        for (const QString& element : elements) {
            // An empty element holds no child; the ones after it still count.
            if (element.isEmpty())
                continue;
            TCRVDatabaseObject* child = AddChildObject(childClass, KeepNewIDs);
            if (child == nullptr)
                continue;
            const qint32 id = child->ID();
            child->ReadXML(element);
            if (KeepNewIDs)
                child->SetID(id);
        }
    }
    SortPrimaryKeyAttributeIDs();
    DoChange();
}

bool TCRVEntity::ReadXML(const QString& Text)
{
    const bool result = TCRVObjectWithConnections::ReadXML(Text);
    for (TCRVNamedObjectsList* list :
         std::initializer_list<TCRVNamedObjectsList*>{&Attributes, &Indexes, &Triggers, &Constraints}) {
        list->LastID = -1;
        FreeChildren(*list);
    }
    KeyChangeList.clear();
    PKConstraint->AttributeIDs.clear();
    const TCRVOwnXMLElements own(Text);
    SetAbbreviation(own.Value(u"ABBR"_s, QString()));
    for (const EntityText& text : EntityTexts)
        this->*text.Field = own.Value(text.Tag, QString());
    PKConstraint->ReadXML(own.Raw(u"PKCON"_s, QString()));
    PKConstraint->ConstraintType = ctPrimaryKey;
    PKConstraint->ConstraintLevel = clTable;
    ReadChildrenXML(Text, false);
    Attributes.LastID = StrToIntStrict(own.Raw(u"ATTRLASTID"_s, u"-1"_s));
    Indexes.LastID = StrToIntStrict(own.Raw(u"IDXLASTID"_s, u"-1"_s));
    Triggers.LastID = StrToIntStrict(own.Raw(u"TRGLASTID"_s, u"-1"_s));
    Constraints.LastID = StrToIntStrict(own.Raw(u"CONLASTID"_s, u"-1"_s));
    for (TCRVNamedObjectsList* list :
         std::initializer_list<TCRVNamedObjectsList*>{&Attributes, &Triggers, &Indexes, &Constraints})
        if (list->LastID == -1)
            list->RecalcLastID();
    return result;
}

void TCRVEntity::LoadFromXML(const QString& Text)
{
    if (Text == WriteXML())
        return;
    DeleteChildrenForReload();
    ReadXML(Text);
    KeyChangeList.clear();
    DoChange();
}

void TCRVEntity::Assign(const TCRVNamedObject& Source, bool)
{
    TCRVObjectWithConnections::Assign(Source, false);
    const auto* s = dynamic_cast<const TCRVEntity*>(&Source);
    if (s == nullptr)
        return;
    SetAbbreviation(s->Abbreviation);
    BeginTableScript = s->BeginTableScript;
    EndTableScript = s->EndTableScript;
    TableOptions = s->TableOptions;
    PKConstraint->Assign(*s->PKConstraint, false);
    Attributes.LastID = s->Attributes.LastID;
    Indexes.LastID = s->Indexes.LastID;
    Triggers.LastID = s->Triggers.LastID;
    Constraints.LastID = s->Constraints.LastID;
    const std::pair<const TCRVDatabaseObjectsList*, TCRVDatabaseObjectsList*> lists[] = {
        {&s->Attributes, &Attributes},
        {&s->Indexes, &Indexes},
        {&s->Triggers, &Triggers},
        {&s->Constraints, &Constraints}};
    for (const auto& [from, to] : lists)
        for (int i = 0; i < from->Count(); ++i) {
            const auto* child = dynamic_cast<const TCRVDatabaseObject*>(from->GetItem(i));
            if (child == nullptr)
                continue;
            std::unique_ptr<TCRVNamedObject> copy = CreateObjectOfClass(child->ClassType(), this);
            copy->Assign(*child, false);
            to->Add(std::move(copy));
        }
}

QString TCRVEntity::GetPropertyValue(const QString& PropertyName) const
{
    QString result = TCRVObjectWithConnections::GetPropertyValue(PropertyName);
    const QString& n = PropertyName;
    if (Is(n, "NumAttributes"_L1))
        result = QString::number(Attributes.Count());
    else if (Is(n, "PKConstraintName"_L1))
        result = PKConstraint->AttributeIDs.isEmpty() ? QString() : PKConstraint->GetName();
    else if (Is(n, "PKAttributes"_L1))
        result = PKConstraint->GetAttributeIDs().GetNamesText();
    else if (Is(n, "PKConstraintOptions"_L1))
        result = PKConstraint->ConstraintOptions;
    for (const EntityText& text : EntityTexts)
        if (Is(n, text.Property))
            result = this->*text.Field;
    return result;
}

void TCRVEntity::SetPropertyValue(const QString& PropertyName, const QString& Text)
{
    TCRVObjectWithConnections::SetPropertyValue(PropertyName, Text);
    const QString& n = PropertyName;
    if (Is(n, "PKConstraintOptions"_L1))
        PKConstraint->ConstraintOptions = Text;
    for (const EntityText& text : EntityTexts)
        if (Is(n, text.Property))
            this->*text.Field = Text;
}

quint8 TCRVEntity::GetPropertySupport(const QString& PropertyName) const
{
    if (Is(PropertyName, "Comment"_L1)) {
        const TCRVDatabaseSettings* s = GetDatabaseSettings();
        return s && s->enabletablecomments ? 0 : 2;
    }
    return TCRVObjectWithConnections::GetPropertySupport(PropertyName);
}

void TCRVEntity::ValidateName(const QString&, const QString&) {}
