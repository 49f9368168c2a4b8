/*
 * Shows the key terms of a passage as a row of chips ending in a "more" button, with a bin at its
 * side. `setState` refreshes only when the state differs, and `refresh` first matches the chips to
 * the term ids and then fills each chip made so far from the option at the same index. The chip
 * row asks for its chips through `makeChip`, which appends them to `_chips`, so that list has to
 * keep the order of the options. Taps on chips and buttons leave as signals, and what they change
 * comes back through `setState`.
 */
#include "views/term_marks/term_mark_strip.h"

#include "models/term_marks/term_mark_edits.h"
#include "utils/clock.h"
#include "utils/literals.h"
#include "utils/text.h"
#include "views/kit/controls/button.h"
#include "views/kit/layout/fades.h"
#include "views/kit/theme/text_block.h"
#include "views/term_marks/term_mark_geometry.h"

#include <QPainter>

namespace orvel {
namespace {

// A second tap on the same term is dropped while less than this has passed; one at exactly 300 ms
// counts again.
constexpr std::chrono::milliseconds repeatedTapWindow{300};
// A chip with its ring room takes 48 + 2 * 3 = 54 of this, so a change to either constant below
// has to fit in here too.
constexpr int stripHeight = 56;
constexpr int chipHeight = 48;
/// Room around a chip for the ring of the selected one, and half the space between two chips.
constexpr int ringRoom = 3;
} // namespace

/// A bookmark with the term's word and the number of its marks.
class TermMarkChip final : public Pressable {
public:
    // Takes over the option and measures its parts once, so that `sizeHint` and `paintEvent` work
    // from the same widths. A word with a count of 3 gives the text "word 3", an empty word gives
    // "3" after the trim, and an empty word with no count leaves the text empty, which is the case
    // that shows a microphone instead.
    void present(const PassageTermOption& option, int count, bool selected,
                 const AppLocalizations& l10n) {
        const QString word = shownTermWord(option.chipText);
        const QString suffix = count > 0 ? u" %1"_s.arg(count) : QString();
        _termId = option.termId;
        _style = type::bodyMedium.sized(13).weighted(count > 0 ? 700 : 400);
        // Weight and slant have to be settled before the widths below are measured, as both change
        // how wide the text runs.
        _style.isItalic = option.showsSourceWord && !word.isEmpty();
        _word = word;
        _count = count > 0 ? QString::number(count) : QString();
        _wordWidth = word.isEmpty() ? 0 : std::min(textWidth(word, _style), maxWordWidth);
        _countWidth = _count.isEmpty() ? 0 : textWidth(_count, _style);
        // There is a gap only between two parts, so a lone word or a lone count stays centred.
        _countGap = word.isEmpty() || _count.isEmpty() ? 0 : textWidth(u" "_s, _style);
        _marked.animateTo(count > 0 ? 1 : 0, motion::quick);
        _selected.animateTo(selected ? 1 : 0, motion::quick);
        setText(trim(word + suffix));
        setObjectName("term-chip-"_L1 + option.termId);
        setAccessibleName(passageTermSpokenWord(option, l10n) + suffix);
        // Screen readers call a checked button selected.
        setCheckable(selected);
        // Qt ignores `setChecked` on a button that is not checkable, so it has to follow
        // `setCheckable`.
        setChecked(selected);
        setLayoutDirection(l10n.layoutDirection());
        // The widths may have changed, and with them the size hint that the row lays the chip out
        // by.
        updateGeometry();
        update();
    }

    [[nodiscard]] const QString& termId() const { return _termId; }

    // At least as wide as high, before the ring room. A word 60 wide with a gap of 4 and a count
    // of 8 gives 18 + 4 + 72 = 94 of content, 114 with the side padding and 120 by 54 with the
    // ring room.
    [[nodiscard]] QSize sizeHint() const override {
        return QSize(std::max(chipHeight, contentWidth() + 2 * sidePadding), chipHeight)
            .grownBy({ringRoom, ringRoom, ringRoom, ringRoom});
    }

protected:
    // A click would otherwise toggle a checkable button. The checked state comes from `present`,
    // so a tap shows as a selection only once the state says so.
    void nextCheckState() override {}

    void paintEvent(QPaintEvent*) override {
        const QRectF pill = QRectF(rect()).adjusted(ringRoom, ringRoom, -ringRoom, -ringRoom);
        const double marked = _marked.value();
        const QColor content = mixed(colors::onSurfaceVariant, colors::onTertiary, marked);
        QPainter painter(this);
        // Painted before the pill, which covers all of it but a band of 2.5 around the edge.
        drawBox(painter, pill.adjusted(-ringWidth, -ringWidth, ringWidth, ringWidth),
                {.color = faded(colors::teal800, _selected.value()), .radius = fullyRound});
        drawBox(painter, pill,
                {.color = mixed(colors::surfaceContainerHighest, colors::tertiary, marked),
                 .radius = fullyRound,
                 .border = mixed(colors::outlineVariant, colors::tertiary, marked)});
        drawInk(painter, pill, fullyRound, content);

        // The pill can be wider than its content, so the parts are laid out in a centred box of
        // exactly `contentWidth`.
        RowCursor parts(centeredIn(pill, QSizeF(contentWidth(), chipHeight)).toRect(),
                        layoutDirection());
        // The icon follows the target and switches at once, while the colours fade along with the
        // value.
        drawIcon(painter, parts.takeStart(bookmarkSize, iconGap),
                 _marked.target() > 0 ? Icon::Bookmark : Icon::BookmarkBorder, content,
                 bookmarkSize);
        if (text().isEmpty()) {
            drawIcon(painter, parts.rest(), Icon::MicOutlined, content, microphoneSize);
            return;
        }
        // A word too long for the chip is cut, but never its count, which follows the word in the
        // word's own direction.
        const TextStyle style = _style.colored(content);
        RowCursor words(parts.rest(), paragraphDirection(text(), layoutDirection()));
        if (!_word.isEmpty()) {
            drawText(painter, words.takeStart(_wordWidth, _countGap), _word, style);
        }
        if (!_count.isEmpty()) {
            drawText(painter, words.rest(), _count, style);
        }
    }

private:
    static constexpr int sidePadding = 10;
    static constexpr int bookmarkSize = 18;
    static constexpr int microphoneSize = 16;
    static constexpr int iconGap = 4;
    // Has to stay within `ringRoom`, or the edge of the widget cuts the ring off.
    static constexpr double ringWidth = 2.5;
    /// Beyond it a word is cut with an ellipsis, as the term lane and the catalogue cut theirs.
    static constexpr int maxWordWidth = 180;

    // Adds up the same parts that `paintEvent` lays out, so a part added to one belongs in the
    // other as well.
    [[nodiscard]] int contentWidth() const {
        return bookmarkSize + iconGap +
               (text().isEmpty() ? microphoneSize : _wordWidth + _countGap + _countWidth);
    }

    QString _termId;
    TextStyle _style;
    QString _word;
    QString _count;
    int _wordWidth = 0;
    int _countWidth = 0;
    int _countGap = 0;
    Tween _marked{this};
    Tween _selected{this};
};

/// A bin that takes on the error colours while there is something to remove.
class TermMarkTrash final : public Pressable {
public:
    TermMarkTrash() { setFixedSize(chipHeight, chipHeight); }

    // Disabling the button keeps it from being tapped while no mark is selected; the colours
    // follow with a fade.
    void setArmed(bool armed) {
        setEnabled(armed);
        _armed.animateTo(armed ? 1 : 0, motion::quick);
    }

    [[nodiscard]] QSize sizeHint() const override { return minimumSize(); }

protected:
    void paintEvent(QPaintEvent*) override {
        const double armed = _armed.value();
        const QColor content = mixed(faded(colors::onSurfaceVariant, opacity::disabled),
                                     colors::onErrorContainer, armed);
        QPainter painter(this);
        drawBox(painter, rect(),
                {.color = mixed(colors::surfaceContainerHighest, colors::errorContainer, armed),
                 .radius = fullyRound});
        drawInk(painter, rect(), fullyRound, content);
        drawIcon(painter, rect(), Icon::DeleteOutline, content, 22);
    }

private:
    Tween _armed{this};
};

// A term without text of its own is spoken as the name of its group, translated or not, so that a
// chip with a bare microphone still has a name.
QString passageTermSpokenWord(const PassageTermOption& option, const AppLocalizations& l10n) {
    if (!isBlank(option.chipText)) {
        return shownTermWord(option.chipText);
    }
    return option.subtitle == TermCatalogSubtitle::notYetTranslated
               ? l10n.projectKeyTermsGroupUntranslated()
               : l10n.projectKeyTermsGroupTranslated();
}

TermMarkStrip::TermMarkStrip(const Ui& ui, const Clock& clock)
    : _ui(ui),
      _clock(clock),
      _more(
          new IconButton({.icon = Icon::MoreHoriz, .onTap = [this] { emit catalogRequested(); }})),
      _row(new FadingChipRow({_more}, {.padding = {12 - ringRoom, 1}})),
      _trash(new TermMarkTrash) {
    _trash->setOnTap([this] { emit removeRequested(); });
    _trash->setObjectName("term-chip-remove"_L1);
    setFixedHeight(stripHeight);
    // The bin stays at the right end in every language; each chip takes the direction of the
    // language for itself in `present`.
    setLayoutDirection(Qt::LeftToRight);
    setLayout(row({.padding = {0, 0, 12, 0}, .spacing = 8}, {expanded(_row), _trash}));
    ui.onLanguage(this, [this](const AppLocalizations&) { refresh(); });
}

void TermMarkStrip::setState(TermMarkStripState state) {
    if (state != _state) {
        _state = std::move(state);
        refresh();
    }
}

void TermMarkStrip::refresh() {
    const AppLocalizations& l10n = _ui.l10n();
    const auto& selected = _state.selectedMark;
    // Disabled widgets would swallow the taps that the host answers with this very notice.
    const QString notice = _state.enabled ? QString() : l10n.takeRewriteSavingNotice();
    matchChips();
    // Covers the chips made so far, which may be fewer than the options. The rest are filled by
    // `makeChip` from the current state when the row asks for them.
    for (qsizetype i = 0; i < _chips.size(); ++i) {
        present(*_chips[i], _state.options.at(i));
    }
    _more->setAccessibleDescription(notice);
    _trash->setAccessibleDescription(notice);
    _more->setTooltip(l10n.moreActions());
    _more->setEnabled(_state.canOpenCatalog);
    _trash->setTooltip(selected ? l10n.removeVerseMarker(termMarkFlagSemanticsLabel(*selected))
                                : l10n.removeTermMarkAction());
    _trash->setArmed(selected.has_value());
}

void TermMarkStrip::present(TermMarkChip& chip, const PassageTermOption& option) const {
    const AppLocalizations& l10n = _ui.l10n();
    const auto& selected = _state.selectedMark;
    // A term missing from the counts reads as 0 and so shows as unmarked.
    chip.present(option, _state.markCounts.value(option.termId),
                 selected && selected->termId == option.termId, l10n);
    chip.setAccessibleDescription(_state.enabled ? QString() : l10n.takeRewriteSavingNotice());
}

// Compares ids and their order only. A change of counts, texts or selection keeps the chips, which
// `refresh` then fills again.
void TermMarkStrip::matchChips() {
    QStringList termIds;
    for (const PassageTermOption& option : std::as_const(_state.options)) {
        termIds.append(option.termId);
    }
    if (termIds == _chipTermIds) {
        return;
    }
    // The chip or the more button that has the keyboard keeps it, wherever it now stands.
    const auto held = std::ranges::find_if(_chips, &QWidget::hasFocus);
    // The position in the new row that gets the keyboard, or -1 for none. With the focus on b in
    // a, b, c, a new list a, c gives position 1, which is c; a new list of just a also gives 1,
    // which is now the more button.
    qsizetype heldAt = -1;
    if (_more->hasFocus()) {
        heldAt = termIds.size();
    } else if (held != _chips.end()) {
        const qsizetype now = termIds.indexOf((*held)->termId());
        // Where its term is gone, the one that takes its place has it.
        heldAt = now >= 0 ? now : std::min(held - _chips.begin(), termIds.size());
    }
    _chipTermIds = termIds;
    // The row makes its chips as they come within reach, so a passage tied to thousands of terms
    // costs what it shows. The more button stays, as the last of them.
    _row->content().removeWidget(_more);
    // Stays hidden until `makeChip` is asked for the last position and shows it again.
    _more->hide();
    // Emptied before `setChips`, because `makeChip` appends to it from that call on.
    _chips.clear();
    // One position more than there are terms: with five terms, index 5 is the more button.
    _row->setChips(static_cast<int>(_chipTermIds.size()) + 1,
                   [this](int index) { return makeChip(index); });
    if (QWidget* refocused = _row->chipAt(static_cast<int>(heldAt))) {
        refocused->setFocus();
    }
}

QWidget* TermMarkStrip::makeChip(int index) {
    if (index == _chipTermIds.size()) {
        _more->show();
        return _more;
    }
    auto* chip = new TermMarkChip;
    // The id is read from the chip at the time of the tap, so it is the one that `present` set
    // last.
    chip->setOnTap([this, chip] { tap(chip->termId()); });
    chip->setOnMenu([this, chip] { emit termLongPressed(chip->termId()); });
    present(*chip, _state.options.at(index));
    _chips.append(chip);
    return chip;
}

// A dropped tap does not move the time kept. Of taps on one term at 0, 200 and 400 ms, the second
// is dropped and the third goes out, as it is measured from the first. A tap on another term goes
// out at once.
void TermMarkStrip::tap(const QString& termId) {
    const Timestamp now = _clock.nowUtc();
    if (termId == _lastTappedTermId && _lastTapAt) {
        // A clock set back ends the damping rather than stretching it.
        const auto since = now - *_lastTapAt;
        if (since >= std::chrono::microseconds::zero() && since < repeatedTapWindow) {
            return;
        }
    }
    _lastTappedTermId = termId;
    _lastTapAt = now;
    // Sends the strip's own copy: `termId` refers to a string inside a chip, and a handler that
    // calls `setState` may replace the chips.
    emit termTapped(_lastTappedTermId);
}

} // namespace orvel
