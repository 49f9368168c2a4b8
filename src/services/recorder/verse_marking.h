#pragma once

#include "scripture/verse_chip_layout.h"
#include "services/recorder/take_timeline.h"

namespace orvel {

class RecorderPlayback;
class RecorderSession;

/// What the verse chips do to the markers of the open take.
class VerseMarking {
public:
    VerseMarking(RecorderSession& session, RecorderPlayback& playback);

    [[nodiscard]] const VerseChipLayout& layout() const { return _layout; }
    /// The selected verse, for as long as the cursor stays on its marker or recording goes on.
    [[nodiscard]] std::optional<int> removableChipVerse() const;

    /// Completes a range that was started, or else goes to the verse's marker, or else places it.
    void handleVerseChipTap(int verse);
    void startVerseRange(int verse);
    void cancelVerseRange();
    void removeChipMarker(int verse);

private:
    [[nodiscard]] std::optional<TranslationVerseMarker> markerOf(int verse) const;
    void placeVerseMarker(int verse);
    void goToVerseMarker(int verse, const TranslationVerseMarker& marker);
    void completeVerseRange(int anchor, int verse);

    RecorderSession& _session;
    RecorderPlayback& _playback;
    VerseChipLayout _layout;
};

} // namespace orvel
