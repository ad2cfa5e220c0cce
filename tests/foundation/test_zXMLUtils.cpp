/*
 * Checks the functions that write, escape, read, scan, edit and search XML held as text, and the
 * search for an element in a file. The readers share a convention: the caller's position moves
 * past the element that was read and stays put when none is found, so repeated calls walk through
 * a text. Read problems go to the innermost open scope, which a test has to open before the call.
 * Where inputs are random or many, the results are compared with a plain search or with another
 * function that must agree.
 */
#include "foundation/zErrors.h"
#include "foundation/zStringUtils.h"
#include "foundation/zXMLUtils.h"
#include "tests/support/TestSupport.h"

#include <QRandomGenerator>

#include <limits>

#include <gtest/gtest.h>

namespace {

// Turns a UTF-8 literal into a QString. QString compares null and empty as equal, so an expected
// QString() below asks only for an empty text, not for a null one.
QString S(const char* Text)
{
    return QString::fromUtf8(Text);
}

TEST(XMLWriters, ElementsAndBlocks)
{
    EXPECT_EQ(MakeXMLElement(S("Name"), S("Tom & \"Jerry\" <x>")),
              S("\r\n<NAME>Tom &amp; &quot;Jerry&quot; &lt;x&gt;</NAME>"));
    EXPECT_EQ(MakeXMLElement(S("a"), QString()), S("\r\n<A></A>"));
    EXPECT_EQ(MakeXMLElement(S("ä_x"), S("1")), S("\r\n<ä_X>1</ä_X>")); // only a-z change case
    // A block keeps the spelling of its tag, where an element's tag is put in upper case. Its
    // content brings its own leading line break, so the block adds one only before the closing
    // tag; an empty block therefore still holds one.
    EXPECT_EQ(MakeXMLBlock(S("Display"), S("\r\n<W>1</W>")), S("\r\n<Display>\r\n<W>1</W>\r\n</Display>"));
    EXPECT_EQ(MakeXMLBlock(S("IDS"), QString()), S("\r\n<IDS>\r\n</IDS>"));
}

// The writers that append into one buffer give what the element and block functions return.
TEST(XMLWriters, AppendingGivesTheSameText)
{
    QString xml = S("x");
    QString expected = S("x");
    // The ends of the 32-bit and 64-bit ranges are included because the smallest qint64 has no
    // positive counterpart: digits made by negating the number first would go wrong there.
    for (const qint64 number : {qint64(0), qint64(-1), qint64(7), qint64(-2147483648LL), qint64(2147483647),
                                std::numeric_limits<qint64>::min(), std::numeric_limits<qint64>::max()}) {
        AppendXMLElement(xml, S("n"), number);
        expected += MakeXMLElement(S("n"), QString::number(number));
    }
    AppendXMLElement(xml, S("Name"), S("a<&\"b>") + QChar(0));
    expected += MakeXMLElement(S("Name"), S("a<&\"b>") + QChar(0));
    // Start, content and end appended one after the other have to give what MakeXMLBlock makes of
    // the finished content.
    AppendXMLBlockStart(xml, S("Display"));
    AppendXMLElement(xml, S("W"), S("1"));
    AppendXMLBlockEnd(xml, S("Display"));
    expected += MakeXMLBlock(S("Display"), MakeXMLElement(S("W"), S("1")));
    AppendXMLBlock(xml, S("IDS"), QString());
    expected += MakeXMLBlock(S("IDS"), QString());
    EXPECT_EQ(xml, expected);
    // Only the appended part is encoded; what the buffer already holds stays as it is.
    QString encoded = S("v=");
    AppendEncodedXMLText(encoded, S("1 < 2"));
    EXPECT_EQ(encoded, S("v=1 &lt; 2"));
}

TEST(XMLEscaping, Encode)
{
    EXPECT_EQ(EncodeXMLText(S("it's")), S("it's"));
    // The character 0 becomes a space and is not dropped, so the length of the value is kept.
    EXPECT_EQ(EncodeXMLText(QString(QChar(0)) + S("a") + QChar(0)), S(" a "));
    // An ampersand is encoded even where it seems to start an entity; otherwise a value that
    // really reads "&lt;" would come back as "<".
    EXPECT_EQ(EncodeXMLText(S("&lt;")), S("&amp;lt;"));
    EXPECT_EQ(EncodeXMLText(S("a\r\nb\tü€")), S("a\r\nb\tü€"));
    EXPECT_EQ(EncodeXMLText(S("<>\"&")), S("&lt;&gt;&quot;&amp;"));
}

TEST(XMLEscaping, Decode)
{
    struct Case
    {
        const char* in;
        const char* out;
    };
    // Decoding happens once: "&amp;lt;" gives "&lt;" and stops there. Entity names match in any
    // case, and what is no complete reference stays as written. 1114112 is 0x110000, one past the
    // last Unicode character, so it is left alone. The character 0 becomes a space, as in the
    // encoder. Comments vanish, an open one with all that follows it, and CDATA content is taken
    // over without decoding.
    const Case cases[] = {
        {"&amp;quot;", "&quot;"}, // "&amp;" goes last
        {"&amp;lt;", "&lt;"},
        {"&amp;amp;", "&amp;"},
        {"&QUOT;&Lt;&gT;&AMP;", "\"<>&"},
        {"a&lt;b&gt;c", "a<b>c"},
        {"&amp", "&amp"},
        {"&ap;&", "&ap;&"},
        {"&lt", "&lt"}, // shorter than any entity
        {"x&&lt;", "x&<"},
        // What other XML tools write.
        {"&#65;&#x42;&#X63;&apos;", "ABc'"},
        {"&#233;&#x1F600;", "é\xF0\x9F\x98\x80"},
        {"&#;&#x;&#65&#xZ;", "&#;&#x;&#65&#xZ;"},     // not references
        {"&#1114112;&#xD800;", "&#1114112;&#xD800;"}, // past Unicode, a surrogate
        {"&#0;", " "},
        {"a<!-- b -->c", "ac"},
        {"a<!-- open", "a"},
        {"<![CDATA[<b> & &amp;]]>x", "<b> & &amp;x"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DecodeXMLText(S(c.in)), S(c.out)) << c.in;
}

// Markup inside a text value is a read problem; a lone "<" of a hand-made file is not.
TEST(XMLEscaping, MarkupInsideAValueIsAReadProblem)
{
    struct Case
    {
        const char* in;
        const char* tag;
        QStringList problems;
    };
    // A "<" followed by a space, a digit or the end of the text counts as a plain character. A
    // value gives one problem however many pieces of markup it holds, and the message leaves the
    // element out when no tag is given.
    const Case cases[] = {
        {"a<B>x</B>c", "SCHEMA", {S("The text value of <SCHEMA> holds markup: \"a<B>x</B>c\"")}},
        {"a</B>", "", {S("The text value holds markup: \"a</B>\"")}},
        {"<?x?><!DOCTYPE y>", "N", {S("The text value of <N> holds markup: \"<?x?><!DOCTYPE y>\"")}},
        {"a < b, c<1, <", "N", {}},
        {"a<!-- b --><![CDATA[<c>]]>", "N", {}},
    };
    for (const Case& c : cases) {
        // A new scope for each case keeps the problems of one case out of the next.
        const TCRVReadProblemScope scope;
        const QString value = DecodeXMLText(S(c.in), QString::fromLatin1(c.tag));
        EXPECT_EQ(scope.Problems(), c.problems) << c.in;
    }
    // The reader of a value names its element.
    const TCRVReadProblemScope scope;
    int position = 0;
    QString value;
    ReadXMLElement(S("SCHEMA"), position, S("<SCHEMA>a<B>x</B>c</SCHEMA>"), value, QString());
    EXPECT_EQ(scope.Problems(), QStringList{S("The text value of <SCHEMA> holds markup: \"a<B>x</B>c\"")});
}

// Writes each child as "tag=content" for comparing in one go. A negative ContentEnd marks an
// element that is never closed and is shown as "(open)"; content is neither trimmed nor decoded.
QStringList Children(const QString& XML)
{
    QStringList result;
    for (const TXMLChild& c : ScanXMLChildren(XML))
        result.append(
            c.Tag.toString() + u'=' +
            (c.ContentEnd < 0 ? S("(open)") : XML.mid(c.ContentBegin, c.ContentEnd - c.ContentBegin)));
    return result;
}

TEST(XMLScanner, ChildrenOfStandardForms)
{
    struct Case
    {
        const char* in;
        QStringList children;
        QStringList problems;
    };
    // Only the outermost elements are listed, so D keeps its inner E as raw text. Declarations,
    // comments, CDATA and DOCTYPE between them are passed over, and attributes are not part of the
    // tag. A closing tag may differ in case, and it may close past an inner element left open: in
    // the fourth case A ends at its own closing tag, B is reported, and scanning goes on with C.
    const Case cases[] = {
        {"<A>1</A><B/><C></C><D><E/></D>", {S("A=1"), S("B="), S("C="), S("D=<E/>")}, {}},
        {"<?XML version=\"1.0\"?><!-- <X>1</X> --><A>1</A><![CDATA[<Y>]]><!DOCTYPE z><B x=\"1\">2</B><C "
         "y='/' />",
         {S("A=1"), S("B=2"), S("C=")},
         {}},
        {"<a>1</A><>e</>", {S("a=1"), S("=e")}, {}},
        {"<A><B>1</A><C>2</C>", {S("A=<B>1"), S("C=2")}, {S("The element <B> is not closed before </A>.")}},
        {"</X><A>1</A>", {S("A=1")}, {S("The closing tag </X> closes no element.")}},
        {"<A>1</A><B>2", {S("A=1"), S("B=(open)")}, {S("The element <B> is not closed.")}},
        {"<A>1<", {S("A=(open)")}, {S("The element <A> is not closed.")}},
    };
    for (const Case& c : cases) {
        const TCRVReadProblemScope scope;
        EXPECT_EQ(Children(S(c.in)), c.children) << c.in;
        EXPECT_EQ(scope.Problems(), c.problems) << c.in;
    }
}

TEST(XMLReaders, EmptyElementTagsAndComments)
{
    struct Case
    {
        const char* xml;
        const char* tag;
        const char* content;
        int position; // after the read
    };
    // The positions are those just after the element read. In the second case the comment takes 5
    // + 8 + 4 = 17 characters and the element 8, which gives 25. A comment that is never closed
    // hides the rest, so the default "d" comes back and the position stays 0.
    const Case cases[] = {
        {"<A/><A>2</A>", "a", "", 4},
        {"<!-- <A>1</A> --><A>2</A>", "A", "2", 25},
        {"<![CDATA[<A>1</A>]]><A>2</A>", "A", "2", 28},
        {"<AB/><A>3</A>", "A", "3", 13},
        {"<A/ ><A>4</A>", "A", "4", 13}, // not an empty-element tag of A
        {"<!-- open <A>1</A>", "A", "d", 0},
        // Past the first few characters, tags are looked for eight places at a time; the letter
        // after "<" may be beyond ASCII and still fold to the tag's.
        {"0123456789<\u212A>kelvin</\u212A>", "k", "kelvin", 23},
        {"0123456789<!-- <A>1</A> --></A ><a>2</a>", "A", "2", 40},
        {"0123456789abcdef</K><k/>", "K", "", 24},
    };
    for (const Case& c : cases) {
        int position = 0;
        QString content;
        ExtractXMLElement(S(c.tag), position, S(c.xml), content, S("d"));
        EXPECT_EQ(content, S(c.content)) << c.xml;
        EXPECT_EQ(position, c.position) << c.xml;
    }
    int position = 0;
    QString result;
    // An empty-element tag has no place for a value, so it is opened up into a pair of tags around
    // the encoded one.
    ReplaceXMLElementValue(S("A"), position, S("x<A/>y"), result, S("<v>"));
    EXPECT_EQ(result, S("x<A>&lt;v&gt;</A>y"));
    // Here the position counts in the new text: 1 for the x, 3 for the opening tag, 9 for the
    // encoded value and 4 for the closing tag.
    EXPECT_EQ(position, 17);
}

TEST(XMLScanner, ProblemScopesNestAndDropRepeats)
{
    // Without an open scope a problem is dropped silently, so reading also works for callers who
    // do not ask for problems.
    ReportReadProblem(S("dropped: no scope"));
    const TCRVReadProblemScope outer;
    {
        const TCRVReadProblemScope inner;
        ReportReadProblem(S("a"));
        ReportReadProblem(S("a"));
        // The inner scope takes the reports for itself: "a" does not reach the outer one, which
        // holds only "b" in the end.
        EXPECT_EQ(inner.Problems(), QStringList({S("a")}));
    }
    ReportReadProblem(S("b"));
    EXPECT_EQ(outer.Problems(), QStringList({S("b")}));
}

// Problems found apart (in another thread) and put before a scope's own give the list that
// reporting them first would have given, repeats and the limit of 1000 included.
TEST(XMLScanner, ProblemsPutBeforeAsIfReportedFirst)
{
    const auto numbered = [](int From, int Count) {
        QStringList list;
        for (int i = From; i < From + Count; ++i)
            list.append(QString::number(i));
        return list;
    };
    const struct
    {
        QStringList Earlier, Later;
    } cases[] = {
        {{S("c"), S("a")}, {S("a"), S("b"), S("a")}},
        {{}, {S("x")}},
        {numbered(0, 600), numbered(300, 900)}, // 300 repeats, then 600 new of which 400 fit
        {numbered(0, 1000), {S("late")}},
    };
    for (const auto& c : cases) {
        const TCRVReadProblemScope sequential;
        for (const QString& p : c.Earlier + c.Later)
            ReportReadProblem(p);
        const QStringList expected = sequential.Problems();
        // This scope is opened while the sequential one still lives; as the innermost it gets the
        // reports, and the expected list was taken before.
        TCRVReadProblemScope apart;
        for (const QString& p : c.Later)
            ReportReadProblem(p);
        apart.PutBefore(c.Earlier);
        EXPECT_EQ(apart.Problems(), expected) << c.Earlier.size() << ' ' << c.Later.size();
    }
}

// Any value whose ends are not line breaks comes back from the element writer and reader.
TEST(XMLEscaping, ValuesSurviveWriterAndReader)
{
    // The characters can spell "&lt;", "&gt;" and "&amp;" by chance, so the values often look
    // encoded already and show whether writer and reader undo each other exactly.
    const QString alphabet = S("a&<>\";=\r\n qutlgmp;é€'{}/");
    // A fixed seed gives the same values in every run, so a failure can be repeated.
    QRandomGenerator random(1103);
    QStringList values = {S("Tom & \"Jerry\" <x>"),
                          S("&amp;lt;"),
                          S("a\r\n\r\nb"),
                          S("x\ny\rz"),
                          S("&quot;"),
                          S("</V>"),
                          S("\r")};
    for (int i = 0; i < 500; ++i) {
        QString v;
        const int n = random.bounded(40);
        for (int k = 0; k < n; ++k)
            v += alphabet[random.bounded(int(alphabet.size()))];
        // The reader drops line breaks at both ends of a content, so they are taken off first.
        // From "\r\n" at the front the first round removes the "\r" and the next the "\n"; at the
        // back only the "\n" goes, since a lone "\r" is content and survives.
        while (!v.isEmpty() && (v.front() == QLatin1Char('\n') || v.startsWith(S("\r\n"))))
            v.remove(0, 1);
        while (!v.isEmpty() && (v.back() == QLatin1Char('\n')))
            v.chop(1);
        values.append(v);
    }
    for (const QString& v : values) {
        EXPECT_EQ(DecodeXMLText(EncodeXMLText(v)), v);
        // The second element shows that the first read left the position right behind its own
        // closing tag, whatever the value held.
        const QString xml = MakeXMLElement(S("V"), v) + MakeXMLElement(S("W"), S("next"));
        int pos = 0;
        QString read;
        ReadXMLElement(S("v"), pos, xml, read, S("missing"));
        EXPECT_EQ(read, v);
        ReadXMLElement(S("W"), pos, xml, read, S("missing"));
        EXPECT_EQ(read, S("next"));
    }
}

TEST(XMLReaders, DefaultsPositionsAndCase)
{
    const QString xml = S("\r\n<WIDTH>7</WIDTH>\r\n<width>8</width>");
    int pos = 0;
    QString v;
    ReadXMLElement(S("width"), pos, xml, v, S("5"));
    EXPECT_EQ(v, S("7"));
    // Two characters of line break, 7 of opening tag, 1 of content and 8 of closing tag make 18.
    EXPECT_EQ(pos, 18);
    ReadXMLElement(S("Width"), pos, xml, v, S("5"));
    EXPECT_EQ(v, S("8"));
    EXPECT_EQ(pos, int(xml.size()));
    // No element is left from here on, so the default is given and the position stays at the end.
    ReadXMLElement(S("width"), pos, xml, v, S("5"));
    EXPECT_EQ(v, S("5"));
    EXPECT_EQ(pos, int(xml.size()));

    // A negative position searches from the start but is not corrected when nothing is found: the
    // caller's -7 remains.
    pos = -7; // counts as 0
    ReadXMLElement(S("HEIGHT"), pos, xml, v, S("&lt;none&gt;"));
    EXPECT_EQ(v, S("<none>")); // the default is decoded too
    EXPECT_EQ(pos, -7);

    pos = 0;
    QString raw;
    // ExtractXMLElement hands out the content as it stands in the text, where ReadXMLElement
    // decodes it. Blocks that hold further elements need the former, or their encoded values would
    // turn into markup.
    ExtractXMLElement(S("T"), pos, S("<T>a&amp;b</T>"), raw, QString());
    EXPECT_EQ(raw, S("a&amp;b"));

    // Only whole tags count; letters beyond a-z match without regard to case as well.
    const QString similar = S("<WIDTHS>1</WIDTHS><WIDTH >2</WIDTH ><W<WIDTH>3</WIDTHS></WIDTH><ä_X>4</Ä_x>");
    pos = 0;
    ReadXMLElement(S("width"), pos, similar, v, QString());
    // "WIDTHS" is another tag and "WIDTH " with a space does not count, so the first match stands
    // right after the stray "<W". The content runs on over the closing tag of WIDTHS to the one
    // that fits.
    EXPECT_EQ(v, S("3</WIDTHS>"));
    ReadXMLElement(S("Ä_x"), pos, similar, v, QString());
    EXPECT_EQ(v, S("4"));
}

TEST(XMLReaders, WalkingRepeatedElements)
{
    const QString xml = S("<X>1</X><X>2</X><X></X><X>4</X>");
    int pos = 0;
    QString v;
    ReadXMLElement(S("X"), pos, xml, v, S("d"));
    EXPECT_EQ(v, S("1"));
    EXPECT_EQ(pos, 8);
    ReadXMLElement(S("X"), pos, xml, v, S("d"));
    EXPECT_EQ(v, S("2"));

    // TryReadXMLElement stops at the empty element.
    pos = 0;
    QStringList seen;
    while (TryReadXMLElement(S("x"), pos, xml, v))
        seen.append(v);
    EXPECT_EQ(seen, QStringList({S("1"), S("2")}));
    // The empty third element ends the loop but is passed all the same: 8 + 8 + 7 = 23. The fourth
    // is still unread, so a loop of this kind suits only lists whose elements have content.
    EXPECT_EQ(pos, 23);
}

// The places of an element's content are those of ExtractXMLElement's text, and both move on
// alike through every element of a text, up to one that is not closed.
TEST(XMLReaders, ElementPlacesAsExtracted)
{
    // The second text shows the rules at work: the first closing tag ends the outer element,
    // giving "<x>a", the closing tag left over is passed, the element inside the comment is
    // skipped, and "c" comes last.
    const char* texts[] = {
        "<x>1</x><x/>\r\n<X>\r\n2\r\n</X><y><x>3</x></y><x>4",
        "<x><x>a</x></x> <!-- <x>b</x> --> <x>c</x>",
        "no element",
        "<x>open",
        "",
    };
    for (const char* t : texts) {
        const QString xml = S(t);
        QStringList extracted, placed;
        ForEachXMLElement(S("x"), xml, [&](const QString& Content) {
            extracted << Content;
            // True asks for the next element, so the walk goes through the whole text.
            return true;
        });
        int pos = 0;
        qsizetype begin = -1, end = -1;
        while (NextXMLElementContent(S("x"), pos, xml, begin, end))
            placed << TrimmedContent(xml, begin, end);
        EXPECT_EQ(placed, extracted) << t;
    }
}

// A compact copy gives back the very text, one byte a character or not: Latin-1 letters, the
// first character past them, a pair of surrogates, the character 0; in texts shorter and longer
// than the stretches copied at once, with the character that does not fit in either part.
TEST(XMLReaders, CompactCopiesGiveTheTextBack)
{
    // Lengths such as 17, 20 and 33 put the odd character behind, between or at the end of longer
    // runs. The text with the character 0 gives its length of 3 explicitly, because fromUtf16
    // would otherwise stop at that character.
    const QString texts[] = {
        S("<NAME>a name long enough for several stretches</NAME>"),
        QString(20, u'x') + QChar(0x100) + QString(20, u'y'),
        QString(17, QChar(0xFF)) + S("tail"),
        QString(33, u'z') + QChar(0x3bb),
        QString(16, QChar(0x8000)),
        QString(),
        S(""),
        S("<NAME>T</NAME>"),
        QString::fromUtf16(u"caf\u00e9 \u00ff\u00a0"),
        QString::fromUtf16(u"\u00ff\u0100"),
        QString::fromUtf16(u"\u0100"),
        QString::fromUtf16(u"a\U0001F600b"),
        QString::fromUtf16(u"x\u0000y", 3),
        QString::fromUtf16(u"\u0395\u03bb"),
    };
    for (const QString& text : texts) {
        SCOPED_TRACE(text.toStdString());
        const TCompactText copy(text);
        EXPECT_EQ(copy.ToString(), text);
        EXPECT_EQ(copy.size(), text.size());
    }
    // The first content fits in one byte a character, the second does not and the third is empty;
    // the line breaks around them are of both kinds.
    const QString xml = QString::fromUtf16(u"<x>\r\n\u00e9\r\n</x><x>\n\u03bb\n</x><x></x>");
    int pos = 0;
    qsizetype begin = -1, end = -1;
    while (NextXMLElementContent(S("x"), pos, xml, begin, end))
        EXPECT_EQ(TrimmedCompactContent(xml, begin, end).ToString(), TrimmedContent(xml, begin, end));
}

// A tag FindOpeningTags calls absent must be one ExtractXMLElement never finds: the readers
// skip the search for it.
TEST(XMLReaders, OpeningTagsFoundInOnePass)
{
    struct Case
    {
        const char* xml;
        bool a, ab, k; // expected for "A", "AB", "K"
    };
    // Only an opening tag directly followed by ">" or "/" counts: closing tags, a tag cut off by
    // the end of the text and one with a space do not. The answers follow the order of the tags
    // asked for.
    const Case cases[] = {
        {"<A/>", true, false, false},
        {"x<a>1</a>", true, false, false},
        {"</A></AB>", false, false, false},
        {"<AB>1</AB><A", false, true, false},
        {"<!-- <A>1</A> -->", true, false, false}, // may come from a comment
        {"<A >1</A><ABC>2</ABC>", false, false, false},
        {"<\u212A>kelvin</K>", false, false, true}, // the Kelvin sign folds to k
        {"", false, false, false},
        {"<", false, false, false},
    };
    const QList<QLatin1StringView> tags = {QLatin1StringView("A"), QLatin1StringView("AB"),
                                           QLatin1StringView("K")};
    for (const Case& c : cases) {
        const QString xml = S(c.xml);
        const QList<bool> found = FindOpeningTags(xml, tags);
        ASSERT_EQ(found.size(), 3);
        EXPECT_EQ(found[0], c.a) << c.xml;
        EXPECT_EQ(found[1], c.ab) << c.xml;
        EXPECT_EQ(found[2], c.k) << c.xml;
        for (qsizetype t = 0; t < tags.size(); ++t) {
            // True means only that the element may be there, as the case with the comment shows,
            // so nothing is checked for it. False is a promise, and the search must then give the
            // default.
            if (found[t])
                continue;
            int position = 0;
            QString content;
            ExtractXMLElement(QString(tags[t]), position, xml, content, S("none"));
            EXPECT_EQ(content, S("none")) << c.xml << " " << tags[t].data();
        }
    }
}

// A large text is searched in parts: a tag that stands across the place where two parts meet,
// or only at the text's very end, is found as in a text searched whole.
TEST(XMLReaders, OpeningTagsOfLargeTexts)
{
    const QList<QLatin1StringView> tags = {QLatin1StringView("ENTITY"), QLatin1StringView("EN"),
                                           QLatin1StringView("VIEW"), QLatin1StringView("K")};
    // The filler opens none of the tags: what a probe opens is seen around it.
    const auto expected = [&](QStringView Xml) {
        QList<bool> found;
        for (const QLatin1StringView tag : tags)
            found.append(Xml.contains(u'<' + QString(tag) + u'>', Qt::CaseInsensitive) ||
                         Xml.contains(u'<' + QString(tag) + u'/', Qt::CaseInsensitive));
        return found;
    };
    // The filler holds near misses, ENTITYX and E, in more than a million characters, so that the
    // search has many candidates to turn down.
    QString filler;
    while (filler.size() < (1 << 20))
        filler += S("<NAME>e</NAME><ENTITYX>1</ENTITYX><E>v</E>\n");
    const qsizetype n = filler.size();
    ASSERT_EQ(expected(filler), QList<bool>(tags.size(), false));
    const char* probes[] = {"<entity>", "<En/>", "<VIEW>", "<\u212A>", "<ENTITY"};
    // How many parts a search uses is not known here, so the tag is tried around the borders of
    // every division from 2 to 8. With 2 parts, k = 1 gives the middle of the text and k = 2 its
    // end, where the clamp moves the tag back so that it still fits.
    for (const char* probe : probes)
        for (qsizetype parts = 2; parts <= 8; ++parts)
            for (qsizetype k = 1; k <= parts; ++k)
                for (qsizetype shift : {-4, -1, 0, 1}) {
                    const QString tag = S(probe);
                    const qsizetype at = std::clamp<qsizetype>(n * k / parts + shift, 0, n - tag.size());
                    QString xml = filler;
                    // The tag overwrites as many characters as it has, so the length stays the
                    // same and with it the places where parts would meet.
                    xml.replace(at, tag.size(), tag);
                    // Searching 64 characters on either side is enough, as the filler opens none
                    // of the tags, and it spares a slow search of the whole text. The answer is
                    // worked out anew each time because the characters around a probe count too:
                    // "<ENTITY" opens a tag if a ">" happens to follow.
                    const qsizetype from = std::max<qsizetype>(0, at - 64);
                    const QList<bool> want = expected(QStringView(xml).mid(from, at + 64 - from));
                    ASSERT_EQ(FindOpeningTags(xml, tags), want) << probe << " at " << at;
                }
    // Every tag early in the text, so that one part finds them all.
    QString all = S("<ENTITY/><EN/><VIEW/><K/>") + filler;
    EXPECT_EQ(FindOpeningTags(all, tags), QList<bool>({true, true, true, true}));
}

// The tag search answers as QString's case-insensitive search: inside comments too, the Kelvin
// sign and the long s as k and s, across the blocks of characters compared at once.
TEST(XMLReaders, TagTextSearchMatchesQString)
{
    const char* texts[] = {
        "<DIAGRAMS></DIAGRAMS>",
        "x<diagrams>1</Diagrams>",
        "<!-- <DIAGRAMS> --><DIAGRAMS/>",
        "< DIAGRAMS><DIAGRAMSX><DIAGRAMS >",
        "<datadict><DATADICT></datadict>",
        "<KEY></Key><key>",
        "<ſET>0123456789012345678901234567</SET>",
        "",
        "<",
        "</",
    };
    const char* tags[] = {"DIAGRAMS", "DATADICT", "KEY", "SET", "X"};
    // Compares from every third place up to the very end, where nothing can be found any more. An
    // ASSERT leaves only this lambda, so the texts after a failing one are still checked.
    const auto check = [](const QString& Text, const QString& Tag) {
        for (const bool closing : {false, true}) {
            const QString tagText = (closing ? S("</") : S("<")) + Tag + S(">");
            for (qsizetype from = 0; from <= Text.size(); from += 3)
                ASSERT_EQ(IndexOfTagText(Text, Tag, closing, from),
                          Text.indexOf(tagText, from, Qt::CaseInsensitive))
                    << Text.toStdString() << " " << tagText.toStdString() << " " << from;
        }
    };
    for (const char* text : texts)
        for (const char* tag : tags)
            check(S(text), S(tag));
    QRandomGenerator random(11);
    // With so few pieces, whole tags, broken ones and both forms of k turn up often, at changing
    // distances from the start of the text.
    const char16_t pieces[] = {u'<', u'/', u'>', u'x', u'X', u'k', 0x212A, u'!', u' '};
    for (int round = 0; round < 2000; ++round) {
        QString text;
        const int length = int(random.bounded(60));
        for (int i = 0; i < length; ++i)
            text.append(QChar(pieces[random.bounded(9)]));
        check(text, S("X"));
        check(text, S("K"));
        check(text, S("XK"));
    }
}

TEST(XMLReaders, UnclosedAndNestedElements)
{
    int pos = 3;
    QString v = S("old");
    // An element that is never closed gives an empty content, not the default, which is kept for
    // elements that are absent. The position stays, so a caller can tell that nothing was passed.
    ExtractXMLElement(S("A"), pos, S("xx <A>abc"), v, S("default"));
    EXPECT_EQ(v, QString());
    EXPECT_EQ(pos, 3);
    EXPECT_FALSE(TryReadXMLElement(S("A"), pos, S("xx <A>abc"), v));

    // The first closing tag ends the element.
    pos = 0;
    ExtractXMLElement(S("A"), pos, S("<A><A>1</A>2</A>"), v, QString());
    // Elements of the same tag are not balanced: the content ends at the first closing tag, after
    // 3 + 3 + 1 + 4 = 11 characters, and the rest is left for the next read.
    EXPECT_EQ(v, S("<A>1"));
    EXPECT_EQ(pos, 11);
}

TEST(XMLReaders, LineBreaksAtTheEndsOfContent)
{
    struct Case
    {
        const char* content;
        const char* read;
    };
    // Any run of "\n" and "\r\n" goes at both ends, while spaces and a "\r" without its "\n" are
    // content. In "\n\r" the first character is such a break and the second is not, so "\r"
    // remains.
    const Case cases[] = {
        {"\r\n\r\nabc\r\n", "abc"},
        {"\nabc\n\n", "abc"},
        {"\r\n\nabc\n\r\n", "abc"},
        {"\rabc\r", "\rabc\r"},
        {" a \r\n", " a "},
        {"\r\n", ""},
        {"\n\r", "\r"},
        {"a\r\nb", "a\r\nb"},
    };
    for (const Case& c : cases) {
        const QString xml = S("<V>") + S(c.content) + S("</V>");
        int pos = 0;
        QString v;
        ExtractXMLElement(S("V"), pos, xml, v, QString());
        EXPECT_EQ(v, S(c.read)) << c.content;
    }

    // A block's content comes back without the line breaks the writers put around it.
    const QString inner = MakeXMLElement(S("X"), S("1")) + MakeXMLElement(S("Y"), S("2"));
    int pos = 0;
    QString v;
    ExtractXMLElement(S("B"), pos, MakeXMLBlock(S("B"), inner), v, QString());
    // The break that led the first inner element is gone with the block's own; the one between the
    // two elements stays.
    EXPECT_EQ(v, S("<X>1</X>\r\n<Y>2</Y>"));
}

TEST(XMLEditing, ReplaceElementValue)
{
    const QString xml = S("<A>old</A><B>x</B><a>two</a>");
    int pos = 0;
    QString result;
    ReplaceXMLElementValue(S("a"), pos, xml, result, S("a<b"));
    // The first element from the position on is changed, whatever the case of the tag asked for,
    // and its tags keep the spelling of the text.
    EXPECT_EQ(result, S("<A>a&lt;b</A><B>x</B><a>two</a>"));
    EXPECT_EQ(pos, 10); // a position in the text before the replacement
    // The walk goes on over the old text, in which 10 is the end of the first element. In the
    // result that end lies at 13, since the encoded value is 3 characters longer than "old".
    ReplaceXMLElementValue(S("A"), pos, xml, result, QString());
    EXPECT_EQ(result, S("<A>old</A><B>x</B><a></a>"));

    pos = 4;
    ReplaceXMLElementValue(S("C"), pos, xml, result, S("v"));
    // With nothing to replace, the result is still set, to the unchanged text, so a caller can use
    // it without asking whether the tag was found.
    EXPECT_EQ(result, xml);
    EXPECT_EQ(pos, 4);
    ReplaceXMLElementValue(S("A"), pos, S("<A>open"), result, S("v"));
    EXPECT_EQ(result, S("<A>open"));
}

TEST(XMLEditing, RemoveElements)
{
    struct Case
    {
        const char* tag;
        const char* in;
        const char* out;
    };
    // An element goes together with one line break after it, and the break before it stays. In the
    // second case the first removal leaves "\r\n" and the second element, whose removal leaves
    // just the break.
    const Case cases[] = {
        {"x", "a\r\n<X>1</X>\r\n<Y>2</Y>", "a\r\n<Y>2</Y>"},
        {"X", "<x>1</x>\r\n\r\n<X>2</X>", "\r\n"}, // one line break each
        {"P", "\r\n<P>1</P>\r\n<Q>2</Q>\r\n<P>3</P>", "\r\n<Q>2</Q>\r\n"},
        {"P", "<P><P>in</P>out</P>z", "out</P>z"}, // no balancing
        {"P", "<P>open", "<P>open"},
        {"X", "<<X>1</X>X>2</X>", ""},    // a removal that joins a new element removes it too
        {"X", "<X>a</X\r\n<X>b</X>", ""}, // the first close after the open one ends it
        {"PASSWORD", "\r\n<USER>u</USER>\r\n<PASSWORD>p</PASSWORD>", "\r\n<USER>u</USER>\r\n"},
    };
    for (const Case& c : cases) {
        QString result;
        RemoveXMLElements(S(c.tag), S(c.in), result);
        EXPECT_EQ(result, S(c.out)) << c.in;
    }

    // Many elements in a long text.
    QString big, expected;
    for (int i = 0; i < 20000; ++i) {
        big += MakeXMLElement(S("KEEP"), QString::number(i)) + MakeXMLElement(S("DROP"), S("x"));
        expected += MakeXMLElement(S("KEEP"), QString::number(i));
    }
    QString result;
    // Each dropped element takes the break that leads the next one, and its own leading break
    // serves that one instead. The last has none after it but the one added here, so a single
    // break remains at the end.
    RemoveXMLElements(S("DROP"), big + CRLF, result);
    EXPECT_EQ(result, expected + CRLF);
}

TEST(XMLReaders, TrimXMLText)
{
    EXPECT_EQ(TrimXMLText(S("  \r\n ")), QString());
    EXPECT_EQ(TrimXMLText(S(" \r\na b\n")), S("a b"));
    // Spaces and line breaks go from the ends, tabs do not.
    EXPECT_EQ(TrimXMLText(S("\ta\t")), S("\ta\t"));
}

TEST(XMLReaders, NextTag)
{
    const QString xml = S("x>y\r\n<A>1</A>\r\n<B>x</B><>");
    int pos = 0;
    QString tag;
    QStringList tags;
    QList<int> positions;
    for (;;) {
        GetNextXMLTag(xml, pos, tag);
        if (tag.isEmpty())
            break;
        tags.append(tag);
        positions.append(pos);
    }
    // The ">" before the first "<" opens nothing and is passed over. Closing tags are handed out
    // too, with their slash.
    EXPECT_EQ(tags, QStringList({S("A"), S("/A"), S("B"), S("/B")}));
    EXPECT_EQ(positions, QList<int>({7, 12, 17, 22}));
    EXPECT_EQ(pos, 24); // at the ">" of "<>", which gives an empty tag

    // Position 2 is the end of this text, so there is no tag to find: the tag comes back empty and
    // the position is left alone.
    pos = 2;
    GetNextXMLTag(S("<a"), pos, tag);
    EXPECT_EQ(tag, QString());
    EXPECT_EQ(pos, 2);
}

class XMLFileSearch : public ::testing::Test
{
protected:
    // Writes the bytes unchanged, since the search counts its places in bytes and not in
    // characters.
    QString Write(const QByteArray& Bytes)
    {
        const QString path = TarvikTest::NewTempDir() + S("/f.xml");
        TarvikTest::WriteBytes(path, Bytes);
        return path;
    }
};

TEST_F(XMLFileSearch, BalancesNestedElements)
{
    const QString file = Write("<V><V>a</V>b</V>");
    qint64 start = 0, finish = -5;
    EXPECT_TRUE(FindXMLElementInFile(file, start, finish, S("V")));
    EXPECT_EQ(start, 3);
    // Both places belong to the content: bytes 3 to 11 are the nine characters between the outer
    // tags. The inner pair is balanced here, unlike in the readers of a text.
    EXPECT_EQ(finish, 11);

    start = 0;
    finish = -5;
    EXPECT_FALSE(FindXMLElementInFile(file, start, finish, S("v"))); // bytes compared exactly
    // A failed search leaves both places as the caller set them.
    EXPECT_EQ(start, 0);
    EXPECT_EQ(finish, -5);
}

TEST_F(XMLFileSearch, WalksElementsAndReportsMissingOnes)
{
    const QString file = Write("<VERSION></VERSION>\r\n<VERSION>two</VERSION><VERSION>open");
    qint64 start = 0, finish = 0;
    ASSERT_TRUE(FindXMLElementInFile(file, start, finish, S("VERSION")));
    EXPECT_EQ(start, 9);
    // Since the finish is the content's last byte, empty content shows as a finish one below the
    // start.
    EXPECT_EQ(finish, 8); // empty content
    // This stands on the closing tag of the element just found. The search has to pass it as
    // belonging to nothing and look for the next opening tag.
    start = finish + 1;
    ASSERT_TRUE(FindXMLElementInFile(file, start, finish, S("VERSION")));
    EXPECT_EQ(start, 30);
    EXPECT_EQ(finish, 32);
    start = finish + 1;
    EXPECT_FALSE(FindXMLElementInFile(file, start, finish, S("VERSION"))); // not closed
    EXPECT_EQ(start, 33);
    start = 1000;
    EXPECT_FALSE(FindXMLElementInFile(file, start, finish, S("VERSION")));
}

TEST_F(XMLFileSearch, TagsAcrossBlockBorders)
{
    // The tags fall across the borders of the 2048-byte blocks at varying offsets.
    for (int shift = 0; shift < 12; ++shift) {
        // The first tag starts at byte 2044 plus the shift, so its 5 bytes move from across the
        // border at 2048 to wholly behind it.
        QByteArray bytes(2048 - 4 + shift, 'x');
        const qint64 open = bytes.size();
        bytes += "<ROW>";
        // Fills up to byte 4093, so that the opening tag of the inner pair lies across the border
        // at 4096 and has to be counted for the balance all the same.
        bytes += QByteArray(4096 - bytes.size() - 3, 'y');
        bytes += "<ROW>inner</ROW>";
        // Fills up to byte 6142, which puts the final closing tag across the border at 6144. A tag
        // missed at one of the borders would give a wrong finish or none.
        bytes += QByteArray(6144 - bytes.size() - 2, 'z');
        const qint64 close = bytes.size();
        bytes += "</ROW>tail";
        const QString file = Write(bytes);
        qint64 start = 0, finish = 0;
        ASSERT_TRUE(FindXMLElementInFile(file, start, finish, S("ROW"))) << shift;
        EXPECT_EQ(start, open + 5) << shift;
        EXPECT_EQ(finish, close - 1) << shift;
    }
}

// Random files of tags, look-alikes and filler, over several blocks, against a plain count of
// the whole byte array.
TEST_F(XMLFileSearch, AgreesWithAPlainCountOverBlocks)
{
    // The reference holds the whole file in memory: from the first opening tag on, it counts depth
    // byte by byte, up at an opening tag and down at a closing one, and the content ends just
    // before the tag that brings it to 0.
    const auto plain = [](const QByteArray& Bytes, const QByteArray& Tag, qint64& Start, qint64& Finish) {
        const QByteArray open = '<' + Tag + '>', close = "</" + Tag + '>';
        const qsizetype first = Bytes.indexOf(open, Start);
        if (first < 0)
            return false;
        int depth = 1;
        for (qsizetype i = first + open.size(); i < Bytes.size(); ++i) {
            if (Bytes.mid(i, close.size()) == close) {
                if (--depth == 0) {
                    Start = first + open.size();
                    Finish = i - 1;
                    return true;
                }
            } else if (Bytes.mid(i, open.size()) == open) {
                ++depth;
            }
        }
        return false;
    };
    // Some pieces form tags only together, such as "<" and "/VER>", and others only resemble them.
    // The filler of 2043 bytes and a tag of 5 make 2048, so tags often come to lie at the borders
    // of blocks.
    const QList<QByteArray> pieces = {"<VER>", "</VER>", "<VERR>", "</VE>", "VER>", "<VER", "/VER>",
                                      "<<VER>", "<//VER>", "V", "<", "/", ">", "xxxxxxxxxxxxxxxx",
                                      QByteArray(700, 'y'), QByteArray(2043, 'z')};
    QRandomGenerator random(20261219);
    for (int round = 0; round < 300; ++round) {
        QByteArray bytes;
        const int count = int(random.bounded(1, 60));
        for (int i = 0; i < count; ++i)
            bytes += pieces[int(random.bounded(int(pieces.size())))];
        const QString file = Write(bytes);
        qint64 from = 0;
        // Up to four elements are walked, each search starting right after the content of the
        // last, so starts in the middle of a file are compared too.
        for (int element = 0; element < 4; ++element) {
            qint64 start = from, finish = -7, wantStart = from, wantFinish = -7;
            const bool want = plain(bytes, "VER", wantStart, wantFinish);
            ASSERT_EQ(FindXMLElementInFile(file, start, finish, S("VER")), want) << round << ' ' << bytes.constData();
            if (!want)
                break;
            ASSERT_EQ(start, wantStart) << round;
            ASSERT_EQ(finish, wantFinish) << round;
            from = finish + 1;
        }
    }
}

TEST_F(XMLFileSearch, Errors)
{
    const QString missing = TarvikTest::NewTempDir() + S("/none.tvk");
    qint64 start = 0, finish = 0;
    // A file that is not there is an error, whereas an element that is not there only gives false.
    // FAIL catches the case that nothing is thrown.
    try {
        FindXMLElementInFile(missing, start, finish, S("V"));
        FAIL();
    } catch (const ECRVError& e) {
        EXPECT_EQ(e.Message(), S("File \"") + missing + S("\" does not exist."));
    }
    try {
        // The file exists and holds an element, so the empty tag alone can be what is refused.
        FindXMLElementInFile(Write("<V></V>"), start, finish, QString());
        FAIL();
    } catch (const ECRVError& e) {
        EXPECT_EQ(e.Message(), S("Tag may not be empty."));
    }
}

} // namespace
