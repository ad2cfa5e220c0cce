#pragma once

// The restructure of one Paradox table: setting TableName loads the table's description (fields,
// primary index); the caller edits it through the operations below and DoRestructure rewrites
// the table with it, keeping every record. The table files are read and written through pxlib.
// Validity checks and referential integrity are kept in the description and checked as the
// engine would, but their file (".VAL") is not written here: DoRestructure refuses to apply
// them rather than report them done.

#include <QByteArray>
#include <QList>
#include <QString>

#include <array>
#include <functional>

enum TdBasePxFieldType : int
{
    pxUnknown,
    pxAlpha,
    pxNumber,
    pxMoney,
    pxShort,
    pxLongInteger,
    pxBCD,
    pxDate,
    pxTime,
    pxTimestamp,
    pxMemo,
    pxFormattedMemo,
    pxGraphic,
    pxOLE,
    pxLogical,
    pxAutoincrement,
    pxBinary,
    pxBytes,
    dbCharacter,
    dbFloat,
    dbNumber,
    dbDate,
    dbMemo,
    dbLogical,
    dbOLE,
    dbBinary,
    dbLong,
    dbDateTime,
    dbDouble,
    dbAutoincrement,
    dbBytes,
    dbLock
};

// The engine's physical type code of a field type (0 for pxUnknown) and back.
quint16 BDEPhysicalType(TdBasePxFieldType Type);
TdBasePxFieldType FieldTypeFromBDE(quint16 PhysicalType);

struct TFieldDesc
{
    QString Name;
    TdBasePxFieldType FieldType = pxUnknown;
    quint16 Length = 0;    // for pxBCD the number of decimals
    quint16 Precision = 0; // not used for pxBCD
};

enum TLookupType
{
    ltCurrentField,
    ltAllCorresponding
};

enum TLookupAccess
{
    laFillNoHelp,
    laHelpAndFill
};

struct TValCheckDesc
{
    bool Required = false;
    QString MinimumValue;
    QString MaximumValue;
    QString DefaultValue;
    QString Picture;
    QString LookupDatabaseName;
    QString LookupTableName;
    TLookupType LookupType = ltCurrentField;
    TLookupAccess LookupAccess = laHelpAndFill;
};

enum TUpdateRule
{
    urCascade,
    urRestrict
};

struct TRefIntDesc
{
    QString MasterDatabaseName; // set through TRestructure::SetDatabaseName
    QString MasterTableName;
    TUpdateRule ModifyOperation = urCascade;
    TUpdateRule DeleteOperation = urRestrict;
};

// Operation codes of the descriptors.
enum : int
{
    opNone = 0,
    opAdd = 1,
    opModify = 3,
    opDrop = 4
};

// Value flags of a validity check's minimum, maximum and default.
enum : quint8
{
    vfNone = 0,
    vfValue = 1,
    vfToday = 2,
    vfNow = 3
};

constexpr int MaxKeyFields = 16;
constexpr int ValueBufferSize = 256;

struct TBDEFieldDesc
{
    int FieldNumber = 0;
    QString Name;
    quint16 PhysicalType = 0;
    int Units1 = 0;
    int Units2 = 0;
    // The field's number in the loaded table, 0 for a new field: the records follow it.
    int SourceField = 0;
};

struct TBDEValCheckDesc
{
    int FieldNumber = 0;
    bool Required = false;
    quint8 MinimumFlag = vfNone;
    quint8 MaximumFlag = vfNone;
    quint8 DefaultFlag = vfNone;
    QByteArray Minimum = QByteArray(ValueBufferSize, '\0');
    QByteArray Maximum = QByteArray(ValueBufferSize, '\0');
    QByteArray Default = QByteArray(ValueBufferSize, '\0');
    QString Picture;
    int LookupCode = 0;
    QString LookupPath;
    bool IsEmpty() const;
};

struct TBDERefIntDesc
{
    QString Name;
    int Type = 1; // dependent
    QString MasterTable;
    int UpdateQualifier = 0; // 1 cascade, 0 restrict
    int DeleteQualifier = 0;
    int FieldCount = 0;
    std::array<int, MaxKeyFields> ThisFields{};
    std::array<int, MaxKeyFields> MasterFields{};
};

struct TBDEIndexDesc
{
    QString Name;
    int IndexId = 0;
    bool Primary = false;
    bool Unique = false;
    bool Descending = false;
    bool Maintained = false;
    int FieldsInKey = 0;
    std::array<int, MaxKeyFields> KeyFields{};
};

class TRestructure
{
public:
    TRestructure();
    virtual ~TRestructure();
    TRestructure(const TRestructure&) = delete;
    TRestructure& operator=(const TRestructure&) = delete;

    TFieldDesc Field;
    TValCheckDesc ValCheck;
    TRefIntDesc RefInt;
    bool PackTable = true;
    quint16 PrimaryIndexFieldCount = 0;
    std::function<void(TRestructure* Sender, TFieldDesc& Field)> OnFieldInappropriate;

    QString DatabaseName() const { return m_DatabaseName; }
    void SetDatabaseName(const QString& Folder);
    QString TableName() const { return m_TableName; }
    // Discards pending changes and loads the table's description; throws "Table could not be
    // opened" when it cannot be read.
    void SetTableName(const QString& FileName);

    virtual void SetBDEFieldType(TBDEFieldDesc& Descriptor, TdBasePxFieldType Type);
    virtual bool IsFieldTypeValid();
    virtual int FieldIndex(const QString& Name);
    virtual void AddField(bool WithValCheck);
    virtual void InsertField(int Position, bool WithValCheck);
    virtual void MoveField(int OldPosition, int NewPosition);
    virtual void DeleteField(int Position);
    virtual void ChangeField(int Position, bool WithValCheck);
    virtual void AddValCheck(const QString& FieldName);
    virtual void ChangeValCheck(const QString& FieldName);
    virtual void DeleteValCheck(const QString& FieldName);
    virtual void AddRefInt(const QString& Name, const QString& IndexName);
    virtual void DropRefInt(const QString& Name);

    bool HasValCheck(const QString& FieldName);
    bool CanHaveValCheck(const QString& FieldName);
    // The value flag; Buffer becomes the 256-byte stored form. Throws ECRVError on a text that
    // does not convert. Dates and times are read as "yyyy-MM-dd", "hh:mm:ss[.zzz]" and
    // "yyyy-MM-dd hh:mm:ss", whatever the user's locale.
    static quint8 ValueTextToBDE(const QString& Text, TdBasePxFieldType Type, QByteArray& Buffer, int Decimals);
    static QString BDEValueToText(TdBasePxFieldType Type, const QByteArray& Buffer);

    void DoRestructure();
    void LoadFieldInfo(int FieldNumber);

    // The loaded description, with an operation code per descriptor.
    QString TableType;
    int TableLevel = 0;
    bool Protected = false;
    QList<TBDEFieldDesc> Fields;
    QList<int> FieldOps;
    QList<TBDEValCheckDesc> ValChecks;
    QList<int> ValCheckOps;
    QList<TBDERefIntDesc> RefInts;
    QList<int> RefIntOps;
    QList<TBDEIndexDesc> Indexes;
    QList<int> IndexOps;
    bool HadPrimaryIndex = false;

protected:
    // Reads the description of TableName; a test puts a description of its own in place.
    virtual void LoadStructure();
    // Rewrites the table with the description; the records follow their fields.
    virtual void WriteTable();
    // The index descriptors of another table of the folder.
    virtual QList<TBDEIndexDesc> ReadIndexDescriptors(const QString& TableName);

    QString TablePath(const QString& FileName) const;
    TdBasePxFieldType FieldTypeOf(const QString& FieldName);
    int FieldDecimals(const QString& FieldName);
    int ValCheckPosition(const QString& FieldName);

private:
    void FillFieldDescriptor(TBDEFieldDesc& Descriptor);
    void ApplyPrimaryIndex();
    void WriteValCheck(TBDEValCheckDesc& Check, bool Changing);
    void Clear();

    QString m_DatabaseName;
    QString m_TableName;
    bool m_Loaded = false;
};
