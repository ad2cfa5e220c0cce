// The filter texts of a project and of the import dialogs: the first line of the input is a list
// of names, the second the include masks, the third the exclude masks, the rest a mask text.
#include "tests/fuzz/FuzzSupport.h"

#include "foundation/zCodePage.h"
#include "foundation/zErrors.h"
#include "foundation/zFilterUtils.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    TarvikFuzz::Initialise();
    const QString text = DecodeFileText(QByteArray(reinterpret_cast<const char*>(Data), qsizetype(Size)));
    const QStringList lines = text.split(QLatin1Char('\n'));
    const QString part[3] = {lines.value(0), lines.value(1), lines.value(2)};
    const QString maskText = lines.mid(3).join(QLatin1Char('\n'));
    QStringList names = part[0].split(QLatin1Char(';'));
    try {
        for (const QString& name : names) {
            (void)MatchesMaskList(name, part[1]);
            (void)IsIncludedByFilter(name, part[1], part[2]);
        }
        FilterStringsByMask(names, part[1], false);
        FilterStringsByMaskText(names, maskText);
    } catch (const ECRVError&) {
        // An invalid mask is refused, which is a correct answer.
    }
    return 0;
}
