/*
 * Holds the outcome of a comparison as a list of differences, each with a status, names and line
 * details, and lets callers read, select, count and find them. Status values and their texts are
 * converted through one shared table. Finding an entry by object identifier uses a hash built on
 * demand, which is rebuilt once the list's revision or a program-wide count of identifier writes
 * has moved on.
 */
#include "compare/zDifferences.h"

#include "foundation/zXMLUtils.h"

#include <atomic>

using namespace Qt::StringLiterals;

// The position of a name is the numeric value of its status, so the enumeration and this table
// must change together.
const QLatin1StringView DifferenceStatusNames[DifferenceStatusCount] = {""_L1, "Left only"_L1, "Unchanged"_L1,
                                                                        "Changed"_L1, "Right only"_L1};

namespace {

// A value beyond the table gives an empty string instead of reading past its end.
QString StatusName(TCRVDifferenceStatus Status)
{
    return Status < DifferenceStatusCount ? QString(DifferenceStatusNames[Status]) : QString();
}

} // namespace

QString TCRVDiffDetailsItem::ToXML() const
{
    return MakeXMLBlock(u"DIFFITEM"_s, MakeXMLElement(u"RIGHTSTRING"_s, RightString) +
                                           MakeXMLElement(u"LEFTSTRING"_s, LeftString) +
                                           MakeXMLElement(u"STATUS"_s, StatusName(Status)));
}

TCRVDifference::TCRVDifference(TCRVObject* Owner) : TCRVNamedObject(Owner) {}

const TCRVNamedObjectClass& TCRVDifference::ClassType() const
{
    return ClassOf<TCRVDifference>();
}

// Details owns the new item. The returned pointer stays valid while further details are added,
// because the container moves only the owning pointers, not the items.
TCRVDiffDetailsItem* TCRVDifference::AddDetail(TCRVDifferenceStatus LineStatus, const QString& Left,
                                               const QString& Right)
{
    auto item = std::make_unique<TCRVDiffDetailsItem>();
    item->Status = LineStatus;
    item->LeftString = Left;
    item->RightString = Right;
    Details.push_back(std::move(item));
    return Details.back().get();
}

QString TCRVDifference::DetailsXML() const
{
    QString xml;
    for (const auto& item : Details)
        xml += item->ToXML();
    return xml;
}

// Matches the whole text, ignoring case: "right only" is found at index 4 and becomes the status
// with that value. Unknown text gives dsNone.
TCRVDifferenceStatus TCRVDifference::StatusFromText(const QString& Text)
{
    for (int i = 0; i < DifferenceStatusCount; ++i)
        if (Text.compare(DifferenceStatusNames[i], Qt::CaseInsensitive) == 0)
            return TCRVDifferenceStatus(i);
    return dsNone;
}

QString TCRVDifference::GetPropertyValue(const QString& PropertyName) const
{
    auto is = [&](QLatin1StringView Name) { return PropertyName.compare(Name, Qt::CaseInsensitive) == 0; };
    if (is("Status"_L1))
        return StatusName(Status);
    if (is("RightName"_L1))
        return RightName;
    if (is("LeftName"_L1))
        return LeftName;
    if (is("Description"_L1))
        return Description;
    if (is("ObjectClassName"_L1))
        return ObjectClassName;
    return TCRVNamedObject::GetPropertyValue(PropertyName);
}

// Only Status and Description are written here; other names, including LeftName and RightName, go
// to the base class. A status text that is not recognised sets dsNone.
void TCRVDifference::SetPropertyValue(const QString& PropertyName, const QString& Text)
{
    if (PropertyName.compare("Status"_L1, Qt::CaseInsensitive) == 0)
        Status = StatusFromText(Text);
    else if (PropertyName.compare("Description"_L1, Qt::CaseInsensitive) == 0)
        Description = Text;
    else
        TCRVNamedObject::SetPropertyValue(PropertyName, Text);
}

quint8 TCRVDifference::GetPropertySupport(const QString& PropertyName) const
{
    // Unchanged entries offer nothing to apply, so their check box stays as it is.
    if (PropertyName.compare("Selected"_L1, Qt::CaseInsensitive) == 0 && Status == dsUnchanged)
        return psNotApplicable;
    return TCRVNamedObject::GetPropertySupport(PropertyName);
}

namespace {
// One counter serves all tracked identifiers of the program, so it tells that some identifier was
// written, not which one.
std::atomic<quint64> g_ObjectIDWrites{0};
} // namespace

quint64 TCRVTrackedObjectID::Writes()
{
    return g_ObjectIDWrites.load(std::memory_order_relaxed);
}

void TCRVTrackedObjectID::Written()
{
    // Relaxed ordering keeps the count exact across threads but does not order any other memory
    // access.
    g_ObjectIDWrites.fetch_add(1, std::memory_order_relaxed);
}

TCRVDifference* TCRVDifferences::AddDifference()
{
    return Add(std::make_unique<TCRVDifference>(this));
}

namespace {

// The four counters are passed by position and start again from zero on each call. Entries with
// any other status are counted nowhere, so the sum can be smaller than the list.
void CountByStatus(const TCRVDifferences& List, bool SelectedOnly, qint32& LeftOnly, qint32& Unchanged,
                   qint32& Changed, qint32& RightOnly)
{
    LeftOnly = Unchanged = Changed = RightOnly = 0;
    for (int i = 0; i < List.Count(); ++i) {
        const TCRVDifference* d = List.GetDifference(i);
        if (SelectedOnly && !d->Selected)
            continue;
        switch (d->Status) {
        case dsLeftOnly:
            ++LeftOnly;
            break;
        case dsUnchanged:
            ++Unchanged;
            break;
        case dsChanged:
            ++Changed;
            break;
        case dsRightOnly:
            ++RightOnly;
            break;
        default:
            break;
        }
    }
}

} // namespace

void TCRVDifferences::CountStatuses()
{
    CountByStatus(*this, false, LeftOnlyCount, UnchangedCount, ChangedCount, RightOnlyCount);
}

void TCRVDifferences::CountSelectedStatuses()
{
    CountByStatus(*this, true, SelectedLeftOnlyCount, SelectedUnchangedCount, SelectedChangedCount,
                  SelectedRightOnlyCount);
}

// Also clears the selection of unchanged entries, so earlier choices by the user are replaced
// altogether.
void TCRVDifferences::SelectAllChanged()
{
    for (int i = 0; i < Count(); ++i)
        GetDifference(i)->Selected = GetDifference(i)->Status != dsUnchanged;
}

// Returns the first entry with this identifier, or null. The hash is refilled when the list's
// revision or the count of identifier writes differs from the values stored with it; a write in
// another list therefore causes a rebuild too, which costs time but does not alter the result.
TCRVDifference* TCRVDifferences::FindByObjectID(qint32 ID) const
{
    if (!m_ByObjectIDSeen || m_ByObjectIDRevision != Revision() ||
        m_ByObjectIDWrites != TCRVTrackedObjectID::Writes()) {
        m_ByObjectID.clear();
        m_ByObjectID.reserve(Count());
        // From the last, so the first entry of an identifier is the one kept.
        for (int i = Count() - 1; i >= 0; --i)
            m_ByObjectID.insert(GetDifference(i)->ObjectID, GetDifference(i));
        m_ByObjectIDSeen = true;
        m_ByObjectIDRevision = Revision();
        m_ByObjectIDWrites = TCRVTrackedObjectID::Writes();
    }
    return m_ByObjectID.value(ID, nullptr);
}

// Appends without clearing List, so several calls can gather different kinds and statuses in the
// order of the calls. Entries that are not selected are left out.
void TCRVDifferences::CollectByKindAndStatus(QList<TCRVDifference*>& List, TCRVObjectKind Kind,
                                             TCRVDifferenceStatus Status) const
{
    for (int i = 0; i < Count(); ++i) {
        TCRVDifference* d = GetDifference(i);
        if (d->Selected && d->ObjectKind == Kind && d->Status == Status)
            List.append(d);
    }
}
