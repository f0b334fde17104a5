// How long a choice field takes to take a town list and to answer the user: the car register
// fills about 3,200 domestic towns, the destination register can show a country's whole list.
#include "base/ui/choicefield.h"
#include "registers/choices.h"

#include <QApplication>
#include <QCompleter>
#include "benchmain.h"

namespace {

zirp::ChoiceList towns(int n)
{
    static const char *kinds[] = {"község", "város", "nagyközség"};
    static const char *counties[] = {"Pest", "Fejér", "Baranya", "Győr-Moson-Sopron", "Hajdú-Bihar"};
    zirp::ChoiceList out;
    for (int i = 0; i < n; ++i) {
        // 7919 is prime and divides neither 3200 nor 250000, so (i * 7919) % n takes each value
        // below n once: every name is distinct but the names come out of order, zero-padded to six
        // digits.
        const QString name = QStringLiteral("Település%1").arg((i * 7919) % n, 6, 10, QLatin1Char('0'));
        out.texts << zirp::townDisplayText(name, QStringLiteral("HUN"), QString::fromUtf8(counties[i % 5]),
                                           QString::fromUtf8(kinds[i % 3]));
        // Keys run 1..n at the same index as their texts.
        out.keys << i + 1;
    }
    return out;
}

void BM_FillTowns(benchmark::State &state)
{
    const zirp::ChoiceList list = towns(int(state.range(0)));
    zirp::ChoiceField field;
    // Each iteration sets the whole list again on the same field.
    for (auto _ : state)
        field.setItems(list);
    // One item per town per fill.
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_FillTowns)->Arg(3200)->Arg(250000)->Unit(benchmark::kMillisecond);

void BM_AcceptTypedTown(benchmark::State &state)
{
    const zirp::ChoiceList list = towns(int(state.range(0)));
    zirp::ChoiceField field;
    field.setItems(list);
    // The middle item's text, upper-cased, so the typed text differs in case from the stored text
    // it was taken from.
    const QString typed = list.texts[list.size() / 2].toUpper();
    for (auto _ : state) {
        field.setEditText(typed);
        benchmark::DoNotOptimize(field.acceptText());
    }
}
BENCHMARK(BM_AcceptTypedTown)->Arg(3200)->Arg(250000)->Unit(benchmark::kMicrosecond);

void BM_PrefixCompletion(benchmark::State &state)
{
    const zirp::ChoiceList list = towns(int(state.range(0)));
    zirp::ChoiceField field;
    field.setItems(list);
    QCompleter *c = field.completer();
    for (auto _ : state) {
        // The prefix is set again each iteration, then the count of matches is read.
        c->setCompletionPrefix(QStringLiteral("település0012"));
        benchmark::DoNotOptimize(c->completionCount());
    }
}
BENCHMARK(BM_PrefixCompletion)->Arg(3200)->Arg(250000)->Unit(benchmark::kMicrosecond);

} // namespace

ZIRP_BENCHMARK_MAIN()
