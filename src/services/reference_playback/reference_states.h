#pragma once

#include "services/reference_playback/preserved_playback_state.h"

#include <optional>

namespace orvel {

class InlineReading;
class SavedReferenceStates;
class ReferencePlayhead;
class TtsService;
struct ReferenceAudio;
struct ReferencePlayerConfig;

/// Where a reference player's references were left, in the player's own namespace or in one that
/// several players share, and what its reference shows: the saved state with the live playhead,
/// the card's expansion and the inline reading over it. The immersive copy of a card keeps what it
/// finds and writes nothing.
class ReferenceStates {
public:
    ReferenceStates(const ReferencePlayerConfig& config, SavedReferenceStates& shared,
                    ReferencePlayhead& playhead, const InlineReading& reading,
                    const TtsService& tts);

    /// The player reads the reference's text aloud in place, playing or paused.
    [[nodiscard]] bool isReadingInline(const ReferenceAudio& reference) const;
    [[nodiscard]] bool isExpanded() const { return _isExpanded; }
    void setExpanded(bool expanded) { _isExpanded = expanded; }

    /// The kept state of the reference; none when none is kept.
    [[nodiscard]] std::optional<PreservedPlaybackState> find(const QString& key) const;
    void write(const QString& key, const PreservedPlaybackState& state);
    /// The reference's kept state with what the player shows of it now over it.
    [[nodiscard]] PreservedPlaybackState live(const ReferenceAudio& reference);
    /// Keeps what the configured reference shows now.
    void persist();
    /// Keeps an inline reading's state, with the card's expansion.
    void saveReading(const QString& key, const PreservedPlaybackState& state);
    /// Shows the reference as it was kept.
    void restore(const ReferenceAudio& reference);
    /// Before the player moves on to `next`: its reference is kept paused, unless the same one
    /// comes again, which starts afresh.
    void leave(const ReferencePlayerConfig& next);

private:
    [[nodiscard]] PreservedPlaybackStates& in(const std::optional<QString>& name);

    const ReferencePlayerConfig& _config;
    SavedReferenceStates& _shared;
    ReferencePlayhead& _playhead;
    const InlineReading& _reading;
    const TtsService& _tts;
    PreservedPlaybackStates _own;
    bool _isExpanded = false;
};

} // namespace orvel
