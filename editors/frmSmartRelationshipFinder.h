#pragma once

#include "editors/zSmartRelationshipFinder.h"

#include <QDialog>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;
class QToolButton;
class TCRVDataDictionary;

// "Smart relationship finder": the proposals in a grid, the last column ticks the ones to create.
class TFormSmartRelationshipFinder : public QDialog
{
    Q_OBJECT
public:
    explicit TFormSmartRelationshipFinder(QWidget* Owner = nullptr);

    TCRVSmartRelationshipFinder Finder;

    QPlainTextEdit* memHeader;
    QToolButton* sbSelectAll;
    QToolButton* sbUnselectAll;
    QTableWidget* sgRelationships;
    QLabel* pNumber;
    QPushButton* bContinue;
    QPushButton* bCancel;
    QPushButton* bHelp;

    void FillGrid();
    // The ticks of the last column back into the candidates.
    void ReadTicks();

protected:
    void showEvent(QShowEvent* Event) override;
};

// The import road's entry: empty Message and the dialog shown when there are candidates (the
// ticked ones created after Continue), else the message that none was found.
void FindSmartRelationships(TCRVDataDictionary* DataDictionary, QString& Message);
// Puts the finder into the editor calls of the main window.
void InstallSmartRelationshipFinder();
