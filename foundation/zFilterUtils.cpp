/*
 * Matches names against wildcard masks and thins string lists with them. A mask is broken into
 * items once and then compared with upper-cased characters, and a list of masks compiles each one
 * when matching first reaches it. Yes-or-no questions go through a small per-thread cache of
 * lists, while filtering a string list builds its own. A malformed mask therefore shows up as
 * ECRVError during matching, not when the list is split.
 */
#include "foundation/zFilterUtils.h"

#include "foundation/zErrors.h"
#include "foundation/zStringUtils.h"

#include <algorithm>
#include <optional>
#include <vector>

namespace {

// One mask, taken apart once and matched against many names.
class CompiledMask
{
public:
    explicit CompiledMask(const QString& Mask)
    {
        const qsizetype n = Mask.size();
        m_Items.reserve(size_t(n));
        for (qsizetype i = 0; i < n; ++i) {
            const QChar c = Mask[i];
            if (c == QLatin1Char('*')) {
                if (m_Items.empty() || m_Items.back().Type != Star)
                    m_Items.push_back({Star, {}, {}, false});
            } else if (c == QLatin1Char('?')) {
                m_Items.push_back({AnyOne, {}, {}, false});
            } else if (c == QLatin1Char('[')) {
                Item set{Set, {}, {}, false};
                ++i;
                if (i < n && Mask[i] == QLatin1Char('!')) {
                    set.Negate = true;
                    ++i;
                }
                // The first "]" ends the set, so it cannot be a member: "[]" matches no character
                // and "[!]" matches any one.
                while (i < n && Mask[i] != QLatin1Char(']')) {
                    const QChar low = Mask[i].toUpper();
                    QChar high = low;
                    // A hyphen makes a range when a character other than "]" follows it: "[a-c]"
                    // stores A to C, while "[a-]" stores A and the hyphen as two single entries.
                    if (i + 2 < n && Mask[i + 1] == QLatin1Char('-') && Mask[i + 2] != QLatin1Char(']')) {
                        high = Mask[i + 2].toUpper();
                        i += 2;
                    }
                    set.Ranges.push_back({low, high});
                    ++i;
                }
                if (i >= n)
                    throw ECRVError(QStringLiteral("'%1' is an invalid mask at (%2)").arg(Mask).arg(n + 1));
                m_Items.push_back(std::move(set));
            } else {
                m_Items.push_back({Literal, c.toUpper(), {}, false});
            }
        }
    }

    // Greedy with a return to the last star: every name is matched in at most
    // length(name) * length(mask) steps.
    bool Matches(const QString& Name) const
    {
        const qsizetype n = Name.size();
        const qsizetype m = qsizetype(m_Items.size());
        qsizetype i = 0, k = 0, starItem = -1, starName = 0;
        while (i < n) {
            if (k < m && m_Items[size_t(k)].Type == Star) {
                starItem = k++;
                starName = i;
            } else if (k < m && Accepts(m_Items[size_t(k)], Name[i].toUpper())) {
                ++i;
                ++k;
            } else if (starItem >= 0) {
                // Let the last star take one more character and retry. With "*ab" and "aab", the
                // second "a" fails against B, so matching restarts at the second character, and
                // the rest then fits "ab".
                k = starItem + 1;
                i = ++starName;
            } else {
                return false;
            }
        }
        // With the name used up, leftover stars can match nothing; any other leftover item means
        // no match.
        while (k < m && m_Items[size_t(k)].Type == Star)
            ++k;
        return k == m;
    }

private:
    enum Kind
    {
        Literal,
        AnyOne,
        Set,
        Star
    };
    struct Range
    {
        QChar Low, High;
    };
    struct Item
    {
        Kind Type;
        QChar Char;
        std::vector<Range> Ranges;
        bool Negate;
    };

    static bool Accepts(const Item& It, QChar C)
    {
        switch (It.Type) {
        case Literal:
            return It.Char == C;
        case AnyOne:
            return true;
        case Set: {
            bool in = false;
            for (const Range& r : It.Ranges)
                if (C >= r.Low && C <= r.High) {
                    in = true;
                    break;
                }
            return in != It.Negate;
        }
        case Star:
            break;
        }
        return false;
    }

    std::vector<Item> m_Items;
};

// The masks of a ";"-separated list, each compiled when it is first needed.
class MaskList
{
public:
    explicit MaskList(const QString& Masks) : m_Blank(TrimControl(Masks).isEmpty())
    {
        if (m_Blank)
            return;
        QStringList parts;
        SplitString(Masks, parts, QStringLiteral(";"));
        for (const QString& part : parts) {
            const QString mask = TrimControl(part);
            if (!mask.isEmpty())
                m_Masks.push_back({mask, std::nullopt});
        }
    }

    int Match(const QString& Name)
    {
        if (m_Blank)
            return 0;
        for (Entry& e : m_Masks) {
            // A mask after the first match is not compiled: "a;[b" gives 1 for "a" without an
            // error, but throws for "c".
            if (!e.Compiled)
                e.Compiled.emplace(e.Text);
            if (e.Compiled->Matches(Name))
                return 1;
        }
        return -1;
    }

private:
    struct Entry
    {
        QString Text;
        std::optional<CompiledMask> Compiled;
    };
    bool m_Blank;
    std::vector<Entry> m_Masks;
};

// Callers match name after name against the same few lists (includes and excludes): the lists
// last used on this thread are kept compiled, the latest first.
MaskList& CachedMaskList(const QString& Masks)
{
    // The returned reference lasts until the next call on this thread, which may reorder or drop
    // entries.
    constexpr size_t Kept = 4;
    thread_local std::vector<std::pair<QString, MaskList>> cache;
    for (size_t i = 0; i < cache.size(); ++i)
        if (cache[i].first == Masks) {
            // Brings entry i to the front and moves those before it down one: A, B, C with i = 2
            // becomes C, A, B.
            if (i > 0)
                std::rotate(cache.begin(), cache.begin() + qsizetype(i), cache.begin() + qsizetype(i) + 1);
            return cache.front().second;
        }
    if (cache.size() == Kept)
        cache.pop_back();
    cache.emplace(cache.begin(), Masks, MaskList(Masks));
    return cache.front().second;
}

} // namespace

int MatchesMaskList(const QString& Name, const QString& Masks)
{
    return CachedMaskList(Masks).Match(Name);
}

bool IsIncludedByFilter(const QString& Name, const QString& Includes, const QString& Excludes)
{
    // A blank include list yields 0 and passes; an exclude list blocks with 1 alone. When the
    // includes fail, the excludes are not looked at.
    return MatchesMaskList(Name, Includes) >= 0 && MatchesMaskList(Name, Excludes) != 1;
}

void FilterStringsByMask(QStringList& List, const QString& Mask, bool Exclude)
{
    if (TrimControl(Mask).isEmpty())
        return;
    MaskList masks(Mask);
    // Built apart and put in place at the end: the same items stay as when deleting one by one
    // from the last, without moving the rest of the list for every deletion.
    std::vector<bool> keep(size_t(List.size()));
    // An item stays when matching and Exclude differ. List is replaced after all matching is done,
    // so an invalid mask leaves it untouched.
    for (qsizetype i = List.size() - 1; i >= 0; --i)
        keep[size_t(i)] = (masks.Match(List[i]) == 1) != Exclude;
    QStringList kept;
    kept.reserve(List.size());
    for (qsizetype i = 0; i < List.size(); ++i)
        if (keep[size_t(i)])
            kept.append(List[i]);
    List = kept;
}

void FilterStringsByMaskText(QStringList& List, const QString& MaskText)
{
    if (TrimControl(MaskText).isEmpty())
        return;
    QStringList parts;
    SplitString(MaskText, parts, QStringLiteral(";"));
    // Each mask works on what the earlier ones left, so "a*;b*" ends with nothing, unlike
    // MatchesMaskList, where one match is enough. An error in a later mask leaves the earlier cuts
    // in place.
    for (const QString& part : parts) {
        const QString mask = TrimControl(part);
        if (mask.isEmpty())
            continue;
        if (mask.startsWith(QLatin1Char('-')))
            FilterStringsByMask(List, mask.mid(1), true);
        else
            FilterStringsByMask(List, mask, false);
    }
}
