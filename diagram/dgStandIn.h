#pragma once

// TEMPORARY. The model's named objects, kind and paper tables and selection helper are being
// written on other branches. Until they are merged, these declarations carry the same names so
// the diagram code builds and can be tested. This file goes away when they land.

#include "foundation/zSettingsList.h"

#include <QLatin1StringView>
#include <QList>
#include <QString>

class TDGObject;

// The part of a named object the diagrams use.
class TCRVNamedObject
{
public:
    virtual ~TCRVNamedObject() = default;
    int ID = 0;
    QString Name;
    bool OnMainDiagram = true;
    QList<TDGObject*> Controls;
    virtual QString GetName() const { return Name; }
};

// Model objects for a select or highlight command (modes 0 parents, 1 children, 2 both,
// 3 transitive, 4 by the name masks of the two filter lists); Result is cleared first.
void CollectObjectsForSelection(const QList<TCRVNamedObject*>& SelectedObjects,
                                const QList<TCRVNamedObject*>& AllObjects, int Mode,
                                QList<TCRVNamedObject*>& Result, const TCRVSettingsList* FirstFilterList,
                                const TCRVSettingsList* SecondFilterList);

inline constexpr int PaperSizeCount = 14;
extern const QLatin1StringView PaperSizeNames[PaperSizeCount];
extern const int PaperWidths[PaperSizeCount];
extern const int PaperHeights[PaperSizeCount];
// The index of the name, without regard to case; 4 (A4) when unknown.
int PaperSizeFromText(const QString& Text);
