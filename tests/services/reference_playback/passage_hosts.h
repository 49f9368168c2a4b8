/*
 * Puts two unlike controllers behind the same set of calls, so that one typed test body runs
 * against both. A test opens a passage through `host`, starts tasks that forward to the
 * controller, and lets them settle before it reads the state. `open` must come before the other
 * calls except `close`, because the controller does not exist until then and is not checked for.
 * The hosts keep a reference to the rigs, which the fixture itself inherits and which therefore
 * outlive them.
 */
#pragma once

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

namespace orvel::test {

using namespace std::chrono_literals;
using std::chrono::milliseconds;

using Rigs = PassageRigs;

/// A reference card of the Translate tab, which plays one passage.
class TranslateHost {
public:
    explicit TranslateHost(Rigs& rigs) : _rigs(rigs) {
        // The same tab that `open` names as the card's host.
        rigs.install->settings().setTabIndex(tabIndex::translate);
    }

    /// A fresh card, with no saved state.
    void open(const ScripturePassage& passage) {
        // The old player was handed `*_saved`, so it goes before the next line replaces those
        // states; in the other order it could be left with a dangling reference.
        _player.reset();
        _saved = std::make_unique<SavedReferenceStates>();
        ReferenceAudio reference;
        reference.type = ReferenceKind::scripture;
        reference.sourceId = passage.translation.toLower();
        // Only the first file is named here; the others reach the player through the passage.
        // Without audio there is no URL, as for a passage that is read aloud.
        reference.audioUrl = passage.audioSegments.isEmpty()
                                 ? std::nullopt
                                 : std::optional(passage.audioSegments.first().audioUrl);
        reference.passage = passage;
        reference.translationInfo = BibleTranslationInfo{
            .id = reference.sourceId, .language = languageOf(passage.translation)};
        reference.contentLanguage = u"eng"_s;
        _player = std::make_unique<ReferenceAudioPlayerController>(
            ReferencePlayerServices{{_rigs.rig.playback(), _rigs.tts, _rigs.install.state(),
                                     _rigs.connectivity, _rigs.sources,
                                     _rigs.rig.recording().ffmpeg},
                                    *_saved,
                                    [this] { return std::optional(_rigs.root); }},
            ReferencePlayerConfig{.reference = std::move(reference),
                                  .savedStateNamespace = u"passage-1"_s,
                                  .hostTabIndex = tabIndex::translate},
            shortTimings);
        // Lets what the new player started come to rest, so that a test begins from a quiet state.
        Rigs::settle();
    }
    void close() { _player.reset(); }

    // A toggle: called on a playing card it pauses, which `changeSpeedWhilePaused` relies on.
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
    void pickVerse(int index) { _player->verses().handleScriptureVerseLongPress(index); }
    [[nodiscard]] std::optional<VerseWindow> picked() const {
        return _player->verses().scriptureSelection().range;
    }
    [[nodiscard]] std::optional<VerseWindow> verseWindow(int index) const {
        return _player->verses().scriptureVerseWindowForIndex(index);
    }
    void onAudioUnavailable(std::function<void(const QString&)> heard) {
        // Bound to the present player, so it must be called after `open`, and again after each
        // further `open`. The handler may be called until that player is gone, so what it captures
        // must live as long.
        QObject::connect(_player.get(), &ReferenceAudioPlayerController::audioUnavailable,
                         std::move(heard));
    }

    [[nodiscard]] PlayerState state() const { return _player->playhead().state(); }
    [[nodiscard]] milliseconds position() const { return _player->playhead().position(); }
    [[nodiscard]] int segment() const { return _player->playhead().segment(); }
    [[nodiscard]] int verse() const { return _player->playhead().ttsVerseIndex(); }
    [[nodiscard]] std::optional<VerseWindow> previewWindow() const {
        return _player->playhead().previewWindow();
    }
    [[nodiscard]] bool readsAloud() const { return _player->isScriptureTtsMode(); }
    [[nodiscard]] bool ownsPlayback() const { return _rigs.owns(_player->focus().ownerId()); }
    /// The card shows its passage stopped at the start, with no length.
    [[nodiscard]] bool isBackAtTheStart() const {
        return state() == PlayerState::stopped && position() == 0ms &&
               _player->playhead().duration() == 0ms;
    }

private:
    Rigs& _rigs;
    // Declared before the player so that it is destroyed after it.
    std::unique_ptr<SavedReferenceStates> _saved;
    std::unique_ptr<ReferenceAudioPlayerController> _player;
};

/// A scripture card of the study tab, which shares one engine with every other card.
class UnderstandHost {
public:
    explicit UnderstandHost(Rigs& rigs) : _rigs(rigs) {}

    /// A fresh tab that shows the passage.
    void open(const ScripturePassage& passage) {
        // Without this, the assignment below would build the new controller while the old one
        // still lives, and both would go by the same playback owner id, as that comes from the tab
        // alone.
        _controller.reset();
        _controller = std::make_unique<UnderstandPlaybackController>(
            understandServices(_rigs, _rigs, languageOf), tabIndex::understand, shortTimings);
        // The controller is not told what is shown: its calls take the passage each time, so the
        // host keeps it for them.
        _passage = passage;
        Rigs::settle();
    }
    void close() { _controller.reset(); }

    // Pauses when the passage is already playing, like the toggle of the Translate card.
    [[nodiscard]] QCoro::Task<> play() { return _controller->scripture().play(_passage); }
    // Takes no passage: it stops the tab's audio through the focus that its cards share.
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
    [[nodiscard]] std::optional<milliseconds> savedPosition() const {
        // Looked up by the passage's key, unlike `position`, which asks the active card.
        return _controller->states().savedStateFor(scripturePassageKey(_passage)).position;
    }
    void pickVerse(int index) {
        _controller->scriptureSelection().handleVerseLongPress(_passage, index);
    }
    [[nodiscard]] std::optional<VerseWindow> picked() const {
        // Asks for this passage's own selection, and gives nothing when there is none.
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

    [[nodiscard]] PlayerState state() const { return _controller->card().state(); }
    [[nodiscard]] milliseconds position() const { return _controller->card().position(); }
    [[nodiscard]] int segment() const { return _controller->card().segment(); }
    [[nodiscard]] int verse() const { return _controller->card().ttsVerseIndex(); }
    [[nodiscard]] std::optional<VerseWindow> previewWindow() const {
        return _controller->card().previewWindow();
    }
    [[nodiscard]] bool readsAloud() const { return _controller->card().readsScriptureAloud(); }
    [[nodiscard]] std::optional<QString> activeKey() const { return _controller->card().key(); }
    /// For what only the tab does.
    [[nodiscard]] UnderstandPlaybackController& tab() { return *_controller; }
    [[nodiscard]] const ScripturePassage& shown() const { return _passage; }
    [[nodiscard]] bool ownsPlayback() const {
        // The id belongs to the tab, not to a card, so this holds whichever of the tab's cards is
        // playing.
        return _rigs.owns(
            UnderstandPlaybackController::playbackOwnerIdForHostTab(tabIndex::understand));
    }
    /// No card is active, and the passage's card shows stopped at the start.
    [[nodiscard]] bool isBackAtTheStart() const {
        // With no active card, `card()` has no passage to tell about, so the stopped state is read
        // from what is kept under the passage's key.
        const auto saved = _controller->states().viewStateFor(scripturePassageKey(_passage));
        return !_controller->card().key() && saved.playerState == PlayerState::stopped &&
               saved.position == 0ms;
    }

private:
    Rigs& _rigs;
    ScripturePassage _passage;
    std::unique_ptr<UnderstandPlaybackController> _controller;
};

// Runs each typed test once per host. The rigs are a base class, so they are built before `host`
// and destroyed after it, and their members can be used directly in a test.
template <typename Host>
class PassageHostTest : public testing::Test, protected Rigs {
protected:
    ~PassageHostTest() override {
        // The order matters: the host closes first so that it starts nothing more, then the server
        // drops what is still open, and settling delivers those endings while the rigs are still
        // alive.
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
        // The tasks are launched and not waited for: with the engine holding its answer, a wait
        // for one of them might not end.
        switch (comes) {
        case Comes::tap:
            launch(host.play());
            break;
        case Comes::stop:
            launch(host.stop());
            break;
        case Comes::seekIntoTheSecondFile:
            // In a passage whose first file gives 4 s, as 10–14 s of a chapter does, this is 2 s
            // into the second file.
            launch(host.seek(6000ms));
            break;
        case Comes::anotherPlayer:
            rig.playback().coordinator().activate(anotherPlayersId);
            break;
        }
        settle();
    }

    /// Presses play, and lets another player claim playback while the engine holds its answer:
    /// at once, or once what the press started has gone as far as it can.
    void claimWhilePlayIsHeld(const QString& otherPlayer, bool settledFirst) {
        // The hold must be in place before play is pressed, or the engine could answer before the
        // other player claims playback.
        Promise<> hold = device().stall();
        launch(host.play());
        if (settledFirst) {
            settle();
        }
        rig.playback().coordinator().activate(otherPlayer);
        settle();
        // The engine's answer comes only now, after the claim, so the host has to deal with an
        // answer to a press that is out of date.
        hold.resolve();
        settle();
    }

    /// Paused halfway through a verse by a seek, or where the estimate had moved to, then faster.
    void changeSpeedWhilePaused(bool bySeek) {
        // Spoken text has no verse number in front, though the markers' text does. The first entry
        // is empty because verse 0 is not used.
        const QString verseTexts[] = {u""_s, u"As it is written in the prophets."_s,
                                      u"A voice of one calling in the wilderness."_s};
        host.open(spokenPassage());
        run(host.play());
        const int verse = bySeek ? 1 : 2;
        run(host.goToVerse(verse));
        const VerseWindow slower = *host.verseWindow(verse);
        if (bySeek) {
            run(host.play());
            ASSERT_EQ(host.state(), PlayerState::paused);
            // Seeking while paused sets the place exactly. Playing and pausing again then brings
            // the host to the same paused state as the other branch.
            run(host.seek(milliseconds((slower.startMs + slower.endMs) / 2)));
            run(host.play());
        } else {
            // Waits until the estimate is well inside the verse. At its very start the share would
            // be 0, and a speed change that jumped back to the start would go unnoticed.
            ASSERT_TRUE(waitUntil([&] { return host.position().count() > slower.startMs + 300; }));
        }
        run(host.play());
        ASSERT_EQ(host.state(), PlayerState::paused);
        // The place is kept as a share of the verse, since its length in milliseconds changes with
        // the rate. At 3000 ms in a window of 2000–4000 the share is 0.5; were the faster window
        // 1600–3200, the position should become 2400.
        const double share = double(host.position().count() - slower.startMs) /
                             double(slower.endMs - slower.startMs);

        run(host.cycleReadingSpeed());
        EXPECT_EQ(install->settings().ttsSpeechRate(), 1.25);
        // Asked for again because the speed change moves the verse's window; the old one would
        // give a wrong share.
        const VerseWindow faster = *host.verseWindow(verse);
        EXPECT_NEAR(double(host.position().count() - faster.startMs) /
                        double(faster.endMs - faster.startMs),
                    share, 0.01);
        EXPECT_EQ(host.verse(), verse);
        // Empty for the Translate card, so only the study tab is checked.
        if (const auto saved = host.savedPosition()) {
            EXPECT_EQ(*saved, host.position());
        }

        // Playing on, the verse is read again at the new rate from its start.
        const qsizetype spokenBefore = speech.speech.spoken.size();
        run(host.play());
        EXPECT_EQ(host.state(), PlayerState::playing);
        EXPECT_EQ(host.verse(), verse);
        // Exactly one more utterance: the speed change while paused must not have spoken anything,
        // and playing on must not speak the verse twice. It also ensures that `last()` has an
        // entry to give.
        ASSERT_EQ(speech.speech.spoken.size(), spokenBefore + 1);
        EXPECT_EQ(speech.speech.spoken.last(), verseTexts[verse]);
    }

    Host host{*this};
};

using Hosts = testing::Types<TranslateHost, UnderstandHost>;
TYPED_TEST_SUITE(PassageHostTest, Hosts);

} // namespace orvel::test
