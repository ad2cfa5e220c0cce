/*
 * Keeps the catalogue of properties that report tables can show and the user's choice among them.
 * Fixed rows supply captions, keys and widths per property table, while a second catalogue ties
 * each report list to an object kind, an XML tag and its default keys. InitPropertyCaptions loads
 * these into the object and has to run before ResetSelectedProperties, which copies the loaded
 * defaults into the selection. WriteXML and ReadXML carry the selection and the chosen object
 * names to and from text. Captions and key lists can also be cut down to what a target database
 * supports, with WithTarget loading the target's definitions and IsPropertyUnsupported judging
 * each key.
 */
#include "reports/zReportLists.h"

#include "foundation/zStringUtils.h"
#include "foundation/zXMLUtils.h"
#include "model/zDatabaseSettings.h"
#include "model/zDefinitionFiles.h"
#include "model/zSLDatatypes.h"

#include <QFileInfo>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// One property of a property table. The key is what selections, defaults and the XML store; the
// caption is only its display text.
struct Row
{
    const char* Caption; // nullptr: a width row without caption
    const char* Key;
    int Width;
};

// Returns the fixed rows of one property table. The rows are function-local statics, built on the
// first call, so the returned reference stays valid until the program ends.
const std::vector<Row>& RowsOf(int Table)
{
    static const std::vector<Row> tables = {
        {"Name", "objectname", 3000},          {"Number of columns", "numattributes", 1000},
        {"Primary key constraint name", "pkconstraintname", 2500},
        {"Primary key columns", "pkattributes", 3000}, {"Schema name", "schemaname", 2000},
        {"Comment", "comment", 4000},           {"Note", "note", 4000},
        {"To do", "todo", 4000},                {"Table options", "tableoptions", 2000}};
    static const std::vector<Row> columns = {
        {"Column name", "objectname", 2000},    {"Table", "ownername", 2000},
        {"Comment", "comment", 4000},           {"Note", "note", 4000},
        {"To do", "todo", 4000},                {"Primary key", "primarykey", 1500},
        {"Domain name", "domainname", 2000},    {"Length", "length", 1000},
        {"Not NULL", "notnull", 1000},          {"Precision", "precision", 1000},
        {"Data type", "physname", 2000},        {"Base data type", "datatype", 2000},
        {"Default", "defaultvalue", 3500},      {"Key", "key", 1000},
        {"Collate", "collate", 1000},           {"Check constraint", "checkconstraint", 3000},
        {"Check constraint name", "checkconstraintname", 3000},
        {"Not Null constraint name", "notnullconstraintname", 3000},
        {"Default constraint name", "defaultconstraintname", 3000},
        {"Seed", "Seed", 1000},                 {"Increment", "increment", 1000},
        {"Expression", "expression", 1000},     {"Items", "items", 1000},
        {"Autonumber", "autonumber", 1000},     {"Zerofill", "zerofill", 1000},
        {"Unsigned", "unsigned", 1000},         {"Character set", "characterset", 3000},
        {"Refers to", "refersto", 3500}};
    // The name key here is "indexname", not "objectname" as in the other tables; the default keys
    // of the index list must use the same spelling.
    static const std::vector<Row> indexes = {
        {"Name", "indexname", 2000},           {"Comment", "comment", 4000},
        {"Note", "note", 4000},                {"To do", "todo", 4000},
        {"Index type", "indextype", 2000},     {"Sort option", "indexsortoption", 2000},
        {"Case Prop", "caseprop", 2000},       {"Compression", "compression", 2000},
        {"Clustering", "clustering", 2000},    {"Index options", "indexoptions", 2000},
        {"Index columns", "indexcolumns", 4000}};
    // Note and to-do have widths but no captions, so a trigger's caption map does not contain them
    // while its width map does.
    static const std::vector<Row> triggers = {{"Trigger name", "objectname", 2000},
                                              {"Comment", "comment", 4000},
                                              {"Code", "code", 6500},
                                              {nullptr, "note", 4000},
                                              {nullptr, "todo", 4000}};
    static const std::vector<Row> constraints = {
        {"Name", "objectname", 3000}, {"Constraint", "constraintdesc", 3500}, {"Comment", "comment", 4000},
        {"Note", "note", 4000},       {"To do", "todo", 4000},                {"Type", "type", 2000},
        {"Level", "level", 2000}};
    // Serves views and procedures alike and is the base of the rules table, so a row added here
    // appears in all three.
    static const std::vector<Row> code = {{"Name", "objectname", 2000}, {"Schema name", "schemaname", 2000},
                                          {"Comment", "comment", 4000}, {"Note", "note", 4000},
                                          {"To do", "todo", 4000},      {"Code", "code", 6500}};
    // Copies the code rows and appends the rule type. It must stay below the definition of code,
    // which has to be initialised first.
    static const std::vector<Row> rules = [] {
        std::vector<Row> r = code;
        r.push_back({"Rule type", "ruletype", 2000});
        return r;
    }();
    static const std::vector<Row> sequences = {
        {"Name", "objectname", 2000}, {"Schema name", "schemaname", 2000}, {"Comment", "comment", 4000},
        {"Note", "note", 4000},       {"To do", "todo", 4000},             {"Increment", "increment", 1000},
        {"Seed", "seed", 1000},       {"Max", "max", 1000},                {"Min", "min", 1000},
        {"Cycle", "cycle", 1000},     {"Cache", "cache", 1000},            {"Cache code", "cachecode", 2000},
        {"Order", "order", 1000}};
    static const std::vector<Row> relationships = {
        {"Name", "objectname", 3000},
        {"Schema name", "schemaname", 2000},
        {"Comment", "comment", 4000},
        {"Note", "note", 4000},
        {"To do", "todo", 4000},
        {"Foreign key constraint name", "fkconstraintname", 3000},
        {"Parent", "parent", 2000},
        {"Child", "child", 2000},
        {"Parent columns", "parentcolumns", 3500},
        {"Child columns", "childcolumns", 3500},
        {"Cardinality", "cardinality", 3000},
        {"Relationship type", "relationshiptype", 2500},
        {"Parent with columns", "parentwithcolumns", 4000},
        {"Child with columns", "childwithcolumns", 4000},
        {"Update rule", "updaterule", 2500},
        {"Delete rule", "deleterule", 2500}};
    static const std::vector<Row> domains = {
        {"Name", "objectname", 2000},          {"Schema name", "schemaname", 2000},
        {"Comment", "comment", 4000},          {"Note", "note", 4000},
        {"To do", "todo", 4000},               {"Check constraint", "checkconstraint", 2000},
        {"Default value", "defaultvalue", 2000}, {"Length", "length", 1000},
        {"Not NULL", "notnull", 1000},         {"Precision", "precision", 1000},
        {"Data type", "physname", 3000},       {"Base data type", "datatype", 2000},
        {"Collate", "collate", 1500},          {"Seed", "seed", 1000},
        {"Increment", "increment", 1000},      {"Expression", "expression", 3000},
        {"Items", "items", 1000},              {"Auto number", "autonumber", 1000},
        {"Zero fill", "zerofill", 1000},       {"Unsigned", "unsigned", 1000},
        {"Character set", "characterset", 2000}};
    // The position in this array is the table number that TableOfKind returns, so the order must
    // follow those constants. The code rows stand twice, once for each of the two kinds that share
    // them.
    static const std::array<const std::vector<Row>*, 11> all = {
        &tables, &code, &code, &columns, &sequences, &relationships, &domains, &rules, &indexes, &constraints,
        &triggers};
    // The checked access throws std::out_of_range for a number outside 0 to 10; a new table
    // therefore needs an entry in the array as well as a constant.
    return *all.at(Table);
}

// Describes one report list: the kind decides which property table supplies its captions and
// widths, the tag names its XML element, and the defaults are keys of that property table.
struct ListInfo
{
    TCRVObjectKind Kind;
    const char* Tag;
    QStringList Defaults;
};

// The position in the array is the ListID. Several lists may share a kind: 2, 7 and 8 are all
// column lists, with one set of captions between them but separate defaults and selections.
// Inserting an entry in the middle shifts the later IDs and with them the numbers in XMLOrder.
const std::array<ListInfo, TCRVReportLists::ListCount>& Lists()
{
    static const std::array<ListInfo, TCRVReportLists::ListCount> lists = {{
        {okEntity, "SELECTEDTABLEPROPSLIST", {"objectname", "pkconstraintname", "numattributes", "comment"}},
        {okEntity, "SELECTEDTABLEPROPSDETAILS", {"pkconstraintname", "comment", "tableoptions"}},
        {okAttribute, "SELECTEDTABLECOLUMNPROPS", {"objectname", "primarykey", "physname", "notnull", "comment"}},
        {okRelationship, "SELECTEDTABLERELATIONSHIPPROPS",
         {"objectname", "relationshiptype", "parent", "child", "cardinality"}},
        {okIndex, "SELECTEDTABLESINDEXPROPS", {"indexname", "indexcolumns", "indextype"}},
        {okConstraint, "SELECTEDTABLESCONSTRAINTPROPS", {"objectname", "type", "level", "constraintdesc"}},
        {okTrigger, "SELECTEDTABLESTRIGGERPROPS", {"objectname", "code"}},
        {okAttribute, "SELECTEDCOLUMNPROPSLIST", {"objectname", "ownername", "key", "physname", "notnull"}},
        {okAttribute, "SELECTEDCOLUMNPROPSDETAILS",
         {"ownername", "comment", "primarykey", "physname", "domainname", "notnull", "defaultvalue"}},
        {okDomain, "SELECTEDDOMAINSPROPSLIST", {"objectname", "physname", "checkconstraint", "defaultvalue", "comment"}},
        {okDomain, "SELECTEDDOMAINPROPSDETAILS", {"objectname", "physname", "checkconstraint", "defaultvalue"}},
        {okSequence, "SELECTEDSEQUENCEPROPSLIST", {"objectname", "comment"}},
        {okSequence, "SELECTEDSEQUENCEPROPSDETAILS", {"objectname", "comment", "increment", "seed", "max", "min"}},
        {okProcedure, "SELECTEDPROCEDUREPROPSLIST", {"objectname", "comment"}},
        {okProcedure, "SELECTEDPROCEDUREPROPSDETAILS", {"objectname", "comment", "code"}},
        {okView, "SELECTEDVIEWPROPSLIST", {"objectname", "comment"}},
        {okView, "SELECTEDVIEWPROPSDETAILS", {"objectname", "comment", "code"}},
        {okRelationship, "SELECTEDRELATIONSHIPPROPSLIST",
         {"objectname", "relationshiptype", "parent", "child", "cardinality"}},
        {okRelationship, "SELECTEDRELATIONSHIPPROPSDETAILS",
         {"objectname", "comment", "relationshiptype", "cardinality", "parentwithcolumns", "childwithcolumns",
          "updaterule", "deleterule"}},
        {okRule, "SELECTEDRULESPROPSLIST", {"objectname", "ruletype", "comment"}},
        {okRule, "SELECTEDRULEPROPSDETAILS", {"objectname", "comment", "ruletype", "code"}},
    }};
    return lists;
}

// The order of the selected key lists in the lists' XML.
constexpr std::array<int, TCRVReportLists::ListCount> XMLOrder = {0,  1,  2,  3,  4,  5,  6,  15, 16, 13, 14,
                                                                  7,  8,  11, 12, 17, 18, 9,  10, 19, 20};

} // namespace

// Gives the property table of an object kind, or -1 for a kind that has none. Callers use the
// result as an array index and must test for -1 first.
int TCRVReportLists::TableOfKind(TCRVObjectKind Kind)
{
    switch (Kind) {
    case okEntity: return tTables;
    case okView: return tViews;
    case okProcedure: return tProcedures;
    case okAttribute: return tColumns;
    case okSequence: return tSequences;
    case okRelationship: return tRelationships;
    case okDomain: return tDomains;
    case okRule: return tRules;
    case okIndex: return tIndexes;
    case okConstraint: return tConstraints;
    case okTrigger: return tTriggers;
    default: return -1;
    }
}

// Goes from list to kind to table, so ListID 0 and 1, both of kind okEntity, end at the same
// table. An ID out of range gives -1, just as a kind without a table does.
int TCRVReportLists::TableOfList(int ListID)
{
    if (ListID < 0 || ListID >= ListCount)
        return -1;
    return TableOfKind(Lists()[ListID].Kind);
}

// Fills the captions, widths and default keys of this object. The selection is left as it was;
// ResetSelectedProperties or ReadXML sets it.
void TCRVReportLists::InitPropertyCaptions()
{
    // The tables are the same for every report: made once, then shared by the copies.
    struct Tables
    {
        std::array<TCRVStringMappingList, TableCount> Captions, Widths;
    };
    // The lambda runs once, on the first call, and C++ makes that initialisation thread-safe.
    // Later calls only assign from the finished tables.
    static const Tables made = [] {
        Tables m;
        for (int t = 0; t < TableCount; ++t)
            for (const Row& row : RowsOf(t)) {
                // Captions map display text to key, with the key on the right. Rows without a
                // caption are left out here but still get a width.
                if (row.Caption)
                    m.Captions[t].Add(QString::fromLatin1(row.Caption), QString::fromLatin1(row.Key));
                // Widths run the other way, with the key on the left and the number as text.
                m.Widths[t].Add(QString::fromLatin1(row.Key), QString::number(row.Width));
            }
        return m;
    }();
    for (int t = 0; t < TableCount; ++t) {
        m_Captions[t].Assign(made.Captions[t]);
        m_Widths[t].Assign(made.Widths[t]);
    }
    for (int i = 0; i < ListCount; ++i)
        m_Defaults[i] = Lists()[i].Defaults;
}

// Replaces the selected property keys of all lists at once. The lists of chosen objects, such as
// SelectedTables, are not touched.
void TCRVReportLists::ResetSelectedProperties()
{
    m_Selected = m_Defaults;
}

// Returns this object's own map, not a copy, or null for an unknown list. Lists of the same kind
// receive the same map, so a change made through ListID 0 also shows in ListID 1.
TCRVStringMappingList* TCRVReportLists::GetCaptionMap(int ListID)
{
    const int t = TableOfList(ListID);
    return t < 0 ? nullptr : &m_Captions[t];
}

// Shares its map between lists of one kind in the same way as GetCaptionMap, and gives null for an
// unknown list.
TCRVStringMappingList* TCRVReportLists::GetWidthMap(int ListID)
{
    const int t = TableOfList(ListID);
    return t < 0 ? nullptr : &m_Widths[t];
}

// Unlike captions and widths, the selection is held per list, so editing the result affects this
// list alone. The pointer refers into this object and must not outlive it.
QStringList* TCRVReportLists::GetSelectedProperties(int ListID)
{
    return ListID < 0 || ListID >= ListCount ? nullptr : &m_Selected[ListID];
}

// Gives the keys loaded by InitPropertyCaptions, read-only, or null for an ID out of range.
const QStringList* TCRVReportLists::GetDefaultProperties(int ListID) const
{
    return ListID < 0 || ListID >= ListCount ? nullptr : &m_Defaults[ListID];
}

// An ID out of range gives the enumeration's zero value instead of an error, so callers that need
// to tell the two apart have to check the ID themselves.
TCRVObjectKind TCRVReportLists::GetListObjectKind(int ListID)
{
    return ListID < 0 || ListID >= ListCount ? TCRVObjectKind(0) : Lists()[ListID].Kind;
}

QString TCRVReportLists::GetListTag(int ListID)
{
    return ListID < 0 || ListID >= ListCount ? QString() : QString::fromLatin1(Lists()[ListID].Tag);
}

// Loads the settings and datatypes of a target database and hands them to Run. Both live only for
// the duration of that call, so Run must not keep the pointer or the reference.
template <class Test> void TCRVReportLists::WithTarget(const QString& TargetID, Test&& Run)
{
    // Without a target Run is not called at all, which means the callers filter nothing and keep
    // every property.
    if (TargetID.isEmpty())
        return;
    TCRVDatabaseSettings target;
    target.DBID = TargetID;
    target.LoadFromDefinitionFile();
    std::unique_ptr<TSLDatatypes> types;
    // The ID becomes part of a file name, so the datatypes are looked up only when it is a plain
    // one, without a path.
    if (IsPlainFileName(TargetID)) {
        const QString file = DefinitionsFilePath(TargetID + u".typ"_s);
        // If the file does not exist, types stays null and Run receives a null pointer.
        // IsPropertyUnsupported then treats the datatype parameters of columns and domains as
        // unsupported.
        if (QFileInfo::exists(file)) {
            types = std::make_unique<TSLDatatypes>();
            types->LoadFromFile(file);
        }
    }
    Run(types.get(), target);
}

// Fills Captions with the properties of a kind that the target supports. For a kind without a
// property table Captions keeps its previous content, so the caller should pass an empty list.
void TCRVReportLists::GetPropertyCaptions(TCRVObjectKind Kind, TCRVStringMappingList& Captions,
                                          const QString& TargetID)
{
    const int t = TableOfKind(Kind);
    if (t < 0)
        return;
    // The filter works on the caller's list; the full captions in m_Captions stay available for
    // another target.
    Captions.Assign(m_Captions[t]);
    RemoveUnsupportedCaptions(Captions, TargetID, Kind);
}

// Removes from Keys, in place, what the target does not support; the remaining keys keep their
// order.
void TCRVReportLists::LoadTargetProperties(QStringList& Keys, const QString& TargetID, TCRVObjectKind Kind)
{
    WithTarget(TargetID, [&](const TSLDatatypes* types, const TCRVDatabaseSettings& target) {
        // Runs from the end so that a removal does not shift the entries still to be tested.
        for (int i = int(Keys.size()) - 1; i >= 0; --i)
            if (IsPropertyUnsupported(Keys[i], types, Kind, target))
                Keys.removeAt(i);
    });
}

// The caption counterpart of LoadTargetProperties. It reads the key from the right-hand side, so
// it suits caption maps but not width maps, which hold the key on the left.
void TCRVReportLists::RemoveUnsupportedCaptions(TCRVStringMappingList& Captions, const QString& TargetID,
                                                TCRVObjectKind Kind)
{
    WithTarget(TargetID, [&](const TSLDatatypes* types, const TCRVDatabaseSettings& target) {
        for (int i = Captions.Count() - 1; i >= 0; --i)
            if (IsPropertyUnsupported(Captions.Right[i], types, Kind, target))
                Captions.Delete(i);
    });
}

// Judges one key in three stages: datatype parameters for columns and domains, then the target's
// general switches, then index or sequence settings. The first stage that objects decides. A key
// that no stage knows counts as supported, so a new property is shown for every target until a
// test is added here.
bool TCRVReportLists::IsPropertyUnsupported(const QString& Key, const TSLDatatypes* DataTypes, TCRVObjectKind Kind,
                                            const TCRVDatabaseSettings& Target)
{
    if (Kind == okDomain || Kind == okAttribute) {
        // These parameters depend on the target's datatypes, not on its settings. The names are
        // compared without regard to case, so "ZeroFill" also matches the key "zerofill".
        static const std::pair<const char*, int> parameters[] = {
            {"Length", dcLength},       {"Precision", dcPrecision},       {"ZeroFill", dcZeroFill},
            {"Unsigned", dcUnsigned},   {"Seed", dcSeed},                 {"Increment", dcIncrement},
            {"Items", dcItems},         {"AutoNumber", dcAutoNumber},     {"Expression", dcExpression},
            {"CharacterSet", dcCharacterSet}, {"SubType", dcSubType},     {"SegmentSize", dcSegmentSize}};
        for (const auto& [name, bit] : parameters)
            if (SameText(Key, QLatin1StringView(name)))
                if (!DataTypes || !DataTypes->AllCapabilities().Contains(bit))
                    return true;
    }
    // The remaining comparisons are against lower-case literals, so the key is folded once here.
    const QString k = Key.toLower();
    bool unsupported = false;
    if (k == u"pkconstraintname")
        unsupported = !Target.enablepkconstraintnames;
    else if (k == u"fkconstraintname")
        unsupported = !Target.enablefkconstraintnames;
    else if (k == u"checkconstraintname")
        unsupported = !Target.enablechecktableconstraintnames && !Target.enablecheckcolumnconstraintnames;
    else if (k == u"notnullconstraintname")
        unsupported = !Target.enablenotnullconstraintnames;
    else if (k == u"defaultconstraintname")
        unsupported = !Target.enabledefaultconstraintnames;
    else if (k == u"uniqueconstraintname")
        unsupported = !Target.enableuniqueconstraintnames;
    else if (k == u"schemaname")
        unsupported = !Target.enableschemas;
    else if (k.contains(u"qualifiedname"))
        unsupported = !Target.enableschemas;
    else if (k == u"comment")
        unsupported = false;
    else if (k == u"tableoptions")
        unsupported = !Target.enabletableoptions;
    else if (k.contains(u"domain"))
        unsupported = !Target.enabledomains;
    else if (k == u"collate")
        unsupported = !Target.enablecolumncollate;
    else if (k == u"updaterule" || k == u"deleterule")
        unsupported = !Target.enablerefint;
    // A switch that is off settles the matter; otherwise the tests specific to the kind still
    // follow.
    if (unsupported)
        return true;
    if (Kind == okIndex) {
        // Case, compression and clustering are choices from a code list, so an empty list means
        // the target offers no such choice.
        if (k == u"caseprop")
            return Target.idxcasecodes.Codes.isEmpty();
        if (k == u"compression")
            return Target.idxcompressioncodes.Codes.isEmpty();
        if (k == u"clustering")
            return Target.idxclustering.Codes.isEmpty();
        if (k == u"indexsortoption")
            return !Target.idxcolumnordercodes.Codes.isEmpty();
    }
    // Some sequence properties have a switch of their own, while cycle, order and cache code
    // depend on a code text being defined. "seed" has no test and therefore stays for every
    // target. "increment" is tested here by a switch, whereas for columns and domains it is a
    // datatype parameter.
    if (Kind == okSequence) {
        if (k == u"increment")
            return !Target.EnableSeqIncrement;
        if (k == u"min")
            return !Target.EnableSeqMin;
        if (k == u"max")
            return !Target.EnableSeqMax;
        if (k == u"cycle")
            return Target.seqcyclecodes.isEmpty();
        if (k == u"order")
            return Target.seqordercodes.isEmpty();
        if (k == u"cache")
            return !Target.EnableSeqCache;
        if (k == u"cachecode")
            return Target.seqcachecodes.isEmpty();
    }
    return false;
}

namespace {
// Pairs an XML tag with a pointer to the member list it stores, so that writing and reading go
// through one table and cannot disagree about tags.
struct ObjectListTag
{
    const char* Tag;
    QStringList TCRVReportLists::*List;
};
// A further list of chosen objects needs only an entry here to be both saved and loaded.
const ObjectListTag ObjectListTags[] = {
    {"OBJECTSSELECTEDLISTTABLES", &TCRVReportLists::SelectedTables},
    {"OBJECTSSELECTEDLISTVIEWS", &TCRVReportLists::SelectedViews},
    {"OBJECTSSELECTEDLISTPROCEDURES", &TCRVReportLists::SelectedProcedures},
    {"OBJECTSSELECTEDLISTSEQUENCES", &TCRVReportLists::SelectedSequences},
    {"OBJECTSSELECTEDLISTDOMAINS", &TCRVReportLists::SelectedDomains},
    {"OBJECTSSELECTEDLISTRULES", &TCRVReportLists::SelectedRules}};
} // namespace

// Writes one element per list, with the items joined by semicolons: the chosen objects first, then
// the selected property keys. An empty list still gets its element, with empty text.
QString TCRVReportLists::WriteXML() const
{
    QString xml;
    for (const ObjectListTag& t : ObjectListTags)
        xml += MakeXMLElement(QString::fromLatin1(t.Tag), (this->*t.List).join(u';'));
    // The order differs from the IDs: after the trigger list 6 come 15 and 16, then 13 and 14, and
    // only then 7. An ID left out of XMLOrder would not be saved, so it must hold each one exactly
    // once.
    for (int id : XMLOrder)
        xml += MakeXMLElement(GetListTag(id), m_Selected[id].join(u';'));
    return xml;
}

// Replaces the chosen objects and the selected keys with those found in the XML. Keys are taken as
// they stand, without a check against the property tables or a target.
bool TCRVReportLists::ReadXML(const QString& XML)
{
    const auto read = [&](const QString& tag, QStringList& list) {
        // The search starts at the beginning for each tag, so the order of the elements in the
        // text does not matter.
        int position = 0;
        QString value;
        ReadXMLElement(tag, position, XML, value, QString());
        // Splitting an empty string would give a list with one empty item, hence the test. An
        // empty value clears the list and does not bring back the defaults; "objectname;comment"
        // gives two keys.
        list = value.isEmpty() ? QStringList() : value.split(u';');
    };
    for (const ObjectListTag& t : ObjectListTags)
        read(QString::fromLatin1(t.Tag), this->*t.List);
    // Plain ID order is enough here, because the elements are found by tag and not by position.
    for (int id = 0; id < ListCount; ++id)
        read(GetListTag(id), m_Selected[id]);
    return true;
}
