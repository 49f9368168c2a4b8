#pragma once

#include "models/passages/scripture_passage.h"
#include "models/references/verse_window.h"

#include <QObject>

#include <functional>
#include <optional>

namespace orvel {

class ActiveCard;
class PlaybackModeChoice;

/// The verses or stretch of time picked on one scripture card; at most one card holds one.
struct ScriptureSelection {
    /// The scripture key of the card that holds it.
    QString key;
    /// From the first verse's start to the last verse's end, or a stretch of time (index -1).
    VerseWindow window;
    /// The first and last verse of a verse range; none for a stretch of time.
    std::optional<int> firstVerse;
    std::optional<int> lastVerse;
    /// The verse of a first long press, waiting for the second.
    std::optional<int> anchor;

    bool operator==(const ScriptureSelection&) const = default;
};

/// The range picked on the study tab's scripture cards: verses by two long presses or a stretch
/// of recorded audio by a drag, kept as verses so that it stays on the same verses whichever
/// timeline the card plays on.
class ScriptureRangeSelection final : public QObject {
    Q_OBJECT

public:
    ScriptureRangeSelection(const PlaybackModeChoice& modes, ActiveCard& card,
                            QObject* parent = nullptr);

    /// As it was made; `selectionFor` gives it on the timeline the card plays on now.
    [[nodiscard]] const std::optional<ScriptureSelection>& selection() const { return _selection; }
    /// The selection when this card holds it.
    [[nodiscard]] std::optional<ScriptureSelection>
    selectionFor(const ScripturePassage& passage) const;
    [[nodiscard]] std::optional<VerseWindow> windowFor(const ScripturePassage& passage) const;
    /// The card holds a verse range with the verse in it.
    [[nodiscard]] bool holdsVerse(const ScripturePassage& passage, int index) const;

    /// A first long press picks the verse; a second makes the range from it.
    void handleVerseLongPress(const ScripturePassage& passage, int index);
    /// Recorded audio only; a stretch under 100 ms picks nothing.
    void selectTimeRange(const ScripturePassage& passage, qint64 aMs, qint64 bMs);
    /// How long a passage's recording is as played, which for a chapter without verse times
    /// only the engine can tell. Without it, the length that the passage gives.
    void measureRecordingsBy(std::function<qint64(const ScripturePassage&)> recordingMs) {
        _recordingMs = std::move(recordingMs);
    }
    void clear();

signals:
    void selectionChanged();

private:
    void selectVerseRange(const ScripturePassage& passage, int a, int b, std::optional<int> anchor);

    const PlaybackModeChoice& _modes;
    ActiveCard& _card;
    std::function<qint64(const ScripturePassage&)> _recordingMs;
    std::optional<ScriptureSelection> _selection;
};

} // namespace orvel
