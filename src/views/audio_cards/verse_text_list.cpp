/*
 * Keeps the verse that is playing highlighted and centred. setMarkers reduces the markers to those
 * with a text, and the indexes used here and in the view count within that reduced list.
 * setPositionMs turns a position into such an index and passes on only its changes, to the view's
 * highlight and to followActive, which scrolls.
 */
#include "views/audio_cards/verse_text_list.h"

#include "l10n/display_text.h"
#include "views/audio_cards/verse_text_view.h"
#include "views/kit/layout/flex_layout.h"
#include "views/kit/layout/scroll_column.h"

namespace orvel {

namespace {
constexpr std::chrono::milliseconds followTime{300};
}

// The entries need not be in order of time: all are scanned, and of those with the same start the
// last wins. With starts 5000, 2000 and 9000, position 6000 gives index 0, and 1000 gives index 1.
std::optional<int> activeVerseTextIndex(const QList<TranslationVerseMarker>& entries,
                                        qint64 positionMs) {
    if (positionMs < 0 || entries.isEmpty()) {
        return std::nullopt;
    }
    std::optional<int> reached;
    int earliest = 0;
    for (int index = 0; index < entries.size(); ++index) {
        const qint64 start = entries[index].positionMs;
        if (start <= positionMs && (!reached || start >= entries[*reached].positionMs)) {
            reached = index;
        }
        if (start < entries[earliest].positionMs) {
            earliest = index;
        }
    }
    return reached.value_or(earliest);
}

VerseTextList::VerseTextList(const Options& options)
    : _fillsHeight(options.fillHeight),
      _text(new VerseTextView(options.color)),
      _scroll(new ScrollColumn({}, {_text})),
      _scrollOffset(this, 0, [this] {
          _scroll->verticalScrollBar()->setValue(qRound(_scrollOffset.value()));
      }) {
    setLayout(column({_fillsHeight ? expanded(_scroll) : FlexItem(_scroll)}));
    if (options.maxHeight && !options.fillHeight) {
        _scroll->setMaximumHeight(*options.maxHeight);
    }
    // Hidden from the start, since setMarkers returns early when the first list it gets has no
    // texts.
    _scroll->hide();
}

void VerseTextList::setMarkers(const QList<TranslationVerseMarker>& markers) {
    QList<TranslationVerseMarker> entries = markers;
    entries.removeIf([](const auto& marker) { return !marker.hasText(); });
    if (entries == _entries) {
        return;
    }
    _entries = entries;
    _active = _followed = std::nullopt;
    // Shown before the texts go in, for the same reason: the column is laid out as it shows.
    _scroll->setVisible(!entries.isEmpty());
    _text->setEntries(entries);
    setTakesFreeHeight(*this, _fillsHeight && !entries.isEmpty());
    if (!entries.isEmpty()) {
        const TranslationVerseMarker& first = entries.constFirst();
        setLayoutDirection(contentTextDirection(
            {}, first.backTranslation.isEmpty() ? first.transcription : first.backTranslation));
    }
    // The view lost its highlight with its old entries. As _active was cleared too, this sets it
    // again even if the index comes out the same.
    setPositionMs(_positionMs);
}

void VerseTextList::setPositionMs(qint64 positionMs) {
    _positionMs = positionMs;
    const auto active = activeVerseTextIndex(_entries, positionMs);
    if (std::exchange(_active, active) != active) {
        _text->setActive(active);
        followActive();
    }
}

void VerseTextList::showEvent(QShowEvent*) {
    // Catches up on a verse that changed while hidden, when followActive does nothing. Queued, so
    // that it measures after the show has been handled.
    QMetaObject::invokeMethod(this, &VerseTextList::followActive, Qt::QueuedConnection);
}

void VerseTextList::followActive() {
    if (!isVisible() || !_active || _active == _followed) {
        return;
    }
    _followed = _active;
    settleLayouts();
    const QScrollBar* bar = _scroll->verticalScrollBar();
    const double centred = _text->entryRect(*_followed).center().y() - _scroll->height() / 2.0;
    // The reader may have scrolled by hand since the last animation, so the next one starts from
    // where the bar is.
    _scrollOffset.jumpTo(bar->value());
    // An entry centred at 500 in a list 200 high scrolls to 400, or to the bar's maximum if that
    // is less.
    _scrollOffset.animateTo(std::clamp<double>(centred, 0, bar->maximum()), followTime);
}

} // namespace orvel
