/*
 * Shows a passage's verses as a scrolling row of chips beside a fixed trash chip, and turns taps,
 * menu requests and arrow keys into signals and focus moves. setState is the way in: it rebuilds
 * the row when the layout or the book abbreviations change, and otherwise updates the chips
 * already made. The row asks makeItem for its widgets, so `_chips` holds null for verses not made
 * yet and the loops over it skip those. `_items`, `_chipItems` and `_chips` are refilled together
 * in createChips and must keep matching `_state.layout`.
 */
#include "views/waveform/verse_chip_strip.h"

#include "l10n/audio_track_name.h"
#include "models/timeline/verse_marker_edits.h"
#include "views/kit/controls/accessibility.h"
#include "views/kit/controls/label.h"
#include "views/kit/input/focus_order.h"
#include "views/kit/layout/fades.h"
#include "views/kit/layout/surface.h"
#include "views/waveform/verse_chip.h"

#include <QKeyEvent>

#include <algorithm>

namespace orvel {

namespace {

constexpr int stripHeight = 56;
constexpr int chipGap = 6;
constexpr int sideMargin = 12;
constexpr int breakLineHeight = 29;
constexpr std::chrono::milliseconds doubleTapWindow{300};

constexpr QColor placedColor = colors::orange900;
constexpr QColor rangeColor = colors::amber800;
constexpr VerseChipLook removalLook{.fill = colors::errorContainer,
                                    .content = colors::onErrorContainer};

// The order of the cases is the priority. With a range pending from verse 5, verse 5 has the range
// colour even if a marker covers it, a marked verse 6 keeps the placed colour, and an unmarked
// verse 7 is tinted as a possible end.
VerseChipLook verseLook(const VerseChipStripState& state, int verse) {
    if (state.rangeStartVerse == verse) {
        return {.fill = rangeColor,
                .content = colors::white,
                .border = rangeColor,
                .borderWidth = 2,
                .bold = true};
    }
    if (markerForVerse(state.markers, verse)) {
        return {.fill = placedColor,
                .content = colors::white,
                .border = placedColor,
                .borderWidth = 1,
                .bold = true};
    }
    if (state.rangeStartVerse) {
        return {.fill = faded(rangeColor, 0.1),
                .content = placedColor,
                .border = faded(rangeColor, 0.5),
                .borderWidth = 1.5};
    }
    return {.fill = colors::surfaceContainerHighest,
            .content = colors::onSurfaceVariant,
            .border = colors::outlineVariant,
            .borderWidth = 1};
}

QWidget* bookPill(const QString& abbreviation) {
    auto* pill =
        new Surface({.color = faded(placedColor, 0.14), .radius = 12},
                    row({.padding = {12, 0}},
                        {label(abbreviation,
                               type::bodyMedium.sized(13).weighted(800).colored(placedColor), 1)}));
    pill->setFixedHeight(VerseChip::side);
    return pill;
}

QWidget* breakLine() {
    QWidget* line = divider(Qt::Vertical);
    line->setFixedHeight(breakLineHeight);
    return line;
}

} // namespace

VerseChipStrip::VerseChipStrip(const Ui& ui)
    : _ui(ui),
      // Centred across the row, as the breaks between the verses are shorter than the chips.
      _row(new FadingChipRow({}, {.padding = {0, (stripHeight - VerseChip::side) / 2},
                                  .spacing = chipGap,
                                  .align = Align::Center})),
      _trash(new VerseChip(Icon::DeleteOutline, 22)) {
    setLayoutDirection(Qt::LeftToRight);
    setFixedHeight(stripHeight);
    markArrowGroup(*_row);
    setLayout(row({.padding = {sideMargin, 0}, .spacing = chipGap}, {expanded(_row), _trash}));
    _trash->setObjectName("verse-chip-remove");
    _trash->setOnTap([this] {
        if (_state.selectedVerse) {
            emit removeRequested(*_state.selectedVerse);
        }
    });
    // The default state has no verses, so this makes a row of just the cancel item. It also fills
    // the lists, which setState would not do for a state equal to the default.
    createChips();
    ui.onLanguage(this, [this](const AppLocalizations&) { updateActions(); });
}

void VerseChipStrip::setState(const VerseChipStripState& state) {
    if (state == _state) {
        return;
    }
    // Swapped in first, because everything called below reads `_state`; `before` is kept for the
    // comparison and for holdFocus.
    const VerseChipStripState before = std::exchange(_state, state);
    if (before.layout != state.layout || before.bookAbbreviations != state.bookAbbreviations) {
        createChips();
    } else {
        // Must come before updateActions, which disables the trash and hides the cancel chip:
        // after that, hasFocus could no longer tell that the keyboard was there.
        holdFocus(before);
    }
    updateChips();
    updateActions();
}

// Lays out the row as items before any widget exists. Three verses with a segment start at index 2
// give chip 0, chip 1, break, chip 2, cancel, so `_chipItems` is 0, 1, 3.
void VerseChipStrip::createChips() {
    const VerseChipLayout& passage = _state.layout;
    _items.clear();
    _chipItems.clear();
    for (qsizetype index = 0; index < passage.verses.size(); ++index) {
        if (passage.segmentStarts.contains(static_cast<int>(index))) {
            _items.append({.kind = RowItem::Kind::breakBefore, .index = index});
        }
        _chipItems.append(static_cast<int>(_items.size()));
        _items.append({.kind = RowItem::Kind::chip, .index = index});
    }
    _items.append({.kind = RowItem::Kind::cancel});
    // Reset before the row receives its factory, as makeItem writes to both `_chips` and
    // `_cancelRange`.
    _chips = QList<VerseChip*>(passage.verses.size(), nullptr);
    _cancelRange = nullptr;
    _row->setChips(static_cast<int>(_items.size()), [this](int item) { return makeItem(item); });
    keepOneTabStop();
}

QWidget* VerseChipStrip::makeItem(int item) {
    const RowItem& made = _items.at(item);
    if (made.kind == RowItem::Kind::chip) {
        return makeChip(made.index);
    }
    if (made.kind == RowItem::Kind::breakBefore) {
        const VerseChipLayout& passage = _state.layout;
        const int at = static_cast<int>(made.index);
        // `bookBreaks` is looked up by verse index, like `segmentStarts`. A break where a book
        // begins shows that book's abbreviation, and another break a thin line.
        return passage.bookBreaks.contains(at)
                   ? bookPill(_state.bookAbbreviations.value(passage.bookBreaks[at]))
                   : breakLine();
    }
    _cancelRange = new VerseChip(Icon::Close, 15);
    _cancelRange->setLook(removalLook);
    _cancelRange->setOnTap([this] { emit rangeCancelled(); });
    // The chip may be made while no range is pending, so it takes its shown state right away.
    updateCancelRange();
    return _cancelRange;
}

QWidget* VerseChipStrip::makeChip(qsizetype index) {
    const int verse = _state.layout.verses.at(index);
    auto* chip = new VerseChip(verseChipLabel(verse, _state.bookAbbreviations));
    // The handlers keep the verse number, which is what the signals carry, and not the index in
    // the layout.
    chip->setOnTap([this, verse] { tap(verse); });
    chip->setOnMenu([this, verse] { emit verseLongPressed(verse); });
    chip->installEventFilter(this);
    chip->setFocusPolicy(index == _tabStop ? Qt::TabFocus : Qt::NoFocus);
    // Must be stored before updateChip, which reaches the chip through this list.
    _chips[index] = chip;
    // updateChips and updateActions passed this verse over while it had no chip, so it catches up
    // with the current look, name and notice here.
    updateChip(index, selectedMarker());
    nameChip(*chip, index, _state.enabled ? QString() : _ui.l10n().takeRewriteSavingNotice());
    return chip;
}

// Asking the row for the item runs makeItem and makeChip, which stores the chip in `_chips`. The
// result is therefore read from there and the row's own return value is dropped.
VerseChip* VerseChipStrip::chipAt(qsizetype index) {
    if (!_chips.at(index)) {
        std::ignore = _row->chipAt(_chipItems.at(index));
    }
    return _chips.at(index);
}

void VerseChipStrip::keepOneTabStop() {
    // A shorter passage can leave the stop past its end: a stop at 9 with five verses goes back to
    // 0.
    if (_tabStop >= _chips.size()) {
        _tabStop = 0;
    }
    if (!_chips.isEmpty()) {
        // Made even when out of view, since Tab could not enter the verses without a chip that
        // accepts it.
        std::ignore = chipAt(_tabStop);
    }
    for (qsizetype index = 0; index < _chips.size(); ++index) {
        if (VerseChip* chip = _chips[index]) {
            chip->setFocusPolicy(index == _tabStop ? Qt::TabFocus : Qt::NoFocus);
        }
    }
}

// Watches the verse chips for focus and arrow keys. It returns true only for a key it has used;
// everything else goes on to the chip.
bool VerseChipStrip::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::FocusIn && event->type() != QEvent::KeyPress) {
        return false;
    }
    const qsizetype index = _chips.indexOf(watched);
    if (index < 0) {
        return false;
    }
    if (event->type() == QEvent::FocusIn) {
        // The chip that was the stop before loses its Tab policy here, so the two never both stand
        // in the Tab order.
        _tabStop = index;
        keepOneTabStop();
        return false;
    }
    if (event->type() != QEvent::KeyPress) {
        return false;
    }
    const auto& press = static_cast<const QKeyEvent&>(*event);
    const int key = press.key();
    // The arrows of a number pad without Num Lock come with the keypad's modifier.
    if ((key != Qt::Key_Left && key != Qt::Key_Right && key != Qt::Key_Home &&
         key != Qt::Key_End) ||
        (press.modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) {
        return false;
    }
    // The key counts as used even at either end of the verses, where the focus has nowhere to go,
    // so the chip does not act on it as well.
    stepFocus(index, key);
    return true;
}

void VerseChipStrip::stepFocus(qsizetype from, int key) {
    // The strip reads from left to right in every language, as the verses follow each other.
    const qsizetype last = _chips.size() - 1;
    qsizetype next = from + (key == Qt::Key_Right ? 1 : -1);
    if (key == Qt::Key_Home || key == Qt::Key_End) {
        next = key == Qt::Key_Home ? 0 : last;
    }
    // Left on the first verse gives -1, which becomes 0 again and moves nothing. `last` is at
    // least 0, because `from` is the index of an existing chip.
    next = std::clamp<qsizetype>(next, 0, last);
    if (next != from) {
        // The target may not be made yet, hence chipAt. The focus event that follows reaches
        // eventFilter, which moves the tab stop.
        chipAt(next)->setFocus(Qt::TabFocusReason);
    }
}

void VerseChipStrip::updateChips() {
    // Looked up once for the whole loop, as it is the same for each chip.
    const auto selected = selectedMarker();
    for (qsizetype index = 0; index < _chips.size(); ++index) {
        if (_chips[index]) {
            updateChip(index, selected);
        }
    }
}

// Needs a chip at `index`. The ring follows the marker and not just the verse: with verse 4
// selected under a marker for verses 3 to 5, all three chips are ringed.
void VerseChipStrip::updateChip(qsizetype index,
                                const std::optional<TranslationVerseMarker>& selected) {
    const int verse = _state.layout.verses.at(index);
    VerseChipLook look = verseLook(_state, verse);
    look.selected = selected && markerCoversVerse(*selected, verse);
    _chips[index]->setLook(look);
}

// Refreshes what depends on the language or on `enabled`, besides the trash. It runs after each
// new state and on a change of language.
void VerseChipStrip::updateActions() {
    const AppLocalizations& l10n = _ui.l10n();
    updateCancelRange();
    // Disabled widgets would swallow the taps that the host answers with this very notice.
    const QString notice = _state.enabled ? QString() : l10n.takeRewriteSavingNotice();
    for (qsizetype index = 0; index < _chips.size(); ++index) {
        if (VerseChip* chip = _chips[index]) {
            nameChip(*chip, index, notice);
        }
    }

    const auto selected = selectedMarker();
    _trash->setEnabled(selected.has_value());
    _trash->setLook(
        selected ? removalLook
                 : VerseChipLook{.fill = colors::surfaceContainerHighest,
                                 .content = faded(colors::onSurfaceVariant, opacity::disabled)});
    _trash->setTooltip(
        selected ? l10n.removeVerseMarker(verseMarkerLabel(*selected, _state.bookAbbreviations))
                 : l10n.removeMarkerAction());
    // The description serves as the record of the last notice, so the trash is not told the same
    // thing again on every state.
    if (_trash->accessibleDescription() != notice) {
        _trash->setAccessibleDescription(notice);
        _trash->setAnnouncedDisabled(!_state.enabled);
    }
}

void VerseChipStrip::nameChip(VerseChip& chip, qsizetype index, const QString& notice) {
    const AppLocalizations& l10n = _ui.l10n();
    // The colour shows which verses are marked; a reader hears it, with where the verse begins.
    const auto marker = markerForVerse(_state.markers, _state.layout.verses.at(index));
    setAccessibleNameIfChanged(chip, marker ? verseMomentName(l10n, chip.text(), marker->positionMs)
                                            : l10n.verseChipName(chip.text()));
    // Each chip on its own: those made again for another language have not been told yet.
    if (chip.accessibleDescription() != notice) {
        chip.setAccessibleDescription(notice);
        chip.setAnnouncedDisabled(!_state.enabled);
    }
}

// Does nothing until the row has asked for the cancel item; makeItem calls this again once the
// chip exists.
void VerseChipStrip::updateCancelRange() {
    if (_cancelRange) {
        _cancelRange->setTooltip(_ui.l10n().cancelButton());
        setShown(*_cancelRange, _state.rangeStartVerse.has_value());
    }
}

void VerseChipStrip::holdFocus(const VerseChipStripState& before) {
    // The trash, once its marker is gone, and the cancel chip, once the range has ended, give up
    // the focus; the keyboard would then leave the strip for whatever control comes next.
    std::optional<int> verse;
    // The condition reads the new state and the verse comes from the old one. If the trash removed
    // the marker of verse 7, `before` still names 7 and its chip takes the focus.
    if (_trash->hasFocus() && !selectedMarker()) {
        verse = before.selectedVerse;
    } else if (_cancelRange && _cancelRange->hasFocus() && !_state.rangeStartVerse) {
        verse = before.rangeStartVerse;
    }
    // The index is -1 when no control lost its purpose or when the verse is not in the passage,
    // and the focus then stays as it is.
    if (const qsizetype index = verse ? _state.layout.verses.indexOf(*verse) : -1; index >= 0) {
        chipAt(index)->setFocus(Qt::OtherFocusReason);
    }
}

// Drops a second tap on the same verse within 300 ms, while a quick tap on another verse counts. A
// dropped tap does not restart the window: of taps at 0, 200 and 400 ms, the first and the last
// are emitted.
void VerseChipStrip::tap(int verse) {
    if (_lastTapVerse == verse && !_tapGuard.hasExpired()) {
        return;
    }
    _lastTapVerse = verse;
    _tapGuard.setRemainingTime(doubleTapWindow);
    emit verseTapped(verse);
}

// A pending range hides the selection, so no chip is ringed and the trash is disabled until the
// range ends.
std::optional<TranslationVerseMarker> VerseChipStrip::selectedMarker() const {
    if (_state.rangeStartVerse || !_state.selectedVerse) {
        return std::nullopt;
    }
    return markerForVerse(_state.markers, *_state.selectedVerse);
}

} // namespace orvel
