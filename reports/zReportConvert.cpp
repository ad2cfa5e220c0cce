#include "reports/zReportConvert.h"

#include "foundation/zErrors.h"

#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QDataStream>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QPalette>
#include <QPdfWriter>
#include <QPicture>
#include <QSaveFile>
#include <QTemporaryFile>
#include <QTextCursor>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>
#include <QUrl>

#include <cmath>
#include <functional>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

struct PaperName
{
    const char* Name;
    QPageSize::PageSizeId Size;
};
const PaperName Papers[] = {{"A4", QPageSize::A4},         {"A3", QPageSize::A3},
                            {"A5", QPageSize::A5},         {"B5", QPageSize::B5},
                            {"Letter", QPageSize::Letter}, {"Legal", QPageSize::Legal},
                            {"Executive", QPageSize::Executive}, {"Monarh", QPageSize::EnvelopeMonarch}};

void FillDocument(QTextDocument& Document, const QString& HTML, const QString& Folder)
{
    Document.setBaseUrl(QUrl::fromLocalFile(Folder + u'/'));
    Document.setDocumentMargin(0);
    QFont font(u"Liberation Sans"_s);
    font.setPointSizeF(9);
    Document.setDefaultFont(font);
    Document.setHtml(HTML);
}

// The parts of a print document, read one at a time: the head up to the first part marker goes
// before each part, so every part is a document of its own. A document without markers is one part.
class PrintParts
{
public:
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
    // The length of the head before each part.
    qsizetype HeadSize() const { return m_Head.size(); }
    // The head before each part (empty for a document without markers).
    const QString& Head() const { return m_Head; }
    // The next part as a whole HTML document, or without the head; false after the last.
    bool Next(QString& HTML, bool WithHead = true)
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
        m_Done = !NextBytes(part) || m_AtEnd;
        HTML = WithHead ? m_Head + QString::fromUtf8(part) : QString::fromUtf8(part);
        return true;
    }

private:
    // The bytes up to the next marker (or to the end, then m_AtEnd).
    bool NextBytes(QByteArray& Bytes)
    {
        const QByteArray marker = ReportPrintPartMarker().toUtf8();
        qsizetype from = 0;
        for (;;) {
            const qsizetype at = m_Buffer.indexOf(marker, from);
            if (at >= 0) {
                Bytes = m_Buffer.left(at);
                m_Buffer.remove(0, at + marker.size());
                return true;
            }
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
    bool m_AtEnd = false, m_Done = false, m_HasSingle = false;
};

QPageLayout LayoutOf(const TReportPageOptions& Options)
{
    return QPageLayout(QPageSize(Options.PageSize),
                       Options.Landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                       // The report command fits pictures to the page less 15 mm across and 35 mm down.
                       QMarginsF(7.5, 15, 7.5, 20), QPageLayout::Millimeter);
}

// ---- RTF

// The RTF of the print document, read straight from its markup: the generator writes a small,
// fixed set of tags (divisions, tables of cells, fonts, bold, line breaks, anchors, images), and
// the reading follows the text document's rules for them, blocks, whitespace and character looks,
// so the RTF is what the text document would give without building one per part.
class RTFWriter
{
public:
    RTFWriter(double TextWidthTwips, const QString& Folder) : m_TextWidth(TextWidthTwips), m_Folder(Folder) {}

    // Reads the head once for its style rules.
    void ReadHead(QStringView HTML)
    {
        BeginDocument();
        Read(HTML);
        m_Body.clear();
    }
    // The RTF of one part; the colours and page breaks carry on from the parts before.
    QByteArray Body(QStringView HTML)
    {
        BeginDocument();
        Read(HTML);
        WriteBlock(m_Block, false);
        m_Started |= !m_Body.isEmpty();
        QByteArray body;
        body.swap(m_Body);
        return body;
    }
    QByteArray ColorTable() const
    {
        QByteArray t = "{\\colortbl;";
        for (const QColor& c : m_Colors)
            t += "\\red" + QByteArray::number(c.red()) + "\\green" + QByteArray::number(c.green()) + "\\blue" +
                 QByteArray::number(c.blue()) + ";";
        return t + "}";
    }

private:
    struct Look
    {
        bool Bold = false, Italic = false, Underline = false;
        double Points = 0; // 0: the default size
        QColor Color;      // invalid: no colour of its own
        bool operator==(const Look&) const = default;
    };
    // A run of text of one look, or an image (Image not empty).
    struct Run
    {
        Look Style;
        QString Text, Image;
        double Width = 0, Height = 0;
    };
    struct Block
    {
        QList<Run> Runs;
        bool PageBreak = false;
        bool Empty() const { return Runs.isEmpty(); }
    };
    struct Cell
    {
        Block Content;
    };
    struct TableRow
    {
        QList<Cell> Cells;
    };
    struct Table
    {
        QList<TableRow> Rows;
        QList<double> Percent; // a column's share when given in per cent, else 0
    };
    struct Element
    {
        QString Name;
        Look Style;
    };
    struct StyleRule
    {
        QString Tag, Class, Declarations;
    };
    enum class Space
    {
        Remove,
        Collapse
    };

    void BeginDocument()
    {
        m_Elements = {Element{QString(), Look()}};
        m_Block = Block();
        m_Space = Space::Remove;
        m_TableDepth = 0;
        m_Table.reset();
        m_Skip = 0;
    }

    static void Apply(Look& L, QStringView Declarations)
    {
        for (QStringView declaration : Declarations.split(u';')) {
            const qsizetype colon = declaration.indexOf(u':');
            if (colon < 0)
                continue;
            const QString property = declaration.left(colon).trimmed().toString().toLower();
            const QString value = declaration.mid(colon + 1).trimmed().toString().toLower();
            if (value.isEmpty())
                continue;
            if (property == u"color") {
                if (const QColor c = QColor::fromString(value); c.isValid())
                    L.Color = c;
            } else if (property == u"font-weight") {
                bool number = false;
                const int weight = value.toInt(&number);
                L.Bold = number ? weight >= QFont::Bold : value == u"bold" || value == u"bolder";
            } else if (property == u"font-style") {
                L.Italic = value == u"italic" || value == u"oblique";
            } else if (property == u"font-size") {
                // Only sizes in points set a size; others leave the default.
                if (value.endsWith(u"pt")) {
                    bool ok = false;
                    const double pt = QStringView(value).chopped(2).trimmed().toDouble(&ok);
                    if (ok && pt > 0)
                        L.Points = pt;
                }
            } else if (property == u"text-decoration") {
                L.Underline = value.contains(u"underline");
            }
        }
    }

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
                r.Declarations = rule.mid(open + 1).toString();
                if (!r.Tag.isEmpty() || !r.Class.isEmpty())
                    m_Rules.append(r);
            }
        }
    }

    static QString Entity(QStringView Name)
    {
        if (Name.startsWith(u'#')) {
            bool ok = false;
            const uint code = Name.startsWith(u"#x", Qt::CaseInsensitive) ? Name.mid(2).toUInt(&ok, 16)
                                                                          : Name.mid(1).toUInt(&ok);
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
        if (!Text.contains(u'&'))
            return Text.toString();
        QString out;
        out.reserve(Text.size());
        for (qsizetype i = 0; i < Text.size(); ++i) {
            if (Text[i] == u'&') {
                const qsizetype end = Text.indexOf(u';', i + 1);
                if (end > i + 1 && end - i <= 10) {
                    const QString c = Entity(Text.mid(i + 1, end - i - 1));
                    if (!c.isEmpty()) {
                        out += c;
                        i = end;
                        continue;
                    }
                }
            }
            out += Text[i];
        }
        return out;
    }

    Block& Current()
    {
        return m_Table && m_TableDepth == 1 && m_InCell ? m_Table->Rows.last().Cells.last().Content : m_Block;
    }

    void AddText(QStringView Raw)
    {
        if (m_Skip > 0 || (m_Table && !m_InCell))
            return;
        const QString text = Decoded(Raw);
        QString kept;
        kept.reserve(text.size());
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
        if (Text.isEmpty() || m_Skip > 0 || (m_Table && !m_InCell))
            return;
        Block& block = Current();
        const Look& look = m_Elements.back().Style;
        if (!block.Runs.isEmpty() && block.Runs.last().Image.isEmpty() && block.Runs.last().Style == look)
            block.Runs.last().Text += Text;
        else
            block.Runs.append(Run{look, Text, QString()});
    }

    // A block element begins a new block unless the one open holds nothing yet.
    void BeginBlock(bool PageBreak)
    {
        if (m_Table)
            return;
        if (!m_Block.Empty()) {
            WriteBlock(m_Block, false);
            m_Block = Block();
        }
        m_Block.PageBreak |= PageBreak;
        m_Space = Space::Remove;
    }

    void Open(const QString& Name, const QHash<QString, QString>& Attributes)
    {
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
            image.Width = Attributes.value(u"width"_s).toDouble();
            image.Height = Attributes.value(u"height"_s).toDouble();
            Current().Runs.append(image);
            m_Space = Space::Collapse;
            return;
        }
        if (Name == u"meta" || Name == u"link" || Name == u"hr" || Name == u"input")
            return;
        if (Name == u"head" || Name == u"title" || Name == u"style" || Name == u"script") {
            ++m_Skip;
            m_Elements.push_back(Element{Name, m_Elements.back().Style});
            return;
        }
        if (Name == u"table") {
            if (++m_TableDepth == 1) {
                m_Table = std::make_unique<Table>();
                m_InCell = false;
            }
        } else if (m_TableDepth == 1 && Name == u"tr") {
            m_Table->Rows.append(TableRow());
            m_InCell = false;
        } else if (m_TableDepth == 1 && (Name == u"td" || Name == u"th")) {
            if (m_Table->Rows.isEmpty())
                m_Table->Rows.append(TableRow());
            QList<Cell>& cells = m_Table->Rows.last().Cells;
            const qsizetype column = cells.size();
            cells.append(Cell());
            const QString width = Attributes.value(u"width"_s).trimmed();
            if (m_Table->Percent.size() <= column)
                m_Table->Percent.resize(column + 1);
            if (width.endsWith(u'%') && m_Table->Percent[column] == 0)
                m_Table->Percent[column] = std::max(1.0, QStringView(width).chopped(1).toDouble());
            m_InCell = true;
            m_Space = Space::Remove;
        } else if (Name == u"div" || Name == u"p") {
            BeginBlock(
                Attributes.value(u"style"_s).contains(u"page-break-before: always", Qt::CaseInsensitive));
        }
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
        } else if (Name == u"font" && Attributes.contains(u"color"_s)) {
            if (const QColor c = QColor::fromString(Attributes.value(u"color"_s)); c.isValid())
                look.Color = c;
        }
        const QString cls = Attributes.value(u"class"_s);
        for (const StyleRule& r : m_Rules)
            if ((r.Tag.isEmpty() || r.Tag == Name) && (r.Class.isEmpty() || r.Class == cls))
                Apply(look, r.Declarations);
        if (const auto style = Attributes.constFind(u"style"_s); style != Attributes.cend())
            Apply(look, *style);
        m_Elements.push_back(Element{Name, look});
    }

    void Close(const QString& Name)
    {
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
        if (Name == u"table" && m_TableDepth > 0 && --m_TableDepth == 0)
            EndTable();
    }

    // A table without rows leaves no trace; one with rows ends the block before it and begins
    // the one after it.
    void EndTable()
    {
        std::unique_ptr<Table> table = std::move(m_Table);
        m_InCell = false;
        if (table->Rows.isEmpty())
            return;
        WriteBlock(m_Block, false);
        WriteTable(*table);
        m_Block = Block();
        m_Space = Space::Remove;
    }

    void Read(QStringView HTML)
    {
        QHash<QString, QString> attributes;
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
            if (j == nameStart) {
                AddText(HTML.mid(i, 1));
                ++i;
                continue;
            }
            const QString name = HTML.mid(nameStart, j - nameStart).toString().toLower();
            attributes.clear();
            // Attributes: name, name=value, name="value", name='value'.
            while (j < n && HTML[j] != u'>') {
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
                const qsizetype end = HTML.indexOf(u"</style", i, Qt::CaseInsensitive);
                ReadStyleSheet(HTML.mid(i, (end < 0 ? n : end) - i));
                i = end < 0 ? n : end;
            } else {
                Open(name, attributes);
            }
        }
    }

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
        if (tw > m_TextWidth && tw > 0) {
            th = th * m_TextWidth / tw;
            tw = m_TextWidth;
        }
        m_Body += "{\\pict\\pngblip\\picw" + QByteArray::number(image.width()) + "\\pich" +
                  QByteArray::number(image.height()) + "\\picwgoal" + QByteArray::number(qRound(tw)) + "\\pichgoal" +
                  QByteArray::number(qRound(th)) + "\n";
        const QByteArray hex = png.toHex();
        for (qsizetype i = 0; i < hex.size(); i += 128)
            m_Body += hex.mid(i, 128) + "\n";
        m_Body += "}";
    }

    void WriteRuns(const Block& B, bool InCell)
    {
        if (!InCell && B.PageBreak && (m_Started || !m_Body.isEmpty()))
            m_Body += "\\page\n";
        m_Body += InCell ? "\\pard\\intbl\\plain " : "\\pard\\plain ";
        for (const Run& r : B.Runs) {
            if (!r.Image.isEmpty()) {
                Image(r);
                continue;
            }
            m_Body += '{';
            if (r.Style.Bold)
                m_Body += "\\b";
            if (r.Style.Italic)
                m_Body += "\\i";
            if (r.Style.Underline)
                m_Body += "\\ul";
            const double pt = r.Style.Points > 0 ? r.Style.Points : 9;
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

    void WriteTable(const Table& T)
    {
        qsizetype columns = 0;
        for (const TableRow& row : T.Rows)
            columns = std::max(columns, row.Cells.size());
        QList<double> widths;
        double total = 0;
        for (qsizetype c = 0; c < columns; ++c) {
            const double w = c < T.Percent.size() && T.Percent[c] > 0 ? T.Percent[c] : 1;
            widths.append(w);
            total += w;
        }
        QByteArray rowHead = "\\trowd\\trgaph70\\trleft0";
        double x = 0;
        for (qsizetype c = 0; c < columns; ++c) {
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
        m_Body += "\\pard\\plain\n";
    }

    double m_TextWidth;
    QString m_Folder;
    QByteArray m_Body;
    bool m_Started = false;
    QList<QColor> m_Colors;
    QList<StyleRule> m_Rules;
    std::vector<Element> m_Elements;
    Block m_Block;
    bool m_InCell = false;
    Space m_Space = Space::Remove;
    int m_TableDepth = 0, m_Skip = 0;
    std::unique_ptr<Table> m_Table;
};

} // namespace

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
    return u"\r\n<!--part-->\r\n"_s;
}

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
    writer.ReadHead(parts.Head());
    QString html;
    while (parts.Next(html, false))
        if (body.write(writer.Body(html)) < 0)
            return 3;
    const auto tw = [](double points) { return QByteArray::number(qRound(points * 20)); };
    QByteArray rtf = "{\\rtf1\\ansi\\ansicpg1252\\deff0\\uc1{\\fonttbl{\\f0\\fswiss Liberation Sans;}}";
    rtf += writer.ColorTable();
    rtf += "\n\\paperw" + tw(paper.width()) + "\\paperh" + tw(paper.height()) + "\\margl" + tw(text.left()) +
           "\\margr" + tw(paper.width() - text.right()) + "\\margt" + tw(text.top()) + "\\margb" +
           tw(paper.height() - text.bottom()) + (Options.Landscape ? "\\landscape" : "") + "\n";
    QSaveFile file(RTFFile);
    if (!file.open(QIODevice::WriteOnly) || file.write(rtf) < 0 || !body.seek(0))
        return 3;
    while (!body.atEnd())
        if (file.write(body.read(1 << 20)) < 0)
            return 3;
    if (file.write("}\n") < 0 || !file.commit())
        return 3;
    return 0;
}

namespace {

// Lays the parts out one after the other on pages of Body size: a part follows on the page where
// the one before ended, unless it begins with a page break. Calls Page for each page a part
// reaches (with the part's page and where that page is on the part's layout) and NewPage before
// each page after the first; the pages in all.
int LayOutParts(PrintParts& Parts, QPaintDevice* Device, QSizeF Body,
                const std::function<void(QTextDocument&, int PartPage, double Skip)>& Page,
                const std::function<void()>& NewPage)
{
    int pages = 1;
    double y = 0;      // where the next part begins on the current page
    bool used = false; // whether a part has drawn on the current page
    QString html;
    while (Parts.Next(html)) {
        // A part that begins a chapter begins a page; the break is taken here, since left in the
        // part it would lay the part out from its second page.
        static const QString breakTag = u"<div STYLE=\"page-break-before: always\">"_s;
        const qsizetype tag = html.indexOf(breakTag, Parts.HeadSize());
        const bool pageBreak =
            tag >= 0 && QStringView(html).mid(Parts.HeadSize(), tag - Parts.HeadSize()).trimmed().isEmpty();
        if (pageBreak)
            html.replace(tag, breakTag.size(), u"<div>"_s);
        if (pageBreak && used) {
            if (NewPage)
                NewPage();
            ++pages;
            y = 0;
        }
        used = true;
        // The layout is made for the device and the page before the part goes in, and every
        // change to the part is one edit, so the part is laid out once.
        auto doc = std::make_unique<QTextDocument>();
        doc->documentLayout()->setPaintDevice(Device);
        doc->setPageSize(Body);
        static const QUrl roomName(u"tarvik-room"_s);
        if (y > 0) {
            QImage room(1, 1, QImage::Format_ARGB32);
            room.fill(Qt::transparent);
            doc->addResource(QTextDocument::ImageResource, roomName, room);
        }
        QTextCursor edit(doc.get());
        edit.beginEditBlock();
        FillDocument(*doc, html, Parts.Folder());
        html.clear();
        // Blank room at the top of the part's first page stands for what the page holds already.
        if (y > 0) {
            QTextCursor cursor(doc.get());
            cursor.insertBlock(doc->firstBlock().blockFormat(), doc->firstBlock().charFormat());
            cursor.movePosition(QTextCursor::Start);
            cursor.setBlockFormat(QTextBlockFormat());
            QTextImageFormat image;
            image.setName(roomName.toString());
            image.setWidth(1);
            image.setHeight(y);
            cursor.insertImage(image);
        }
        // Parts are drawn over each other on a shared page; none may fill the page.
        QTextFrameFormat root = doc->rootFrame()->frameFormat();
        root.clearBackground();
        doc->rootFrame()->setFrameFormat(root);
        edit.endEditBlock();
        const int count = std::max(1, doc->pageCount());
        for (int i = 0; i < count; ++i) {
            if (i > 0) {
                if (NewPage)
                    NewPage();
                ++pages;
            }
            if (Page)
                Page(*doc, i, i * Body.height());
        }
        const QRectF last = doc->documentLayout()->blockBoundingRect(doc->lastBlock());
        y = std::max(0.0, last.top() - (count - 1) * Body.height());
        if (y >= Body.height() - 1)
            y = Body.height() - 1;
    }
    return pages;
}

} // namespace

void ConvertHTMLFileToPDF(const QString& HTMLFile, const QString& PDFFile, const TReportPageOptions& Options)
{
    QPdfWriter writer(PDFFile);
    // The report command sizes the diagram images at about 109 pixels per millimetre-inch
    // (4.2857 per millimetre); the same resolution makes them fit the page.
    writer.setResolution(109);
    writer.setPageLayout(LayoutOf(Options));
    writer.setCreator(u"Tarvik for Databases"_s);
    QPainter painter;
    if (!painter.begin(&writer))
        throw ECRVError(u"Cannot start PDF file"_s);
    const QRect page = writer.pageLayout().paintRectPixels(writer.resolution());
    const double footer = Options.PageNumbers ? writer.resolution() * 0.3 : 0;
    PrintParts parts;
    if (!parts.Open(HTMLFile)) {
        painter.end();
        throw ECRVError(u"Can't open RTF file."_s);
    }
    const QSizeF body(page.width(), page.height() - footer);
    const auto footerText = [&](int Number, int Pages) {
        QFont f(u"Liberation Sans"_s);
        f.setPointSizeF(8);
        painter.setFont(f);
        painter.drawText(QRectF(0, body.height(), body.width(), footer), Qt::AlignRight | Qt::AlignBottom,
                         QString::number(Number) + u" / "_s + QString::number(Pages));
    };
    const auto drawPart = [&](QPainter& Painter, QTextDocument& Doc, double Skip) {
        Painter.save();
        Painter.translate(0, -Skip);
        Doc.drawContents(&Painter, QRectF(0, Skip, body.width(), body.height()));
        Painter.restore();
    };
    if (!Options.PageNumbers) {
        LayOutParts(
            parts, &writer, body, [&](QTextDocument& Doc, int, double Skip) { drawPart(painter, Doc, Skip); },
            [&] { writer.newPage(); });
    } else {
        // The page numbers name the count, known only at the end: each page is recorded once, to
        // a file, and played onto the PDF when the count is known.
        QTemporaryFile recorded;
        if (!recorded.open()) {
            painter.end();
            throw ECRVError(u"Cannot start PDF file"_s);
        }
        QDataStream out(&recorded);
        QPicture picture;
        QPainter recorder;
        const auto beginPage = [&] {
            picture = QPicture();
            recorder.begin(&picture);
        };
        const auto endPage = [&] {
            recorder.end();
            out << picture;
        };
        beginPage();
        const int pages = LayOutParts(
            parts, &writer, body,
            [&](QTextDocument& Doc, int, double Skip) { drawPart(recorder, Doc, Skip); },
            [&] {
                endPage();
                beginPage();
            });
        endPage();
        if (out.status() != QDataStream::Ok || !recorded.seek(0)) {
            painter.end();
            throw ECRVError(u"Cannot start PDF file"_s);
        }
        QDataStream in(&recorded);
        for (int number = 1; number <= pages; ++number) {
            if (number > 1)
                writer.newPage();
            in >> picture;
            // A picture plays at its own resolution; the pages were drawn at the writer's.
            painter.save();
            painter.scale(double(picture.logicalDpiX()) / writer.logicalDpiX(),
                          double(picture.logicalDpiY()) / writer.logicalDpiY());
            painter.drawPicture(0, 0, picture);
            painter.restore();
            footerText(number, pages);
        }
    }
    if (!painter.end())
        throw ECRVError(u"Cannot start PDF file"_s);
}
