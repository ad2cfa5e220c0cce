#include "reports/zReportTemplate.h"

#include "reports/zReportGenerator.h"

#include "foundation/zErrors.h"
#include "foundation/zStringUtils.h"
#include "foundation/zXMLUtils.h"

using namespace Qt::StringLiterals;

namespace {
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
    QString text = u"<?xml version=\"1.0\" encoding=\"iso-8859-1\"?><DBREPORTTEMPLATE>"_s;
    text += MakeXMLElement(u"REPORTTEMPLATEFILEFORMATVERSION"_s, u"10"_s);
    text += SettingsBlock(Generator.Settings);
    QString title;
    for (int i = 0; i < Generator.DocumentEntries.Count(); ++i)
        title += MakeXMLElement(Generator.DocumentEntries.Names()[i], Generator.DocumentEntries.Values()[i]);
    text += MakeXMLBlock(u"TITLEPAGESETTINGS"_s, title);
    text += MakeXMLBlock(u"REPORTLISTS"_s, Generator.ReportLists.WriteXML());
    text += MakeXMLElement(u"OnlyObjectsInActiveDiagram"_s, QString::number(Choices.ObjectsMode));
    text += MakeXMLElement(u"IgnoreIndexesOnKeys"_s, Choices.IgnoreIndexesOnKeys ? u"1"_s : u"0"_s);
    text += MakeXMLElement(u"UsePhysicalLabel"_s, Choices.UsePhysicalLabel ? u"1"_s : u"0"_s);
    return text + u"</DBREPORTTEMPLATE>"_s;
}

void ReadReportTemplate(TCRVReportGenerator& Generator, const QString& Text, TReportTemplateChoices& Choices)
{
    const auto content = [&](const QString& Tag, QString& Value) {
        int position = 0;
        Value.clear();
        return TryReadXMLElement(Tag, position, Text, Value);
    };
    TReportTemplateChoices read;
    QString value;
    read.ObjectsMode = 1;
    if (content(u"ONLYOBJECTSINACTIVEDIAGRAM"_s, value)) {
        bool ok = false;
        read.ObjectsMode = DecodeXMLText(value).trimmed().toInt(&ok);
        if (!ok)
            throw ECRVError(u"'"_s + DecodeXMLText(value) + u"' is not a valid integer value"_s);
    }
    read.IgnoreIndexesOnKeys = content(u"IGNOREINDEXESONKEYS"_s, value) && ZeroOneToBool(DecodeXMLText(value));
    read.UsePhysicalLabel = content(u"USEPHYSICALLABEL"_s, value) && ZeroOneToBool(DecodeXMLText(value));
    if (content(u"DOCUMENTSETTINGS"_s, value))
        Generator.Settings.ReadFromXML(value);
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
