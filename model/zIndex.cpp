/*
 * Models an index of an entity together with its ordered list of columns. A column either refers
 * to an attribute by ID or holds an expression text, and names are looked up on demand from column
 * to index to entity, so the owner chain must be in place before a column can be named. The index
 * owns its columns, and its option texts are read, written and edited through one shared table.
 * Database settings supply the permitted codes, against which options are corrected both after
 * loading from XML and when the index is checked.
 */
#include "model/zIndex.h"

#include "foundation/zErrors.h"
#include "foundation/zMiscUtils.h"
#include "foundation/zStringUtils.h"
#include "foundation/zXMLUtils.h"
#include "model/zAttribute.h"
#include "model/zDDLUtils.h"
#include "model/zDatabaseSettings.h"
#include "model/zEntity.h"
#include "model/zNamingUtils.h"

using namespace Qt::StringLiterals;

namespace {

bool Is(const QString& Name, QLatin1StringView Property)
{
    return SameText(Name, Property);
}

// The initialiser runs during static initialisation, so okIndex is tied to TCRVIndex without any
// explicit call.
const bool IndexClassRegistered = [] {
    RegisterObjectKindClass(okIndex, ClassOf<TCRVIndex>());
    return true;
}();

// The option texts of an index: property name, element tag and field.
struct IndexText
{
    QLatin1StringView Property;
    QString Tag;
    QString TCRVIndex::*Field;
};
// GetPropertyValue, SetPropertyValue, AppendXMLContent and ReadXML all loop over this table, so a
// new option text needs just one more row here to be handled by the four of them.
const IndexText IndexTexts[] = {
    {"IndexType"_L1, u"INDEXTYPE"_s, &TCRVIndex::IndexType},
    {"IndexSortOption"_L1, u"INDEXSORTOPTION"_s, &TCRVIndex::IndexSortOption},
    {"CaseProp"_L1, u"CASE"_s, &TCRVIndex::CaseProp},
    {"Compression"_L1, u"COMPRESSION"_s, &TCRVIndex::Compression},
    {"Clustering"_L1, u"CLUSTERING"_s, &TCRVIndex::Clustering},
    {"IndexOptions"_L1, u"IDXOPT"_s, &TCRVIndex::IndexOptions},
};

// A code outside its list becomes the list's first code, or empty for an empty list.
void NormaliseCode(QString& Code, const QStringList& Codes)
{
    // The comparison ignores case and a match keeps its own spelling: with the codes "ASC" and
    // "DESC", "desc" stays "desc" while "UP" becomes "ASC".
    if (!Codes.contains(Code, Qt::CaseInsensitive))
        Code = Codes.isEmpty() ? QString() : Codes.first();
}

} // namespace

// ---- TCRVIndexColumn

TCRVIndexColumn::TCRVIndexColumn(TCRVObject* AOwner) : TCRVDatabaseObject(AOwner) {}

const TCRVNamedObjectClass& TCRVIndexColumn::ClassType() const
{
    return ClassOf<TCRVIndexColumn>();
}

TCRVIndex* TCRVIndexColumn::GetIndex() const
{
    return FastDynamicCast<TCRVIndex>(Owner);
}

// The attribute is looked up by ID on each call and no pointer is kept. The result is null for an
// expression, and also when the column has no index or the index has no entity, so callers have to
// test it.
TCRVAttribute* TCRVIndexColumn::GetAttribute() const
{
    if (IsExpression || AttributeID == -1)
        return nullptr;
    const TCRVIndex* index = GetIndex();
    const TCRVEntity* entity = index ? index->GetEntity() : nullptr;
    return entity ? FastDynamicCast<TCRVAttribute>(entity->Attributes.FindByID(AttributeID)) : nullptr;
}

QString TCRVIndexColumn::GetName() const
{
    if (IsExpression)
        return ColumnExpression;
    const TCRVAttribute* attribute = GetAttribute();
    return attribute ? attribute->GetName() : QString();
}

// An attribute's name comes delimited for use in DDL, but an expression is returned exactly as
// entered, because delimiters would turn it into a single name.
QString TCRVIndexColumn::GetDDLQualifiedName() const
{
    if (IsExpression)
        return ColumnExpression;
    const TCRVAttribute* attribute = GetAttribute();
    return attribute ? attribute->GetDDLDelimitedName() : QString();
}

QString TCRVIndexColumn::GetPropertyValue(const QString& PropertyName) const
{
    QString result = TCRVDatabaseObject::GetPropertyValue(PropertyName);
    if (Is(PropertyName, "indexcolumn"_L1))
        result = GetName();
    else if (Is(PropertyName, "indexcolumnsortoption"_L1))
        result = ColumnSortOption;
    return result;
}

void TCRVIndexColumn::SetPropertyValue(const QString& PropertyName, const QString& Text)
{
    TCRVDatabaseObject::SetPropertyValue(PropertyName, Text);
    if (Is(PropertyName, "indexcolumn"_L1)) {
        // Text is taken as an expression only while no attribute is linked; a column that has an
        // attribute ID ignores it.
        if (AttributeID == -1)
            ColumnExpression = Text;
    } else if (Is(PropertyName, "indexcolumnsortoption"_L1)) {
        ColumnSortOption = Text;
    }
}

quint8 TCRVIndexColumn::GetPropertySupport(const QString& PropertyName) const
{
    if (Is(PropertyName, "indexcolumn"_L1))
        return IsExpression ? 0 : 1;
    return 0;
}

void TCRVIndexColumn::Assign(const TCRVNamedObject& Source, bool)
{
    TCRVDatabaseObject::Assign(Source, false);
    if (const auto* s = dynamic_cast<const TCRVIndexColumn*>(&Source)) {
        // Only the ID is copied, so the copy finds its attribute in the entity of its own index.
        // Between two entities this gives the matching attribute only if their IDs correspond.
        AttributeID = s->AttributeID;
        ColumnExpression = s->ColumnExpression;
        ColumnSortOption = s->ColumnSortOption;
        IsExpression = s->IsExpression;
    }
}

// Elements are left out when they have nothing to say, and ReadXML fills in the same defaults.
// IsExpression is not written, since it follows from a missing IDXCOLATTRID.
void TCRVIndexColumn::AppendXMLContent(QString& t) const
{
    TCRVDatabaseObject::AppendXMLContent(t);
    if (AttributeID != -1)
        AppendXMLElement(t, u"IDXCOLATTRID"_s, AttributeID);
    if (!ColumnSortOption.isEmpty())
        AppendXMLElement(t, u"COLSORTOPT"_s, ColumnSortOption);
    if (!ColumnExpression.isEmpty())
        AppendXMLElement(t, u"IDXCOLEXP"_s, ColumnExpression);
}

QString TCRVIndexColumn::XMLElementTag(const QString&) const
{
    return u"IDXCOL"_s;
}

bool TCRVIndexColumn::ReadXML(const QString& Text)
{
    const bool result = TCRVDatabaseObject::ReadXML(Text);
    const TCRVOwnXMLElements own(Text);
    AttributeID = StrToIntStrict(own.RawView(u"IDXCOLATTRID"_s, u"-1"_s));
    ColumnSortOption = own.Value(u"COLSORTOPT"_s, QString());
    ColumnExpression = own.Value(u"IDXCOLEXP"_s, QString());
    // Derived from the ID just read: IDXCOLATTRID 12 gives an attribute column, while a missing
    // element gives -1 and so an expression column.
    IsExpression = AttributeID == -1;
    return result;
}

// ---- TCRVIndex

const TCRVNamedObjectClass& TCRVIndex::ClassType() const
{
    return ClassOf<TCRVIndex>();
}

TCRVIndex::TCRVIndex(TCRVObject* AOwner) : TCRVDatabaseObject(AOwner)
{
    UsesNameTemplate = true;
    ObjectKind = okIndex;
}

TCRVIndex::~TCRVIndex()
{
    while (!Columns.empty())
        Columns.pop_back();
}

TCRVEntity* TCRVIndex::GetEntity() const
{
    return FastDynamicCast<TCRVEntity>(Owner);
}

QString TCRVIndex::GetNameFromTemplate() const
{
    return ExpandNameTemplate(this, NameTemplate());
}

// An index "ix" owned by "orders" gives "orders.ix"; without a named owner the result still starts
// with the dot, as in ".ix".
QString TCRVIndex::GetQualifiedName() const
{
    const auto* owner = dynamic_cast<const TCRVNamedObject*>(Owner);
    return (owner ? owner->GetName() : QString()) + u'.' + GetName();
}

void TCRVIndex::Assign(const TCRVNamedObject& Source, bool)
{
    TCRVDatabaseObject::Assign(Source, false);
    const auto* s = FastDynamicCast<const TCRVIndex>(&Source);
    if (s == nullptr)
        return;
    while (!Columns.empty())
        Columns.pop_back();
    for (const auto& column : s->Columns) {
        // Each column is copied into a new object whose owner is this index, so the two indexes
        // share no columns and the copies resolve their attributes through this one.
        auto copy = std::make_unique<TCRVIndexColumn>(this);
        copy->Assign(*column, false);
        Columns.push_back(std::move(copy));
    }
    KeyKind = s->KeyKind;
    IndexType = s->IndexType;
    IndexSortOption = s->IndexSortOption;
    CaseProp = s->CaseProp;
    Compression = s->Compression;
    Clustering = s->Clustering;
    IndexOptions = s->IndexOptions;
}

// Repairs as well as reports: unusable columns are deleted and unknown codes replaced. The result
// is true in every case, so findings reach the caller only through Handler.
bool TCRVIndex::CheckObject(bool, const TCRVMessageEvent& Handler)
{
    const TCRVDatabaseSettings* s = GetDatabaseSettings();
    CheckName(GetName(), u"Index name"_s, nullptr, s ? s->maxindexnamelength : -1, Handler, false, false);
    if (s && !s->enableindexexpressions) {
        // Counting down keeps the positions still to be visited valid when a column is deleted.
        for (int i = ColumnCount() - 1; i >= 0; --i) {
            TCRVIndexColumn* column = GetColumn(i);
            if (column->ColumnExpression.isEmpty())
                continue;
            ReportMessage(
                mkError,
                u"Index expressions (\"%1\") not supported. Index expression column will be deleted."_s.arg(
                    column->ColumnExpression),
                Handler);
            // This destroys the column, so the message quoting its expression has to be built
            // first.
            DeleteColumn(column);
        }
    }
    // Tested after the unsupported expressions are gone, so an index that consisted only of those
    // is reported as empty too.
    if (Columns.empty())
        ReportMessage(mkError, u"Index has no columns defined."_s, Handler);
    const TCRVEntity* entity = GetEntity();
    for (int i = ColumnCount() - 1; i >= 0; --i) {
        TCRVIndexColumn* column = GetColumn(i);
        // An ID of -1 marks a column without an attribute, which has nothing to look up. If the
        // index has no entity, no ID can be confirmed and the attribute columns are removed.
        if (column->AttributeID == -1 || (entity && entity->Attributes.FindByID(column->AttributeID)))
            continue;
        ReportMessage(mkError,
                      u"Unknown attribute with id \"%1\" used in index. Attribute removed from index."_s.arg(
                          column->AttributeID),
                      Handler);
        DeleteColumn(column);
    }
    if (s == nullptr)
        return true;
    // An unknown sort option is replaced silently, whereas an unknown index type below is reported
    // first. Empty values are left alone here, unlike in ReadXML.
    if (!IndexSortOption.isEmpty())
        NormaliseCode(IndexSortOption, s->idxordercodes.Codes);
    if (!IndexType.isEmpty() && !s->idxtypecodes.Codes.contains(IndexType, Qt::CaseInsensitive)) {
        ReportMessage(mkError, u"Unknown index type in index."_s, Handler);
        NormaliseCode(IndexType, s->idxtypecodes.Codes);
    }
    return true;
}

QString TCRVIndex::GetPropertyValue(const QString& PropertyName) const
{
    QString result = TCRVDatabaseObject::GetPropertyValue(PropertyName);
    const QString& n = PropertyName;
    if (Is(n, "IndexName"_L1))
        result = GetName();
    else if (Is(n, "NameTemplate"_L1))
        result = NameTemplate();
    else if (Is(n, "IndexColumns"_L1))
        result = GetColumnsText(QString(), QString());
    for (const IndexText& text : IndexTexts)
        if (Is(n, text.Property))
            result = this->*text.Field;
    return result;
}

void TCRVIndex::SetPropertyValue(const QString& PropertyName, const QString& Text)
{
    TCRVDatabaseObject::SetPropertyValue(PropertyName, Text);
    const QString& n = PropertyName;
    for (const IndexText& text : IndexTexts)
        if (Is(n, text.Property))
            this->*text.Field = Text;
    if (Is(n, "NameTemplate"_L1))
        SetNameTemplate(Text);
}

quint8 TCRVIndex::GetPropertySupport(const QString& PropertyName) const
{
    const quint8 inherited = TCRVDatabaseObject::GetPropertySupport(PropertyName);
    const QString& n = PropertyName;
    if (Is(n, "IndexName"_L1))
        return 1;
    // These three options depend on the target: without settings, or with an empty code list for
    // the option, the answer is 2 whatever the base class says.
    const TCRVDatabaseSettings* s = GetDatabaseSettings();
    if (Is(n, "CaseProp"_L1))
        return s && !s->idxcasecodes.Codes.isEmpty() ? inherited : 2;
    if (Is(n, "Compression"_L1))
        return s && !s->idxcompressioncodes.Codes.isEmpty() ? inherited : 2;
    if (Is(n, "Clustering"_L1))
        return s && !s->idxclustering.Codes.isEmpty() ? inherited : 2;
    return inherited;
}

void TCRVIndex::ValidateName(const QString& PropertyName, const QString& Text)
{
    if (!Is(PropertyName, "ObjectName"_L1))
        return;
    const TCRVDatabaseSettings* s = GetDatabaseSettings();
    const TCRVEntity* entity = GetEntity();
    // Unlike CheckObject, this passes the entity's other indexes along with the name, and an empty
    // handler. A length of -1 stands in when there are no settings.
    CheckName(Text, u"Index name"_s, entity ? &entity->Indexes : nullptr, s ? s->maxindexnamelength : -1,
              TCRVMessageEvent(), false, false);
}

// Expression is used only when Attribute is null. The returned pointer remains owned by Columns;
// it survives later additions, because the list holds pointers, but not the column's deletion.
TCRVIndexColumn* TCRVIndex::AddColumn(const TCRVAttribute* Attribute, const QString& Expression)
{
    auto column = std::make_unique<TCRVIndexColumn>(this);
    if (Attribute) {
        column->AttributeID = Attribute->ID();
    } else {
        column->AttributeID = -1;
        column->IsExpression = true;
        column->ColumnExpression = Expression;
    }
    Columns.push_back(std::move(column));
    return Columns.back().get();
}

void TCRVIndex::DeleteColumn(TCRVIndexColumn* Column)
{
    for (auto it = Columns.begin(); it != Columns.end(); ++it)
        if (it->get() == Column) {
            Columns.erase(it);
            // The erase invalidates the iterator, so the loop must end here. A column that is not
            // in the list changes nothing.
            return;
        }
}

// Searches from the end and removes one column at most: with the attribute IDs 3, 5, 3, removing
// attribute 3 leaves 3, 5.
void TCRVIndex::RemoveAttributeColumn(const TCRVAttribute* Attribute)
{
    for (int i = ColumnCount() - 1; i >= 0; --i)
        if (GetColumn(i)->AttributeID == Attribute->ID()) {
            Columns.erase(Columns.begin() + i);
            return;
        }
}

// Returns the first match counted from 0. Since expression columns carry -1, asking for -1 finds
// the first of them.
int TCRVIndex::IndexOfAttributeID(qint32 ID) const
{
    for (int i = 0; i < ColumnCount(); ++i)
        if (GetColumn(i)->AttributeID == ID)
            return i;
    return -1;
}

bool TCRVIndex::HasExpressionColumn() const
{
    for (const auto& column : Columns)
        if (column->IsExpression)
            return true;
    return false;
}

// Appends to List without clearing it and skips columns that have no attribute, so positions in
// List need not match positions in Columns.
void TCRVIndex::GetColumnAttributes(QList<TCRVAttribute*>& List) const
{
    for (const auto& column : Columns)
        if (TCRVAttribute* attribute = column->GetAttribute())
            List.append(attribute);
}

// Gives one item per column, empty for IDs below 1, so that count and order match Columns.
// MatchesPrimaryKey relies on this: an expression column still takes up a place in the comparison.
void TCRVIndex::GetColumnAttributeIDs(QStringList& IDs) const
{
    IDs.clear();
    for (const auto& column : Columns)
        IDs.append(column->AttributeID < 1 ? QString() : QString::number(column->AttributeID));
}

bool TCRVIndex::MatchesPrimaryKey() const
{
    const TCRVEntity* entity = GetEntity();
    if (entity == nullptr)
        return false;
    QStringList ids;
    GetColumnAttributeIDs(ids);
    return entity->PKConstraint->AttributeIDs.SameAs(ids);
}

// With "[" and "]", a column id sorted "DESC" followed by a column name without an option gives
// "[id] DESC, [name]". Expressions get the delimiters too.
QString TCRVIndex::GetColumnsText(const QString& BeginDelimiter, const QString& EndDelimiter) const
{
    QStringList pieces;
    for (const auto& column : Columns) {
        QString piece = BeginDelimiter + column->GetName() + EndDelimiter;
        if (!column->ColumnSortOption.isEmpty())
            piece += u' ' + column->ColumnSortOption;
        pieces.append(piece);
    }
    return pieces.join(u", "_s);
}

QString TCRVIndex::GetCreateIndexScript()
{
    // ScriptState is saved and put back around the template filling, so producing the script
    // leaves it as it was.
    const quint8 state = ScriptState;
    TCRVTemplateFiller filler;
    filler.DatabaseSettings = GetDatabaseSettings();
    const QString text = filler.FillIndexTemplate(
        this, filler.DatabaseSettings ? filler.DatabaseSettings->SQLCreateIndex : QString());
    ScriptState = state;
    return text;
}

void TCRVIndex::AppendXMLContent(QString& t) const
{
    TCRVDatabaseObject::AppendXMLContent(t);
    for (const IndexText& text : IndexTexts)
        AddXMLElementIfNotEmpty(t, text.Tag, this->*text.Field);
    AppendXMLElement(t, u"RELID"_s, RelationshipID);
    AppendXMLElement(t, u"AUTOIDXTYPE"_s, AutoIndexType);
    AppendXMLBlockStart(t, u"IDXCOLS"_s);
    for (const auto& column : Columns)
        column->AppendXMLElementTo(t, QString());
    AppendXMLBlockEnd(t, u"IDXCOLS"_s);
}

// Appends to Columns without clearing, so columns already taken from ATTRIBUTEIDS stay in front.
void TCRVIndex::ReadColumnsXML(const QString& XML)
{
    for (const QString& element : TCRVOwnXMLElements(XML).All(u"IDXCOL"_s)) {
        // An empty element ends the reading, and elements after it are not looked at.
        if (element.isEmpty())
            break;
        auto column = std::make_unique<TCRVIndexColumn>(this);
        bool read = false;
        // A column that raises ECRVError or reports failure is dropped by itself, and the
        // remaining columns are still read.
        try {
            read = column->ReadXML(element);
        } catch (const ECRVError&) {
            read = false;
        }
        if (read)
            Columns.push_back(std::move(column));
    }
}

// The order of steps matters: old columns are cleared before new ones arrive, codes are corrected
// once the texts are read, and the index-wide sort option is handed to the columns only after all
// of them exist.
bool TCRVIndex::ReadXML(const QString& Text)
{
    const bool result = TCRVDatabaseObject::ReadXML(Text);
    // Reading an index again must not add its columns twice.
    Columns.clear();
    const TCRVOwnXMLElements own(Text);
    for (const IndexText& text : IndexTexts)
        this->*text.Field = own.Value(text.Tag, QString());
    RelationshipID = StrToIntStrict(own.RawView(u"RELID"_s, u"0"_s));
    // Narrowed to eight bits, so values from 0 to 255 are kept unchanged.
    AutoIndexType = quint8(StrToIntStrict(own.RawView(u"AUTOIDXTYPE"_s, u"0"_s)));
    // Files from before index templates carry the name only.
    if (NameTemplate().isEmpty())
        SetNameTemplate(Name());
    // ATTRIBUTEIDS holds bare attribute IDs, each of which becomes a column with no sort option
    // read for it. AppendXMLContent writes IDXCOLS instead.
    if (own.Contains(u"ATTRIBUTEIDS"_s)) {
        TCRVAttributeIDs ids;
        ids.ReadFromXML(own.Raw(u"ATTRIBUTEIDS"_s, QString()));
        for (const QString& id : ids) {
            auto column = std::make_unique<TCRVIndexColumn>(this);
            column->AttributeID = StrToIntStrict(id);
            Columns.push_back(std::move(column));
        }
    }
    const TCRVDatabaseSettings* s = GetDatabaseSettings();
    if (s) {
        // Unlike NormaliseCode, this also fills an empty code and leaves the code untouched when
        // the list is empty. With "BTREE" and "HASH", both "" and "GIN" become "BTREE", while
        // "hash" stays.
        const auto normalise = [](QString& Code, const TCRVCodeList& List) {
            if (!List.Codes.isEmpty() && (Code.isEmpty() || !List.Codes.contains(Code, Qt::CaseInsensitive)))
                Code = List.Codes.first();
        };
        normalise(IndexSortOption, s->idxordercodes);
        normalise(IndexType, s->idxtypecodes);
        normalise(CaseProp, s->idxcasecodes);
        normalise(Compression, s->idxcompressioncodes);
        normalise(Clustering, s->idxclustering);
    }
    ReadColumnsXML(own.Raw(u"IDXCOLS"_s, QString()));
    // Where the target has sort codes for single columns, the index-wide option moves down to the
    // columns lacking their own and is then cleared. With "DESC" on the index and "ASC" and "" on
    // its columns, they end up as "ASC" and "DESC". As the option was normalised above, even one
    // missing from the XML can reach the columns as the first code of idxordercodes.
    if (s && !s->idxcolumnordercodes.Codes.isEmpty() && !IndexSortOption.isEmpty()) {
        for (const auto& column : Columns)
            if (column->ColumnSortOption.isEmpty())
                column->ColumnSortOption = IndexSortOption;
        IndexSortOption.clear();
    }
    return result;
}
