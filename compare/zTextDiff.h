#pragma once

#include <QString>
#include <QStringList>

#include <vector>

// Myers' O(ND) difference (the linear-space variant) over two sequences of texts. Each text is
// reduced to its CRC-32 first so the search compares integers; two equal hashes are confirmed by
// comparing the texts, so two different texts never count as equal. Case and blanks count.

quint32 TextCRC32(const QString& Text);

enum class TDiffOp : quint8
{
    Equal,
    Add,    // a right text without counterpart
    Delete, // a left text without counterpart
    Modify  // a left text replaced by a right text
};

struct TDiffRecord
{
    TDiffOp Op = TDiffOp::Equal;
    int Left = -1;  // position in the left sequence, -1 for Add
    int Right = -1; // position in the right sequence, -1 for Delete
};

// The edit script of Left into Right. Between two equal texts, a left and a right text that
// describe the same thing (the same property name before ": ", else the same first word, two
// for "CONSTRAINT name") give a Modify record, in the order of both sides; texts of one word left
// between such pairs are paired in order; the other texts of the run are Delete and Add records.
std::vector<TDiffRecord> DiffTexts(const QStringList& Left, const QStringList& Right);
