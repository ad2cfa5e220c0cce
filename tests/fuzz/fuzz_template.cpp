// The report-template reader: the input is a whole ".drt" file applied to a report generator,
// which is then written out again as a template.
#include "tests/fuzz/FuzzSupport.h"

#include "foundation/zCodePage.h"
#include "foundation/zErrors.h"
#include "reports/zReportGenerator.h"
#include "reports/zReportTemplate.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    TarvikFuzz::Initialise();
    const QString text = DecodeFileText(QByteArray(reinterpret_cast<const char*>(Data), qsizetype(Size)));
    TCRVReportGenerator generator;
    TReportTemplateChoices choices;
    try {
        ReadReportTemplate(generator, text, choices, QStringLiteral("fuzz.drt"));
        (void)WriteReportTemplate(generator, choices);
    } catch (const ECRVError&) {
        // A refused template is a correct answer.
    }
    return 0;
}
