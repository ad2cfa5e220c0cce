/*
 * Turns the print document, HTML with a small set of tags, into an RTF or a PDF file. PrintParts
 * reads it piece by piece, PrintMarkup parses each piece into paragraphs and tables, and a
 * MarkupSink receives them: RTFWriter writes RTF text, PDFLayout places lines on pages. The head
 * must be read before the first part, because its style rules are kept and applied to the parts.
 * RTF output is collected in a temporary file until its colour table is complete, while a PDF with
 * page numbers is laid out once to count the pages and again to draw them. RTF failures come back
 * as codes, PDF failures as exceptions.
 */
#include "reports/zReportConvert.h"

#include "foundation/zErrors.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QGlyphRun>
#include <QGuiApplication>
#include <QHash>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QPalette>
#include <QPdfWriter>
#include <QSaveFile>
#include <QTemporaryFile>
#include <QTextLayout>
#include <QUrl>

#include <algorithm>
#include <cmath>
#include <functional>
#include <list>
#include <memory>
#include <optional>
#include <span>

using namespace Qt::StringLiterals;

namespace {

struct PaperName
{
    const char* Name;
    QPageSize::PageSizeId Size;
};
// ReportPageSizeCode returns the position in this table, so reordering or inserting entries
// changes the codes: A4 is 0 and Letter is 4.
const PaperName Papers[] = {{"A4", QPageSize::A4},         {"A3", QPageSize::A3},
                            {"A5", QPageSize::A5},         {"B5", QPageSize::B5},
                            {"Letter", QPageSize::Letter}, {"Legal", QPageSize::Legal},
                            {"Executive", QPageSize::Executive}, {"Monarh", QPageSize::EnvelopeMonarch}};

// The parts of a print document, read one at a time: the head up to the first part marker, read
// once for its style rules, then each part. A document without markers is one part.
class PrintParts
{
public:
    // Reads up to the first marker to find out which kind of document it is. Reaching the end of
    // the file instead means there is no marker, and the bytes read are held back as the single
    // part that Next hands out.
    bool Open(const QString& HTMLFile)
    {
        m_File.setFileName(HTMLFile);
        if (!m_File.open(QIODevice::ReadOnly))
            return false;
        m_Folder = QFileInfo(HTMLFile).absolutePath();
        QByteArray first;
        if (NextBytes(first) && !m_AtEnd)
            m_Head = QString::fromUtf8(first);
        else
            m_Single = first, m_HasSingle = true;
        return true;
    }
    const QString& Folder() const { return m_Folder; }
    // The head before the parts (empty for a document without markers).
    const QString& Head() const { return m_Head; }
    // The next part, without the head; false after the last.
    bool Next(QString& HTML)
    {
        if (m_HasSingle) {
            m_HasSingle = false;
            HTML = QString::fromUtf8(m_Single);
            m_Single.clear();
            return true;
        }
        if (m_Done)
            return false;
        QByteArray part;
        // The part that reaches the end of the file is still delivered; the flag makes the
        // following call return false.
        m_Done = !NextBytes(part) || m_AtEnd;
        HTML = QString::fromUtf8(part);
        return true;
    }

private:
    // The bytes up to the next marker (or to the end, then m_AtEnd).
    bool NextBytes(QByteArray& Bytes)
    {
        // The buffer holds what was read past the last marker, so a large document is in memory
        // only around the part being read.
        const QByteArray marker = ReportPrintPartMarker().toUtf8();
        qsizetype from = 0;
        for (;;) {
            const qsizetype at = m_Buffer.indexOf(marker, from);
            if (at >= 0) {
                Bytes = m_Buffer.left(at);
                // The marker is removed together with the bytes before it, so it does not appear
                // at the start of the next part.
                m_Buffer.remove(0, at + marker.size());
                return true;
            }
            // A marker may be cut in two by the 1 MB reads. Searching starts again one marker
            // length (15 bytes) before the end of the old data: after 1048576 bytes it resumes at
            // 1048561.
            from = std::max<qsizetype>(0, m_Buffer.size() - marker.size());
            const QByteArray more = m_File.read(1 << 20);
            if (more.isEmpty()) {
                Bytes = m_Buffer;
                m_Buffer.clear();
                m_AtEnd = true;
                return true;
            }
            m_Buffer += more;
        }
    }

    QFile m_File;
    QString m_Folder, m_Head;
    QByteArray m_Buffer, m_Single;
    // m_AtEnd says that the file is used up, m_Done that the last part has been handed out, and
    // m_HasSingle that an undivided document still waits to be delivered.
    bool m_AtEnd = false, m_Done = false, m_HasSingle = false;
};

// Both converters take paper and margins from here, which keeps the RTF text width and the PDF
// body in step.
QPageLayout LayoutOf(const TReportPageOptions& Options)
{
    return QPageLayout(QPageSize(Options.PageSize),
                       Options.Landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                       // The report command fits pictures to the page less 15 mm across and 35 mm down.
                       QMarginsF(7.5, 15, 7.5, 20), QPageLayout::Millimeter);
}

// ---- The print document's markup

// What the reader gives: paragraphs of runs and tables of cells.
struct Look
{
    // Two looks are compared member by member when text is appended; a new member therefore also
    // decides whether neighbouring texts are joined into one run.
    bool Bold = false, Italic = false, Underline = false;
    double Points = 0; // 0: the default size
    int SizeStep = 0;  // a font element's size, as steps from the default
    QColor Color;      // invalid: no colour of its own
    QColor Background; // invalid: none
    QString Family;    // empty: the default
    bool operator==(const Look&) const = default;
};
// A run of text of one look, or an image (Image not empty).
struct Run
{
    Look Style;
    QString Text, Image;
    // The size asked for in pixels of 96 per inch; 0 leaves it to the picture's own size.
    double Width = 0, Height = 0;
};
struct Block
{
    QList<Run> Runs;
    // The break comes before this block. It does not count as content: a block with a break and no
    // runs is still Empty.
    bool PageBreak = false;
    bool Empty() const { return Runs.isEmpty(); }
};
struct Cell
{
    Block Content;
    QColor Background;
};
struct TableRow
{
    QList<Cell> Cells;
};
struct Table
{
    QList<TableRow> Rows;
    QList<double> Percent;             // a column's share when given in per cent, else 0
    QList<double> Pixels;              // a column's width when given in pixels, else 0
    double Width = 0;                  // the table's width in per cent of the text width, 0 when not given
    double Spacing = -1, Padding = -1; // -1 when not given
};

// A tag's attributes, few enough to be looked up in turn; a repeated name keeps its last value.
struct TagAttributes
{
    // Read stores the names in lower case and the lookups compare exactly, so callers must ask
    // with lower-case names.
    QList<std::pair<QString, QString>> Items;
    // The pointer is into Items and holds until the next insert or clear. A null result tells a
    // missing attribute from one with an empty value, which value() cannot do.
    const QString* Find(QStringView Name) const
    {
        for (const auto& [name, value] : Items)
            if (name == Name)
                return &value;
        return nullptr;
    }
    QString value(QStringView Name) const
    {
        const QString* v = Find(Name);
        return v ? *v : QString();
    }
    bool contains(QStringView Name) const { return Find(Name) != nullptr; }
    void insert(const QString& Name, const QString& Value)
    {
        for (auto& [name, value] : Items)
            if (name == Name) {
                value = Value;
                return;
            }
        Items.emplaceBack(Name, Value);
    }
};

// Where the reader puts what it read, paragraph by paragraph and table by table.
class MarkupSink
{
public:
    // Calls arrive in document order, and EndPart comes once for each part even when the last
    // paragraph is empty. A sink that does not care about part ends inherits the version that
    // treats it as an ordinary paragraph.
    virtual ~MarkupSink() = default;
    virtual void Paragraph(const Block& B) = 0;
    virtual void PutTable(const Table& T) = 0;
    // A part's last paragraph.
    virtual void EndPart(const Block& B) { Paragraph(B); }
};

// The print document read straight from its markup: the generator writes a small, fixed set of
// tags (divisions, tables of cells, fonts, bold, line breaks, anchors, images), and the reading
// follows the text document's rules for them, blocks, whitespace and character looks, so the
// paragraphs and tables are those the text document would hold without building one per part.
class PrintMarkup
{
public:
    // The sink is kept by reference and must outlive the reader.
    explicit PrintMarkup(MarkupSink& Sink) : m_Sink(Sink) {}

    // Reads the head once for its style rules; nothing of it goes to the sink.
    void ReadHead(QStringView HTML)
    {
        // The quiet flag holds back paragraphs and tables. The rules survive because BeginDocument
        // leaves m_Rules alone.
        m_Quiet = true;
        BeginDocument();
        Read(HTML);
        m_Quiet = false;
    }
    // Reads one part, ending with its last paragraph.
    void ReadPart(QStringView HTML)
    {
        // Each part starts with a fresh element stack and block, so a look left open in one part
        // does not run into the next.
        BeginDocument();
        Read(HTML);
        m_Sink.EndPart(m_Block);
    }

private:
    void Emit(const Block& B)
    {
        if (!m_Quiet)
            m_Sink.Paragraph(B);
    }
    struct Element
    {
        // An open tag on the stack. Style is the finished look, inheritance included, so text and
        // child elements take it from the top entry without walking up.
        QString Name;
        Look Style;
    };
    // What a list of declarations sets, read once.
    struct StyleChange
    {
        // An empty optional means the property was not mentioned and the inherited value stays.
        // "font-weight: normal" stores false, which is different: it switches off an inherited
        // bold.
        std::optional<bool> Bold, Italic, Underline;
        std::optional<double> Points;
        std::optional<QColor> Color, Background;
        std::optional<QString> Family;
        void ApplyTo(Look& L) const
        {
            L.Bold = Bold.value_or(L.Bold);
            L.Italic = Italic.value_or(L.Italic);
            L.Underline = Underline.value_or(L.Underline);
            L.Points = Points.value_or(L.Points);
            L.Color = Color.value_or(L.Color);
            L.Background = Background.value_or(L.Background);
            L.Family = Family.value_or(L.Family);
        }
    };
    struct StyleRule
    {
        // An empty Tag or Class matches whatever the element has; ReadStyleSheet does not store a
        // rule where both are empty.
        QString Tag, Class;
        StyleChange Change;
    };
    // What happens to the next whitespace character: Remove drops it, Collapse turns it into one
    // blank and then drops those after it.
    enum class Space
    {
        Remove,
        Collapse
    };

    void BeginDocument()
    {
        // The unnamed bottom element carries the default look. Close does not remove it, so back()
        // on the stack is valid throughout.
        m_Elements = {Element{QString(), Look()}};
        m_Block = Block();
        m_Space = Space::Remove;
        m_TableDepth = 0;
        m_Table.reset();
        m_Skip = 0;
    }

    // Turns "color: red; font-weight: bold" into a change with Color and Bold set. A later
    // declaration of the same property replaces the earlier one; declarations without a colon or
    // value are passed over.
    static StyleChange Parse(QStringView Declarations)
    {
        StyleChange L;
        for (QStringView declaration : Declarations.split(u';')) {
            const qsizetype colon = declaration.indexOf(u':');
            if (colon < 0)
                continue;
            const QString property = declaration.left(colon).trimmed().toString().toLower();
            const QString value = declaration.mid(colon + 1).trimmed().toString().toLower();
            if (value.isEmpty())
                continue;
            if (property == u"color") {
                // A colour that cannot be read leaves the property unset, so the inherited colour
                // stays.
                if (const QColor c = QColor::fromString(value); c.isValid())
                    L.Color = c;
            } else if (property == u"font-family") {
                // Taken from the declaration again because value is already in lower case, and the
                // family name should keep its spelling.
                L.Family = declaration.mid(colon + 1).trimmed().toString();
            } else if (property == u"background-color") {
                if (const QColor c = QColor::fromString(value); c.isValid())
                    L.Background = c;
            } else if (property == u"font-weight") {
                bool number = false;
                const int weight = value.toInt(&number);
                // A number counts as bold from QFont::Bold (700) upwards: "700" is bold, "600" is
                // not. A word other than bold or bolder switches bold off.
                L.Bold = number ? weight >= QFont::Bold : value == u"bold" || value == u"bolder";
            } else if (property == u"font-style") {
                L.Italic = value == u"italic" || value == u"oblique";
            } else if (property == u"font-size") {
                // Only sizes in points set a size; others leave the default.
                if (value.endsWith(u"pt")) {
                    bool ok = false;
                    // "8.5pt" loses its last two characters and gives 8.5.
                    const double pt = QStringView(value).chopped(2).trimmed().toDouble(&ok);
                    if (ok && pt > 0)
                        L.Points = pt;
                }
            } else if (property == u"text-decoration") {
                // A value without "underline", such as "none", clears the underline. This can undo
                // the one that links get, since styles are applied after the tag's own look.
                L.Underline = value.contains(u"underline");
            }
        }
        return L;
    }

    // The rule "td.head, b { color: red }" gives two entries: tag "td" with class "head", and tag
    // "b" with no class. Tags are put in lower case like the names Read produces, while class
    // names keep their case.
    void ReadStyleSheet(QStringView CSS)
    {
        for (QStringView rule : CSS.split(u'}')) {
            const qsizetype open = rule.indexOf(u'{');
            if (open < 0)
                continue;
            for (QStringView selector : rule.left(open).split(u',')) {
                selector = selector.trimmed();
                const qsizetype dot = selector.indexOf(u'.');
                StyleRule r;
                r.Tag = (dot < 0 ? selector : selector.left(dot)).toString().toLower();
                r.Class = dot < 0 ? QString() : selector.mid(dot + 1).toString();
                r.Change = Parse(rule.mid(open + 1));
                if (!r.Tag.isEmpty() || !r.Class.isEmpty())
                    m_Rules.append(r);
            }
        }
    }

    // "&#233;" and "&#xE9;" both give U+00E9. An empty result means the name is unknown or the
    // number out of range, and Decoded then leaves the characters as they stand.
    static QString Entity(QStringView Name)
    {
        if (Name.startsWith(u'#')) {
            bool ok = false;
            const uint code = Name.startsWith(u"#x", Qt::CaseInsensitive) ? Name.mid(2).toUInt(&ok, 16)
                                                                          : Name.mid(1).toUInt(&ok);
            // fromUcs4 turns a code point above U+FFFF into the two UTF-16 units a QString needs.
            return ok && code > 0 && code <= 0x10FFFF
                       ? QString::fromUcs4(reinterpret_cast<const char32_t*>(&code), 1)
                       : QString();
        }
        static const std::pair<const char16_t*, char16_t> named[] = {{u"amp", u'&'},   {u"lt", u'<'},
                                                                     {u"gt", u'>'},    {u"quot", u'"'},
                                                                     {u"apos", u'\''}, {u"nbsp", 0x00A0}};
        for (const auto& [name, c] : named)
            if (Name == QStringView(name))
                return QString(QChar(c));
        return QString();
    }

    static QString Decoded(QStringView Text)
    {
        // Text without an ampersand, the usual case, skips the character loop.
        if (!Text.contains(u'&'))
            return Text.toString();
        QString out;
        out.reserve(Text.size());
        for (qsizetype i = 0; i < Text.size(); ++i) {
            if (Text[i] == u'&') {
                const qsizetype end = Text.indexOf(u';', i + 1);
                // The semicolon must follow within ten characters and enclose a name. In "R&D"
                // there is none, so the ampersand stays an ordinary character.
                if (end > i + 1 && end - i <= 10) {
                    const QString c = Entity(Text.mid(i + 1, end - i - 1));
                    if (!c.isEmpty()) {
                        out += c;
                        // The loop's own increment then steps over the semicolon.
                        i = end;
                        continue;
                    }
                }
            }
            out += Text[i];
        }
        return out;
    }

    // The block that receives text and pictures: the open cell of the outermost table, else the
    // running paragraph. m_InCell is set only after a cell was appended, so the calls to last()
    // find one.
    Block& Current()
    {
        return m_Table && m_TableDepth == 1 && m_InCell ? m_Table->Rows.last().Cells.last().Content : m_Block;
    }

    void AddText(QStringView Raw)
    {
        // Text between a table's tags but outside a cell, usually line ends and indentation, is
        // dropped.
        if (m_Skip > 0 || (m_Table && !m_InCell))
            return;
        const QString text = Decoded(Raw);
        QString kept;
        kept.reserve(text.size());
        // "a", two blanks and a line end, then "b" become "a b". m_Space lives on between calls,
        // so a blank before a tag and another after it also collapse into one. A no-break space is
        // not in the list and is kept.
        for (QChar c : text) {
            if (c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\f') {
                if (m_Space == Space::Remove)
                    continue;
                m_Space = Space::Remove;
                kept += u' ';
            } else {
                m_Space = c == QChar::LineSeparator ? Space::Remove : Space::Collapse;
                kept += c;
            }
        }
        Append(kept);
    }

    void Append(const QString& Text)
    {
        // The conditions of AddText are repeated because Open calls this directly for line breaks.
        if (Text.isEmpty() || m_Skip > 0 || (m_Table && !m_InCell))
            return;
        Block& block = Current();
        const Look& look = m_Elements.back().Style;
        // Neighbouring texts of equal look become one run. This keeps the RTF short and lets
        // PDFLayout use its quick path for paragraphs of a single run.
        if (!block.Runs.isEmpty() && block.Runs.last().Image.isEmpty() && block.Runs.last().Style == look)
            block.Runs.last().Text += Text;
        else
            block.Runs.append(Run{look, Text, QString()});
    }

    // A block element begins a new block unless the one open holds nothing yet.
    void BeginBlock(bool PageBreak)
    {
        // Divisions and paragraphs inside a table do not split the cell's content.
        if (m_Table)
            return;
        if (!m_Block.Empty()) {
            Emit(m_Block);
            m_Block = Block();
        }
        // Combined, not assigned: when a division asks for a page break and another opens inside
        // it before any text, the block stays the same and must keep the request.
        m_Block.PageBreak |= PageBreak;
        m_Space = Space::Remove;
    }

    void Open(const QString& Name, const TagAttributes& Attributes)
    {
        // A line break becomes U+2028 in the text, which RTFWriter writes as \line and the text
        // layout breaks at. Blanks after it are dropped, and no element is pushed because the tag
        // has no end.
        if (Name == u"br") {
            m_Space = Space::Collapse;
            Append(QString(QChar::LineSeparator));
            m_Space = Space::Remove;
            return;
        }
        if (Name == u"img") {
            if (m_Skip > 0 || (m_Table && !m_InCell))
                return;
            Run image{m_Elements.back().Style, QString(), Attributes.value(u"src"_s)};
            // A missing or unreadable number gives 0, and the sinks then use the picture's own
            // size.
            image.Width = Attributes.value(u"width"_s).toDouble();
            image.Height = Attributes.value(u"height"_s).toDouble();
            Current().Runs.append(image);
            m_Space = Space::Collapse;
            return;
        }
        // These tags have no end tag; on the stack they would stay there until an enclosing
        // element closes.
        if (Name == u"meta" || Name == u"link" || Name == u"hr" || Name == u"input")
            return;
        if (Name == u"head" || Name == u"title" || Name == u"style" || Name == u"script") {
            // While the counter is above zero, text and pictures are ignored. Close lowers it
            // again when it finds the element.
            ++m_Skip;
            m_Elements.push_back(Element{Name, m_Elements.back().Style});
            return;
        }
        if (Name == u"table") {
            // Only the outermost table is built; tables inside it are counted so that their end
            // tags do not end the outer one.
            if (++m_TableDepth == 1) {
                m_Table = std::make_unique<Table>();
                m_InCell = false;
                const QString width = Attributes.value(u"width"_s).trimmed();
                // A width not given in per cent leaves 0, which PDFLayout takes as the full text
                // width.
                if (width.endsWith(u'%'))
                    m_Table->Width = QStringView(width).chopped(1).toDouble();
                bool ok = false;
                if (const double spacing = Attributes.value(u"cellspacing"_s).toDouble(&ok); ok)
                    m_Table->Spacing = spacing;
                if (const double padding = Attributes.value(u"cellpadding"_s).toDouble(&ok); ok)
                    m_Table->Padding = padding;
            }
        } else if (m_TableDepth == 1 && Name == u"tr") {
            m_Table->Rows.append(TableRow());
            m_InCell = false;
        } else if (m_TableDepth == 1 && (Name == u"td" || Name == u"th")) {
            // A cell that comes without a row tag starts the row itself.
            if (m_Table->Rows.isEmpty())
                m_Table->Rows.append(TableRow());
            QList<Cell>& cells = m_Table->Rows.last().Cells;
            const qsizetype column = cells.size();
            cells.append(Cell());
            const QString width = Attributes.value(u"width"_s).trimmed();
            if (m_Table->Percent.size() <= column)
                m_Table->Percent.resize(column + 1);
            // The first cell that gives a width decides for its column. Since 0 stands for "not
            // given", a share is raised to at least 1.
            if (width.endsWith(u'%') && m_Table->Percent[column] == 0)
                m_Table->Percent[column] = std::max(1.0, QStringView(width).chopped(1).toDouble());
            if (m_Table->Pixels.size() <= column)
                m_Table->Pixels.resize(column + 1);
            // An empty width converts to 0 and so leaves the column open for a later row to set.
            if (!width.endsWith(u'%') && m_Table->Pixels[column] == 0)
                m_Table->Pixels[column] = std::max(0.0, width.toDouble());
            m_InCell = true;
            m_Space = Space::Remove;
        } else if (Name == u"div" || Name == u"p") {
            // The style text is searched for exactly this spelling, with one blank after the
            // colon.
            BeginBlock(
                Attributes.value(u"style"_s).contains(u"page-break-before: always", Qt::CaseInsensitive));
        }
        // The look is built up in order: inherited from the parent, then the tag itself, then
        // matching style rules as they were read, then the inline style. Later steps override
        // earlier ones, so changing the order changes the result.
        Look look = m_Elements.back().Style;
        if (Name == u"b" || Name == u"strong")
            look.Bold = true;
        else if (Name == u"i" || Name == u"em")
            look.Italic = true;
        else if (Name == u"u")
            look.Underline = true;
        else if (Name == u"a" && Attributes.contains(u"href"_s)) {
            look.Underline = true;
            look.Color = QGuiApplication::palette().link().color();
        } else if (Name == u"font") {
            if (const QColor c = QColor::fromString(Attributes.value(u"color"_s)); c.isValid())
                look.Color = c;
            if (const QString* face = Attributes.Find(u"face"))
                look.Family = *face;
            const QString size = Attributes.value(u"size"_s).trimmed();
            bool ok = false;
            const int n = size.toInt(&ok);
            // A signed size is already a step, while a plain one counts from 3: "+1" gives 1, "3"
            // gives 0 and "5" gives 2. StepScale later turns the step into a factor.
            if (ok)
                look.SizeStep = size.startsWith(u'+') || size.startsWith(u'-') ? n : n - 3;
        }
        const QString cls = Attributes.value(u"class"_s);
        // The class attribute is compared as a whole, so an element with two class names does not
        // match a rule for one of them.
        for (const StyleRule& r : m_Rules)
            if ((r.Tag.isEmpty() || r.Tag == Name) && (r.Class.isEmpty() || r.Class == cls))
                r.Change.ApplyTo(look);
        if (const QString* style = Attributes.Find(u"style")) {
            // Many elements repeat the same style text, so its parsed form is looked up by that
            // text. The store is emptied beyond 1000 entries to limit memory; change is set again
            // by the insert after that.
            auto change = m_InlineStyles.constFind(*style);
            if (change == m_InlineStyles.cend()) {
                if (m_InlineStyles.size() > 1000)
                    m_InlineStyles.clear();
                change = m_InlineStyles.insert(*style, Parse(*style));
            }
            change->ApplyTo(look);
        }
        // A cell's background is the cell's, not its text's.
        if (m_TableDepth == 1 && m_InCell && (Name == u"td" || Name == u"th"))
            m_Table->Rows.last().Cells.last().Background = look.Background;
        // Cleared for the children too: a background set on a table or row tag does not reach its
        // cells.
        look.Background = QColor();
        m_Elements.push_back(Element{Name, look});
    }

    void Close(const QString& Name)
    {
        // Searches from the innermost element outwards and also drops whatever was left open
        // inside: in "<b><i>x</b>" the end tag closes both. An end tag without a matching start
        // changes nothing on the stack.
        for (qsizetype i = qsizetype(m_Elements.size()) - 1; i > 0; --i) {
            if (m_Elements[i].Name != Name)
                continue;
            m_Elements.resize(i);
            if (Name == u"head" || Name == u"title" || Name == u"style" || Name == u"script")
                --m_Skip;
            break;
        }
        if (m_TableDepth == 1 && (Name == u"td" || Name == u"th"))
            m_InCell = false;
        // A stray end tag outside a table is ignored instead of taking the depth below zero.
        if (Name == u"table" && m_TableDepth > 0 && --m_TableDepth == 0)
            EndTable();
    }

    // A table without rows leaves no trace; one with rows ends the block before it and begins
    // the one after it.
    void EndTable()
    {
        // Moving the table out first puts the reader back in paragraph mode, since the other
        // methods test m_Table.
        std::unique_ptr<Table> table = std::move(m_Table);
        m_InCell = false;
        if (table->Rows.isEmpty())
            return;
        // The block before the table is sent even when empty. PDFLayout holds such a paragraph
        // back and drops it once the table arrives.
        Emit(m_Block);
        if (!m_Quiet)
            m_Sink.PutTable(*table);
        m_Block = Block();
        m_Space = Space::Remove;
    }

    // One pass over the markup: text up to the next "<" goes to AddText, then the tag is taken
    // apart and handed to Open or Close. Unclosed comments, quotes and tags run to the end of the
    // text instead of failing.
    void Read(QStringView HTML)
    {
        TagAttributes attributes;
        qsizetype i = 0;
        const qsizetype n = HTML.size();
        while (i < n) {
            const qsizetype lt = HTML.indexOf(u'<', i);
            const qsizetype textEnd = lt < 0 ? n : lt;
            if (textEnd > i)
                AddText(HTML.mid(i, textEnd - i));
            if (lt < 0)
                break;
            i = lt;
            if (HTML.mid(i, 4) == u"<!--") {
                const qsizetype end = HTML.indexOf(u"-->", i + 4);
                i = end < 0 ? n : end + 3;
                continue;
            }
            const bool closing = i + 1 < n && HTML[i + 1] == u'/';
            qsizetype j = i + (closing ? 2 : 1);
            if (j < n && (HTML[j] == u'!' || HTML[j] == u'?')) {
                const qsizetype end = HTML.indexOf(u'>', j);
                i = end < 0 ? n : end + 1;
                continue;
            }
            const qsizetype nameStart = j;
            while (j < n && HTML[j].isLetterOrNumber())
                ++j;
            // A "<" without a name after it, as in "a < b", is text. Just this character is added,
            // and reading goes on behind it.
            if (j == nameStart) {
                AddText(HTML.mid(i, 1));
                ++i;
                continue;
            }
            const QString name = HTML.mid(nameStart, j - nameStart).toString().toLower();
            attributes.Items.clear();
            // Attributes: name, name=value, name="value", name='value'.
            while (j < n && HTML[j] != u'>') {
                // Skipping the slash lets "<br/>" read like "<br>".
                if (HTML[j].isSpace() || HTML[j] == u'/') {
                    ++j;
                    continue;
                }
                const qsizetype a = j;
                while (j < n && !HTML[j].isSpace() && HTML[j] != u'=' && HTML[j] != u'>')
                    ++j;
                const QString attribute = HTML.mid(a, j - a).toString().toLower();
                while (j < n && HTML[j].isSpace())
                    ++j;
                QString value;
                // An "=" is consumed even when no name stands before it, so each round of the loop
                // moves forward.
                if (j < n && HTML[j] == u'=') {
                    ++j;
                    while (j < n && HTML[j].isSpace())
                        ++j;
                    if (j < n && (HTML[j] == u'"' || HTML[j] == u'\'')) {
                        const QChar quote = HTML[j];
                        const qsizetype end = HTML.indexOf(quote, j + 1);
                        const qsizetype stop = end < 0 ? n : end;
                        value = Decoded(HTML.mid(j + 1, stop - j - 1));
                        j = end < 0 ? n : end + 1;
                    } else {
                        const qsizetype v = j;
                        while (j < n && !HTML[j].isSpace() && HTML[j] != u'>')
                            ++j;
                        value = Decoded(HTML.mid(v, j - v));
                    }
                }
                attributes.insert(attribute, value);
            }
            i = j < n ? j + 1 : n;
            if (closing) {
                Close(name);
            } else if (name == u"style") {
                // The style sheet is taken raw, since it is not markup. Reading resumes at its end
                // tag, which finds no matching element on the stack and has no effect.
                const qsizetype end = HTML.indexOf(u"</style", i, Qt::CaseInsensitive);
                ReadStyleSheet(HTML.mid(i, (end < 0 ? n : end) - i));
                i = end < 0 ? n : end;
            } else {
                Open(name, attributes);
            }
        }
    }

    MarkupSink& m_Sink;
    bool m_Quiet = false;
    // Not cleared between parts, so rules from the head, and from a style element in a part, stay
    // in force for what follows.
    QList<StyleRule> m_Rules;
    QHash<QString, StyleChange> m_InlineStyles;
    std::vector<Element> m_Elements;
    Block m_Block;
    bool m_InCell = false;
    Space m_Space = Space::Remove;
    int m_TableDepth = 0, m_Skip = 0;
    std::unique_ptr<Table> m_Table;
};

// ---- RTF

// The RTF of the paragraphs and tables of the print document.
class RTFWriter : public MarkupSink
{
public:
    // Widths are in twips, a twentieth of a point. The folder is where relative picture names are
    // looked up.
    RTFWriter(double TextWidthTwips, const QString& Folder) : m_TextWidth(TextWidthTwips), m_Folder(Folder) {}

    // What was written since the last call; the colours and page breaks carry on.
    QByteArray Take()
    {
        // The swap leaves m_Body empty, so no more than one part's RTF is held in memory when the
        // caller takes it after each part.
        QByteArray body;
        body.swap(m_Body);
        return body;
    }
    QByteArray ColorTable() const
    {
        // The first semicolon ends an empty entry 0, the reader's automatic colour, which is why
        // ColorIndex counts from 1. Ask for the table after the last paragraph; colours are added
        // while text is written.
        QByteArray t = "{\\colortbl;";
        for (const QColor& c : m_Colors)
            t += "\\red" + QByteArray::number(c.red()) + "\\green" + QByteArray::number(c.green()) +
                 "\\blue" + QByteArray::number(c.blue()) + ";";
        return t + "}";
    }

    void Paragraph(const Block& B) override { WriteBlock(B, false); }
    void PutTable(const Table& T) override { WriteTable(T); }

private:
    // Returns the existing number of a colour or adds it at the end. Numbers already written into
    // the body stay valid because entries are not removed or moved.
    int ColorIndex(const QColor& Color)
    {
        const int i = int(m_Colors.indexOf(Color));
        if (i >= 0)
            return i + 1;
        m_Colors.append(Color);
        return int(m_Colors.size());
    }

    void Text(const QString& Text)
    {
        for (QChar c : Text) {
            const ushort u = c.unicode();
            // Backslash and braces are RTF syntax and need a backslash before them.
            if (u == '\\' || u == '{' || u == '}') {
                m_Body += '\\';
                m_Body += char(u);
            } else if (u == 0x2028 || u == '\n') {
                m_Body += "\\line ";
            } else if (u == 0x00A0) {
                m_Body += "\\~";
            } else if (u == '\t') {
                m_Body += "\\tab ";
            } else if (u >= 32 && u < 128) {
                m_Body += char(u);
            } else if (u >= 128) {
                m_Body += "\\u" + QByteArray::number(qint16(u)) + '?';
            }
        }
    }

    void Image(const Run& R)
    {
        const QImage image(QUrl::fromLocalFile(m_Folder + u'/').resolved(QUrl(R.Image)).toLocalFile());
        // A picture that cannot be loaded is left out and the rest of the paragraph is still
        // written.
        if (image.isNull())
            return;
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        double w = R.Width > 0 ? R.Width : image.width();
        double h = R.Height > 0 ? R.Height : image.height();
        // 96 pixels per inch, shrunk to the text width.
        double tw = w * 15, th = h * 15;
        // One pixel is 1440 / 96 = 15 twips. With a text width of 11000 twips, a picture of 800 x
        // 400 pixels would be 12000 x 6000 and is reduced to 11000 x 5500.
        if (tw > m_TextWidth && tw > 0) {
            th = th * m_TextWidth / tw;
            tw = m_TextWidth;
        }
        m_Body += "{\\pict\\pngblip\\picw" + QByteArray::number(image.width()) + "\\pich" +
                  QByteArray::number(image.height()) + "\\picwgoal" + QByteArray::number(qRound(tw)) + "\\pichgoal" +
                  QByteArray::number(qRound(th)) + "\n";
        // The picture data is written as hexadecimal digits, 128 to a line; the line ends carry no
        // meaning in RTF.
        const QByteArray hex = png.toHex();
        for (qsizetype i = 0; i < hex.size(); i += 128)
            m_Body += hex.mid(i, 128) + "\n";
        m_Body += "}";
    }

    void WriteRuns(const Block& B, bool InCell)
    {
        // No break is written before the first content, which would leave an empty first page.
        // m_Started outlasts Take, so the rule covers the whole document and not each part.
        if (!InCell && B.PageBreak && m_Started)
            m_Body += "\\page\n";
        m_Started = true;
        // \pard and \plain drop the formatting of the paragraph before, and \intbl marks the
        // paragraph as belonging to a table row.
        m_Body += InCell ? "\\pard\\intbl\\plain " : "\\pard\\plain ";
        for (const Run& r : B.Runs) {
            if (!r.Image.isEmpty()) {
                Image(r);
                continue;
            }
            // The braces form a group, so bold, size and colour end with the run.
            m_Body += '{';
            if (r.Style.Bold)
                m_Body += "\\b";
            if (r.Style.Italic)
                m_Body += "\\i";
            if (r.Style.Underline)
                m_Body += "\\ul";
            const double pt = r.Style.Points > 0 ? r.Style.Points : 9;
            // \fs counts half points: the default of 9 points is written as 18, and 8.5 points as
            // 17.
            m_Body += "\\fs" + QByteArray::number(qRound(pt * 2));
            if (r.Style.Color.isValid())
                m_Body += "\\cf" + QByteArray::number(ColorIndex(r.Style.Color));
            m_Body += ' ';
            Text(r.Text);
            m_Body += '}';
        }
    }

    void WriteBlock(const Block& B, bool InCell)
    {
        WriteRuns(B, InCell);
        if (!InCell)
            m_Body += "\\par\n";
    }

    // Each row repeats the full cell definition and must then supply that many cells, so shorter
    // rows are filled up with empty ones to the length of the longest.
    void WriteTable(const Table& T)
    {
        qsizetype columns = 0;
        for (const TableRow& row : T.Rows)
            columns = std::max(columns, row.Cells.size());
        QList<double> widths;
        double total = 0;
        for (qsizetype c = 0; c < columns; ++c) {
            // Widths are relative shares taken from the percentages alone, with 1 for a column
            // that gives none. Shares of 25 and 75 on 11000 twips put the right edges at 2750 and
            // 11000.
            const double w = c < T.Percent.size() && T.Percent[c] > 0 ? T.Percent[c] : 1;
            widths.append(w);
            total += w;
        }
        QByteArray rowHead = "\\trowd\\trgaph70\\trleft0";
        double x = 0;
        for (qsizetype c = 0; c < columns; ++c) {
            // \cellx states the right edge of a cell measured from the row's start, not its width,
            // so the widths are added up.
            x += widths[c] / total * m_TextWidth;
            rowHead +=
                "\\clbrdrt\\brdrs\\brdrw5\\clbrdrb\\brdrs\\brdrw5\\cellx" + QByteArray::number(qRound(x));
        }
        rowHead += '\n';
        static const Block empty;
        for (const TableRow& row : T.Rows) {
            m_Body += rowHead;
            for (qsizetype c = 0; c < columns; ++c) {
                WriteRuns(c < row.Cells.size() ? row.Cells[c].Content : empty, true);
                m_Body += "\\cell\n";
            }
            m_Body += "\\row\n";
        }
        // Leaves table mode; otherwise following text could be taken as part of the table.
        m_Body += "\\pard\\plain\n";
    }

    double m_TextWidth;
    QString m_Folder;
    QByteArray m_Body;
    bool m_Started = false;
    QList<QColor> m_Colors;
};

} // namespace

// Compares without regard to case and falls back to A4 for an unknown name, the same choice
// ReportPageSizeCode makes with 0.
QPageSize::PageSizeId ReportPageSize(const QString& Name)
{
    for (const PaperName& p : Papers)
        if (Name.compare(QLatin1StringView(p.Name), Qt::CaseInsensitive) == 0)
            return p.Size;
    return QPageSize::A4;
}

int ReportPageSizeCode(const QString& Name)
{
    for (int i = 0; i < int(std::size(Papers)); ++i)
        if (Name.compare(QLatin1StringView(Papers[i].Name), Qt::CaseInsensitive) == 0)
            return i;
    return 0;
}

QString ReportPrintPartMarker()
{
    // The marker is an HTML comment, so a reader that does not split the document passes over it.
    // PrintParts searches for exactly these bytes, line ends included, and whoever writes the
    // document has to use this function's text.
    return u"\r\n<!--part-->\r\n"_s;
}

// Returns 0 on success, 4 when the print document cannot be opened and 3 when writing the
// temporary or the final file fails.
int ConvertHTMLFileToRTF(const QString& HTMLFile, const QString& RTFFile, const TReportPageOptions& Options)
{
    const QPageLayout layout = LayoutOf(Options);
    const QRectF paper = layout.fullRect(QPageLayout::Point);
    const QRectF text = layout.paintRect(QPageLayout::Point);
    PrintParts parts;
    if (!parts.Open(HTMLFile))
        return 4;
    // The body goes to a file first: the colour table before it is known only at the end.
    QTemporaryFile body;
    if (!body.open())
        return 3;
    RTFWriter writer(text.width() * 20, parts.Folder());
    PrintMarkup markup(writer);
    markup.ReadHead(parts.Head());
    QString html;
    while (parts.Next(html)) {
        markup.ReadPart(html);
        // Written after each part, so the size of the report does not decide how much memory is
        // needed.
        if (body.write(writer.Take()) < 0)
            return 3;
    }
    // Points to twips: a Letter page 612 points wide gives 12240.
    const auto tw = [](double points) { return QByteArray::number(qRound(points * 20)); };
    QByteArray rtf = "{\\rtf1\\ansi\\ansicpg1252\\deff0\\uc1{\\fonttbl{\\f0\\fswiss Liberation Sans;}}";
    // Now that the parts have been read, the colour table holds each colour number used in the
    // body.
    rtf += writer.ColorTable();
    rtf += "\n\\paperw" + tw(paper.width()) + "\\paperh" + tw(paper.height()) + "\\margl" + tw(text.left()) +
           "\\margr" + tw(paper.width() - text.right()) + "\\margt" + tw(text.top()) + "\\margb" +
           tw(paper.height() - text.bottom()) + (Options.Landscape ? "\\landscape" : "") + "\n";
    // The save file replaces the target only at commit, so a return before that leaves an existing
    // report as it was.
    QSaveFile file(RTFFile);
    if (!file.open(QIODevice::WriteOnly) || file.write(rtf) < 0 || !body.seek(0))
        return 3;
    // The temporary file was rewound above, since writing left its position at the end; it is now
    // copied in pieces of 1 MB.
    while (!body.atEnd())
        if (file.write(body.read(1 << 20)) < 0)
            return 3;
    // This brace closes the group opened by "{\rtf1" in the header.
    if (file.write("}\n") < 0 || !file.commit())
        return 3;
    return 0;
}

namespace {

// ---- PDF

// A text of one font shaped once: its glyphs, its width and its line's height.
struct ShapedText
{
    QList<QGlyphRun> Glyphs;
    double Width = 0, Height = 0;
};

// A paragraph's text laid out, one of its pictures, or a one-line text shaped once; drawn line
// by line, so that it may go on over pages.
struct Piece
{
    // Exactly one form is used: Text for a paragraph with several lines or looks, Single for one
    // ready line, or the picture. The last two count as a single line of the full Height, so
    // callers can treat the forms alike.
    std::unique_ptr<QTextLayout> Text;
    QImage Image;
    QSizeF ImageSize;
    ShapedText Single;
    QColor Color;
    bool IsSingle = false;
    double Height = 0;

    int Lines() const { return Text ? Text->lineCount() : 1; }
    double LineHeight(int I) const { return Text ? Text->lineAt(I).height() : Height; }
    void DrawLine(QPainter& P, int I, QPointF TopLeft) const
    {
        if (Text) {
            const QTextLine line = Text->lineAt(I);
            // Black applies to text without a colour of its own; coloured runs carry theirs in the
            // layout's formats.
            P.setPen(Qt::black);
            // The line would be drawn at its own offset within the paragraph. Subtracting that
            // offset puts it exactly at the place the caller chose, which may be on another page
            // than the line before.
            line.draw(&P, TopLeft - QPointF(0, line.y()));
        } else if (IsSingle) {
            P.setPen(Color.isValid() ? Color : QColor(Qt::black));
            for (const QGlyphRun& run : Single.Glyphs)
                P.drawGlyphRun(TopLeft, run);
        } else if (!Image.isNull()) {
            P.drawImage(QRectF(TopLeft, ImageSize), Image);
        }
    }
};

// The print document laid out on pages of our own: paragraphs and cells broken into lines,
// tables placed row by row (a row that does not fit goes to the next page, one taller than a
// page is split between its lines), pictures at the size they ask for. Without a painter only
// the positions are worked out, which gives the page count; with one every page is drawn.
class PDFLayout : public MarkupSink
{
public:
    // The scale turns pixels of 96 per inch into device pixels: at 109 per inch it is about 1.135,
    // so 800 pixels become 908. It is read here once, so the writer's resolution must be set
    // before.
    PDFLayout(QPdfWriter& Writer, QSizeF Body, const QString& Folder)
        : m_Device(Writer), m_Body(Body), m_Folder(Folder), m_Scale(Writer.logicalDpiY() / 96.0)
    {
    }

    // Begins again at the first page; Painter null lays out only. Footer, when set, is called at
    // the end of every page with its number.
    void Begin(QPainter* Painter, const std::function<void(int)>& Footer)
    {
        // Fonts and shaped texts are deliberately left in place, since a second pass needs the
        // same ones.
        m_Painter = Painter;
        m_Footer = Footer;
        m_Page = 1;
        m_Y = 0;
        m_Used = m_Pending = false;
    }
    // Ends the last page; the pages in all.
    int End()
    {
        // A waiting empty paragraph can still start a new page, so it is placed before the last
        // footer is drawn and the pages are counted.
        PlacePending();
        if (m_Footer)
            m_Footer(m_Page);
        return m_Page;
    }

    void Paragraph(const Block& B) override
    {
        PlacePending();
        // On a page that holds nothing yet the break is already fulfilled; another would leave an
        // empty page.
        if (B.PageBreak && m_Used)
            NewPage();
        if (B.Empty()) {
            // An empty paragraph keeps the height of one line, unless a table follows.
            m_Pending = true;
            return;
        }
        // Laid out as text, the break would give two lines, one before and one after it.
        if (B.Runs.size() == 1 && B.Runs[0].Text == QChar::LineSeparator) {
            // A line break alone is one empty line.
            Place(Shaped(B.Runs[0].Style, QString()).Height);
            return;
        }
        for (const Piece& piece : Pieces(B, m_Body.width()))
            for (int i = 0; i < piece.Lines(); ++i) {
                // Room is taken line by line, so a long paragraph continues on the next page.
                // Place is also called without a painter, because both passes must break pages at
                // the same points.
                const double top = Place(piece.LineHeight(i));
                if (m_Painter)
                    piece.DrawLine(*m_Painter, i, QPointF(0, top));
            }
    }
    // A part's last paragraph left empty leaves the next part to begin where it would.
    void EndPart(const Block& B) override
    {
        // A page break must take effect even when the last paragraph has no content.
        if (!B.Empty() || B.PageBreak)
            Paragraph(B);
    }
    void PutTable(const Table& T) override;

private:
    const QFont& FontOf(const Look& L)
    {
        // The stored key holds the final size, so it is compared with the scaled one: 9 points
        // with step 2 is 9 * 1.5 = 13.5. Colour is not compared, as it does not change the shape
        // of the text.
        const double points = (L.Points > 0 ? L.Points : 9) * StepScale(L.SizeStep);
        for (const auto& [look, font] : m_Fonts)
            if (look.Bold == L.Bold && look.Italic == L.Italic && look.Underline == L.Underline &&
                look.Points == points && look.Family == L.Family)
                return font;
        QFont font(u"Liberation Sans"_s);
        QStringList families;
        // A list such as "Arial, Helvetica" is handed over as separate names in order of
        // preference; with none, Liberation Sans stays.
        for (QStringView family : QStringView(L.Family).split(u','))
            if (!family.trimmed().isEmpty())
                families << family.trimmed().toString();
        if (!families.isEmpty())
            font.setFamilies(families);
        font.setPointSizeF(points);
        font.setBold(L.Bold);
        font.setItalic(L.Italic);
        font.setUnderline(L.Underline);
        Look key = L;
        key.Points = points;
        m_Fonts.emplace_back(key, font);
        return m_Fonts.back().second;
    }
    // The text document's scale of a font element's size steps.
    static double StepScale(int Step)
    {
        static const double scales[] = {0.7, 0.8, 1.0, 1.2, 1.5, 2.0, 2.4};
        // Step 0 is index 2 and gives 1.0. Steps below -2 and above 4 are held at 0.7 and 2.4.
        return scales[std::clamp(Step + 2, 0, 6)];
    }

    // Text of one look on one line, shaped once for both passes and for the texts that recur.
    const ShapedText& Shaped(const Look& L, const QString& Text)
    {
        const QFont& font = FontOf(L);
        // The font's address stands for the font in the key, which works because FontOf returns
        // the same object for the same look.
        const auto key = std::make_pair(&font, Text);
        if (const auto found = m_Shaped.constFind(key); found != m_Shaped.cend())
            return *found;
        // Clearing or inserting can invalidate a reference returned earlier, so callers copy what
        // they need before asking for the next text.
        if (m_Shaped.size() > 50000)
            m_Shaped.clear();
        QTextLayout layout(Text, font, &m_Device);
        layout.beginLayout();
        QTextLine line = layout.createLine();
        ShapedText shaped;
        if (line.isValid()) {
            // A practically endless width keeps the text on one line; its real extent is then read
            // from naturalTextWidth.
            line.setLineWidth(1e9);
            shaped.Width = line.naturalTextWidth();
            shaped.Height = line.height();
        }
        layout.endLayout();
        shaped.Glyphs = layout.glyphRuns();
        return *m_Shaped.insert(key, shaped);
    }

    // The pieces of a paragraph in Width: runs of text between pictures, each broken into lines.
    std::vector<Piece> Pieces(const Block& B, double Width)
    {
        std::vector<Piece> pieces;
        qsizetype from = 0;
        const qsizetype n = B.Runs.size();
        while (from < n) {
            Piece piece;
            if (!B.Runs[from].Image.isEmpty()) {
                const bool loaded = LoadPicture(B.Runs[from], piece);
                // Moved on before the result is looked at, so an unreadable picture is skipped
                // instead of being tried again forever.
                ++from;
                if (!loaded)
                    continue;
            } else {
                qsizetype to = from;
                while (to < n && B.Runs[to].Image.isEmpty())
                    ++to;
                const Run& first = B.Runs[from];
                // The quick path: one run without a line break that fits the width, as in most
                // table cells, reuses its shaped text. If it proves too wide, IsSingle stays false
                // and the full layout below breaks it into lines.
                if (to == from + 1 && !first.Text.contains(QChar::LineSeparator)) {
                    const ShapedText& shaped = Shaped(first.Style, first.Text);
                    if (shaped.Width <= Width) {
                        piece.Single = shaped;
                        piece.IsSingle = true;
                        piece.Color = first.Style.Color;
                        piece.Height = shaped.Height;
                    }
                }
                if (!piece.IsSingle) {
                    piece.Text =
                        LayOut(std::span<const Run>(B.Runs.constData() + from, size_t(to - from)), Width);
                    piece.Height = piece.Text->boundingRect().height();
                }
                from = to;
            }
            pieces.push_back(std::move(piece));
        }
        return pieces;
    }

    std::unique_ptr<QTextLayout> LayOut(std::span<const Run> Runs, double Width)
    {
        QString text;
        QList<QTextLayout::FormatRange> formats;
        for (const Run& r : Runs) {
            // Each range covers the stretch of the joined text that its run supplies, so start
            // must be taken before the run's text is added.
            QTextLayout::FormatRange range;
            range.start = int(text.size());
            range.length = int(r.Text.size());
            range.format.setFont(FontOf(r.Style));
            if (r.Style.Color.isValid())
                range.format.setForeground(r.Style.Color);
            formats.append(range);
            text += r.Text;
        }
        // An empty last line takes the look of the text before it.
        auto layout = std::make_unique<QTextLayout>(text, FontOf(Runs.back().Style), &m_Device);
        layout->setFormats(formats);
        QTextOption option;
        // Breaks between words where possible and inside a word where not, so a long name stays
        // within a narrow column.
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout->setTextOption(option);
        layout->beginLayout();
        double y = 0;
        for (QTextLine line = layout->createLine(); line.isValid(); line = layout->createLine()) {
            line.setLineWidth(Width);
            // Lines are stacked by hand; the bounding height then covers the whole paragraph, and
            // DrawLine relies on the offset stored here.
            line.setPosition(QPointF(0, y));
            y += line.height();
        }
        layout->endLayout();
        return layout;
    }

    // A picture's size, read without decoding it when laying out only; false when it cannot be read.
    bool LoadPicture(const Run& R, Piece& P)
    {
        QImageReader reader(QUrl::fromLocalFile(m_Folder + u'/').resolved(QUrl(R.Image)).toLocalFile());
        const QSize natural = reader.size();
        // Without a valid size no room can be reserved, so the picture is left out in both passes
        // alike.
        if (!natural.isValid())
            return false;
        // Pixels are needed only for drawing; the size from the reader is enough to lay out.
        if (m_Painter)
            P.Image = reader.read();
        // Sizes are in pixels of 96 per inch.
        P.ImageSize =
            QSizeF(R.Width > 0 ? R.Width : natural.width(), R.Height > 0 ? R.Height : natural.height()) *
            m_Scale;
        P.Height = P.ImageSize.height();
        return true;
    }

    void PlacePending()
    {
        // The waiting empty paragraph gets the height of one line in the default look.
        if (m_Pending)
            Place(Shaped(Look(), QString()).Height);
        m_Pending = false;
    }

    void NewPage()
    {
        // The footer belongs to the page being left, so it is drawn before the device moves on and
        // the number goes up.
        if (m_Footer)
            m_Footer(m_Page);
        if (m_Painter)
            m_Device.newPage();
        ++m_Page;
        m_Y = 0;
        m_Used = false;
    }
    // Room for Height at the current place, on the next page when it does not fit here; the top
    // of the room.
    double Place(double Height)
    {
        // With a body height of 1000 and 980 used, a line of 30 moves to a new page and gets top
        // 0. Something taller than a page is placed on an unused page as it is, since another page
        // would not help.
        if (m_Used && m_Y + Height > m_Body.height())
            NewPage();
        const double top = m_Y;
        m_Y += Height;
        m_Used = true;
        return top;
    }

    QPdfWriter& m_Device;
    QSizeF m_Body;
    QString m_Folder;
    double m_Scale;
    QPainter* m_Painter = nullptr;
    std::function<void(int)> m_Footer;
    int m_Page = 1;
    double m_Y = 0;
    // m_Used says that something was placed on the current page; m_Pending that an empty paragraph
    // waits to see whether a table follows.
    bool m_Used = false, m_Pending = false;
    // A list, because its elements do not move when one is added: the references from FontOf and
    // the addresses used as keys in m_Shaped must stay valid.
    std::list<std::pair<Look, QFont>> m_Fonts;
    QHash<std::pair<const QFont*, QString>, ShapedText> m_Shaped;
};

void PDFLayout::PutTable(const Table& T)
{
    // Drops the empty paragraph right before the table, so it takes up no line.
    m_Pending = false;
    qsizetype columns = 0;
    for (const TableRow& row : T.Rows)
        columns = std::max(columns, row.Cells.size());
    // Tables that give no spacing get 2 pixels, and those without padding get none.
    const double spacing = (T.Spacing >= 0 ? T.Spacing : 2) * m_Scale;
    const double padding = (T.Padding >= 0 ? T.Padding : 0) * m_Scale;
    const double width = m_Body.width() * (T.Width > 0 ? std::min(T.Width, 100.0) / 100 : 1);
    // Columns given in pixels or per cent have that width (shrunk together when they would not
    // fit); the others share what is left.
    const double inner = std::max(1.0, width - spacing * double(columns + 1));
    QList<double> widths(columns, 0.0);
    double given = 0;
    qsizetype free = 0;
    for (qsizetype c = 0; c < columns; ++c) {
        // With 1000 units inside, a column of 25% gets 250, one of 100 pixels about 114 at the
        // scale for 109 per inch, and a single open column the remaining 636 or so.
        if (c < T.Percent.size() && T.Percent[c] > 0)
            widths[c] = T.Percent[c] / 100 * inner;
        else if (c < T.Pixels.size() && T.Pixels[c] > 0)
            widths[c] = T.Pixels[c] * m_Scale;
        else
            ++free;
        given += widths[c];
    }
    // Columns that ask for 1250 of 1000 units are all multiplied by 0.8. Nothing is left for open
    // columns then, as rest becomes 0.
    if (given > inner)
        for (double& w : widths)
            w *= inner / given;
    const double rest = std::max(0.0, inner - given) / double(std::max<qsizetype>(1, free));
    QList<double> lefts;
    double x = spacing;
    for (qsizetype c = 0; c < columns; ++c) {
        // A width of 0 marks a column that gave none.
        if (widths[c] == 0)
            widths[c] = rest;
        lefts.append(x);
        x += widths[c] + spacing;
    }
    // Where a cell's drawing has got to: its piece and line.
    struct Cursor
    {
        // Next and Line point at the first line not yet placed. Step goes on to the next piece
        // after the last line of the current one, so Line is 0 whenever a new piece begins.
        std::vector<Piece> Pieces;
        size_t Next = 0;
        int Line = 0;
        bool Done() const { return Next >= Pieces.size(); }
        void Step()
        {
            if (++Line >= Pieces[Next].Lines())
                ++Next, Line = 0;
        }
    };
    Place(spacing);
    for (const TableRow& row : T.Rows) {
        std::vector<Cursor> cells(row.Cells.size());
        double height = 0;
        for (qsizetype c = 0; c < row.Cells.size(); ++c) {
            // The same pieces serve for measuring and drawing. The width is kept at 1 or more, as
            // padding can be wider than a narrow column.
            cells[c].Pieces = Pieces(row.Cells[c].Content, std::max(1.0, widths[c] - 2 * padding));
            double h = 0;
            for (const Piece& p : cells[c].Pieces)
                h += p.Height;
            // The tallest cell sets the height of the row.
            height = std::max(height, h);
        }
        height += 2 * padding;
        // A row goes whole to the next page when it fits there.
        if (m_Used && m_Y + height > m_Body.height() && height <= m_Body.height())
            NewPage();
        // Usually runs once. A row taller than a page goes round again for each further page, with
        // the cursors remembering where each cell stopped.
        for (;;) {
            // The slice of the row on this page: from each cell the lines that fit, at least one
            // line of each on a page of its own.
            const double room = m_Body.height() - m_Y - 2 * padding;
            // Read before m_Used changes: on an unused page the first line of a cell is accepted
            // even if it is too tall, which guarantees progress on each new page.
            const bool fresh = !m_Used;
            double slice = 0;
            bool done = true;
            std::vector<Cursor> starts;
            for (Cursor& cell : cells) {
                double used = 0;
                // Measuring moves the cell's cursor forward, so its old position is noted; drawing
                // later covers the lines from here up to the new one.
                Cursor start;
                start.Next = cell.Next;
                start.Line = cell.Line;
                while (!cell.Done()) {
                    const double h = cell.Pieces[cell.Next].LineHeight(cell.Line);
                    if (used + h > room && !(fresh && used == 0))
                        break;
                    used += h;
                    cell.Step();
                }
                starts.push_back(std::move(start));
                slice = std::max(slice, used);
                // The row is finished only when no cell has lines left.
                done &= cell.Done();
            }
            if (m_Painter) {
                // The backgrounds first, one call for the cells of each colour.
                std::vector<std::pair<QColor, QList<QRectF>>> fills;
                for (size_t c = 0; c < cells.size(); ++c) {
                    const QColor& color = row.Cells[c].Background;
                    if (!color.isValid())
                        continue;
                    auto fill = std::find_if(fills.begin(), fills.end(),
                                             [&](const auto& F) { return F.first == color; });
                    if (fill == fills.end())
                        fill = fills.insert(fills.end(), {color, {}});
                    // The rectangle has the height of the slice, not of the cell's own text, so
                    // coloured cells of a row end at the same level.
                    fill->second.append(QRectF(lefts[c], m_Y, widths[c], slice + 2 * padding));
                }
                for (const auto& [color, rects] : fills) {
                    m_Painter->setPen(Qt::NoPen);
                    m_Painter->setBrush(color);
                    m_Painter->drawRects(rects.constData(), int(rects.size()));
                }
                for (size_t c = 0; c < cells.size(); ++c) {
                    const Cursor& cell = cells[c];
                    double y = m_Y + padding;
                    // Walks from the noted start to the cursor, which itself points behind the
                    // last line of this slice. A cell that had no more lines draws nothing.
                    for (size_t piece = starts[c].Next, line = starts[c].Line;
                         piece < cell.Next || (piece == cell.Next && int(line) < cell.Line);) {
                        const Piece& p = cell.Pieces[piece];
                        p.DrawLine(*m_Painter, int(line), QPointF(lefts[c] + padding, y));
                        y += p.LineHeight(int(line));
                        if (int(++line) >= p.Lines())
                            ++piece, line = 0;
                    }
                }
            }
            // Added directly and not through Place: the slice was cut to fit, and Place might move
            // it to another page after it has been drawn.
            m_Y += slice + 2 * padding;
            m_Used = true;
            if (done)
                break;
            NewPage();
        }
        Place(spacing);
    }
}

} // namespace

// Failures are thrown as ECRVError. The resolution and page layout have to be set before PDFLayout
// is created and the page measured, because both depend on them.
void ConvertHTMLFileToPDF(const QString& HTMLFile, const QString& PDFFile, const TReportPageOptions& Options)
{
    QPdfWriter writer(PDFFile);
    // The report command sizes the diagram images at about 109 pixels per millimetre-inch
    // (4.2857 per millimetre); the same resolution makes them fit the page.
    writer.setResolution(109);
    writer.setPageLayout(LayoutOf(Options));
    writer.setCreator(u"Tarvik for Databases"_s);
    const QRect page = writer.pageLayout().paintRectPixels(writer.resolution());
    // Page numbers take a strip of 0.3 inch, 32.7 pixels at 109 per inch, from the bottom of the
    // text area. Both passes use the reduced body, or the count would not match the drawn pages.
    const double footer = Options.PageNumbers ? writer.resolution() * 0.3 : 0;
    const QSizeF body(page.width(), page.height() - footer);
    PDFLayout layout(writer, body, QFileInfo(HTMLFile).absolutePath());
    // Lays the parts out one after the other, each from where the one before ended.
    const auto run = [&] {
        // Made anew for each pass: PrintParts reads forward only, and a reused PrintMarkup would
        // collect the head's rules twice.
        PrintParts parts;
        if (!parts.Open(HTMLFile))
            throw ECRVError(u"Can't open RTF file."_s);
        PrintMarkup markup(layout);
        markup.ReadHead(parts.Head());
        QString html;
        while (parts.Next(html))
            markup.ReadPart(html);
    };
    // The page numbers name the count: the pages are laid out once for it before they are drawn.
    int pages = 0;
    if (Options.PageNumbers) {
        // No painter and no footer: this pass only counts. The shaped texts it leaves in the
        // layout are used again when drawing.
        layout.Begin(nullptr, nullptr);
        run();
        pages = layout.End();
    }
    QPainter painter;
    if (!painter.begin(&writer))
        throw ECRVError(u"Cannot start PDF file"_s);
    QFont numberFont(u"Liberation Sans"_s);
    numberFont.setPointSizeF(8);
    const auto footerText = [&](int Number) {
        painter.setFont(numberFont);
        painter.setPen(Qt::black);
        // The strip begins where the body ends, so the number cannot meet the text. NewPage and
        // End call this while the page is still current.
        painter.drawText(QRectF(0, body.height(), body.width(), footer), Qt::AlignRight | Qt::AlignBottom,
                         QString::number(Number) + u" / "_s + QString::number(pages));
    };
    layout.Begin(&painter, Options.PageNumbers ? std::function<void(int)>(footerText) : nullptr);
    try {
        run();
    } catch (...) {
        // Painting is ended while the writer still exists, then the error goes on to the caller.
        painter.end();
        throw;
    }
    // Draws the footer of the last page, so it must come before the painter is ended.
    layout.End();
    if (!painter.end())
        throw ECRVError(u"Cannot start PDF file"_s);
}
