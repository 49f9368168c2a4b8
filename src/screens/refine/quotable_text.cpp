#include "screens/refine/quotable_text.h"

#include "l10n/display_text.h"
#include "screens/refine/shown_text.h"
#include "utils/text.h"
#include "views/audio_cards/card_colors.h"

#include <QMouseEvent>

namespace orvel {

namespace {

// A line of right-to-left text takes the dash of a range of verses before it as its own, and
// "1–3" would read "3–1": the label's ranges are set apart.
QString shownLabel(const QString& verseLabel) {
    return withReferencesIsolated(verseLabel);
}

SelectableRegionOptions regionFor(const QString& verseLabel, const QString& text) {
    const QString shown = shownVerseText(text);
    return {.text = shownLabel(verseLabel) + u' ' + shown,
            .direction = contentTextDirection({}, shown)};
}

} // namespace

QuotableText::QuotableText(QString verseLabel, const QString& text)
    : OrvelSelectableRegion(regionFor(verseLabel, text)),
      _shownLabelLength(shownLabel(verseLabel).size()),
      _verseLabel(std::move(verseLabel)) {
    connect(this, &QTextEdit::selectionChanged, this, &QuotableText::announceSelection);
}

void QuotableText::restyle(const TextStyle& labelStyle, const TextStyle& textStyle,
                           const std::optional<VerseQuote>& quote) {
    const qsizetype textStart = _shownLabelLength + 1;
    // The document's own text, whose line breaks may be shorter than the stored ones.
    const QString text =
        document()->toRawText().mid(textStart).replace(QChar::ParagraphSeparator, u'\n');
    format(0, textStart, labelStyle);
    format(textStart, text.size(), textStyle);
    _highlighted.clear();
    if (const auto start = quote ? findQuote(*quote, _verseLabel, text) : std::nullopt) {
        _highlighted = text.mid(*start, quote->shownWords().size());
        format(textStart + *start, _highlighted.size(), textStyle.semiBold(),
               faded(colors::scriptureAccent, 0.3));
    }
    remeasure();
}

void QuotableText::format(qsizetype start, qsizetype length, const TextStyle& style,
                          const QColor& fill) {
    QTextCharFormat format;
    format.setFont(style.font());
    format.setForeground(style.color);
    if (fill.isValid()) {
        format.setBackground(fill);
    }
    QTextCursor cursor(document());
    cursor.setPosition(static_cast<int>(start));
    cursor.setPosition(static_cast<int>(start + length), QTextCursor::KeepAnchor);
    cursor.setCharFormat(format);
}

void QuotableText::keepSelectionOf(const std::optional<VerseQuote>& quote) {
    if (selectedQuote() != quote) {
        setTextCursor(QTextCursor(document()));
    }
}

std::optional<VerseQuote> QuotableText::selectedQuote() const {
    // The text is shown without marks of direction of its own; those of the label stay out of
    // the quote.
    return quoteOfSelection(withoutDirectionalFormatting(textCursor().selectedText())
                                .replace(QChar::ParagraphSeparator, u'\n'),
                            _verseLabel);
}

// A quote moves the layout, so it waits until the pointer has let go.
void QuotableText::announceSelection() {
    if (const auto quote = selectedQuote(); quote && !_pressed) {
        emit quoted(*quote);
    }
}

void QuotableText::mousePressEvent(QMouseEvent* event) {
    _pressed = event->button() == Qt::LeftButton;
    OrvelSelectableRegion::mousePressEvent(event);
}

void QuotableText::mouseDoubleClickEvent(QMouseEvent* event) {
    _pressed = event->button() == Qt::LeftButton;
    OrvelSelectableRegion::mouseDoubleClickEvent(event);
}

void QuotableText::mouseReleaseEvent(QMouseEvent* event) {
    OrvelSelectableRegion::mouseReleaseEvent(event);
    if (std::exchange(_pressed, false)) {
        announceSelection();
    }
}

bool quotableTextHolds(const VerseQuote& quote, const QString& verseLabel, const QString& text) {
    if (text.isEmpty()) {
        return false;
    }
    const QString held =
        splitLines(shownVerseText(text)).join(u'\n').replace(QChar::ParagraphSeparator, u'\n');
    return findQuote(quote, verseLabel, held).has_value();
}

} // namespace orvel
