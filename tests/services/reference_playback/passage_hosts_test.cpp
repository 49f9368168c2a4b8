// What both hosts of a passage do alike: a Translate reference card and the study tab's scripture
// card, each driven through its own controller over the same engine, speech and content cache.

#include "providers/settings/settings_store.h"
#include "services/playback/playback_coordinator.h"
#include "services/reference_playback/passage_rigs.h"
#include "services/reference_playback/reference_audio_player_controller.h"
#include "services/reference_playback/saved_reference_states.h"
#include "services/reference_playback/understand_playback_controller.h"
#include "support/waiting.h"
#include "utils/async.h"
#include "utils/literals.h"
#include "utils/promise.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <type_traits>

namespace orvel::test {
namespace {

using namespace std::chrono_literals;
using std::chrono::milliseconds;

using Rigs = PassageRigs;

/// A reference card of the Translate tab, which plays one passage.
class TranslateHost {
public:
    // Makes the Translate tab the current one in the settings, the same tab that `open()` names as
    // the card's host.
    explicit TranslateHost(Rigs& rigs) : _rigs(rigs) {
        rigs.install->settings().setTabIndex(tabIndex::translate);
    }

    /// A fresh card, with no saved state.
    void open(const ScripturePassage& passage) {
        // The old player goes first, because it was built over `*_saved`, which the next line
        // replaces.
        _player.reset();
        // Each card uses the same `savedStateNamespace`, so without a new store a second `open()`
        // could start from the place the last card had kept.
        _saved = std::make_unique<SavedReferenceStates>();
        ReferenceAudio reference;
        reference.type = ReferenceKind::scripture;
        reference.sourceId = passage.translation.toLower();
        // A passage without audio has no first segment to take a URL from; the empty optional
        // stands for that, and such a passage is read by speech.
        reference.audioUrl = passage.audioSegments.isEmpty()
                                 ? std::nullopt
                                 : std::optional(passage.audioSegments.first().audioUrl);
        reference.passage = passage;
        reference.translationInfo = BibleTranslationInfo{
            .id = reference.sourceId, .language = languageOf(passage.translation)};
        reference.contentLanguage = u"eng"_s;
        _player = std::make_unique<ReferenceAudioPlayerController>(
            ReferencePlayerServices{{_rigs.rig.playback(), _rigs.tts, _rigs.install.state(),
                                     _rigs.connectivity, _rigs.sources},
                                    *_saved},
            ReferencePlayerConfig{.reference = std::move(reference),
                                  .savedStateNamespace = u"passage-1"_s,
                                  .hostTabIndex = tabIndex::translate},
            shortTimings);
        // Lets the work begun by the constructor finish, so that a test starts from a card at
        // rest.
        Rigs::settle();
    }
    void close() { _player.reset(); }

    // A toggle: the tests call it a second time to pause, and a third time to resume. What a press
    // does depends on the state at that moment.
    [[nodiscard]] QCoro::Task<> play() { return _player->transport().togglePlayPause(); }
    [[nodiscard]] QCoro::Task<> stop() { return _player->transport().stop(); }
    [[nodiscard]] QCoro::Task<> seek(milliseconds position) {
        return _player->transport().seekAbsolute(position);
    }
    [[nodiscard]] QCoro::Task<> cycleReadingSpeed() {
        return _player->transport().cycleScriptureTtsSpeed();
    }
    [[nodiscard]] QCoro::Task<> goToVerse(int index) {
        return _player->verses().navigateToScriptureVerse(index);
    }
    /// The saved place of the passage follows a speed change: only the tab keeps it.
    [[nodiscard]] std::optional<milliseconds> savedPosition() const { return std::nullopt; }
    // Tests build a range with two calls, one long press on each end verse, in either order.
    void pickVerse(int index) { _player->verses().handleScriptureVerseLongPress(index); }
    [[nodiscard]] std::optional<VerseWindow> picked() const {
        return _player->verses().scriptureSelection().range;
    }
    [[nodiscard]] std::optional<VerseWindow> verseWindow(int index) const {
        return _player->verses().scriptureVerseWindowForIndex(index);
    }
    // The connection ends with the player, so this has to be called after `open()`, and again
    // after each further `open()`.
    void onAudioUnavailable(std::function<void(const QString&)> heard) {
        QObject::connect(_player.get(), &ReferenceAudioPlayerController::audioUnavailable,
                         std::move(heard));
    }

    [[nodiscard]] PlayerState state() const { return _player->playhead().state(); }
    [[nodiscard]] milliseconds position() const { return _player->playhead().position(); }
    [[nodiscard]] int segment() const { return _player->playhead().segment(); }
    // An index counted from 0 that follows the reading aloud; `segment()` tells the audio file
    // instead, and the two need not agree.
    [[nodiscard]] int verse() const { return _player->playhead().ttsVerseIndex(); }
    [[nodiscard]] std::optional<VerseWindow> previewWindow() const {
        return _player->playhead().previewWindow();
    }
    [[nodiscard]] bool readsAloud() const { return _player->isScriptureTtsMode(); }
    [[nodiscard]] bool ownsPlayback() const { return _rigs.owns(_player->focus().ownerId()); }
    /// The card shows its passage stopped at the start, with no length.
    [[nodiscard]] bool isBackAtTheStart() const {
        // All three are needed: a card that is merely stopped could still show an old position or
        // the length of what it played.
        return state() == PlayerState::stopped && position() == 0ms &&
               _player->playhead().duration() == 0ms;
    }

private:
    Rigs& _rigs;
    // Declared before `_player`, so it is destroyed after it and outlives the player built over
    // it.
    std::unique_ptr<SavedReferenceStates> _saved;
    std::unique_ptr<ReferenceAudioPlayerController> _player;
};

/// A scripture card of the study tab, which shares one engine with every other card.
class UnderstandHost {
public:
    explicit UnderstandHost(Rigs& rigs) : _rigs(rigs) {}

    /// A fresh tab that shows the passage.
    void open(const ScripturePassage& passage) {
        // Without this the assignment would build the new controller while the old one still
        // lived, both for the same host tab.
        _controller.reset();
        // The 1 is the host tab, and `ownsPlayback()` must pass the same number to ask about the
        // right owner.
        _controller = std::make_unique<UnderstandPlaybackController>(
            understandServices(_rigs, _rigs, languageOf), 1, shortTimings);
        // Kept because the controller serves many cards: each call has to say which passage it is
        // for, where the Translate card knows its own.
        _passage = passage;
        Rigs::settle();
    }
    void close() { _controller.reset(); }

    // Also a toggle, like the Translate host's: playing a passage that already plays pauses it.
    [[nodiscard]] QCoro::Task<> play() { return _controller->scripture().play(_passage); }
    [[nodiscard]] QCoro::Task<> stop() { return _controller->focus().stopAudio(); }
    [[nodiscard]] QCoro::Task<> seek(milliseconds position) {
        return _controller->scripture().seekAbsolute(_passage, position);
    }
    [[nodiscard]] QCoro::Task<> cycleReadingSpeed() {
        return _controller->scripture().cycleSpeechSpeed(_passage);
    }
    [[nodiscard]] QCoro::Task<> goToVerse(int index) {
        return _controller->scripture().navigateToVerse(_passage, index);
    }
    // Looks the place up by the passage's key in the tab's saved states, not in the active card,
    // so it shows what would be restored later.
    [[nodiscard]] std::optional<milliseconds> savedPosition() const {
        return _controller->states().savedStateFor(scripturePassageKey(_passage)).position;
    }
    void pickVerse(int index) {
        _controller->scriptureSelection().handleVerseLongPress(_passage, index);
    }
    [[nodiscard]] std::optional<VerseWindow> picked() const {
        // The selection is asked for by passage, so one made on another card does not count;
        // without one the result is empty, which matches the Translate host's range.
        const auto selection = _controller->scriptureSelection().selectionFor(_passage);
        return selection ? std::optional(selection->window) : std::nullopt;
    }
    [[nodiscard]] std::optional<VerseWindow> verseWindow(int index) const {
        return _controller->modes().scriptureVerseWindowForIndex(_passage, index);
    }
    void onAudioUnavailable(std::function<void(const QString&)> heard) {
        QObject::connect(_controller.get(), &UnderstandPlaybackController::audioUnavailable,
                         std::move(heard));
    }

    // This and the getters below read the tab's active card, whichever passage that is. They speak
    // for `_passage` only while its card is the active one.
    [[nodiscard]] PlayerState state() const { return _controller->card().state(); }
    [[nodiscard]] milliseconds position() const { return _controller->card().position(); }
    [[nodiscard]] int segment() const { return _controller->card().segment(); }
    [[nodiscard]] int verse() const { return _controller->card().ttsVerseIndex(); }
    [[nodiscard]] std::optional<VerseWindow> previewWindow() const {
        return _controller->card().previewWindow();
    }
    [[nodiscard]] bool readsAloud() const { return _controller->card().readsScriptureAloud(); }
    // Empty when no card is active, for example once a passage has ended.
    [[nodiscard]] std::optional<QString> activeKey() const { return _controller->card().key(); }
    /// For what only the tab does.
    [[nodiscard]] UnderstandPlaybackController& tab() { return *_controller; }
    [[nodiscard]] const ScripturePassage& shown() const { return _passage; }
    [[nodiscard]] bool ownsPlayback() const {
        return _rigs.owns(UnderstandPlaybackController::playbackOwnerIdForHostTab(1));
    }
    /// No card is active, and the passage's card shows stopped at the start.
    [[nodiscard]] bool isBackAtTheStart() const {
        // With no active card left to ask, the passage's own view state is looked up by key.
        // Checking the key as well tells a card that was let go from one that is active but
        // stopped.
        const auto saved = _controller->states().viewStateFor(scripturePassageKey(_passage));
        return !_controller->card().key() && saved.playerState == PlayerState::stopped &&
               saved.position == 0ms;
    }

private:
    Rigs& _rigs;
    ScripturePassage _passage;
    std::unique_ptr<UnderstandPlaybackController> _controller;
};

// Gives each test one host over one set of rigs. The rigs are a base class and the host a member,
// so the engine, speech and cache exist before the host and outlive it. Test bodies write `this->`
// because these members come from a base that depends on the type parameter.
template <typename Host>
class PassageHostTest : public testing::Test, protected Rigs {
protected:
    // The order matters: the host goes first, so that nothing reacts to the connections being
    // dropped, and the last settling lets pending work run out while the rigs are still there.
    ~PassageHostTest() override {
        host.close();
        server.dropConnections();
        settle();
    }

    /// What comes while the engine holds its answer to what came before.
    enum class Comes { tap, stop, seekIntoTheSecondFile, anotherPlayer };
    /// The player that `Comes::anotherPlayer` is.
    const QString anotherPlayersId = u"take:other"_s;

    /// Lets it come, and go as far as it can.
    void letCome(Comes comes) {
        // The calls are launched and not run, since the engine may be holding its answer and a
        // call that waits for it would not return until the test resolves the hold.
        switch (comes) {
        case Comes::tap:
            launch(host.play());
            break;
        case Comes::stop:
            launch(host.stop());
            break;
        case Comes::seekIntoTheSecondFile:
            // 6000 ms is 2000 ms into the second file, which begins at 4000 ms of the passage.
            launch(host.seek(6000ms));
            break;
        case Comes::anotherPlayer:
            // The claim goes straight to the coordinator under another id; no second player has to
            // exist for the host to lose playback.
            rig.playback().coordinator().activate(anotherPlayersId);
            break;
        }
        // Lets each event take its full effect before the test sends the next one or resolves the
        // hold.
        settle();
    }

    /// Presses play, and lets another player claim playback while the engine holds its answer:
    /// at once, or once what the press started has gone as far as it can.
    void claimWhilePlayIsHeld(const QString& otherPlayer, bool settledFirst) {
        // The stall has to be set before the press, or the engine could answer the play before
        // anyone else claims.
        Promise<> hold = device().stall();
        launch(host.play());
        if (settledFirst) {
            settle();
        }
        // With `settledFirst` false this runs directly after the launch, before the event loop has
        // carried the press any further.
        rig.playback().coordinator().activate(otherPlayer);
        settle();
        // Resolved only after the claim has been dealt with, so the engine's late answer meets a
        // host that has already lost playback. The second settling gives a mistaken restart time
        // to show.
        hold.resolve();
        settle();
    }

    /// Paused halfway through a verse by a seek, or where the estimate had moved to, then faster.
    void changeSpeedWhilePaused(bool bySeek) {
        // Indexed by verse. Entry 0 only fills the place, as the two variants use verses 1 and 2.
        const QString verseTexts[] = {u""_s, u"As it is written in the prophets."_s,
                                      u"A voice of one calling in the wilderness."_s};
        host.open(spokenPassage());
        run(host.play());
        // The two variants stop in different verses, so a place that fell back to a fixed verse
        // would be noticed.
        const int verse = bySeek ? 1 : 2;
        run(host.goToVerse(verse));
        // Taken before the speed changes, because verse windows are estimates that depend on the
        // reading rate.
        const VerseWindow slower = *host.verseWindow(verse);
        if (bySeek) {
            // Pauses, so that the seek moves a silent card; after the seek the next press plays on
            // and the one after the branch pauses again.
            run(host.play());
            // A failed ASSERT leaves only this helper, not the test; the tests that call it do
            // nothing afterwards.
            ASSERT_EQ(host.state(), PlayerState::paused);
            // The middle of the verse: a window from 2000 to 4000 ms would give 3000 ms.
            run(host.seek(milliseconds((slower.startMs + slower.endMs) / 2)));
            run(host.play());
        } else {
            // Waits until the estimate is over 300 ms into the verse; with a pause right at its
            // start, a place wrongly reset to the start would pass unnoticed.
            ASSERT_TRUE(waitUntil([&] { return host.position().count() > slower.startMs + 300; }));
        }
        run(host.play());
        ASSERT_EQ(host.state(), PlayerState::paused);
        // The place is kept as a share of the verse, since the milliseconds themselves change with
        // the rate. If a pause at 2500 ms in a window of 2000 to 4000 ms gives 0.25, then in a
        // faster window of 1600 to 3200 ms the same place is 2000 ms.
        const double share = double(host.position().count() - slower.startMs) /
                             double(slower.endMs - slower.startMs);

        // One step of the speed cycle, which the settings then show as 1.25.
        run(host.cycleReadingSpeed());
        EXPECT_EQ(install->settings().ttsSpeechRate(), 1.25);
        const VerseWindow faster = *host.verseWindow(verse);
        // The tolerance of 0.01 allows for positions held in whole milliseconds.
        EXPECT_NEAR(double(host.position().count() - faster.startMs) /
                        double(faster.endMs - faster.startMs),
                    share, 0.01);
        EXPECT_EQ(host.verse(), verse);
        // Only the study tab's host gives a value here; for the Translate host the check is
        // skipped.
        if (const auto saved = host.savedPosition()) {
            EXPECT_EQ(*saved, host.position());
        }

        // Playing on, the verse is read again at the new rate from its start.
        const qsizetype spokenBefore = speech.speech.spoken.size();
        run(host.play());
        EXPECT_EQ(host.state(), PlayerState::playing);
        EXPECT_EQ(host.verse(), verse);
        // Exactly one new utterance: none would mean that the reading did not resume, and two that
        // the verse was started twice.
        ASSERT_EQ(speech.speech.spoken.size(), spokenBefore + 1);
        EXPECT_EQ(speech.speech.spoken.last(), verseTexts[verse]);
    }

    // Built from the rigs of this same object, which are complete by now because bases are
    // constructed before members.
    Host host{*this};
};

using Hosts = testing::Types<TranslateHost, UnderstandHost>;
// Each test below runs once for every type in the list, so a new host only has to offer the same
// methods and be added there.
TYPED_TEST_SUITE(PassageHostTest, Hosts);

// The stream never answers and the host must notice this by itself. The wait for `readsAloud()`
// therefore covers the host's own time limit, and the verse is worked out from the place in the
// passage.
TYPED_TEST(PassageHostTest, ReadsADeadStreamAloudFromTheVerseItHadReached) {
    const QString stream = this->remote(u"/mrk_002.mp3"_s);
    this->server.setScript([](const ReceivedRequest&) { return ScriptedResponse{.silent = true}; });
    this->host.open(this->passage(stream));
    this->run(this->host.play());
    EXPECT_EQ(this->device().preloaded(), std::nullopt) << "the stream was asked for too soon";
    // The first file's stretch ends at 14'000 ms of its audio, which is 4000 ms of the passage, so
    // this step crosses the join.
    this->device().advanceTo(14'000ms); // The second stretch comes over the network, and stalls.
    this->settle();
    ASSERT_EQ(this->host.segment(), 1);
    ASSERT_EQ(this->device().source(), AudioSource::url(stream));

    // 10 s is only an upper bound; the wait returns as soon as the card reads aloud.
    ASSERT_TRUE(waitUntil([&] { return this->host.readsAloud(); }, 10s));
    ASSERT_TRUE(waitUntil([&] { return !this->speech.speech.spoken.isEmpty(); }));
    // Verse 3 begins where the second file does; the segment's number would have read verse 2.
    EXPECT_EQ(this->speech.speech.spoken.first(), u"A voice of one calling in the wilderness."_s);
    // Index 2 is verse 3, which starts at 4000 ms, exactly at the join.
    EXPECT_EQ(this->host.verse(), 2);
    EXPECT_EQ(this->host.state(), PlayerState::playing);
    EXPECT_EQ(this->device().source(), std::nullopt) << "the stalled stream is let go";
}

// Picking verses bounds what is played, but that bound must not survive the change to speech: the
// reading begins at the verse reached and goes on past the selection.
TYPED_TEST(PassageHostTest, AStreamThatDiesInPickedVersesIsReadOnFromTheVerseReached) {
    const QString stream = this->remote(u"/mrk_002.mp3"_s);
    this->server.setScript([](const ReceivedRequest&) { return ScriptedResponse{.silent = true}; });
    this->host.open(this->passage(stream));
    this->host.pickVerse(2); // Verse 3, the first of the second file.
    ASSERT_EQ(this->host.picked(), (VerseWindow{2, 4000, 5500}));
    this->run(this->host.play());
    ASSERT_EQ(this->device().source(), AudioSource::url(stream));

    ASSERT_TRUE(waitUntil([&] { return !this->speech.speech.spoken.isEmpty(); }, 10s));
    this->settle(); // The engine says that it has started speaking.
    EXPECT_EQ(this->speech.speech.spoken.first(), u"A voice of one calling in the wilderness."_s);
    // No preview is left, so nothing tells the reader to stop at 5500 ms.
    EXPECT_EQ(this->host.previewWindow(), std::nullopt);
    this->finishUtterance();
    // The second utterance is verse 4, which begins where the picked window ends.
    ASSERT_TRUE(waitUntil([&] { return this->speech.speech.spoken.size() == 2; }))
        << "the reading stopped at the end of the picked verses";
    EXPECT_EQ(this->speech.speech.spoken.last(), u"And so John came, baptizing."_s);
    EXPECT_EQ(this->host.state(), PlayerState::playing);
}

// Three presses in a row play, pause and resume, while the stream stays silent throughout. Time
// spent paused must not lead to giving up, and resuming must put the stream under watch again.
TYPED_TEST(PassageHostTest, AStreamPausedBeforeItStartedIsWatchedAgainWhenPlayed) {
    const QString stream = this->remote(u"/mrk_002.mp3"_s);
    this->server.setScript([](const ReceivedRequest&) { return ScriptedResponse{.silent = true}; });
    this->host.open(this->passage(stream));
    this->run(this->host.play());
    this->device().advanceTo(14'000ms); // The second stretch comes over the network, and stalls.
    this->settle();
    ASSERT_EQ(this->device().source(), AudioSource::url(stream));
    this->run(this->host.play());
    ASSERT_EQ(this->host.state(), PlayerState::paused);
    // Expected to use up its 800 ms, since the condition must not come true while paused.
    EXPECT_FALSE(waitUntil([&] { return this->host.readsAloud(); }, 800ms))
        << "a paused stream is not given up";

    this->run(this->host.play());
    ASSERT_TRUE(waitUntil([&] { return !this->speech.speech.spoken.isEmpty(); }, 3s))
        << "the stream that never started was not given up";
    EXPECT_EQ(this->speech.speech.spoken.first(), u"A voice of one calling in the wilderness."_s);
    EXPECT_EQ(this->host.state(), PlayerState::playing);
    // The engine must hold no source once speech has taken over, or a stream that came to life
    // late could sound over the reading.
    EXPECT_EQ(this->device().source(), std::nullopt) << "the stalled stream is let go";
}

TYPED_TEST(PassageHostTest, AFilePlayedToItsEndGoesOnToTheNextAndTheLastEndsThePassage) {
    const ScripturePassage mark = this->passage();
    this->host.open(mark);
    this->run(this->host.play());
    // Reports the end of the file from wherever the engine stands, so the join is reached through
    // the end event and not through the position.
    this->device().complete();
    this->settle();
    EXPECT_EQ(this->host.segment(), 1);
    EXPECT_EQ(this->device().source(), AudioSource::file(mark.audioSegments[1].audioUrl));
    EXPECT_EQ(this->host.state(), PlayerState::playing);
    // Going on to the next file must not give playback up between the two.
    EXPECT_TRUE(this->host.ownsPlayback());
    this->device().complete();
    this->settle();
    // After the last file the card returns to the start and releases playback, so that it does not
    // hold on to it in silence.
    EXPECT_EQ(this->host.state(), PlayerState::stopped);
    EXPECT_EQ(this->host.position(), 0ms);
    EXPECT_FALSE(this->host.ownsPlayback());
}

TYPED_TEST(PassageHostTest, AFileTheEngineRefusesAtTheJoinIsReadAloudInstead) {
    this->host.open(this->passage());
    this->run(this->host.play());
    // Set after the first file has started, so it is the second file's play that fails. A refusal
    // by the engine leads to speech just as a dead stream does, without waiting for a time limit
    // on a network stream.
    this->device().failNextPlay();
    this->device().advanceTo(14'000ms);
    ASSERT_TRUE(waitUntil([&] { return this->host.readsAloud(); }));
    ASSERT_TRUE(waitUntil([&] { return !this->speech.speech.spoken.isEmpty(); }));
    EXPECT_EQ(this->speech.speech.spoken.first(), u"A voice of one calling in the wilderness."_s);
    EXPECT_EQ(this->host.state(), PlayerState::playing);
}

// The engine holds the load for the first seek while the second one comes. When the answer
// arrives, the work of the earlier seek must find itself overtaken and not put its own position
// back.
TYPED_TEST(PassageHostTest, OfTwoSeeksUnderWayTheLaterOneIsHeardAndShown) {
    const ScripturePassage mark = this->passage();
    this->host.open(mark);
    this->run(this->host.play());
    ASSERT_EQ(this->host.state(), PlayerState::playing);
    // From here the engine's answers wait until `hold` is resolved, so the order of events does
    // not depend on timing.
    Promise<> hold = this->device().stall();
    launch(this->host.seek(6000ms)); // Into the second file, whose load waits on the engine.
    this->settle();
    // Also lands in the second file, so source and segment are the same for both seeks and only
    // the positions tell which of them won.
    launch(this->host.seek(5000ms));
    this->settle();
    hold.resolve();
    this->settle();
    EXPECT_EQ(this->host.position(), 5000ms);
    EXPECT_EQ(this->host.segment(), 1);
    EXPECT_EQ(this->device().source(), AudioSource::file(mark.audioSegments[1].audioUrl));
    // 5000 ms of the passage less the 4000 ms at which the second file begins.
    EXPECT_EQ(this->device().position(), 1000ms);
    EXPECT_EQ(this->host.state(), PlayerState::playing);
}

// A load that finishes late must not start to sound when the card was stopped or paused, or lost
// playback, during the load. Rows with two seeks check in addition that the pause keeps the later
// target.
TYPED_TEST(PassageHostTest, AStopOrPauseWhileAFileLoadsKeepsItSilent) {
    using Comes = typename TestFixture::Comes;
    struct Case {
        /// The seeks under way when it comes; each overtakes the one before.
        QList<milliseconds> seeks;
        Comes comes;
    };
    // With {6000, 5000} the card must end at 5000 ms; an overtaken seek that still wrote its
    // position would leave 6000.
    const Case cases[] = {{{6000ms}, Comes::stop},
                          {{6000ms}, Comes::tap},
                          {{6000ms}, Comes::anotherPlayer},
                          {{6000ms, 5000ms}, Comes::tap},
                          {{6000ms, 5000ms}, Comes::anotherPlayer}};
    for (const Case& row : cases) {
        SCOPED_TRACE(testing::Message() << row.seeks.size() << " seeks, then " << int(row.comes));
        const ScripturePassage mark = this->passage();
        this->host.open(mark);
        this->run(this->host.play());
        this->device().advanceTo(1000ms);
        this->settle();
        // Set after the first file is playing, so it is the load for the seek that gets held, not
        // the first start.
        Promise<> hold = this->device().stall();
        for (const milliseconds seek : row.seeks) {
            launch(this->host.seek(seek)); // Into the second file, whose load waits on the engine.
            this->settle();
        }
        // Comes while the load is still waiting, so there is no sound in the second file yet to
        // pause or stop; the host has to remember what was asked.
        this->letCome(row.comes);
        hold.resolve();
        this->settle();
        // Checked on the engine as well as on the host, because a card can show a pause while its
        // file plays on.
        EXPECT_NE(this->device().state(), PlayerState::playing);
        if (row.comes == Comes::stop) {
            EXPECT_NE(this->host.state(), PlayerState::playing);
            EXPECT_EQ(this->host.position(), 0ms);
            // A stopped card has no place to go on from, so the part about playing again is for
            // the other rows.
            continue;
        }
        // Paused, the card shows where the last seek sent it, and no overtaken one.
        EXPECT_EQ(this->host.state(), PlayerState::paused);
        // The seek's target is shown although its load had not finished when the pause came.
        EXPECT_EQ(this->host.position(), row.seeks.last());
        if (row.comes == Comes::anotherPlayer) {
            EXPECT_TRUE(this->owns(this->anotherPlayersId)) << "the card took playback back";
        }

        // Played again, the card goes on from where it shows.
        this->run(this->host.play());
        EXPECT_EQ(this->host.state(), PlayerState::playing);
        EXPECT_EQ(this->device().state(), PlayerState::playing);
        EXPECT_EQ(this->device().source(), AudioSource::file(mark.audioSegments[1].audioUrl));
        // Turns passage time into file time: 6000 ms gives 2000 ms and 5000 ms gives 1000 ms.
        EXPECT_EQ(this->device().position(), row.seeks.last() - 4000ms);
        this->run(this->host.stop());
    }
}

// Starting from a stopped card, the claim comes at two moments. In neither may the engine's late
// answer start the sound or take playback from the other player.
TYPED_TEST(PassageHostTest, AnotherPlayerWhileTheFirstFileLoadsIsNotTalkedOver) {
    const QString otherPlayer = u"take:other"_s;
    this->host.open(this->passage());
    this->run(this->host.play()); // So that the engine is there to hold.
    // The other player claims before the start has gone as far as the engine, when the card has
    // nothing playing to pause yet, and once the start waits on the engine.
    for (const bool reachedTheEngine : {false, true}) {
        // Each round needs a stopped card, so that the press in the helper is a fresh start and
        // not a pause or a resume.
        this->run(this->host.stop());
        this->claimWhilePlayIsHeld(otherPlayer, reachedTheEngine);
        EXPECT_NE(this->device().state(), PlayerState::playing) << reachedTheEngine;
        // Only "not playing" is asked for, since this test does not settle whether a card whose
        // start was cut short shows paused or stopped.
        EXPECT_NE(this->host.state(), PlayerState::playing) << reachedTheEngine;
        EXPECT_TRUE(this->owns(otherPlayer)) << reachedTheEngine;
    }
}

// Unlike a first start, a resume has a place to lose: the card must stay paused at 1000 ms, leave
// playback to the other player, and still go on from there when it is pressed again.
TYPED_TEST(PassageHostTest, AnotherPlayerWhileAPausedCardResumesIsNotTalkedOver) {
    const QString otherPlayer = u"take:other"_s;
    const ScripturePassage mark = this->passage();
    this->host.open(mark);
    this->run(this->host.play());
    this->device().advanceTo(11'000ms); // A second into the passage.
    this->settle();
    // The other player claims before the engine has said that it plays again, and once it has
    // while its answer to the resume is still held.
    for (const bool engineSaidSo : {false, true}) {
        SCOPED_TRACE(engineSaidSo);
        // Both rounds arrive here playing, the first from the opening play and the second from the
        // end of the round before, so the toggle pauses. The check keeps it from starting a card
        // that is already paused.
        if (this->host.state() == PlayerState::playing) {
            this->run(this->host.play());
        }
        ASSERT_EQ(this->host.state(), PlayerState::paused);
        // The engine has to be paused too, or the next press would not be the resume that the test
        // wants to hold.
        ASSERT_EQ(this->device().state(), PlayerState::paused);
        this->claimWhilePlayIsHeld(otherPlayer, engineSaidSo);
        EXPECT_NE(this->device().state(), PlayerState::playing);
        EXPECT_EQ(this->host.state(), PlayerState::paused);
        // 11'000 ms in the file less the 10'000 ms at which the passage begins in it.
        EXPECT_EQ(this->host.position(), 1000ms);
        EXPECT_TRUE(this->owns(otherPlayer)) << "the card took playback back";

        // Played again, the card goes on from where it was paused.
        this->run(this->host.play());
        EXPECT_EQ(this->host.state(), PlayerState::playing);
        EXPECT_EQ(this->device().state(), PlayerState::playing);
        EXPECT_EQ(this->device().source(), AudioSource::file(mark.audioSegments[0].audioUrl));
        // The engine's position is in file time, so the same place reads 11'000 ms here and 1000
        // ms on the card.
        EXPECT_EQ(this->device().position(), 11'000ms);
    }
}

// What an event does is decided by what the card shows when it comes. Until the engine reports
// that it plays, the card still shows paused, so a tap means play; afterwards it shows playing,
// and the same tap pauses.
TYPED_TEST(PassageHostTest, WhatComesWhileAPausedCardResumesLandsAsItShows) {
    using Comes = typename TestFixture::Comes;
    struct Case {
        Comes comes;
        /// It comes once the engine has said that it plays again, else before.
        bool engineSaidSo;
        // The state and position expected once the held answer has come and everything has
        // settled.
        PlayerState shown;
        milliseconds position;
    };
    // Stop gives the same result at both moments, while tap and seek swap theirs. The seek rows
    // show it best: the same target of 6000 ms ends paused or playing according to the state shown
    // as the seek came.
    const Case cases[] = {
        {Comes::tap, false, PlayerState::playing, 1000ms},
        {Comes::tap, true, PlayerState::paused, 1000ms},
        {Comes::stop, false, PlayerState::stopped, 0ms},
        {Comes::stop, true, PlayerState::stopped, 0ms},
        // A seek takes the state that the card showed as it came, into the second file.
        {Comes::seekIntoTheSecondFile, false, PlayerState::paused, 6000ms},
        {Comes::seekIntoTheSecondFile, true, PlayerState::playing, 6000ms},
    };
    const ScripturePassage mark = this->passage();
    for (const Case& row : cases) {
        SCOPED_TRACE(testing::Message()
                     << int(row.comes) << ", the engine said so " << row.engineSaidSo);
        this->host.open(mark);
        this->run(this->host.play());
        this->device().advanceTo(11'000ms);
        this->settle();
        // The second press pauses at 11'000 ms, so the launched press further down is a resume.
        this->run(this->host.play());
        ASSERT_EQ(this->host.state(), PlayerState::paused);
        Promise<> hold = this->device().stall();
        launch(this->host.play());
        // Settling lets the engine's report that it plays reach the card, though its answer to the
        // call stays held. Without it the event follows the press at once.
        if (row.engineSaidSo) {
            this->settle();
        }
        this->letCome(row.comes);
        hold.resolve();
        this->settle();
        EXPECT_EQ(this->host.state(), row.shown);
        EXPECT_EQ(this->host.position(), row.position);
        // Compares only whether sound is playing, because the engine may be silent in more than
        // one state, depending on the event.
        EXPECT_EQ(this->device().state() == PlayerState::playing,
                  row.shown == PlayerState::playing);
        if (row.comes == Comes::stop) {
            EXPECT_FALSE(this->host.ownsPlayback());
        }
        if (row.comes == Comes::seekIntoTheSecondFile) {
            EXPECT_EQ(this->device().source(), AudioSource::file(mark.audioSegments[1].audioUrl));
            // 6000 ms of the passage less the 4000 ms before the second file.
            EXPECT_EQ(this->device().position(), 2000ms);
        }
        this->run(this->host.stop());
    }
}

// Seek, pause and play all come during one held load. The last press must not fall back to the
// first file, where the engine still stood, but go on to the seek's target.
TYPED_TEST(PassageHostTest, PausedAndPlayedAgainWhileAFileLoadsItPlaysFromWhereTheLoadWent) {
    const ScripturePassage mark = this->passage();
    this->host.open(mark);
    this->run(this->host.play());
    this->device().advanceTo(11'000ms);
    this->settle();
    Promise<> hold = this->device().stall();
    // Sent while the card plays, so the seek means to play on at its target; the two taps then
    // turn that intention off and on again.
    this->letCome(TestFixture::Comes::seekIntoTheSecondFile);
    this->letCome(TestFixture::Comes::tap);
    ASSERT_EQ(this->host.state(), PlayerState::paused);
    this->letCome(TestFixture::Comes::tap);
    // One answer serves all three events, and only the last state asked for may take effect.
    hold.resolve();
    this->settle();
    EXPECT_EQ(this->host.state(), PlayerState::playing);
    EXPECT_EQ(this->host.position(), 6000ms);
    EXPECT_EQ(this->device().state(), PlayerState::playing);
    EXPECT_EQ(this->device().source(), AudioSource::file(mark.audioSegments[1].audioUrl));
    // The seek's target in file time: 6000 less 4000 ms, not the 11'000 ms where the first file
    // was left.
    EXPECT_EQ(this->device().position(), 2000ms);
    EXPECT_TRUE(this->host.ownsPlayback());
}

// Here both ways to be heard fail: the stream is silent and the language has no voice. The host
// must then say so once, stop and release playback, rather than stay in a playing state without
// sound.
TYPED_TEST(PassageHostTest, ADeadStreamWithoutAVoiceSaysTheAudioIsUnavailable) {
    ScripturePassage mark = this->passage(this->remote(u"/mrk_002.mp3"_s));
    // Changed on a copy before `open()`, since the host works out the content's language from the
    // translation when it is opened.
    mark.translation = u"LSV"_s; // Lao, for which there is no voice.
    this->host.open(mark);
    QStringList notices;
    this->host.onAudioUnavailable([&](const QString& language) { notices.append(language); });
    // 4000 ms is the start of the second file, so play goes straight to the stream.
    this->run(this->host.seek(4000ms));
    this->run(this->host.play());
    ASSERT_TRUE(waitUntil([&] { return !notices.isEmpty(); }, 10s));
    // The whole list is compared, so a second notice for the same failure would fail the test.
    EXPECT_EQ(notices, QStringList{u"lao"_s});
    EXPECT_EQ(this->host.state(), PlayerState::stopped);
    EXPECT_FALSE(this->host.ownsPlayback());
    EXPECT_TRUE(this->speech.speech.spoken.isEmpty());
    if constexpr (std::is_same_v<TypeParam, UnderstandHost>) {
        EXPECT_EQ(this->host.activeKey(), std::nullopt) << "the tab forgets the card";
    }
}

// Verses without words must be skipped, not handed to the speech engine, where an empty utterance
// might never report its end. When the last verse is one of them, the passage has to finish after
// the last verse that can be read.
TYPED_TEST(PassageHostTest, ReadsAPassageAloudToItsEndPassingOverVersesWithoutWords) {
    struct Case {
        /// Verses whose text is only what is given here.
        QList<std::pair<int, QString>> wordless;
        QStringList spoken;
    };
    // The second row uses both an empty text and one of spaces only; both count as having no
    // words.
    const Case cases[] = {
        {{{1, u""_s}},
         {u"The beginning of the good news."_s, u"A voice of one calling in the wilderness."_s,
          u"And so John came, baptizing."_s}},
        // The last verse has no words either: the passage is over after verse 3.
        {{{1, u""_s}, {3, u"  "_s}},
         {u"The beginning of the good news."_s, u"A voice of one calling in the wilderness."_s}},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.spoken.size());
        // A copy, so that emptied verses do not carry over into the next row.
        QList<VerseMarker> markers = markOne;
        for (const auto& [index, text] : row.wordless) {
            markers[index].text = text;
        }
        // The record of spoken texts belongs to the fixture and would otherwise still hold the row
        // before.
        this->speech.speech.spoken.clear();
        this->host.open(this->spokenPassage(markers));
        this->run(this->host.play());
        ASSERT_TRUE(this->host.readsAloud());
        ASSERT_EQ(this->host.state(), PlayerState::playing);
        EXPECT_TRUE(this->host.ownsPlayback());
        // Starts at 1 because the play above has already spoken the first text. After each
        // finished utterance the list must reach `said + 1` entries before the next one is
        // finished.
        for (qsizetype said = 1; said < row.spoken.size(); ++said) {
            this->finishUtterance();
            ASSERT_TRUE(waitUntil([&] { return this->speech.speech.spoken.size() == said + 1; }));
        }
        // With three texts the last one read is index 3; with two, verse 4 is empty and the
        // reading ends at index 2.
        EXPECT_EQ(this->host.verse(), row.spoken.size() == 3 ? 3 : 2);
        // Finishes the last text. No further one may follow, so the passage ends here.
        this->finishUtterance();
        EXPECT_EQ(this->speech.speech.spoken, row.spoken);
        EXPECT_TRUE(this->host.isBackAtTheStart());
        EXPECT_FALSE(this->host.ownsPlayback());

        this->run(this->host.play());
        EXPECT_EQ(this->speech.speech.spoken.last(), u"The beginning of the good news."_s)
            << "the next play starts from the top";
        // Pauses the replay, so that no reading is under way when the next row opens its card.
        this->run(this->host.play());
    }
}

// Picked verses limit the reading at both ends. At the end of the range the card pauses at its
// start, unlike the end of a passage, which stops it and gives playback up.
TYPED_TEST(PassageHostTest, PickedVersesAreReadAloudToTheirEndAndWaitAtTheirStart) {
    this->host.open(this->spokenPassage());
    this->host.pickVerse(1);
    this->host.pickVerse(2);
    // A copy of the window at the first speed, to compare with the one after the speed change.
    const VerseWindow picked = *this->host.picked();

    this->run(this->host.play());
    EXPECT_EQ(this->speech.speech.spoken, QStringList{u"As it is written in the prophets."_s});
    this->finishUtterance();
    ASSERT_TRUE(waitUntil([&] { return this->speech.speech.spoken.size() == 2; }));
    EXPECT_EQ(this->speech.speech.spoken.last(), u"A voice of one calling in the wilderness."_s);
    this->finishUtterance();
    EXPECT_EQ(this->speech.speech.spoken.size(), 2)
        << "the verse after the picked ones stays unread";
    EXPECT_EQ(this->host.state(), PlayerState::paused);
    EXPECT_EQ(this->host.position().count(), picked.startMs);
    EXPECT_EQ(this->host.previewWindow(), std::nullopt);

    // At another speed the picked verses are the same verses, read to their end again.
    this->run(this->host.cycleReadingSpeed());
    const VerseWindow faster = *this->host.picked();
    // Faster reading shortens the estimates, so the same verses end earlier. The range has to be
    // worked out anew from its verses; kept in the old milliseconds it would end in a later verse.
    EXPECT_LT(faster.endMs, picked.endMs);
    EXPECT_EQ(faster.startMs, this->host.verseWindow(1)->startMs);
    EXPECT_EQ(faster.endMs, this->host.verseWindow(2)->endMs);
    this->run(this->host.play());
    EXPECT_EQ(this->speech.speech.spoken.last(), u"As it is written in the prophets."_s);
    this->finishUtterance();
    // Four texts in all: two from the first reading and two from the second.
    ASSERT_TRUE(waitUntil([&] { return this->speech.speech.spoken.size() == 4; }));
    this->finishUtterance();
    EXPECT_EQ(this->speech.speech.spoken.size(), 4);
    EXPECT_EQ(this->host.state(), PlayerState::paused);
    EXPECT_EQ(this->host.position().count(), faster.startMs);
}

// A range may span two files, so its end has to be watched in the second file and its start lies
// back in the first. Playing to the end therefore means loading the first file again, paused.
TYPED_TEST(PassageHostTest, TwoLongPressedVersesPlayAcrossTheJoinAndWaitAtTheirStart) {
    this->host.open(this->passage());
    if constexpr (std::is_same_v<TypeParam, UnderstandHost>) {
        UnderstandPlaybackController& tab = this->host.tab();
        const ScripturePassage& mark = this->host.shown();
        this->host.pickVerse(3);
        // The first long press is remembered as the anchor from which the next one stretches the
        // range.
        ASSERT_EQ(tab.scriptureSelection().selectionFor(mark)->anchor, 3);
        this->host.pickVerse(1);
        const auto selection = tab.scriptureSelection().selectionFor(mark);
        ASSERT_TRUE(selection);
        // Pressed backwards, from verse index 3 to 1, the window still runs forwards: it carries
        // the earlier index and goes from the start of verse 1 to the end of verse 3.
        EXPECT_EQ(selection->window, (VerseWindow{1, 2000, 7000}));
        EXPECT_EQ(selection->anchor, std::nullopt);
        // The anchor is used up, so this press begins a new selection instead of stretching the
        // old one, and the next press completes it.
        this->host.pickVerse(1);
        this->host.pickVerse(2);
    } else {
        // The other order, later verse first, must give the same range as in the branch above.
        this->host.pickVerse(2);
        this->host.pickVerse(1);
    }
    ASSERT_EQ(this->host.picked(), (VerseWindow{1, 2000, 5500}));

    this->run(this->host.play());
    // The range begins at 2000 ms of the passage, which is 12'000 ms in the first file.
    EXPECT_EQ(this->device().position(), 12'000ms);
    this->device().advanceTo(14'000ms); // The range goes on in the second file.
    this->settle();
    ASSERT_EQ(this->host.segment(), 1);
    // 5500 ms of the passage less the 4000 ms before the second file.
    this->device().advanceTo(1500ms); // The end of verse 3.
    // The return to segment 0 is what shows that the range has ended, since its start lies in the
    // first file.
    ASSERT_TRUE(waitUntil([&] { return this->host.segment() == 0; }));
    this->settle();
    EXPECT_EQ(this->host.state(), PlayerState::paused);
    EXPECT_EQ(this->host.position(), 2000ms);
    EXPECT_EQ(this->host.previewWindow(), std::nullopt);
    if constexpr (std::is_same_v<TypeParam, UnderstandHost>) {
        UnderstandPlaybackController& tab = this->host.tab();
        const ScripturePassage& mark = this->host.shown();
        EXPECT_TRUE(tab.scriptureSelection().selectionFor(mark))
            << "the selection stays to play again";

        // A verse inside the selection only clears it; a seek moves and keeps the pause.
        this->run(tab.scripture().navigateToVerse(mark, 2));
        EXPECT_FALSE(tab.scriptureSelection().selection());
        EXPECT_EQ(this->host.position(), 2000ms);
        // The step is in seconds: 2000 ms and 5 s make 7000 ms, the end of the passage.
        this->run(tab.scripture().seekRelative(mark, 5));
        EXPECT_EQ(this->host.position(), 7000ms) << "clamped to the passage";
        EXPECT_EQ(this->host.state(), PlayerState::paused);

        // The ends are given in reverse order, and the range between them is 80 ms long.
        tab.scriptureSelection().selectTimeRange(mark, 5000, 4920);
        EXPECT_FALSE(tab.scriptureSelection().selection()) << "80 ms is too short to hear";
        // Again reversed, but long enough: the window comes out in order, from 2000 to 5000 ms,
        // with index -1 because it was not picked by verse.
        tab.scriptureSelection().selectTimeRange(mark, 5000, 2000);
        EXPECT_EQ(tab.scriptureSelection().selection()->window, (VerseWindow{-1, 2000, 5000}));
    }
}

// Once sound has been heard the time limit no longer applies, even if the position then stands
// still, as it does here after 200 ms.
TYPED_TEST(PassageHostTest, AStreamThatHasStartedIsNotGivenUp) {
    const QString stream = this->remote(u"/mrk_002.mp3"_s);
    const ScripturePassage mark = this->passage(stream);
    this->host.open(mark);
    this->run(this->host.seek(4000ms));
    this->run(this->host.play());
    ASSERT_EQ(this->device().source(), AudioSource::url(stream));
    this->device().advanceTo(200ms);
    EXPECT_FALSE(waitUntil([&] { return this->host.readsAloud(); }, 1500ms));
    EXPECT_EQ(this->host.state(), PlayerState::playing);
    if constexpr (std::is_same_v<TypeParam, UnderstandHost>) {
        UnderstandPlaybackController& tab = this->host.tab();
        this->run(tab.focus().stopAudio());

        // The stream was kept meanwhile, and its copy is played the next time.
        ASSERT_TRUE(waitUntil([&] { return this->cache.isCached(stream); }));
        // Stopping returned the card to the start; without this seek the play would begin in the
        // first file and not use the copy.
        this->run(this->host.seek(4000ms));
        this->run(this->host.play());
        EXPECT_EQ(this->device().source(),
                  AudioSource::file(*this->cacheService.localPath(stream)));
        EXPECT_FALSE(waitUntil([&] { return this->host.readsAloud(); }, 1s));
        EXPECT_EQ(this->host.state(), PlayerState::playing);
    }
}

TYPED_TEST(PassageHostTest, ASpeedChangeAfterASeekKeepsThePlaceInTheVerse) {
    // Pauses halfway through verse 2 by way of a seek, so the place comes from the seek and not
    // from the moving estimate.
    this->changeSpeedWhilePaused(true);
}

TYPED_TEST(PassageHostTest, ASpeedChangeWhereReadingPausedKeepsThePlaceInTheVerse) {
    // Pauses verse 3 while it is being read, so the place is wherever the estimate had got to.
    this->changeSpeedWhilePaused(false);
}

} // namespace
} // namespace orvel::test
