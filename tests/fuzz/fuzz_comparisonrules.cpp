// The comparison rules: the input is a rules text as the rules dialog stores it, loaded into a
// list, written again and applied to a piece of SQL.
#include "tests/fuzz/FuzzSupport.h"

#include "compare/zComparisonRules.h"
#include "foundation/zCodePage.h"
#include "foundation/zErrors.h"
#include "model/zNamedObject.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    TarvikFuzz::Initialise();
    const QString text =
        DecodeFileText(QByteArray::fromRawData(reinterpret_cast<const char*>(Data), qsizetype(Size)));
    try {
        TCRVNamedObjectsList rules;
        LoadComparisonRules(text, rules);
        (void)SaveComparisonRules(rules);
        // Applied as loaded: reading the text again would only repeat the loading.
        (void)ApplyComparisonRules(
            QStringLiteral(
                "CREATE TABLE \"Customer\" (id INTEGER NOT NULL, name VARCHAR(40) DEFAULT 'a');\r\n"),
            rules);
    } catch (const ECRVError&) {
        // An invalid expression is refused, which is a correct answer.
    }
    return 0;
}
