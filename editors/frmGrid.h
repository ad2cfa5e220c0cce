#pragma once

// The grid editor of the top-level objects that have no shape of their own: domains, sequences,
// procedures, views and rules. It edits copies in a scratch data dictionary; only OK applies the
// differences to the model, in one undo action.

#include "foundation/frmSimple.h"

#include <memory>

class QLabel;
class QListWidget;
class QPlainTextEdit;
class QTabWidget;
class TCodePanel;
class TCRVDatabaseObject;
class TCRVDataDictionary;
class TCRVDomain;
class TCRVGrid;
class TCRVNamedObject;
class TCRVNamedObjectsList;
class TPropertiesEditor;
struct TCRVNamedObjectClass;

class TFormGrid : public TFormSimple
{
    Q_OBJECT
public:
    TFormGrid(QWidget* Owner, int AObjectKind, TCRVDataDictionary* ADataDictionary);
    ~TFormGrid() override;

    QWidget* pMain;
    QWidget* pAttributeProperties;
    QLabel* Panel6;
    QTabWidget* PageControl;
    QWidget* tsGeneral;
    QWidget* pGeneral;
    QWidget* tsDescription;
    QPlainTextEdit* memDescription;
    QWidget* tsNote;
    QPlainTextEdit* memNote;
    QWidget* tsDomainUsage;
    QListWidget* lbDomainUsage;
    QWidget* tsPreviewSQL;
    QWidget* pPreviewSQL;
    QWidget* tsToDo;
    QPlainTextEdit* memToDo;

    QString ColumnWidthKey;
    std::unique_ptr<TCRVDataDictionary> ScratchDictionary;
    std::unique_ptr<TCRVNamedObjectsList> Sources;
    TCRVDataDictionary* DataDictionary;
    int ObjectKind;
    int SortColumn = -1;
    bool SortDescending = false;
    TCodePanel* PreviewPanel = nullptr;
    TCRVDatabaseObject* CurrentObject = nullptr;
    TPropertiesEditor* PropertiesEditor = nullptr;
    TCRVGrid* Grid = nullptr;
    TCodePanel* CodePanel = nullptr;
    qint32 FocusObjectID = -1;

    // Nil for a kind outside the five.
    virtual TCRVDatabaseObject* AddNewObject();
    virtual bool DeleteObject(TCRVDatabaseObject* Object);

    const TCRVNamedObjectClass& KindClass() const;
    bool IsCodeObject(const TCRVNamedObject* Object) const;
    void FormShow();
    void GridFocusChanged();
    void PageControlChange();
    void GridButtonClick(QObject* Sender);
    void HeaderClick(int Column);
    void FillDomainUsage();
    void PreviewSQL();
    void bQueryBuilderClick();
    void ApplyChanges();

protected:
    void done(int Result) override;

private:
    void BuildPropertiesEditor();
    void ShowEmptyState(bool Empty);
    bool m_Updating = false;
    QList<QLabel*> m_EmptyLabels;
};

// The view code with the built query put in: the code up to and including the "AS" word that ends
// its head ("CREATE VIEW name AS"), then CR LF and the query; the query alone when the code has
// no such word.
QString InsertQueryIntoViewCode(const QString& Code, const QString& Query);

// Opens the grid editor of Kind (5, 8, 14, 15 or 19); with New a new object is added first,
// otherwise the object FocusObjectID is focused. True when closed with OK.
bool EditGridObjects(TCRVDataDictionary* DataDictionary, int Kind, qint32 FocusObjectID = -1,
                     bool New = false);

// The query builder of the views' code panel; not assigned while the program has none.
inline std::function<bool(QWidget* Owner, QString& SQL)> QueryBuilderCall;
