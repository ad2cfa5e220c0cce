#pragma once

// Managing schema (owner) names and assigning them in bulk. Everything is edited on a scratch
// copy of the objects; only OK writes the schemas back, as one undo action.

#include "foundation/frmSimple.h"

#include <memory>

class QComboBox;
class QListWidget;
class QPushButton;
class QTabWidget;
class TCRVDataDictionary;
class TCRVGrid;
class TCRVNamedObjectsList;

class TFormSchema : public TFormSimple
{
    Q_OBJECT
public:
    TFormSchema(QWidget* Owner, TCRVDataDictionary* ADataDictionary);
    ~TFormSchema() override;

    TCRVDataDictionary* DataDictionary;
    std::unique_ptr<TCRVDataDictionary> SchemaCopy;
    TCRVGrid* SchemaGrid;
    std::unique_ptr<TCRVNamedObjectsList> FilteredObjects;

    QTabWidget* PageControl;
    QWidget* tsAssigningSchemas;
    QWidget* tsEditSchemas;
    QPushButton* bSelectAll;
    QPushButton* bDeselect;
    QPushButton* bInvertSelection;
    QComboBox* cbFilter;
    QPushButton* bChangeSchemaForSelection;
    QPushButton* bNewSchema;
    QPushButton* bRenameSchema;
    QPushButton* bDeleteSchema;
    QListWidget* lbSchemas;

    void FormShow();
    void FillFilter();
    void RefreshGrid();
    void UpdateButtons();
    void SetTicks(int Mode); // 0 untick, 1 tick, 2 invert
    void bChangeSchemaForSelectionClick();
    void bNewSchemaClick();
    void bRenameSchemaClick();
    void bDeleteSchemaClick();
    // Checks the qualified names and writes the schemas back; throws ECRVError for a repeated name.
    void ApplyChanges();

    // The schema names the dialog holds, in list order.
    QStringList SchemaNames() const;
    // Adds or renames a schema name, with the checks of a new name.
    void AddSchemaName(const QString& Name);
    void RenameSchemaName(const QString& OldName, const QString& NewName);
    void DeleteSchemaName(const QString& Name);
    void ApplySchemaToTicked(const QString& Schema);

protected:
    void done(int Result) override;
};

bool EditSchemas(TCRVDataDictionary* DataDictionary);
