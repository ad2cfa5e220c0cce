#include "reports/zReportConvert.h"

#include "foundation/zErrors.h"

#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QDataStream>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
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

std::unique_ptr<QTextDocument> LoadDocument(const QString& HTML, const QString& Folder)
{
    auto doc = std::make_unique<QTextDocument>();
    FillDocument(*doc, HTML, Folder);
    return doc;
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
    // The next part as a whole HTML document; false after the last.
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
        m_Done = !NextBytes(part) || m_AtEnd;
        HTML = m_Head + QString::fromUtf8(part);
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

class RTFWriter
{
public:
    explicit RTFWriter(double TextWidthTwips) : m_TextWidth(TextWidthTwips) {}

    // The RTF of one part; the colours and page breaks carry on from the parts before.
    QByteArray Body(QTextDocument& Document)
    {
        m_Doc = &Document;
        m_Body.clear();
        WriteFrame(Document.rootFrame(), false);
        m_Doc = nullptr;
        m_Started |= !m_Body.isEmpty();
        return m_Body;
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

    void Image(const QTextImageFormat& Format)
    {
        QVariant resource = m_Doc->resource(QTextDocument::ImageResource, QUrl(Format.name()));
        QImage image = resource.value<QImage>();
        if (image.isNull())
            image = QImage(m_Doc->baseUrl().resolved(QUrl(Format.name())).toLocalFile());
        if (image.isNull())
            return;
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        double w = Format.width() > 0 ? Format.width() : image.width();
        double h = Format.height() > 0 ? Format.height() : image.height();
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

    void Block(const QTextBlock& Block, bool InCell)
    {
        const QTextBlockFormat bf = Block.blockFormat();
        if (!InCell && (bf.pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore) &&
            (m_Started || !m_Body.isEmpty()))
            m_Body += "\\page\n";
        m_Body += InCell ? "\\pard\\intbl\\plain " : "\\pard\\plain ";
        if (bf.alignment() & Qt::AlignHCenter)
            m_Body += "\\qc ";
        else if (bf.alignment() & Qt::AlignRight)
            m_Body += "\\qr ";
        for (auto it = Block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (!fragment.isValid())
                continue;
            const QTextCharFormat cf = fragment.charFormat();
            if (cf.isImageFormat()) {
                Image(cf.toImageFormat());
                continue;
            }
            m_Body += '{';
            if (cf.fontWeight() >= QFont::Bold)
                m_Body += "\\b";
            if (cf.fontItalic())
                m_Body += "\\i";
            if (cf.fontUnderline())
                m_Body += "\\ul";
            const double pt = cf.fontPointSize() > 0 ? cf.fontPointSize() : 9;
            m_Body += "\\fs" + QByteArray::number(qRound(pt * 2));
            if (cf.foreground().style() != Qt::NoBrush)
                m_Body += "\\cf" + QByteArray::number(ColorIndex(cf.foreground().color()));
            m_Body += ' ';
            Text(fragment.text());
            m_Body += '}';
        }
    }

    void Table(QTextTable* Table)
    {
        const int columns = Table->columns();
        const QList<QTextLength> constraints = Table->format().columnWidthConstraints();
        QList<double> widths;
        double total = 0;
        for (int c = 0; c < columns; ++c) {
            double w = 1;
            if (c < constraints.size() && constraints[c].type() == QTextLength::PercentageLength)
                w = std::max(1.0, constraints[c].rawValue());
            widths.append(w);
            total += w;
        }
        for (int r = 0; r < Table->rows(); ++r) {
            m_Body += "\\trowd\\trgaph70\\trleft0";
            double x = 0;
            for (int c = 0; c < columns; ++c) {
                x += widths[c] / total * m_TextWidth;
                m_Body += "\\clbrdrt\\brdrs\\brdrw5\\clbrdrb\\brdrs\\brdrw5\\cellx" + QByteArray::number(qRound(x));
            }
            m_Body += '\n';
            for (int c = 0; c < columns; ++c) {
                const QTextTableCell cell = Table->cellAt(r, c);
                if (cell.row() == r && cell.column() == c) {
                    bool first = true;
                    for (auto it = cell.begin(); !it.atEnd(); ++it) {
                        if (it.currentBlock().isValid()) {
                            if (!first)
                                m_Body += "\\par ";
                            Block(it.currentBlock(), true);
                            first = false;
                        }
                    }
                }
                m_Body += "\\cell\n";
            }
            m_Body += "\\row\n";
        }
        m_Body += "\\pard\\plain\n";
    }

    void WriteFrame(QTextFrame* Frame, bool InCell)
    {
        for (auto it = Frame->begin(); !it.atEnd(); ++it) {
            if (QTextFrame* child = it.currentFrame()) {
                if (auto* table = qobject_cast<QTextTable*>(child))
                    Table(table);
                else
                    WriteFrame(child, InCell);
            } else if (it.currentBlock().isValid()) {
                Block(it.currentBlock(), InCell);
                m_Body += "\\par\n";
            }
        }
    }

    QTextDocument* m_Doc = nullptr;
    double m_TextWidth;
    QByteArray m_Body;
    bool m_Started = false;
    QList<QColor> m_Colors;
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
    RTFWriter writer(text.width() * 20);
    QString html;
    while (parts.Next(html)) {
        std::unique_ptr<QTextDocument> doc = LoadDocument(html, parts.Folder());
        html.clear();
        if (body.write(writer.Body(*doc)) < 0)
            return 3;
    }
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
