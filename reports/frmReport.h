#pragma once

#include "foundation/frmSTD.h"
#include "reports/zReportTemplate.h"

#include <QColor>
#include <QFont>
#include <QList>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QTabWidget;
class TCRVProject;
class TCRVReportGenerator;

// The dialog "Generate report": edits the settings of one report generator, saves and loads
// report templates.
class TFormReport : public TFormSTD
{
    Q_OBJECT
public:
    TFormReport(QWidget* Owner, TCRVReportGenerator* Generator, TCRVProject* Project);

    TCRVReportGenerator* Generator;
    TCRVProject* Project;
    TReportTemplateChoices Choices;

    QTabWidget* PageControl;
    QList<QLineEdit*> TitleEdits; // Title, Copyright, Author, Description, Database, DatabaseType, Date
    QListWidget* lbExcluded;
    QListWidget* lbIncluded;
    QRadioButton* rbAllObjects;
    QRadioButton* rbActiveDiagram;
    QCheckBox* cbIgnoreIndexes;
    struct TChapter
    {
        QCheckBox* Box;
        QPushButton* Configure;
        const char* Switch;
        int Kind;
        int ListID;
    };
    QList<TChapter> Chapters;
    struct TFontPicker
    {
        QPushButton* Button;
        const char* Prefix; // CSSMENU, CSSFIELDNAME ...
        QFont Font;
        QColor Color;
    };
    struct TColorPicker
    {
        QPushButton* Button;
        const char* Key;
        QColor Color;
    };
    QList<TFontPicker> FontPickers;
    QList<TColorPicker> ColorPickers;
    QCheckBox* cbSort;
    QCheckBox* cbIgnoreComments;
    QRadioButton* rbPhysical;
    QRadioButton* rbLogical;
    QComboBox* cbDirective;
    QRadioButton* rbHTML;
    QRadioButton* rbRTF;
    QRadioButton* rbPDF;
    QLineEdit* eHTMLFolder;
    QLineEdit* eRTFFile;
    QLineEdit* ePDFFile;
    QPushButton* bHTMLSettings;
    QPushButton* bMSWordSettings;
    QPushButton* bPDFSettings;
    QPushButton* bLoadSettings;
    QPushButton* bSaveSettings;

    void LoadSettings() override;
    void SaveSettings() override;
    void SettingsToControls();
    void ControlsToSettings();
    void UpdateControlStates();
    void ConfigureListClick(int Chapter);
    // The template file name of the last load or save; "Template.drt" in the documents folder.
    static QString LastTemplateFile();
    void LoadTemplateFile(const QString& FileName);
    void SaveTemplateFile(const QString& FileName);
};

// The properties of one report list, chosen and ordered; Selected changes only on OK.
bool SelectReportProperties(QWidget* Owner, int Kind, QStringList& Selected, class TCRVReportLists& Lists,
                            const QString& TargetID);
// The table-details properties and the five lists shown inside a table's details.
bool SelectTableProperties(QWidget* Owner, class TCRVSettingsList& Settings, class TCRVReportLists& Lists,
                           const QString& TargetID);
// The settings dialog of one output kind ("HTML", "RTF" or "PDF") on the report settings.
void EditOutputSettings(QWidget* Owner, class TCRVSettingsList& Settings, const QString& Kind);
// True when the dialog closed with "&Generate report".
bool ShowReportDialog(TCRVReportGenerator* Generator, TCRVProject* Project, QWidget* Owner = nullptr);
// The main window's report command.
void GenerateReport();
// Registers the report command with the main window; called before the main window exists.
void InstallReports();
