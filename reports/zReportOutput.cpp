/*
 * Turns the finished print document, one HTML file, into the report's RTF or PDF file.
 * WriteOutputFiles picks the format from OUTPUTTYPE; both branches first let FillConversionRecord
 * write the settings into the shared ConversionRecord, then let OptionsOf read page size,
 * orientation and page numbering back out of it. That order matters, since OptionsOf sees only
 * what the last fill left there.
 */
#include "reports/zReportConvert.h"
#include "reports/zReportGenerator.h"

#include "foundation/zErrors.h"
#include "foundation/zStringUtils.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include <cstring>

using namespace Qt::StringLiterals;

// The RTF and PDF step. The record keeps the layout the conversion has always been given; our
// converters read the page options from it.

namespace {
// Offset counts bytes, as in the record's layout, and must be a multiple of 4 below 1068: offset
// 60 is element 15 of the array.
void PutWord(std::array<quint32, 267>& Record, int Offset, quint32 Value)
{
    Record[Offset / 4] = Value;
}
void PutText(std::array<quint32, 267>& Record, int Offset, int Size, const QString& Text)
{
    // One byte per character, the last byte of the field kept zero.
    auto* bytes = reinterpret_cast<unsigned char*>(Record.data());
    const QByteArray latin = Text.toLatin1().left(Size - 1);
    // Clearing the whole field first removes the tail of a longer text from an earlier fill and
    // supplies the closing zero; a 150-byte field holds at most 149 characters.
    std::memset(bytes + Offset, 0, size_t(Size));
    std::memcpy(bytes + Offset, latin.constData(), size_t(latin.size()));
}
} // namespace

void TCRVReportGenerator::FillConversionRecord(const QString& Folder)
{
    const bool rtf = SameText(Settings.GetValue(u"OUTPUTTYPE"_s), u"RTF"_s);
    PutWord(ConversionRecord, 0, 1);
    PutWord(ConversionRecord, 4, 1);
    PutWord(ConversionRecord, 8, 0);
    for (int offset = 12; offset <= 36; offset += 4)
        PutWord(ConversionRecord, offset, 1);
    PutWord(ConversionRecord, 40, 20);
    PutWord(ConversionRecord, 44, 25);
    PutWord(ConversionRecord, 48, 20);
    PutWord(ConversionRecord, 52, 20);
    PutWord(ConversionRecord, 56, 0);
    const QString orientation =
        Settings.GetValue(rtf ? u"DOPTIONSRTFPAGEORIENTATION"_s : u"DOPTIONSPDFPAGEORIENTATION"_s);
    // Only "Landscape" turns the pages; an empty or unknown orientation keeps them upright.
    PutWord(ConversionRecord, 60, SameText(orientation, u"Landscape"_s) ? 1 : 0);
    PutWord(ConversionRecord, 64,
            quint32(ReportPageSizeCode(Settings.GetValue(rtf ? u"DOPTIONSRTFPAGESIZE"_s : u"DOPTIONSPDFPAGESIZE"_s))));
    PutWord(ConversionRecord, 68, 0);
    PutWord(ConversionRecord, 72, 10);
    PutWord(ConversionRecord, 76, 0);
    PutWord(ConversionRecord, 80, 1033);
    PutWord(ConversionRecord, 84, 0);
    PutWord(ConversionRecord, 88, 0);
    PutWord(ConversionRecord, 92, 1);
    PutWord(ConversionRecord, 96, rtf ? 1 : 0);
    // RTF gets 0 here; PDF gets 1 unless the setting is "Disable", so an empty setting numbers the
    // pages.
    PutWord(ConversionRecord, 100,
            rtf ? 0 : (SameText(Settings.GetValue(u"DOPTIONSPDFPAGENUMBERING"_s), u"Disable"_s) ? 0 : 1));
    PutText(ConversionRecord, 104, 150, DocumentEntries.GetValue(u"Title"_s));
    PutText(ConversionRecord, 254, 150, QString());
    QString folder = Folder;
    if (!folder.endsWith(u'/') && !folder.endsWith(u'\\'))
        folder += u'/';
    PutText(ConversionRecord, 404, 652, folder);
    PutWord(ConversionRecord, 1056, 5);
    PutWord(ConversionRecord, 1060, 2);
    PutWord(ConversionRecord, 1064, 1);
}

namespace {
TReportPageOptions OptionsOf(const std::array<quint32, 267>& Record)
{
    // The page size code is the index into this table, so its order must agree with
    // ReportPageSizeCode: 0 is A4, 4 is Letter.
    static const QPageSize::PageSizeId sizes[] = {QPageSize::A4,     QPageSize::A3,    QPageSize::A5,
                                                  QPageSize::B5,     QPageSize::Letter, QPageSize::Legal,
                                                  QPageSize::Executive, QPageSize::EnvelopeMonarch};
    TReportPageOptions options;
    const quint32 size = Record[64 / 4];
    // Codes past the table fall back to A4. A negative code would be a huge unsigned number in the
    // record and ends here too.
    options.PageSize = size < std::size(sizes) ? sizes[size] : QPageSize::A4;
    options.Landscape = Record[60 / 4] != 0;
    options.PageNumbers = Record[100 / 4] != 0;
    return options;
}
} // namespace

void TCRVReportGenerator::ConvertHTMLToRTF()
{
    const QString html = PrintDocumentFileName();
    FillConversionRecord(QFileInfo(html).absolutePath());
    const bool rtf = SameText(Settings.GetValue(u"OUTPUTTYPE"_s), u"RTF"_s);
    const QString output = OutputBase + (rtf ? u".doc"_s : u".rtf"_s);
    // Code 0 is success; the other codes become exceptions, and an unknown code gets the same text
    // as 3.
    switch (ConvertHTMLFileToRTF(html, output, OptionsOf(ConversionRecord))) {
    case 0: return;
    case 2: throw ECRVError(u"Not enough memory to convert html to rtf."_s);
    case 3: throw ECRVError(u"Can't create RTF file."_s);
    case 4: throw ECRVError(u"Can't open RTF file."_s);
    default: throw ECRVError(u"Can't create RTF file."_s);
    }
}

void TCRVReportGenerator::WriteOutputFiles()
{
    Progress(u"Generating "_s + Settings.GetValue(u"OUTPUTTYPE"_s) + u" file."_s);
    ProcessEvents();
    const QString html = PrintDocumentFileName();
    // Without a print document there is nothing to convert: the method ends with neither an error
    // nor an output file.
    if (!QFileInfo::exists(html))
        return;
    if (SameText(Settings.GetValue(u"OUTPUTTYPE"_s), u"RTF"_s)) {
        ConvertHTMLToRTF();
        return;
    }
    // The PDF is laid out from the print document itself; no RTF file is needed between.
    FillConversionRecord(QFileInfo(html).absolutePath());
    ConvertHTMLFileToPDF(html, OutputBase + u".pdf"_s, OptionsOf(ConversionRecord));
}
