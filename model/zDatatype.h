#pragma once

#include "model/zNamedObject.h"
#include "model/zSLDatatypes.h"

#include <QString>

#include <memory>

// The data type of one attribute, domain or package item. It names a type definition of the
// target's data types by list name; the definition decides which values apply, their defaults
// and the physical type text. Written as the DT element inside the owner's element. A part of its
// owner, not a model object of its own: every column has one, so it carries no name, identifier or
// events.
class TCRVDataType : public TCRVObject
{
public:
    explicit TCRVDataType(TCRVObject* AOwner);

    TCRVObject* Owner = nullptr;

    qint32 Precision = 0;
    qint32 Seed = 1;
    qint32 Increment = 1;
    bool Unsigned = false;
    bool ZeroFill = false;
    bool AllowZeroLength = false;
    bool AutoNumber = false;
    QString Length;
    // The list name of the type definition.
    QString DataType;
    // The definition's name template filled with these values; empty for an unknown name.
    QString PhysName;

    // The texts few types set, held apart and made only when one is written.
    struct TRareTexts
    {
        QString Items;
        QString Expression;
        QString CharacterSet;
        QString Collation;
        QString SubType;
        QString SegmentSize;
        QString DTOptions;
        QString ArrayOptions;
        // The definition's other two templates filled with these values.
        QString PhysAutoNumberText;
        QString PhysExtraText;
    };
    // Empty texts while none was written.
    const TRareTexts& RareTexts() const;
    // Makes the texts when absent.
    TRareTexts& EditRareTexts();

    // The values a new data type starts with: the target's default type and its defaults.
    // The constructor runs it; a subclass that takes its data types from elsewhere runs it
    // again once it can reach them.
    void InitNewDataType();

    // Each setter acts only on a real change (texts compared case-sensitively) and then
    // refreshes the filled templates.
    void SetListName(const QString& Value);
    void SetLength(const QString& Value);
    void SetPrecision(qint32 Value);
    void SetSeed(qint32 Value);
    void SetIncrement(qint32 Value);
    void SetUnsigned(bool Value);
    void SetZeroFill(bool Value);
    void SetAllowZeroLength(bool Value);
    void SetAutoNumber(bool Value);
    void SetItems(const QString& Value);
    void SetExpression(const QString& Value);
    void SetCharacterSet(const QString& Value);
    void SetCollation(const QString& Value);
    void SetSubType(const QString& Value);
    void SetSegmentSize(const QString& Value);
    void SetDataTypeOptions(const QString& Value);
    void SetArrayOptions(const QString& Value);
    void Changed();

    void ResetToTypeDefaults();
    bool GetTypeDefinition(TDefRec& Record) const;
    // Throws ECRVError for a definition whose group text is no group name.
    int GetTypeGroup() const;
    bool RequiresLength() const;
    bool RequiresPrecision() const;

    QString GetPhysicalText() const;
    QString GetAutoNumberText() const;
    QString GetPhysicalTypeName() const;
    TDataTypeValues GetValues() const;

    // The data types of the model at the end of the owner chain; nil when it ends elsewhere.
    virtual TSLDatatypes* GetDataTypes() const;
    // The owner, when it is a named object, is sender and object of a message.
    virtual void ReportMessage(TCRVMessageKind Kind, const QString& Text, const TCRVMessageEvent& Handler);
    QString GetPropertyValue(const QString& PropertyName) const;
    void SetPropertyValue(const QString& PropertyName, const QString& Text);
    quint8 GetPropertySupport(const QString& PropertyName) const;
    void ValidateName(const QString& PropertyName, const QString& Value);
    void Assign(const TCRVDataType& Source, bool CopyControls = false);
    bool CheckObject(bool Flag, const TCRVMessageEvent& Handler);
    // Refreshes the filled templates; fires no change event.
    void DoChange();
    // The DT element, whatever tag is asked for.
    void AppendXMLElementTo(QString& XML, const QString& Tag) const;
    QString WriteXMLElement(const QString& Tag) const;
    // The elements inside DT.
    void AppendXMLContent(QString& XML) const;
    // Reads the elements of a DT element's content.
    bool ReadXML(const QString& Text);

private:
    template <typename T> void Store(T& Field, const T& Value);
    void StoreRare(QString TRareTexts::*Field, const QString& Value);
    // Keeps a filled template in the rare texts, made only for a text that is not empty.
    void SetRareText(QString TRareTexts::*Field, QString Value);

    std::unique_ptr<TRareTexts> m_RareTexts;
    TCRVNamedObject* MessageObject() const;
};

// The data type a column holds in itself, one allocation less per column; read through ->, *
// and get() as a pointer to it.
class TCRVOwnDataType
{
public:
    explicit TCRVOwnDataType(TCRVObject* Owner) : m_Type(Owner) {}
    TCRVOwnDataType(const TCRVOwnDataType&) = delete;
    TCRVOwnDataType& operator=(const TCRVOwnDataType&) = delete;

    TCRVDataType* get() const { return &m_Type; }
    TCRVDataType* operator->() const { return &m_Type; }
    TCRVDataType& operator*() const { return m_Type; }
    explicit operator bool() const { return true; }

private:
    mutable TCRVDataType m_Type;
};
