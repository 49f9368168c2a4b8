#pragma once

#include "services/reference_playback/reference_audio_player_controller.h"
#include "utils/task.h"
#include "views/kit/controls/pressable.h"
#include "views/kit/ui.h"
#include "views/reference_player/scripture_card_host.h"
#include "views/reference_player/step_card_host.h"

#include <QWidget>

namespace orvel {

class Clock;
class ContentCacheProvider;
class ReferenceCard;

/// What the host screen puts around the player's one card.
struct ReferenceAudioPlayerOptions {
    ReferencePlayerConfig player;
    /// The height that the text of notes may take before it scrolls.
    int maxTextHeight = 220;
    /// The card takes the free height of its column, and offers no focus button.
    bool fillsAvailableHeight = false;
    bool isPinned = false;
    /// Without these, their buttons are left out.
    Callback onTogglePin;
    Callback onMoreActions;
    Callback onOpenImmersive;
    /// The cards of the study tab; off for the older cards of the recording tab.
    bool useStepCardStyle = true;
    /// Shows the details of a Bible translation whose badge was tapped.
    std::function<void(const BibleTranslationInfo&)> openCopyright;
};

/// Which card shows a reference.
enum class ReferenceCardKind { minimal, recording, scripture, step, notes };

/// Scripture and steps only with their passage or step, notes only with text to read.
[[nodiscard]] ReferenceCardKind referenceCardKindFor(const ReferenceAudio& reference);

/// Plays one reference in a card: recorded, cached or streamed audio, or read aloud. Its
/// controller holds the playback; the card shows it and hands it every press.
class ReferenceAudioPlayer : public QWidget, public StepCardHost, public ScriptureCardHost {
    Q_OBJECT

public:
    /// The card follows what `contentCache`, when given, has on the device.
    ReferenceAudioPlayer(const Ui& ui, const Clock& clock, ReferencePlayerServices services,
                         ReferenceAudioPlayerOptions options,
                         const ContentCacheProvider* contentCache = nullptr);
    ~ReferenceAudioPlayer() override;

    /// A new configuration replaces the old one as a whole.
    void setOptions(ReferenceAudioPlayerOptions options);

    [[nodiscard]] const ReferenceAudioPlayerOptions& options() const { return _options; }
    [[nodiscard]] ReferenceAudioPlayerController& controller() const { return *_controller; }
    [[nodiscard]] const Ui& ui() const { return _ui; }
    [[nodiscard]] const Clock& clock() const { return _clock; }
    [[nodiscard]] ReferenceCardKind cardKind() const { return _kind; }
    [[nodiscard]] QWidget* card() const;
    /// The part of the card that shows its title: what opens on the card as a whole, as its menu
    /// on a right click, is named after it.
    [[nodiscard]] QWidget& heading();

    // What the cards' controls do.

    /// Starts an operation of the controller; one that outlives the player ends quietly.
    void run(QCoro::Task<> task);
    /// Plays or pauses, opening the card at the end of this turn of the event loop.
    void runPlayAction();
    void runInlinePlayAction(const QString& text);
    void togglePlayPause();
    void toggleExpanded() override;
    void toggleInlineTts(const QString& text);
    void speakInlineTtsFromSentence(const QString& text, int sentence);
    void showVoicePicker() override;
    /// The request that reads `text` of this reference aloud in place.
    [[nodiscard]] InlineText inlineRequest(const QString& text) const;

    // What a card that reads its text in place asks of the player.

    [[nodiscard]] const ReferenceAudio& reference() const override;
    [[nodiscard]] TtsService& speech() const override;
    [[nodiscard]] bool isExpanded() const override;
    [[nodiscard]] bool showsText() const override;
    [[nodiscard]] bool canToggleText() const override;
    [[nodiscard]] InlineReadingState readingState(const QString& text) const override;
    [[nodiscard]] bool ownsReading() const override;
    [[nodiscard]] QString readingLocale() const override;
    [[nodiscard]] double speechRate() const override;
    [[nodiscard]] Qt::LayoutDirection readingDirection() const override;
    void toggleShowText() override;
    void playReading(const QString& text) override { runInlinePlayAction(text); }
    void toggleReading(const QString& text) override { toggleInlineTts(text); }
    void readFrom(const QString& text, int sentence) override {
        speakInlineTtsFromSentence(text, sentence);
    }
    void cycleSpeechSpeed() override;
    void silenceBeforeReading() override;

    // What a step card asks of the player besides.

    [[nodiscard]] bool playsRecording() const override;
    [[nodiscard]] PlayerState playerState() const override;
    [[nodiscard]] std::chrono::milliseconds position() const override;
    [[nodiscard]] std::chrono::milliseconds duration() const override;
    [[nodiscard]] std::chrono::milliseconds recordingLength() const override;
    [[nodiscard]] const std::optional<VerseWindow>& pickedStretch() const override;
    [[nodiscard]] double playbackRate() const override;
    void play() override { runPlayAction(); }
    void seekBy(int seconds) override;
    void seekTo(std::chrono::milliseconds at) override;
    void pickStretch(qint64 start, qint64 end) override;
    void clearStretch() override;
    void cycleSpeed() override;

    // What a scripture card asks of the player besides.

    [[nodiscard]] bool readsPassageAloud() const override;
    [[nodiscard]] ScriptureTtsTimeline readingTimeline() const override;
    [[nodiscard]] QString passageLocale() const override;
    [[nodiscard]] Qt::LayoutDirection passageDirection() const override;
    [[nodiscard]] const VerseRangeSelection& pickedVerses() const override;
    void cycleReadingSpeed() override;
    void goToVerse(int index) override;
    void stepVerse(int direction) override;
    void pickVerse(int index) override;
    void clearPickedVerses() override;
    void pickTime(qint64 start, qint64 end) override;

private:
    void expandForPlayIfNeeded();
    void rebuildCard();
    void connectController();
    void deleteCards();
    void refreshCard();
    /// With `fillsAvailableHeight`, the card takes the free height of its column while open.
    void fitCardToColumn();
    void refreshPosition();

    Ui _ui;
    const Clock& _clock;
    ReferencePlayerServices _services;
    ReferenceAudioPlayerOptions _options;
    std::unique_ptr<ReferenceAudioPlayerController> _controller;
    ReferenceCardKind _kind = ReferenceCardKind::minimal;
    ReferenceCard* _card = nullptr;
    bool _expansionScheduled = false;
};

} // namespace orvel
