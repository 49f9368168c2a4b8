// Selecting by dragging across a chapter as long as the longest psalm, in a window as large as the
// application's, against the same over a chapter of twelve verses: the time from a move of the
// pointer to the repainted window, each step a word further from where the drag began. In the long
// chapter the drag began at its first word, so all the text in view is selected.

#include "bench/harness/benchmark.h"
#include "support/scripture_text/long_chapter.h"
#include "utils/literals.h"
#include "views/kit/layout/scroll_column.h"
#include "views/scripture_text/usfm_widget.h"

#include <QApplication>
#include <QScrollBar>
#include <QTest>

#include <cstdio>

using namespace orvel;

namespace {

constexpr int steps = 150;
constexpr double frame = 1000.0 / 60;

struct Drag {
    std::vector<double> stepTimes;
    bench::Milliseconds layout{};
};

/// Drags from the first word over `steps` words that end `fromEnd` words before the last.
Drag dragAcross(const QList<UsfmLine>& lines, qsizetype fromEnd) {
    ScriptureSelectionController controller;
    QWidget window;
    auto* text = new UsfmWidget(controller, {.onWordTap = [](ScriptureWordId) {}});
    auto* area = new ScrollColumn({.padding = 16, .maxWidth = readingWidth}, {text});
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins({});
    layout->addWidget(area);
    window.resize(1100, 760);
    window.show();
    if (!QTest::qWaitForWindowExposed(&window)) {
        qFatal("The window did not show");
    }

    Drag drag;
    drag.layout = bench::timeOf([&] {
        text->setLines(lines);
        std::ignore = text->heightForWidth(text->width());
    });
    QApplication::processEvents();
    const QList<ScriptureWord>& words = controller.words();
    QWindow* handle = window.windowHandle();
    const auto pointAt = [&](const ScriptureWord& word) {
        return text->mapTo(&window, text->wordRect(word.id)->center());
    };
    QTest::mousePress(handle, Qt::LeftButton, {}, pointAt(words.first()));
    QTest::mouseMove(handle, pointAt(words.first()) + QPoint(8, 0));
    QApplication::processEvents();
    for (int step = 1; step <= steps; ++step) {
        const ScriptureWord& word = words[words.size() - 1 - fromEnd - steps + step];
        // Scrolling is not measured: only the selection's part of each step.
        const QRect rect = *text->wordRect(word.id);
        area->ensureVisible(text->mapTo(area->widget(), rect.center()).x(),
                            text->mapTo(area->widget(), rect.center()).y(), 0, 100);
        QApplication::processEvents();
        const QPoint point = pointAt(word);
        drag.stepTimes.push_back(bench::timeOf([&] {
                                     QTest::mouseMove(handle, point);
                                     QApplication::processEvents();
                                 }).count());
        if (controller.end() != word.id) {
            qFatal("The drag did not reach word %lld at step %d (at %lld)", word.id, step,
                   controller.end().value_or(-1));
        }
    }
    QTest::mouseRelease(handle, Qt::LeftButton);
    return drag;
}

void run(bench::Report& report) {
    const QList<UsfmLine> longChapter = test::longPoemChapter();
    // The first text laid out loads the fonts.
    std::ignore = dragAcross(test::proseChapter(41, 1, 12), 0);
    const Drag shortDrag = dragAcross(test::proseChapter(41, 1, 12), 0);
    const Drag longDrag = dragAcross(longChapter, 100);
    std::printf("words: %lld in the long chapter; laid out in %.1f ms (short %.1f ms)\n",
                static_cast<long long>(scriptureWords(longChapter).size()), longDrag.layout.count(),
                shortDrag.layout.count());
    const double worst = *std::ranges::max_element(longDrag.stepTimes);
    report({.name = u"scripture-drag-step"_s,
            .measured = bench::median(longDrag.stepTimes),
            .baseline = bench::median(shortDrag.stepTimes),
            .limit = 1.5});
    report(
        {.name = u"scripture-drag-worst-step"_s, .measured = worst, .baseline = frame, .limit = 1});
    report({.name = u"scripture-first-layout"_s,
            .measured = longDrag.layout.count(),
            .baseline = frame,
            .limit = 1});
}

} // namespace

int main(int argc, char** argv) {
    return bench::runBenchmark(argc, argv, {.widgets = true}, run);
}
