/*
 * Answers a screen reader's questions about text from what a subclass supplies: the whole text,
 * the paragraph at an offset and the character at a point. Offsets count characters of the whole
 * text, and the end of a range is exclusive. Line requests go through `lineAt`, which turns an
 * offset into the bounds of its laid-out line; other boundaries are left to Qt's base. Geometry
 * goes through `placeOf`, which works in the coordinates of `surface()`, and is mapped to the
 * screen only at the edge.
 */
#include "views/kit/controls/read_only_text_accessibility.h"

#include <QScrollArea>
#include <QTextLayout>

namespace orvel {
namespace {

// The answer where there is no line before or after: empty text with both ends at -1.
QString noText(int* start, int* end) {
    *start = *end = -1;
    return {};
}

} // namespace

ReadOnlyTextAccessibility::ReadOnlyTextAccessibility(QWidget* widget)
    : QAccessibleWidget(widget, QAccessible::StaticText) {}

void* ReadOnlyTextAccessibility::interface_cast(QAccessible::InterfaceType type) {
    // The cast must name the text base: the result is a `void*`, and that base's part of the
    // object has an address of its own.
    return type == QAccessible::TextInterface ? static_cast<QAccessibleTextInterface*>(this)
                                              : QAccessibleWidget::interface_cast(type);
}

QString ReadOnlyTextAccessibility::text(QAccessible::Text kind) const {
    if (kind == QAccessible::Name) {
        const QString name = widget()->accessibleName();
        // Without a name of its own, the widget is announced by its entire text.
        return name.isEmpty() ? wholeText() : name;
    }
    return QAccessibleWidget::text(kind);
}

QAccessible::State ReadOnlyTextAccessibility::state() const {
    QAccessible::State state = QAccessibleWidget::state();
    state.readOnly = true;
    state.selectableText = true;
    return state;
}

QString ReadOnlyTextAccessibility::text(int start, int end) const {
    return wholeText().mid(start, end - start);
}

int ReadOnlyTextAccessibility::characterCount() const {
    return static_cast<int>(wholeText().size());
}

QString ReadOnlyTextAccessibility::textAtOffset(int offset, QAccessible::TextBoundaryType boundary,
                                                int* start, int* end) const {
    if (boundary != QAccessible::LineBoundary) {
        return QAccessibleTextInterface::textAtOffset(offset, boundary, start, end);
    }
    std::tie(*start, *end) = lineAt(offset);
    return text(*start, *end);
}

QString ReadOnlyTextAccessibility::textBeforeOffset(int offset,
                                                    QAccessible::TextBoundaryType boundary,
                                                    int* start, int* end) const {
    if (boundary != QAccessible::LineBoundary) {
        return QAccessibleTextInterface::textBeforeOffset(offset, boundary, start, end);
    }
    // The character just before this line's start belongs to the line before; a start of 0 means
    // there is none.
    const int lineStart = lineAt(offset).first;
    return lineStart > 0 ? textAtOffset(lineStart - 1, boundary, start, end) : noText(start, end);
}

QString ReadOnlyTextAccessibility::textAfterOffset(int offset,
                                                   QAccessible::TextBoundaryType boundary,
                                                   int* start, int* end) const {
    if (boundary != QAccessible::LineBoundary) {
        return QAccessibleTextInterface::textAfterOffset(offset, boundary, start, end);
    }
    // The end is exclusive, so it is already the first character of the next line, unless the text
    // ends there.
    const int lineEnd = lineAt(offset).second;
    return lineEnd < characterCount() ? textAtOffset(lineEnd, boundary, start, end)
                                      : noText(start, end);
}

QRect ReadOnlyTextAccessibility::characterRect(int offset) const {
    const std::optional<QRectF> place = placeOf(clamped(offset));
    if (!place) {
        return {};
    }
    // Rounds outwards, so that a character at fractional coordinates is covered whole.
    const QRect shown = place->toAlignedRect();
    return {surface().mapToGlobal(shown.topLeft()), shown.size()};
}

std::optional<QRectF> ReadOnlyTextAccessibility::placeOf(int offset) const {
    const Paragraph paragraph = paragraphAt(offset);
    if (!paragraph.layout) {
        return std::nullopt;
    }
    // With a paragraph at 10 and a lead of 2, offset 11 gives -1 and is in the lead, while offset
    // 12 gives 0, the layout's first character.
    const int inParagraph = offset - paragraph.start - paragraph.lead;
    if (inParagraph < 0) {
        const QRectF lead = leadRect(offset);
        return lead.isNull() ? std::nullopt : std::optional(lead);
    }
    const QTextLine line = paragraph.layout->lineForTextPosition(inParagraph);
    if (!line.isValid()) {
        return std::nullopt;
    }
    // Right to left, the next character stands to the left.
    const double from = line.cursorToX(inParagraph);
    const double to = line.cursorToX(inParagraph + 1);
    // A line's coordinates are relative to its layout, which may itself be placed away from the
    // paragraph's origin.
    const QPointF origin = paragraph.origin + paragraph.layout->position();
    return QRectF(origin.x() + std::min(from, to), origin.y() + line.y(), std::abs(to - from),
                  line.height());
}

int ReadOnlyTextAccessibility::offsetAtPoint(const QPoint& point) const {
    const QPoint inside = surface().mapFromGlobal(point);
    return surface().rect().contains(inside) ? offsetAt(inside) : -1;
}

void ReadOnlyTextAccessibility::scrollToSubstring(int start, int end) {
    // The text is as tall as it is; what scrolls is a column around it.
    const QRect from = characterRect(start);
    // `end` is exclusive, so the last character is at `end - 1`; an empty range falls back to the
    // character at `start`.
    const QRect to = characterRect(std::max(start, end - 1));
    for (QWidget* part = widget()->parentWidget(); part; part = part->parentWidget()) {
        auto* area = qobject_cast<QScrollArea*>(part);
        if (area && area->widget()) {
            const QPoint centre = area->widget()->mapFromGlobal(from.united(to).center());
            // Half the height as margin on either side of the centre brings the full height of the
            // range into view, where the area is tall enough.
            area->ensureVisible(centre.x(), centre.y(), 0, from.united(to).height() / 2);
        }
    }
}

QString ReadOnlyTextAccessibility::attributes(int offset, int* start, int* end) const {
    *start = *end = offset;
    return {};
}

std::pair<int, int> ReadOnlyTextAccessibility::lineAt(int offset) const {
    const Paragraph paragraph = paragraphAt(clamped(offset));
    // A paragraph's length counts its closing break even where the whole text ends without one, so
    // the end is held to the text.
    const int paragraphEnd = std::min(paragraph.start + paragraph.length, characterCount());
    // The layout counts from after the lead; an offset inside the lead is raised to this point and
    // so finds the first line.
    const int layoutStart = paragraph.start + paragraph.lead;
    const QTextLine line = paragraph.layout
                               ? paragraph.layout->lineForTextPosition(
                                     std::max(clamped(offset), layoutStart) - layoutStart)
                               : QTextLine();
    if (!line.isValid()) {
        return {paragraph.start, paragraphEnd};
    }
    const bool isFirst = line.lineNumber() == 0;
    const bool isLast = line.lineNumber() == paragraph.layout->lineCount() - 1;
    const int start = layoutStart + line.textStart();
    // For a paragraph at 10 with length 21 and lead 2, whose layout breaks after 8 characters, the
    // lines are 10 to 20 and 20 to 31: the first takes the lead, the last the break.
    return {isFirst ? paragraph.start : start, isLast ? paragraphEnd : start + line.textLength()};
}

} // namespace orvel
