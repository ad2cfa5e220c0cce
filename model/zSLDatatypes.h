#pragma once

#include "model/zModelConsts.h"

#include <QHash>
#include <QString>
#include <QStringList>

// ---- Target data types: one ".typ" file in memory.

// One data-type line of a ".typ" file.
struct TDefRec
{
    QString ListName;
    QString PhysName;
    QString PhysExtra;
    QString PhysAutoNumber;
    QString TypeGroup;
    qint32 DefLength = 0;
    qint32 DefPrecision = 0;
    bool IsDefaultDataType = false;
    bool EnableAutoNumber = false;
    bool IsAutoNumber = false;
    QString FKPhysName;
    qint32 MaxLength = 0;
    QString Synonyms;
    qint32 DefinitionID = 0;
    bool ViewInDomainOnly = false;
    bool CreateAsType = false;

    bool operator==(const TDefRec&) const = default;
};

// Capability bits of a data type (what its templates take); bits 8 and 9 are never set.
enum : int
{
    dcLength = 0,
    dcPrecision = 1,
    dcZeroFill = 2,
    dcUnsigned = 3,
    dcSeed = 4,
    dcIncrement = 5,
    dcItems = 6,
    dcAutoNumber = 7,
    dcAllowZeroLength = 10,
    dcExpression = 11,
    dcCharacterSet = 12,
    dcSubType = 13,
    dcSegmentSize = 14,
    dcDataTypeOptions = 15,
    dcArrayOptions = 16,
    dcCollation = 17
};
using TDataTypeCapabilities = TCRVSmallSet;

// The values that fill the placeholders of a type's templates.
struct TDataTypeValues
{
    QString Length;
    qint32 Precision = 0;
    qint32 Seed = 0;
    qint32 Increment = 0;
    bool Unsigned = false;
    bool ZeroFill = false;
    bool AllowZeroLength = false;
    QString Items;
    QString Expression;
    QString CharacterSet;
    QString Collation;
    QString SubType;
    QString SegmentSize;
    QString DTOptions;
    QString ArrayOptions;

    bool operator==(const TDataTypeValues&) const = default;
};

// The group number 0..10 of a group name (exact); throws ECRVError for any other text.
int TypeGroupFromText(const QString& Text);

// Fills a physical type template: optional "[...]" parts are kept only when a placeholder in them
// has a value; "~[" and "~]" are literal brackets.
QString FillDataTypeTemplate(const QString& Template, const TDataTypeValues& Values, bool OnlyIfFilled);

class TSLDatatypes
{
public:
    static const QString HeaderLine;

    // The data-type lines; the only stored form of a type. A line appended here is found by
    // list name only after the next LoadFromFile.
    QStringList& Lines() { return m_Lines; }
    const QStringList& Lines() const { return m_Lines; }
    int Count() const { return int(m_Lines.size()); }
    const QStringList& ListNameIndex() const { return m_ListNameIndex; }
    TDataTypeCapabilities AllCapabilities() const { return m_AllCapabilities; }

    // The objects of one model may be read on several threads at once. Ready makes every answer
    // the lookups keep; while a TSharedReader lives on a thread, that thread's lookups only read
    // what is kept and work out anything else without keeping it. Nothing may change the lines
    // while shared readers work.
    void ReadyForSharedReaders() const;
    class TSharedReader
    {
    public:
        TSharedReader();
        ~TSharedReader();
        TSharedReader(const TSharedReader&) = delete;
        TSharedReader& operator=(const TSharedReader&) = delete;

    private:
        bool m_Outer;
    };

    // Throws ECRVError when the file cannot be read.
    void LoadFromFile(const QString& FileName);
    // Throws ECRVError for an unknown type group or when the file cannot be written.
    void SaveToFile(const QString& FileName) const;

    static TDefRec ParseDataTypeLine(const QString& Line);
    static QString FormatDataTypeLine(const TDefRec& Record);
    void SetDefaultDataType(const QString& ListName);
    void SetListNameAt(int Index, const QString& ListName);
    // Appends or replaces (Index) the line of Record and keeps the list-name index in step.
    void AddDataType(const TDefRec& Record);
    void ReplaceDataType(int Index, const TDefRec& Record);
    void DeleteDataType(int Index);

    int IndexOfListName(const QString& ListName) const;
    int IndexOfNameOrSynonym(const QString& Name) const;
    int IndexOfDefinitionID(qint32 DefinitionID) const;
    QString FindBySynonym(const QString& Name) const;
    // Lets go of the answers IndexOfListName and FindBySynonym keep for the names asked.
    void ForgetAskedNames() const;
    // Throws ECRVError "List index out of bounds (n)." for an index outside the lines.
    TDefRec GetRecord(int Index) const;
    // The record of the list name, nullptr when there is none; valid until the list changes or
    // another record is read.
    const TDefRec* FindRecord(const QString& ListName) const;
    // Throw ECRVError "Data type with list name "x" not found.".
    TDefRec GetByListName(const QString& ListName) const;
    TDefRec GetByNameOrSynonym(const QString& Name) const;
    // The first type flagged default; false (Record unchanged) when none is.
    bool GetDefaultDataType(TDefRec& Record) const;
    QString GetAutoNumberTypeName() const;
    bool IsNumeric(const QString& ListName) const;
    bool IsCreateAsType(const QString& ListName) const;
    TDataTypeCapabilities GetCapabilities(const QString& ListName) const;
    bool HasLengthParameter(const QString& ListName) const;
    bool HasPrecisionParameter(const QString& ListName, const QString& Length) const;
    void GetAllListNames(QStringList& List) const;
    void GetSelectableListNames(QStringList& List) const;
    QString GetListNamesText(bool All) const;
    QString GetDataTypeXML(int Index) const;
    QString GetAllDataTypesXML() const;

    // The type of this target that best stands for a type of another system. Message is empty
    // unless the default type had to be taken; Record stays as passed when there is none.
    void MapSourceDataType(qint32 DefinitionID, const QString& SourceName, TDefRec& Record,
                           QString& Message) const;
    static bool GetDataTypeFamily(const QString& Name, QStringList& List);

    // Empty texts for an unknown list name.
    QString BuildPhysicalDataType(bool AutoNumber, const QString& ListName,
                                  const TDataTypeValues& Values) const;
    QString BuildAutoNumberClause(bool AutoNumber, const QString& ListName,
                                  const TDataTypeValues& Values) const;
    QString BuildPhysicalTypeName(const QString& ListName, const TDataTypeValues& Values) const;

private:
    static TDataTypeCapabilities CapabilitiesOf(const TDefRec& Record);
    void RebuildIndex();
    // The parsed form of line Index, parsed again only when the line changed.
    const TDefRec& RecordAt(int Index) const;
    // CapabilitiesOf the record of line Index, made when the line is parsed.
    TDataTypeCapabilities CapabilitiesAt(int Index) const;
    // Throws ECRVError "List index out of bounds (n)." for an index without a line.
    const TDefRec& CheckedRecordAt(int Index) const;

    QStringList m_Lines;
    QStringList m_ListNameIndex;
    mutable QHash<QString, int> m_NameLookup; // folded list name -> first index
    mutable QHash<QString, int> m_AskedLookup; // list name as asked -> its answer
    mutable bool m_NameLookupValid = false;
    TDataTypeCapabilities m_AllCapabilities;
    mutable QStringList m_ParsedLines;
    mutable QList<TDefRec> m_ParsedRecords;
    mutable QList<TDataTypeCapabilities> m_ParsedCapabilities;
    // FindBySynonym's answers, and the lines they were found in: holding the lines makes any
    // change of them detach m_Lines, which drops the answers.
    mutable QStringList m_SynonymLines;
    mutable QHash<QString, QString> m_SynonymAnswers;
    // Whether the synonym answers are those of the current lines (they are dropped otherwise).
    bool SynonymAnswersCurrent() const;
};

// ---- Conversion rules (".dcr" data types, ".fcr" functions) of one source target.

class TSLDataTypeConversionRules
{
public:
    static const QString HeaderLine;

    QStringList& Lines() { return m_Lines; }
    const QStringList& Lines() const { return m_Lines; }

    // Keeps the rules of SourceDBID, sorted; throws ECRVError when the file cannot be read.
    void LoadRulesForSource(const QString& FileName, const QString& SourceDBID);
    bool ConvertDataType(const QString& SourceType, const QString& Length, qint32 Precision,
                         QString& DestinationType, QString& DestinationLength,
                         qint32& DestinationPrecision) const;

    static int CompareConversionRules(const QString& A, const QString& B);
    void SortConversionRules();
    int FindConversionRule(const QString& SourceType, int Start) const;
    static qint32 ConvertPrecision(qint32 Precision, const QString& Conversion);
    static QString ConvertLength(const QString& Length, const QString& Conversion, qint32 NewPrecision);

private:
    QStringList m_Lines;
};

class TSLFunctionConversionRules
{
public:
    QStringList& Lines() { return m_Lines; }
    const QStringList& Lines() const { return m_Lines; }

    // Keeps the rules of SourceDBID in file order; throws ECRVError when the file cannot be read.
    void LoadRulesForSource(const QString& FileName, const QString& SourceDBID);
    // Result is Expression when no rule applies.
    bool ConvertExpression(const QString& Expression, QString& Result) const;
    int FindFunctionRule(const QString& Expression, int Start) const;

private:
    QStringList m_Lines;
};

// The value of the digits at the start of Text (after blanks and a sign); 0 when there are none.
qint32 LeadingIntegerValue(const QString& Text);
