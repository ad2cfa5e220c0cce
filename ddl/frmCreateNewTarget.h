#pragma once

// A new target made as a copy of an existing one. The copies are written to the user's
// definitions folder.

#include "foundation/frmSimple.h"

class QComboBox;
class QLineEdit;
class TTargetDatabases;

class TFormCreateNewTarget : public TFormSimple
{
    Q_OBJECT
public:
    explicit TFormCreateNewTarget(QWidget* Owner);

    QLineEdit* eID;
    QLineEdit* eName;
    QComboBox* cbCopyFrom;

    // The checks of OK in their order, then the copy; throws ECRVError.
    void CreateTarget();

protected:
    void done(int Result) override;
};

// Copies BaseID's definition, data types and, when they exist, conversion rules as NewID with the
// name NewName, then reloads Targets. Throws ECRVError for a taken name or id, an id that cannot
// be a file name and a missing file of the base.
void CopyTargetDefinition(const QString& NewID, const QString& NewName, const QString& BaseID,
                          TTargetDatabases& Targets);
// The new-target dialog; true when a target was made.
bool CreateNewTargetDBMS();
