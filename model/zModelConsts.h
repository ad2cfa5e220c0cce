#pragma once

#include "foundation/zLogger.h"
#include <QLatin1StringView>
#include <QString>

// Object kinds and the fixed name tables of the model. Every table is indexed from 0 and read by
// index only; callers pass a stored kind or a value their reader has limited to the table.

using TCRVObjectKind = quint8;

enum : TCRVObjectKind
{
    okNone = 0,
    okEntity = 1,
    okTextArea = 2,
    okSubCategory = 3,
    okRelationship = 4,
    okDomain = 5,
    okGroupbox = 6,
    okTrigger = 7,
    okSequence = 8,
    okIndex = 9,
    okAttribute = 10,
    okSubCategoryConnection = 11,
    okStamp = 12,
    okDiagram = 13,
    okProcedure = 14,
    okView = 15,
    okConstraint = 16,
    okTableConstraint = 17,
    okColumnConstraint = 18,
    okRule = 19
};

inline constexpr int ObjectKindCount = 20;

// The texts are exact, oddities of kinds 3, 11 and 19 included.
extern const QLatin1StringView ObjectKindXMLTags[ObjectKindCount];
extern const QLatin1StringView ObjectKindControlTags[ObjectKindCount];
extern const QLatin1StringView ObjectKindCaptions[ObjectKindCount];
extern const QLatin1StringView ObjectKindLowerNames[ObjectKindCount];
extern const QLatin1StringView ObjectKindPluralCaptions[ObjectKindCount];
extern const QLatin1StringView ObjectKindTablePluralCaptions[ObjectKindCount];

// The kind whose XML tag is Tag (case ignored); "CONSTRAINT" gives 16. okNone for an unknown tag.
TCRVObjectKind ObjectKindFromXMLTag(const QString& Tag);

// ---- The class created for each kind. The model classes register themselves here (they live
// above this unit); kinds 0 and 13 stand for entities, kinds 16 to 18 for constraints.
struct TCRVNamedObjectClass;
const TCRVNamedObjectClass* ObjectKindClasses(TCRVObjectKind Kind);
void RegisterObjectKindClass(TCRVObjectKind Kind, const TCRVNamedObjectClass& Class);

// ---- A small set over the values 0..31 (object kinds, referential actions, capabilities).
class TCRVSmallSet
{
public:
    constexpr TCRVSmallSet() = default;
    static constexpr TCRVSmallSet FromBits(quint32 Bits)
    {
        TCRVSmallSet s;
        s.m_Bits = Bits;
        return s;
    }
    constexpr void Include(int Value) { m_Bits |= Bit(Value); }
    constexpr void Exclude(int Value) { m_Bits &= ~Bit(Value); }
    constexpr bool Contains(int Value) const { return (m_Bits & Bit(Value)) != 0; }
    constexpr bool IsEmpty() const { return m_Bits == 0; }
    constexpr quint32 Bits() const { return m_Bits; }
    constexpr TCRVSmallSet& operator+=(TCRVSmallSet Other)
    {
        m_Bits |= Other.m_Bits;
        return *this;
    }
    constexpr bool operator==(const TCRVSmallSet&) const = default;

private:
    static constexpr quint32 Bit(int Value) { return Value >= 0 && Value < 32 ? quint32(1) << Value : 0; }
    quint32 m_Bits = 0;
};

using TCRVObjectKindSet = TCRVSmallSet;
using TCRVReferentialActionSet = TCRVSmallSet;

// ---- Other tables
extern const QLatin1StringView RelationshipTypeNames[4];
extern const QLatin1StringView CardinalityNames[5];

enum : int
{
    raNone = 0,
    raRestrict = 1,
    raCascade = 2,
    raSetNull = 3,
    raSetDefault = 4
};
extern const QLatin1StringView ReferentialActionNames[5];

enum : int
{
    dtgUnknown = 0,
    dtgExactNumeric = 1,
    dtgApproximateNumeric = 2,
    dtgString = 3,
    dtgDateAndTime = 4,
    dtgBinary = 5,
    dtgAutonumber = 6,
    dtgSet = 7,
    dtgBoolean = 8,
    dtgOthers = 9,
    dtgComputedBy = 10
};
inline constexpr int DataTypeGroupCount = 11;
extern const QLatin1StringView DataTypeGroupNames[DataTypeGroupCount];

enum : int
{
    ttSQL = 0,
    ttDatabaseIndependent = 10
};
inline constexpr int TargetTypeCount = 11;
extern const QLatin1StringView TargetTypeNames[TargetTypeCount];

extern const QLatin1StringView MessageKindNames[5];

extern const QLatin1StringView NameConflictResolutionNames[2];

// Paper sizes in whole millimetres, portrait. Entry 13 ("Custom") takes the diagram's own size.
inline constexpr int PaperSizeCount = 14;
inline constexpr int PaperSizeA4 = 4;
inline constexpr int PaperSizeCustom = 13;
extern const QLatin1StringView PaperSizeNames[PaperSizeCount];
extern const int PaperWidths[PaperSizeCount];
extern const int PaperHeights[PaperSizeCount];
