#pragma once

#include "models/takes/translation_verse_marker.h"
#include "views/audio_cards/card_colors.h"
#include "views/kit/theme/motion.h"

#include <QWidget>

namespace orvel {

class ScrollColumn;
class VerseTextView;

/// The entry that is playing at `positionMs`: the earliest one before them all, and none for a
/// negative position.
[[nodiscard]] std::optional<int> activeVerseTextIndex(const QList<TranslationVerseMarker>& entries,
                                                      qint64 positionMs);

struct VerseTextListOptions {
    QColor color = colors::scriptureAccent;
    /// The list scrolls within this height.
    std::optional<int> maxHeight;
    /// The list scrolls within all the room that it is given.
    bool fillHeight = false;
};

/// The back translations and transcriptions of a take's verses, with the playing verse highlighted
/// and kept in view. It takes no room while no marker has a text.
class VerseTextList : public QWidget {
    Q_OBJECT

public:
    using Options = VerseTextListOptions;

    explicit VerseTextList(const Options& options = {});

    void setMarkers(const QList<TranslationVerseMarker>& markers);
    /// Negative while nothing plays.
    void setPositionMs(qint64 positionMs);

    /// Among the markers that have a text.
    [[nodiscard]] std::optional<int> activeIndex() const { return _active; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void followActive();

    bool _fillsHeight;
    QList<TranslationVerseMarker> _entries;
    qint64 _positionMs = -1;
    std::optional<int> _active;
    std::optional<int> _followed;
    VerseTextView* _text;
    ScrollColumn* _scroll;
    Tween _scrollOffset;
};

} // namespace orvel
