// What moving the heard verse costs in a whole book read as one plain passage, against laying the
// book's text out once: only the verse left and the verse reached should be laid out again.

#include "bench/harness/benchmark.h"
#include "bench/kit_window/shown_kit_window.h"
#include "utils/literals.h"
#include "views/audio_cards/card_colors.h"
#include "views/kit/layout/scroll_column.h"
#include "views/kit/overlays/page.h"
#include "views/reference_cards/passage_text.h"

#include <QTextDocument>

#include <memory>

namespace orvel {
namespace {

constexpr int bookVerses = 2500;
constexpr int rounds = 3;
constexpr int changes = 10;
/// A verse change may cost a little for each verse, but far less than laying the book out.
constexpr double changeLimit = 0.5;

QList<VerseMarker> book() {
    QList<VerseMarker> verses;
    for (int verse = 1; verse <= bookVerses; ++verse) {
        verses.append({verse, (verse - 1) * 10'000,
                       QString::number(verse) + u" And so on, and so on, and so on, and so on."_s});
    }
    return verses;
}

struct Times {
    double layout = 0;
    double change = 0;
};

Times timesFor(KitWindow& window) {
    auto* column = new ScrollColumn({.padding = 16});
    auto* passage = new PassageVerseList(colors::scriptureAccent, false);
    column->content().add(passage);
    window.ui().pages.setHome(column);
    bench::settle();
    passage->setVerses(book(), Qt::LeftToRight);
    passage->setActiveVerse(0);
    bench::settle();
    Times times;
    const std::unique_ptr<QTextDocument> text(passage->document()->clone());
    times.layout = bench::timeOf([&] {
                       text->setTextWidth(passage->width());
                       (void)text->size();
                   }).count();
    std::vector<double> each;
    for (int verse = 1; verse <= changes; ++verse) {
        each.push_back(bench::timeOf([&] {
                           passage->setActiveVerse(verse);
                           bench::settle();
                       }).count());
    }
    times.change = bench::median(each);
    window.ui().pages.setHome(new QWidget);
    bench::settle();
    return times;
}

void run(bench::Report& report) {
    bench::ShownKitWindow shown(QSize(1100, 760));
    KitWindow& window = shown.window;
    std::vector<double> layout;
    std::vector<double> change;
    for (int round = 0; round < rounds; ++round) {
        const Times times = timesFor(window);
        layout.push_back(times.layout);
        change.push_back(times.change);
    }
    report({.name = u"the heard verse moved in a book of 2,500, against laying its text out once"_s,
            .measured = bench::median(change),
            .baseline = bench::median(layout),
            .limit = changeLimit});
}

} // namespace
} // namespace orvel

int main(int argc, char** argv) {
    return orvel::bench::runBenchmark(argc, argv, {.widgets = true}, orvel::run);
}
