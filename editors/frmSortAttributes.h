#pragma once

// Puts the key attributes of every entity first, by a priority of primary key and required.

#include "foundation/frmSimple.h"

#include <QList>

class QLabel;
class QListWidget;
class QToolButton;
class TCRVNamedObject;

// The order code, one letter per criterion: "P" primary key, "R" required.
inline QString SortAttributesOrder = QStringLiteral("PRU");

class TFormSortAttributes : public TFormSimple
{
    Q_OBJECT
public:
    explicit TFormSortAttributes(QWidget* Owner = nullptr);

    QLabel* Label1;
    QListWidget* ListBox;
    QToolButton* sbUp;
    QToolButton* sbDown;

    void InitializeForm() override;
    void sbUpClick();
    void sbDownClick();
    // The order code the list shows, top to bottom.
    QString OrderCode() const;

protected:
    void done(int Result) override;
};

// Sorts the entities among Objects inside one undo action "sorting attributes"; false on Cancel.
bool SortAttributesOfEntities(const QList<TCRVNamedObject*>& Objects);
// The sorting alone, with the order code; the number of entities whose order changed.
int SortEntitiesAttributes(const QList<TCRVNamedObject*>& Objects, const QString& OrderCode);
