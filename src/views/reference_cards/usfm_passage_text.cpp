/*
 * Shows a passage's lines in a child view and keeps one selection controller for two uses: the
 * words the reader picks and the verse that playback highlights. Word taps go to the controller,
 * whose change signal comes back to onSelectionChanged, which keeps the flag saying whether the
 * reader has chosen anything. Two other flags, for playback and for highlighting in progress, keep
 * changes made by playback from counting as the reader's. Copying reads the selection and then
 * clears it.
 */
#include "views/reference_cards/usfm_passage_text.h"

#include "models/passages/usage_restriction.h"
#include "views/audio_cards/card_colors.h"
#include "views/kit/layout/flex_layout.h"
#include "views/kit/overlays/action_sheet.h"
#include "views/kit/overlays/layer_stack.h"
#include "views/kit/overlays/snack_bar.h"
#include "views/scripture_text/usfm_paragraph_style.h"
#include "views/scripture_text/usfm_widget.h"

#include <QContextMenuEvent>

namespace orvel {
namespace {

constexpr double selectionOpacity = 0.15;
// Added to the id of a verse's word 0 to end a range over the whole text, so that the last verse's
// words need not be counted.
constexpr ScriptureWordId lastWordOfVerse = 999;

UsfmParagraphStyle paragraphStyle(ParagraphFormat format) {
    return UsfmParagraphStyle::usfmDefaults(type::bodyMedium.withLeading(1.5), format);
}

} // namespace

UsfmPassageText::UsfmPassageText(const Ui& ui)
    : _ui(ui),
      _view(new UsfmWidget(_selection,
                           {.styleFor = paragraphStyle,
                            .selectionColor = faded(colors::scriptureAccent, selectionOpacity),
                            .onCopy = [this] { copySelection(); }})) {
    setLayout(column({_view}));
    _view->setWordTapHandler([this](ScriptureWordId word) { onWordTap(word); });
    connect(&_selection, &ScriptureSelectionController::selectionChanged, this,
            &UsfmPassageText::onSelectionChanged);
}

UsfmPassageText::~UsfmPassageText() = default;

void UsfmPassageText::setPassage(const ScripturePassage& passage, bool appOnly,
                                 Qt::LayoutDirection direction) {
    _appOnly = appOnly;
    _view->setTextDirection(direction);
    // A reader hears which passage the text is before reading it.
    _view->setAccessibleName(passage.reference);
    // With unchanged lines the selection and the view are left alone, so setting the same passage
    // again does not lose what the reader chose; the passage is still stored, as its other fields
    // may differ.
    if (passage.usfmLines == _passage.usfmLines) {
        _passage = passage;
        return;
    }
    _passage = passage;
    _lines = usfmLinesFrom(passage.usfmLines);
    _selection.clear();
    _selection.setWords(scriptureWords(_lines));
    _view->setLines(_lines);
}

void UsfmPassageText::setPlayback(bool active, int activeVerse, const QList<VerseMarker>& markers) {
    const bool starts = active && !_active;
    _active = active;
    if (active) {
        _view->setWordTapHandler({});
    } else {
        _view->setWordTapHandler([this](ScriptureWordId word) { onWordTap(word); });
    }
    if (starts) {
        // Playback takes over the selection: what the reader chose is gone.
        _anchor.reset();
        // onSelectionChanged ignores changes while _active is set, so the flag is lowered and the
        // signal sent here.
        if (std::exchange(_userHasSelection, false)) {
            emit userSelectionChanged();
        }
    }

    // When playback ends _active is already false, so this flag alone keeps the clearing below
    // from being taken for the reader's act.
    _highlighting = true;
    if (active && activeVerse >= 0) {
        _selection.clear();
        if (const auto key = _passage.usfmReferenceForMarker(activeVerse, markers)) {
            highlightVerse(_selection, _lines, scriptureWordId(*key, 0));
        }
    } else if (!_userHasSelection && _selection.hasSelection()) {
        // What playback left highlighted.
        _selection.clear();
    }
    _highlighting = false;
}

// Adds up the text of the lines before the verse's first line and divides by the whole: with lines
// of 100, 50 and 50 characters and the verse beginning at the third, 150 / 200 gives 0.75. Later
// lines of the same verse add to the total only.
std::optional<double> UsfmPassageText::verseFraction(int index,
                                                     const QList<VerseMarker>& markers) const {
    const auto key = _passage.usfmReferenceForMarker(index, markers);
    if (!key) {
        return std::nullopt;
    }
    qsizetype before = 0;
    qsizetype total = 0;
    bool found = false;
    for (const UsfmLine& line : _lines) {
        if (line.verseKey == *key) {
            found = true;
        }
        if (!found) {
            before += line.text.size();
        }
        total += line.text.size();
    }
    if (!found || total == 0) {
        return std::nullopt;
    }
    return static_cast<double>(before) / static_cast<double>(total);
}

void UsfmPassageText::onWordTap(ScriptureWordId word) {
    if (_active) {
        return;
    }
    // The anchor stays at the first tapped word while later taps move the other end: tapping words
    // 5, 9 and 7 selects 5, then 5 to 9, then 5 to 7. With the selection gone, the next tap sets a
    // new anchor.
    if (_userHasSelection && _anchor) {
        _selection.selectRange(*_anchor, word);
        return;
    }
    _anchor = word;
    _selection.selectWord(word);
}

void UsfmPassageText::onSelectionChanged() {
    if (_active || _highlighting) {
        return;
    }
    const bool chosen = _selection.hasSelection();
    if (std::exchange(_userHasSelection, chosen) != chosen) {
        emit userSelectionChanged();
    }
}

std::optional<std::pair<ScriptureWordId, ScriptureWordId>> UsfmPassageText::fullRange() const {
    if (_lines.isEmpty()) {
        return std::nullopt;
    }
    const auto [least, most] = std::ranges::minmax(_lines, {}, &UsfmLine::verseKey);
    return std::pair{scriptureWordId(least.verseKey, 0),
                     scriptureWordId(most.verseKey, 0) + lastWordOfVerse};
}

void UsfmPassageText::showSelectionMenu(QWidget* anchor, std::optional<QPoint> position) {
    QList<SheetAction> actions;
    const AppLocalizations& l10n = _ui.l10n();
    if (_selection.hasSelection()) {
        actions.append({.icon = Icon::ContentCopy,
                        .label = l10n.copyButton(),
                        .action = [self = QPointer(this)] {
                            if (self) {
                                self->copySelection();
                            }
                        }});
    }
    if (!_appOnly) {
        actions.append(
            {.icon = Icon::SelectAll, .label = l10n.selectAll(), .action = [self = QPointer(this)] {
                 if (self) {
                     self->selectAll();
                 }
             }});
    }
    // Restricted text with nothing selected offers neither action, and then no menu opens.
    if (!actions.isEmpty()) {
        showMenu(_ui, anchor, actions, position);
    }
}

void UsfmPassageText::copySelection() {
    if (!_selection.hasSelection()) {
        return;
    }
    const auto whole = fullRange();
    // Only a selection with exactly the ends that selectAll sets counts as the whole, and it
    // copies the passage's own text instead of text gathered from the selected words.
    const bool all =
        whole && _selection.start() == whole->first && _selection.end() == whole->second;
    QString text = all ? _passage.text : _selection.getSelectedText();
    if (text.trimmed().isEmpty()) {
        return;
    }
    QString message = _ui.l10n().copiedToClipboard();
    if (_appOnly) {
        const QString capped = capAppOnlyCopySpan(text);
        if (capped != text.trimmed()) {
            message = _ui.l10n().copySpanLimited();
        }
        text = capped;
    }
    copyToClipboard(_ui, text, message);
    _anchor.reset();
    _selection.clear();
    // If clear() has already reached onSelectionChanged, the flag is down and the signal is not
    // sent twice.
    if (std::exchange(_userHasSelection, false)) {
        emit userSelectionChanged();
    }
}

void UsfmPassageText::selectAll() {
    const auto whole = fullRange();
    if (_appOnly || !whole) {
        return;
    }
    // Without an anchor the next tap starts afresh at its word instead of stretching the whole
    // selection.
    _anchor.reset();
    _selection.selectRange(whole->first, whole->second);
}

void UsfmPassageText::contextMenuEvent(QContextMenuEvent* event) {
    // The menu is named after the passage it was opened on, as a reader calls that text.
    LayerStack::actFor(*_view, [&] { showSelectionMenu(this, event->pos()); });
}

} // namespace orvel
