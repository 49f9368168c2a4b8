#pragma once

#include "models/takes/translation_verse_marker.h"
#include "scripture/verse_chip_layout.h"

#include <QObject>

namespace orvel {

class SectionPlayback;
class SectionTexts;

/// Places, joins and removes a take's markers from the verse chips, while its texts are being
/// edited. A marker that goes with text in it can be brought back.
class SectionMarking : public QObject {
    Q_OBJECT

public:
    /// The layout is empty where markers may not be edited.
    SectionMarking(VerseChipLayout layout, SectionTexts& texts, SectionPlayback& playback);

    [[nodiscard]] bool canEditMarkers() const { return !_layout.verses.isEmpty(); }
    [[nodiscard]] const VerseChipLayout& layout() const { return _layout; }
    [[nodiscard]] std::optional<int> rangeStartVerse() const { return _rangeStartVerse; }
    /// The verse whose marker the trash target would remove.
    [[nodiscard]] std::optional<int> selectedVerse() const { return _selectedVerse; }
    [[nodiscard]] const std::optional<TranslationVerseMarker>& removedMarker() const {
        return _removedMarker;
    }

    /// Ends a pending range, or marks the verse at the playhead, or goes to its marker.
    void tapVerse(int verse);
    void beginRange(int verse);
    void cancelRange();
    void removeMarker(int verse);
    /// Markers placed over its verses since then go, with their texts.
    void restoreRemovedMarker();

signals:
    void changed();

private:
    void completeRange(int fromVerse, int toVerse);
    void offerUndo(const QList<TranslationVerseMarker>& removed);
    void dropSelection();

    VerseChipLayout _layout;
    SectionTexts& _texts;
    SectionPlayback& _playback;
    std::optional<int> _rangeStartVerse;
    std::optional<int> _selectedVerse;
    std::optional<TranslationVerseMarker> _removedMarker;
};

} // namespace orvel
