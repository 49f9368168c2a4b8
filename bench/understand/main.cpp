// The study tab on a passage with 300 notes cards against one with 5: switching to the passage
// until the tab is painted, and a frame of the window while a card is read aloud there. Neither
// may grow much with the notes, since cards are made only as they scroll into view and a tick
// of the reading touches only its card. And an idle tab must cost next to nothing.

#include "bench/harness/benchmark.h"
#include "providers/projects/project_store.h"
#include "providers/selection/selection_store.h"
#include "providers/settings/settings_store.h"
#include "screens/understand/understand_screen.h"
#include "screens/understand/understand_sections.h"
#include "screens/understand/understand_view.h"
#include "services/readers/notes/otn_content_service.h"
#include "services/reference_playback/understand_playback_controller.h"
#include "services/resource_root/resource_storage_state.h"
#include "services/speech/tts_service.h"
#include "services/understand/understand_frame.h"
#include "support/app/test_app.h"
#include "support/records/builders.h"
#include "support/waiting.h"
#include "utils/files.h"
#include "views/understand/notes_section.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QThread>
#include <QTimer>

namespace orvel::bench {
namespace {

using namespace std::chrono_literals;

constexpr int rounds = 15;
constexpr int frameSamples = 40;
constexpr auto idleWindow = 3s;

/// Mark 3 to 9 hold 300 verses; the small passage is five verses of Mark 2.
const auto largeRange = QStringLiteral("41003001-41009050");
const auto smallRange = QStringLiteral("41002001-41002005");
// Verses of Mark 3 to 9, so chapter 3 is at index 0. They add up to 300, the number of groups that
// run waits for, and the last entry must agree with the end of largeRange.
constexpr int chapterVerses[] = {35, 41, 43, 56, 37, 38, 50};

// Chapter and verse are padded to three digits, so that Mark 3:1 becomes 41003001, the same form
// as the ends of the passage ranges.
QJsonObject note(int id, int chapter, int verse) {
    const QString reference = QStringLiteral("Mark %1:%2").arg(chapter).arg(verse);
    return {{"content_id", id},
            {"reference_id", id},
            {"version", "1.0.0"},
            {"title", reference},
            {"index_reference", QStringLiteral("41%1%2")
                                    .arg(chapter, 3, 10, QLatin1Char('0'))
                                    .arg(verse, 3, 10, QLatin1Char('0'))},
            {"language", "eng"},
            {"content", QStringLiteral("<p><b>%1</b>: what the words of this verse mean, said "
                                       "plainly. A second sentence gives an example.</p>")
                            .arg(reference)}};
}

/// One translator's note on every verse of both passages.
void installNotes(test::TestApp& app) {
    QJsonArray notes;
    // Ids run on across both passages, 1 to 5 for Mark 2 and 6 to 305 for the rest, so no two
    // notes share one. Mark 1 gets none, which is what makes it usable as the empty passage in
    // run.
    int id = 1;
    for (int verse = 1; verse <= 5; ++verse) {
        notes.append(note(id++, 2, verse));
    }
    for (int chapter = 3; chapter <= 9; ++chapter) {
        for (int verse = 1; verse <= chapterVerses[chapter - 3]; ++verse) {
            notes.append(note(id++, chapter, verse));
        }
    }
    const QString folder = app.profile.supportPath(QStringLiteral("content_bundles/ofxotn/eng/41"));
    test::makeFile(folder + QStringLiteral("/manifest.json"),
                   R"({"contentType":"translator_notes","publisher":"ofxotn",
                       "languageCode":"eng","bookNumber":41,"version":"1.0.0"})");
    test::makeFile(folder + QStringLiteral("/notes.json"),
                   QJsonDocument(QJsonObject{{"language", "eng"},
                                             {"book_number", 41},
                                             {"book_code", "MRK"},
                                             {"book_name", "Mark"},
                                             {"notes", notes}})
                       .toJson(QJsonDocument::Compact));
    // Comes after both files are written, so that a reader prompted by the new generation finds
    // the manifest and the notes together.
    app.context().resourceStorage.bumpContentBundlesDiskGeneration();
}

Pericope passage(const QString& id, const QString& range) {
    return test::makePericope(id, range);
}

// Ends the benchmark with an exception when a state is not reached, so that no figure is reported
// for a tab that never got there.
void require(bool condition, const char* what) {
    if (!condition) {
        throw std::runtime_error(what);
    }
}

// Holds references only: the app and the view must outlive it. The frame and the sections are
// looked up at each use rather than kept.
struct Tab {
    test::TestApp& app;
    UnderstandView& view;

    [[nodiscard]] UnderstandFrame& frame() const { return view.frame(); }
    [[nodiscard]] UnderstandSections& sections() const {
        return *view.findChild<UnderstandSections*>();
    }

    /// From choosing the passage until the tab has painted its notes.
    [[nodiscard]] Milliseconds switchTo(const Pericope& chosen, int groups) const {
        // Started before the selection, so that work done within selectPericope itself is counted
        // too.
        QElapsedTimer timer;
        timer.start();
        app.state().selection().selectPericope(chosen);
        // Spins rather than waits, so that the figure is not rounded to a timer's period.
        while (frame().content().translatorNoteGroups.size() != groups) {
            require(timer.elapsed() < std::chrono::milliseconds(test::patience).count(),
                    "The notes never showed");
            QCoreApplication::processEvents();
        }
        // The content is there, but widgets may still have events queued for it; they are handled
        // before the picture is taken.
        QCoreApplication::processEvents();
        // grab renders the whole window before it returns, so the time read next includes the
        // painting. The picture itself is not needed.
        std::ignore = view.window()->grab();
        const qint64 painted = timer.nsecsElapsed();
        return Milliseconds(static_cast<double>(painted) / 1e6);
    }

    /// A frame of the window while the passage's first note is read aloud.
    [[nodiscard]] Milliseconds frameWhileReading(const Pericope& chosen, int groups) const {
        // Only brings up the passage; its time is dropped. There must be at least one group, since
        // the first is read below.
        std::ignore = switchTo(chosen, groups);
        // The key, text and locale come from the card's own spec, so that the reading belongs to a
        // card of this tab and not to some other text.
        const NotesCardSpec card =
            notesCardSpec(frame().content().translatorNoteGroups.front(), frame().notesText());
        UnderstandPlaybackController& player = sections().playback();
        launch(player.reading().toggle(
            {.key = card.reference.key(), .text = card.plainText, .locale = card.locale}));
        // Speech starts some time after the toggle. Frames taken before it would show a resting
        // card and make the figure too low.
        require(test::waitUntil([&] { return player.reading().isSpeaking(); }),
                "The note was never read");
        std::vector<double> frames;
        for (int sample = 0; sample < frameSamples; ++sample) {
            QElapsedTimer pause;
            pause.start();
            // Lets the reading move on for 25 ms between pictures, so the 40 samples span at least
            // a second of it. These events are outside the timing, which covers the grab alone.
            while (pause.elapsed() < 25) {
                QCoreApplication::processEvents();
            }
            frames.push_back(timeOf([&] { std::ignore = view.window()->grab(); }).count());
        }
        // Ends the reading and lets its work settle, so that it does not run on into the next
        // passage's frames or the idle measurement.
        launch(player.reading().pauseForSwitch(true));
        app->settle();
        return Milliseconds(median(frames));
    }
};

void run(Report& report) {
    test::TestApp app({.realSound = true});
    Project project = *app.state().projects().activeProject();
    project.projectType = ProjectType::ancient;
    app.state().projects().updateProject(project);
    installNotes(app);
    app.state().settings().setTabIndex(tabIndex::understand);
    auto& screen = app->find<UnderstandScreen>();
    const Tab tab{app, screen.view()};
    require(test::waitUntil([&] { return !tab.frame().isLoading(); }), "The tab never loaded");
    const Pericope large = passage(QStringLiteral("large"), largeRange);
    const Pericope small = passage(QStringLiteral("small"), smallRange);
    const Pericope elsewhere =
        passage(QStringLiteral("elsewhere"), QStringLiteral("41001001-41001001"));
    // The readers settle on the new bundle, as after the Get Content page.
    app.state().selection().selectPericope(large);
    // Each check starts another reload before it looks at the count, so one that came too early
    // for the new notes is followed by a later one.
    require(test::waitUntil([&] {
                launch(tab.frame().reloadServices());
                return tab.frame().content().translatorNoteGroups.size() == 300;
            }),
            "The notes were never read");

    // Each round first goes to Mark 1:1, untimed, and waits for its 0 groups. Without that step
    // the second round would find the 300 groups already there and time next to nothing.
    const auto switching = [&](const Pericope& chosen, int groups) {
        return median(rounds, [&] {
            std::ignore = tab.switchTo(elsewhere, 0);
            return tab.switchTo(chosen, groups);
        });
    };
    const Milliseconds switchLarge = switching(large, 300);
    const Milliseconds switchSmall = switching(small, 5);
    // The passages alternate in size here as well: 5 groups are showing before the large one is
    // chosen, and 300 before the small one, so switchTo has a change to wait for.
    const Milliseconds frameLarge = tab.frameWhileReading(large, 300);
    const Milliseconds frameSmall = tab.frameWhileReading(small, 5);

    app->settle();
    // Gives late work half a second to come in, then settles once more, so that the tail of the
    // reading is not charged to the idle tab.
    QThread::msleep(500);
    app->settle();
    const double cpuBefore = processorTime().count();
    QElapsedTimer idle;
    idle.start();
    QEventLoop resting;
    QTimer::singleShot(idleWindow, &resting, &QEventLoop::quit);
    // The thread sleeps in the event loop until the timer fires. Spinning on processEvents, as
    // switchTo does, would use the very processor time being measured.
    resting.exec();
    const double idleCpu = processorTime().count() - cpuBefore;

    report(QStringLiteral("switch to 300 notes cards"), switchLarge, switchSmall, 3);
    report(QStringLiteral("frame while a card plays"), frameLarge, frameSmall, 1.2);
    // Processor time is set against the time that really passed: over 3,000 ms the limit of 0.01
    // comes to 30 ms.
    report({.name = QStringLiteral("idle tab, processor time"),
            .measured = idleCpu,
            .baseline = static_cast<double>(idle.elapsed()),
            .limit = 0.01});
}

} // namespace
} // namespace orvel::bench

int main(int argc, char** argv) {
    return orvel::bench::runBenchmark(argc, argv, {.onALaptop = "understand", .widgets = true},
                                      orvel::bench::run);
}
