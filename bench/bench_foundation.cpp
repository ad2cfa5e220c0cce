/*
 * Times TextToStringList and SearchAndReplaceText on synthetic SQL scripts of 1,000 and 100,000
 * lines.
 */
#include "foundation/zStringUtils.h"

#include <benchmark/benchmark.h>

namespace {

// Both %1 marks take the same number, so i = 7 gives (7, 'name 7'), and every line ends in CR LF.
QString MakeScript(int Lines)
{
    QString text;
    for (int i = 0; i < Lines; ++i)
        text += QStringLiteral("INSERT INTO t VALUES (%1, 'name %1');\r\n").arg(i);
    return text;
}

void BM_TextToStringList(benchmark::State& State)
{
    const QString text = MakeScript(int(State.range(0)));
    for (auto _ : State)
        benchmark::DoNotOptimize(TextToStringList(text));
    // QString holds UTF-16 units of two bytes, hence the factor 2.
    State.SetBytesProcessed(State.iterations() * text.size() * 2);
}
BENCHMARK(BM_TextToStringList)->Arg(1000)->Arg(100000);

void BM_SearchAndReplacePlain(benchmark::State& State)
{
    const QString text = MakeScript(int(State.range(0)));
    QString result;
    for (auto _ : State)
        benchmark::DoNotOptimize(SearchAndReplaceText(text, QStringLiteral("name"), QStringLiteral("title"),
                                                      result, false, true, true, false));
    State.SetBytesProcessed(State.iterations() * text.size() * 2);
}
BENCHMARK(BM_SearchAndReplacePlain)->Arg(1000)->Arg(100000);

} // namespace
