#pragma once

#include "foundation/zSettingsList.h"
#include "model/zModelConsts.h"
#include "reports/zReportLists.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <memory>

class QSaveFile;
class TCRVDataDictionary;
class TCRVNamedObject;
class TCRVEntity;
class TCRVAttribute;
class TCRVDomain;
class TCRVObject;

// One documentation report run: linked HTML pages with a style sheet ("screen" form), or one
// HTML document in the "print" form that is then converted into RTF or PDF.
//
// Every text taken from the model, the settings or the document entries is HTML-escaped where it
// enters a page; anchors are the percent-encoded qualified names of the objects (a column's
// anchor is its table's and its own name), so every link leads to one object and every page
// stays valid markup whatever the names hold.
class TCRVReportGenerator
{
public:
    TCRVReportGenerator();
    ~TCRVReportGenerator();
    TCRVReportGenerator(const TCRVReportGenerator&) = delete;
    TCRVReportGenerator& operator=(const TCRVReportGenerator&) = delete;

    TCRVSettingsList Settings;
    TCRVSettingsList DocumentEntries;
    TCRVReportLists ReportLists;
    TCRVDataDictionary* DataDictionary = nullptr;
    std::array<quint32, 267> ConversionRecord{};
    QString OutputBase;
    std::function<void(TCRVReportGenerator* Sender, const QString& Text)> OnProgress;

    const QString& TargetDBID() const { return m_TargetDBID; }
    void SetTargetDBID(const QString& ID);
    void SetDefaults();
    void SetStyleDefaults();
    void LoadTargetSettings();
    void PrepareReportLists();
    bool IsSectionWanted(TCRVObjectKind Kind) const;
    QString GetSectionCaption(TCRVObjectKind Kind) const;
    void SelectObjectsToDocument(QList<TCRVNamedObject*>& List, TCRVObjectKind Kind);
    // Throws ECRVError when a page or the converted file cannot be written.
    void Generate(TCRVDataDictionary* Dictionary);
    QString GetOutputFolder() const;
    bool IsPrintOutput() const;
    // Throws ECRVError, naming Source and the value, when a page or style-sheet name of Settings
    // is not a plain file name, which alone keeps every page inside the output folder.
    static void CheckPageFileNames(const TCRVSettingsList& Settings, const QString& Source);

    // ---- Page frame
    static void AppendHTMLLine(QString& Page, const QString& Line);
    static int CountCommaItems(const QString& Text);
    static QString GetCommaItem(const QString& Text, int Index);
    void WritePageHead(QString& Page) const;
    QString WriteMenu() const;
    static QString WriteMenuItem(const QString& Caption, const QString& File);
    QString WriteTabs(const QString& Captions, const QString& Files, const QString& Current) const;
    QString WriteChapterName(const QString& Caption) const;
    static QString WriteObjectBrowser(const QString& Items);
    QString BeginChapter(const QString& Items) const;
    QString EndChapter() const;
    QString WriteChapterFrame(const QString& Items, const QString& Content, bool PageBreak) const;
    QString WriteObjectTitle(const QString& Text) const;
    static QString BeginDetails(const QString& Text);
    QString BeginDetailsTable() const;
    static QString EndTable() { return QStringLiteral("</table>"); }
    static QString WrapRow(const QString& Cells) { return QStringLiteral("<tr>") + Cells + QStringLiteral("</tr>"); }
    static void WritePageEnd(QString& Page);

    // ---- Cells; texts are plain and escaped here, except where a parameter says HTML
    QString WriteFieldNameCell(const QString& Text, int Width, bool Percent) const;
    // With Format the text is plain (FormatCellText makes it HTML), else it is HTML already.
    QString WriteFieldDataCell(const QString& Text, const QString& Link, bool Format) const;
    QString WriteHeaderRow(const QString& Captions, const QString& Widths) const;
    // Plain text in, HTML out: commas spaced, long print names broken, escaped, line breaks
    // as "<BR>".
    QString FormatCellText(const QString& Text) const;
    // Plain text; line breaks as LF, the leading blanks of code lines as no-break spaces.
    QString GetPropertyCellText(TCRVNamedObject* Object, const QString& Key) const;

    // ---- Anchors and links
    static QString AnchorOf(const TCRVNamedObject* Object);
    QString LinkTo(const QString& FileKey, const TCRVNamedObject* Object) const;

    // ---- Pages
    QString WriteListTable(const QList<TCRVNamedObject*>& Objects, int ListID, const QString& DetailsFlagKey,
                           const QString& DetailsFileKey, bool OwnerLinks, bool NameLinks);
    void BuildListPage(int Section, const QList<TCRVNamedObject*>& Objects);
    void WriteDetailPage(int Section, const QList<TCRVNamedObject*>& Objects);
    QString WriteTableDetails(TCRVEntity* Entity);
    // The relationships of Entity as its details list them; read from the model once a run.
    QList<TCRVNamedObject*> RelationshipsOf(const TCRVEntity* Entity);
    QString WriteColumnDetails(TCRVEntity* Owner, TCRVAttribute* Attribute);
    QString WriteDomainDetails(TCRVDomain* Domain);
    QString WriteObjectDetails(TCRVNamedObject* Object, const QString& TitleCaption, int ListID);
    QString WriteObjectListTable(QList<TCRVNamedObject*> Objects, int ListID, bool Links);
    QString WriteEntriesTable(const TCRVSettingsList& Entries) const;
    void BuildTitlePage();
    void BuildDiagramPages();
    QString WriteDiagramImage();
    QString StyleSheetText() const;
    void WriteStyleSheet() const;

    // ---- RTF and PDF
    void FillConversionRecord(const QString& Folder);
    void WriteOutputFiles();
    void ConvertHTMLToRTF();
    QString PrintDocumentFileName() const { return OutputBase + QStringLiteral(".html"); }

    // The eight sections in report order.
    struct TSection
    {
        TCRVObjectKind Kind;
        const char* Include;
        const char* ListFlag;
        const char* DetailFlag;
        const char* MenuCaption;
        const char* ListCaption;
        const char* DetailCaption;
        const char* ListFile;
        const char* DetailFile;
        int ListID;
        int DetailListID;
        const char* ProgressName; // nullptr: the caption of one object
    };
    static const std::array<TSection, 8>& Sections();

private:
    QString V(const char* Key) const;
    bool Flag(const char* Key) const;
    bool Included(const TSection& S) const;
    void Progress(const QString& Text);
    void SavePage(const QString& FileKeyValue, const QString& Page) const;
    void AppendPrint(const QString& Text);
    void FlushDetail(QString& Page);
    void ProcessEvents() const;

    QString m_TargetDBID;
    // The print document, written part by part while Generate runs.
    std::unique_ptr<QSaveFile> m_PrintFile;
    std::unique_ptr<QSaveFile> m_DetailFile;
    struct TRelationshipsOf
    {
        QHash<const TCRVEntity*, QList<TCRVNamedObject*>> Parent, Child;
    };
    std::unique_ptr<TRelationshipsOf> m_Relationships;
};

// The defaults of every report key, in the order the generator puts them.
const QList<std::pair<QString, QString>>& ReportStyleDefaults();
