/*
 * Makes, finds again and plays glossary terms, with tones in place of voices. A tone of known
 * pitch is spoken into a virtual microphone or written as a take's file, and a listener then
 * measures the pitch of what the application plays, which tells whose recording it was. The
 * fixture therefore runs with real sound. The last test needs none: it follows a term marked on a
 * take to the resource it came from.
 */
#include "providers/key_terms/key_term_store.h"
#include "services/key_terms/active_glossary.h"
#include "support/app/guide_term.h"
#include "support/app/test_app.h"
#include "support/audio/sound.h"
#include "support/audio/virtual_sound.h"
#include "support/key_terms/term_builders.h"
#include "support/refine/refine_stage.h"
#include "views/context/navigator.h"
#include "views/key_terms/project_key_term_detail_sheet.h"
#include "views/key_terms/term_list_view.h"
#include "views/key_terms/term_sources_section.h"
#include "views/kit/controls/button.h"
#include "views/kit/controls/pressable.h"
#include "views/understand_terms/key_term_sheet.h"

namespace orvel {
namespace {

using namespace std::chrono_literals;

class Glossary : public testing::Test {
protected:
    void openNewTerm() {
        app.context().navigator.showProjectKeyTerms();
        addTermByHand();
    }

    /// Past the terms that installed resources offer, to a term of the team's own.
    void addTermByHand() {
        // The same label is clicked twice: first in the glossary, then on the page of offered
        // terms. Without the wait between them, the second click could hit the first button again.
        app->click(app.l10n().projectKeyTermAdd());
        ASSERT_TRUE(app->waitFor(app.l10n().projectKeyTermSeedTitle()));
        app->click(app.l10n().projectKeyTermAdd());
        ASSERT_TRUE(app->waitFor(app.l10n().projectKeyTermSourceSection()));
    }

    /// Leaves the microphone open.
    void speakRendering(double hertz) {
        app->click(app.l10n().recordVoiceNote());
        ASSERT_TRUE(app->waitFor(app.l10n().projectKeyTermStopRecording()));
        // Returns once the tone of 1.5 seconds has been played in. The recording goes on until the
        // caller stops it or closes the window.
        test::await(test::playIntoMicrophone(test::writeAudioFile(
            app.profile.outsidePath(u"voice.wav"_s), test::tone(hertz, 1500ms))));
    }

    // The listener must be made before the click that starts the sound, or the beginning is
    // missed.
    static double pitchHeardBy(test::Listener& listener) {
        EXPECT_TRUE(test::waitUntil([&] { return listener.hasHeardSound(); }));
        return test::pitchOf(listener.heardUntilQuiet());
    }

    test::TestApp app{{.realSound = true}};
};

TEST_F(Glossary, ARecordedTermCountsAsTranslatedAndIsNotAddedTwice) {
    openNewTerm();
    app->type(u"Grace"_s);
    speakRendering(440);
    app->click(app.l10n().projectKeyTermStopRecording());
    app->click(app.l10n().saveButton());
    ASSERT_TRUE(app->waitFor(u"Translated 1 of 1"_s));

    test::Listener listener;
    auto& list = app->find<TermListView>();
    // The play control is a zone within the row, not a widget of its own, so the click goes to the
    // centre of its rectangle.
    app->click(*list.viewport(), list.zonesOf(list.model()->index(1, 0)).at(0).rect.center());
    EXPECT_NEAR(pitchHeardBy(listener), 440, 10);

    addTermByHand();
    // Differs from the stored term only in case and spaces, and must still count as the same one.
    app->fill(app->find(u"projectKeyTermSourceField"_s), u" grace "_s);
    app->click(app.l10n().saveButton());
    ASSERT_TRUE(app->waitFor(u"Already in your glossary"_s));
    // Leads from the refused term to the one already stored, which can be edited.
    app->click(app.l10n().doneButton());
    EXPECT_TRUE(app->waitFor(u"Grace"_s));
    EXPECT_TRUE(app->shows(app.l10n().editAction()));
    EXPECT_EQ(sortedActiveKeyTerms(app.state()).size(), 1);
}

TEST_F(Glossary, AHalfMadeTermIsBackAfterTheWindowWasClosed) {
    openNewTerm();
    app->fill(app->find(u"projectKeyTermRenderingField"_s), u"Neema"_s);
    speakRendering(660);
    // The recording is still running: the close itself must finish it and keep it with the typed
    // text.
    app.requestClose();
    ASSERT_TRUE(test::waitUntil([&] { return app.hasEnded(); }));

    app.restart();
    openNewTerm();
    EXPECT_TRUE(app->waitFor(u"Neema"_s));
    test::Listener listener;
    app->click(app.l10n().playTooltip());
    EXPECT_NEAR(pitchHeardBy(listener), 660, 10);
}

TEST_F(Glossary, PlayAllSoundsOnlyTheMarkedPlacesOfEachTake) {
    const ProjectKeyTerm grace = test::makeTerm(u"Grace"_s);
    test::addTerms(app.state(), {grace});
    // The two pitches tell the takes apart, and both are far from the 200 Hz that surrounds them.
    for (const auto& [id, hertz] : {std::pair(u"rec_1"_s, 440), std::pair(u"rec_2"_s, 880)}) {
        TranslationRecording take = test::makeMarkedTake(id, grace.id, {5000});
        // The tone lasts from 3 to 7 seconds, so the mark at 5000 ms falls in its middle. What is
        // heard of the 200 Hz before and after it would be sound from outside the marked place.
        take.filePath =
            test::writeAudioFile(app.profile.supportPath(u"recordings/%1/take.m4a"_s.arg(id)),
                                 test::tone(200, 3s) + test::tone(hertz, 4s) + test::tone(200, 3s));
        app.addTake(take);
    }
    showProjectKeyTermDetailSheet(app.context().keyTerms, grace, {});
    test::Listener listener;
    app->click(app.l10n().playAllTooltip());
    auto& playAll = static_cast<IconButton&>(app->find(app.l10n().playAllTooltip()));
    ASSERT_TRUE(test::waitUntil([&] { return playAll.icon() == Icon::PlaylistPlay; }));

    const test::Sound heard = listener.heardUntilQuiet();
    const auto length = test::lengthOf(heard);
    // One take has only 4 seconds of its tone, so more than 5.5 seconds takes both.
    EXPECT_GT(length, 5500ms);
    EXPECT_NEAR(test::pitchOf(test::part(heard, 0ms, 1s)), 440, 10);
    // Measures the last second but one, clear of the very end, where the second take must be
    // sounding.
    EXPECT_NEAR(test::pitchOf(test::part(heard, length - 2s, length - 1s)), 880, 10);
}

/// The sheet of a term marked on a take is opened from the take's card and from the Refine track;
/// from both, the resource the term came from opens.
TEST(GlossarySources, OpenFromATermMarkOnTranslateAndOnRefine) {
    test::TestApp app;
    const std::optional<ProjectKeyTerm> repent = test::addTermSourcedInTheGuide(app);
    ASSERT_TRUE(repent);
    TranslationRecording take = test::makeTakeWithVerses();
    take.filePath = test::writeAudioFile(app.profile.supportPath(u"recordings/rec_1/take.m4a"_s),
                                         test::tone(300, 20s));
    // The flag's name below is made of the term's id and this position, 2000 ms.
    take.termMarks = {{repent->id, 2000, u"Repent"_s}};
    test::openInRefine(app, take);
    const QString flag = u"term-flag-%1-2000"_s.arg(repent->id);

    for (const QString& tab : {app.l10n().navRefine(), app.l10n().navTranslate()}) {
        app->click(tab);
        app->click(flag);
        ASSERT_TRUE(app->waitFor(app.l10n().projectKeyTermSourcesSection())) << qPrintable(tab);
        auto& sources = app->find<TermSourcesSection>();
        // The section can show before its sources are loaded, so wait for something to click in
        // it.
        ASSERT_TRUE(test::waitUntil([&] { return sources.findChild<Tappable*>(); }));
        app->click(*sources.findChild<Tappable*>());
        EXPECT_TRUE(test::waitUntil([&] { return !app->all<FiaKeyTermSheet>().isEmpty(); }))
            << qPrintable(tab);
        // The first step back leaves the resource, the second the term's sheet. It must be gone
        // before the next tab, or the next round could find this sheet instead of its own.
        app->goBack();
        app->goBack();
        ASSERT_TRUE(app->waitForGone(app.l10n().projectKeyTermSourcesSection()));
    }
}

} // namespace
} // namespace orvel
