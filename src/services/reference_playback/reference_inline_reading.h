#pragma once

#include "models/references/reference_audio.h"
#include "services/reference_playback/inline_reading_state.h"
#include "services/reference_playback/preserved_playback_state.h"
#include "services/reference_playback/reference_playhead.h"
#include "utils/task.h"

#include <QObject>

#include <optional>

namespace orvel {

class TtsService;

/// An inline reading that a card asks for.
struct InlineTtsRequest {
    QString text;
    /// Empty for the reference's own speech locale.
    QString locale{};
    /// Bible references are read in speakable form; every type but "assist" asks for it.
    bool normalizeReferences = true;
};

/// What an inline reading needs of its reference player.
class ReferenceInlineReadingHost {
public:
    [[nodiscard]] virtual const ReferenceAudio& reference() const = 0;
    /// What an inline reading of the reference speaks; empty for references that are played.
    [[nodiscard]] virtual QString inlineTtsTextFor(const ReferenceAudio& reference) const = 0;
    [[nodiscard]] virtual QString inlineTtsLocale(const ReferenceAudio& reference) const = 0;
    [[nodiscard]] virtual bool isExpanded() const = 0;
    /// The saved state of the reference with the key; none when none is kept.
    [[nodiscard]] virtual std::optional<PreservedPlaybackState>
    keptState(const QString& key) const = 0;
    virtual void writeSavedState(const QString& key, const PreservedPlaybackState& state) = 0;
    [[nodiscard]] virtual bool ownsPlayback() const = 0;
    virtual void claimPlaybackFocus() = 0;
    virtual void releasePlaybackFocusIfOwned() = 0;
    [[nodiscard]] virtual QCoro::Task<> stopIfPlaying() = 0;
    /// Settles a switch to another reference that is under way.
    [[nodiscard]] virtual QCoro::Task<> awaitPendingReferenceSwitch() = 0;

protected:
    ~ReferenceInlineReadingHost() = default;
};

/// A note's or study step's text read aloud in place by a reference player, over the one speech
/// service: its play, pause and resume from the sentence it was left at, kept in the reference's
/// saved state, and whether the reading that the service speaks is this player's.
class ReferenceInlineReading final : public QObject {
    Q_OBJECT

public:
    ReferenceInlineReading(TtsService& tts, ReferencePlayhead& playhead,
                           ReferenceInlineReadingHost& host, QObject* parent = nullptr);

    [[nodiscard]] InlineReadingState viewState(const QString& text) const;
    [[nodiscard]] bool isActiveFor(const ReferenceAudio& reference) const;
    [[nodiscard]] bool isSpeaking() const;
    [[nodiscard]] bool isPaused() const;
    [[nodiscard]] int currentSentenceIndex() const;

    [[nodiscard]] QCoro::Task<> toggle(InlineTtsRequest request);
    [[nodiscard]] QCoro::Task<> speakFromSentence(InlineTtsRequest request, int sentenceIndex);
    /// What the speech service now says, for this player's reading.
    void handleSpeechState();

signals:
    /// No voice can read the text aloud.
    void voiceMissing();

private:
    [[nodiscard]] bool owns(const ReferenceAudio& reference, const QString& text) const;
    void remember(const ReferenceAudio& reference, const QString& text);

    TtsService& _tts;
    ReferencePlayhead& _playhead;
    ReferenceInlineReadingHost& _host;
    QString _ownerKey;
    QString _text;
};

} // namespace orvel
