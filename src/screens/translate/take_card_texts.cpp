#include "screens/translate/take_card_texts.h"

#include "l10n/display_text.h"
#include "services/translate/take_playback.h"
#include "utils/text.h"
#include "views/audio_cards/verse_text_list.h"
#include "views/kit/controls/label.h"
#include "views/kit/layout/flex_layout.h"

namespace orvel {

namespace {

constexpr int listMaxHeight = 200;
/// A text from another install may be of any size, and a line of two shows only its start: laid
/// out whole, it would hold the window at each verse that playing reaches.
constexpr qsizetype longestHeardText = 10'000;

Label* heardLine(const QColor& color) {
    return label({}, type::bodySmall.italic().colored(color), 2);
}

/// Each line reads in the direction of its own text, and stands where the block of lines starts.
/// A text from another install shows without the overrides that would turn its words around, and
/// a range of verses keeps its order before a right-to-left text.
void showLine(Label& line, const QString& verse, const QString& text,
              Qt::LayoutDirection blockDirection) {
    const Qt::LayoutDirection direction = contentTextDirection({}, text);
    line.setTextOrHide(
        text.isEmpty() ? QString()
                       : withReferencesIsolated(verse) + u' ' +
                             withoutDirectionalFormatting(cutWithEllipsis(text, longestHeardText)));
    line.setTextDirection(direction);
    line.setAlign(direction == blockDirection ? TextAlign::Start : TextAlign::End);
}

} // namespace

TakeCardTexts::TakeCardTexts()
    : _backTranslation(heardLine(faded(colors::scriptureAccent, 0.85))),
      _transcription(heardLine(ink(0.55))),
      _heard(boxed(
          column({.padding = {0, 0, 0, 4}, .spacing = 2}, {_backTranslation, _transcription}))),
      _list(new VerseTextList({.maxHeight = listMaxHeight})) {
    setLayout(column({_heard, _list}));
}

void TakeCardTexts::setTake(const TranslationRecording& take) {
    _take = take;
    feedList();
    refresh();
}

void TakeCardTexts::setPosition(std::optional<qint64> positionMs) {
    const auto before = heardVerse();
    _positionMs = positionMs;
    if (_expanded) {
        _list->setPositionMs(positionMs.value_or(-1));
    }
    if (heardVerse() != before) {
        refresh();
    }
}

void TakeCardTexts::setExpanded(bool expanded) {
    _expanded = expanded;
    // Shown before it is fed: a list shown lays itself out at once, at whatever width it had
    // while hidden, and a long take's texts would be laid out there for nothing.
    refresh();
    feedList();
}

void TakeCardTexts::feedList() {
    // A long take's texts are laid out only for a card that shows them; the list passes over
    // markers whose texts it already holds.
    if (_expanded) {
        _list->setMarkers(_take.verseMarkers);
        _list->setPositionMs(_positionMs.value_or(-1));
    }
}

std::optional<qsizetype> TakeCardTexts::heardVerse() const {
    return _positionMs ? activeVerseIndex(_take, *_positionMs) : std::nullopt;
}

void TakeCardTexts::refresh() {
    const bool hasTexts = _take.hasBackTranslation() || _take.hasTranscription();
    const auto index = heardVerse();
    const auto marker = index ? _take.verseMarkers.at(*index) : TranslationVerseMarker();
    // The block goes the way of the back translation, when the verse has one.
    const Qt::LayoutDirection blockDirection = contentTextDirection(
        {}, marker.backTranslation.isEmpty() ? marker.transcription : marker.backTranslation);
    showLine(*_backTranslation, marker.label(), marker.backTranslation, blockDirection);
    showLine(*_transcription, marker.label(), marker.transcription, blockDirection);
    _heard->setVisible(hasTexts && !_expanded && marker.hasText());
    _list->setVisible(hasTexts && _expanded);
}

} // namespace orvel
