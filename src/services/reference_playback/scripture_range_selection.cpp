/*
 * Holds a single selection for all scripture cards, tagged with the passage key, so picking on one
 * card replaces what another held. A verse pick keeps its verse numbers, and selectionFor works
 * out its times afresh from the mode the card is in now; windowFor and holdsVerse go through it
 * and see the same result. Selections are replaced whole and then announced by selectionChanged.
 */
#include "services/reference_playback/scripture_range_selection.h"

#include "models/references/reference_audio.h"
#include "models/references/verse_range_selection.h"
#include "services/reference_playback/active_card.h"
#include "services/reference_playback/playback_mode_choice.h"

namespace orvel {

ScriptureRangeSelection::ScriptureRangeSelection(const PlaybackModeChoice& modes, ActiveCard& card,
                                                 QObject* parent)
    : QObject(parent), _modes(modes), _card(card) {}

std::optional<ScriptureSelection>
ScriptureRangeSelection::selectionFor(const ScripturePassage& passage) const {
    // A card that does not hold the selection gets nothing, even if its verses have the same
    // numbers.
    if (!_selection || _selection->key != scripturePassageKey(passage)) {
        return std::nullopt;
    }
    ScriptureSelection selection = *_selection;
    // Verses keep their place on whichever timeline the card now plays on.
    if (selection.firstVerse && selection.lastVerse) {
        // Verses 2 to 3 picked at 4000 to 9000 may run from 5000 to 11000 once read aloud; the
        // stored window stays as it was, and only the returned copy changes. If either end has no
        // window now, the card shows no selection, but the stored one is kept and can reappear.
        const auto first = _modes.scriptureVerseWindowForIndex(passage, *selection.firstVerse);
        const auto last = _modes.scriptureVerseWindowForIndex(passage, *selection.lastVerse);
        if (!first || !last) {
            return std::nullopt;
        }
        selection.window = {*selection.firstVerse, first->startMs, last->endMs};
    }
    return selection;
}

std::optional<VerseWindow>
ScriptureRangeSelection::windowFor(const ScripturePassage& passage) const {
    const auto selection = selectionFor(passage);
    return selection ? std::optional(selection->window) : std::nullopt;
}

bool ScriptureRangeSelection::holdsVerse(const ScripturePassage& passage, int index) const {
    const auto selection = selectionFor(passage);
    return selection && selection->firstVerse && selection->lastVerse &&
           index >= *selection->firstVerse && index <= *selection->lastVerse;
}

void ScriptureRangeSelection::handleVerseLongPress(const ScripturePassage& passage, int index) {
    // The anchor counts only on the card it was set on. A long press on another passage starts a
    // new pick there instead of joining verses of two passages.
    if (_selection && _selection->key == scripturePassageKey(passage) && _selection->anchor) {
        selectVerseRange(passage, *_selection->anchor, index, std::nullopt);
    } else {
        selectVerseRange(passage, index, index, index);
    }
}

void ScriptureRangeSelection::selectVerseRange(const ScripturePassage& passage, int a, int b,
                                               std::optional<int> anchor) {
    const auto picked = VerseRangeSelection::ofVerseSpan(a, b, anchor.has_value(), [&](int index) {
        return _modes.scriptureVerseWindowForIndex(passage, index);
    });
    if (!picked) {
        return;
    }
    _selection = ScriptureSelection{.key = scripturePassageKey(passage),
                                    .window = *picked->range,
                                    .firstVerse = picked->first,
                                    .lastVerse = picked->last,
                                    .anchor = picked->anchor};
    emit selectionChanged();
}

void ScriptureRangeSelection::selectTimeRange(const ScripturePassage& passage, qint64 aMs,
                                              qint64 bMs) {
    if (_modes.passageUsesTts(passage)) {
        return;
    }
    // The callback is empty until measureRecordingsBy sets it, and calling an empty std::function
    // throws, hence the test.
    const qint64 totalMs = _recordingMs ? _recordingMs(passage) : _modes.playbackTotalMs(passage);
    const auto window = audioRangeWindow(aMs, bMs, totalMs);
    if (!window) {
        return;
    }
    // No verses and no anchor are set, so holdsVerse is false for this card and the next long
    // press starts a fresh verse pick.
    _selection = ScriptureSelection{.key = scripturePassageKey(passage), .window = *window};
    emit selectionChanged();
}

void ScriptureRangeSelection::clear() {
    // Without a selection the card's preview window is left alone and no signal is sent.
    if (!_selection) {
        return;
    }
    _card.setPreviewWindow(std::nullopt);
    _selection.reset();
    emit selectionChanged();
}

} // namespace orvel
