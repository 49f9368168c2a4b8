#pragma once

#include <QAccessibleWidget>

#include <optional>

class QTextLayout;

namespace orvel {

/// What screen readers meet of text that is read, not written: static text, named by what it says
/// unless it has a name of its own, that a reader reads by character, word, sentence and laid-out
/// line, and may select in, but is never offered as a field to type in. A subclass says where the
/// text, its layout and its selection come from.
class ReadOnlyTextAccessibility : public QAccessibleWidget, public QAccessibleTextInterface {
public:
    explicit ReadOnlyTextAccessibility(QWidget* widget);

    [[nodiscard]] void* interface_cast(QAccessible::InterfaceType type) override;
    [[nodiscard]] QString text(QAccessible::Text kind) const override;
    [[nodiscard]] QAccessible::State state() const override;

    // What draws the text is no part of it.
    [[nodiscard]] int childCount() const override { return 0; }
    [[nodiscard]] QAccessibleInterface* child(int) const override { return nullptr; }
    [[nodiscard]] int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    [[nodiscard]] QAccessibleInterface* childAt(int, int) const override { return nullptr; }

    // There is one selection at most, as the pointer makes it.
    void addSelection(int start, int end) override { setSelection(0, start, end); }

    [[nodiscard]] QString text(int start, int end) const override;
    [[nodiscard]] int characterCount() const override;

    // The base finds characters, words and sentences in the text; lines are where the layout
    // broke it.
    [[nodiscard]] QString textAtOffset(int offset, QAccessible::TextBoundaryType boundary,
                                       int* start, int* end) const override;
    [[nodiscard]] QString textBeforeOffset(int offset, QAccessible::TextBoundaryType boundary,
                                           int* start, int* end) const override;
    [[nodiscard]] QString textAfterOffset(int offset, QAccessible::TextBoundaryType boundary,
                                          int* start, int* end) const override;

    [[nodiscard]] QRect characterRect(int offset) const override;
    [[nodiscard]] int offsetAtPoint(const QPoint& point) const override;
    void scrollToSubstring(int start, int end) override;

    // The text has one look throughout as far as a reader is told.
    [[nodiscard]] QString attributes(int offset, int* start, int* end) const override;

protected:
    /// A paragraph as it is laid out.
    struct Paragraph {
        const QTextLayout* layout = nullptr;
        /// Where its text begins in the whole text.
        int start = 0;
        /// Its characters, with the break that ends it.
        int length = 0;
        /// Its first characters that stand apart from its layout, as a large number beside its
        /// first lines; they read with its first line.
        int lead = 0;
        /// Where its layout's origin stands in `surface()`.
        QPointF origin;
    };

    /// The whole text, its paragraphs ended by line breaks.
    [[nodiscard]] virtual QString wholeText() const = 0;
    /// The paragraph that holds a character of the text.
    [[nodiscard]] virtual Paragraph paragraphAt(int offset) const = 0;
    /// The character at a point of `surface()`, or -1.
    [[nodiscard]] virtual int offsetAt(QPoint point) const = 0;
    /// Where a character of a paragraph's lead is drawn in `surface()`.
    [[nodiscard]] virtual QRectF leadRect(int /*offset*/) const { return {}; }
    /// Where the text is drawn.
    [[nodiscard]] virtual QWidget& surface() const { return *widget(); }

    [[nodiscard]] int clamped(int offset) const { return std::clamp(offset, 0, characterCount()); }

private:
    /// Where a character is drawn in `surface()`.
    [[nodiscard]] std::optional<QRectF> placeOf(int offset) const;
    /// Where the laid-out line that holds `offset` starts and ends; a paragraph's last line takes
    /// its line break along, so that the lines read one after the other make the whole text.
    [[nodiscard]] std::pair<int, int> lineAt(int offset) const;
};

} // namespace orvel
