/*
 * Presents a laid-out scripture text to assistive technology as one read-only plain text. Requests
 * arrive as character offsets, are turned into word indexes by binary search over the layout's
 * words, and act on the widget's own cursor, anchor and controller, not on a copy kept here.
 * Answers go the other way, from word index to character offset.
 */
#include "views/scripture_text/scripture_text_accessibility.h"

#include "views/kit/controls/accessibility.h"
#include "views/kit/controls/read_only_text_accessibility.h"
#include "views/scripture_text/usfm_widget.h"

#include <ranges>

namespace orvel {

/// A reader reads the paragraphs as the scripture text lays them out. A selection is made of whole
/// words, as the pointer makes it, and only while the text takes taps.
class ScriptureTextAccessibility final : public ReadOnlyTextAccessibility {
public:
    explicit ScriptureTextAccessibility(UsfmWidget* text) : ReadOnlyTextAccessibility(text) {}

    void selection(int index, int* start, int* end) const override {
        // The widget gives an inclusive pair of word indexes, while the caller gets a span of
        // characters from the first word's start to the last word's end. Without a selection, or
        // for an index other than 0, both ends are 0.
        const auto words = index == 0 ? view().selectedWords() : std::nullopt;
        *start = words ? offsetOf(words->first) : 0;
        *end = words ? endOf(words->second) : 0;
    }
    [[nodiscard]] int selectionCount() const override { return view().selectedWords() ? 1 : 0; }
    void removeSelection(int index) override {
        if (index == 0 && view().isInteractive()) {
            view()._controller.clear();
        }
    }
    // An offset inside a word takes in the whole word. In "In the", whose words cover 0 to 2 and 3
    // to 6, the span 1 to 4 selects both. The span 2 to 3 holds only the space: `first` is then
    // the second word and `last` the first, so the order test refuses it.
    void setSelection(int index, int start, int end) override {
        const auto first = wordFrom(clamped(start));
        const auto last = wordBefore(clamped(end));
        if (index == 0 && view().isInteractive() && first && last && *first <= *last) {
            view()._cursor = last;
            view().select(*first, *last);
        }
    }

    [[nodiscard]] int cursorPosition() const override {
        return view()._cursor ? offsetOf(*view()._cursor) : 0;
    }
    // Moves the cursor without touching the controller, so a selection stays. Past the end of the
    // last word there is no word to move to, and nothing changes.
    void setCursorPosition(int position) override {
        if (const auto word = wordFrom(clamped(position)); word && view().isInteractive()) {
            view()._anchor.reset();
            view()._cursor = word;
            view().update();
        }
    }

protected:
    [[nodiscard]] QString wholeText() const override { return layout().plainText(); }

    [[nodiscard]] Paragraph paragraphAt(int offset) const override {
        const UsfmTextLayout::TextPlace place = layout().paragraphAtOffset(offset);
        return {.layout = place.layout,
                .start = static_cast<int>(place.start),
                .length = static_cast<int>(place.length),
                .lead = static_cast<int>(place.lead)};
    }

    [[nodiscard]] int offsetAt(QPoint point) const override {
        return static_cast<int>(layout().offsetAt(point));
    }

    [[nodiscard]] QRectF leadRect(int offset) const override { return layout().leadRect(offset); }

private:
    [[nodiscard]] UsfmWidget& view() const { return *static_cast<UsfmWidget*>(widget()); }

    // Offsets and rectangles hold only for a text that is laid out, so the helpers here reach
    // `_layout` through this method.
    [[nodiscard]] const UsfmTextLayout& layout() const {
        view().ensureLaidOut();
        return view()._layout;
    }

    [[nodiscard]] int offsetOf(qsizetype word) const {
        return static_cast<int>(layout().textOffsetOf(word));
    }
    [[nodiscard]] int endOf(qsizetype word) const {
        return offsetOf(word) + static_cast<int>(layout().words()[word].text.size());
    }

    [[nodiscard]] auto wordIndexes() const {
        return std::views::iota(qsizetype{0}, layout().words().size());
    }
    /// The first word that ends after `offset`.
    [[nodiscard]] std::optional<qsizetype> wordFrom(int offset) const {
        // The binary search needs word ends that rise with the index, which holds because words
        // and plain text both follow the order of the lines.
        const auto words = wordIndexes();
        const auto found = std::ranges::partition_point(
            words, [&](qsizetype word) { return endOf(word) <= offset; });
        return found == words.end() ? std::nullopt : std::optional(*found);
    }
    /// The last word that begins before `offset`.
    [[nodiscard]] std::optional<qsizetype> wordBefore(int offset) const {
        const auto words = wordIndexes();
        const auto after = std::ranges::partition_point(
            words, [&](qsizetype word) { return offsetOf(word) < offset; });
        // `after` is the first word at or past the offset, so the one before it is the answer,
        // unless `after` is already the first word.
        return after == words.begin() ? std::nullopt : std::optional(*after - 1);
    }
};

void useScriptureTextAccessibility() {
    installAccessibleFactory(accessibleAs<UsfmWidget, ScriptureTextAccessibility>);
}

} // namespace orvel
