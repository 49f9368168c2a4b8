/*
 * Follows the player and shows the texts of the verse being heard, or a scrolling list of all
 * verses that have text. New markers and a change of expansion go through `rebuild`, which remakes
 * the list; playback goes through `followPlayer`, which redraws the active lines and restyles the
 * existing items. Selected words travel to `RefineSelection`, and its `quoteChanged` signal comes
 * back to restyle the verses. Verses are known by their index in `_markers`, so the list and the
 * active index must be renewed whenever the markers change.
 */
#include "screens/refine/verse_text_panel.h"

#include "l10n/display_text.h"
#include "screens/refine/quotable_text.h"
#include "screens/refine/shown_text.h"
#include "screens/refine/verse_item.h"
#include "services/refine/refine_player.h"
#include "services/refine/refine_selection.h"
#include "views/audio_cards/card_colors.h"
#include "views/audio_cards/verse_text_list.h"
#include "views/kit/controls/label.h"
#include "views/kit/layout/scroll_column.h"

#include <algorithm>
#include <array>

namespace orvel {

namespace {

constexpr int maxListHeight = 200;
/// About one line of each text, until the verse is made.
constexpr int unmadeItemHeight = 48;
/// Verses held by one column: a parent of thousands would hold the window, as each child is
/// clipped against all of its siblings when it paints.
constexpr qsizetype versesPerGroup = 50;
constexpr double revealAlignment = 0.3;
constexpr std::chrono::milliseconds revealTime{300};

} // namespace

VerseTextPanel::VerseTextPanel(RefinePlayer& player, RefineSelection& selection)
    : _player(player),
      _selection(selection),
      _activeLines(column({.padding = {10, 2, 10, 6}}, {})),
      _list(new ScrollColumn({.padding = {10, 2, 10, 6}, .spacing = 4})) {
    _list->setMaximumHeight(maxListHeight);
    _list->hide();
    setLayout(column({_activeLines, _list}));
    connect(&player, &RefinePlayer::changed, this, &VerseTextPanel::followPlayer);
    connect(&player, &RefinePlayer::positionChanged, this, &VerseTextPanel::followPlayer);
    connect(&selection, &RefineSelection::quoteChanged, this, &VerseTextPanel::onQuoteChanged);
}

void VerseTextPanel::setMarkers(const QList<TranslationVerseMarker>& markers) {
    if (std::exchange(_markers, markers) != markers) {
        rebuild();
    }
}

bool VerseTextPanel::hasVerseText() const {
    return std::ranges::any_of(_markers, &TranslationVerseMarker::hasText);
}

void VerseTextPanel::setExpanded(bool expanded) {
    if (std::exchange(_expanded, expanded) != expanded) {
        rebuild();
        emit expandedChanged();
    }
}

void VerseTextPanel::revealQuote(ScrollColumn& page) {
    const auto& quote = _selection.quote();
    const auto indices = _items.keys();
    // Searches the markers' texts rather than the widgets, since a verse out of view may not have
    // one yet. The map's keys ascend, so the first match in marker order wins. A collapsed panel
    // has no items, and nothing scrolls.
    const auto index = std::ranges::find_if(
        indices, [&](qsizetype verse) { return quote && holdsQuote(verse, *quote); });
    if (index != indices.end()) {
        QWidget& item = _items.value(*index)->made();
        // The page can only aim at a verse that has come to rest in the list.
        _list->content().activate();
        _list->reveal(item, revealAlignment, {});
        page.reveal(item, revealAlignment, revealTime);
    }
}

std::optional<qsizetype> VerseTextPanel::activeVerse() const {
    if (_player.isStopped()) {
        return std::nullopt;
    }
    // A verse played alone pauses where the next one starts, and it is still the one heard.
    if (const auto scoped = _player.scopedVerse()) {
        // The scoped index counts in the player's own marker list, which need not match
        // `_markers`, so the marker is looked up by value. If it isn't here, the position decides
        // below.
        const auto marker = std::ranges::find(_markers, _player.markers().at(*scoped));
        if (marker != _markers.end()) {
            return marker - _markers.begin();
        }
    }
    return activeVerseTextIndex(_markers, _player.positionMs());
}

void VerseTextPanel::followPlayer() {
    const auto active = activeVerse();
    // Position changes that stay within one verse stop here. Going on would remake the active
    // lines, and a selection being made in them would be lost.
    if (active == _active && _player.isPaused() == _showsPaused) {
        return;
    }
    _active = active;
    _showsPaused = _player.isPaused();
    showActiveLines();
    restyleItems();
}

void VerseTextPanel::rebuild() {
    // Must come before `showActiveLines`: an index kept from a longer list could lie past the end
    // of the new markers.
    _active = activeVerse();
    // Emptied before the list's content, so the map doesn't keep pointers to slots that are being
    // cleared away.
    _items.clear();
    _list->content().clear();
    FlexLayout* group = nullptr;
    // When collapsed the loop doesn't run, which leaves `_items` empty and hides the list below.
    for (qsizetype index = 0; _expanded && index < _markers.size(); ++index) {
        if (!_markers.at(index).hasText()) {
            continue;
        }
        // Counts the verses added, not the markers passed. With 120 verses that have text, columns
        // start at counts 0, 50 and 100, and the last holds 20. The count of 0 also ensures
        // `group` is set before its first use.
        if (_items.size() % versesPerGroup == 0) {
            group = column({.spacing = 4}, {});
            _list->content().add(boxed(group));
        }
        // The slot keeps the index and reads the marker when the verse is made. That holds because
        // `setMarkers` rebuilds the slots whenever the markers differ.
        auto* slot = new DeferredSlot<VerseItem>(unmadeItemHeight,
                                                 [this, index] { return makeItem(index); });
        _items.insert(index, slot);
        group->add(slot);
    }
    _list->setVisible(!_items.isEmpty());
    showActiveLines();
    restyleItems();
}

void VerseTextPanel::showActiveLines() {
    _activeLines->clear();
    if (_active && !_expanded) {
        const TranslationVerseMarker& marker = _markers.at(*_active);
        addActiveLine(marker.label(), marker.backTranslation, faded(colors::scriptureAccent, 0.85));
        addActiveLine(marker.label(), marker.transcription, ink(0.55));
    }
}

void VerseTextPanel::addActiveLine(const QString& verseLabel, const QString& text,
                                   const QColor& color) {
    if (text.isEmpty()) {
        return;
    }
    const TextStyle style = type::bodySmall.italic().colored(color);
    // Words can be selected while playback is paused. Otherwise the text is a plain label cut to
    // two lines, with the verse label joined in front.
    if (_showsPaused) {
        auto* line = new QuotableText(verseLabel, text);
        line->restyle(style, style);
        connect(line, &QuotableText::quoted, &_selection, &RefineSelection::setQuote);
        _activeLines->add(line);
    } else {
        const QString shown = shownVerseText(text);
        _activeLines->add<Label>({.text = withReferencesIsolated(verseLabel) + u' ' + shown,
                                  .style = style,
                                  .maxLines = 2,
                                  .direction = contentTextDirection({}, shown)});
    }
}

VerseItem* VerseTextPanel::makeItem(qsizetype index) {
    auto* item = new VerseItem(_markers.at(index));
    connect(item, &VerseItem::quoted, &_selection, &RefineSelection::setQuote);
    return item;
}

// Tests the quote against both texts together with the verse's label, without needing the verse's
// widget.
bool VerseTextPanel::holdsQuote(qsizetype index, const VerseQuote& quote) const {
    const TranslationVerseMarker& marker = _markers.at(index);
    return std::ranges::any_of(
        std::array{&marker.backTranslation, &marker.transcription},
        [&](const QString* text) { return quotableTextHolds(quote, marker.label(), *text); });
}

void VerseTextPanel::restyleItems() {
    for (const auto& [index, slot] : _items.asKeyValueRange()) {
        // The values are captured by copy, so they still hold if a slot applies them later, when
        // its verse is made. With no active verse, `index == _active` is false for every item.
        slot->fill([isActive = index == _active, quote = _selection.quote()](VerseItem& item) {
            item.setLook(isActive, quote);
        });
    }
}

void VerseTextPanel::onQuoteChanged() {
    // The search goes through all descendants, so it reaches the paused active lines as well as
    // the verses already made in the list.
    for (QuotableText* text : findChildren<QuotableText*>()) {
        text->keepSelectionOf(_selection.quote());
    }
    restyleItems();
}

} // namespace orvel
