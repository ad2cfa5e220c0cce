/*
 * Keeps pairs of texts in two parallel string lists and translates a text from one side to the
 * other by a linear scan. The lookups share one helper that takes the two lists in either order,
 * so the direction is just the list passed first.
 */
#include "foundation/zStringMappingList.h"

#include "foundation/zErrors.h"
#include "foundation/zStringUtils.h"

void TCRVStringMappingList::Add(const QString& LeftText, const QString& RightText)
{
    Left.append(LeftText);
    Right.append(RightText);
}

void TCRVStringMappingList::Delete(int Index)
{
    // This test comes before either list is touched, so a throw leaves the pairs as they were.
    if (Index < 0)
        throw ECRVError(QStringLiteral("List index out of bounds (%1)").arg(Index));
    if (Index < Left.size())
        Left.removeAt(Index);
    if (Index < Right.size())
        Right.removeAt(Index);
}

void TCRVStringMappingList::Clear()
{
    Left.clear();
    Right.clear();
}

void TCRVStringMappingList::Assign(const TCRVStringMappingList& Other)
{
    Left = Other.Left;
    Right = Other.Right;
}

namespace {

// The To text of the last pair whose From text equals Text; pairs missing a side count not.
QString LastMatch(const QStringList& From, const QStringList& To, const QString& Text, bool IgnoreCase)
{
    const QString text = IgnoreCase ? AsciiUpper(Text) : Text;
    QString result;
    // The scan does not stop at a hit: with a=1 and then a=2, "a" gives "2".
    for (qsizetype i = 0; i < From.size() && i < To.size(); ++i)
        if ((IgnoreCase ? AsciiUpper(From[i]) : From[i]) == text)
            result = To[i];
    return result;
}

} // namespace

QString TCRVStringMappingList::LeftToRight(const QString& Text) const
{
    return LastMatch(Left, Right, Text, false);
}

QString TCRVStringMappingList::RightToLeft(const QString& Text) const
{
    return LastMatch(Right, Left, Text, false);
}

QString TCRVStringMappingList::LeftToRightIgnoreCase(const QString& Text) const
{
    return LastMatch(Left, Right, Text, true);
}

void LoadStringMappingFromText(const QString& Text, TCRVStringMappingList& Mapping)
{
    for (const QString& line : TextToStringList(Text)) {
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        // The size test skips a lone "="; "a=" still adds a pair with an empty right side.
        if (eq < 0 || line.size() == 1)
            continue;
        // Pairs are added to those already in Mapping, which is not cleared first.
        Mapping.Add(line.left(eq), line.mid(eq + 1));
    }
}
