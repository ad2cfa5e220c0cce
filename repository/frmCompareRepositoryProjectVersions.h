#pragma once

#include "foundation/frmSTDDialog.h"

#include <QList>

class QLabel;
class QRadioButton;
class QSpinBox;

// Picks the second version of a comparison: the previous listed version or a number.
class TFormCompareRepositoryProjectVersions : public TFormSTDDialog
{
    Q_OBJECT
public:
    // Versions: the version numbers the history lists.
    TFormCompareRepositoryProjectVersions(QWidget* Owner, const QList<int>& Versions, int SelectedVersion);

    QLabel* lCompare;
    QRadioButton* rbPreviousVersion;
    QRadioButton* rbVersionNumber;
    QSpinBox* eVersionNumber;

    // The highest listed version below the selected one; -1 when there is none.
    int PreviousVersion() const { return m_Previous; }
    int GetCompareVersion() const;

private:
    void RadioClick();

    int m_SelectedVersion;
    int m_Previous = -1;
};
