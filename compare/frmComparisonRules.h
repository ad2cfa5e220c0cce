#pragma once

#include "foundation/frmSimple.h"
#include "model/zNamedObject.h"

#include <QAbstractTableModel>
#include <QTableView>

class QToolButton;

// The rows of a rule list, read from the rules on demand; the three texts are edited in place and
// the flags are check boxes.
class TCRVComparisonRulesModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit TCRVComparisonRulesModel(TCRVNamedObjectsList* Rules, QObject* Parent = nullptr);
    void Reload();

    int rowCount(const QModelIndex& Parent = {}) const override;
    int columnCount(const QModelIndex& Parent = {}) const override;
    QVariant data(const QModelIndex& Index, int Role) const override;
    bool setData(const QModelIndex& Index, const QVariant& Value, int Role) override;
    Qt::ItemFlags flags(const QModelIndex& Index) const override;
    QVariant headerData(int Section, Qt::Orientation Orientation, int Role) const override;

private:
    TCRVNamedObjectsList* m_Rules;
};

class TCRVComparisonRulesGrid : public QTableView
{
    Q_OBJECT
public:
    using QTableView::QTableView;
};

// Edits the custom comparison rules of a compare flow.
class TFormComparisonRules : public TFormSimple
{
    Q_OBJECT
public:
    // Rules is not owned.
    TFormComparisonRules(QWidget* Owner, TCRVNamedObjectsList* Rules);

    TCRVComparisonRulesGrid* Grid;
    TCRVComparisonRulesModel* Model;
    QToolButton* sbAdd;
    QToolButton* sbDelete;

    void AddRule();
    void DeleteRule();

private:
    TCRVNamedObjectsList* m_Rules;
};

// Edits RulesXML; on OK writes the rules back and returns true, on Cancel leaves it as it was.
bool ShowComparisonRulesDialog(QWidget* Owner, QString& RulesXML);
