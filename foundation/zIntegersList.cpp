/*
 * Keeps integers in one QList and converts them to and from comma text. Text comes in through
 * CommaTextItems, which only splits it, and SetCommaText, which decides which items are numbers;
 * GetCommaText goes the other way and GetXML wraps its result. The methods that take an index pass
 * it through CheckIndex before they touch the list, so a refused call leaves the list as it was.
 */
#include "foundation/zIntegersList.h"

#include "foundation/zErrors.h"
#include "foundation/zXMLUtils.h"

#include <QStringList>

#include <algorithm>

namespace {

void CheckIndex(int Index, int Count)
{
    if (Index < 0 || Index >= Count)
        throw ECRVError(QStringLiteral("List index out of bounds (%1)").arg(Index));
}

// The items of a comma text: separated by "," and by characters up to the blank outside
// double quotes; a quoted item may hold them, a doubled quote stands for one quote.
QStringList CommaTextItems(const QString& Text)
{
    QStringList items;
    // A NUL character ends the text: what follows it is never split.
    const qsizetype nul = Text.indexOf(QChar(0));
    const QStringView text = QStringView(Text).left(nul < 0 ? Text.size() : nul);
    const qsizetype n = text.size();
    auto isBlank = [&](qsizetype i) { return i < n && text[i].unicode() <= ' '; };
    qsizetype i = 0;
    while (isBlank(i))
        ++i;
    // Each pass starts on a character above the blank and takes at least that character, so the
    // loop ends. The text 5, "7 8",,x gives four items: 5, 7 8, an empty one and x.
    while (i < n) {
        QString item;
        if (text[i] == QLatin1Char('"')) {
            ++i;
            while (i < n) {
                if (text[i] == QLatin1Char('"')) {
                    if (i + 1 < n && text[i + 1] == QLatin1Char('"')) {
                        item += QLatin1Char('"');
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                item += text[i++];
            }
        } else {
            const qsizetype start = i;
            while (i < n && text[i].unicode() > ' ' && text[i] != QLatin1Char(','))
                ++i;
            item = text.mid(start, i - start).toString();
        }
        items.append(item);
        while (isBlank(i))
            ++i;
        // A comma as the very last character adds an empty item, so "5," gives two.
        if (i < n && text[i] == QLatin1Char(',')) {
            if (i + 1 == n)
                items.append(QString());
            do
                ++i;
            while (isBlank(i));
        }
    }
    return items;
}

} // namespace

int TIntegersList::Add(qint32 Value)
{
    m_Items.append(Value);
    return Count() - 1;
}

qint32 TIntegersList::GetItem(int Index) const
{
    CheckIndex(Index, Count());
    return m_Items[Index];
}

void TIntegersList::SetItem(int Index, qint32 Value)
{
    CheckIndex(Index, Count());
    m_Items[Index] = Value;
}

int TIntegersList::IndexOf(qint32 Value) const
{
    return int(m_Items.indexOf(Value));
}

void TIntegersList::Clear()
{
    m_Items.clear();
}

void TIntegersList::Sort()
{
    std::sort(m_Items.begin(), m_Items.end());
}

void TIntegersList::Delete(int Index)
{
    CheckIndex(Index, Count());
    m_Items.removeAt(Index);
}

void TIntegersList::Insert(int Index, qint32 Value)
{
    // One more than Count() is allowed here, which makes Count() itself a valid position.
    CheckIndex(Index, Count() + 1);
    m_Items.insert(Index, Value);
}

void TIntegersList::Exchange(int Index1, int Index2)
{
    CheckIndex(Index1, Count());
    CheckIndex(Index2, Count());
    m_Items.swapItemsAt(Index1, Index2);
}

QString TIntegersList::GetCommaText() const
{
    QString result;
    for (int i = 0; i < Count(); ++i) {
        if (i > 0)
            result += QLatin1Char(',');
        result += QString::number(m_Items[i]);
    }
    return result;
}

void TIntegersList::SetCommaText(const QString& Text)
{
    Clear();
    for (const QString& item : CommaTextItems(Text)) {
        bool ok = false;
        // Fails for empty items, for text such as "7 8" and for numbers outside 32 bits.
        const qint32 value = item.toInt(&ok);
        if (ok)
            Add(value);
    }
}

QString TIntegersList::GetXML(const QString& Tag) const
{
    return MakeXMLBlock(Tag, GetCommaText());
}
