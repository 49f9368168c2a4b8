// What one more row costs in a long keyed column, as a chat or a list grows one row at a time,
// against the same in a short one.

#include "bench/harness/benchmark.h"
#include "bench/kit_window/shown_kit_window.h"
#include "utils/literals.h"
#include "views/kit/controls/label.h"
#include "views/kit/layout/scroll_column.h"
#include "views/kit/lists/keyed_column.h"
#include "views/kit/overlays/page.h"

namespace orvel {
namespace {

constexpr int shortColumn = 300;
constexpr int longColumn = 3'000;
constexpr int appends = 40;
constexpr int rounds = 3;
/// An append may cost a little more among more rows, but nothing like once for each of them.
constexpr double appendLimit = 2.0;

QString turnText(int turn) {
    return u"Turn %1: the team asked how to say the lost son came to himself, and the helper "
           u"answered with three ways that the village would understand"_s.arg(turn);
}

/// The time of one append, once the column holds `rows` rows.
bench::Milliseconds appendTime(KitWindow& window, int rows) {
    auto* turns = new KeyedColumn({.padding = {0, 8}, .spacing = 8});
    window.ui().pages.setHome(new ScrollColumn({.padding = 16, .maxWidth = readingWidth}, {turns}));
    QList<int> items;
    const auto sync = [&] {
        turns->sync(
            items, [](int turn) { return QString::number(turn); },
            [](int turn) { return label(turnText(turn)); }, [](Label&, int) {});
        bench::settle();
    };
    for (int turn = 0; turn < rows; ++turn) {
        items.append(turn);
    }
    sync();
    const bench::Milliseconds total = bench::timeOf([&] {
        for (int turn = 0; turn < appends; ++turn) {
            items.append(rows + turn);
            sync();
        }
    });
    window.ui().pages.setHome(new QWidget);
    bench::settle();
    return total / appends;
}

void run(bench::Report& report) {
    bench::ShownKitWindow shown(QSize(1100, 760));
    KitWindow& window = shown.window;
    report(bench::medianGrowth(
        u"one row appended to 3,000, against one to 300"_s, rounds,
        [&](int rows) { return appendTime(window, rows); }, longColumn, shortColumn, appendLimit));
}

} // namespace
} // namespace orvel

int main(int argc, char** argv) {
    return orvel::bench::runBenchmark(argc, argv, {.widgets = true}, orvel::run);
}
