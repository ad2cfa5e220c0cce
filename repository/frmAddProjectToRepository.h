#pragma once

#include "foundation/frmSTDDialog.h"

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class TCRVRepository;

// Describes the active project before it is added to the repository. It changes nothing itself:
// the caller applies the name and description once the user has confirmed the add.
class TFormAddProjectToRepository : public TFormSTDDialog
{
    Q_OBJECT
public:
    explicit TFormAddProjectToRepository(QWidget* Owner);

    QLabel* lInformation;
    QLineEdit* eProjectFileName;
    QLineEdit* eProjectName;
    QLabel* lNote;
    QPlainTextEdit* eProjectDescription;

    void LoadSettings() override;
    void SaveSettings() override;
};

// Adds the active project as a new repository project; FileName is its file name, empty when
// nothing was added. Refusals are raised.
void AddActiveProjectToRepository(TCRVRepository* Repository, QString& FileName);
