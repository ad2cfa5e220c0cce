#pragma once

#include "ddl/zDBDataSet.h"

#include "foundation/zLogger.h"
#include "foundation/zSettingsList.h"

#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <exception>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

class TCRVDatabaseSettings;
class TCRVDataDictionary;
class TCRVEntity;
class TCRVAttribute;
class TCRVTrigger;
class TCRVSequence;
class TCRVCodeObject;
class TCRVIndex;
class TCRVConstraint;
class TCRVIndexColumn;
class TCRVNamedObject;
class TDBQuery;
class TDBScript;
class TDBRestructure;

// The numbered catalog requests a driver answers with a query text.
enum TCatalogRequest : int
{
    crTableNames = 0,
    crTables = 1,
    crColumns = 2,
    crPrimaryKey = 3,
    crUniqueConstraints = 4,
    crCheckConstraints = 5,
    crTableTriggers = 6,
    crIndexes = 7,
    crViews = 8,
    crProcedures = 9,
    crFunctions = 10,
    crDomains = 11,
    crSequences = 12,
    crRelationships = 13,
    crRules = 14
};

// The result columns of the catalog requests: X(Name, Kind, Default). Kinds: Text (read as
// text), Integer, Flag (true for "1", "YES", "TRUE", "Y" in any case). A column that is missing
// or null in a row gives the default. The columns after RE_RULETYPE are read only by drivers of
// their own (disabled triggers, expressions of index columns, procedure texts and parameters).
#define TDB_CATALOG_COLUMNS(X)                                                                               \
    X(RE_TABLENAME, Text, "")                                                                                \
    X(RE_SCHEMANAME, Text, "")                                                                               \
    X(RE_COMMENT, Text, "")                                                                                  \
    X(RE_COLUMNNAME, Text, "")                                                                               \
    X(RE_DATATYPE, Text, "")                                                                                 \
    X(RE_LENGTH, Text, "")                                                                                   \
    X(RE_CHAR_LENGTH, Text, "")                                                                              \
    X(RE_PRECISION, Integer, "0")                                                                            \
    X(RE_SCALE, Text, "")                                                                                    \
    X(RE_REQUIRED, Flag, "0")                                                                                \
    X(RE_NOTREQUIRED, Flag, "0")                                                                             \
    X(RE_NULLCONNAME, Text, "")                                                                              \
    X(RE_DEFAULTVALUE, Text, "")                                                                             \
    X(RE_DEFAULTCONNAME, Text, "")                                                                           \
    X(RE_ISCOMPUTED, Flag, "0")                                                                              \
    X(RE_POS, Integer, "0")                                                                                  \
    X(RE_SEED, Integer, "1")                                                                                 \
    X(RE_INCREMENT, Integer, "1")                                                                            \
    X(RE_COLLATION, Text, "")                                                                                \
    X(RE_CHARACTERSET, Text, "")                                                                             \
    X(RE_AUTONUMBER, Flag, "0")                                                                              \
    X(RE_SCRIPTDATATYPE, Text, "")                                                                           \
    X(RE_COLUMNOPTIONS, Text, "")                                                                            \
    X(RE_CONNAME, Text, "")                                                                                  \
    X(RE_CONSTRAINT, Text, "")                                                                               \
    X(RE_TRIGGERNAME, Text, "")                                                                              \
    X(RE_BODY, Text, "")                                                                                     \
    X(RE_INDEXNAME, Text, "")                                                                                \
    X(RE_CLUSTERING, Text, "")                                                                               \
    X(RE_SORTOPTION, Text, "")                                                                               \
    X(RE_INDEXTYPE, Text, "")                                                                                \
    X(RE_INDEXOPTIONS, Text, "")                                                                             \
    X(RE_VIEWNAME, Text, "")                                                                                 \
    X(RE_PROCNAME, Text, "")                                                                                 \
    X(RE_DOMAINNAME, Text, "")                                                                               \
    X(RE_CHECKCONSTRAINT, Text, "")                                                                          \
    X(RE_CHECKCONNAME, Text, "")                                                                             \
    X(RE_SEQUENCENAME, Text, "")                                                                             \
    X(RE_PARENTSCHEMA, Text, "")                                                                             \
    X(RE_PARENT, Text, "")                                                                                   \
    X(RE_PARENTCOLUMN, Text, "")                                                                             \
    X(RE_CHILDSCHEMA, Text, "")                                                                              \
    X(RE_CHILD, Text, "")                                                                                    \
    X(RE_CHILDCOLUMN, Text, "")                                                                              \
    X(RE_UPDATERULE, Text, "")                                                                               \
    X(RE_DELETERULE, Text, "")                                                                               \
    X(RE_RULENAME, Text, "")                                                                                 \
    X(RE_RULETYPE, Text, "")                                                                                 \
    X(RE_DISABLED, Text, "")                                                                                 \
    X(RE_TRIGGER_INACTIVE, Integer, "0")                                                                     \
    X(RE_EXPRESSION, Text, "")                                                                               \
    X(RE_INCLUDED_COLUMNNAME, Flag, "0")                                                                     \
    X(RE_NAME, Text, "")                                                                                     \
    X(RE_INPUTS, Text, "")                                                                                   \
    X(RE_OUTPUTS, Text, "")                                                                                  \
    X(RE_PARAMETERS, Text, "")                                                                               \
    X(RE_SOURCE, Text, "")                                                                                   \
    X(RE_SQLSCRIPT, Text, "")

#define TDB_DECLARE_CATALOG_COLUMN(Name, Kind, Default) inline const QString Name = QStringLiteral(#Name);
TDB_CATALOG_COLUMNS(TDB_DECLARE_CATALOG_COLUMN)
#undef TDB_DECLARE_CATALOG_COLUMN

// The message of an exception: an ECRVError's own text, else what() read as UTF-8.
QString ErrorText(const std::exception& Error);

// The default of a catalog column (empty for an unknown name).
QString CatalogColumnDefault(const QString& Column);
// The column of the query's current row by its kind; the column's default when it is missing
// or null. IsCatalogColumnPresent tells a missing column from a null one.
QString ReadCatalogText(const TDBQuery& Query, const QString& Column);
int ReadCatalogInteger(const TDBQuery& Query, const QString& Column);
bool ReadCatalogFlag(const TDBQuery& Query, const QString& Column);
bool IsCatalogColumnPresent(const TDBQuery& Query, const QString& Column);

// A whole number of a catalog text ("42", "-7", "1.000") as a 64-bit integer; false for any
// other text and for one beyond 64 bits (never rounded through a floating-point number).
bool CatalogTextToInt64(const QString& Text, qint64& Value);
// The same within 32 bits; throws ECRVError naming Column otherwise.
qint32 CatalogTextToInt32(const QString& Text, const QString& Column);
// The entity's attribute of that name (compared without regard to case), nullptr when none.
TCRVAttribute* FindAttribute(TCRVEntity* Entity, const QString& Name);
// A sequence's bounds from catalog texts, every digit kept: a minimum that is no whole number is
// left as it was, a maximum beyond 64 bits is kept as its text.
void SetSequenceBoundsFromCatalog(TCRVSequence* Sequence, const QString& Minimum, const QString& Maximum);

// The formatting of catalog texts: "%s" takes the next argument, "%%" is a percent sign, any
// other "%" or a "%s" without an argument throws ECRVError. Arguments are names from a catalog
// or typed by a user: they go in with every apostrophe doubled, so inside a literal they stay
// one value.
QString FormatCatalogSQL(const QString& Text, const QStringList& Arguments);
// The text of a request for one table: every "%schemaobject" (as written) becomes the schema,
// then the text is formatted with the table name.
QString PrepareCatalogSQL(const QString& Text, const QString& Schema, const QString& TableName);

// What the import core (subsystem 7) hands to the catalog import at start-up: the fix-ups that
// end every import (with the model's XML round trip), and the reader of a data-type text such as
// "varchar(20)" into an attribute or a domain. Until then the import skips them.
inline std::function<void(TCRVDataDictionary* DataDictionary, const TCRVSettingsList& Options)> ImportFixUps;
inline std::function<void(TCRVNamedObject* Object, const QString& Text)> ColumnDefinitionParser;

// One target database system, one set of connection parameters and, while connected, one open
// native connection. Base class of every database driver: a driver sets NativeConnection,
// SharedQuery and Restructure in its constructor (they are freed with the connection, the
// builder first) and overrides what its library needs.
class TDBConnection : public TCRVLogger
{
public:
    TDBConnection();
    ~TDBConnection() override;

    QString DBID;
    TCRVSettingsList Parameters;
    QStringList ObjectSelection;
    QStringList ExcludedSchemas;
    QString ExtraIncludeMasks;
    QString ExtraExcludeMasks;
    std::unique_ptr<TCRVDatabaseSettings> DatabaseSettings;
    TCRVSettingsList Options;
    std::unique_ptr<TDBNativeConnection> NativeConnection;
    std::unique_ptr<TDBQuery> SharedQuery;
    std::unique_ptr<TDBRestructure> Restructure;
    std::function<void(TCRVNamedObject* Object)> OnObjectAdded;
    QString IncludeMasks;
    QString ExcludeMasks;
    QString DriverQueryText;

    virtual void BeforeImport();
    virtual bool PassesObjectFilter(const QString& Name);
    virtual QString GetDisplayName();
    virtual QString GetSchemaFilter();
    virtual QString GetCatalogSQL(TCatalogRequest Request);
    virtual bool AddDomainCheck(TCRVDataDictionary* DataDictionary, const QString& Name,
                                const QString& CheckText, const QString& Schema);
    virtual void ImportTables(TCRVDataDictionary* DataDictionary);
    virtual void ImportColumns(TCRVEntity* Entity);
    virtual TCRVAttribute* ImportColumn(TCRVEntity* Entity, TDBQuery* Query);
    virtual void GetComputedColumnText(TCRVAttribute* Attribute);
    virtual void ImportIndexes(TCRVEntity* Entity);
    virtual void ImportPrimaryKey(TCRVEntity* Entity);
    virtual void ImportCheckConstraints(TCRVEntity* Entity);
    virtual void ImportUniqueConstraints(TCRVEntity* Entity);
    virtual void ImportTableTriggers(TCRVEntity* Entity);
    virtual void SetImportedDataType(TCRVNamedObject* Object, const QString& TypeName, const QString& Length,
                                     int Precision, const QString& Scale, bool AutoNumber, int Seed,
                                     int Increment);
    virtual void ParseColumnDefinition(TCRVNamedObject* Object, const QString& DefinitionText);
    virtual void ImportRelationships(TCRVDataDictionary* DataDictionary);
    virtual void ImportDomains(TCRVDataDictionary* DataDictionary);
    virtual void ImportSequences(TCRVDataDictionary* DataDictionary);
    virtual void ImportTriggers(TCRVDataDictionary* DataDictionary);
    virtual void ImportProcedures(TCRVDataDictionary* DataDictionary);
    virtual void ImportFunctions(TCRVDataDictionary* DataDictionary);
    virtual void ImportViews(TCRVDataDictionary* DataDictionary);
    virtual void ImportRules(TCRVDataDictionary* DataDictionary);
    virtual int MapReferentialAction(const QString& Text);
    virtual QString MapSortOption(const QString& Text);
    virtual void StartTransaction();
    virtual void Commit();
    virtual std::unique_ptr<TDBQuery> CreateQuery();
    virtual std::unique_ptr<TDBScript> CreateScript();
    virtual std::unique_ptr<TDBDataSet> OpenTable(const QString& TableName);
    virtual void Connect();
    // DatabaseNames, when given, receives the names of the server's databases.
    virtual void ConnectToServer(QStringList* DatabaseNames = nullptr);
    virtual void Disconnect();
    virtual bool IsConnected();
    virtual void GetSchemaNames(QStringList& List);
    virtual void GetTableNames(QStringList& List, bool WithoutSchema);
    virtual void GetViewNames(QStringList& List, bool WithoutSchema);
    virtual void GetProcedureNames(QStringList& List, bool WithoutSchema);
    virtual void GetSequenceNames(QStringList& List, bool WithoutSchema);
    virtual void GetRelationshipNames(QStringList& List, bool WithoutSchema);
    virtual void GetDomainNames(QStringList& List, bool WithoutSchema);
    // TableName goes into the statement as given: the caller quotes it.
    virtual int GetRecordCount(const QString& TableName);
    virtual void DeleteAllRecords(const QString& TableName);
    virtual QString GetIdentityInsertOnSQL(const QString& TableName);
    virtual void IdentityInsertOn(const QString& TableName);
    virtual QString GetIdentityInsertOffSQL(const QString& TableName);
    virtual void IdentityInsertOff(const QString& TableName);
    virtual bool IsTriggerDisabled(TCRVTrigger* Trigger);

    // Loads the target definition of Id when Id differs from DBID and is not empty.
    void SetDBID(const QString& Id);
    void NotifyObjectAdded(TCRVNamedObject* Object);
    // Both throw ECRVError without a shared query; errors of the engine pass to the caller.
    virtual void ExecuteSQL(const QString& SQL);
    void OpenSQL(const QString& SQL);
    bool ImportIntoDataDictionary(TCRVDataDictionary* DataDictionary);

protected:
    // Runs Request as the driver gives it and hands every row to Row; false when the driver has
    // no text for it (no query is made then).
    // Formatted, the text goes through FormatCatalogSQL without arguments first.
    bool ForEachCatalogRow(TCatalogRequest Request, const std::function<void(const TDBQuery& Query)>& Row,
                           bool Formatted = false);
    // The rows of a name list: Column, or schema + "." + Column when the row has a schema.
    void GetObjectNames(TCatalogRequest Request, const QString& Column, QStringList& List,
                        bool WithoutSchema);
    // Runs SQL on a new query of the driver, closed and freed afterwards.
    void ExecuteInNewQuery(const QString& SQL);
    TDBQuery& RequireSharedQuery();
    // True unless the option holds exactly "0".
    bool IsOptionOn(const QString& Name) const;
    void RunCatalogText(const QString& Text, const std::function<void(const TDBQuery& Query)>& Row);
    // The same with values bound to the text's ":name" markers.
    void RunCatalogText(const QString& Text, const std::vector<std::pair<QString, QVariant>>& Arguments,
                        const std::function<void(const TDBQuery& Query)>& Row);
    // Runs the request for one table (its schema and name put in) and hands every row to Row. A
    // driver that reads a catalog once for all tables hands the entity's rows from there.
    virtual void ForEachTableRow(TCatalogRequest Request, TCRVEntity* Entity,
                                 const std::function<void(const TDBQuery& Query)>& Row);
    // Whether the table of Key (schema + "." + name, or the name) is to be imported: in the
    // selection (case-insensitive) and through the object filter.
    bool IsTableSelected(const QString& Key);
    // Logs Text followed by the exception's message as an error; false when Step threw.
    bool Guarded(const QString& Text, const std::function<void()>& Step);
    // One statement over all tables at once: each row goes to Row with the entity that Lookup
    // finds for its RE_SCHEMANAME and RE_TABLENAME; rows of tables outside the model are
    // skipped. With a RowError ("%1" the entity's name) a failing row is logged as RowError and
    // the message and the pass goes on; any other failure ends the pass, logged after PassError.
    void ForEachEntityRow(const QString& SQL, const QString& RowError, const QString& PassError,
                          const std::function<TCRVEntity*(const QString& Schema, const QString& Table)>& Lookup,
                          const std::function<void(TCRVEntity* Entity, const TDBQuery& Query)>& Row);
    // Column joins the entity's unique constraint of that name (a new one at table level when
    // there is none), which takes the name as written.
    void AddImportedUniqueColumn(TCRVEntity* Entity, const QString& Name, const QString& Column);
    TCRVConstraint* AddImportedCheckConstraint(TCRVEntity* Entity, const QString& Name, const QString& Value,
                                               const QString& Comment);
    // The entity's index of the row's RE_INDEXNAME; a new one takes the row's type (as the
    // target writes it), clustering, sort option, comment and options.
    TCRVIndex* FindOrAddImportedIndex(TCRVEntity* Entity, const TDBQuery& Query, bool* Added = nullptr);
    // A column on Attribute, or without one an expression column; its sort option from the row
    // when the target sorts index columns.
    TCRVIndexColumn* AddImportedIndexColumn(TCRVIndex* Index, TCRVAttribute* Attribute, const QString& Expression,
                                            const TDBQuery& Query);
    // A column the index carries but does not key on, kept in the INCLUDE list of its options.
    static void AddImportedIncludedColumn(TCRVIndex* Index, const QString& Column);
    // The code rows of views, procedures and functions: one object per name, later rows appended.
    void ImportCodeObjects(TCRVDataDictionary* DataDictionary, TCatalogRequest Request,
                           const QString& NameColumn, const QString& Kind, bool IsView);
    // Appends Body to the view or procedure Schema.Name of the model (a text the catalog splits
    // over several rows) and gives nullptr; else adds it, logged and announced, and gives it.
    TCRVCodeObject* AddCodeObjectText(TCRVDataDictionary* DataDictionary, bool IsView, const QString& Schema,
                                      const QString& Name, const QString& Body, const QString& Kind);

private:
    // The case-folded keys of ObjectSelection, and the list they were made of: sharing its data,
    // it tells whether ObjectSelection was changed since.
    QStringList m_FoldedSelectionSource;
    QSet<QString> m_FoldedSelection;
};
