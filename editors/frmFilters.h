#pragma once

// The dialogs over the user's object filters: the list of filters, one filter with its rules, and
// the pair of name masks with their histories that select or highlight diagram objects.

#include "editors/frmFilter.h"
#include "foundation/frmSTDDialog.h"
#include "foundation/zGrid.h"

#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;

// The filter list: no cell is edited in place.
class TCRVFiltersGrid : public TCRVGrid
{
    Q_OBJECT
public:
    explicit TCRVFiltersGrid(QWidget* Owner = nullptr);
};

class TFormFilters : public TFormSTDDialog
{
    Q_OBJECT
public:
    TFormFilters(QWidget* Owner, TCRVNamedObjectsList* Filters, const QStringList& ObjectTypes,
                 const QStringList& PropertyNames);

    QLabel* lInfo;
    QWidget* pGrid;
    TCRVFiltersGrid* Grid;

    void LoadSettings() override;
    void AddFilter();
    void DeleteFilter();
    void OpenFocusedFilter();

private:
    TCRVNamedObjectsList* m_Filters;
    QStringList m_ObjectTypes;
    QStringList m_PropertyNames;
};

// Edits a copy of the filter, so that Cancel also drops the changes made to its rules.
class TFormFilter : public TFormSTDDialog
{
    Q_OBJECT
public:
    TFormFilter(QWidget* Owner, TCRVNamedObjectsList* Filters, TCRVFilter* Filter,
                const QStringList& ObjectTypes, const QStringList& PropertyNames);

    QLabel* lInfo;
    QLineEdit* eFilterName;
    QComboBox* cbFilterType;
    QComboBox* cbAndOrClause;
    QWidget* pGrid;
    TCRVGrid* Grid;

    // The rules being edited.
    TCRVFilter& WorkingCopy() { return *m_Work; }

    void LoadSettings() override;
    void SaveSettings() override;
    void AddRule();
    void DeleteRule();

private:
    TCRVNamedObjectsList* m_Filters;
    TCRVFilter* m_Filter;
    std::unique_ptr<TCRVFilter> m_Work;
};

class TFormDefineIncludeAndExcludeFilter : public TFormSTDDialog
{
    Q_OBJECT
public:
    explicit TFormDefineIncludeAndExcludeFilter(QWidget* Owner);

    QLabel* lInfo;
    QComboBox* cbIncludeFilter;
    QComboBox* cbExcludeFilter;

    void LoadSettings() override;
    void SaveSettings() override;
};

// Text is a filters text; it changes only on OK.
bool EditFilters(QString& Text, const QStringList& ObjectTypes, const QStringList& PropertyNames);
// Filter must be an element of Filters.
bool EditFilter(TCRVNamedObjectsList* Filters, TCRVFilter* Filter, const QStringList& ObjectTypes,
                const QStringList& PropertyNames);
// The histories are most recent first; on OK the chosen texts go to their tops, five kept at most.
bool DefineIncludeAndExcludeFilter(QStringList& IncludeHistory, QStringList& ExcludeHistory);
// Moves Text to the top of History (its first case-insensitive occurrence removed), five kept.
void PutFirstInHistory(QStringList& History, const QString& Text);
