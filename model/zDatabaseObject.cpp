#include "model/zDatabaseObject.h"

#include "foundation/zErrors.h"
#include "foundation/zMiscUtils.h"
#include "foundation/zStringUtils.h"
#include "foundation/zXMLUtils.h"
#include "model/zDataDictionary.h"
#include "model/zDatabaseSettings.h"

#include <QSet>

#include <algorithm>
#include <array>

#include <typeinfo>

using namespace Qt::StringLiterals;

namespace {

QString Format1(const QString& Pattern, const QString& A)
{
    return Pattern.arg(A);
}

QString QualifiedName(const QString& Schema, const QString& Name)
{
    return Schema.isEmpty() ? Name : Schema + u'.' + Name;
}

bool IsAscii(const QString& Text)
{
    return std::all_of(Text.begin(), Text.end(), [](QChar C) { return C.unicode() < 0x80; });
}

// Words.contains(Name, Qt::CaseInsensitive). A check asks it for every name of the model: the
// ASCII words are kept in a set, by the list's data, of which a copy is kept so that a change of
// the list detaches it. Other characters are compared as the list compares them.
bool ContainsWord(const QStringList& Words, const QString& Name)
{
    struct TKept
    {
        QStringList Words;
        QSet<QString> Ascii;
        QStringList Other;
    };
    thread_local TKept kept;
    if (kept.Words.constData() != Words.constData() || kept.Words.size() != Words.size()) {
        kept = TKept{Words, {}, {}};
        for (const QString& word : Words) {
            if (IsAscii(word))
                kept.Ascii.insert(AsciiLower(word));
            else
                kept.Other.append(word);
        }
    }
    if (!IsAscii(Name))
        return Words.contains(Name, Qt::CaseInsensitive);
    return kept.Ascii.contains(AsciiLower(Name)) || kept.Other.contains(Name, Qt::CaseInsensitive);
}

} // namespace

// ---- TCRVDatabaseObject

TCRVDatabaseObject::TCRVDatabaseObject(TCRVObject* AOwner) : TCRVNamedObject(AOwner) {}

const TCRVNamedObjectClass& TCRVDatabaseObject::ClassType() const
{
    return ClassOf<TCRVDatabaseObject>();
}

const TCRVNamedObjectClass& TCRVObjectWithConnections::ClassType() const
{
    return ClassOf<TCRVObjectWithConnections>();
}

const TCRVNamedObjectClass& TCRVCodeObject::ClassType() const
{
    return ClassOf<TCRVCodeObject>();
}

QString TCRVDatabaseObject::GetQualifiedNameWithSchema() const
{
    return QualifiedName(NameSchema(), GetName());
}

QString TCRVDatabaseObject::GetDDLQualifiedName() const
{
    const TCRVDatabaseSettings* settings = GetDatabaseSettings();
    return settings ? settings->QuoteDDLName(NameSchema(), GetName())
                    : StripIdentifierQuoteChars(GetQualifiedNameWithSchema());
}

QString TCRVDatabaseObject::GetDDLDelimitedName() const
{
    const TCRVDatabaseSettings* settings = GetDatabaseSettings();
    return settings ? settings->QuoteDDLName(QString(), GetName()) : StripIdentifierQuoteChars(GetName());
}

QString TCRVDatabaseObject::GetPlainName() const
{
    const TCRVDatabaseSettings* settings = GetDatabaseSettings();
    return settings ? settings->StripDDLIdentifierQuotes(GetName()) : StripIdentifierQuoteChars(GetName());
}

namespace {

QString PlainQualifiedName(const TCRVDatabaseSettings* Settings, const QString& Schema, const QString& Name)
{
    const QString name = QualifiedName(Schema, Name);
    return Settings ? Settings->StripDDLIdentifierQuotes(name) : StripIdentifierQuoteChars(name);
}

} // namespace

QString TCRVDatabaseObject::GetPlainQualifiedName() const
{
    return PlainQualifiedName(GetDatabaseSettings(), NameSchema(), GetName());
}

QString TCRVDatabaseObject::GetComparedQualifiedName(QString* Plain) const
{
    const TCRVDatabaseSettings* settings = GetDatabaseSettings();
    // A name from a template is expanded once for both forms.
    const QString objectName = GetName();
    const QString objectSchema = NameSchema();
    const QString plain = TrimControl(PlainQualifiedName(settings, objectSchema, objectName));
    if (Plain)
        *Plain = plain;
    if (!settings || plain.isEmpty())
        return AsciiUpper(plain);
    const int mode = settings->internaltextformat;
    if (mode == ncMixedCase) {
        // Case-blind. A target without delimiters writes names without their quotes; one with
        // them keeps a quote inside a name, so a"b and ab are two names.
        if (settings->DELIMITERDDLBEGIN.isEmpty())
            return AsciiUpper(plain);
        const QString schema = TrimControl(objectSchema);
        const QString name = TrimControl(objectName);
        const QString bare = AsciiUpper(WithoutEnclosingDelimiters(name).toString());
        return schema.isEmpty() ? bare
                                : AsciiUpper(WithoutEnclosingDelimiters(schema).toString()) + u'.' + bare;
    }
    const QString schema = TrimControl(objectSchema);
    const QString name = NameAsCompared(mode, TrimControl(objectName));
    return schema.isEmpty() ? name : NameAsCompared(mode, schema) + u'.' + name;
}

QString TCRVDatabaseObject::GetDMLQualifiedName() const
{
    const TCRVDatabaseSettings* settings = GetDatabaseSettings();
    return settings ? settings->QuoteDMLName(NameSchema(), GetName())
                    : StripIdentifierQuoteChars(GetQualifiedNameWithSchema());
}

QString TCRVDatabaseObject::GetPlainQualifiedNameDML() const
{
    const TCRVDatabaseSettings* settings = GetDatabaseSettings();
    const QString name = GetQualifiedNameWithSchema();
    return settings ? settings->StripDMLIdentifierQuotes(name) : StripIdentifierQuoteChars(name);
}

TCRVDataDictionary* TCRVDatabaseObject::OwningDataDictionary() const
{
    TCRVObject* o = Owner;
    while (TCRVNamedObject* named = o ? o->AsNamedObject() : nullptr)
        o = named->Owner;
    return o ? o->AsDataDictionary() : nullptr;
}

TCRVDatabaseSettings* TCRVDatabaseObject::GetDatabaseSettings() const
{
    const TCRVDataDictionary* dictionary = OwningDataDictionary();
    return dictionary ? dictionary->DatabaseSettings.get() : nullptr;
}

TSLDatatypes* TCRVDatabaseObject::GetDataTypes() const
{
    const TCRVDataDictionary* dictionary = OwningDataDictionary();
    return dictionary ? dictionary->DataTypes.get() : nullptr;
}

void TCRVDatabaseObject::CheckNameSteps(const QString& AName, const QString& Caption,
                                        const std::function<bool()>& IsUnique, int MaxLength,
                                        const TCRVMessageEvent& Handler, bool AllowEmpty)
{
    const bool empty = TrimControl(AName).isEmpty();
    if (empty && AllowEmpty)
        return;
    if (empty)
        ReportMessage(mkError, Format1(u"%1 may not be empty."_s, Caption), Handler);
    if (IsUnique && !IsUnique())
        ReportMessage(mkError, u"%1 \"%2\" is not unique."_s.arg(Caption, AName), Handler);
    if (MaxLength > -1) {
        const qsizetype dot = AName.lastIndexOf(u'.');
        const qsizetype length = dot < 0 ? AName.size() : AName.size() - dot - 1;
        if (length > MaxLength)
            ReportMessage(mkError,
                          u"%1 \"%2\" is too long. Max length is %3."_s.arg(Caption, AName).arg(MaxLength),
                          Handler);
    }
    const TCRVDatabaseSettings* settings = GetDatabaseSettings();
    if (settings && ContainsWord(settings->ReservedWords, AName))
        ReportMessage(mkError, u"%1 \"%2\" contains a reserved word."_s.arg(Caption, AName), Handler);
}

void TCRVDatabaseObject::CheckName(const QString& AName, const QString& Caption,
                                   const TCRVNamedObjectsList* List, int MaxLength,
                                   const TCRVMessageEvent& Handler, bool AllowEmpty, bool SkipUnique)
{
    std::function<bool()> isUnique;
    if (List != nullptr && !SkipUnique)
        isUnique = [&] { return List->IsNameUnique(AName, this); };
    CheckNameSteps(AName, Caption, isUnique, MaxLength, Handler, AllowEmpty);
}

void TCRVDatabaseObject::ValidateObjectName(const QString& AName, const QString& Caption,
                                            const TCRVDatabaseObjectsList* List, int MaxLength,
                                            const TCRVMessageEvent& Handler, bool AllowEmpty, bool SkipUnique)
{
    std::function<bool()> isUnique;
    if (List != nullptr && !SkipUnique)
        isUnique = [&] { return List->IsQualifiedNameUnique(AName, this); };
    CheckNameSteps(AName, Caption, isUnique, MaxLength, Handler, AllowEmpty);
}

QString TCRVDatabaseObject::GetPropertyValue(const QString& PropertyName) const
{
    QString result = TCRVNamedObject::GetPropertyValue(PropertyName);
    if (SameText(PropertyName, u"OwnerName"_s)) {
        const auto* owner = dynamic_cast<const TCRVDatabaseObject*>(Owner);
        result = owner ? owner->GetName() : QString();
    } else if (SameText(PropertyName, u"SchemaName"_s)) {
        result = Schema;
    } else if (SameText(PropertyName, u"Comment"_s)) {
        result = Comment;
    } else if (SameText(PropertyName, u"Note"_s)) {
        result = Note;
    } else if (SameText(PropertyName, u"Pos"_s)) {
        const auto* list = AsModelList(Owner);
        result = QString::number(list ? list->IndexOf(this) : 0);
    } else if (SameText(PropertyName, u"PhysObjectDesc"_s)) {
        result = ObjectKind < ObjectKindCount ? QString(ObjectKindLowerNames[ObjectKind]) : QString();
    } else if (SameText(PropertyName, u"GetNonQuotedQualifiedName"_s)) {
        result = GetPlainQualifiedName();
    }
    return result;
}

void TCRVDatabaseObject::SetPropertyValue(const QString& PropertyName, const QString& Text)
{
    TCRVNamedObject::SetPropertyValue(PropertyName, Text);
    if (SameText(PropertyName, u"SchemaName"_s)) {
        Schema = Text;
    } else if (SameText(PropertyName, u"Comment"_s)) {
        Comment = Text;
    } else if (SameText(PropertyName, u"Note"_s)) {
        Note = Text;
    } else if (SameText(PropertyName, u"Pos"_s)) {
        if (auto* list = AsModelList(Owner)) {
            const qint32 wanted = StrToIntStrict(Text);
            const int from = list->IndexOf(this);
            if (from >= 0 && list->Count() > 0)
                list->Move(from, qBound(0, wanted, list->Count() - 1));
        }
    }
}

quint8 TCRVDatabaseObject::GetPropertySupport(const QString& PropertyName) const
{
    if (SameText(PropertyName, u"SchemaName"_s)) {
        const TCRVDatabaseSettings* settings = GetDatabaseSettings();
        return settings && settings->enableschemas ? 0 : 2;
    }
    return TCRVNamedObject::GetPropertySupport(PropertyName);
}

void TCRVDatabaseObject::Assign(const TCRVNamedObject& Source, bool)
{
    TCRVNamedObject::Assign(Source, false);
    const auto* source = dynamic_cast<const TCRVDatabaseObject*>(&Source);
    if (source == nullptr)
        return;
    Schema = source->Schema;
    ObjectKind = source->ObjectKind;
    ScriptState = source->ScriptState;
    CompareChanged = source->CompareChanged;
    CompareNew = source->CompareNew;
    CompareMissing = source->CompareMissing;
    PositionChanged = source->PositionChanged;
    InsertedBeforeExisting = source->InsertedBeforeExisting;
    Comment = source->Comment;
    CommentState = source->CommentState;
    Note = source->Note;
    DateModified = source->DateModified;
}

bool TCRVDatabaseObject::CheckObject(bool Flag, const TCRVMessageEvent& Handler)
{
    const bool result = TCRVNamedObject::CheckObject(Flag, Handler);
    const TCRVDatabaseSettings* settings = GetDatabaseSettings();
    if (settings && ContainsWord(settings->ReservedWords, GetName()))
        ReportMessage(mkWarning, Format1(u"Name \"%1\" contains a reserved word."_s, GetName()), Handler);
    return result;
}

QString TCRVDatabaseObject::XMLElementTag(const QString& Tag) const
{
    if (!Tag.isEmpty() || ObjectKind >= ObjectKindCount)
        return Tag;
    // Made once: every object written or read asks for its tag.
    static const std::array<QString, ObjectKindCount> tags = [] {
        std::array<QString, ObjectKindCount> made;
        for (size_t kind = 0; kind < made.size(); ++kind)
            made[kind] = ObjectKindXMLTags[kind];
        return made;
    }();
    return tags[ObjectKind];
}

void TCRVDatabaseObject::AppendXMLContent(QString& text) const
{
    TCRVNamedObject::AppendXMLContent(text);
    AppendXMLElement(text, u"SCHEMA"_s, Schema.Get());
    AppendXMLElement(text, u"DESC"_s, Comment.Get());
    AppendXMLElement(text, u"NOTE"_s, Note.Get());
    if (!DateModified.isEmpty())
        AppendXMLElement(text, u"DATEMOD"_s, DateModified.Get());
}

bool TCRVDatabaseObject::ReadXML(const QString& Text)
{
    const bool result = TCRVNamedObject::ReadXML(Text);
    const TCRVOwnXMLElements own(Text);
    Schema = own.Value(u"SCHEMA"_s, QString());
    Comment = own.Value(u"DESC"_s, QString());
    Note = own.Value(u"NOTE"_s, QString());
    DateModified = own.Value(u"DATEMOD"_s, QString());
    return result;
}

// ---- TCRVCodeObject

QString TCRVCodeObject::GetCode() const
{
    return Code;
}

QString TCRVCodeObject::GetPropertyValue(const QString& PropertyName) const
{
    QString result = TCRVDatabaseObject::GetPropertyValue(PropertyName);
    if (SameText(PropertyName, u"Code"_s))
        result = GetCode();
    return result;
}

void TCRVCodeObject::SetPropertyValue(const QString& PropertyName, const QString& Text)
{
    TCRVDatabaseObject::SetPropertyValue(PropertyName, Text);
    if (SameText(PropertyName, u"Code"_s))
        Code = Text;
}

quint8 TCRVCodeObject::GetPropertySupport(const QString& PropertyName) const
{
    if (SameText(PropertyName, u"Comment"_s))
        return 2;
    return TCRVDatabaseObject::GetPropertySupport(PropertyName);
}

void TCRVCodeObject::Assign(const TCRVNamedObject& Source, bool CopyControls)
{
    TCRVDatabaseObject::Assign(Source, CopyControls);
    if (const auto* source = dynamic_cast<const TCRVCodeObject*>(&Source))
        Code = source->GetCode();
}

void TCRVCodeObject::AppendXMLContent(QString& text) const
{
    TCRVDatabaseObject::AppendXMLContent(text);
    AppendXMLElement(text, u"CODE"_s, GetCode());
}

bool TCRVCodeObject::ReadXML(const QString& Text)
{
    const bool result = TCRVDatabaseObject::ReadXML(Text);
    QString code = TCRVOwnXMLElements(Text).Value(u"CODE"_s, QString());
    code.replace(u"\r\n"_s, u"\n"_s);
    code.replace(u'\r', u'\n');
    code.replace(u"\n"_s, CRLF);
    Code = code;
    return result;
}

// ---- TCRVDatabaseObjectsList

TCRVDatabaseObject* TCRVDatabaseObjectsList::GetDatabaseObject(int Index) const
{
    return dynamic_cast<TCRVDatabaseObject*>(GetItem(Index));
}

TCRVDatabaseObject* TCRVDatabaseObjectsList::FindByQualifiedName(const QString& Text) const
{
    const QString wanted = AsciiUpper(StripIdentifierQuoteChars(Text));
    for (int i = 0; i < Count(); ++i)
        if (TCRVDatabaseObject* o = GetDatabaseObject(i);
            o && AsciiUpper(o->GetPlainQualifiedName()) == wanted)
            return o;
    return nullptr;
}

bool TCRVDatabaseObjectsList::IsQualifiedNameUnique(const QString& Text, const TCRVNamedObject* Ignore) const
{
    for (int i = 0; i < Count(); ++i) {
        const TCRVDatabaseObject* o = GetDatabaseObject(i);
        if (o && o != Ignore && SameText(o->GetPlainQualifiedName(), Text))
            return false;
    }
    return true;
}

TCRVDatabaseObject* TCRVDatabaseObjectsList::FindByKindAndName(TCRVObjectKind Kind, const QString& Text) const
{
    for (int i = 0; i < Count(); ++i)
        if (TCRVDatabaseObject* o = GetDatabaseObject(i);
            o && o->ObjectKind == Kind && SameText(o->GetName(), Text))
            return o;
    return nullptr;
}

void TCRVDatabaseObjectsList::CollectOfKind(TCRVObjectKind Kind, QList<TCRVDatabaseObject*>& Target) const
{
    for (int i = 0; i < Count(); ++i)
        if (TCRVDatabaseObject* o = GetDatabaseObject(i); o && o->ObjectKind == Kind)
            Target.append(o);
}

void TCRVDatabaseObjectsList::AddNamesOfKindTo(TCRVObjectKind Kind, QStringList& Strings) const
{
    for (int i = 0; i < Count(); ++i)
        if (TCRVDatabaseObject* o = GetDatabaseObject(i); o && o->ObjectKind == Kind)
            Strings.append(o->GetName());
}

void TCRVDatabaseObjectsList::CollectBySchema(const QString& Text, QList<TCRVDatabaseObject*>& Target) const
{
    for (int i = 0; i < Count(); ++i)
        if (TCRVDatabaseObject* o = GetDatabaseObject(i); o && o->Schema == Text)
            Target.append(o);
}

void TCRVDatabaseObjectsList::CollectDuplicateNames(QList<TCRVNamedObject*>& Target) const
{
    // Folded name -> the object that brought the name in first.
    QHash<QString, TCRVNamedObject*> seen;
    for (int i = 0; i < Count(); ++i) {
        TCRVNamedObject* o = GetItem(i);
        const QString key = AsciiUpper(o->GetName());
        const auto it = seen.constFind(key);
        if (it == seen.constEnd()) {
            seen.insert(key, o);
            continue;
        }
        Target.append(o);
        if (!Target.contains(it.value()))
            Target.append(it.value());
    }
}

void TCRVDatabaseObjectsList::AddNamesWithSchemaTo(QStringList& Strings) const
{
    QHash<QString, int> counts;
    for (int i = 0; i < Count(); ++i)
        ++counts[AsciiUpper(GetItem(i)->GetName())];
    for (int i = 0; i < Count(); ++i) {
        const TCRVNamedObject* o = GetItem(i);
        const QString name = o->GetName();
        const auto* db = dynamic_cast<const TCRVDatabaseObject*>(o);
        if (counts.value(AsciiUpper(name)) > 1 && db && !db->Schema.isEmpty())
            Strings.append(name + u" ("_s + db->Schema + u')');
        else
            Strings.append(name);
    }
}

QString TCRVDatabaseObjectsList::GetSortKey(const TCRVNamedObject* Item)
{
    if (const auto* db = dynamic_cast<const TCRVDatabaseObject*>(Item))
        return AsciiUpper(db->GetPlainQualifiedName());
    return AsciiUpper(Item->GetName());
}

void TCRVDatabaseObjectsList::SortByQualifiedName()
{
    QStringList keys;
    keys.reserve(Count());
    for (int i = 0; i < Count(); ++i)
        keys.append(GetSortKey(GetItem(i)));
    for (int i = 0; i < Count(); ++i) {
        int candidate = i;
        for (int j = i + 1; j < Count(); ++j)
            if (keys[j].compare(keys[candidate]) <= 0)
                candidate = j;
        if (candidate != i) {
            Exchange(i, candidate);
            keys.swapItemsAt(i, candidate);
        }
    }
}

void TCRVDatabaseObjectsList::CheckQualifiedNamesUnique(const QString& Caption,
                                                        const TCRVMessageEvent& Handler) const
{
    QHash<QString, TCRVDatabaseObject*> firstOfName;
    QSet<TCRVDatabaseObject*> reported;
    for (int i = 0; i < Count(); ++i) {
        TCRVDatabaseObject* o = GetDatabaseObject(i);
        if (o == nullptr)
            continue;
        QString name;
        const QString key = o->GetComparedQualifiedName(&name);
        if (key.isEmpty())
            continue;
        const auto it = firstOfName.constFind(key);
        if (it == firstOfName.constEnd()) {
            firstOfName.insert(key, o);
            continue;
        }
        const QString text = u"%1 \"%2\" is not unique."_s.arg(Caption, name);
        if (!reported.contains(it.value())) {
            it.value()->ReportMessage(mkError, text, Handler);
            reported.insert(it.value());
        }
        o->ReportMessage(mkError, text, Handler);
        reported.insert(o);
    }
}

TCRVNamedObject* TCRVDatabaseObjectsList::FindMatchingObject(const TCRVNamedObject* Item) const
{
    if (Item == nullptr)
        return nullptr;
    for (int i = 0; i < Count(); ++i) {
        TCRVNamedObject* o = GetItem(i);
        if (o->ID() == Item->ID() && typeid(*o) == typeid(*Item))
            return o;
    }
    return nullptr;
}

void AddXMLElementIfNotEmpty(QString& XML, const QString& Tag, const QString& Value)
{
    if (!Value.isEmpty())
        AppendXMLElement(XML, Tag, Value);
}
