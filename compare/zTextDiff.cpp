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

void FlushRun(std::vector<TDiffRecord>& Script, int L0, int L1, int R0, int R1)
{
    while (L0 < L1 && R0 < R1)
        Script.push_back({TDiffOp::Modify, L0++, R0++});
    while (L0 < L1)
        Script.push_back({TDiffOp::Delete, L0++, -1});
    while (R0 < R1)
        Script.push_back({TDiffOp::Add, -1, R0++});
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
        FlushRun(script, l, i, r, matched[size_t(i)]);
        script.push_back({TDiffOp::Equal, i, matched[size_t(i)]});
        l = i + 1;
        r = matched[size_t(i)] + 1;
    }
    FlushRun(script, l, int(Left.size()), r, int(Right.size()));
    return script;
}
