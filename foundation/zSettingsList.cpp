/*
 * Stores settings as two parallel lists, names and values, with a hash from folded name to slot
 * for finding them. SetValue is the way in for new entries: the string and XML readers and the
 * merge all go through it, and it alone raises the change event. A Fenwick tree turns a slot into
 * a list index, so a delete need not renumber the hash. Edits either patch the hash or mark it
 * invalid, and the next look-up rebuilds it; the two lists must change together each time.
 */
#include "foundation/zSettingsList.h"

#include "foundation/zErrors.h"
#include "foundation/zStringUtils.h"
#include "foundation/zXMLUtils.h"

#include <algorithm>
#include <vector>

namespace {

inline QString NameKey(const QString& Name)
{
    return CaseFolded(Name);
}

const QStringList& NoStrings()
{
    static const QStringList none;
    return none;
}

// The Fenwick tree of the full slots (see TData::Live).
template <class D> int FullSlotsBefore(const D& Data, int Slot)
{
    // Adds up the full slots from 0 to Slot - 1, dropping the lowest set bit at each step: for
    // Slot 6 it adds Live[5], which covers slots 4 and 5, then Live[3], which covers slots 0 to 3.
    int count = 0;
    for (int i = Slot; i > 0; i -= i & -i)
        count += Data.Live[size_t(i - 1)];
    return count;
}

template <class D> void AddToSlot(D& Data, int Slot, int Delta)
{
    const int size = int(Data.Live.size());
    // Visits each tree node that covers the slot: with 16 slots, slot 4 updates Live[4], Live[5],
    // Live[7] and Live[15].
    for (int i = Slot + 1; i <= size; i += i & -i)
        Data.Live[size_t(i - 1)] += Delta;
}

// Slots 0 .. Count - 1 full, room for as many again.
template <class D> void ResetSlots(D& Data, int Count)
{
    const int size = std::max(16, 2 * Count);
    Data.Live.assign(size_t(size), 0);
    // Builds the tree in one pass: by the time a node is reached its children have added their
    // sums to it, so it can pass its total on to its parent.
    for (int i = 1; i <= size; ++i) {
        Data.Live[size_t(i - 1)] += i <= Count ? 1 : 0;
        if (const int parent = i + (i & -i); parent <= size)
            Data.Live[size_t(parent - 1)] += Data.Live[size_t(i - 1)];
    }
    Data.Slots = Count;
}

// The lookup's slots renumbered to the entries' indexes, without folding a name again.
template <class D> void RenumberSlots(D& Data, int Count)
{
    // The old tree is needed for every slot, so it is reset only after the loop. Full slots 0, 2
    // and 5 become 0, 1 and 2.
    for (int& slot : Data.Lookup)
        slot = FullSlotsBefore(Data, slot);
    ResetSlots(Data, Count);
}

// IndexOfName of a name already folded.
template <class D> int IndexOfKey(D& Data, const QString& Key)
{
    if (!Data.LookupValid) {
        Data.Lookup.clear();
        Data.HasDuplicates = false;
        // Runs backwards so that the first of equal names is inserted last and stays.
        for (int i = int(Data.Names.size()) - 1; i >= 0; --i) {
            const QString key = NameKey(Data.Names[i]);
            Data.HasDuplicates = Data.HasDuplicates || Data.Lookup.contains(key);
            Data.Lookup.insert(key, i); // the first of equal names wins
        }
        ResetSlots(Data, int(Data.Names.size()));
        Data.LookupValid = true;
    }
    const auto it = Data.Lookup.constFind(Key);
    return it == Data.Lookup.cend() ? -1 : FullSlotsBefore(Data, *it);
}

// Where the entry at Index is after moving the entry at From to To.
int IndexAfterMove(int Index, int From, int To)
{
    // Moving 1 to 3 sends 1 to 3, 2 to 1 and 3 to 2; indexes outside that span stay.
    if (Index == From)
        return To;
    if (From < To && Index > From && Index <= To)
        return Index - 1;
    if (From > To && Index >= To && Index < From)
        return Index + 1;
    return Index;
}

} // namespace

TCRVSettingsList::TCRVSettingsList() = default;
TCRVSettingsList::~TCRVSettingsList() = default;

TCRVSettingsList::TData& TCRVSettingsList::Data()
{
    if (!m_Data)
        m_Data = std::make_unique<TData>();
    return *m_Data;
}

const QStringList& TCRVSettingsList::Names() const
{
    return m_Data ? m_Data->Names : NoStrings();
}

const QStringList& TCRVSettingsList::Values() const
{
    return m_Data ? m_Data->Values : NoStrings();
}

void TCRVSettingsList::Changed()
{
    // With no handler set, Get() gives an empty function, which tests false.
    if (const auto& change = OnChange.Get())
        change(this);
}

void TCRVSettingsList::CheckIndex(int Index, int Count) const
{
    // With a Count of 0 every index throws, so callers that get past this check with Count() know
    // that m_Data exists.
    if (Index < 0 || Index >= Count)
        throw ECRVError(QStringLiteral("List index out of bounds (%1)").arg(Index));
}

void TCRVSettingsList::Clear()
{
    m_Data.reset();
}

QString TCRVSettingsList::GetName(int Index) const
{
    if (Index < 0)
        CheckIndex(Index, Count());
    return Index < Count() ? m_Data->Names[Index] : QString();
}

void TCRVSettingsList::SetName(int Index, const QString& Name)
{
    CheckIndex(Index, Count());
    TData& d = *m_Data;
    if (d.LookupValid && !d.HasDuplicates) {
        const QString oldKey = NameKey(d.Names[Index]);
        const QString newKey = NameKey(Name);
        // A change of letter case alone keeps the key, and the look-up stays as it is. Otherwise
        // the entry keeps its slot under the new key, unless another entry has that key already:
        // then there are duplicates, and a rebuild must find the first.
        if (oldKey != newKey) {
            if (d.Lookup.contains(newKey))
                d.LookupValid = false;
            else
                d.Lookup.insert(newKey, d.Lookup.take(oldKey));
        }
    } else {
        d.LookupValid = false;
    }
    d.Names[Index] = Name;
}

int TCRVSettingsList::IndexOfName(const QString& Name) const
{
    // Though const, this may rebuild the look-up: a const unique_ptr still gives write access to
    // the data it owns.
    return m_Data ? IndexOfKey(*m_Data, NameKey(Name)) : -1;
}

QString TCRVSettingsList::GetValue(const QString& Name) const
{
    const int i = IndexOfName(Name);
    return i < 0 ? QString() : m_Data->Values[i];
}

void TCRVSettingsList::SetValue(const QString& Name, const QString& Value)
{
    // The name is folded once, for the look-up and for a new entry.
    QString key = NameKey(Name);
    TData& d = Data();
    const int i = IndexOfKey(d, key);
    if (i < 0) {
        // No free slot is left. Renumbering closes the gaps of deleted entries and makes room: 16
        // used slots with 11 entries left become slots 0 to 10 of 22.
        if (d.Slots == int(d.Live.size()))
            RenumberSlots(d, Count());
        d.Lookup.insert(std::move(key), d.Slots);
        AddToSlot(d, d.Slots++, 1);
        d.Names.append(Name);
        d.Values.append(Value);
        Changed();
        return;
    }
    if (d.Values[i] == Value)
        return;
    d.Values[i] = Value;
    Changed();
}

void TCRVSettingsList::PutValue(const QString& Name, const QString& Value)
{
    SetValue(Name, Value);
}

void TCRVSettingsList::Delete(const QString& Name)
{
    if (!m_Data)
        return;
    const QString key = NameKey(Name);
    const int i = IndexOfKey(*m_Data, key);
    if (i < 0)
        return;
    TData& d = *m_Data;
    d.Names.removeAt(i);
    d.Values.removeAt(i);
    // A later entry of the same name may now be the first, which the look-up does not record, so
    // it has to be rebuilt. Without duplicates, emptying the one slot lowers the index of each
    // later entry by one.
    if (d.HasDuplicates) {
        d.LookupValid = false;
        return;
    }
    AddToSlot(d, d.Lookup.take(key), -1);
}

void TCRVSettingsList::Move(int FromIndex, int ToIndex)
{
    CheckIndex(FromIndex, Count());
    CheckIndex(ToIndex, Count());
    TData& d = *m_Data;
    d.Names.move(FromIndex, ToIndex);
    d.Values.move(FromIndex, ToIndex);
    if (!d.LookupValid || d.HasDuplicates) {
        d.LookupValid = false;
        return;
    }
    // Each slot is first turned into its old index through the tree, which therefore must not be
    // reset before the loop ends.
    for (int& slot : d.Lookup)
        slot = IndexAfterMove(FullSlotsBefore(d, slot), FromIndex, ToIndex);
    ResetSlots(d, Count());
}

void TCRVSettingsList::Assign(const TCRVSettingsList& Source)
{
    // Clear would destroy the data about to be copied.
    if (&Source == this)
        return;
    Clear();
    if (!Source.m_Data)
        return;
    // The look-up comes along (shared until either list changes it): a copy need not fold again.
    m_Data = std::make_unique<TData>(*Source.m_Data);
}

void TCRVSettingsList::Assign(const QStringList& Source)
{
    Clear();
    AssignStrings(Source);
}

void TCRVSettingsList::AssignStrings(const QStringList& Strings)
{
    // The value of a name is that of the first line of Strings with that name.
    QHash<QString, QString> firstValues;
    for (const QString& line : Strings) {
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq > 0) {
            const QString key = NameKey(line.left(eq));
            if (!firstValues.contains(key))
                firstValues.insert(key, line.mid(eq + 1));
        }
    }
    // Setting the first value each time keeps a repeated name from raising a second event: "a=1"
    // then "A=2" sets 1 twice. A line without "=", or starting with it, sets the empty name to the
    // empty text.
    for (const QString& line : Strings) {
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        const QString name = eq < 0 ? QString() : line.left(eq);
        SetValue(name, name.isEmpty() ? QString() : firstValues.value(NameKey(name)));
    }
}

void TCRVSettingsList::AddSettings(const TCRVSettingsList& Other)
{
    if (&Other == this)
        return;
    for (int i = 0; i < Other.Count(); ++i)
        SetValue(Other.m_Data->Names[i], Other.m_Data->Values[i]);
}

QString TCRVSettingsList::GetXML(const QString& Tag) const
{
    QString xml;
    AppendXML(xml, Tag);
    return xml;
}

void TCRVSettingsList::AppendXML(QString& XML, const QString& Tag) const
{
    AppendXMLBlockStart(XML, Tag);
    // Each name writes the value its look-up gives: with names that fold alike, the first's.
    const bool unique = m_Data && m_Data->LookupValid && !m_Data->HasDuplicates;
    for (int i = 0; i < Count(); ++i) {
        const QString& name = m_Data->Names[i];
        AppendXMLElement(XML, name, unique ? m_Data->Values[i] : GetValue(name));
    }
    AppendXMLBlockEnd(XML, Tag);
}

void TCRVSettingsList::ReadFromXML(const QString& XML)
{
    // Every element directly inside the block is a setting, in document order; what is nested
    // deeper is part of its value. A name read twice keeps the value of its first element.
    if (XML.isEmpty())
        return;
    QHash<QString, QString> values;
    for (const TXMLChild& child : ScanXMLChildren(XML)) {
        const QString name = child.Tag.toString();
        const QString key = NameKey(name);
        auto known = values.constFind(key);
        if (known == values.cend()) {
            const QString value =
                child.ContentEnd < 0
                    ? QString()
                    : DecodeXMLText(TrimmedContent(XML, child.ContentBegin, child.ContentEnd));
            known = values.insert(key, value);
        }
        // A repeated name is set to the value already decoded, so it causes no further change.
        SetValue(name, *known);
    }
}

QString TCRVSettingsList::GetText() const
{
    QString result;
    // Entries are written as they stand, so names that fold alike each show their own value,
    // unlike in AppendXML.
    for (int i = 0; i < Count(); ++i) {
        if (i > 0)
            result += QLatin1Char(';');
        result += m_Data->Names[i];
        result += QLatin1Char('=');
        result += m_Data->Values[i];
    }
    return result;
}

void TCRVSettingsList::SetText(const QString& Text)
{
    QStringList parts;
    SplitString(Text, parts, QStringLiteral(";"));
    // This merges: settings that Text does not name are kept.
    AssignStrings(parts);
}
