// What a long scrolling column of word-wrapped rows costs to show, to resize and to change one
// row in, against a short one and against laying the rows' text out once.

#include "bench/harness/benchmark.h"
#include "bench/kit_window/shown_kit_window.h"
#include "utils/literals.h"
#include "views/kit/controls/label.h"
#include "views/kit/layout/scroll_column.h"
#include "views/kit/overlays/page.h"

#include <memory>

namespace orvel {
namespace {

constexpr int shortColumn = 500;
constexpr int longColumn = 10'000;
constexpr int rounds = 3;
constexpr QSize wide(1100, 760);
constexpr QSize narrow(600, 700);
/// One row's change may cost something for each row, but far less than wrapping each row again.
constexpr double changeLimit = 0.2;
/// A resize wraps each row's text once at the new width, and does little besides.
constexpr double resizeLimit = 1.4;

QString rowText(int row) {
    return u"Take %1 of the lost son, recorded by the team in the morning, checked twice by the "
           u"reviewers of the village and kept for the community's next meeting on the hill"_s.arg(
               row);
}

struct Times {
    double show = 0;
    double resize = 0;
    double change = 0;
};

Times timesFor(KitWindow& window, int rows) {
    window.resize(wide);
    bench::settle();
    Times times;
    QList<QWidget*> labels;
    times.show = bench::timeOf([&] {
                     auto* column =
                         new ScrollColumn({.padding = 16, .spacing = 8, .maxWidth = readingWidth});
                     for (int row = 0; row < rows; ++row) {
                         labels.append(label(rowText(row)));
                     }
                     column->content().addAll(labels);
                     window.ui().pages.setHome(column);
                     bench::settle();
                 }).count();
    times.resize = bench::timeOf([&] {
                       window.resize(narrow);
                       bench::settle();
                   }).count();
    times.change = bench::timeOf([&] {
                       static_cast<Label*>(labels[rows / 2])->setText(rowText(rows).repeated(3));
                       bench::settle();
                   }).count();
    window.ui().pages.setHome(new QWidget);
    bench::settle();
    return times;
}

/// The least that wrapping the rows' text costs: each row measured once at the width that the
/// resize gives them.
double textTime(int rows, int width) {
    std::vector<std::unique_ptr<Label>> labels;
    for (int row = 0; row < rows; ++row) {
        labels.push_back(std::unique_ptr<Label>(label(rowText(row))));
        // Its width on one line, which a shown row knows already.
        (void)labels.back()->sizeHint();
    }
    return bench::timeOf([&] {
               for (const auto& label : labels) {
                   (void)label->heightForWidth(width);
               }
           })
        .count();
}

void run(bench::Report& report) {
    bench::ShownKitWindow shown;
    KitWindow& window = shown.window;
    std::vector<double> shortShow, longShow, longChange, resize, text;
    for (int round = 0; round < rounds; ++round) {
        const Times few = timesFor(window, shortColumn);
        const Times many = timesFor(window, longColumn);
        shortShow.push_back(few.show);
        longShow.push_back(many.show);
        longChange.push_back(many.change);
        resize.push_back(many.resize);
        const int rowWidth = narrow.width() - 2 * 16;
        text.push_back(textTime(longColumn, rowWidth));
    }
    const double scale = double(longColumn) / shortColumn;
    report({.name = u"10,000 rows shown, against 20 times 500"_s,
            .measured = bench::median(longShow),
            .baseline = scale * bench::median(shortShow),
            .limit = std::nullopt});
    report({.name = u"10,000 rows resized, against wrapping their text once"_s,
            .measured = bench::median(resize),
            .baseline = bench::median(text),
            .limit = resizeLimit});
    report({.name = u"one row changed among 10,000, against resizing them"_s,
            .measured = bench::median(longChange),
            .baseline = bench::median(resize),
            .limit = changeLimit});
}

} // namespace
} // namespace orvel

int main(int argc, char** argv) {
    return orvel::bench::runBenchmark(argc, argv, {.widgets = true}, orvel::run);
}
