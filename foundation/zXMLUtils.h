#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <utility>
#include <vector>

// Persistence writes XML as plain text and reads it back by searching for tags; every XML file
// of the program is exactly what these routines write and accept. There is no parser: no
// attributes, no comments, and elements are found by their first occurrence from a position,
// without regard to nesting (except in FindXMLElementInFile).
//
// Positions count from 0; a position below 0 counts as 0. After a successful read the position
// is just past the element's closing tag, so repeated calls walk through repeated elements.
// Tags are compared without regard to case.

// CR LF, "<TAG>", the escaped value, "</TAG>", with Tag in upper case.
QString MakeXMLElement(const QString& Tag, const QString& Value);
// CR LF, "<Tag>", Content as it is, CR LF, "</Tag>", with Tag as given.
QString MakeXMLBlock(const QString& Tag, const QString& Content);
// What MakeXMLElement and MakeXMLBlock return, appended to XML: a writer builds its text in one
// buffer instead of a string per element.
void AppendXMLElement(QString& XML, const QString& Tag, QStringView Value);
// The element of a number, written as QString::number writes it.
void AppendXMLElement(QString& XML, const QString& Tag, qint64 Number);
void AppendXMLBlock(QString& XML, const QString& Tag, QStringView Content);
// The opening and the closing of a block, for a writer that appends its content in between.
void AppendXMLBlockStart(QString& XML, const QString& Tag);
void AppendXMLBlockEnd(QString& XML, const QString& Tag);

// & > < and the double quote become entities, the character 0 a blank; nothing else changes.
QString EncodeXMLText(const QString& Text);
void AppendEncodedXMLText(QString& XML, QStringView Text);
// &quot; &lt; &gt; and &amp; (in any letter case) become their characters, and so do &apos; and
// character references (&#65; &#x41;); a comment goes, a CDATA section gives its text as it is.
// The program's own writer produces none of the latter: they come from other XML tools. An
// element inside the text is a read problem, naming Tag when given; its markup stays in the text.
QString DecodeXMLText(const QString& Text, QStringView Tag = {});

// Problems met while reading XML that did not stop the reading (an element not closed, a closing
// tag that closes nothing, a value out of its range): readers report each, and whoever reads a
// whole file collects them in a scope and shows them. Scopes nest; without one a report is
// dropped. A text reported twice in one scope is kept once.
class TCRVReadProblemScope
{
public:
    TCRVReadProblemScope();
    ~TCRVReadProblemScope();
    TCRVReadProblemScope(const TCRVReadProblemScope&) = delete;
    TCRVReadProblemScope& operator=(const TCRVReadProblemScope&) = delete;
    const QStringList& Problems() const { return m_Problems; }
    // As if Earlier had been reported into this scope before everything it holds.
    void PutBefore(const QStringList& Earlier);

private:
    friend void ReportReadProblem(const QString& Text);
    QStringList m_Problems;
    TCRVReadProblemScope* m_Outer;
};
void ReportReadProblem(const QString& Text);

// Numbers read from files are limited to what the program can work with: a counter or id past
// kMaxReadCounter would overflow when the next one is drawn, a pen a million pixels wide never
// finishes painting. Value limited to Min..Max; a value outside is reported, naming What.
constexpr int kMaxReadCounter = 1000000000;
constexpr int kMaxReadCoordinate = 1000000;
int ClampReadValue(int Value, int Min, int Max, const QString& What);

// An element at the top level of a text: its tag as written and its content's place.
struct TXMLChild
{
    QStringView Tag;
    qsizetype ContentBegin = 0;
    qsizetype ContentEnd = -1; // -1 when it is not closed; ContentBegin for "<Tag/>"
};
// The top-level elements of XML in document order, found in one pass. An element ends at the
// closing tag that balances it; comments, CDATA sections and declarations hold no element, and
// attributes in a tag are passed over. Unbalanced tags are reported as read problems.
QList<TXMLChild> ScanXMLChildren(QStringView XML);
// An element of XML at any depth: where its name and its content stand, and the index past the
// last element inside it.
struct TXMLNode
{
    qsizetype TagBegin = 0;
    qsizetype TagSize = 0;
    qsizetype ContentBegin = 0;
    qsizetype ContentEnd = -1; // as in TXMLChild
    qint32 End = 0;
    // Closed, and no fault was reported inside it: a scan of its content alone finds the
    // elements inside it, and reports nothing.
    bool Clean = true;
};
// The walk of ScanXMLChildren, reporting the same faults, keeping every element in the order
// they open; the elements inside one follow it. Whole, when given, tells whether the text ends
// outside any tag, comment, CDATA section and declaration.
QList<TXMLNode> ScanXMLTree(QStringView XML, bool* Whole = nullptr);
// Reports what ScanXMLChildren reports, passing over the places of Balanced (begin, end) that
// the walk meets at their start: texts whose own scan was whole and reported nothing, which
// leave the walk as they found it.
void ReportUnbalancedXML(QStringView XML, std::vector<std::pair<qsizetype, qsizetype>> Balanced);
// The places of texts found balanced, noted on this thread while the scope lasts (scopes nest;
// without one a note is dropped).
class TCRVBalancedTexts
{
public:
    TCRVBalancedTexts();
    ~TCRVBalancedTexts();
    TCRVBalancedTexts(const TCRVBalancedTexts&) = delete;
    TCRVBalancedTexts& operator=(const TCRVBalancedTexts&) = delete;
    // The noted places that lie in XML, as indexes into it.
    std::vector<std::pair<qsizetype, qsizetype>> PlacesIn(QStringView XML) const;

private:
    friend void NoteBalancedText(const QChar* Begin, const QChar* End);
    std::vector<std::pair<const QChar*, const QChar*>> m_Places;
    TCRVBalancedTexts* m_Outer;
};
// Begin up to End is a text whose scan alone was whole and reported nothing.
void NoteBalancedText(const QChar* Begin, const QChar* End);

// For each of Tags (ASCII names), whether XML has a place where an opening tag of it could
// stand, found in one pass. False is certain: ExtractXMLElement finds no element of that tag from
// any position. True may come from a comment too.
QList<bool> FindOpeningTags(QStringView XML, const QList<QLatin1StringView>& Tags);
// XML.indexOf("<Tag>", From, Qt::CaseInsensitive), or of "</Tag>" when Closing, for an ASCII
// Tag: comments and CDATA sections are not stepped over, but only the places of "<" that can
// start the tag are compared.
qsizetype IndexOfTagText(QStringView XML, const QString& Tag, bool Closing, qsizetype From);

// The still escaped content of the first element of Tag from Position, without the line breaks
// at its ends; Default when there is none, empty when it is not closed (Position stays in both).
void ExtractXMLElement(const QString& Tag, int& Position, const QString& XML, QString& Content,
                       const QString& Default);
// Where the content of the first whole element of Tag from Position stands in XML (before
// TrimmedBounds), as ExtractXMLElement takes it; Position is then past the element. False, with
// Position kept, when there is none or it is not closed.
bool NextXMLElementContent(const QString& Tag, int& Position, const QString& XML, qsizetype& Begin,
                           qsizetype& End);
// XML from Begin up to End without CR LF, then LF, at both ends: an element's content as the
// readers give it.
QString TrimmedContent(const QString& XML, qsizetype Begin, qsizetype End);
// Where TrimmedContent's text stands in XML.
std::pair<qsizetype, qsizetype> TrimmedBounds(const QString& XML, qsizetype Begin, qsizetype End);
// A copy of a text kept in one byte a character when every character fits in Latin-1 (most
// texts of a file), as it is otherwise: the objects' texts a load holds take half the memory.
class TCompactText
{
public:
    TCompactText() = default;
    explicit TCompactText(QStringView Text);
    // The text as it was given.
    QString ToString() const { return m_Wide.isNull() ? QString::fromLatin1(m_Latin1) : m_Wide; }
    qsizetype size() const { return m_Wide.isNull() ? m_Latin1.size() : m_Wide.size(); }

private:
    QByteArray m_Latin1;
    QString m_Wide; // null while the text is in m_Latin1
};
// TrimmedContent as a compact copy.
TCompactText TrimmedCompactContent(const QString& XML, qsizetype Begin, qsizetype End);
// Visits the content of every element of Tag in XML, in text order, while Visitor answers true.
template <class Visit> void ForEachXMLElement(const QString& Tag, const QString& XML, Visit&& Visitor)
{
    int position = 0;
    for (;;) {
        const int before = position;
        QString element;
        ExtractXMLElement(Tag, position, XML, element, QString());
        if (position == before || !Visitor(element))
            return;
    }
}

// ExtractXMLElement, decoded (Default too).
void ReadXMLElement(const QString& Tag, int& Position, const QString& XML, QString& Value,
                    const QString& Default);
// ExtractXMLElement with an empty default: false when the element is missing, unclosed or empty.
bool TryReadXMLElement(const QString& Tag, int& Position, const QString& XML, QString& Content);
// Result is XML with the content of the first element of Tag from Position replaced by the
// escaped Value; Position is then past that element's closing tag in XML.
void ReplaceXMLElementValue(const QString& Tag, int& Position, const QString& XML, QString& Result,
                            const QString& Value);
// Result is XML without any element of Tag, each with one CR LF that follows it.
void RemoveXMLElements(const QString& Tag, const QString& XML, QString& Result);
// Text without CR, LF and blanks at both ends.
QString TrimXMLText(const QString& Text);
// The text between the next "<" and the ">" after it, scanning from Position - 1; Position
// becomes the index of that ">". Tag is empty, and Position stays, when there is none.
void GetNextXMLTag(const QString& XML, int& Position, QString& Tag);

// Finds the content of the next element of Tag (compared byte for byte, nested elements of the
// same tag balanced) in a file from byte offset Start, reading it in blocks. On success Start is
// the offset just after the opening tag and Finish the offset of the last byte before the
// closing tag; otherwise both stay. Throws ECRVError for a missing file, an empty tag or a read
// error.
bool FindXMLElementInFile(const QString& FileName, qint64& Start, qint64& Finish, const QString& Tag);
