#include "reports/zReportConvert.h"

#include "foundation/zErrors.h"

#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>
#include <QUrl>

#include <cmath>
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

std::unique_ptr<QTextDocument> LoadDocument(const QString& HTMLFile, double TextWidth)
{
    QFile file(HTMLFile);
    if (!file.open(QIODevice::ReadOnly))
        return nullptr;
    auto doc = std::make_unique<QTextDocument>();
    doc->setBaseUrl(QUrl::fromLocalFile(QFileInfo(HTMLFile).absolutePath() + u'/'));
    doc->setDocumentMargin(0);
    QFont font(u"Liberation Sans"_s);
    font.setPointSizeF(9);
    doc->setDefaultFont(font);
    doc->setHtml(QString::fromUtf8(file.readAll()));
    if (TextWidth > 0)
        doc->setTextWidth(TextWidth);
    return doc;
}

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
    RTFWriter(QTextDocument& Document, double TextWidthTwips) : m_Doc(Document), m_TextWidth(TextWidthTwips) {}

    QByteArray Body()
    {
        WriteFrame(m_Doc.rootFrame(), false);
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
        QVariant resource = m_Doc.resource(QTextDocument::ImageResource, QUrl(Format.name()));
        QImage image = resource.value<QImage>();
        if (image.isNull())
            image = QImage(m_Doc.baseUrl().resolved(QUrl(Format.name())).toLocalFile());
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
        if (!InCell && (bf.pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore) && !m_Body.isEmpty())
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

    QTextDocument& m_Doc;
    double m_TextWidth;
    QByteArray m_Body;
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

int ConvertHTMLFileToRTF(const QString& HTMLFile, const QString& RTFFile, const TReportPageOptions& Options)
{
    const QPageLayout layout = LayoutOf(Options);
    const QRectF paper = layout.fullRect(QPageLayout::Point);
    const QRectF text = layout.paintRect(QPageLayout::Point);
    std::unique_ptr<QTextDocument> doc = LoadDocument(HTMLFile, text.width());
    if (!doc)
        return 4;
    RTFWriter writer(*doc, text.width() * 20);
    const QByteArray body = writer.Body();
    const auto tw = [](double points) { return QByteArray::number(qRound(points * 20)); };
    QByteArray rtf = "{\\rtf1\\ansi\\ansicpg1252\\deff0\\uc1{\\fonttbl{\\f0\\fswiss Liberation Sans;}}";
    rtf += writer.ColorTable();
    rtf += "\n\\paperw" + tw(paper.width()) + "\\paperh" + tw(paper.height()) + "\\margl" + tw(text.left()) +
           "\\margr" + tw(paper.width() - text.right()) + "\\margt" + tw(text.top()) + "\\margb" +
           tw(paper.height() - text.bottom()) + (Options.Landscape ? "\\landscape" : "") + "\n";
    rtf += body + "}\n";
    QSaveFile file(RTFFile);
    if (!file.open(QIODevice::WriteOnly) || file.write(rtf) < 0 || !file.commit())
        return 3;
    return 0;
}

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
    std::unique_ptr<QTextDocument> doc = LoadDocument(HTMLFile, 0);
    if (!doc) {
        painter.end();
        throw ECRVError(u"Can't open RTF file."_s);
    }
    doc->documentLayout()->setPaintDevice(&writer);
    const QSizeF body(page.width(), page.height() - footer);
    doc->setPageSize(body);
    const int pages = std::max(1, doc->pageCount());
    for (int i = 0; i < pages; ++i) {
        if (i > 0)
            writer.newPage();
        painter.save();
        painter.translate(0, -i * body.height());
        doc->drawContents(&painter, QRectF(0, i * body.height(), body.width(), body.height()));
        painter.restore();
        if (Options.PageNumbers) {
            QFont f(u"Liberation Sans"_s);
            f.setPointSizeF(8);
            painter.setFont(f);
            painter.drawText(QRectF(0, body.height(), body.width(), footer), Qt::AlignRight | Qt::AlignBottom,
                             QString::number(i + 1) + u" / "_s + QString::number(pages));
        }
    }
    if (!painter.end())
        throw ECRVError(u"Cannot start PDF file"_s);
}
