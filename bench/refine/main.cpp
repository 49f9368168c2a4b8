// The Refine tab on a take whose thread holds 5,000 or 20,000 comments, against one whose thread
// holds 50: choosing the take until the tab is painted, a frame of the window while the thread
// scrolls, and sending a comment until it is painted. None may grow much with the thread, since
// only the bubbles in view are made and laid out. Then the longest pause while the take's
// compliance check of thousands of findings comes in or opens.
//
// A take is opened from one without comments, so that neither side also lets a long thread go; the
// two sides take turns, and each opening is measured in the processor time of this process: the
// processors are shared, and a clock on the wall would count whatever else ran on them meanwhile,
// on one side alone.

#include "app/app_navigator.h"
#include "app/main_window.h"
#include "bench/harness/benchmark.h"
#include "bench/refine/compliance_checks.h"
#include "providers/comments/comment_store.h"
#include "providers/takes/take_store.h"
#include "screens/refine/comment_thread.h"
#include "support/refine/refine_stage.h"
#include "support/waiting.h"
#include "views/kit/controls/text_field.h"
#include "views/kit/layout/scroll_column.h"

#include <QApplication>
#include <QScrollBar>

#include <functional>

namespace orvel::bench {
namespace {

constexpr int rounds = 5;
constexpr int longThread = 5'000;
constexpr int longestThread = 20'000;
constexpr int shortThread = 50;
constexpr int scrollSteps = 20;
/// Opening the long thread may cost a few times the short one, never once for each bubble.
constexpr double openLimit = 3;
constexpr double scrollLimit = 3;
constexpr double sendLimit = 3;

[[nodiscard]] Milliseconds processorTimeOf(const std::function<void()>& work) {
    const Milliseconds start = processorTime();
    work();
    return processorTime() - start;
}

/// Comments of several kinds, as a long review leaves them: text, replies, ranges and reactions.
void addComments(test::TestApp& app, const QString& takeId, int count) {
    const Timestamp start = app.state().clock().now();
    for (int number = 0; number < count; ++number) {
        RefineComment comment = test::makeComment(u"c%1"_s.arg(number), takeId);
        comment.createdAt = Timestamp::fromMicroseconds(start.microsecondsSinceEpoch() +
                                                        qint64{number} * 60'000'000);
        comment.text = u"Comment %1: the second verse sounds hurried, and the word for light "
                       u"should be the one the village uses in its songs."_s.arg(number);
        if (number % 3 == 0) {
            comment.audioReferenceMs = (number * 100) % 15'000;
            comment.audioReferenceEndMs = *comment.audioReferenceMs + 2000;
        }
        if (number % 4 == 0) {
            comment.textReference = u"Light was with God"_s;
            comment.textReferenceVerseLabel = u"2"_s;
        }
        if (number % 5 == 0) {
            comment.reactions.insert(u"👍"_s, 1);
        }
        app.state().comments().addRefineComment(comment);
    }
}

struct Tab {
    test::TestApp& app;

    /// The scrolling page that holds the thread.
    [[nodiscard]] ScrollColumn& page() const {
        QWidget* holder = &app->find<CommentThread>();
        while (qobject_cast<ScrollColumn*>(holder) == nullptr) {
            holder = holder->parentWidget();
        }
        return *static_cast<ScrollColumn*>(holder);
    }

    /// From choosing the take until the tab has painted its thread.
    [[nodiscard]] Milliseconds open(const TranslationRecording& take) const {
        return processorTimeOf([&] {
            app.navigator().openInRefine(take);
            QCoreApplication::processEvents();
            std::ignore = app.window().grab();
        });
    }

    /// Opening the take once `from`, a take without comments, has been shown.
    [[nodiscard]] Milliseconds openFrom(const TranslationRecording& from,
                                        const TranslationRecording& take) const {
        std::ignore = open(from);
        app->settle();
        return open(take);
    }

    /// The median frame while the thread scrolls down from its top by a screen at a time.
    [[nodiscard]] Milliseconds scrolling(const TranslationRecording& take) const {
        std::ignore = open(take);
        QScrollBar* bar = page().verticalScrollBar();
        bar->setValue(0);
        std::vector<double> frames;
        for (int step = 0; step < scrollSteps; ++step) {
            frames.push_back(timeOf([&] {
                                 bar->setValue(bar->value() + page().viewport()->height());
                                 QCoreApplication::processEvents();
                                 std::ignore = app.window().grab();
                             }).count());
        }
        return Milliseconds(median(frames));
    }

    /// Scrolls the thread from its top to its end a screen at a time, so that every bubble is made,
    /// as reading or tabbing through it all leaves it.
    void scrollThrough(const TranslationRecording& take) const {
        std::ignore = open(take);
        ScrollColumn& column = page();
        QScrollBar* bar = column.verticalScrollBar();
        bar->setValue(0);
        while (bar->value() < bar->maximum()) {
            bar->setValue(bar->value() + column.viewport()->height());
            QCoreApplication::processEvents();
            std::ignore = app.window().grab();
        }
        app->settle();
    }

    /// From pressing Return on a comment typed in the thread shown until the window has painted it.
    [[nodiscard]] Milliseconds sending() const {
        return median(rounds, [&] {
            app->fill(app->find<TextField>(), u"One more thought on the second verse"_s);
            // Painted as a frame paints, only what shows: a grab would visit every bubble made.
            const Milliseconds sent = timeOf([&] {
                app->press(Qt::Key_Return);
                QCoreApplication::processEvents();
                app.window().repaint();
            });
            app->settle();
            return sent;
        });
    }
};

void run(Report& report) {
    reportComplianceChecks(report);
    test::TestApp app;
    app.window().resize(1100, 760);
    const TranslationRecording shortTake = test::openInRefine(app, test::makeTakeWithVerses());
    const TranslationRecording longTake = app.addTake(test::makeTakeWithVerses(u"rec_2"_s));
    const TranslationRecording longestTake = app.addTake(test::makeTakeWithVerses(u"rec_3"_s));
    const TranslationRecording uncommentedTake = app.addTake(test::makeTakeWithVerses(u"rec_4"_s));
    addComments(app, shortTake.id, shortThread);
    addComments(app, longTake.id, longThread);
    addComments(app, longestTake.id, longestThread);
    app->settle();
    const Tab tab{app};

    /// The median opening of the take and that of the short thread, in turns.
    const auto opening = [&](const TranslationRecording& take) {
        const auto [openedShort, opened] = mediansInTurns(
            rounds, [&] { return tab.openFrom(uncommentedTake, shortTake).count(); },
            [&] { return tab.openFrom(uncommentedTake, take).count(); });
        return std::pair(Milliseconds(opened), Milliseconds(openedShort));
    };
    const Milliseconds scrollShort = tab.scrolling(shortTake);
    for (const auto& [take, count] :
         {std::pair{longTake, u"5,000"_s}, {longestTake, u"20,000"_s}}) {
        const auto [opened, openedShort] = opening(take);
        report(u"open a thread of %1 comments, against one of 50"_s.arg(count), opened, openedShort,
               openLimit);
        report(u"a frame scrolling %1 comments, against 50"_s.arg(count), tab.scrolling(take),
               scrollShort, scrollLimit);
    }
    // Last, as each round adds a comment to the thread.
    std::ignore = tab.open(shortTake);
    app->settle();
    const Milliseconds sendShort = tab.sending();
    std::ignore = tab.open(longestTake);
    app->settle();
    report(u"send a comment in a thread of 20,000, against one of 50"_s, tab.sending(), sendShort,
           sendLimit);
    tab.scrollThrough(longTake);
    report(u"send a comment in a thread of 5,000 read to its end, against 50"_s, tab.sending(),
           sendShort, sendLimit);
}

} // namespace
} // namespace orvel::bench

int main(int argc, char** argv) {
    return orvel::bench::runBenchmark(argc, argv, {.onALaptop = "refine", .widgets = true},
                                      orvel::bench::run);
}
