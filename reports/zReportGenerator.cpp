/*
 * Builds a database model report from text settings, either as a set of linked HTML pages or as
 * one HTML print document for RTF and PDF output. Generate drives a run: it checks file names,
 * loads the property lists, writes the title and diagram pages, then walks the section table,
 * selecting the objects of each kind once and passing them to the list page and the detail page.
 * Nearly all choices are read from Settings through V and Flag, and IsPrintOutput decides in each
 * writer which of the two forms comes out. The Write methods return HTML text, while SavePage,
 * AppendPrint and FlushDetail put it into files. Links work because link targets and anchors both
 * come from AnchorOf. The target database must be set before the user's own choices, since setting
 * it rewrites the include flags.
 */
#include "reports/zReportGenerator.h"

#include "reports/zReportConvert.h"

#include "foundation/zErrors.h"
#include "foundation/zFileUtils.h"
#include "foundation/zStringUtils.h"
#include "model/zAttribute.h"
#include "model/zCodeObjects.h"
#include "model/zConstraint.h"
#include "model/zDDLUtils.h"
#include "model/zDataDictionary.h"
#include "model/zDatabaseSettings.h"
#include "model/zDatatype.h"
#include "model/zDefinitionFiles.h"
#include "model/zDomain.h"
#include "model/zERDUtils.h"
#include "model/zEntity.h"
#include "model/zIndex.h"
#include "model/zRelationship.h"
#include "model/zSequence.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <QUrl>

#include <algorithm>
#include <functional>
#include <mutex>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// Escapes the double quote but not the single quote, so an attribute that takes this text must be
// written in double quotes, as the markup here does.
QString Esc(const QString& Text)
{
    return Text.toHtmlEscaped();
}

QString L1(const char* Text)
{
    return QString::fromLatin1(Text);
}

// An empty folder stays empty: adding a slash would turn it into the root folder. "C:\out" becomes
// "C:/out/", so callers can append a file name directly.
QString WithSlash(QString Folder)
{
    Folder.replace(u'\\', u'/');
    if (!Folder.isEmpty() && !Folder.endsWith(u'/'))
        Folder += u'/';
    return Folder;
}

// "C:\r\my.pdf" gives "C:/r/". A bare "my.pdf" gives "./", because QFileInfo reports its path as
// ".".
QString FolderOf(const QString& File)
{
    return WithSlash(QFileInfo(QString(File).replace(u'\\', u'/')).path());
}

// Detail pages are flushed after object 0 and then after every 25th index (25, 50 ...), so the
// text held in memory stays at 25 objects or fewer, plus the page frame.
constexpr int DetailBatch = 25;
// Rows per table in the print form of a list page: 250 objects give tables of 100, 100 and 50
// rows.
constexpr int ListBatch = 100;

} // namespace

// One row per kind of object, and the row order is the order of the menu and of the pages in a
// run. BuildListPage and WriteDetailPage take an index into this table. The two numbers are the
// property list of the list page and that of the detail page. Tables and columns share
// INCLUDETABLES and have no progress name, so code that uses that name must handle these two kinds
// first.
const std::array<TCRVReportGenerator::TSection, 8>& TCRVReportGenerator::Sections()
{
    static const std::array<TSection, 8> sections = {{
        {okEntity, "INCLUDETABLES", "INCLUDELISTOFTABLES", "INCLUDEDETAILSOFTABLES", "CAPTIONENTITIES",
         "CAPTIONENTITIESLIST", "CAPTIONENTITIESDETAILS", "FILEENTITIESLIST", "FILEENTITYDETAILS", 0, 1, nullptr},
        {okAttribute, "INCLUDETABLES", "INCLUDELISTOFCOLUMNS", "INCLUDEDETAILSOFCOLUMNS", "CAPTIONATTRIBUTES",
         "CAPTIONATTRIBUTESLIST", "CAPTIONATTRIBUTESDETAILS", "FILEATTRIBUTESLIST", "FILEATTRIBUTEDETAILS", 7, 8,
         nullptr},
        {okRelationship, "INCLUDERELATIONSHIPS", "INCLUDELISTOFRELATIONSHIPS", "INCLUDERELATIONSHIPDETAILS",
         "CAPTIONRELATIONSHIPS", "CAPTIONRELATIONSHIPSLIST", "CAPTIONRELATIONSHIPSDETAILS", "FILERELATIONSHIPSLIST",
         "FILERELATIONSHIPDETAILS", 17, 18, "relationship"},
        {okDomain, "INCLUDEDOMAINS", "INCLUDELISTOFDOMAINS", "INCLUDEDETAILSOFDOMAINS", "CAPTIONDOMAINS",
         "CAPTIONDOMAINSLIST", "CAPTIONDOMAINSDETAILS", "FILEDOMAINSLIST", "FILEDOMAINDETAILS", 9, 10, "domain"},
        {okView, "INCLUDEVIEWS", "INCLUDELISTOFVIEWS", "INCLUDEDETAILSOFVIEWS", "CAPTIONVIEWS", "CAPTIONVIEWSLIST",
         "CAPTIONVIEWSDETAILS", "FILEVIEWSLIST", "FILEVIEWDETAILS", 15, 16, "view"},
        {okProcedure, "INCLUDEPROCEDURES", "INCLUDELISTOFPROCEDURES", "INCLUDEDETAILSOFPROCEDURES",
         "CAPTIONPROCEDURES", "CAPTIONPROCEDURESLIST", "CAPTIONPROCEDURESDETAILS", "FILEPROCEDURESLIST",
         "FILEPROCEDUREDETAILS", 13, 14, "procedure"},
        {okSequence, "INCLUDESEQUENCES", "INCLUDELISTOFSEQUENCES", "INCLUDEDETAILSOFSEQUENCES", "CAPTIONSEQUENCES",
         "CAPTIONSEQUENCESLIST", "CAPTIONSEQUENCESDETAILS", "FILESEQUENCESLIST", "FILESEQUENCESDETAILS", 11, 12,
         "sequence"},
        {okRule, "INCLUDERULES", "INCLUDELISTOFRULES", "INCLUDEDETAILSOFRULES", "CAPTIONRULES", "CAPTIONRULESLIST",
         "CAPTIONRULESDETAILS", "FILERULESLIST", "FILERULEDETAILS", 19, 20, "rule"},
    }};
    return sections;
}

namespace {

// The settings of a new generator, for the documents folder they name.
struct TFreshSettings
{
    // Guards the three fields below, since generators may be constructed on several threads at
    // once.
    std::mutex Lock;
    bool Made = false;
    // The folder the stored settings were built for. The default output paths contain it, so a
    // different documents folder makes the stored settings unusable and they are built again.
    QString Documents;
    TCRVSettingsList Settings;
};

// A local static is constructed at the first call, and C++ makes that thread safe; the lock inside
// it is needed only for the contents.
TFreshSettings& FreshSettings()
{
    static TFreshSettings fresh;
    return fresh;
}

} // namespace

TCRVReportGenerator::TCRVReportGenerator()
{
    // The stored copy covers Settings alone, so captions and selected properties in ReportLists
    // have to be set up for each generator, on the short path as well.
    ReportLists.InitPropertyCaptions();
    m_TargetDBID.clear();
    // A new generator's settings depend on nothing but the documents folder: they are made once
    // and copied after that.
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    TFreshSettings& fresh = FreshSettings();
    {
        const std::lock_guard lock(fresh.Lock);
        if (fresh.Made && fresh.Documents == documents) {
            // SetDefaults does this on the long path; it is skipped here, so the call has to be
            // repeated.
            ReportLists.ResetSelectedProperties();
            Settings.Assign(fresh.Settings);
            return;
        }
    }
    // Built outside the lock. Two threads may both get here and do the work twice, which is
    // harmless: for the same folder they store equal values.
    SetDefaults();
    // With no target ID yet, this turns off the list, detail and include settings it covers. The
    // stored settings therefore describe a generator without a target.
    LoadTargetSettings();
    const std::lock_guard lock(fresh.Lock);
    fresh.Settings.Assign(Settings);
    fresh.Documents = documents;
    fresh.Made = true;
}

TCRVReportGenerator::~TCRVReportGenerator() = default;

// Reads Settings afresh at each call, so a value written during a run counts from the next read.
// WriteDiagramImage depends on this.
QString TCRVReportGenerator::V(const char* Key) const
{
    return Settings.GetValue(L1(Key));
}

bool TCRVReportGenerator::Flag(const char* Key) const
{
    return ZeroOneToBool(V(Key));
}

// Only the exact text DONOTINCLUDE leaves a section out; INCLUDEALL, INCLUDESELECTED and an empty
// value all count as included.
bool TCRVReportGenerator::Included(const TSection& S) const
{
    return V(S.Include) != u"DONOTINCLUDE";
}

// Whatever is not HTML counts as print, so RTF, PDF and even an empty type take the print
// branches.
bool TCRVReportGenerator::IsPrintOutput() const
{
    return !SameText(V("OUTPUTTYPE"), u"HTML"_s);
}

void TCRVReportGenerator::Progress(const QString& Text)
{
    if (OnProgress)
        OnProgress(this, Text);
}

// Lets the user interface handle pending events during a long run. Event handlers run inside this
// call, while a page is half written and lists of raw object pointers are in use, so they must not
// change the model or start another run on this generator. Without an application object there are
// no events to process.
void TCRVReportGenerator::ProcessEvents() const
{
    if (QCoreApplication::instance())
        QCoreApplication::processEvents();
}

// A new ID rewrites the list, detail and include settings, so callers set the target first and
// their own choices afterwards. Setting the same ID again returns early and keeps those choices.
void TCRVReportGenerator::SetTargetDBID(const QString& ID)
{
    if (ID == m_TargetDBID)
        return;
    m_TargetDBID = ID;
    LoadTargetSettings();
}

// Leaves the include settings of the sections alone: LoadTargetSettings derives them from the
// target, and the constructor calls it straight after this.
void TCRVReportGenerator::SetDefaults()
{
    ReportLists.ResetSelectedProperties();
    SetStyleDefaults();
    // The parts inside a table's details start switched on whatever the target is. They matter
    // only once INCLUDEDETAILSOFTABLES is on.
    for (const char* key : {"INCLUDEDETAILSOFTABLESCOLUMNS", "INCLUDEDETAILSOFTABLESRELATIONSHIPS",
                            "INCLUDEDETAILSOFTABLESINDEXES", "INCLUDEDETAILSOFTABLESCONSTRAINTS",
                            "INCLUDEDETAILSOFTABLESTRIGGERS"})
        Settings.SetValue(L1(key), u"1"_s);
    const QString documents =
        WithSlash(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
    // The keys must match those in Sections and those read through V, because a misspelt key would
    // simply create another setting. The page file names must differ from each other: all pages go
    // to one folder, and a second page of the same name would replace the first.
    const std::pair<const char*, QString> values[] = {
        {"DOPTIONSHTMLOBJECTBROWSER", u"0"_s},
        {"DOPTIONSRTFPAGEORIENTATION", u"Portrait"_s},
        {"DOPTIONSRTFPAGESIZE", u"A4"_s},
        {"DOPTIONSPDFPAGEORIENTATION", u"Portrait"_s},
        {"DOPTIONSPDFPAGENUMBERING", u"Enable"_s},
        {"DOPTIONSPDFPAGESIZE", u"A4"_s},
        {"OUTPUTTYPE", u"HTML"_s},
        {"OUTPUTPATHHTML", documents},
        {"OUTPUTPATHPDF", documents + u"myreport.pdf"_s},
        {"OUTPUTFILERTF", documents + u"myreport.doc"_s},
        {"SORTOBJECTS", u"1"_s},
        {"CAPTIONENTITIES", u"Tables"_s},
        {"CAPTIONENTITIESLIST", u"List of tables"_s},
        {"CAPTIONENTITIESDETAILS", u"Table details"_s},
        {"CAPTIONATTRIBUTES", u"Columns"_s},
        {"CAPTIONATTRIBUTESLIST", u"List of columns"_s},
        {"CAPTIONATTRIBUTESDETAILS", u"Column details"_s},
        {"CAPTIONRELATIONSHIPS", u"Relationships"_s},
        {"CAPTIONRELATIONSHIPSLIST", u"List of relationships"_s},
        {"CAPTIONRELATIONSHIPSDETAILS", u"Relationship details"_s},
        {"CAPTIONDOMAINS", u"Domains"_s},
        {"CAPTIONDOMAINSLIST", u"List of domains"_s},
        {"CAPTIONDOMAINSDETAILS", u"Domain details"_s},
        {"CAPTIONVIEWS", u"Views"_s},
        {"CAPTIONVIEWSLIST", u"List of views"_s},
        {"CAPTIONVIEWSDETAILS", u"View details"_s},
        {"CAPTIONPROCEDURES", u"Procedures"_s},
        {"CAPTIONPROCEDURESLIST", u"List of procedures"_s},
        {"CAPTIONPROCEDURESDETAILS", u"Procedure details"_s},
        {"CAPTIONSEQUENCES", u"Sequences"_s},
        {"CAPTIONSEQUENCESLIST", u"List of sequences"_s},
        {"CAPTIONSEQUENCESDETAILS", u"Sequence details"_s},
        {"CAPTIONRULES", u"Rules"_s},
        {"CAPTIONRULESLIST", u"List of rules"_s},
        {"CAPTIONRULESDETAILS", u"Rule details"_s},
        {"CAPTIONENTITY", u"Table"_s},
        {"CAPTIONATTRIBUTE", u"Column"_s},
        {"CAPTIONINDEXES", u"Indexes"_s},
        {"CAPTIONCONSTRAINTS", u"Constraints"_s},
        {"CAPTIONTRIGGERS", u"Triggers"_s},
        {"CAPTIONTITLEPAGE", u"Project details"_s},
        {"CAPTIONERDIAGRAM", u"Diagrams"_s},
        {"FILEENTITIESLIST", u"entl.html"_s},
        {"FILEENTITYDETAILS", u"entd.html"_s},
        {"FILEATTRIBUTESLIST", u"attrl.html"_s},
        {"FILEATTRIBUTEDETAILS", u"attrd.html"_s},
        {"FILERELATIONSHIPSLIST", u"rell.html"_s},
        {"FILERELATIONSHIPDETAILS", u"reld.html"_s},
        {"FILEDOMAINSLIST", u"doml.html"_s},
        {"FILEDOMAINDETAILS", u"domd.html"_s},
        {"FILEVIEWSLIST", u"viewl.html"_s},
        {"FILEVIEWDETAILS", u"viewd.html"_s},
        {"FILEPROCEDURESLIST", u"procl.html"_s},
        {"FILEPROCEDUREDETAILS", u"procd.html"_s},
        {"FILESEQUENCESLIST", u"seql.html"_s},
        {"FILESEQUENCESDETAILS", u"seqd.html"_s},
        {"FILERULESLIST", u"rulesl.html"_s},
        {"FILERULEDETAILS", u"ruled.html"_s},
        {"FILETITLEPAGE", u"index.html"_s},
        {"ERFILEDIAGRAM", u"erdiagram.html"_s},
        {"HTMLTitle", u"Report"_s},
    };
    for (const auto& [key, value] : values)
        Settings.SetValue(L1(key), value);
}

// Switches sections on or off by what the target database supports. The rule settings are not
// touched here, so they keep whatever was set before.
void TCRVReportGenerator::LoadTargetSettings()
{
    TCRVDatabaseSettings target;
    // Without a target ID nothing is loaded and all the sections below are switched off. Testing
    // this in each condition keeps the initial values of an unloaded target from counting.
    const bool known = !m_TargetDBID.isEmpty();
    if (known) {
        target.DBID = m_TargetDBID;
        target.LoadFromDefinitionFile();
    }
    // Sets the list page, the detail page and the section as a whole to one state. The include key
    // may be null: columns have none of their own and follow INCLUDETABLES, which the line for
    // tables sets.
    const auto put = [&](const char* include, const char* list, const char* detail, bool on) {
        Settings.SetValue(L1(list), on ? u"1"_s : u"0"_s);
        Settings.SetValue(L1(detail), on ? u"1"_s : u"0"_s);
        if (include)
            Settings.SetValue(L1(include), on ? u"INCLUDEALL"_s : u"DONOTINCLUDE"_s);
    };
    put("INCLUDETABLES", "INCLUDELISTOFTABLES", "INCLUDEDETAILSOFTABLES", known);
    put(nullptr, "INCLUDELISTOFCOLUMNS", "INCLUDEDETAILSOFCOLUMNS", known);
    put("INCLUDEPROCEDURES", "INCLUDELISTOFPROCEDURES", "INCLUDEDETAILSOFPROCEDURES",
        known && target.enableprocedures);
    put("INCLUDEVIEWS", "INCLUDELISTOFVIEWS", "INCLUDEDETAILSOFVIEWS", known && target.enableviews);
    put("INCLUDESEQUENCES", "INCLUDELISTOFSEQUENCES", "INCLUDEDETAILSOFSEQUENCES", known && target.enablesequences);
    put("INCLUDEDOMAINS", "INCLUDELISTOFDOMAINS", "INCLUDEDETAILSOFDOMAINS", known && target.enabledomains);
    put("INCLUDERELATIONSHIPS", "INCLUDELISTOFRELATIONSHIPS", "INCLUDERELATIONSHIPDETAILS",
        known && target.enablerelationships);
}

// Lets the target decide, list by list, which properties are shown. Lists 19 and 20, which
// Sections assigns to rules, are skipped and keep the properties they have.
void TCRVReportGenerator::PrepareReportLists()
{
    for (int id = 0; id < TCRVReportLists::ListCount; ++id)
        if (id != 19 && id != 20)
            ReportLists.LoadTargetProperties(*ReportLists.GetSelectedProperties(id), m_TargetDBID,
                                             TCRVReportLists::GetListObjectKind(id));
}

// Tells whether a kind appears in the report at all. Indexes, constraints and triggers have no row
// in Sections, since they are shown only inside table details, so their flags are named here.
bool TCRVReportGenerator::IsSectionWanted(TCRVObjectKind Kind) const
{
    switch (Kind) {
    case okEntity: return Flag("INCLUDELISTOFTABLES") || Flag("INCLUDEDETAILSOFTABLES");
    // Columns also count as wanted when only the table details show them, without a column page of
    // their own.
    case okAttribute:
        return Flag("INCLUDEDETAILSOFTABLESCOLUMNS") || Flag("INCLUDELISTOFCOLUMNS") || Flag("INCLUDEDETAILSOFCOLUMNS");
    case okIndex: return Flag("INCLUDEDETAILSOFTABLESINDEXES");
    case okConstraint: return Flag("INCLUDEDETAILSOFTABLESCONSTRAINTS");
    case okTrigger: return Flag("INCLUDEDETAILSOFTABLESTRIGGERS");
    default:
        for (const TSection& s : Sections())
            if (s.Kind == Kind)
                return Flag(s.ListFlag) || Flag(s.DetailFlag);
        return false;
    }
}

// Gives the caption of the whole kind, which also ends up in lower case in the "No ... available."
// message. A kind that is neither named here nor in Sections gives an empty text.
QString TCRVReportGenerator::GetSectionCaption(TCRVObjectKind Kind) const
{
    switch (Kind) {
    case okIndex: return V("CAPTIONINDEXES");
    case okConstraint: return V("CAPTIONCONSTRAINTS");
    case okTrigger: return V("CAPTIONTRIGGERS");
    default:
        for (const TSection& s : Sections())
            if (s.Kind == Kind)
                return V(s.MenuCaption);
        return QString();
    }
}

namespace {
// The name by which an object is looked up among the user's selected names. Objects that are not
// database objects have no qualified form and go by their plain name.
QString PlainQualifiedName(const TCRVNamedObject* Object)
{
    if (const auto* d = dynamic_cast<const TCRVDatabaseObject*>(Object))
        return d->GetPlainQualifiedName();
    return Object->GetName();
}
// A QList of derived pointers does not convert to a QList of base pointers, so the items are
// copied one by one. The dictionary getter is passed as a member pointer, which lets one template
// serve each kind. Only pointers are copied.
template <class T>
void Fill(QList<TCRVNamedObject*>& List, const TCRVDataDictionary& Dictionary,
          void (TCRVDataDictionary::*Get)(QList<T*>&) const)
{
    QList<T*> items;
    (Dictionary.*Get)(items);
    for (T* item : items)
        List.append(item);
}
} // namespace

// Fills the list with the objects of one kind that the report covers. The list is cleared first,
// so each early return leaves it empty and the page writers then treat the section as having no
// objects.
void TCRVReportGenerator::SelectObjectsToDocument(QList<TCRVNamedObject*>& List, TCRVObjectKind Kind)
{
    List.clear();
    const TSection* section = nullptr;
    for (const TSection& s : Sections())
        if (s.Kind == Kind)
            section = &s;
    // Kinds without a row in Sections, such as indexes, and a generator without a dictionary both
    // end here.
    if (!section || !DataDictionary)
        return;
    const QString mode = V(section->Include);
    if (mode == u"DONOTINCLUDE" || !IsSectionWanted(Kind))
        return;
    const QStringList* selected = nullptr;
    const TCRVDataDictionary& d = *DataDictionary;
    switch (Kind) {
    case okEntity: Fill(List, d, &TCRVDataDictionary::GetEntities), selected = &ReportLists.SelectedTables; break;
    // Columns are not chosen one by one: they are matched against the selected tables, so a column
    // comes along with its table.
    case okAttribute:
        Fill(List, d, &TCRVDataDictionary::GetAllAttributes), selected = &ReportLists.SelectedTables;
        break;
    case okRelationship:
        Fill(List, d, &TCRVDataDictionary::GetRelationships), selected = &ReportLists.SelectedRelationships;
        break;
    case okDomain: Fill(List, d, &TCRVDataDictionary::GetDomains), selected = &ReportLists.SelectedDomains; break;
    case okView: Fill(List, d, &TCRVDataDictionary::GetViews), selected = &ReportLists.SelectedViews; break;
    case okProcedure:
        Fill(List, d, &TCRVDataDictionary::GetProcedures), selected = &ReportLists.SelectedProcedures;
        break;
    case okSequence:
        Fill(List, d, &TCRVDataDictionary::GetSequences), selected = &ReportLists.SelectedSequences;
        break;
    case okRule: Fill(List, d, &TCRVDataDictionary::GetRules), selected = &ReportLists.SelectedRules; break;
    default: return;
    }
    // Names are compared in upper case, so letter case makes no difference. With INCLUDESELECTED
    // and nothing selected, the list ends up empty.
    if (mode == u"INCLUDESELECTED") {
        QSet<QString> names;
        for (const QString& n : *selected)
            names.insert(n.toUpper());
        // Goes backwards because removing an item shifts those behind it; a forward loop would
        // skip the item after each removed one.
        for (int i = int(List.size()) - 1; i >= 0; --i) {
            const TCRVNamedObject* o = List[i];
            // The cast needs no check, as the okAttribute case above put nothing but attributes
            // into the list. A column is judged by its table, and one without a table is dropped
            // by the null test that follows.
            if (Kind == okAttribute)
                o = static_cast<const TCRVAttribute*>(o)->GetEntity();
            if (!o || !names.contains(PlainQualifiedName(o).toUpper()))
                List.removeAt(i);
        }
    }
    // A stable sort keeps objects with equal names, for example in different schemas, in the
    // dictionary's order.
    if (Flag("SORTOBJECTS"))
        std::stable_sort(List.begin(), List.end(),
                         [](const TCRVNamedObject* a, const TCRVNamedObject* b) { return CompareObjectsByName(a, b) < 0; });
}

// Page names are appended to the output folder as they are, so a name with a folder part could
// write elsewhere. OUTPUTFILERTF is not checked, because its key starts with OUTPUT and its value
// is meant to be a full path. Source opens the message and tells the user where the bad name came
// from.
void TCRVReportGenerator::CheckPageFileNames(const TCRVSettingsList& Settings, const QString& Source)
{
    for (int i = 0; i < Settings.Count(); ++i) {
        const QString key = Settings.Names()[i].toUpper();
        if (!key.startsWith(u"FILE"_s) && key != u"ERFILEDIAGRAM" && key != u"CSSFILENAMETOUSE")
            continue;
        const QString& value = Settings.Values()[i];
        if (!IsPlainFileName(value))
            throw ECRVError(Source + u" names \""_s + value + u"\" for "_s + Settings.Names()[i] +
                            u": a page or style sheet must be a plain file name inside the output folder."_s);
    }
}

// For RTF and PDF the setting is a whole file path, of which the folder is taken; for HTML it is
// the folder itself.
QString TCRVReportGenerator::GetOutputFolder() const
{
    const QString type = V("OUTPUTTYPE");
    if (SameText(type, u"RTF"_s))
        return FolderOf(V("OUTPUTFILERTF"));
    if (SameText(type, u"PDF"_s))
        return FolderOf(V("OUTPUTPATHPDF"));
    return WithSlash(V("OUTPUTPATHHTML"));
}

// ---- Page frame

void TCRVReportGenerator::AppendHTMLLine(QString& Page, const QString& Line)
{
    // Lines are joined by a line break and the text never gets one at the end from here, which is
    // why FlushDetail adds its own. An empty Line leaves an empty Page empty but puts a blank line
    // into a started one.
    if (Page.isEmpty())
        Page = Line;
    else
        Page += u"\r\n"_s + Line;
}

// Must agree with GetCommaItem, which keeps empty items: "a,,b" counts as 3. Only an empty text
// counts as 0.
int TCRVReportGenerator::CountCommaItems(const QString& Text)
{
    return Text.isEmpty() ? 0 : int(Text.count(u',')) + 1;
}

// An index outside the list gives an empty text, so callers may ask for an item that a shorter
// list does not have.
QString TCRVReportGenerator::GetCommaItem(const QString& Text, int Index)
{
    const QStringList items = Text.split(u',');
    return Index >= 0 && Index < items.size() ? items[Index] : QString();
}

namespace {
// Builds setting names from a prefix and a suffix: CSSFIELDNAME with COLOR reads
// CSSFIELDNAMECOLOR. A new prefix needs a setting for each of the suffixes used here.
QString InlineStyle(const TCRVSettingsList& S, const QString& Prefix)
{
    const auto v = [&](const char* suffix) { return Esc(S.GetValue(Prefix + QLatin1StringView(suffix))); };
    return u" background-color: "_s + v("BACKGROUND") + u"; color: "_s + v("COLOR") + u"; font-size: "_s +
           v("FONTSIZE") + u"; font-weight: "_s + v("FONTWEIGHT") + u"; font-style: "_s + v("FONTSTYLE") +
           u"; font-decoration: "_s + v("FONTDECORATION") + u";"_s;
}

QString PrintCellStyle(const TCRVSettingsList& S, const QString& Class, const QString& Prefix)
{
    return u"td."_s + Class + u" {"_s + InlineStyle(S, Prefix) + u" font-family: "_s +
           Esc(S.GetValue(Prefix + u"FONTFAMILY"_s)) + u", Arial; }"_s;
}
} // namespace

// Clears Page first, so it has to be the first call for a page; anything appended before it is
// lost. WritePageEnd closes what is opened here.
void TCRVReportGenerator::WritePageHead(QString& Page) const
{
    Page.clear();
    AppendHTMLLine(Page, u"<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Strict//EN\">"_s);
    AppendHTMLLine(Page, u"<html>"_s);
    AppendHTMLLine(Page, u"<head>"_s);
    AppendHTMLLine(Page, u"<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">"_s);
    AppendHTMLLine(Page, u"<meta name=\"keywords\" content=\""_s + Esc(V("C_APPNAME")) + u" - HTML Report\">"_s);
    AppendHTMLLine(Page, u"<meta name=\"author\" content=\"Corvanith Tarvik for Databases\">"_s);
    AppendHTMLLine(Page, u"<title>"_s + Esc(V("HTMLTitle")) + u"</title>"_s);
    // The link is a bare file name, so the browser looks for the style sheet in the same folder as
    // the page.
    AppendHTMLLine(Page, u"<link rel=\"stylesheet\" type=\"text/css\" media=\"screen,print\" href=\""_s +
                             Esc(V("CSSFILENAMETOUSE")) + u"\" title=\"report\">"_s);
    if (IsPrintOutput()) {
        // The cells of the print form take their look from two classes, not from each cell.
        AppendHTMLLine(Page, u"<style type=\"text/css\">"_s);
        AppendHTMLLine(Page, PrintCellStyle(Settings, u"fieldname"_s, u"CSSFIELDNAME"_s));
        AppendHTMLLine(Page, PrintCellStyle(Settings, u"fielddata"_s, u"CSSFIELDDATA"_s));
        AppendHTMLLine(Page, u"</style>"_s);
    }
    AppendHTMLLine(Page, u"</head>"_s);
    AppendHTMLLine(Page,
                   u"<body bgcolor=\"#FFFFFF\" leftmargin=\"20\" topmargin=\"10\" marginwidth=\"20\" marginheight=\"10\">"_s);
    // The title bar belongs to the screen pages. In the print form the title appears once, as the
    // heading that BuildTitlePage writes.
    if (!IsPrintOutput()) {
        AppendHTMLLine(Page, u"<div class=\"top\">"_s);
        AppendHTMLLine(Page, Esc(DocumentEntries.GetValue(u"Title"_s)));
        AppendHTMLLine(Page, u"</div>"_s);
    }
}

QString TCRVReportGenerator::WriteMenuItem(const QString& Caption, const QString& File)
{
    return u"<li><a href=\""_s + Esc(File) + u"\">"_s + Esc(Caption) + u"</a></li>"_s;
}

// The same menu goes on each screen page. The print document is read from start to end and has
// none, hence the empty text that callers append without checking.
QString TCRVReportGenerator::WriteMenu() const
{
    if (IsPrintOutput())
        return QString();
    QString menu;
    AppendHTMLLine(menu, u"<ul id=\"menu\">"_s);
    AppendHTMLLine(menu, WriteMenuItem(V("CAPTIONTITLEPAGE"), V("FILETITLEPAGE")));
    AppendHTMLLine(menu, WriteMenuItem(V("CAPTIONERDIAGRAM"), V("ERFILEDIAGRAM")));
    // An entry leads to the list page if there is one, otherwise to the detail page. A section
    // with neither gets no entry, so the menu has no link to a page its flags leave out.
    for (const TSection& s : Sections()) {
        if (!Included(s))
            continue;
        if (Flag(s.ListFlag))
            AppendHTMLLine(menu, WriteMenuItem(V(s.MenuCaption), V(s.ListFile)));
        else if (Flag(s.DetailFlag))
            AppendHTMLLine(menu, WriteMenuItem(V(s.MenuCaption), V(s.DetailFile)));
    }
    AppendHTMLLine(menu, u"</ul>"_s);
    return menu;
}

// Captions and Files are parallel comma lists, and Current must equal one of the captions exactly.
// With "List of tables,Table details", "entl.html,entd.html" and Current "Table details", the
// first tab is a link to entl.html and the second is plain text marked as active. In print the
// current caption alone is written, as a heading.
QString TCRVReportGenerator::WriteTabs(const QString& Captions, const QString& Files, const QString& Current) const
{
    if (IsPrintOutput())
        return WriteChapterName(Current);
    const int n = CountCommaItems(Captions);
    if (n == 0)
        return QString();
    QString tabs;
    AppendHTMLLine(tabs, u"<div class=\"row\">"_s);
    for (int i = 0; i < n; ++i) {
        const QString caption = GetCommaItem(Captions, i);
        if (caption != Current)
            AppendHTMLLine(tabs, u"<div class=\"tab\"><a href=\""_s + Esc(GetCommaItem(Files, i)) + u"\">"_s +
                                     Esc(caption) + u"</a></div>"_s);
        else
            AppendHTMLLine(tabs, u"<div class=\"activetab\">"_s + Esc(caption) + u"</div>"_s);
    }
    AppendHTMLLine(tabs, u"</div>"_s);
    return tabs;
}

QString TCRVReportGenerator::WriteChapterName(const QString& Caption) const
{
    if (!IsPrintOutput())
        return Esc(Caption);
    return u"<font face=\""_s + Esc(V("CSSCHAPTERNAMEFONTFAMILY")) + u", Arial\" color=\"green\" size=\"10\">"_s +
           Esc(Caption) + u"</font><BR><BR>"_s;
}

// Gives a complete table cell, so it is valid only inside the row that BeginChapter opens, ahead
// of the content cell.
QString TCRVReportGenerator::WriteObjectBrowser(const QString& Items)
{
    QString text;
    AppendHTMLLine(text, u"<td class=\"left\" valign=top>"_s);
    AppendHTMLLine(text, u"<ul id=\"objectbrowser\">"_s);
    AppendHTMLLine(text, Items);
    AppendHTMLLine(text, u"</ul>"_s);
    AppendHTMLLine(text, u"</td>"_s);
    return text;
}

// On screen the table, row and content cell stay open, so the caller must add EndChapter after the
// content. WriteDetailPage does this around text that is flushed in pieces.
QString TCRVReportGenerator::BeginChapter(const QString& Items) const
{
    if (IsPrintOutput())
        return u"<p STYLE=\"page-break-before: always\">"_s;
    QString text;
    AppendHTMLLine(text, u"<table width=90% border=0 cellSpacing=0 cellPadding=0 class=\"chapter\">"_s);
    AppendHTMLLine(text, u"<tr>"_s);
    if (!Items.isEmpty())
        AppendHTMLLine(text, WriteObjectBrowser(Items));
    AppendHTMLLine(text, u"<td class=\"right\" valign=top>"_s);
    return text;
}

QString TCRVReportGenerator::EndChapter() const
{
    if (IsPrintOutput())
        return u"</p>"_s;
    return u"</td>\r\n</tr>\r\n</table>"_s;
}

// Wraps content that is complete in memory. PageBreak counts only in print and is false for the
// title page, so that the document does not start with an empty page. Items is used only on
// screen.
QString TCRVReportGenerator::WriteChapterFrame(const QString& Items, const QString& Content, bool PageBreak) const
{
    // The print form uses a division, not a paragraph: its content holds tables, which end an
    // open paragraph in every HTML parser.
    QString text;
    if (IsPrintOutput()) {
        AppendHTMLLine(text, PageBreak ? u"<div STYLE=\"page-break-before: always\">"_s : u"<div>"_s);
        AppendHTMLLine(text, Content);
        AppendHTMLLine(text, u"</div>"_s);
        return text;
    }
    AppendHTMLLine(text, BeginChapter(Items));
    AppendHTMLLine(text, Content);
    AppendHTMLLine(text, EndChapter());
    return text;
}

// On screen the look comes from the objectname class. In print the colours and fonts are written
// into the cell itself, so a change to these settings shows there without a class rule.
QString TCRVReportGenerator::WriteObjectTitle(const QString& Text) const
{
    if (!IsPrintOutput())
        return u"<div class=\"objectname\">"_s + Esc(Text) + u"</div>"_s;
    return u"<table width=\"85%\" border=0><tr><td width=\"100%\" style=\""_s + u" background-color: "_s +
           Esc(V("CSSOBJECTNAMEBACKGROUND")) + u"; color: "_s + Esc(V("CSSOBJECTNAMECOLOR")) + u"; font-size: "_s +
           Esc(V("CSSOBJECTNAMEFONTSIZE")) + u"; font-weight: "_s + Esc(V("CSSOBJECTNAMEFONTWEIGHT")) +
           u"; font-style: "_s + Esc(V("CSSOBJECTNAMEFONTSTYLE")) + u"; font-decoration: "_s +
           Esc(V("CSSOBJECTNAMEFONTDECORATION")) + u";\"><font face=\""_s + Esc(V("CSSOBJECTNAMEFONTFAMILY")) +
           u", Arial\">"_s + Esc(Text) + u"</font></td></tr></table>"_s;
}

QString TCRVReportGenerator::BeginDetails(const QString& Text)
{
    return u"<div class=\"details\">"_s + Esc(Text) + u"</div>"_s;
}

QString TCRVReportGenerator::BeginDetailsTable() const
{
    return IsPrintOutput() ? u"<table width=\"85%\" border=0 class=\"detailstable\">"_s
                           : u"<table width=\"100%\" border=0 class=\"detailstable\">"_s;
}

void TCRVReportGenerator::WritePageEnd(QString& Page)
{
    AppendHTMLLine(Page, u"</body>"_s);
    AppendHTMLLine(Page, u"</html>"_s);
}

// ---- Cells

QString TCRVReportGenerator::WriteFieldNameCell(const QString& Text, int Width, bool Percent) const
{
    // A width of 0 or less leaves the attribute out and the cell sizes itself. 200 without Percent
    // gives "200", and 25 with Percent gives "25%".
    QString width;
    if (Width > 0)
        width = u" width= \""_s + QString::number(Width) + (Percent ? u"%\""_s : u"\""_s);
    return u"<td valign=\"top\""_s + width + u" class=\"fieldname\">"_s + Esc(Text) + u"</td>"_s;
}

// With Format false, Text goes into the page as it is and must already be escaped HTML. With
// Format true it is plain text and FormatCellText does the escaping.
QString TCRVReportGenerator::WriteFieldDataCell(const QString& Text, const QString& Link, bool Format) const
{
    QString text = Format ? FormatCellText(Text) : Text;
    const QString cell = u"<td valign=\"top\" class=\"fielddata\">"_s;
    if (!Link.isEmpty())
        return cell + u"<A HREF=\""_s + Esc(Link) + u"\">"_s + text + u"</A></td>"_s;
    return cell + text + u"</td>"_s;
}

// Turns relative widths into percentages of their sum. When there are fewer widths than captions,
// the last width is repeated: captions "A,B,C" with widths "100,50" count as 100, 50 and 50, total
// 200, which gives 50%, 25% and 25%.
QString TCRVReportGenerator::WriteHeaderRow(const QString& Captions, const QString& Widths) const
{
    const int n = CountCommaItems(Captions);
    const int m = CountCommaItems(Widths);
    QList<int> widths;
    // A text that is not a number reads as 0, and negative numbers are raised to 0, so one bad
    // entry cannot distort the total.
    for (int i = 0; i < m; ++i)
        widths.append(std::max(0, GetCommaItem(Widths, i).trimmed().toInt()));
    long total = 0;
    for (int i = 0; i < n; ++i)
        total += widths.isEmpty() ? 0 : widths[std::min(i, int(widths.size()) - 1)];
    QString cells;
    for (int i = 0; i < n; ++i) {
        // Must pick the width in the same way as the loop that summed the total, or the shares
        // would not fit together. Each share is rounded by itself, so three equal columns get 33%
        // each, 99% in all.
        const int w = widths.isEmpty() ? 0 : widths[std::min(i, int(widths.size()) - 1)];
        // Widths that add up to nothing give cells without width.
        const int share = total > 0 ? int(std::nearbyint(double(w) / double(total) * 100.0)) : 0;
        cells += WriteFieldNameCell(GetCommaItem(Captions, i), share, true);
    }
    return WrapRow(cells);
}

// Turns plain text into cell HTML in a fixed order: break up long text, escape, then add tags.
// Breaking up has to see the real characters, and the tags must come after escaping.
QString TCRVReportGenerator::FormatCellText(const QString& Text) const
{
    QString text;
    text.reserve(Text.size() + 8);
    for (qsizetype i = 0; i < Text.size(); ++i) {
        text += Text[i];
        // A space after a comma gives the cell a place to wrap: "a,b" becomes "a, b". A comma at
        // the very end gets one too.
        if (Text[i] == u',' && (i + 1 == Text.size() || Text[i + 1] != u' '))
            text += u' ';
    }
    if (IsPrintOutput()) {
        // In print, a name of 31 or more characters with underscores and no space gets one space
        // near its middle, so that it can wrap. Four parts give half = 2 and "a_b _c_d"; two parts
        // give "a _b". An underscore guarantees at least two parts, so half is never 0.
        if (text.contains(u'_') && !text.contains(u' ') && text.size() >= 31) {
            const QStringList parts = text.split(u'_');
            const int half = int(parts.size()) / 2;
            QString joined;
            for (int i = 0; i < parts.size(); ++i) {
                if (i > 0)
                    joined += u'_';
                joined += parts[i];
                if (i + 1 == half)
                    joined += u' ';
            }
            text = joined;
        } else if (text.size() > 34 && !text.contains(u' ') && !text.contains(u'_')) {
            // Text with neither space nor underscore is cut into pieces of 30 characters: 70
            // characters give 30, 30 and 10. The line feeds between them become <BR> below. Text
            // with a comma does not get here, since each comma now has a space behind it.
            QStringList pieces;
            for (qsizetype i = 0; i < text.size(); i += 30)
                pieces << text.mid(i, 30);
            text = pieces.join(u'\n');
        }
    }
    // Escaping comes before the replacements below; done afterwards it would turn the <BR> tags
    // and &nbsp; into visible text.
    QString html = Esc(text);
    // The pair goes first. Replacing the single line feed first would leave a stray carriage
    // return in front of each <BR>.
    html.replace(u"\r\n"_s, u"<BR>"_s);
    html.replace(u'\n', u"<BR>"_s);
    // Keeps the indentation that GetPropertyCellText marks with no-break spaces in code.
    html.replace(QChar(0x00A0), u"&nbsp;"_s);
    return html;
}

// Gives the plain text of one property, with templates filled in. The result is not HTML yet, so
// it has to go through a cell written with Format true.
QString TCRVReportGenerator::GetPropertyCellText(TCRVNamedObject* Object, const QString& Key) const
{
    QString text = Object->GetPropertyValue(Key);
    TCRVTemplateFiller filler;
    filler.DatabaseSettings = DataDictionary ? DataDictionary->DatabaseSettings.get() : nullptr;
    // Without a percent sign there is no placeholder to fill, which spares most plain values the
    // type tests below. The filler also needs the database settings, so without them the text
    // stays as stored.
    if (filler.DatabaseSettings && text.contains(u'%')) {
        auto* entity = dynamic_cast<TCRVEntity*>(Object);
        auto* attribute = dynamic_cast<TCRVAttribute*>(Object);
        auto* code = dynamic_cast<TCRVCodeObject*>(Object);
        if (SameText(Key, u"objectname"_s) && dynamic_cast<TCRVTrigger*>(Object))
            text = filler.FillTriggerTemplate(code, text);
        else if (SameText(Key, u"comment"_s) || SameText(Key, u"note"_s)) {
            // Each kind of object has its own filler method, so the type is found by trying casts.
            // A kind that is not listed keeps its text unfilled.
            if (attribute)
                text = filler.FillColumnTemplate(attribute, text);
            else if (entity)
                text = filler.FillTableTemplate(entity, text);
            else if (auto* c = dynamic_cast<TCRVConstraint*>(Object))
                text = filler.FillConstraintTemplate(c, text);
            else if (auto* x = dynamic_cast<TCRVIndex*>(Object))
                text = filler.FillIndexTemplate(x, text);
            else if (auto* v = dynamic_cast<TCRVView*>(Object))
                text = filler.FillViewTemplate(v, text);
            else if (auto* p = dynamic_cast<TCRVProcedure*>(Object))
                text = filler.FillProcedureTemplate(p, text);
            else if (dynamic_cast<TCRVTrigger*>(Object))
                text = filler.FillTriggerTemplate(code, text);
        } else if (Key == u"code") {
            // Only views, procedures, triggers and rules are filled for the code property; the
            // code of other objects is shown as stored.
            if (auto* v = dynamic_cast<TCRVView*>(Object))
                text = filler.FillViewTemplate(v, text);
            else if (auto* p = dynamic_cast<TCRVProcedure*>(Object))
                text = filler.FillProcedureTemplate(p, text);
            else if (dynamic_cast<TCRVTrigger*>(Object))
                text = filler.FillTriggerTemplate(code, text);
            else if (auto* r = dynamic_cast<TCRVRule*>(Object))
                text = filler.FillRuleTemplate(r, text);
        }
    }
    // Brings line ends to a single line feed before the split below, so that no line keeps a
    // carriage return at its end.
    text.replace(u"\r\n"_s, u"\n"_s);
    if (Key == u"code" && !IsPrintOutput()) {
        QStringList lines = text.split(u'\n');
        for (QString& line : lines) {
            // HTML collapses runs of spaces, so the leading ones become no-break spaces and the
            // code keeps its indentation. Spaces further inside the line are left alone so that it
            // can still wrap, and the loop stops at the first other character, a tab included.
            qsizetype i = 0;
            while (i < line.size() && line[i] == u' ')
                line[i++] = QChar(0x00A0);
        }
        text = lines.join(u'\n') + u'\n';
    }
    if (auto* attribute = dynamic_cast<TCRVAttribute*>(Object)) {
        if (Key == u"key")
            text.remove(u'(').remove(u')');
        // A data type text that starts with @ is replaced by the type's own DataType text when the
        // column has a type object; otherwise the text stays as it is.
        if (SameText(Key, u"datatype"_s) && text.startsWith(u'@') && attribute->GetDataType())
            text = attribute->GetDataType()->DataType;
    }
    return text;
}

// ---- Anchors

QString TCRVReportGenerator::AnchorOf(const TCRVNamedObject* Object)
{
    // The names as written (leaving out identifier quotes would give "a\"b" and "ab" one anchor),
    // each encoded with its dots, so that only the dots between schema, table and column join.
    QStringList parts;
    // Adds the schema, if there is one, and then the name as separate parts, so that each is
    // encoded on its own.
    const auto written = [&](const TCRVNamedObject* o) {
        if (const auto* d = dynamic_cast<const TCRVDatabaseObject*>(o); d && !d->NameSchema().isEmpty())
            parts << d->NameSchema();
        parts << o->GetName();
    };
    // A column is identified by its table as well, since many tables may have a column of the same
    // name. Without a table only the column name is left.
    if (const auto* attribute = dynamic_cast<const TCRVAttribute*>(Object)) {
        if (const TCRVEntity* owner = attribute->GetEntity())
            written(owner);
        parts << attribute->GetName();
    } else {
        written(Object);
    }
    QString anchor;
    for (const QString& part : parts) {
        if (!anchor.isEmpty())
            anchor += u'.';
        // The last argument makes the dot be encoded too, which percent encoding would normally
        // leave alone. Schema "dbo", table "a.b" and column "c" give "dbo.a%2Eb.c", which differs
        // from table "a" with column "b.c", "dbo.a.b%2Ec".
        anchor += QString::fromLatin1(QUrl::toPercentEncoding(part, QByteArray(), "."));
    }
    return anchor;
}

// Returns the link unescaped; WriteFieldDataCell escapes it when it builds the cell.
QString TCRVReportGenerator::LinkTo(const QString& FileKey, const TCRVNamedObject* Object) const
{
    return Settings.GetValue(FileKey) + u'#' + AnchorOf(Object);
}

// ---- Files

void TCRVReportGenerator::SavePage(const QString& FileName, const QString& Page) const
{
    // QSaveFile writes to a temporary file and renames it in commit, so if a step fails the page
    // that was there before stays whole.
    const QString path = WithSlash(V("OUTPUTPATHHTML")) + FileName;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(Page.toUtf8()) < 0 || !file.commit())
        throw ECRVError(u"Unable to write to "_s + QDir::toNativeSeparators(path));
}

// Does nothing while no print document is open. The marker goes in front of the text, so the page
// head that Generate writes directly comes before the first marker.
void TCRVReportGenerator::AppendPrint(const QString& Text)
{
    // Each piece is a part of its own, so the converters never hold the whole document.
    if (m_PrintFile && m_PrintFile->write((ReportPrintPartMarker() + Text).toUtf8()) < 0)
        throw ECRVError(u"Unable to write to "_s + QDir::toNativeSeparators(m_PrintFile->fileName()));
}

// Hands the collected text to the print document or to the open detail file and leaves Page empty,
// so the caller simply goes on appending. The added line break replaces the one AppendHTMLLine
// would have put before the next line.
void TCRVReportGenerator::FlushDetail(QString& Page)
{
    if (IsPrintOutput()) {
        AppendPrint(Page + u"\r\n"_s);
    } else if (m_DetailFile) {
        if (m_DetailFile->write((Page + u"\r\n"_s).toUtf8()) < 0)
            throw ECRVError(u"Unable to write to "_s + QDir::toNativeSeparators(m_DetailFile->fileName()));
    }
    Page.clear();
    ProcessEvents();
}

// ---- List pages

QString TCRVReportGenerator::WriteListTable(const QList<TCRVNamedObject*>& Objects, int ListID,
                                            const QString& DetailsFlagKey, const QString& DetailsFileKey,
                                            bool OwnerLinks, bool NameLinks)
{
    // An empty section gives a sentence instead of a table, for example "No tables available."
    // with the default captions.
    if (Objects.isEmpty())
        return Esc(u"No "_s + GetSectionCaption(TCRVReportLists::GetListObjectKind(ListID)).toLower() +
                   u" available."_s);
    // Keys, captions and widths run in parallel: one entry each per column of the table. A
    // property without a width is given "0", because an empty entry would not keep its place
    // clearly in the comma list.
    const QStringList keys = *ReportLists.GetSelectedProperties(ListID);
    QStringList captions, widths;
    for (const QString& key : keys) {
        captions << ReportLists.GetCaptionMap(ListID)->RightToLeft(key);
        const QString w = ReportLists.GetWidthMap(ListID)->LeftToRight(key);
        widths << (w.isEmpty() ? u"0"_s : w);
    }
    QString table;
    // Built once and used again at the top of each print batch, so that all the tables of one list
    // have the same columns.
    const QString header = WriteHeaderRow(captions.join(u','), widths.join(u','));
    AppendHTMLLine(table, BeginDetailsTable());
    AppendHTMLLine(table, header);
    const bool screen = !IsPrintOutput();
    for (qsizetype row = 0; row < Objects.size(); ++row) {
        TCRVNamedObject* object = Objects[row];
        // A long list goes to the print document in tables of ListBatch rows, each a part.
        if (!screen && row > 0 && row % ListBatch == 0) {
            AppendHTMLLine(table, EndTable());
            table += ReportPrintPartMarker();
            AppendHTMLLine(table, BeginDetailsTable());
            AppendHTMLLine(table, header);
        }
        QString nameLink, ownerLink;
        // Links lead to other pages and so exist only on screen. They are also left out when the
        // detail page they point to is not written.
        if (screen) {
            if (NameLinks && ZeroOneToBool(Settings.GetValue(DetailsFlagKey)))
                nameLink = LinkTo(DetailsFileKey, object);
            // Only columns have an owner to link to, and the link goes to the anchor that
            // WriteTableDetails sets for that table.
            if (OwnerLinks && Flag("INCLUDEDETAILSOFTABLES"))
                if (auto* a = dynamic_cast<TCRVAttribute*>(object); a && a->GetEntity())
                    ownerLink = LinkTo(u"FILEENTITYDETAILS"_s, a->GetEntity());
        }
        QString cells;
        for (const QString& key : keys) {
            QString link;
            if (NameLinks && SameText(key, u"objectname"_s))
                link = nameLink;
            else if (OwnerLinks && SameText(key, u"ownername"_s))
                link = ownerLink;
            cells += WriteFieldDataCell(GetPropertyCellText(object, key), link, true);
        }
        AppendHTMLLine(table, WrapRow(cells));
    }
    AppendHTMLLine(table, EndTable());
    return table;
}

void TCRVReportGenerator::BuildListPage(int Index, const QList<TCRVNamedObject*>& Objects)
{
    const TSection& s = Sections()[Index];
    // Tables and columns must also be included as a section, because they share one include
    // setting; for the other kinds the list flag alone decides.
    if (!Flag(s.ListFlag) || (s.Kind == okEntity || s.Kind == okAttribute ? !Included(s) : false))
        return;
    Progress(s.ProgressName ? u"Building "_s + L1(s.ProgressName) + u" list page."_s
                            : u"Building "_s + V(s.Kind == okEntity ? "CAPTIONENTITY" : "CAPTIONATTRIBUTE") +
                                  u" list page."_s);
    // Captions and files are extended together, so that the tab at a given position always opens
    // the file at the same position.
    QString captions = V(s.ListCaption), files = V(s.ListFile);
    if (Flag(s.DetailFlag)) {
        captions += u',' + V(s.DetailCaption);
        files += u',' + V(s.DetailFile);
    }
    const QString table =
        WriteListTable(Objects, s.ListID, L1(s.DetailFlag), L1(s.DetailFile), s.Kind == okAttribute, true);
    QString page;
    // On screen the tabs stand above the chapter frame. In print the heading goes inside it, so
    // that the page break comes before the heading and not between heading and table.
    if (!IsPrintOutput()) {
        WritePageHead(page);
        AppendHTMLLine(page, WriteMenu());
        AppendHTMLLine(page, WriteTabs(captions, files, V(s.ListCaption)));
        AppendHTMLLine(page, WriteChapterFrame(QString(), table, true));
        WritePageEnd(page);
        SavePage(V(s.ListFile), page);
    } else {
        AppendPrint(WriteChapterFrame(QString(), WriteTabs(captions, files, V(s.ListCaption)) + table, true));
    }
}

// ---- Detail pages

QString TCRVReportGenerator::WriteObjectListTable(QList<TCRVNamedObject*> Objects, int ListID, bool Links)
{
    // The empty result tells WriteTableDetails to leave out the heading of a part that has no
    // objects.
    if (Objects.isEmpty())
        return QString();
    const QStringList keys = *ReportLists.GetSelectedProperties(ListID);
    QStringList captions, widths;
    for (const QString& key : keys) {
        captions << ReportLists.GetCaptionMap(ListID)->RightToLeft(key);
        const QString w = ReportLists.GetWidthMap(ListID)->LeftToRight(key);
        widths << (w.isEmpty() ? u"0"_s : w);
    }
    QString table;
    AppendHTMLLine(table, BeginDetailsTable());
    AppendHTMLLine(table, WriteHeaderRow(captions.join(u','), widths.join(u',')));
    // List 2 holds the columns of a table, whose order in the model carries meaning, so they are
    // not sorted by name. Objects is a copy, so the sort does not disturb the caller's list.
    if (Flag("SORTOBJECTS") && ListID != 2)
        std::stable_sort(Objects.begin(), Objects.end(), [](const TCRVNamedObject* a, const TCRVNamedObject* b) {
            return CompareObjectsByName(a, b) < 0;
        });
    for (TCRVNamedObject* object : Objects) {
        QString link;
        // Links here always point to the column details page, so Links may be true only for a list
        // of columns.
        if (!IsPrintOutput() && Links && Flag("INCLUDEDETAILSOFCOLUMNS"))
            link = LinkTo(u"FILEATTRIBUTEDETAILS"_s, object);
        QString cells;
        for (const QString& key : keys)
            cells += WriteFieldDataCell(GetPropertyCellText(object, key), key == u"objectname" ? link : QString(),
                                        true);
        AppendHTMLLine(table, WrapRow(cells));
    }
    AppendHTMLLine(table, EndTable());
    return table;
}

namespace {
// An empty named anchor ahead of the object's title. It takes its name from AnchorOf, as LinkTo
// does, and the two must stay the same or the links lead nowhere.
QString Anchor(const TCRVNamedObject* Object)
{
    const QString a = TCRVReportGenerator::AnchorOf(Object);
    return u"<A NAME=\""_s + a + u"\"></A>"_s;
}
// The model's list classes share only the form of Count and GetItem, so a template copies their
// pointers into the one list type that WriteObjectListTable takes.
template <class T> QList<TCRVNamedObject*> ItemsOf(const T& List)
{
    QList<TCRVNamedObject*> items;
    for (int i = 0; i < List.Count(); ++i)
        items.append(List.GetItem(i));
    return items;
}
} // namespace

QList<TCRVNamedObject*> TCRVReportGenerator::RelationshipsOf(const TCRVEntity* Entity)
{
    // Sorted once for the run: the relationships where each entity is the parent, then those
    // where it is the child, each in the model's order.
    if (!m_Relationships) {
        // Reading the relationships once avoids going through all of them again for each table.
        // The result is valid only while the model does not change, and Generate drops it at both
        // ends of a run.
        m_Relationships = std::make_unique<TRelationshipsOf>();
        QList<TCRVRelationship*> all;
        DataDictionary->GetRelationships(all);
        for (TCRVRelationship* r : all)
            m_Relationships->Parent[r->GetParentEntity()].append(r);
        for (TCRVRelationship* r : all)
            m_Relationships->Child[r->GetChildEntity()].append(r);
    }
    // A relationship from a table to itself stands in both lists and so appears twice. A table
    // without relationships gives an empty list.
    return m_Relationships->Parent.value(Entity) + m_Relationships->Child.value(Entity);
}

// Writes the table's own properties from list 1, then a smaller table for each kind of part that
// is switched on. None of this goes to a file here; WriteDetailPage flushes it.
QString TCRVReportGenerator::WriteTableDetails(TCRVEntity* Entity)
{
    QString text;
    AppendHTMLLine(text, Anchor(Entity));
    AppendHTMLLine(text, WriteObjectTitle(V("CAPTIONENTITY") + u": "_s + Entity->GetName()));
    AppendHTMLLine(text, BeginDetailsTable());
    const QStringList keys = *ReportLists.GetSelectedProperties(1);
    for (const QString& key : keys)
        AppendHTMLLine(text, WrapRow(WriteFieldNameCell(ReportLists.GetCaptionMap(1)->RightToLeft(key), 200, false) +
                                     WriteFieldDataCell(GetPropertyCellText(Entity, key), QString(), true)));
    AppendHTMLLine(text, EndTable());
    AppendHTMLLine(text, u"<BR>"_s);
    if (Flag("INCLUDEDETAILSOFTABLESCOLUMNS")) {
        AppendHTMLLine(text, BeginDetails(V("CAPTIONATTRIBUTES") + u':'));
        AppendHTMLLine(text, WriteObjectListTable(ItemsOf(Entity->Attributes), 2, true));
        AppendHTMLLine(text, u"<BR>"_s);
    }
    if (Flag("INCLUDEDETAILSOFTABLESRELATIONSHIPS")) {
        const QString table = WriteObjectListTable(RelationshipsOf(Entity), 3, false);
        // The table is built before its heading, so that a table without relationships does not
        // show a heading with nothing under it.
        if (!table.isEmpty()) {
            AppendHTMLLine(text, BeginDetails(V("CAPTIONRELATIONSHIPS") + u':'));
            AppendHTMLLine(text, table);
        }
        AppendHTMLLine(text, u"<BR>"_s);
    }
    // Covers the parts that differ only in flag, objects, list and caption. The final break is
    // optional because triggers come last and WriteDetailPage adds the space between objects.
    const auto part = [&](const char* flag, const QList<TCRVNamedObject*>& objects, int id, const char* caption,
                          bool br) {
        if (!Flag(flag))
            return;
        const QString table = WriteObjectListTable(objects, id, false);
        if (table.isEmpty())
            return;
        AppendHTMLLine(text, BeginDetails(V(caption) + u':'));
        AppendHTMLLine(text, table);
        if (br)
            AppendHTMLLine(text, u"<BR>"_s);
    };
    part("INCLUDEDETAILSOFTABLESINDEXES", ItemsOf(Entity->Indexes), 4, "CAPTIONINDEXES", true);
    // The combined constraint list can be null, and ItemsOf needs a real list, hence the test
    // here.
    if (TCRVConstraintsList* constraints = Entity->GetAllConstraints())
        part("INCLUDEDETAILSOFTABLESCONSTRAINTS", ItemsOf(*constraints), 5, "CAPTIONCONSTRAINTS", true);
    part("INCLUDEDETAILSOFTABLESTRIGGERS", ItemsOf(Entity->Triggers), 6, "CAPTIONTRIGGERS", false);
    return text;
}

// Owner may be null; the owner name is then shown without a link.
QString TCRVReportGenerator::WriteColumnDetails(TCRVEntity* Owner, TCRVAttribute* Attribute)
{
    QString text;
    AppendHTMLLine(text, Anchor(Attribute));
    AppendHTMLLine(text, WriteObjectTitle(V("CAPTIONATTRIBUTE") + u": "_s + Attribute->GetName()));
    AppendHTMLLine(text, BeginDetailsTable());
    const bool screen = !IsPrintOutput();
    const QString ownerLink =
        screen && Owner && Flag("INCLUDEDETAILSOFTABLES") ? LinkTo(u"FILEENTITYDETAILS"_s, Owner) : QString();
    for (const QString& key : *ReportLists.GetSelectedProperties(8))
        AppendHTMLLine(text, WrapRow(WriteFieldNameCell(ReportLists.GetCaptionMap(8)->RightToLeft(key), 200, false) +
                                     WriteFieldDataCell(GetPropertyCellText(Attribute, key),
                                                        SameText(key, u"ownername"_s) ? ownerLink : QString(), true)));
    AppendHTMLLine(text, EndTable());
    return text;
}

// The general form for kinds without a layout of their own: relationships, views, procedures,
// sequences and rules. The caller supplies the title word and the property list.
QString TCRVReportGenerator::WriteObjectDetails(TCRVNamedObject* Object, const QString& TitleCaption, int ListID)
{
    QString text;
    AppendHTMLLine(text, Anchor(Object));
    AppendHTMLLine(text, WriteObjectTitle(TitleCaption + u": "_s + Object->GetName()));
    AppendHTMLLine(text, BeginDetailsTable());
    for (const QString& key : *ReportLists.GetSelectedProperties(ListID))
        AppendHTMLLine(text,
                       WrapRow(WriteFieldNameCell(ReportLists.GetCaptionMap(ListID)->RightToLeft(key), 200, false) +
                               WriteFieldDataCell(GetPropertyCellText(Object, key), QString(), true)));
    AppendHTMLLine(text, EndTable());
    return text;
}

QString TCRVReportGenerator::WriteDomainDetails(TCRVDomain* Domain)
{
    QString text;
    AppendHTMLLine(text, Anchor(Domain));
    AppendHTMLLine(text, WriteObjectTitle(u"Domain: "_s + Domain->GetName()));
    AppendHTMLLine(text, BeginDetailsTable());
    for (const QString& key : *ReportLists.GetSelectedProperties(10)) {
        const QString caption = ReportLists.GetCaptionMap(10)->RightToLeft(key);
        // A property that has no caption is left out of a domain's details, unlike in the other
        // detail tables.
        if (!caption.isEmpty())
            AppendHTMLLine(text, WrapRow(WriteFieldNameCell(caption, 200, false) +
                                         WriteFieldDataCell(GetPropertyCellText(Domain, key), QString(), true)));
    }
    AppendHTMLLine(text, EndTable());
    AppendHTMLLine(text, BeginDetails(u"Domain usage:"_s));
    AppendHTMLLine(text, BeginDetailsTable());
    // A single column takes the whole width whatever its number is: 13000 of 13000 gives 100%.
    AppendHTMLLine(text, WriteHeaderRow(u"Columns"_s, u"13000"_s));
    // Looks through all the tables of the dictionary, not just the selected ones, so the usage
    // list is complete even in a partial report.
    QList<TCRVEntity*> entities;
    DataDictionary->GetEntities(entities);
    TCRVObjectList list;
    for (TCRVEntity* e : entities)
        list.append(e);
    QList<TCRVAttribute*> users;
    GetAttributesUsingDomain(Domain->ID(), list, users);
    const bool link = !IsPrintOutput() && Flag("INCLUDEDETAILSOFCOLUMNS");
    for (TCRVAttribute* a : users) {
        const TCRVEntity* owner = a->GetEntity();
        // Shows table and column as "ORDERS.ID", without the schema. The link still leads to the
        // right column, as its anchor includes the schema.
        AppendHTMLLine(text, WrapRow(WriteFieldDataCell((owner ? owner->GetName() : QString()) + u'.' + a->GetName(),
                                                        link ? LinkTo(u"FILEATTRIBUTEDETAILS"_s, a) : QString(),
                                                        true)));
    }
    AppendHTMLLine(text, EndTable());
    return text;
}

// Writes the details of one kind piece by piece, so that a large model never stands in memory as
// one page. On screen the pieces go to m_DetailFile, which is committed at the end; in print they
// go to the shared print document.
void TCRVReportGenerator::WriteDetailPage(int Index, const QList<TCRVNamedObject*>& Objects)
{
    const TSection& s = Sections()[Index];
    const bool tablesOrColumns = s.Kind == okEntity || s.Kind == okAttribute;
    const bool shown = Flag(s.DetailFlag) && (!tablesOrColumns || Included(s));
    if (tablesOrColumns) {
        if (!shown)
            return;
        Progress(u"Building "_s + V(s.Kind == okEntity ? "CAPTIONENTITY" : "CAPTIONATTRIBUTE") + u" details page."_s);
    } else {
        Progress(u"Building "_s + L1(s.ProgressName) + u" detail page."_s);
        if (!shown)
            return;
    }
    const bool print = IsPrintOutput();
    QString page;
    if (!print)
        WritePageHead(page);
    AppendHTMLLine(page, WriteMenu());
    QString captions, files;
    // The list tab, if its page exists, comes first, the same order as on the list page, so the
    // tabs do not change places between the two.
    if (Flag(s.ListFlag)) {
        captions = V(s.ListCaption) + u',';
        files = V(s.ListFile) + u',';
    }
    captions += V(s.DetailCaption);
    files += V(s.DetailFile);
    if (!print) {
        AppendHTMLLine(page, WriteTabs(captions, files, V(s.DetailCaption)));
        const QString path = WithSlash(V("OUTPUTPATHHTML")) + V(s.DetailFile);
        // Stays open over all flushes. Until the commit at the end the text is in a temporary
        // file, so a run that stops halfway does not replace an earlier page.
        m_DetailFile = std::make_unique<QSaveFile>(path);
        if (!m_DetailFile->open(QIODevice::WriteOnly))
            throw ECRVError(u"Unable to write to "_s + QDir::toNativeSeparators(path));
        QString items;
        // The links hold only an anchor, because the objects they lead to are on this same page.
        if (Flag("DOPTIONSHTMLOBJECTBROWSER"))
            for (const TCRVNamedObject* o : Objects)
                AppendHTMLLine(items, u"<li><a href=\"#"_s + AnchorOf(o) + u"\">"_s + Esc(o->GetName()) +
                                          u"</a></li>"_s);
        AppendHTMLLine(page, BeginChapter(items));
    } else {
        // The heading is a closed division of its own. The details that follow are cut into parts
        // at each flush, and a division around them all would stretch over many parts.
        AppendHTMLLine(page, WriteChapterFrame(QString(), WriteChapterName(V(s.DetailCaption)), true));
    }
    QString title;
    switch (s.Kind) {
    case okRelationship: title = u"Relationship"_s; break;
    case okView: title = u"View"_s; break;
    case okProcedure: title = u"Procedure"_s; break;
    case okRule: title = u"Rule"_s; break;
    // The word for a sequence comes from the database settings, with "Sequence" as the fallback.
    // It is shown with one capital: "GENERATOR" becomes "Generator".
    case okSequence: {
        QString label = DataDictionary && DataDictionary->DatabaseSettings
                            ? DataDictionary->DatabaseSettings->seqlabel
                            : QString();
        if (label.isEmpty())
            label = u"Sequence"_s;
        title = label.left(1).toUpper() + label.mid(1).toLower();
        break;
    }
    default: break;
    }
    for (int i = 0; i < Objects.size(); ++i) {
        TCRVNamedObject* o = Objects[i];
        // Tables, columns and domains have layouts of their own; the rest share
        // WriteObjectDetails. Tables are the slowest to write, so events are processed after each
        // one and not just at the flushes.
        if (auto* e = dynamic_cast<TCRVEntity*>(o)) {
            AppendHTMLLine(page, WriteTableDetails(e));
            ProcessEvents();
        } else if (auto* a = dynamic_cast<TCRVAttribute*>(o))
            AppendHTMLLine(page, WriteColumnDetails(a->GetEntity(), a));
        else if (auto* d = dynamic_cast<TCRVDomain*>(o))
            AppendHTMLLine(page, WriteDomainDetails(d));
        else
            AppendHTMLLine(page, WriteObjectDetails(o, title, s.DetailListID));
        AppendHTMLLine(page, u"<BR>"_s);
        AppendHTMLLine(page, u"<BR>"_s);
        // The first object is flushed at once together with the page head, then the text goes out
        // after each further 25 objects.
        if (i % DetailBatch == 0)
            FlushDetail(page);
    }
    if (Objects.isEmpty())
        AppendHTMLLine(page, Esc(u"No "_s + GetSectionCaption(s.Kind).toLower() + u" available."_s));
    // The print chapter is closed already; its content follows as a division of its own.
    if (!print) {
        AppendHTMLLine(page, EndChapter());
        WritePageEnd(page);
    }
    // Writes what came after the last full batch, including the end of the page on screen. It must
    // run before the commit below.
    FlushDetail(page);
    if (m_DetailFile) {
        // The name is copied because the file object is gone by the time the message is built.
        // Resetting it before the throw leaves no finished file behind for the next section.
        const QString path = m_DetailFile->fileName();
        const bool ok = m_DetailFile->commit();
        m_DetailFile.reset();
        if (!ok)
            throw ECRVError(u"Unable to write to "_s + QDir::toNativeSeparators(path));
    }
}

// ---- Title page and diagram page

QString TCRVReportGenerator::WriteEntriesTable(const TCRVSettingsList& Entries) const
{
    QString table;
    AppendHTMLLine(table, BeginDetailsTable());
    for (int i = 0; i < Entries.Count(); ++i) {
        QString value = Entries.Values()[i];
        // Entries may hold the literal characters #13#10 for a line break, so these are turned
        // into a real one before the text is escaped.
        value.replace(u"#13#10"_s, u"\n"_s);
        if (value.isEmpty())
            continue;
        // Escaped here, before the <BR> tags are added, which is why the cell is written with
        // Format false.
        QString html = Esc(value);
        html.replace(u"\r\n"_s, u"<BR>"_s).replace(u'\n', u"<BR>"_s);
        AppendHTMLLine(table,
                       WrapRow(WriteFieldNameCell(Entries.Names()[i], 150, false) + WriteFieldDataCell(html, {}, false)));
    }
    AppendHTMLLine(table, EndTable());
    return table;
}

void TCRVReportGenerator::BuildTitlePage()
{
    TCRVSettingsList entries;
    // Works on a copy: the title is taken out of the table, but DocumentEntries must keep it for
    // the heads of the screen pages.
    entries.Assign(DocumentEntries);
    entries.Delete(u"Title"_s);
    const QString table = WriteEntriesTable(entries);
    if (!IsPrintOutput()) {
        QString page;
        WritePageHead(page);
        AppendHTMLLine(page, WriteMenu());
        AppendHTMLLine(page, WriteChapterFrame(QString(), WriteObjectTitle(V("CAPTIONTITLEPAGE")) + table, true));
        WritePageEnd(page);
        SavePage(V("FILETITLEPAGE"), page);
    } else {
        QString heading = u"<BR><BR><BR><B><FONT SIZE=5>"_s + Esc(DocumentEntries.GetValue(u"Title"_s)) +
                          u"</FONT></B>"_s;
        // Empty lines push the table of entries down, so that the title stands by itself in the
        // upper part of the first print page.
        for (int i = 0; i < 15; ++i)
            heading += u"<BR>"_s;
        AppendPrint(WriteChapterFrame(QString(), WriteTabs(QString(), QString(), QString()) + heading + table, false));
    }
}

QString TCRVReportGenerator::WriteDiagramImage()
{
    // Diagrams are stored as parallel lists joined by "||||". An empty setting must give no items,
    // whereas split would give one empty item and so a diagram without a file.
    const auto split = [&](const char* key) {
        const QString v = V(key);
        return v.isEmpty() ? QStringList() : v.split(u"||||"_s);
    };
    const QStringList names = split("ERDIAGRAMNAMES"), files = split("ERDIAGRAMIMAGEFILENAMES"),
                      heights = split("ERDIAGRAMIMAGEHEIGHTS"), widths = split("ERDIAGRAMIMAGEWIDTHS"),
                      maps = split("ERIMAGEMAPS");
    // The list of files decides how many diagrams there are, and a shorter list gives empty texts.
    // With files "a.png||||b.png" and names "Main", the second diagram has an empty title.
    const auto item = [](const QStringList& list, int i) { return i < list.size() ? list[i] : QString(); };
    QString content, collected;
    const bool print = IsPrintOutput();
    for (int i = 0; i < files.size(); ++i) {
        // The current diagram is put into Settings and read back through V. After the loop these
        // four settings keep the values of the last diagram.
        Settings.SetValue(u"ERIMAGEMAP"_s, item(maps, i));
        Settings.SetValue(u"ERDIAGRAMIMAGEFILENAME"_s, files[i]);
        Settings.SetValue(u"ERDIAGRAMIMAGEHEIGHT"_s, item(heights, i));
        Settings.SetValue(u"ERDIAGRAMIMAGEWIDTH"_s, item(widths, i));
        const QString map = V("ERIMAGEMAP");
        const QString img = u"<img alt=\"\" src=\""_s + Esc(V("ERDIAGRAMIMAGEFILENAME")) + u"\" height=\""_s +
                            Esc(V("ERDIAGRAMIMAGEHEIGHT")) + u"\" width=\""_s + Esc(V("ERDIAGRAMIMAGEWIDTH")) +
                            u"\" border=\"0\""_s;
        QString block;
        // Clickable areas make sense only on screen. The map is HTML already and goes in
        // unescaped, with its file placeholders replaced by the real detail pages.
        if (!map.isEmpty() && !print) {
            QString m = map;
            m.replace(u"<entfile>"_s, Esc(V("FILEENTITYDETAILS")), Qt::CaseInsensitive);
            m.replace(u"<relfile>"_s, Esc(V("FILERELATIONSHIPDETAILS")), Qt::CaseInsensitive);
            // All diagrams share one screen page, so each map needs its own name. The index makes
            // it so, and it must match the usemap reference below: the first diagram uses
            // TVK_MAP0.
            m.replace(u"map name=\"TARVIK_MAP\""_s, u"map name=\"TVK_MAP"_s + QString::number(i) + u'"',
                      Qt::CaseInsensitive);
            block = img + u" usemap=\"#TVK_MAP"_s + QString::number(i) + u"\">\r\n"_s + m;
        } else {
            block = img + u'>';
        }
        const QString name = item(names, i);
        // On screen the diagrams are collected into one chapter; in print each gets a chapter of
        // its own and so starts on a new page.
        if (!print)
            collected += WriteObjectTitle(name) + block + u"\r\n"_s;
        else
            AppendHTMLLine(content, WriteChapterFrame(QString(), WriteChapterName(name) + block, true));
    }
    if (!print)
        AppendHTMLLine(content, WriteChapterFrame(QString(), collected, true));
    return content;
}

void TCRVReportGenerator::BuildDiagramPages()
{
    Progress(u"Building ER diagrams."_s);
    QString page;
    if (!IsPrintOutput())
        WritePageHead(page);
    AppendHTMLLine(page, WriteMenu());
    AppendHTMLLine(page, WriteDiagramImage());
    if (!IsPrintOutput()) {
        WritePageEnd(page);
        SavePage(V("ERFILEDIAGRAM"), page);
    } else {
        AppendPrint(page);
    }
}

// ---- The run

void TCRVReportGenerator::Generate(TCRVDataDictionary* Dictionary)
{
    // Comes before anything is written, so a bad page name stops the run with the output folder
    // untouched.
    CheckPageFileNames(Settings, u"The report settings"_s);
    DataDictionary = Dictionary;
    // The relationships read for the run go with it.
    m_Relationships.reset();
    // A scope guard made from a unique_ptr: its deleter clears the relationships when Generate
    // returns or throws. It holds this only because a deleter is not called for a null pointer,
    // and it does not delete the generator.
    const std::unique_ptr<void, std::function<void(void*)>> forget(
        this, [this](void*) { m_Relationships.reset(); });
    PrepareReportLists();
    OutputBase.clear();
    Settings.SetValue(u"OUTPUTPATHHTML"_s, WithSlash(V("OUTPUTPATHHTML")));
    const bool print = IsPrintOutput();
    // Drops a print document left open by an earlier run that failed; without a commit its
    // temporary file is discarded.
    m_PrintFile.reset();
    if (print) {
        const QString file = SameText(V("OUTPUTTYPE"), u"RTF"_s) ? V("OUTPUTFILERTF") : V("OUTPUTPATHPDF");
        // The output path without its last extension: "C:\r\my.report.pdf" gives "C:/r/my.report".
        OutputBase = FolderOf(file) + QFileInfo(QString(file).replace(u'\\', u'/')).completeBaseName();
    } else if (Flag("CSSCREATEAUTOMATICALLY")) {
        WriteStyleSheet();
    }
    if (print) {
        const QString path = PrintDocumentFileName();
        m_PrintFile = std::make_unique<QSaveFile>(path);
        QString head;
        WritePageHead(head);
        // The head is written directly rather than through AppendPrint, so that no part marker
        // comes before it.
        if (!m_PrintFile->open(QIODevice::WriteOnly) || m_PrintFile->write(head.toUtf8()) < 0)
            throw ECRVError(u"Unable to write to "_s + QDir::toNativeSeparators(path));
    }
    BuildTitlePage();
    BuildDiagramPages();
    QList<TCRVNamedObject*> objects;
    // Objects are selected once for each section and used for both its pages, so the list and the
    // details show the same objects in the same order.
    for (int i = 0; i < int(Sections().size()); ++i) {
        SelectObjectsToDocument(objects, Sections()[i].Kind);
        BuildListPage(i, objects);
        WriteDetailPage(i, objects);
    }
    objects.clear();
    if (print) {
        QString end;
        WritePageEnd(end);
        // The document must be committed before WriteOutputFiles runs, because until then it
        // exists only under a temporary name. Resetting m_PrintFile also closes it on failure,
        // before the exception leaves.
        const bool ok = m_PrintFile->write((u"\r\n"_s + end).toUtf8()) >= 0 && m_PrintFile->commit();
        m_PrintFile.reset();
        if (!ok)
            throw ECRVError(u"Unable to write to "_s + QDir::toNativeSeparators(PrintDocumentFileName()));
        WriteOutputFiles();
    }
}
