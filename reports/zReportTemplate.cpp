/*
 * Converts a report's settings to the XML text of a template and back. Reading goes from bytes to
 * text in ReadReportTemplateFile, then through ReadReportTemplate, which parses the text once to
 * prove it well-formed and afterwards picks out each element by its tag. Values that can be
 * refused are held in local variables first, and the generator is changed only after those checks.
 */
#include "reports/zReportTemplate.h"

#include "reports/zReportGenerator.h"

#include "foundation/zErrors.h"
#include "foundation/zStringUtils.h"
#include "foundation/zXMLUtils.h"

#include <QDir>
#include <QFile>
#include <QStringDecoder>
#include <QXmlStreamReader>

using namespace Qt::StringLiterals;

namespace {
// The name of a setting becomes its element name, so it must be a valid XML name.
QString SettingsBlock(const TCRVSettingsList& Settings)
{
    QString content;
    for (int i = 0; i < Settings.Count(); ++i)
        content += MakeXMLElement(Settings.Names()[i], Settings.Values()[i]);
    return MakeXMLBlock(u"DOCUMENTSETTINGS"_s, content);
}
} // namespace

QString WriteReportTemplate(const TCRVReportGenerator& Generator, const TReportTemplateChoices& Choices)
{
    QString text = u"<?xml version=\"1.0\" encoding=\"utf-8\"?><DBREPORTTEMPLATE>"_s;
    text += MakeXMLElement(u"REPORTTEMPLATEFILEFORMATVERSION"_s, u"10"_s);
    text += SettingsBlock(Generator.Settings);
    QString title;
    for (int i = 0; i < Generator.DocumentEntries.Count(); ++i)
        title += MakeXMLElement(Generator.DocumentEntries.Names()[i], Generator.DocumentEntries.Values()[i]);
    text += MakeXMLBlock(u"TITLEPAGESETTINGS"_s, title);
    text += MakeXMLBlock(u"REPORTLISTS"_s, Generator.ReportLists.WriteXML());
    // The reader asks for these three tags in upper case, so the round trip relies on a tag lookup
    // that ignores case.
    text += MakeXMLElement(u"OnlyObjectsInActiveDiagram"_s, QString::number(Choices.ObjectsMode));
    text += MakeXMLElement(u"IgnoreIndexesOnKeys"_s, Choices.IgnoreIndexesOnKeys ? u"1"_s : u"0"_s);
    text += MakeXMLElement(u"UsePhysicalLabel"_s, Choices.UsePhysicalLabel ? u"1"_s : u"0"_s);
    return text + u"</DBREPORTTEMPLATE>"_s;
}

void ReadReportTemplate(TCRVReportGenerator& Generator, const QString& Text, TReportTemplateChoices& Choices,
                        const QString& Name)
{
    const QString source = u"The report template \""_s + Name + u'"';
    // This pass only looks for errors and keeps nothing; atEnd also turns true on an error, so the
    // loop ends. Well-formed text with another root, such as <OTHER></OTHER>, is refused by the
    // end tag test.
    QXmlStreamReader xml(Text);
    while (!xml.atEnd())
        xml.readNext();
    if (xml.hasError() || !Text.contains(u"</DBREPORTTEMPLATE>"_s, Qt::CaseInsensitive))
        throw ECRVError(source + u" is damaged or incomplete and was not applied: "_s +
                        (xml.hasError() ? xml.errorString() : u"it has no end"_s) + u" (line "_s +
                        QString::number(xml.lineNumber()) + u")."_s);
    // Each search starts at the beginning, so the order of elements does not matter; clearing
    // Value keeps the previous element's content from being reused.
    const auto content = [&](const QString& Tag, QString& Value) {
        int position = 0;
        Value.clear();
        return TryReadXMLElement(Tag, position, Text, Value);
    };
    TReportTemplateChoices read;
    QString value;
    // A template without this element means 1, although the struct itself starts at 0.
    read.ObjectsMode = 1;
    if (content(u"ONLYOBJECTSINACTIVEDIAGRAM"_s, value)) {
        bool ok = false;
        read.ObjectsMode = DecodeXMLText(value).trimmed().toInt(&ok);
        if (!ok)
            throw ECRVError(source + u": '"_s + DecodeXMLText(value) + u"' is not a valid integer value"_s);
    }
    read.IgnoreIndexesOnKeys = content(u"IGNOREINDEXESONKEYS"_s, value) && ZeroOneToBool(DecodeXMLText(value));
    read.UsePhysicalLabel = content(u"USEPHYSICALLABEL"_s, value) && ZeroOneToBool(DecodeXMLText(value));
    // A separate list lets CheckPageFileNames refuse the names before the first SetValue below
    // changes the generator.
    TCRVSettingsList settings;
    if (content(u"DOCUMENTSETTINGS"_s, value))
        settings.ReadFromXML(value);
    TCRVReportGenerator::CheckPageFileNames(settings, source);
    for (int i = 0; i < settings.Count(); ++i)
        Generator.Settings.SetValue(settings.Names()[i], settings.Values()[i]);
    if (content(u"TITLEPAGESETTINGS"_s, value)) {
        TCRVSettingsList& entries = Generator.DocumentEntries;
        entries.ReadFromXML(value);
        // Element names come back upper-cased; the title page shows these names as labels.
        for (const QString& name : {u"Title"_s, u"Description"_s, u"Author"_s, u"Copyright"_s, u"Database"_s,
                                    u"DatabaseType"_s, u"Date"_s})
            if (const int i = entries.IndexOfName(name); i >= 0)
                entries.SetName(i, name);
    }
    if (content(u"REPORTLISTS"_s, value))
        Generator.ReportLists.ReadXML(value);
    Choices = read;
}

void ReadReportTemplateFile(TCRVReportGenerator& Generator, const QString& FileName,
                            TReportTemplateChoices& Choices)
{
    QFile file(FileName);
    if (!file.open(QIODevice::ReadOnly))
        throw ECRVError(u"Unable to read "_s + QDir::toNativeSeparators(FileName));
    const QByteArray bytes = file.readAll();
    // Stateless makes a character cut off at the end of the file count as an error instead of
    // waiting for more bytes.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // decode does its work when the result is converted to QString, so hasError has a meaning only
    // after this line.
    QString text = utf8.decode(bytes);
    // Earlier versions wrote UTF-8 under a Latin-1 declaration, so Latin-1 is only the fallback.
    if (utf8.hasError()) {
        // Without "?>" indexOf gives -1, head is empty and the file is refused.
        const QByteArray head = bytes.left(bytes.indexOf("?>") + 1).toLower();
        if (!head.contains("iso-8859-1") && !head.contains("latin1"))
            throw ECRVError(u"The report template \""_s + QDir::toNativeSeparators(FileName) +
                            u"\" is damaged or incomplete and was not applied: it is not UTF-8 text."_s);
        text = QString::fromLatin1(bytes);
    }
    ReadReportTemplate(Generator, text, Choices, QDir::toNativeSeparators(FileName));
}
