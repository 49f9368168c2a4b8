/*
 * Lets a screen reader read a SentenceText and ask for changes to its selection. Text, layout and
 * selection are taken from the widget at each call, and this class adds no state of its own.
 * Changes go out only as the widget's selectionRequested signal, so a reader sees a new selection
 * once the widget's own has changed.
 */
#include "views/speech/sentence_text_accessibility.h"

#include "views/kit/controls/accessibility.h"
#include "views/kit/controls/read_only_text_accessibility.h"
#include "views/speech/sentence_text.h"

namespace orvel {

/// A reader reads the text as it is laid out, one paragraph, and selects in it as the pointer
/// does, through the region around it; an icon reads as the space it takes.
class SentenceTextAccessibility final : public ReadOnlyTextAccessibility {
public:
    explicit SentenceTextAccessibility(SentenceText* text) : ReadOnlyTextAccessibility(text) {}

    void selection(int index, int* start, int* end) const override {
        const auto [from, to] = index == 0 ? view().selection() : std::pair(0, 0);
        *start = from;
        *end = to;
    }
    [[nodiscard]] int selectionCount() const override {
        return view().selection().first < view().selection().second ? 1 : 0;
    }
    // Asks for an empty selection at the old one's end: with 3 to 8 selected, the request is 8 to
    // 8.
    void removeSelection(int index) override {
        if (index == 0) {
            setCursorPosition(cursorPosition());
        }
    }
    // The ends may come in either order: 9 and 4 are requested as 4 to 9, after clamping.
    void setSelection(int index, int start, int end) override {
        if (index == 0) {
            emit view().selectionRequested(clamped(std::min(start, end)),
                                           clamped(std::max(start, end)));
        }
    }

    [[nodiscard]] int cursorPosition() const override { return view().selection().second; }
    void setCursorPosition(int position) override {
        emit view().selectionRequested(clamped(position), clamped(position));
    }

protected:
    [[nodiscard]] QString wholeText() const override { return view().laidOutText(); }

    // The layout is null while a long text has none yet, and asking for it may start the laying
    // out.
    [[nodiscard]] Paragraph paragraphAt(int /*offset*/) const override {
        return {.layout = view().layOut(view().width()),
                .length = static_cast<int>(wholeText().size())};
    }

    [[nodiscard]] int offsetAt(QPoint point) const override { return view().offsetAt(point); }

private:
    [[nodiscard]] SentenceText& view() const { return *static_cast<SentenceText*>(widget()); }
};

void useSentenceTextAccessibility() {
    installAccessibleFactory(accessibleAs<SentenceText, SentenceTextAccessibility>);
}

} // namespace orvel
