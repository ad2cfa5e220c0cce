/*
 * Keeps INI text as its original lines plus an index of sections and keys, so values are found by
 * case-folded name while untouched lines keep their text and line ends. Every load ends in
 * LoadFromText, which cuts the lines first and then builds the index; the read methods use the
 * index alone. WriteString changes index and lines together, since Text() rebuilds the output from
 * the lines, the added keys and the added sections. Loading from bytes also notes a UTF-8 mark,
 * which SaveToFile puts back.
 */
#include "model/zIniFile.h"

#include "foundation/zCodePage.h"
#include "foundation/zErrors.h"
#include "foundation/zFileUtils.h"
#include "foundation/zMiscUtils.h"
#include "foundation/zStringUtils.h"
#include "foundation/zTextLines.h"

#include <QFileInfo>
#include <QVarLengthArray>

using namespace Qt::StringLiterals;

namespace {

const QByteArray Utf8Bom("\xEF\xBB\xBF");

QString OneLine(const QString& Value)
{
    if (!Value.contains(QLatin1Char('\r')) && !Value.contains(QLatin1Char('\n')))
        return Value;
    QString v = Value;
    // The pair must go first: replaced singly, its CR and LF would give two marks. "a\r\nb"
    // becomes "a#13#10b", and so does "a\nb". Reading does not turn the mark back into a line
    // break.
    v.replace("\r\n"_L1, "#13#10"_L1);
    v.replace(QLatin1Char('\r'), "#13#10"_L1);
    v.replace(QLatin1Char('\n'), "#13#10"_L1);
    return v;
}

// The entry of Hash under the folded Name; an ASCII name is folded on the stack, so a look-up
// makes no string.
template <typename T>
typename QHash<QString, T>::const_iterator FindFolded(const QHash<QString, T>& Hash, const QString& Name)
{
    QVarLengthArray<char16_t, 64> folded(Name.size());
    const char16_t* name = reinterpret_cast<const char16_t*>(Name.constData());
    char16_t all = 0;
    for (qsizetype i = 0; i < Name.size(); ++i) {
        const char16_t c = name[i];
        all |= c;
        // The subtraction wraps for characters below 'A', so one comparison tests both ends of the
        // range: '1' gives 49 - 65 = 65520, which is not below 26, while 'C' gives 2 and becomes
        // 'c'.
        folded[i] = char16_t(c + (char16_t(c - u'A') < 26 ? 32 : 0));
    }
    // A single non-ASCII character lifts the combined bits to 128 or more. The full folding is
    // then needed, because the stored names were folded by CaseFolded.
    if (all >= 128)
        return Hash.constFind(CaseFolded(Name));
    // The raw string borrows the stack buffer without a copy; the iterator returned points into
    // Hash, not into the buffer.
    return Hash.constFind(
        QString::fromRawData(reinterpret_cast<const QChar*>(folded.constData()), folded.size()));
}

QString LeadingBlanks(const QString& Text)
{
    qsizetype i = 0;
    while (i < Text.size() && Text[i] <= QLatin1Char(' '))
        ++i;
    return Text.left(i);
}

} // namespace

TCRVIniFile::TCRVIniFile(const QString& FileName)
{
    LoadFromFile(FileName);
}

QString TCRVIniFile::Fold(const QString& Name)
{
    return CaseFolded(Name);
}

void TCRVIniFile::LoadFromText(const QString& Text)
{
    m_Lines.clear();
    m_Sections.clear();
    m_SectionIndex.clear();

    const qsizetype n = Text.size();
    TTextLines lines(Text);
    QStringView text;
    while (lines.Next(text)) {
        // The view lies inside Text, so the pointer difference is the line's offset. i is then the
        // position of its line end, or n when the last line has none.
        const qsizetype start = text.data() - Text.constData();
        const qsizetype i = start + text.size();
        Line line;
        line.Text = Text.mid(start, text.size());
        if (i < n) {
            // Shared texts: a line end costs no allocation of its own.
            static const QString crlf = QStringLiteral("\r\n"), cr = QStringLiteral("\r"),
                                 lf = QStringLiteral("\n");
            if (Text[i] == QLatin1Char('\n'))
                line.Eol = lf;
            else if (i + 1 < n && Text[i + 1] == QLatin1Char('\n'))
                line.Eol = crlf;
            else
                line.Eol = cr;
        }
        m_Lines.push_back(std::move(line));
    }

    int current = -1; // index into m_Sections, -1 before the first section or in a repeated one
    for (int i = 0; i < int(m_Lines.size()); ++i) {
        const QString t = TrimControl(m_Lines[size_t(i)].Text);
        if (t.isEmpty() || t.startsWith(QLatin1Char(';')))
            continue;
        if (t.size() >= 2 && t.startsWith(QLatin1Char('[')) && t.endsWith(QLatin1Char(']'))) {
            const QString name = TrimControl(t.mid(1, t.size() - 2));
            const QString folded = Fold(name);
            if (m_SectionIndex.contains(folded)) {
                // The keys of a repeated section are not indexed, but its lines stay in m_Lines
                // and are written back.
                current = -1;
            } else {
                Section s;
                s.Header = i;
                // Starting at the header puts the first new key of an empty section directly below
                // "[name]".
                s.LastEntry = i;
                s.Name = name;
                current = int(m_Sections.size());
                m_Sections.push_back(std::move(s));
                m_SectionIndex.insert(folded, current);
            }
            continue;
        }
        if (current < 0)
            continue;
        Section& s = m_Sections[size_t(current)];
        // Blank and comment lines were skipped above and do not move LastEntry. After "[A]",
        // "x=1", "" and "[B]", a key added to A therefore goes below "x=1", before the blank line.
        s.LastEntry = i;
        const qsizetype eq = t.indexOf(QLatin1Char('='));
        if (eq < 0)
            continue;
        const QString key = Fold(TrimControl(t.left(eq)));
        // Only the first "=" splits: "a = b=c" gives key "a" and value "b=c".
        if (!s.Keys.contains(key))
            s.Keys.insert(key, Key{i, TrimControl(t.mid(eq + 1))});
    }
}

void TCRVIniFile::LoadFromFile(const QString& FileName)
{
    LoadFromBytes(QFileInfo::exists(FileName) ? LoadBytesFromFile(FileName) : QByteArray());
}

void TCRVIniFile::LoadFromBytes(const QByteArray& Bytes)
{
    m_Bom = Bytes.startsWith(Utf8Bom);
    LoadFromText(DecodeFileText(Bytes));
}

// The pointer holds only until a load or the next added section, as either may move the elements
// of m_Sections.
const TCRVIniFile::Section* TCRVIniFile::FindSection(const QString& SectionName) const
{
    const auto it = FindFolded(m_SectionIndex, SectionName);
    return it == m_SectionIndex.constEnd() ? nullptr : &m_Sections[size_t(*it)];
}

bool TCRVIniFile::SectionExists(const QString& SectionName) const
{
    return FindSection(SectionName) != nullptr;
}

// Value stays untouched when nothing is found. A key with nothing after "=" counts as found, so
// ReadString returns an empty text for it, not Default.
bool TCRVIniFile::ReadValue(const QString& SectionName, const QString& Key, QString& Value) const
{
    const Section* s = FindSection(SectionName);
    if (!s)
        return false;
    const auto it = FindFolded(s->Keys, Key);
    if (it == s->Keys.constEnd())
        return false;
    Value = it->Value;
    return true;
}

QString TCRVIniFile::ReadString(const QString& SectionName, const QString& Key, const QString& Default) const
{
    QString value;
    return ReadValue(SectionName, Key, value) ? value : Default;
}

int TCRVIniFile::ReadInteger(const QString& SectionName, const QString& Key, int Default) const
{
    QString text;
    int value = 0;
    if (ReadValue(SectionName, Key, text) && TryStrToIntStrict(text, value))
        return value;
    return Default;
}

bool TCRVIniFile::ReadBool(const QString& SectionName, const QString& Key, bool Default) const
{
    // Any non-zero integer is true; a word such as "true" is no integer and gives Default.
    return ReadInteger(SectionName, Key, Default ? 1 : 0) != 0;
}

void TCRVIniFile::WriteString(const QString& SectionName, const QString& Key, const QString& Value)
{
    const QString value = OneLine(Value);
    const QString foldedSection = Fold(SectionName);
    int si;
    const auto it = m_SectionIndex.constFind(foldedSection);
    if (it == m_SectionIndex.constEnd()) {
        Section s;
        s.Name = SectionName;
        si = int(m_Sections.size());
        m_Sections.push_back(std::move(s));
        m_SectionIndex.insert(foldedSection, si);
    } else {
        si = *it;
    }
    Section& s = m_Sections[size_t(si)];
    // A section from the file hangs new keys on its last entry line, while a section added by a
    // write has no line and collects them itself.
    QStringList& added = s.Header >= 0 ? m_Lines[size_t(s.LastEntry)].Added : s.Added;
    const QString foldedKey = Fold(Key);
    const auto k = s.Keys.find(foldedKey);
    if (k == s.Keys.end()) {
        // Added keys get negative numbers, apart from file lines and from -1: the first gets -2,
        // the second -3, and -2 - (-3) = 1 leads back to its index.
        s.Keys.insert(foldedKey, TCRVIniFile::Key{-2 - int(added.size()), TrimControl(value)});
        added.append(Key + QLatin1Char('=') + value);
        return;
    }
    // The index holds the trimmed value, as a reload would, though the line keeps the blanks of
    // the value given.
    k->Value = TrimControl(value);
    if (k->Line >= 0) {
        Line& line = m_Lines[size_t(k->Line)];
        const QString t = TrimControl(line.Text);
        // The indent and the key's spelling survive, the blanks around "=" do not: "  Name = old"
        // becomes "  Name=new".
        line.Text = LeadingBlanks(line.Text) + TrimControl(t.left(t.indexOf(QLatin1Char('=')))) +
                    QLatin1Char('=') + value;
    } else {
        QString& text = added[-2 - k->Line];
        text = text.left(text.indexOf(QLatin1Char('=')) + 1) + value;
    }
}

QString TCRVIniFile::DefaultEol() const
{
    // The first line end found stands for the whole text, so added lines match the file.
    for (const Line& line : m_Lines)
        if (!line.Eol.isEmpty())
            return line.Eol;
    return QStringLiteral("\r\n");
}

QString TCRVIniFile::Text() const
{
    const QString eol = DefaultEol();
    QString out;
    bool open = false; // the last line written has no line end yet
    QString last;      // the last line written
    auto put = [&](const QString& Text, const QString& Eol) {
        // A last line without a line end gets one only when something follows. "[A]\nx=1" with y=2
        // added gives "[A]\nx=1\ny=2\n"; unchanged, it still ends without one.
        if (open)
            out += eol;
        out += Text;
        out += Eol;
        open = Eol.isEmpty();
        last = Text;
    };
    for (const Line& line : m_Lines) {
        put(line.Text, line.Eol);
        for (const QString& a : line.Added)
            put(a, eol);
    }
    for (const Section& s : m_Sections) {
        if (s.Header >= 0)
            continue;
        // One blank line parts a new section from the text before it, unless that text is empty or
        // already ends in a blank line.
        if (!out.isEmpty() && !TrimControl(last).isEmpty())
            put(QString(), eol);
        put(QLatin1Char('[') + s.Name + QLatin1Char(']'), eol);
        for (const QString& a : s.Added)
            put(a, eol);
    }
    return out;
}

void TCRVIniFile::SaveToFile(const QString& FileName) const
{
    QByteArray bytes = EncodeFileText(Text());
    if (m_Bom)
        bytes.prepend(Utf8Bom);
    try {
        SaveBytesToFile(FileName, bytes);
    } catch (const ECRVError&) {
        throw ECRVError(QStringLiteral("Unable to write to %1").arg(FileName));
    }
}
