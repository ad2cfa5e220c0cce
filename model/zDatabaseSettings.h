/*
 * Describes one database target: its naming limits, supported features, code lists and statement
 * templates, held as typed values that mirror the keys of a text file. Two macro tables are the
 * single source for those keys, and the class expands each table into one public member per row,
 * so a row added to a table becomes a member without further code. Normal use is to set DBID,
 * load, and then read the members or call the quoting methods, which take their delimiters from
 * the loaded keys. The free routines convert between the textual and in-memory forms of sets,
 * identifiers and connection parameters and need no settings object.
 */
#pragma once

#include "model/zModelConsts.h"

#include "foundation/zSettingsList.h"

#include <QString>
#include <QStringList>

// ---- The keys of a target-definition file (".def"), in the order in which they are written.
// X(Section, Key, Kind, Default): Default is the text the key has when the file lacks it.
//   Text        the value as it stands (present and empty stays empty)
//   Label       the default also for a value that is empty or blanks only
//   LineText    "#13#10" stands for a line break (CR LF in memory)
//   Bool, Int   a whole number ("0x" hexadecimal); anything else gives the default
//   AutoNumber  how automatic numbers are made, 0..3
//   NamingCase  a naming-case caption, matched exactly
//   KindSet     object kinds, see ObjectKindsFromText
//   RefIntSet   referential actions, see RefIntActionsFromText
//   CodeList    the text and its ";"-separated parts
//   List        only the ";"-separated parts
//   Params      name=value pairs separated by ";"
//   GroupParams the same, with groups of alternatives (ParseParameterGroups)
#define TCRV_DEFINITION_KEYS(X)                                                                              \
    X(general, dbmsname, Text, "default target")                                                             \
    X(general, targettype, Text, "SQL")                                                                      \
    X(general, drivername, Text, "")                                                                         \
    X(general, reservedwordsfile, Text, "reservedwords.txt")                                                 \
    X(general, keywordsfile, Text, "keywords.txt")                                                           \
    X(general, comparisonrulesfile, Text, "comparisonrules.txt")                                             \
    X(general, invalidobjectnamechars, Text, "")                                                             \
    X(general, precisionincludescale, Bool, "0")                                                             \
    X(general, dbdateformat, Text, "")                                                                       \
    X(general, dbtimeformat, Text, "")                                                                       \
    X(scriptelements, BLOCKCOMMENTBEGIN, Text, "//")                                                         \
    X(scriptelements, BLOCKCOMMENTEND, Text, "//")                                                           \
    X(scriptelements, AddTerminatorAfterBlockComment, Bool, "0")                                             \
    X(scriptelements, LINECOMMENT, Text, "//")                                                               \
    X(scriptelements, QUOTE, Text, "\"")                                                                     \
    X(scriptelements, DELIMITERDDLBEGIN, Text, "")                                                           \
    X(scriptelements, DELIMITERDDLEND, Text, "")                                                             \
    X(scriptelements, DELIMITERDMLBEGIN, Text, "")                                                           \
    X(scriptelements, DELIMITERDMLEND, Text, "")                                                             \
    X(scriptelements, TERMINATOR, Text, ";")                                                                 \
    X(scriptelements, BLOCKTERMINATOR, Text, ";")                                                            \
    X(scriptelements, commit, Text, "")                                                                      \
    X(scriptelements, stopaterror, Text, "")                                                                 \
    X(scriptelements, internaltextformat, NamingCase, "Mixed case")                                          \
    X(prefixes, applyprefixto, KindSet, "Entity")                                                            \
    X(reverseengineering, getdatabasenamessupported, Bool, "0")                                              \
    X(reverseengineering, renativeimporteravailable, Bool, "0")                                              \
    X(reverseengineering, redbparams, GroupParams, "")                                                       \
    X(reverseengineering, refilefilter, Text, "")                                                            \
    X(reverseengineering, reInfoText, Text, "")                                                              \
    X(reverseengineering, defaultschema, Text, "")                                                           \
    X(forwardengineering, fedbparams, Params, "")                                                            \
    X(forwardengineering, fefilefilter, Text, "")                                                            \
    X(forwardengineering, feinfotext, Text, "")                                                              \
    X(modifydatabase, moddbparams, Params, "")                                                               \
    X(modifydatabase, modfilefilter, Text, "")                                                               \
    X(modifydatabase, modinfotext, Text, "")                                                                 \
    X(keybehaviour, pkautoindexed, Bool, "0")                                                                \
    X(keybehaviour, fkautoindexed, Bool, "0")                                                                \
    X(keybehaviour, pkalwaysnotnull, Bool, "0")                                                              \
    X(keybehaviour, uniquealwaysnotnull, Bool, "1")                                                          \
    X(keybehaviour, pkimplicitunique, Bool, "1")                                                             \
    X(keybehaviour, autonumberalwaysindexed, Bool, "0")                                                      \
    X(keybehaviour, autonumberalwayspk, Bool, "0")                                                           \
    X(keybehaviour, autonumberalwaysnotnull, Bool, "0")                                                      \
    X(keybehaviour, pkontop, Bool, "0")                                                                      \
    X(keybehaviour, fkonlytopk, Bool, "0")                                                                   \
    X(namelengths, maxtablenamelength, Int, "30")                                                            \
    X(namelengths, maxcolumnnamelength, Int, "30")                                                           \
    X(namelengths, maxindexnamelength, Int, "30")                                                            \
    X(namelengths, maxdomainnamelength, Int, "30")                                                           \
    X(namelengths, maxtriggernamelength, Int, "30")                                                          \
    X(namelengths, maxsequencenamelength, Int, "30")                                                         \
    X(namelengths, maxprocedurenamelength, Int, "30")                                                        \
    X(namelengths, maxviewnamelength, Int, "30")                                                             \
    X(namelengths, maxconstraintnamelength, Int, "30")                                                       \
    X(supported, enableindexes, Bool, "1")                                                                   \
    X(supported, enablerefint, Bool, "1")                                                                    \
    X(supported, enabledomains, Bool, "1")                                                                   \
    X(supported, enabletriggers, Bool, "0")                                                                  \
    X(supported, enablesequences, Bool, "0")                                                                 \
    X(supported, enableviews, Bool, "0")                                                                     \
    X(supported, enableprocedures, Bool, "0")                                                                \
    X(supported, enablerules, Bool, "0")                                                                     \
    X(supported, enabletableoptions, Bool, "1")                                                              \
    X(supported, enableattributeoptions, Bool, "0")                                                          \
    X(supported, enableindexoptions, Bool, "0")                                                              \
    X(supported, enableindexexpressions, Bool, "0")                                                          \
    X(supported, enablerelationships, Bool, "1")                                                             \
    X(supported, enablepkconstraintnames, Bool, "1")                                                         \
    X(supported, enablepkconstraintoptions, Bool, "1")                                                       \
    X(supported, enablefkconstraintnames, Bool, "1")                                                         \
    X(supported, enablefkconstraintoptions, Bool, "0")                                                       \
    X(supported, enableuniqueconstraintnames, Bool, "1")                                                     \
    X(supported, enableuniqueconstraintoptions, Bool, "0")                                                   \
    X(supported, enablechecktableconstraintnames, Bool, "1")                                                 \
    X(supported, enablechecktableconstraintoptions, Bool, "0")                                               \
    X(supported, enablecheckcolumnconstraintnames, Bool, "1")                                                \
    X(supported, enablecheckcolumnconstraintoptions, Bool, "0")                                              \
    X(supported, enablenotnullconstraintnames, Bool, "1")                                                    \
    X(supported, enablenotnullconstraintoptions, Bool, "0")                                                  \
    X(supported, enabledefaultconstraintnames, Bool, "1")                                                    \
    X(supported, enabledefaultconstraintoptions, Bool, "0")                                                  \
    X(supported, enabletableconstraints, Bool, "1")                                                          \
    X(supported, enableschemas, Bool, "0")                                                                   \
    X(supported, enablecolumncollate, Bool, "0")                                                             \
    X(supported, enablebeginendtablescripts, Bool, "1")                                                      \
    X(supported, enablebeginendscripts, Bool, "1")                                                           \
    X(supported, enableupdatedatabase, Bool, "0")                                                            \
    X(supported, enableupdatemodel, Bool, "0")                                                               \
    X(supported, enabletablecomments, Bool, "0")                                                             \
    X(supported, enablecolumncomments, Bool, "0")                                                            \
    X(supported, enablesequencecomments, Bool, "0")                                                          \
    X(supported, enableprocedurecomments, Bool, "0")                                                         \
    X(supported, enablerulecomments, Bool, "0")                                                              \
    X(supported, enableviewcomments, Bool, "0")                                                              \
    X(supported, pkclustering, CodeList, "")                                                                 \
    X(indexes, idxordercodes, CodeList, ";ASC;DESC")                                                         \
    X(indexes, idxcolumnordercodes, CodeList, "")                                                            \
    X(indexes, idxtypecodes, CodeList, ";UNIQUE")                                                            \
    X(indexes, idxcasecodes, CodeList, "")                                                                   \
    X(indexes, idxcompressioncodes, CodeList, "")                                                            \
    X(indexes, idxclustering, CodeList, "")                                                                  \
    X(schemas, schemalabel, Label, "Schema")                                                                 \
    X(schemas, schemaslabel, Label, "Schemas")                                                               \
    X(sequences, seqlabel, Text, "Sequence")                                                                 \
    X(sequences, seqslabel, Text, "Sequences")                                                               \
    X(sequences, EnableSeqIncrement, Bool, "1")                                                              \
    X(sequences, EnableSeqMin, Bool, "1")                                                                    \
    X(sequences, EnableSeqMax, Bool, "1")                                                                    \
    X(sequences, EnableSeqCache, Bool, "1")                                                                  \
    X(sequences, EnableSeqIntegerType, Bool, "1")                                                            \
    X(sequences, seqcyclecodes, List, "")                                                                    \
    X(sequences, seqordercodes, List, "")                                                                    \
    X(sequences, seqcachecodes, List, "")                                                                    \
    X(sequences, seqintegertypes, List, "")                                                                  \
    X(rules, ruletypes, List, "")                                                                            \
    X(triggers, autonumbertriggertemplate, LineText, "")                                                     \
    X(autonumber, autoinclabel, Text, "Identity")                                                            \
    X(autonumber, simulateautonumber, AutoNumber, "0")                                                       \
    X(autonumber, autonumberdefaulttemplate, LineText, "")                                                   \
    X(refint, refintondelete, RefIntSet, "RCND")                                                             \
    X(refint, refintonupdate, RefIntSet, "")

// The statement templates of section "sqlcommands", in the order in which they are written.
// clang-format off
#define TCRV_SQL_TEMPLATE_KEYS(X)       \
    X(SQLCreateTable)                   \
    X(SQLCreateColumn)                  \
    X(SQLCreateIndex)                   \
    X(SQLCreateCheckConstraint)         \
    X(SQLCreateUniqueConstraint)        \
    X(SQLCreatePKConstraint)            \
    X(SQLCreateFKConstraint)            \
    X(SQLCreateDefaultConstraint)       \
    X(SQLCreateNotNullConstraint)       \
    X(SQLIndexColumn)                   \
    X(SQLCreateDomain)                  \
    X(SQLCreateType)                    \
    X(SQLCreateTrigger)                 \
    X(SQLCreateSequence)                \
    X(SQLCreateProcedure)               \
    X(SQLCreateView)                    \
    X(SQLCreateRule)                    \
    X(SQLCreateTempTable)               \
    X(SQLBeforeInsertData)              \
    X(SQLAfterInsertData)               \
    X(SQLCopyData)                      \
    X(SQLCreateTempTableColumn)         \
    X(SQLDropTable)                     \
    X(SQLDropColumn)                    \
    X(SQLDropConstraint)                \
    X(SQLDropPKConstraint)              \
    X(SQLDropFKConstraint)              \
    X(SQLDropUniqueConstraint)          \
    X(SQLDropCheckConstraint)           \
    X(SQLDropNotNullConstraint)         \
    X(SQLDropDefaultConstraint)         \
    X(SQLDropIndex)                     \
    X(SQLDropDomain)                    \
    X(SQLDropType)                      \
    X(SQLDropTrigger)                   \
    X(SQLDropSequence)                  \
    X(SQLDropProcedure)                 \
    X(SQLDropRule)                      \
    X(SQLDropView)                      \
    X(SQLDropTableComment)              \
    X(SQLDropColumnComment)             \
    X(SQLAddColumn)                     \
    X(SQLAddCheckConstraint)            \
    X(SQLAddUniqueConstraint)           \
    X(SQLAddPKConstraint)               \
    X(SQLAddFKConstraint)               \
    X(SQLAddDefaultConstraint)          \
    X(SQLAddNotNullConstraint)          \
    X(SQLAddColumnComment)              \
    X(SQLAddTableComment)               \
    X(SQLAddViewComment)                \
    X(SQLAddProcedureComment)           \
    X(SQLAddSequenceComment)            \
    X(SQLAddRuleComment)                \
    X(SQLModifyColumnDataType)          \
    X(SQLModifyPosition)                \
    X(SQLModifyColumn)                  \
    X(SQLModifyColumnSetDefault)        \
    X(SQLModifyColumnDropDefault)       \
    X(SQLModifyColumnSetNotNull)        \
    X(SQLModifyColumnDropNotNull)       \
    X(SQLModifyDomainDataType)          \
    X(SQLModifyDomainSetDefault)        \
    X(SQLModifyDomainDropDefault)       \
    X(SQLModifyDomainDropCheck)         \
    X(SQLModifyDomainAddCheck)          \
    X(SQLRenameTable)                   \
    X(SQLRenameColumn)                  \
    X(SQLRenameDomain)                  \
    X(SQLModifyColumnComment)           \
    X(SQLModifyTableComment)            \
    X(SQLModifyViewComment)             \
    X(SQLModifyProcedureComment)        \
    X(SQLModifySequence)                \
    X(SQLModifySequenceComment)         \
    X(SQLModifyRuleComment)             \
    X(SQLEnableTrigger)                 \
    X(SQLDisableTrigger)                \
    X(SQLAddSchema)                     \
    X(SQLEnableFKConstraint)            \
    X(SQLDisableFKConstraint)           \
    X(SQLEnableFKConstraints)           \
    X(SQLDisableFKConstraints)          \
    X(SQLEnablePKConstraint)            \
    X(SQLDisablePKConstraint)           \
    X(SQLEnablePKConstraints)           \
    X(SQLDisablePKConstraints)          \
    X(SQLEnableUniqueConstraint)        \
    X(SQLDisableUniqueConstraint)       \
    X(SQLEnableUniqueConstraints)       \
    X(SQLDisableUniqueConstraints)      \
    X(SQLEnableCheckConstraint)         \
    X(SQLDisableCheckConstraint)        \
    X(SQLEnableCheckConstraints)        \
    X(SQLDisableCheckConstraints)       \
    X(SQLStartTransAction)              \
    X(SQLEndTransAction)
// clang-format on

// A code key: its text as read and the text's ";"-separated parts.
struct TCRVCodeList
{
    // Nothing links the two members: assigning Text does not split it again, and changing Codes
    // does not rebuild it. Code that edits a code key must set both, or what is shown and what is
    // written can differ.
    QString Text;
    // A List key is stored as just such a string list, with no copy of the original text beside
    // it; a CodeList key needs this struct because it carries both forms.
    QStringList Codes;
};

// The C++ type of each kind of key.
using TCRVDefKey_Text = QString;
using TCRVDefKey_Label = QString;
using TCRVDefKey_LineText = QString;
using TCRVDefKey_Bool = bool;
using TCRVDefKey_Int = qint32;
using TCRVDefKey_AutoNumber = qint32;
using TCRVDefKey_NamingCase = int;
using TCRVDefKey_KindSet = TCRVObjectKindSet;
using TCRVDefKey_RefIntSet = TCRVReferentialActionSet;
using TCRVDefKey_CodeList = TCRVCodeList;
using TCRVDefKey_List = QStringList;
using TCRVDefKey_Params = TCRVSettingsList;
using TCRVDefKey_GroupParams = TCRVSettingsList;

// One target definition.
class TCRVDatabaseSettings
{
public:
    // The target identifier: the file name of the definition without ".def". The reader never
    // changes it.
    QString DBID;

// Pastes the Kind column onto TCRVDefKey_ to find the member type, so a new kind needs an alias
// above before a row can use it. Several kinds share one C++ type: Text, Label and LineText are
// all QString, Params and GroupParams are both TCRVSettingsList. An overload on the member type
// therefore cannot tell how a value is to be read; code that converts values has to go by the Kind
// column. Section and Default are unused here.
#define TCRV_DECLARE_DEFINITION_KEY(Section, Key, Kind, Default) TCRVDefKey_##Kind Key{};
    // The empty braces give false, 0 or an empty value, not the Default column. A new object thus
    // has maxtablenamelength 0 and uniquealwaysnotnull false, while the table's defaults for them
    // are "30" and "1"; load or assign a definition before relying on any key. The section is not
    // part of the member name, so a key must be unique across all sections, the SQL templates and
    // the other members. A macro that shares a key's name, such as QUOTE or TERMINATOR, would be
    // expanded inside the declaration, so include order can matter.
    TCRV_DEFINITION_KEYS(TCRV_DECLARE_DEFINITION_KEY)
#undef TCRV_DECLARE_DEFINITION_KEY

#define TCRV_DECLARE_SQL_TEMPLATE(Key) QString Key;
    TCRV_SQL_TEMPLATE_KEYS(TCRV_DECLARE_SQL_TEMPLATE)
#undef TCRV_DECLARE_SQL_TEMPLATE

    // Word lists of the target, compared without regard to case; filled on every load.
    QStringList ReservedWords;
    // The word lists are declared by hand and are not rows of the key tables. Code that walks the
    // tables, for example to copy or compare definitions, does not reach them and must treat them
    // separately. The same holds for DBID.
    QStringList DefaultValueKeywords;
    // QStringList::contains is case-sensitive unless told otherwise, so a lookup in any of these
    // lists must pass Qt::CaseInsensitive to follow the rule above; without it "select" would not
    // match a stored "SELECT".
    QStringList Keywords;

    // The file of this definition: the definitions folder + DBID + ".def", found without regard
    // to case. Throws ECRVError when DBID cannot be a file name.
    QString DefinitionFileName() const;
    // Reads every key. Throws ECRVError when the file does not exist; the lists are then empty.
    void LoadFromDefinitionFile();
    // The identifier, every key and the word lists of Source, as a load of its file gives them.
    void AssignDefinition(const TCRVDatabaseSettings& Source);
    // Writes every key back into the file, keeping its other lines. Throws ECRVError
    // "Unable to write to %s" when the file system refuses.
    void SaveToDefinitionFile() const;

    // The table splits this feature into enablechecktableconstraintnames and
    // enablecheckcolumnconstraintnames, each "1" when the file lacks it, while this method gives
    // one answer for the target. Read the key itself where the difference between a table check
    // and a column check matters.
    bool SupportsCheckConstraintNames() const;
    // The options keys cover primary key, foreign key, unique, table check, column check, not-null
    // and default constraints. Only enablepkconstraintoptions has the default "1", so a definition
    // that mentions none of them still has options enabled for primary keys. A new kind of
    // constraint with an options key has to be considered here as well as in the table.
    bool SupportsAnyConstraintOptions() const;
    // Comment support is a separate key for tables, columns, sequences, procedures, rules and
    // views, and each is "0" when the file lacks it. The answer is for the target as a whole;
    // before writing a comment for one kind of object, test that kind's own key.
    bool SupportsAnyObjectComments() const;

    // ---- Identifier and literal quoting
    QString StripDDLIdentifierQuotes(const QString& Name) const;
    // DDL and DML delimiters are separate keys and may differ within one definition. Strip a name
    // with the method that matches the one that quoted it, or delimiters of the other pair may
    // remain in the name.
    QString StripDMLIdentifierQuotes(const QString& Name) const;
    // Takes the name as a single string, in which a dot that separates schema and object looks the
    // same as a dot inside a name. With schema "dbo" and table "a.b" the joined text "dbo.a.b" no
    // longer shows where the schema ends; use QuoteDDLName when the two parts are known.
    QString QuoteDDLIdentifier(const QString& Name) const;
    // The counterpart for data statements. The choice between the two belongs to the statement
    // being written, not to the object: the same table may need one form in its CREATE statement
    // and another in an INSERT.
    QString QuoteDMLIdentifier(const QString& Name) const;
    // MySQL reads a backslash in a literal as an escape.
    bool BackslashEscapesLiterals() const;
    // A schema and a name quoted as two parts: a dot inside either stays part of it.
    QString QuoteDDLName(const QString& Schema, const QString& Name) const;
    // Keeps the parts apart for the same reason as the DDL form, but for data statements. A script
    // that both creates and fills a table needs both methods, since a definition can set one pair
    // of delimiters and leave the other empty.
    QString QuoteDMLName(const QString& Schema, const QString& Name) const;
    // Depends on the target, and so is a member, because literals are not read alike everywhere:
    // where a backslash escapes, the plain text C:\temp would be read as "C:", a tab and "emp".
    // QuoteEmpty concerns the empty value, where an empty literal and no text at all mean
    // different things in a statement.
    QString QuoteStringLiteral(const QString& Value, bool QuoteEmpty) const;
    // A default may be a literal or a keyword the database evaluates, and quoting decides which:
    // CURRENT_TIMESTAMP is a function, 'CURRENT_TIMESTAMP' is plain text. TypeGroup is an ordinary
    // int, so the compiler will not object if a data type's identifier or another number is passed
    // in place of its group.
    QString FormatDefaultValue(const QString& Value, int TypeGroup) const;
    // The keys are plain members, so assigning reservedwordsfile does not refresh ReservedWords;
    // the list stays as it was until it is loaded again. In a new object the file name is still
    // empty, as "reservedwords.txt" comes from the key table during a load and not from
    // construction.
    void LoadReservedWords();
    // Like the reserved words, this list is separate state that does not follow a later change of
    // keywordsfile. The name of that file is itself a key, so the keys have to be in place before
    // the words can be found.
    void LoadKeywords();
};

// ---- Free routines of target definitions
int TargetTypeFromText(const QString& Text);
// Converts the text of the refintondelete and refintonupdate keys, the two rows of kind RefIntSet.
// The result is a set, so the order of the letters in the file and any repeated letter are not
// kept.
TCRVReferentialActionSet RefIntActionsFromText(const QString& Text);
// The way back for saving. The members hold only the set and not the text it came from, so the
// value written is built anew and may be ordered differently from the one read. A new action has
// to be added to both directions, or it is lost between load and save.
QString RefIntActionsToText(TCRVReferentialActionSet Set);
// Serves the KindSet rows, of which applyprefixto is the only one; its default text "Entity" goes
// through the same conversion as a value from the file.
TCRVObjectKindSet ObjectKindsFromText(const QString& Text);
// Must write words that ObjectKindsFromText reads back to the same set, because
// SaveToDefinitionFile writes every key and the next load sees only this text.
QString ObjectKindsToText(TCRVObjectKindSet Set);

// ---- Identifier quoting
QString StripIdentifierQuoteChars(const QString& Name);
// Quotes the parts around a dot separately, whereas QuoteIdentifierPart takes the dot as part of
// the name. With the delimiters [ and ], dbo.Orders becomes [dbo].[Orders] here and [dbo.Orders]
// there. The delimiters are arguments so that one routine can serve both the DDL and the DML pair.
QString QuoteQualifiedIdentifier(const QString& Name, const QString& BeginDelimiter,
                                 const QString& EndDelimiter);
// One name part without the one pair of quotes that encloses it; quotes inside are kept.
QStringView WithoutEnclosingDelimiters(QStringView Name);
// One identifier, a dot in it included.
QString QuoteIdentifierPart(const QString& Name, const QString& BeginDelimiter, const QString& EndDelimiter);
// The list is an argument because this is a free function without access to a target's settings.
// Pass the list of the target the script is for: a word that is a keyword in one database can be
// ordinary text in another.
bool IsDefaultValueKeyword(const QString& Value, const QStringList& Keywords);
// Every double-quoted name of an SQL expression (outside its single-quoted literals) in the
// given delimiters, its end delimiter doubled; unchanged where the delimiters are empty or the
// double quote.
QString RedelimitQuotedNames(const QString& Expression, const QString& BeginDelimiter,
                             const QString& EndDelimiter);

// ---- Connection parameter lists
void ParseParameterGroups(QStringList& Lines, const QString& Text);
// Gives the text shown for a parameter name; the parameter lists themselves are name=value pairs
// and should keep the key, so that a reworded caption does not alter stored settings.
QString ConnectionParameterCaption(const QString& Key);
// The reverse of ConnectionParameterCaption. It can only work while no two keys share a caption,
// so a new or reworded caption must stay distinct, and both routines must change together.
QString ConnectionParameterKeyFromCaption(const QString& Caption);
// The driver name is passed separately because it is a key of its own, drivername in section
// general, and not an entry of the parameter lists such as redbparams or fedbparams.
QString DescribeConnection(const QString& DriverName, const TCRVSettingsList& Params);
// Hands back the paths through Files, a non-const reference, beside the int result. Names and
// Values have the same type, so swapping them compiles without a warning; keep the order names
// first, values second.
int CollectGenerationOutputFiles(const TCRVSettingsList& Names, const TCRVSettingsList& Values,
                                 QStringList& Files);
// Takes the same pair of lists as CollectGenerationOutputFiles but delivers folders. Both routines
// also share the type of the output list, so use a separate list for each, or files and folders
// can no longer be told apart.
int CollectGenerationOutputDirectories(const TCRVSettingsList& Names, const TCRVSettingsList& Values,
                                       QStringList& Folders);
