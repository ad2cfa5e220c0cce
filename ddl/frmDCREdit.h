#pragma once

// The data-type conversion rules from one target to another: the choice of the two targets and
// the rule editor, which rewrites the destination's ".dcr" file in the user's definitions folder.

#include "foundation/frmSTD.h"

#include <memory>

class QComboBox;
class QLabel;
class TCRVGrid;
class TCRVNamedObjectsList;
class TDCRLine;
class TPropertiesEditor;
class TSLDatatypes;

class TFormDCRSelectTypes : public TFormSTD
{
    Q_OBJECT
public:
    explicit TFormDCRSelectTypes(QWidget* Owner);

    QComboBox* cbSource;
    QComboBox* cbDestination;

    void LoadSettings() override;
    // Throws ECRVError for a missing choice; stores the two ids.
    void SaveSettings() override;
};

class TFormDCREdit : public TFormSTD
{
    Q_OBJECT
public:
    explicit TFormDCREdit(QWidget* Owner);
    ~TFormDCREdit() override;

    QLabel* lSource;
    QLabel* lDestination;
    QLabel* lExplanation;
    QLabel* lNoRule;
    TCRVGrid* Grid;
    TPropertiesEditor* PropertiesEditor;

    QString SourceDBID;
    QString DestinationDBID;
    QString SourceName;
    QString DestinationName;
    std::unique_ptr<TSLDatatypes> SourceDataTypes;
    std::unique_ptr<TSLDatatypes> DestinationDataTypes;
    std::unique_ptr<TCRVNamedObjectsList> Rules;
    std::unique_ptr<TCRVNamedObjectsList> OtherRules;

    // Loads the rules of the two targets and shows the dialog; true on OK.
    bool Execute(const QString& ASourceDBID, const QString& ADestinationDBID, const QString& ASourceName,
                 const QString& ADestinationName);
    void LoadRules();
    void SortRules();
    void SelectRule(TDCRLine* Rule);
    void GridButtonClick(QObject* Sender);
    // Checks the rules, selecting the first that fails, and writes the file; throws ECRVError.
    void SaveSettings() override;
};

// A rule as its ".dcr" line.
QString DCRLineText(const TDCRLine& Rule);
// The selection of two targets, then the rule editor for them.
void ShowDCREditor();
