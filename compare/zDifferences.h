#pragma once

#include "model/zNamedObject.h"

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
    qint32 ObjectID = -1;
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
    TCRVDifference* FindByObjectID(qint32 ID) const;
    void CollectByKindAndStatus(QList<TCRVDifference*>& List, TCRVObjectKind Kind,
                                TCRVDifferenceStatus Status) const;
};
