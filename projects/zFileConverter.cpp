/*
 * Converts a project file of an older format into the current one and hands back the path of a new
 * scratch file. Convert makes the backup, turns format 20 into an intermediate XML file first, and
 * then has ConvertVersions rewrite the file one VERSION element at a time. ConvertVersionXML loads
 * the model into a temporary dictionary, where FixLoadedObject patches objects from their source
 * elements, and rebuilds diagrams, settings and version info as text. The project's format number
 * picks the steps, with 40 and 60 as the main limits. BackupFileName must be set before Convert
 * runs.
 */
#include "projects/zFileConverter.h"

#include "foundation/zErrors.h"
#include "foundation/zFileUtils.h"
#include "foundation/zMiscUtils.h"
#include "foundation/zStringUtils.h"
#include "foundation/zXMLUtils.h"
#include "model/zAttribute.h"
#include "model/zCodeObjects.h"
#include "model/zConstraint.h"
#include "model/zDataDictionary.h"
#include "model/zDomain.h"
#include "model/zEntity.h"
#include "model/zRelationship.h"
#include "projects/zOldFormat.h"
#include "projects/zProject.h"
#include "projects/zVersions.h"

#include <QFile>

using namespace Qt::StringLiterals;

namespace {

// The still escaped content of the first element of Tag; empty when there is none.
QString Content(const QString& Tag, const QString& XML)
{
    int position = 0;
    QString content;
    ExtractXMLElement(Tag, position, XML, content, QString());
    return content;
}

// For plain texts. Nested markup that is searched again or written back goes through Content
// instead, since decoding it would turn escaped characters into markup.
QString Value(const QString& Tag, const QString& XML)
{
    return DecodeXMLText(Content(Tag, XML));
}

// Tells a missing element from an empty one, which Value cannot do. Only the bare opening tag
// counts, in any case of letters.
bool Has(const QString& Tag, const QString& XML)
{
    return XML.contains(u'<' + Tag + u'>', Qt::CaseInsensitive);
}

// Every element of Tag in text order, still escaped.
QStringList AllContents(const QString& Tag, const QString& XML)
{
    QStringList result;
    int position = 0;
    // The extraction moves position past the element it found; an unmoved position means there are
    // no more. The content cannot serve as the test, because an element may be empty.
    for (;;) {
        const int before = position;
        QString content;
        ExtractXMLElement(Tag, position, XML, content, QString());
        if (position == before)
            break;
        result << content;
    }
    return result;
}

bool Flag(const QString& Tag, const QString& XML)
{
    return ZeroOneToBool(Value(Tag, XML).trimmed());
}

// Model element and diagram-control element of each object kind that older files kept apart.
const char* const kControlPairs[][2] = {
    {"ENT", "ENTC"},     {"TEXTAR", "TEXTC"},       {"SUBCAT", "SUBCATC"},
    {"REL", "RELC"},     {"GROUPBOX", "GROUPBOXC"}, {"SUBCATEGORYCONNECTION", "SUBCATEGORYCONNECTOR"},
    {"STAMP", "STAMPC"}, {"VIEW", "VIEWC"},
};

// The old element name comes first, the name in the current settings second.
const char* const kScriptElements[][2] = {
    {"BeginDatabaseScript", "BEGINDATABASESCRIPT"},
    {"EndDatabaseScript", "ENDDATABASESCRIPT"},
    {"BeginDropDatabaseScript", "BEGINDROPDATABASESCRIPT"},
    {"EndDropDatabaseScript", "ENDDROPDATABASESCRIPT"},
    {"BeginAlterDatabaseScript", "BEGINALTERDATABASESCRIPT"},
    {"EndAlterDatabaseScript", "ENDALTERDATABASESCRIPT"},
};

// These names are the same in old and current files; only the block around them changes, from
// DDSETTINGS to NAMETEMPLATES.
const char* const kNameTemplateElements[] = {
    "PKCONNAMETEMPLATE",      "FKCONNAMETEMPLATE", "CCONNAMETEMPLATE",  "NOTNULLCONNAMETEMPLATE",
    "DEFAULTCONNAMETEMPLATE", "TUCONNAMETEMPLATE", "TCCONNAMETEMPLATE", "RELNAMETEMPLATE",
    "INDEXNAMETEMPLATE",      "DEFAULTSCHEMANAME",
};

// The project header the oldest format writes into the VERSION, and its current setting names.
const char* const kOldHeaderElements[][2] = {
    {"PROJECTNAME", "PROJECTNAME"}, {"PROJECTDESCRIPTION", "PROJECTDESCRIPTION"},
    {"PROJECTAUTHOR", "AUTHOR"},    {"PROJECTCOPYRIGHT", "COPYRIGHT"},
    {"MODIFIED", "MODIFIED"},
};

QString ReplaceIgnoringCase(QString Text, const QString& From, const QString& To)
{
    return Text.replace(From, To, Qt::CaseInsensitive);
}

// An object without a NOTE keeps the comment it was loaded with, while an empty NOTE clears it.
void CopyNoteToDescription(TCRVNamedObject* Object, const QString& ElementXML)
{
    auto* item = dynamic_cast<TCRVDatabaseObject*>(Object);
    if (item && Has(u"NOTE"_s, ElementXML))
        item->Comment = Value(u"NOTE"_s, ElementXML);
}

// The child of List whose ID the element names; null when none.
TCRVNamedObject* ChildWithID(const TCRVDatabaseObjectsList& List, const QString& ElementXML)
{
    // A missing or unreadable ID leaves ok false, so the loop does not start. Without that test it
    // would read as 0 and could match a child whose ID is 0.
    bool ok = false;
    const int id = Value(u"ID"_s, ElementXML).trimmed().toInt(&ok);
    for (int i = 0; ok && i < List.Count(); ++i)
        if (List.GetItem(i)->ID() == id)
            return List.GetItem(i);
    return nullptr;
}

// The file's last text is the closing tag of its root element.
bool EndsWithRootClose(const QString& FileName)
{
    QFile file(FileName);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // Only the last 64 bytes are read, or the whole file if it is shorter. Trimming lets line
    // breaks follow the closing tag. A file that cannot be opened counts as not closed.
    const qint64 tail = std::min<qint64>(file.size(), 64);
    file.seek(file.size() - tail);
    return file.read(tail).trimmed().endsWith("</tarvik>");
}

// A scratch file of the conversion; the temporary folder is shared, so it is made for this
// conversion alone. The message names the user's file.
QString NewScratchFile(const QString& ProjectFile)
{
    QString why;
    // The file exists from here on, and whoever receives the name has to remove it. An empty name
    // means that none could be made.
    const QString name = CreateUniqueFile(GetTempFolder(), u"tvkconvert"_s, u".dcf"_s, &why);
    if (name.isEmpty())
        throw ECRVError(
            u"The project file \"%1\" cannot be converted: the temporary folder \"%2\" takes no new "
            "file. %3"_s.arg(ProjectFile, GetTempFolder(), why));
    return name;
}

} // namespace

// Event runs from 0 to 5: even numbers are BEFORE, odd ones AFTER, and each pair stands for
// INSERT, UPDATE, DELETE in turn. Event 3 on "oracle8" gives a CREATE OR REPLACE TRIGGER line
// followed by "AFTER UPDATE ON %quotedqualifiedtablename%". The placeholders stay in the text.
QString OldTriggerHeader(const QString& DBID, int Event)
{
    if (Event < 0 || Event > 5)
        return QString();
    const QString id = DBID.toLower();
    const bool before = Event % 2 == 0;
    const QString verb = Event < 2 ? u"INSERT"_s : Event < 4 ? u"UPDATE"_s : u"DELETE"_s;
    const QString timing = before ? u"BEFORE"_s : u"AFTER"_s;
    // Compares exactly with the lowered identifier, so the candidates must be written in lower
    // case.
    const auto in = [&id](std::initializer_list<const char*> Ids) {
        for (const char* candidate : Ids)
            if (id == QLatin1String(candidate))
                return true;
        return false;
    };
    QStringList lines;
    // This group writes FOR where the others write a form of BEFORE.
    if (in({"mssqlserver2000", "mssqlserver6", "mssqlserver7", "sybanywhere", "sybase11", "sybase12"}))
        lines << u"CREATE TRIGGER %triggername%"_s << u"ON %quotedqualifiedtablename%"_s
              << (before ? u"FOR"_s : u"AFTER"_s) + u' ' + verb + u" AS"_s;
    else if (in({"oracle7", "oracle8", "oracle9"}))
        lines << u"CREATE OR REPLACE TRIGGER %triggername%"_s
              << timing + u' ' + verb + u" ON %quotedqualifiedtablename%"_s;
    else if (in({"interbase4", "interbase5", "interbase6", "interbase7"}))
        lines << u"CREATE TRIGGER %triggername% FOR %quotedqualifiedtablename%"_s
              << timing + u' ' + verb + u" AS BEGIN"_s;
    else if (in({"firebird15"}))
        lines << u"CREATE TRIGGER %triggername% FOR %quotedqualifiedtablename%"_s
              << timing + u' ' + verb + u" AS"_s;
    else if (in({"db2udb7", "db2udb8"}))
        lines << u"CREATE TRIGGER %triggername%"_s
              << (before ? u"NO CASCADE BEFORE"_s : u"AFTER"_s) + u' ' + verb +
                     u" ON %quotedqualifiedtablename%"_s;
    else if (in({"informix7", "informix8", "informix9"}))
        lines << u"CREATE OR REPLACE TRIGGER %triggername%"_s
              << timing + u' ' + verb + u" ON %quotedqualifiedtablename%"_s << u"FOR EACH ROW"_s;
    else if (in({"maxdb"}))
        lines << u"CREATE TRIGGER %triggername% FOR %quotedqualifiedtablename%"_s << timing + u' ' + verb;
    else if (in({"pervasive8", "pervasive2000i", "postgresql7"}))
        lines << u"CREATE TRIGGER %triggername%"_s
              << timing + u' ' + verb + u" ON %quotedqualifiedtablename%"_s;
    // An identifier in none of the groups leaves the list empty, and the caller takes the empty
    // text as "no header known".
    return lines.join(CRLF);
}

// The project's handler is only copied, so a caller can set another one on the converter before
// Convert. A null project gets through here and through GetFormatNumber; the conversion itself
// needs a project.
TCRVFileConverter::TCRVFileConverter(TCRVProject* AProject) : Project(AProject)
{
    if (Project)
        OnSelectTargetDBMS = Project->OnSelectTargetDBMS;
}

// A version text that is not a number gives 0, which the later comparisons treat like the formats
// below 40.
int TCRVFileConverter::GetFormatNumber() const
{
    return Project ? Project->FileFormatVersion.toInt() : 0;
}

void TCRVFileConverter::MakeBackup()
{
    CopyFileWithPrompt(Project->FileName(), BackupFileName, false);
}

// Only for format 20. It runs after the backup and before any scratch file exists, so giving up
// here leaves nothing to remove. A missing handler ends the conversion just as an empty choice
// does.
QString TCRVFileConverter::ReadOldFormat()
{
    QString target;
    if (OnSelectTargetDBMS)
        OnSelectTargetDBMS(Project, target);
    if (target.isEmpty())
        throw ECRVError(u"Conversion aborted by user."_s);
    TCRVOldFormat reader(Project->FileName());
    reader.TargetDBMS = target;
    // With no one to ask, each question counts as answered with yes, so a run without windows does
    // not stop here.
    reader.OnQuestion = [](const QString& Question) {
        return AskYesNoHandler ? AskYesNoHandler(Question) : true;
    };
    QString xml;
    reader.Convert(xml);
    // A file that is cut short or holds archived versions gives a message, not an error: the
    // conversion goes on with what was read.
    if (reader.CutShort && Project->OnConversionMessage)
        Project->OnConversionMessage(Project, CutShortMessage());
    if (reader.LaterVersions > 0 && Project->OnConversionMessage)
        Project->OnConversionMessage(
            Project, u"The file holds %1 archived version(s) of the model in the old format, which cannot be "
                     "converted: only the current model was converted. The backup copy \"%2\" keeps them."_s
                         .arg(reader.LaterVersions)
                         .arg(BackupFileName));
    return xml;
}

QString TCRVFileConverter::CutShortMessage() const
{
    return u"The file \"%1\" is cut short: it ends before the end of its model. Only what it holds up to "
           "there was converted; the backup copy \"%2\" keeps the file as it was."_s.arg(Project->FileName(),
                                                                                         BackupFileName);
}

// The caller takes over the returned scratch file. The format number stays 20 after the first
// stage, so the intermediate XML also receives the patches for formats below 40 and below 60.
QString TCRVFileConverter::Convert()
{
    QString source = Project->FileName();
    MakeBackup();
    QString xml = GetFormatNumber() == 20 ? ReadOldFormat() : QString();
    QString intermediate;
    QString destination;
    try {
        if (GetFormatNumber() == 20) {
            intermediate = NewScratchFile(Project->FileName());
            SaveStringToFile(xml + CRLF, intermediate);
            // The text is on disk now; dropping it here frees its memory before the versions are
            // converted.
            xml = QString();
            source = intermediate;
        }
        destination = NewScratchFile(Project->FileName());
        ConvertVersions(source, destination);
    } catch (...) {
        // An empty name means the file was not made yet. Both scratch files go before the error is
        // passed on, since nobody else learns their names.
        if (!destination.isEmpty())
            QFile::remove(destination);
        if (!intermediate.isEmpty())
            QFile::remove(intermediate);
        throw;
    }
    // The intermediate file has served its purpose; only the destination outlives the call.
    if (!intermediate.isEmpty())
        QFile::remove(intermediate);
    return destination;
}

// Each version is appended as soon as it is converted, so the results are not gathered in memory.
// DestinationFile must be empty at the start, because the text is only ever added at its end.
void TCRVFileConverter::ConvertVersions(const QString& SourceFile, const QString& DestinationFile)
{
    bool any = false;
    ForEachVersionElement(SourceFile, [&](const QString& Element) {
        AppendTextToFile(DestinationFile, ConvertVersionXML(Element));
        any = true;
        return true;
    });
    // Messages name the user's file, never the scratch files of the conversion.
    if (!any)
        throw ECRVError(
            u"The project file \"%1\" is damaged: it holds no complete model."_s.arg(Project->FileName()));
    // The opening checks the converted file as a whole project file.
    AppendTextToFile(DestinationFile, CRLF + u"</tarvik>"_s);
    // Only the user's own file is tested. For format 20 the source is the intermediate file, and
    // ReadOldFormat has already reported a cut there.
    if (SourceFile == Project->FileName() && !EndsWithRootClose(SourceFile) && Project->OnConversionMessage)
        Project->OnConversionMessage(Project, CutShortMessage());
}

// Takes one VERSION element and returns it in the current layout. The identifier of the target is
// stored in m_VersionDBID before the model is loaded, because FixLoadedObject reads it during the
// load to choose trigger headers.
QString TCRVFileConverter::ConvertVersionXML(const QString& VersionXML)
{
    const int format = GetFormatNumber();
    // Once per version: every entity of the oldest format asks for it.
    m_VersionDBID = format < 40 ? Value(u"DBID"_s, VersionXML).trimmed() : QString();

    // 1. The model, patched object by object while it loads.
    QString dbid;
    QString dataDict;
    {
        // Loading and writing out again is what brings the model into the current form. The
        // handler sees each loaded object together with its source element, so it can still fetch
        // what the old format kept elsewhere.
        TCRVDataDictionary scratch;
        scratch.OnObjectLoaded = [this](TCRVObject* Sender, TCRVNamedObject* Object, const QString& Element) {
            FixLoadedObject(Sender, Object, Element);
        };
        ReadDataDictionarySection(&scratch, VersionXML);
        dbid = scratch.GetDBID();
        dataDict = scratch.GetXML();
        // The XML is already taken, so no patching is wanted while the dictionary is emptied.
        scratch.OnObjectLoaded = nullptr;
        scratch.Clear();
    }

    // 2. Diagrams.
    QString diagrams = Content(u"DIAGRAMS"_s, VersionXML);
    // From format 40 on the diagrams are in place and only the spelling of one tag changes. Older
    // files whose DIAGRAMS already holds ENTC elements are left as they are; for the rest the
    // controls are gathered from the whole version.
    if (format >= 40) {
        diagrams = ReplaceIgnoringCase(diagrams, u"DisplayPreferences"_s, u"DISPLAYPREFERENCES"_s);
    } else if (!diagrams.contains(u"<ENTC>"_s)) {
        // The first ENTC decides for all kinds. If it has an ID of its own, the controls can be
        // copied as they stand; if not, each control sits inside its model element and has to be
        // given that element's ID.
        const bool controlsNameObjects = !Value(u"ID"_s, Content(u"ENTC"_s, VersionXML)).trimmed().isEmpty();
        for (const auto& pair : kControlPairs) {
            const QString modelTag = QLatin1String(pair[0]);
            const QString controlTag = QLatin1String(pair[1]);
            if (controlsNameObjects) {
                for (const QString& control : AllContents(controlTag, VersionXML))
                    diagrams += MakeXMLBlock(controlTag, control);
                continue;
            }
            // An ENT with ID 7 that holds two ENTC elements adds two controls to the diagrams,
            // each beginning with ID 7. Without it the link to the object would be lost once the
            // control leaves its element.
            for (const QString& element : AllContents(modelTag, VersionXML)) {
                const QString id = Content(u"ID"_s, element);
                for (const QString& control : AllContents(controlTag, element))
                    diagrams += MakeXMLBlock(controlTag, u"<ID>"_s + id + u"</ID>"_s + control);
            }
        }
    }
    diagrams = MakeXMLBlock(u"DIAGRAMS"_s, diagrams);

    // 3. Project settings.
    QString settings = Content(format >= 40 ? u"PROJECTSETTINGS"_s : u"PROJECTPROPERTIES"_s, VersionXML);
    // Older files keep their settings in one flat list, which is split here into COMMONSETTINGS
    // and NAMETEMPLATES. Settings from format 60 on pass through unchanged.
    if (format < 60) {
        QString common = ReplaceIgnoringCase(settings, u"DefTableOptions"_s, u"DEFTABLEOPTIONS"_s);
        common = ReplaceIgnoringCase(common, u"DefIndexOptions"_s, u"DEFINDEXOPTIONS"_s);
        // The oldest format keeps the project's header in the VERSION itself; without it the
        // converted project would lose its name, author and copyright.
        if (format < 40)
            for (const auto& header : kOldHeaderElements)
                if (!Has(QLatin1String(header[1]), common) && Has(QLatin1String(header[0]), VersionXML))
                    common +=
                        MakeXMLElement(QLatin1String(header[1]), Value(QLatin1String(header[0]), VersionXML));
        // The scripts come from the VERSION, not from the settings block, and are passed on
        // without a test for their presence, unlike the templates below.
        for (const auto& script : kScriptElements)
            common += MakeXMLElement(QLatin1String(script[1]), Value(QLatin1String(script[0]), VersionXML));
        // Only the templates the file holds: a missing one keeps the program's default.
        const QString ddSettings = Content(u"DDSETTINGS"_s, VersionXML);
        QString templates;
        for (const char* name : kNameTemplateElements)
            if (Has(QLatin1String(name), ddSettings))
                templates += MakeXMLElement(QLatin1String(name), Value(QLatin1String(name), ddSettings));
        settings = MakeXMLBlock(u"COMMONSETTINGS"_s, common) + MakeXMLBlock(u"NAMETEMPLATES"_s, templates);
    }
    settings = MakeXMLBlock(u"PROJECTSETTINGS"_s, settings);

    // 4. Version info.
    QString versionInfo;
    // The target's identifier comes from the loaded dictionary and is added behind the existing
    // version info.
    if (format >= 40) {
        versionInfo = MakeXMLBlock(u"VERSIONINFO"_s, Content(u"VERSIONINFO"_s, VersionXML) +
                                                         MakeXMLElement(u"VERSIONDBID"_s, dbid));
    } else {
        const QString number = Value(u"VERSIONNUMBER"_s, VersionXML).trimmed();
        // A version without a number gets no version info at all. With number 3 it is labelled
        // "Archived version 3".
        if (!number.isEmpty()) {
            TCRVVersionInfo info(nullptr);
            info.VersionNumber = number;
            const QString date = Value(u"VERSIONDATE"_s, VersionXML).trimmed();
            if (!date.isEmpty()) {
                try {
                    info.Date = ParseDateTimeText(date);
                } catch (const ECRVError&) {
                    // A date the old program wrote in another form: the version keeps no date.
                }
            }
            info.Comments = Value(u"VERSIONCOMMENTS"_s, VersionXML);
            info.Label = u"Archived version "_s + number;
            info.VersionType = 0;
            info.DBID = dbid;
            versionInfo = info.GetXML();
        }
    }

    // 5. The parts in the current order.
    return MakeXMLBlock(u"VERSION"_s, versionInfo + settings + dataDict + diagrams);
}

// Called for the objects of the scratch dictionary as they load. Formats below 40 first get
// patches by object type, then every format below 60 has its notes copied; a file of format 50
// takes only the second step. ElementXML is the old element, still escaped.
void TCRVFileConverter::FixLoadedObject(TCRVObject*, TCRVNamedObject* Object, const QString& ElementXML)
{
    const int format = GetFormatNumber();
    if (format < 40) {
        if (auto* domain = FastDynamicCast<TCRVDomain>(Object)) {
            if (domain->CheckConstraint)
                domain->CheckConstraint->Value = Value(u"CCON"_s, ElementXML);
            if (domain->DefaultConstraint)
                domain->DefaultConstraint->Value = Value(u"DEFVAL"_s, ElementXML);
        } else if (auto* relationship = FastDynamicCast<TCRVRelationship>(Object)) {
            // The old file has a flag for names the user chose. Only then is the stored name taken
            // over; otherwise the template replaces it, so that the name follows the objects it is
            // built from.
            relationship->SetNameTemplate(Flag(u"USERDEFRELNAME"_s, ElementXML) ? Value(u"NAME"_s, ElementXML)
                                                                                : u"%parent%_%child%"_s);
            if (relationship->FKConstraint)
                relationship->FKConstraint->SetNameTemplate(Flag(u"USERDEFFKCONNAME"_s, ElementXML)
                                                                ? Value(u"FKCONNAME"_s, ElementXML)
                                                                : u"%relname%"_s);
            // The pairs are numbered from 1 in list order, so three pairs get 1, 2 and 3. The
            // list's last ID is worked out again only after that, as it depends on these numbers.
            for (int i = 0; i < relationship->PairCount(); ++i)
                relationship->GetPair(i)->SetID(i + 1);
            relationship->Pairs->RecalcLastID();
        } else if (auto* entity = FastDynamicCast<TCRVEntity>(Object)) {
            for (const QString& element : AllContents(u"TABLECHECKCONSTRAINT"_s, ElementXML)) {
                TCRVConstraint* check = entity->AddConstraintOfType(ctCheck, clTable);
                // Reading the element can change the kind and level given on creation, so both are
                // set again afterwards.
                check->ReadXML(element);
                // The old element names neither kind nor level.
                check->ConstraintType = ctCheck;
                check->ConstraintLevel = clTable;
                check->SetNameTemplate(Value(u"NAME"_s, element));
                check->Value = Value(u"CHECKCONSTRAINT"_s, element);
            }
            for (const QString& element : AllContents(u"TABLEUNIQUECONSTRAINT"_s, ElementXML)) {
                TCRVConstraint* unique = entity->AddConstraintOfType(ctUnique, clTable);
                unique->ReadXML(element);
                unique->ConstraintType = ctUnique;
                unique->ConstraintLevel = clTable;
                unique->SetNameTemplate(Value(u"NAME"_s, element));
            }
            if (entity->PKConstraint)
                entity->PKConstraint->SetNameTemplate(Flag(u"USRDEFPKCONNAME"_s, ElementXML)
                                                          ? Value(u"PKCONNAME"_s, ElementXML)
                                                          : u"PK_%table%"_s);
            const QStringList attributes = AllContents(u"ATTR"_s, ElementXML);
            // The old format marks a single unique column on the attribute itself. Each mark
            // becomes a table constraint over that one attribute: an ATTR with ID 12 and UN 1
            // gives a unique constraint whose attribute list is just "12".
            for (const QString& element : attributes) {
                if (Value(u"UN"_s, element) != u"1"_s)
                    continue;
                TCRVConstraint* unique = entity->AddConstraintOfType(ctUnique, clTable);
                unique->SetNameTemplate(Value(u"USRDEFUCON"_s, element) == u"1"_s
                                            ? Value(u"UCONNAME"_s, element)
                                            : u"TUC_%table%_%counter%"_s);
                unique->GetAttributeIDs().append(Value(u"ID"_s, element).trimmed());
            }
            // Runs after both sources of new constraints, the table elements and the unique
            // attributes, so that the last ID takes in all of them.
            entity->Constraints.RecalcLastID();
            // This pass finds the loaded attribute by name without regard to case, and the first
            // match counts. An element with no loaded attribute is skipped.
            for (const QString& element : attributes) {
                const QString name = Value(u"NAME"_s, element).toUpper();
                TCRVAttribute* attribute = nullptr;
                for (int i = 0; i < entity->Attributes.Count() && !attribute; ++i)
                    if (entity->GetAttribute(i)->Name().toUpper() == name)
                        attribute = entity->GetAttribute(i);
                if (!attribute)
                    continue;
                attribute->SimulateAutoNumber = Flag(u"SIMULATEAUTONUMBER"_s, element);
                // Only a set flag is carried over; without it the rule stays as it was loaded.
                if (Flag(u"REQ"_s, element) && attribute->NotNullRule) {
                    attribute->NotNullRule->Value = u"1"_s;
                    attribute->NotNullRule->SetNameTemplate(u"NN_%table%_%column%"_s);
                }
                const QString check = Value(u"CCON"_s, element);
                // A text of blanks alone counts as no check and leaves the rule untouched. Any
                // other text is stored as it stands, with its outer blanks.
                if (!check.trimmed().isEmpty() && attribute->CheckRule) {
                    attribute->CheckRule->Value = check;
                    attribute->CheckRule->SetNameTemplate(Flag(u"USRDEFCCON"_s, element)
                                                              ? Value(u"CCONNAME"_s, element)
                                                              : u"CC_%table%_%column%"_s);
                }
                const QString defaultValue = Value(u"DEFVAL"_s, element);
                if (!defaultValue.trimmed().isEmpty() && attribute->DefaultRule) {
                    attribute->DefaultRule->Value = defaultValue;
                    attribute->DefaultRule->SetNameTemplate(u"DEF_%table%_%column%"_s);
                }
                // Set for each attribute found, so a missing mark passes false as well.
                attribute->SetPrimaryKey(Flag(u"PK"_s, element));
            }
            // Old triggers kept their event apart from a body without header.
            const QString& dbid = m_VersionDBID;
            for (const QString& element : AllContents(u"TRIGGER"_s, ElementXML)) {
                // A trigger without an EVENT element, or with no loaded counterpart of the same
                // ID, is left as it is.
                auto* trigger = dynamic_cast<TCRVCodeObject*>(ChildWithID(entity->Triggers, element));
                if (!trigger || !Has(u"EVENT"_s, element))
                    continue;
                bool isNumber = false;
                const int event = Value(u"EVENT"_s, element).trimmed().toInt(&isNumber);
                // For "maxdb" and event 0 the code becomes a CREATE TRIGGER line, then "BEFORE
                // INSERT", then the old body. An event that is no number gives no header, just
                // like an unknown target.
                const QString header = isNumber ? OldTriggerHeader(dbid, event) : QString();
                const QString body = Value(u"CODE"_s, element);
                // Without a header of its target the old body stands alone, never twice.
                trigger->Code = header.isEmpty() ? body : header + CRLF + body;
            }
        }
    }
    if (format < 60) {
        CopyNoteToDescription(Object, ElementXML);
        if (auto* entity = FastDynamicCast<TCRVEntity>(Object)) {
            // The children's notes stand in their own elements inside the entity's element, so
            // each is matched to its child by ID. An element whose child is not found is passed
            // over.
            const auto fixChildren = [&](TCRVDatabaseObjectsList& List, const QString& Tag) {
                for (const QString& element : AllContents(Tag, ElementXML))
                    if (TCRVNamedObject* child = ChildWithID(List, element))
                        CopyNoteToDescription(child, element);
            };
            fixChildren(entity->Attributes, u"ATTR"_s);
            fixChildren(entity->Triggers, u"TRIGGER"_s);
            fixChildren(entity->Constraints, u"CONSTRAINT"_s);
            fixChildren(entity->Indexes, u"INDEX"_s);
        }
    }
}

// The converter lives for one call and needs the backup name before Convert, whose first step is
// the backup. The returned scratch file passes to the caller of the handler.
void InstallFileConverter()
{
    ProjectFileConversion = [](TCRVProject* Project, const QString&, const QString& BackupName) {
        TCRVFileConverter converter(Project);
        converter.BackupFileName = BackupName;
        return converter.Convert();
    };
}
