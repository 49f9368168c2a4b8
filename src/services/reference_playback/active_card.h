#pragma once

#include "models/passages/scripture_passage.h"
#include "models/references/verse_window.h"
#include "platform/audio/audio_player.h"
#include "services/reference_playback/playhead.h"
#include "services/reference_playback/preserved_playback_state.h"

#include <QObject>

#include <chrono>
#include <optional>

namespace orvel {

/// The one card of the study tab that plays or reads now, and where its playhead is: a scripture
/// passage, played or read aloud, or a study step. Every other card shows its saved state.
///
/// The setters that say so emit at once; the others change a value that the caller is about to
/// show with the next `setPosition`, `setState` or `changed`.
class ActiveCard final : public QObject, public LivePlayhead {
    Q_OBJECT

public:
    /// The key of the active card when it is a study step; empty otherwise.
    [[nodiscard]] const QString& stepKey() const { return _stepKey; }
    [[nodiscard]] bool isScripture() const { return _isScripture; }
    [[nodiscard]] const std::optional<ScripturePassage>& passage() const { return _passage; }
    /// The active card's key, whichever kind it is; none when nothing is active.
    [[nodiscard]] std::optional<QString> key() const;
    [[nodiscard]] bool isPassage(const ScripturePassage& passage) const;
    [[nodiscard]] bool isStep(const QString& key) const;
    /// The active passage keeps the mode it became active with.
    [[nodiscard]] bool scriptureUsesTts() const { return _scriptureUsesTts; }
    /// The active card is a passage read aloud rather than played.
    [[nodiscard]] bool readsScriptureAloud() const;

    [[nodiscard]] const Playhead& at() const override { return _playhead; }
    /// The verse under the playhead of an active scripture card; -1 when none.
    [[nodiscard]] int highlightedVerse() const { return _highlightedVerse; }

    /// Makes the passage active as it was saved.
    void activateScripture(const ScripturePassage& passage, const PreservedPlaybackState& saved,
                           bool usesTts, std::chrono::milliseconds total);
    /// Makes the step active as it was saved.
    void activateStep(const QString& key, const PreservedPlaybackState& saved);
    /// Forgets the active card, which then shows its saved state.
    void clear();

    void setState(PlayerState state) override;
    void setPosition(std::chrono::milliseconds position, std::chrono::milliseconds duration);
    void moveTo(std::chrono::milliseconds position, std::chrono::milliseconds duration) override {
        setPosition(position, duration);
    }
    /// Says the place, with the state already in it.
    void showAt(PlayerState state, std::chrono::milliseconds position,
                std::chrono::milliseconds duration) override;
    /// Without a signal: the caller shows the change.
    void holdState(PlayerState state) { _playhead.state = state; }
    void setSegment(int segment) override { _playhead.segment = segment; }
    void setTtsVerseIndex(int index) override { _playhead.ttsVerseIndex = index; }
    void setScriptureUsesTts(bool usesTts) { _scriptureUsesTts = usesTts; }
    void setPreviewWindow(std::optional<VerseWindow> window) override {
        _playhead.previewWindow = window;
    }
    [[nodiscard]] std::optional<VerseWindow> takePreviewWindow() {
        return _playhead.takePreviewWindow();
    }
    void updateHighlightedVerse();

signals:
    /// Anything that the active card shows, but the playhead alone.
    void changed();
    /// The key is empty when none is active.
    void activeCardChanged(const QString& key);
    void positionChanged(const QString& key, std::chrono::milliseconds position,
                         std::chrono::milliseconds duration);
    void highlightedVerseChanged(const QString& key, int verseIndex);

private:
    QString _stepKey;
    bool _isScripture = false;
    std::optional<ScripturePassage> _passage;
    bool _scriptureUsesTts = false;
    Playhead _playhead;
    int _highlightedVerse = -1;
};

} // namespace orvel
