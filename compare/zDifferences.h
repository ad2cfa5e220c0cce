#pragma once

#include "model/zNamedObject.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

// The result of comparing two models: one entry per compared object with its status and the
// line-by-line difference of its two descriptions. "Left" is the comparison's source side and
// "Right" its reference side. The counters are only as fresh as the last recount.
using TCRVDifferenceStatus = quint8;
enum : TCRVDifferenceStatus
{
    dsNone = 0,
    dsLeftOnly = 1,
    dsUnchanged = 2,
    dsChanged = 3,
    dsRightOnly = 4
};
inline constexpr int DifferenceStatusCount = 5;
extern const QLatin1StringView DifferenceStatusNames[DifferenceStatusCount];

// One line of a difference; either text may hold "<BOLD>" and "</BOLD>" around changed words.
class TCRVDiffDetailsItem
{
public:
    QString RightString;
    QString LeftString;
    TCRVDifferenceStatus Status = dsNone;

    QString ToXML() const;
};

// An object identifier that counts every write to any of its kind, so an index by it can tell that
// it is out of date.
class TCRVTrackedObjectID
{
public:
    TCRVTrackedObjectID(qint32 Value = -1) : m_Value(Value) {}
    TCRVTrackedObjectID(const TCRVTrackedObjectID& Other) = default;
    TCRVTrackedObjectID& operator=(const TCRVTrackedObjectID& Other)
    {
        m_Value = Other.m_Value;
        Written();
        return *this;
    }
    operator qint32() const { return m_Value; }
    static quint64 Writes();

private:
    static void Written();
    qint32 m_Value;
};

class TCRVDifference : public TCRVNamedObject
{
public:
    explicit TCRVDifference(TCRVObject* Owner);
    const TCRVNamedObjectClass& ClassType() const override;

    QStringList LeftText;
    QStringList RightText;
    std::vector<std::unique_ptr<TCRVDiffDetailsItem>> Details;
    QString LeftName;
    QString RightName;
    TCRVTrackedObjectID ObjectID;
    TCRVObjectKind ObjectKind = okNone;
    QString ObjectClassName;
    TCRVDifferenceStatus Status = dsNone;
    // The action applying the difference would perform; set by the flows.
    QString Description;

    TCRVDiffDetailsItem* AddDetail(TCRVDifferenceStatus LineStatus, const QString& Left,
                                   const QString& Right);
    // The DIFFITEM blocks of all detail lines, as the line grids read them.
    QString DetailsXML() const;

    // Case ignored; 0 when Text names no status.
    static TCRVDifferenceStatus StatusFromText(const QString& Text);

    QString GetPropertyValue(const QString& PropertyName) const override;
    void SetPropertyValue(const QString& PropertyName, const QString& Text) override;
    quint8 GetPropertySupport(const QString& PropertyName) const override;
};

class TCRVDifferences : public TCRVNamedObjectsList
{
public:
    TCRVDifferences() : TCRVNamedObjectsList(true) {}

    qint32 LeftOnlyCount = 0;
    qint32 RightOnlyCount = 0;
    qint32 UnchangedCount = 0;
    qint32 ChangedCount = 0;
    qint32 SelectedLeftOnlyCount = 0;
    qint32 SelectedRightOnlyCount = 0;
    qint32 SelectedUnchangedCount = 0;
    qint32 SelectedChangedCount = 0;

    TCRVDifference* GetDifference(int Index) const { return static_cast<TCRVDifference*>(GetItem(Index)); }
    TCRVDifference* AddDifference();

    void CountStatuses();
    void CountSelectedStatuses();
    void SelectAllChanged();
    // The first entry in list order with the object identifier ID.
    TCRVDifference* FindByObjectID(qint32 ID) const;
    void CollectByKindAndStatus(QList<TCRVDifference*>& List, TCRVObjectKind Kind,
                                TCRVDifferenceStatus Status) const;

private:
    // Made again when the list or any object identifier changed since.
    mutable QHash<qint32, TCRVDifference*> m_ByObjectID;
    mutable bool m_ByObjectIDSeen = false;
    mutable quint64 m_ByObjectIDRevision = 0;
    mutable quint64 m_ByObjectIDWrites = 0;
};
