/*
 * Carries the counts and names of a finished comparison into a modal form, whose labels are
 * written from plain public fields.
 */
#pragma once

#include "foundation/frmSimple.h"

class QLabel;

// The modal count of a comparison's outcome: identical, different and one-sided objects.
class TFormComparisonSummary : public TFormSimple
{
    Q_OBJECT
public:
    explicit TFormComparisonSummary(QWidget* Owner = nullptr);

    // InitializeForm reads these six fields once, so a later change does not reach the labels by
    // itself.
    QString LeftName;
    QString RightName;
    qint32 LeftOnlyCount = 0;
    qint32 RightOnlyCount = 0;
    qint32 UnchangedCount = 0;
    qint32 ChangedCount = 0;

    QLabel* lIdentical = nullptr;
    QLabel* lDifferent = nullptr;
    QLabel* lOnlyInSource = nullptr;
    QLabel* lOnlyInDestination = nullptr;

    void InitializeForm() override;
};

void ShowComparisonSummary(QWidget* Owner, const QString& LeftName, const QString& RightName, qint32 LeftOnlyCount,
                           qint32 RightOnlyCount, qint32 UnchangedCount, qint32 ChangedCount);
