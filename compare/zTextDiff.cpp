#include "compare/zTextDiff.h"

#include <array>

namespace {

const std::array<quint32, 256>& CRCTable()
{
    static const std::array<quint32, 256> table = [] {
        std::array<quint32, 256> t{};
        for (quint32 n = 0; n < 256; ++n) {
            quint32 c = n;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    return table;
}

class TMyers
{
public:
    TMyers(const QStringList& A, const QStringList& B) : m_A(A), m_B(B)
    {
        m_HA.reserve(A.size());
        m_HB.reserve(B.size());
        for (const QString& s : A)
            m_HA.push_back(TextCRC32(s));
        for (const QString& s : B)
            m_HB.push_back(TextCRC32(s));
        const int size = 2 * (int(A.size()) + int(B.size())) + 4;
        m_VF.resize(size_t(size));
        m_VB.resize(size_t(size));
    }

    // Matched[i] is the right position paired with left position i, or -1.
    std::vector<int> Run()
    {
        m_Matched.assign(size_t(m_A.size()), -1);
        Diff(0, int(m_A.size()), 0, int(m_B.size()));
        return m_Matched;
    }

private:
    bool Eq(int I, int J) const { return m_HA[size_t(I)] == m_HB[size_t(J)] && m_A[I] == m_B[J]; }

    void Diff(int A0, int A1, int B0, int B1)
    {
        while (A0 < A1 && B0 < B1 && Eq(A0, B0))
            m_Matched[size_t(A0++)] = B0++;
        while (A0 < A1 && B0 < B1 && Eq(A1 - 1, B1 - 1))
            m_Matched[size_t(--A1)] = --B1;
        if (A0 == A1 || B0 == B1)
            return;
        int x = 0, y = 0;
        Bisect(A0, A1, B0, B1, x, y);
        Diff(A0, A0 + x, B0, B0 + y);
        Diff(A0 + x, A1, B0 + y, B1);
    }

    // A point on a shortest edit path near its middle; both parts are cheaper than the whole, so
    // the recursion ends (prefix and suffix are trimmed, both sides are non-empty).
    void Bisect(int A0, int A1, int B0, int B1, int& SplitX, int& SplitY)
    {
        const int n = A1 - A0, m = B1 - B0;
        const int maxD = (n + m + 1) / 2;
        const int offset = maxD + 1;
        const int delta = n - m;
        const bool front = (delta & 1) != 0;
        std::fill(m_VF.begin(), m_VF.begin() + 2 * offset + 1, -1);
        std::fill(m_VB.begin(), m_VB.begin() + 2 * offset + 1, -1);
        m_VF[size_t(offset + 1)] = 0;
        m_VB[size_t(offset + 1)] = 0;
        for (int d = 0; d <= maxD; ++d) {
            for (int k = -d; k <= d; k += 2) {
                const size_t ki = size_t(offset + k);
                int x =
                    (k == -d || (k != d && m_VF[ki - 1] < m_VF[ki + 1])) ? m_VF[ki + 1] : m_VF[ki - 1] + 1;
                int y = x - k;
                while (x < n && y < m && Eq(A0 + x, B0 + y)) {
                    ++x;
                    ++y;
                }
                m_VF[ki] = x;
                const int kb = delta - k;
                if (front && kb >= -(d - 1) && kb <= d - 1 && kb + offset >= 0 &&
                    kb + offset < 2 * offset + 1) {
                    const int xb = m_VB[size_t(offset + kb)];
                    if (xb >= 0 && x + xb >= n) {
                        SplitX = x;
                        SplitY = y;
                        return;
                    }
                }
            }
            for (int k = -d; k <= d; k += 2) {
                const size_t ki = size_t(offset + k);
                int x =
                    (k == -d || (k != d && m_VB[ki - 1] < m_VB[ki + 1])) ? m_VB[ki + 1] : m_VB[ki - 1] + 1;
                int y = x - k;
                while (x < n && y < m && Eq(A1 - 1 - x, B1 - 1 - y)) {
                    ++x;
                    ++y;
                }
                m_VB[ki] = x;
                const int kf = delta - k;
                if (!front && kf >= -d && kf <= d) {
                    const int xf = m_VF[size_t(offset + kf)];
                    if (xf >= 0 && xf + x >= n) {
                        SplitX = n - x;
                        SplitY = m - y;
                        return;
                    }
                }
            }
        }
        // Not reached for non-empty sides; split at the start as a safe fallback.
        SplitX = n;
        SplitY = 0;
    }

    const QStringList& m_A;
    const QStringList& m_B;
    std::vector<quint32> m_HA, m_HB;
    std::vector<int> m_VF, m_VB;
    std::vector<int> m_Matched;
};

// What a line describes: the name before ": " of a property line, else its first word (two for
// a named constraint); empty for a blank line.
QStringView LineKey(const QString& Line)
{
    const QStringView text = QStringView(Line).trimmed();
    qsizetype end = 0;
    while (end < text.size() && !text[end].isSpace() && text[end] != u':')
        ++end;
    if (end < text.size() && text[end] == u':')
        return text.left(end + 1);
    if (text.left(end).compare(u"CONSTRAINT", Qt::CaseInsensitive) == 0) {
        qsizetype next = end;
        while (next < text.size() && text[next].isSpace())
            ++next;
        while (next < text.size() && !text[next].isSpace())
            ++next;
        end = next;
    }
    return text.left(end);
}

// A line that is one word and says nothing of what it describes.
bool IsBareWord(const QString& Line)
{
    return LineKey(Line).size() == QStringView(Line).trimmed().size() && !Line.contains(u':');
}

// A change block: a left line is paired with the next right line that describes the same thing
// (keeping the order of both sides); bare words left between pairs are paired in order; the
// other lines are deletions and additions.
void FlushRun(std::vector<TDiffRecord>& Script, const QStringList& Left, const QStringList& Right, int L0,
              int L1, int R0, int R1)
{
    int next = R0; // the first right line not yet written
    const auto flushBare = [&](int& l, int End, int Match) {
        // Left lines l..End-1 and right lines next..Match-1 have no partner by key.
        while (l < End && next < Match && IsBareWord(Left[l]) && IsBareWord(Right[next]))
            Script.push_back({TDiffOp::Modify, l++, next++});
        while (l < End)
            Script.push_back({TDiffOp::Delete, l++, -1});
        while (next < Match)
            Script.push_back({TDiffOp::Add, -1, next++});
    };
    int pending = L0; // the first left line not yet written
    for (int l = L0; l < L1; ++l) {
        const QStringView key = LineKey(Left[l]);
        if (key.isEmpty() || IsBareWord(Left[l]))
            continue;
        int match = -1;
        for (int r = next; r < R1; ++r)
            if (LineKey(Right[r]) == key) {
                match = r;
                break;
            }
        if (match < 0)
            continue;
        flushBare(pending, l, match);
        Script.push_back({TDiffOp::Modify, l, next++});
        pending = l + 1;
    }
    flushBare(pending, L1, R1);
}

} // namespace

quint32 TextCRC32(const QString& Text)
{
    const auto& table = CRCTable();
    quint32 c = 0xFFFFFFFFu;
    const QByteArray bytes = Text.toUtf8();
    for (char ch : bytes)
        c = table[(c ^ quint8(ch)) & 0xFFu] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

std::vector<TDiffRecord> DiffTexts(const QStringList& Left, const QStringList& Right)
{
    TMyers myers(Left, Right);
    const std::vector<int> matched = myers.Run();
    std::vector<TDiffRecord> script;
    script.reserve(size_t(std::max(Left.size(), Right.size())));
    int l = 0, r = 0;
    for (int i = 0; i < int(Left.size()); ++i) {
        if (matched[size_t(i)] < 0)
            continue;
        FlushRun(script, Left, Right, l, i, r, matched[size_t(i)]);
        script.push_back({TDiffOp::Equal, i, matched[size_t(i)]});
        l = i + 1;
        r = matched[size_t(i)] + 1;
    }
    FlushRun(script, Left, Right, l, int(Left.size()), r, int(Right.size()));
    return script;
}
