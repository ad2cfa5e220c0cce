/*
 * Supplies the model's fixed texts by number and ties each object kind to the class that
 * implements it. A tag read from XML becomes a kind through ObjectKindFromXMLTag, and
 * CreateObjectOfKind then takes that kind to ObjectKindClasses for the class to create. The class
 * slots start null and are filled at run time by RegisterObjectKindClass, so registration must
 * come before lookup. The text tables are constant and hold views of string literals, so nothing
 * here is allocated or freed. The extern declarations in the header give these const arrays
 * external linkage; without that include they would be private to this unit.
 */
#include "model/zModelConsts.h"

#include "foundation/zStringUtils.h"

using namespace Qt::StringLiterals;

// Position is the kind's number, so "REL" at 4 must stay in step with okRelationship. Too many
// entries fail to compile, but one too few compiles: the later texts shift down and the last slot
// becomes a null view. A changed tag makes ObjectKindFromXMLTag answer okNone for text that
// carries the old one.
const QLatin1StringView ObjectKindXMLTags[ObjectKindCount] = {
    ""_L1,         "ENT"_L1,     "TEXTAR"_L1,    "SUBCAT"_L1, "REL"_L1,        "DOMAIN"_L1,
    "GROUPBOX"_L1, "TRIGGER"_L1, "SEQUENCE"_L1,  "INDEX"_L1,  "ATTR"_L1,       "SUBCATEGORYCONNECTION"_L1,
    "STAMP"_L1,    "DIAGRAM"_L1, "PROCEDURE"_L1, "VIEW"_L1,   "CONSTRAINT"_L1, "CONSTRAINT"_L1,
    "COLCON"_L1,   "RULE"_L1};

// These tags cannot be derived by adding a C to the XML tag: kind 2 pairs "TEXTAR" with "TEXTC",
// and kind 11 pairs "SUBCATEGORYCONNECTION" with "SUBCATEGORYCONNECTOR". A new kind needs its own
// entry in both tables.
const QLatin1StringView ObjectKindControlTags[ObjectKindCount] = {
    ""_L1,          "ENTC"_L1, "TEXTC"_L1, "SUBCATC"_L1, "RELC"_L1, ""_L1,
    "GROUPBOXC"_L1, ""_L1,     ""_L1,      ""_L1,        ""_L1,     "SUBCATEGORYCONNECTOR"_L1,
    "STAMPC"_L1,    ""_L1,     ""_L1,      "VIEWC"_L1,   ""_L1,     ""_L1,
    ""_L1,          ""_L1};

const QLatin1StringView ObjectKindCaptions[ObjectKindCount] = {""_L1,
                                                               "Entity"_L1,
                                                               "Text Area"_L1,
                                                               "SubCategory"_L1,
                                                               "Relationship"_L1,
                                                               "Domain"_L1,
                                                               "Groupbox"_L1,
                                                               "Trigger"_L1,
                                                               "Sequence"_L1,
                                                               "Index"_L1,
                                                               "Attribute"_L1,
                                                               "SubCategoryConnection"_L1,
                                                               "Stamp"_L1,
                                                               "Diagram"_L1,
                                                               "Procedure"_L1,
                                                               "View"_L1,
                                                               "Constraint"_L1,
                                                               "Table constraint"_L1,
                                                               "Column constraint"_L1,
                                                               "Rules"_L1};

// Not a lowercased copy of the captions: kind 1 is "table" instead of "Entity", kind 10 "column"
// instead of "Attribute", and kind 8 "sequence/generator".
const QLatin1StringView ObjectKindLowerNames[ObjectKindCount] = {""_L1,
                                                                 "table"_L1,
                                                                 "text area"_L1,
                                                                 "SubCategory"_L1,
                                                                 "relationship"_L1,
                                                                 "domain"_L1,
                                                                 "groupbox"_L1,
                                                                 "trigger"_L1,
                                                                 "sequence/generator"_L1,
                                                                 "index"_L1,
                                                                 "column"_L1,
                                                                 "SubCategoryConnection"_L1,
                                                                 "stamp"_L1,
                                                                 "diagram"_L1,
                                                                 "procedure"_L1,
                                                                 "view"_L1,
                                                                 "constraint"_L1,
                                                                 "table constraint"_L1,
                                                                 "column constraint"_L1,
                                                                 "Rule"_L1};

// Plurals are written out because adding an s would not do: "Entity" becomes "Entities" and
// "Index" becomes "Indexes".
const QLatin1StringView ObjectKindPluralCaptions[ObjectKindCount] = {""_L1,
                                                                     "Entities"_L1,
                                                                     "Text Areas"_L1,
                                                                     "SubCategories"_L1,
                                                                     "Relationships"_L1,
                                                                     "Domains"_L1,
                                                                     "Groupboxes"_L1,
                                                                     "Triggers"_L1,
                                                                     "Sequences"_L1,
                                                                     "Indexes"_L1,
                                                                     "Attributes"_L1,
                                                                     "SubCategoryConnections"_L1,
                                                                     "Stamps"_L1,
                                                                     "Diagrams"_L1,
                                                                     "Procedures"_L1,
                                                                     "Views"_L1,
                                                                     "Constraints"_L1,
                                                                     "Table constraints"_L1,
                                                                     "Column constraints"_L1,
                                                                     "Rules"_L1};

// Differs from ObjectKindPluralCaptions at two places only, kind 1 ("Tables" for "Entities") and
// kind 10 ("Columns" for "Attributes"). A change to another kind's plural belongs in both tables.
const QLatin1StringView ObjectKindTablePluralCaptions[ObjectKindCount] = {""_L1,
                                                                          "Tables"_L1,
                                                                          "Text Areas"_L1,
                                                                          "SubCategories"_L1,
                                                                          "Relationships"_L1,
                                                                          "Domains"_L1,
                                                                          "Groupboxes"_L1,
                                                                          "Triggers"_L1,
                                                                          "Sequences"_L1,
                                                                          "Indexes"_L1,
                                                                          "Columns"_L1,
                                                                          "SubCategoryConnections"_L1,
                                                                          "Stamps"_L1,
                                                                          "Diagrams"_L1,
                                                                          "Procedures"_L1,
                                                                          "Views"_L1,
                                                                          "Constraints"_L1,
                                                                          "Table constraints"_L1,
                                                                          "Column constraints"_L1,
                                                                          "Rules"_L1};

// Linear search through kinds 1 to 19, so "colcon" gives 18. Kind 17 is never returned: a caller
// that needs a table constraint has to tell it from kind 16 by other means.
TCRVObjectKind ObjectKindFromXMLTag(const QString& Tag)
{
    if (Tag.isEmpty())
        return okNone;
    // The first match wins, so the tag shared by kinds 16 and 17 gives 16.
    for (int kind = 1; kind < ObjectKindCount; ++kind)
        if (SameText(Tag, ObjectKindXMLTags[kind]))
            return TCRVObjectKind(kind);
    // An unknown tag is no error here, and callers have to test for okNone themselves. Passing it
    // on to ObjectKindClasses need not give null, since slot 0 can hold a registered class too.
    return okNone;
}

namespace {

// Constant-initialised, so classes may register from static initialisers of other units.
const TCRVNamedObjectClass* g_KindClasses[ObjectKindCount] = {};

} // namespace

// Null means that nothing is registered for the kind or that the kind is out of range;
// CreateObjectOfKind turns both into an ECRVError. A static initialiser of another unit may still
// see null, because the order of initialisation between units is not fixed.
const TCRVNamedObjectClass* ObjectKindClasses(TCRVObjectKind Kind)
{
    // The kind is an unsigned byte, so the upper bound is the only one to check: 19 reads the last
    // slot, 20 to 255 give null.
    return Kind < ObjectKindCount ? g_KindClasses[Kind] : nullptr;
}

// Keeps the address and not a copy, so Class must outlive every later lookup. A second call for
// the same kind replaces the first, and one class may serve several kinds. The slots have no lock,
// so registration has to be finished before other threads look classes up.
void RegisterObjectKindClass(TCRVObjectKind Kind, const TCRVNamedObjectClass& Class)
{
    if (Kind < ObjectKindCount)
        g_KindClasses[Kind] = &Class;
}

const QLatin1StringView RelationshipTypeNames[4] = {"Identifying"_L1, "Non Identifying"_L1, "SubCategory"_L1,
                                                    "ViewConnection"_L1};

const QLatin1StringView CardinalityNames[5] = {"Zero Or More"_L1, "One Or More"_L1, "Zero Or One"_L1,
                                               "Exactly One"_L1, "Many To Many"_L1};

// Indexed by the ra constants, for example raSetNull = 3 gives "Set Null".
const QLatin1StringView ReferentialActionNames[5] = {"None"_L1, "Restrict"_L1, "Cascade"_L1, "Set Null"_L1,
                                                     "Set Default"_L1};

// Follows the dtg constants: dtgAutonumber = 6 gives "Autonumber". A new group needs a constant, a
// higher DataTypeGroupCount and a text at the same position.
const QLatin1StringView DataTypeGroupNames[DataTypeGroupCount] = {
    "Unknown"_L1,       "Exact Numeric"_L1, "Approximate Numeric"_L1, "String"_L1,
    "Date and Time"_L1, "Binary"_L1,        "Autonumber"_L1,          "Set"_L1,
    "Boolean"_L1,       "Others"_L1,        "Computed By"_L1};

// Only positions 0 and 10 have constants (ttSQL and ttDatabaseIndependent); the numbers between
// them are defined by the order here alone, so an insertion would rename stored values.
const QLatin1StringView TargetTypeNames[TargetTypeCount] = {"SQL"_L1,
                                                            "dBase"_L1,
                                                            "Paradox"_L1,
                                                            "DBISAM3"_L1,
                                                            "MS Access 97"_L1,
                                                            "MS Access 2000"_L1,
                                                            "MS Access 2003"_L1,
                                                            "FoxPro"_L1,
                                                            "Clipper"_L1,
                                                            "DBISAM4"_L1,
                                                            "Database Independent"_L1};

// The order is no ranking by severity: "Info" at 4 comes after "Error" at 3.
const QLatin1StringView MessageKindNames[5] = {"Found"_L1, "Hint"_L1, "Warning"_L1, "Error"_L1, "Info"_L1};

const QLatin1StringView NameConflictResolutionNames[2] = {"Reuse existing"_L1, "Auto (re)name"_L1};

// One index serves this table, PaperWidths and PaperHeights, so an entry must be added or moved in
// all three. PaperSizeA4 = 4 and PaperSizeCustom = 13 have to follow such a move.
const QLatin1StringView PaperSizeNames[PaperSizeCount] = {
    "LETTER"_L1, "LEGAL"_L1, "EXECUTIVE"_L1, "A3"_L1, "A4"_L1, "A5"_L1, "STATEMENT"_L1,
    "10x14"_L1,  "11x17"_L1, "NOTE"_L1,      "A2"_L1, "A1"_L1, "A0"_L1, "Custom"_L1};

// Letter, Legal, Note and Statement are the real sheets (8.5 and 5.5 inches wide); the Custom
// entry is only a placeholder.
const int PaperWidths[PaperSizeCount] = {216, 216, 184, 297, 210, 148, 140,
                                         254, 279, 216, 420, 594, 841, 212};
// Each height exceeds the width at the same index, as portrait demands: index 4 is 210 by 297.
// Letter's 11 inches are 279.4 mm, stored as 279. Letter and Note share 216 by 279, so a size does
// not lead back to a single index.
const int PaperHeights[PaperSizeCount] = {279, 356, 267, 420, 297, 210,  216,
                                          355, 431, 279, 594, 841, 1189, 279};
