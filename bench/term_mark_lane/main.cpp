// What a take's lane of key term flags costs the window's thread when it is given its marks: the
// flags laid out and drawn, and the buttons that the keyboard and screen readers reach them by. A
// take of ten thousand marks is judged by the longest pause of the window's thread until every
// mark has its button, against a frame; its first picture, and a take of a thousand marks, are
// shown beside it.

#include "bench/harness/benchmark.h"
#include "support/ui/test_window.h"
#include "support/waiting.h"
#include "utils/literals.h"
#include "views/term_marks/term_mark_row.h"

#include <QAbstractButton>
#include <QCoreApplication>

namespace orvel::bench {
namespace {

constexpr int rounds = 5;
/// What the window's thread goes on doing once the lane is given: every mark's button.
constexpr int settleMs = 1'500;

/// `spread` pixels of track for each mark; the take's terms come back again and again.
TermMarkLane laneOf(int count, double spread) {
    constexpr double pixelsPerSecond = 10;
    TermMarkLane lane{.pixelsPerSecond = pixelsPerSecond};
    for (int index = 0; index < count; ++index) {
        const auto position = static_cast<qint64>(index * spread / pixelsPerSecond * 1000);
        const QString word = u"word %1"_s.arg(index % 40);
        lane.marks.append(
            {.termId = u"term-%1"_s.arg(index % 40), .positionMs = position, .sourceLabel = word});
        lane.xs.append(static_cast<double>(position) / 1000 * pixelsPerSecond);
        lane.captions.append({.text = word});
    }
    lane.width = count * spread;
    return lane;
}

struct Figures {
    double firstPicture = 0;
    double longestPause = 0;
};

Figures measure(int count, double spread) {
    const TermMarkLane lane = laneOf(count, spread);
    test::TestWindow window;
    auto* row = new TermMarkRow({.captionBackground = colors::surface});
    row->setOnMarkTap([](const TakeTermMark&) {});
    row->setFixedHeight(termMarkLaneHeight);
    window.show(row);
    // The pointer stands over the lane, as after a tap on the take: each widget shown then asks
    // the window system where it is.
    window.mouseMove(*row, QPoint(10, termMarkLaneHeight / 2));
    Figures figures;
    figures.longestPause = longestPause(settleMs, [&] {
                               figures.firstPicture = timeOf([&] {
                                                          row->setLane(lane);
                                                          QCoreApplication::processEvents();
                                                          row->repaint();
                                                      }).count();
                           }).count();
    if (!test::waitUntil([&] { return row->findChildren<QAbstractButton*>().size() == count; })) {
        throw std::runtime_error("Not every mark got its button");
    }
    return figures;
}

void run(Report& report) {
    const auto [few, wide, dense, wideFirst] = mediansInTurns(
        rounds, [] { return measure(1'000, 60).longestPause; },
        [] { return measure(10'000, 60).longestPause; },
        [] { return measure(10'000, 0.1).longestPause; },
        [] { return measure(10'000, 60).firstPicture; });
    report(againstAFrame(u"10,000 term marks along a long track, longest pause"_s,
                         Milliseconds(wide)));
    report(againstAFrame(u"10,000 term marks on one screen, longest pause"_s, Milliseconds(dense)));
    report(againstAFrame(u"10,000 term marks, first picture"_s, Milliseconds(wideFirst),
                         std::nullopt));
    report(againstAFrame(u"1,000 term marks, longest pause"_s, Milliseconds(few), std::nullopt));
}

} // namespace
} // namespace orvel::bench

int main(int argc, char** argv) {
    return orvel::bench::runBenchmark(argc, argv, {.onALaptop = "term_mark_lane", .widgets = true},
                                      orvel::bench::run);
}
