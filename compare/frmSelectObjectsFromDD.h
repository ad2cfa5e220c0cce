#pragma once

#include "foundation/frmSTDDialog.h"
#include "model/zDataDictionary.h"
#include "model/zModelConsts.h"

#include <QList>
#include <QSet>

#include <memory>

class QLabel;
class QTabWidget;
class TCRVFilterGrid;

// The objects of a model to tick, one tab per kind, over a copy of the model. One filter follows
// the user across the tabs; an object its filter hides counts as unselected.
class TFormSelectObjectsFromDD : public TFormSTDDialog
{
    Q_OBJECT
public:
    // Kinds of the tabs, in tab order.
    static constexpr TCRVObjectKind TabKinds[6] = {okEntity,   okView,   okProcedure,
                                                   okSequence, okDomain, okRelationship};

    // CaptionSet 0 gives the model's captions, 1 the database's.
    TFormSelectObjectsFromDD(QWidget* Owner, const TCRVDataDictionary& DataDictionary, int CaptionSet,
                             const QSet<TCRVObjectKind>& Kinds);
    ~TFormSelectObjectsFromDD() override;

    QLabel* lInfo;
    QTabWidget* PageControl;
    TCRVFilterGrid* Grids[6];
    TCRVNamedObjectsList Lists[6] = {TCRVNamedObjectsList(false), TCRVNamedObjectsList(false),
                                     TCRVNamedObjectsList(false), TCRVNamedObjectsList(false),
                                     TCRVNamedObjectsList(false), TCRVNamedObjectsList(false)};

    // The identifiers of the objects of the tabs that are not ticked or that their tab's filter hides.
    QList<qint32> UnselectedIDs() const;
    bool IsTabShown(int Tab) const;

    void InitializeForm();
    void TabChanged(int Tab);

protected:
    void showEvent(QShowEvent* Event) override;

private:
    TCRVDataDictionary m_Copy;
    int m_CaptionSet;
    QSet<TCRVObjectKind> m_Kinds;
    bool m_Filled = false;
};

// Shows the dialog over a copy of DataDictionary; on OK every top-level object is selected and
// the ones left unticked are deselected. Cancel changes nothing.
bool ShowSelectObjectsFromDD(TCRVDataDictionary* DataDictionary, const QString& Caption,
                             const QString& InfoText, int CaptionSet, const QSet<TCRVObjectKind>& Kinds);
