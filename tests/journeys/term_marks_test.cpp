/*
 * Marks a key term twice while a scripted take plays, removes one mark in the details list and
 * checks that the stored take keeps just the other. The constructor prepares the term, the passage
 * and the tab; recordMarkedTake must then run before there are marks to open. Taps are timed by a
 * manual clock.
 */
#include "providers/selection/selection_store.h"
#include "providers/settings/settings_store.h"
#include "providers/takes/take_store.h"
#include "support/app/test_app.h"
#include "support/key_terms/term_builders.h"
#include "support/manual_clock.h"
#include "support/records/builders.h"
#include "views/kit/controls/button.h"
#include "views/kit/lists/list_view.h"

namespace orvel {
namespace {

using namespace std::chrono_literals;

/// The sound devices are scripted, so that the marks lie at exact places on any machine.
class TermMarks : public testing::Test {
protected:
    TermMarks() {
        ProjectKeyTerm grace = test::makeTerm(u"Grace"_s, u"Neema"_s);
        grace.handPassageRefs = {{43003016, 43003016}};
        test::addTerms(app.state(), {grace});
        app.state().selection().selectPericope(test::makePericope());
        app.state().settings().setTabIndex(tabIndex::translate);
    }

    void markAt(std::chrono::milliseconds position) {
        app.audio.player()->advanceTo(position);
        // Two taps in quick succession would count as one.
        clock.advance(1s);
        app->click(u"term-chip-grace"_s);
    }

    /// Twenty seconds, with the term marked at 2 s and at 2.5 s.
    void recordMarkedTake() {
        // The same name is clicked twice: first it opens the recorder, shown by verse 16, then it
        // starts recording.
        app->click(u"New recording"_s);
        ASSERT_TRUE(app->waitFor(u"16"_s));
        app->clickWhenReady(u"New recording"_s);
        ASSERT_TRUE(app->waitFor(u"Pause"_s));
        app.audio.microphone()->speak(test::tone(440, 20s));
        app->click(u"Pause"_s);
        app->clickWhenReady(u"Play"_s);
        // The player may not exist yet right after the click, so it is tested before its state.
        ASSERT_TRUE(test::waitUntil([&] {
            return app.audio.player() && app.audio.player()->state() == PlayerState::playing;
        }));
        markAt(2s);
        markAt(2500ms);
        app->click(u"Pause"_s);
        ASSERT_TRUE(app->waitFor(u"Play"_s));
    }

    ListView& occurrences() {
        return static_cast<ListView&>(app->find(u"termMarkOccurrenceList"_s));
    }

    // Declared before the app, which holds a pointer to it, so that it is built first and
    // destroyed last.
    test::ManualClock clock;
    test::TestApp app{{.clock = &clock}};
};

TEST_F(TermMarks, TheDetailsListAndRemoveTheMarksOfTheOpenRecorder) {
    recordMarkedTake();
    app->click(u"term-flag-grace-2000"_s);
    ListView& list = occurrences();
    ASSERT_EQ(list.model()->rowCount(), 2);
    app->settle();
    // Hits the first zone of row 0, the mark at 2000 ms, so the one at 2500 ms remains.
    app->click(*list.viewport(), list.zonesOf(list.model()->index(0, 0)).at(0).rect.center());
    EXPECT_EQ(list.model()->rowCount(), 1);
    app->goBack();

    app->clickWhenReady(u"Send"_s);
    ASSERT_TRUE(app->waitFor(u"Recording 1"_s));
    EXPECT_EQ(app.state().takes().currentRecordings().at(0).termMarks,
              (QList<TakeTermMark>{{u"grace"_s, 2500, u"Grace"_s}}));
}

} // namespace
} // namespace orvel
