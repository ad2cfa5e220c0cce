#include "diagram/dgStandIn.h"

void CollectObjectsForSelection(const QList<TCRVNamedObject*>& SelectedObjects,
                                const QList<TCRVNamedObject*>& AllObjects, int Mode,
                                QList<TCRVNamedObject*>& Result, const TCRVSettingsList* FirstFilterList,
                                const TCRVSettingsList* SecondFilterList)
{
    Q_UNUSED(SelectedObjects);
    Q_UNUSED(FirstFilterList);
    Q_UNUSED(SecondFilterList);
    Result.clear();
    if (Mode == 4)
        Result = AllObjects;
}

const QLatin1StringView PaperSizeNames[PaperSizeCount] = {
    QLatin1StringView("LETTER"), QLatin1StringView("LEGAL"), QLatin1StringView("EXECUTIVE"),
    QLatin1StringView("A3"),     QLatin1StringView("A4"),    QLatin1StringView("A5"),
    QLatin1StringView("STATEMENT"), QLatin1StringView("10x14"), QLatin1StringView("11x17"),
    QLatin1StringView("NOTE"),   QLatin1StringView("A2"),    QLatin1StringView("A1"),
    QLatin1StringView("A0"),     QLatin1StringView("Custom")};
const int PaperWidths[PaperSizeCount] = {212, 212, 184, 297, 210, 148, 127, 254, 279, 212, 420, 594, 841, 212};
const int PaperHeights[PaperSizeCount] = {279, 356, 267, 420, 297, 210, 212, 355, 431, 279, 594, 841, 1189, 279};

int PaperSizeFromText(const QString& Text)
{
    for (int i = 0; i < PaperSizeCount; ++i)
        if (Text.compare(PaperSizeNames[i], Qt::CaseInsensitive) == 0)
            return i;
    return 4;
}
