#pragma once

// The confirmation list of the bulk replacement tools: one ticked row per hit; only ticked hits
// are then replaced by the calling tool.

#include "foundation/frmSTD.h"
#include "foundation/zGrid.h"

#include <QList>
#include <QPair>
#include <QString>

class QToolButton;
class TCRVInfoLabel;
class TCRVNamedObjectsList;

// A details text cut into the pieces drawn one after the other; true marks a bold piece, whose
// tags are already removed.
QList<QPair<QString, bool>> SplitBoldPieces(const QString& Text);

// Only the tick column can be edited; texts with bold tags are drawn in mixed weight.
class TCRVGridExt : public TCRVGrid
{
    Q_OBJECT
public:
    explicit TCRVGridExt(QWidget* Owner = nullptr);
    void EnableBoldColumn(int Column);
};

class TFormSearchResults : public TFormSTD
{
    Q_OBJECT
public:
    explicit TFormSearchResults(QWidget* Owner = nullptr);
    ~TFormSearchResults() override;

    TCRVInfoLabel* InfoLabel;
    QWidget* Panel2;
    QToolButton* sbCheckAll;
    QToolButton* sbUncheckAll;
    QWidget* Panel3;
    TCRVGridExt* Grid;

    void HeaderClick(int Column);
    void sbCheckAllClick();
    void sbUncheckAllClick();

private:
    void SetAll(bool Selected);
    int m_SortColumn = -1;
    Qt::SortOrder m_SortOrder = Qt::AscendingOrder;
};

bool ShowSearchResults(TCRVNamedObjectsList& Results);
bool ShowDataTypeResults(TCRVNamedObjectsList& Results);
