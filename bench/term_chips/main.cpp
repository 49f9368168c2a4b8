// What a section that names hundreds of key terms costs the window's thread: the line of their
// chips filled, laid out and drawn, and again when the shown kind of text changes, against a tenth
// as many. The picture is of what fits the window, as in the sheet, whose column scrolls.

#include "bench/harness/benchmark.h"
#include "support/ui/test_window.h"
#include "utils/literals.h"
#include "views/kit/layout/scroll_column.h"
#include "views/section_text/verse_text_term_chip_line.h"

#include <QCoreApplication>

namespace orvel::bench {
namespace {

constexpr int rounds = 3;
/// Ten times the chips may cost up to ten times as much, never each chip laying out all the others.
constexpr double growthLimit = 10;

struct Line {
    QList<VerseTextTermChipGroup> groups;
    KeyTermMap terms;
};

Line lineOf(int count) {
    Line line;
    for (int index = 0; index < count; ++index) {
        const QString id = u"term-%1"_s.arg(index);
        line.terms.insert(id, {.id = id,
                               .term = {.label = u"source word %1"_s.arg(index)},
                               .translation = {.text = u"rendering %1"_s.arg(index)}});
        line.groups.append({id, {{id, index * 500, u"word %1"_s.arg(index)}}});
    }
    return line;
}

struct Figures {
    double fill = 0;
    double toggle = 0;
};

Figures measure(int count) {
    const Line data = lineOf(count);
    test::TestWindow window;
    // As the sheet shows it, in a column that scrolls: a picture is of what fits the window.
    auto* line = new VerseTextTermChipLine(window.ui());
    auto* page = new ScrollColumn({}, {line});
    window.show(page);
    Figures figures;
    // What the window's thread does before it can take the next input: the call, the layout that
    // it asks for and the picture of the page.
    const auto shown = [&](bool isTranscription) {
        return timeOf([&] {
                   line->setGroups(data.groups, data.terms, isTranscription);
                   QCoreApplication::processEvents();
                   page->repaint();
               })
            .count();
    };
    figures.fill = shown(false);
    figures.toggle = shown(true);
    return figures;
}

void run(Report& report) {
    const auto [fewFill, manyFill, fewToggle, manyToggle] = mediansInTurns(
        rounds, [] { return measure(80).fill; }, [] { return measure(800).fill; },
        [] { return measure(80).toggle; }, [] { return measure(800).toggle; });
    report({.name = u"800 term chips shown"_s,
            .measured = manyFill,
            .baseline = fewFill,
            .limit = growthLimit});
    report({.name = u"800 term chips change their text"_s,
            .measured = manyToggle,
            .baseline = fewToggle,
            .limit = growthLimit});
}

} // namespace
} // namespace orvel::bench

int main(int argc, char** argv) {
    return orvel::bench::runBenchmark(argc, argv, {.onALaptop = "term_chips", .widgets = true},
                                      orvel::bench::run);
}
