#pragma once

#include "foundation/frmSimple.h"

#include <QString>
#include <QStringList>

class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class TCRVProject;

// "Generated files": the files a generation has just written (or the project's last generated
// files), opened on request, and the model version the generation archived, which can be renamed
// or deleted here.
class TFormGeneratedFiles : public TFormSimple
{
    Q_OBJECT
public:
    // Project holds the archived version; it is not owned.
    TFormGeneratedFiles(QWidget* Owner, const QStringList& Files, bool LastGeneratedMode,
                        const QString& ArchivedVersion, TCRVProject* Project);

    QStringList Files;
    bool LastGeneratedMode;
    QString ArchivedVersion;
    TCRVProject* Project;

    QGroupBox* gbFiles;
    QListWidget* FileList;
    QPushButton* bView;
    QGroupBox* gbVersioning;
    QLabel* iVersioning;
    QLabel* lVersioning;
    QLineEdit* eArchivedVersion;
    QPushButton* bRename;
    QPushButton* bDelete;

    void InitializeForm() override;
    void ViewClick();
    // Throw ECRVError when the version is gone or the new label is refused.
    void RenameClick();
    void DeleteClick();

protected:
    void resizeEvent(QResizeEvent* Event) override;
};

// The files after a generation, with the version it archived (empty when none): "Results".
void ShowGeneratedFilesDialog(const QStringList& Files, const QString& ArchivedVersion);
// The project's last generated files: "Last generated files".
void ShowLastGeneratedFilesDialog(const QStringList& Files);
