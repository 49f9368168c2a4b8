/*
 * Lays out the verses' texts as paragraphs of one document and paints a box behind the playing
 * verse and an icon before each paragraph. setEntries rebuilds the document through appendLine,
 * which adds one Line to _lines for each paragraph, so that an index in _lines is also a block
 * number. Restyling, measuring and icon drawing all rely on that match, and on _lines being in the
 * order of the entries. setActive recolours only the verses that change and starts the fade that
 * paintEvent reads.
 */
#include "views/audio_cards/verse_text_view.h"

#include "l10n/display_text.h"
#include "utils/text.h"
#include "views/kit/theme/icon.h"
#include "views/kit/theme/painting.h"

#include <QAbstractTextDocumentLayout>
#include <QMimeData>
#include <QPaintEvent>
#include <QPainter>
#include <QTextBlock>
#include <QtMath>
#include <algorithm>

namespace orvel {

namespace {

constexpr TextStyle textStyle = type::bodyMedium.sized(13);
constexpr TextStyle labelStyle = type::labelSmall.sized(10).semiBold();
constexpr int iconSize = 11;
constexpr int iconGap = 3;
constexpr int labelGap = 2;
constexpr int lineGap = 2;
constexpr int entryMargin = 2;
// The room between a verse's text and the edge of its box; listPadding lies outside the box.
constexpr QMargins entryPadding{8, 4, 8, 4};
constexpr QMargins listPadding{8, 2, 8, 4};
constexpr int preferredWidth = 320;
/// A text from a peer may be of any size, and laying out millions of characters holds the window
/// for seconds at each change of the playing verse. Its start is all that a reader takes in here.
constexpr qsizetype shownTextLength = 20'000;

struct LineColors {
    QColor icon;
    QColor label;
    QColor text;
};

// A transcription is kept fainter than the back translation it belongs to, except that the text of
// the playing verse has full strength in both.
LineColors lineColors(bool isTranscription, bool isActive, const QColor& highlight) {
    const QColor muted = colors::onSurfaceVariant;
    if (isTranscription) {
        return isActive
                   ? LineColors{faded(highlight, 0.7), faded(highlight, 0.85), colors::onSurface}
                   : LineColors{faded(muted, 0.5), faded(muted, 0.6), faded(muted, 0.8)};
    }
    return isActive ? LineColors{highlight, highlight, colors::onSurface}
                    : LineColors{faded(muted, 0.6), muted, muted};
}

QTextCharFormat formatOf(const TextStyle& style) {
    QTextCharFormat format;
    format.setFont(style.font());
    format.setForeground(style.color);
    return format;
}

struct LineFormats {
    QTextCharFormat label;
    QTextCharFormat text;
};

LineFormats lineFormats(bool isTranscription, bool isActive, const QColor& highlight) {
    const LineColors look = lineColors(isTranscription, isActive, highlight);
    QTextCharFormat label = formatOf(labelStyle.colored(look.label));
    // The label's run ends with the space before the text, so wider word spacing sets the two
    // apart without another character.
    label.setFontWordSpacing(labelGap);
    return {label, formatOf(textStyle.weighted(isActive ? 500 : 400).colored(look.text))};
}

} // namespace

VerseTextView::VerseTextView(const QColor& highlight)
    : OrvelSelectableRegion({.style = textStyle}),
      _highlight(highlight),
      _change(this, 1, [this] { viewport()->update(); }) {}

void VerseTextView::setEntries(const QList<TranslationVerseMarker>& entries) {
    _lines.clear();
    // Both are indexes into the old entries, and paintEvent would otherwise look up boxes for
    // verses that may be gone.
    _active = _previous = std::nullopt;
    clear();

    QTextCursor edit(document());
    edit.beginEditBlock();
    QTextFrameFormat frame = document()->rootFrame()->frameFormat();
    const QMargins margins = listPadding + entryPadding;
    // The frame gives the first and last verses the room for their boxes that the gaps give the
    // others: 2 + 4 + 2 = 8 at the top, 4 + 4 + 2 = 10 at the bottom, and 16 at each side.
    frame.setLeftMargin(margins.left());
    frame.setRightMargin(margins.right());
    frame.setTopMargin(margins.top() + entryMargin);
    frame.setBottomMargin(margins.bottom() + entryMargin);
    document()->rootFrame()->setFrameFormat(frame);
    for (int entry = 0; entry < entries.size(); ++entry) {
        const TranslationVerseMarker& marker = entries[entry];
        // Before a verse written right to left, "2–3" would read "3–2".
        const QString label = withReferencesIsolated(marker.label());
        appendLine({.entry = entry}, label, marker.backTranslation);
        appendLine({.entry = entry, .isTranscription = true}, label, marker.transcription);
    }
    edit.endEditBlock();
}

QMimeData* VerseTextView::createMimeDataFromSelection() const {
    QMimeData* data = OrvelSelectableRegion::createMimeDataFromSelection();
    data->setText(withoutDirectionalFormatting(data->text()));
    return data;
}

// Adds a paragraph at the end of the document and its Line, or neither when the text is empty, so
// a marker gives up to two. Lines must come in the order of their entries, as restyle and
// entryRect find them by binary search.
void VerseTextView::appendLine(Line line, const QString& label, QString text) {
    if (text.isEmpty()) {
        return;
    }
    QTextBlockFormat format;
    format.setLayoutDirection(contentTextDirection({}, text));
    // Leaves 14 pixels at the start of the first line, where drawIcons paints the icon.
    format.setTextIndent(iconSize + iconGap);
    QTextCursor cursor(document());
    cursor.movePosition(QTextCursor::End);
    if (_lines.isEmpty()) {
        // An empty document already has one block. Inserting another for the first line would put
        // every block number one ahead of its index in _lines.
        cursor.setBlockFormat(format);
    } else {
        // Between two verses there must be room for the padding of both boxes and a margin on each
        // side: 4 + 4 + 2 * 2 = 12. Two lines of the same verse share a box and stand only 2
        // apart.
        const int entryGap = entryPadding.top() + entryPadding.bottom() + 2 * entryMargin;
        format.setTopMargin(_lines.last().entry == line.entry ? lineGap : entryGap);
        cursor.insertBlock(format);
    }
    if (text.size() > shownTextLength) {
        text = truncateText(text, shownTextLength) + u'…';
    }
    // A text from another install may override the direction of its words, which would then read
    // backwards; what is stored keeps them.
    text = withoutDirectionalFormatting(std::move(text));
    // Each verse is styled as it is added: none is playing yet.
    const LineFormats formats = lineFormats(line.isTranscription, false, _highlight);
    cursor.insertText(label + u' ', formats.label);
    // The text must not bring a paragraph break of its own, which would shift the block numbers of
    // all later lines.
    cursor.insertText(asOneParagraph(text), formats.text);
    // Counts the space too, and any invisible characters in the label, since restyle uses it as a
    // distance in the document.
    line.labelLength = label.size() + 1;
    _lines.append(line);
}

void VerseTextView::setActive(std::optional<int> entry) {
    if (entry == _active) {
        return;
    }
    // _active must change before the restyling, which compares each entry with it to choose the
    // colours. The verse left behind is kept so that its box can fade out.
    _previous = std::exchange(_active, entry);
    restyle(_previous);
    restyle(_active);
    _change.jumpTo(0);
    _change.animateTo(1);
}

void VerseTextView::restyle(std::optional<int> entry) {
    if (!entry) {
        return;
    }
    // The lines go in the order of their entries: each verse looks only at its own lines.
    const auto lines = std::ranges::equal_range(_lines, *entry, {}, &Line::entry);
    // As one change: after each, the document moves all the paragraphs below it.
    QTextCursor edit(document());
    edit.beginEditBlock();
    for (auto each = lines.begin(); each != lines.end(); ++each) {
        const Line& line = *each;
        // The position in _lines is the block number.
        const auto index = static_cast<int>(each - _lines.begin());
        const LineFormats formats = lineFormats(line.isTranscription, entry == _active, _highlight);
        QTextCursor cursor(document()->findBlockByNumber(index));
        cursor.setPosition(cursor.position() + static_cast<int>(line.labelLength),
                           QTextCursor::KeepAnchor);
        cursor.setCharFormat(formats.label);
        // The cursor stays at the end of the label, so the next selection runs from there to the
        // end of the paragraph and covers just the text.
        cursor.clearSelection();
        cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
        cursor.setCharFormat(formats.text);
    }
    edit.endEditBlock();
}

QRectF VerseTextView::lineRect(int line) const {
    return document()->documentLayout()->blockBoundingRect(document()->findBlockByNumber(line));
}

// The entry must have at least one line, as its box runs from the first to the last of them. The
// height is in the document's coordinates, while the sides follow the widget's width, so boxes are
// equally wide however short their text.
QRectF VerseTextView::entryRect(int entry) const {
    const auto lines = std::ranges::equal_range(_lines, entry, {}, &Line::entry);
    const auto numberOf = [this](auto line) { return static_cast<int>(line - _lines.begin()); };
    return {
        QPointF(listPadding.left(), lineRect(numberOf(lines.begin())).top() - entryPadding.top()),
        QPointF(width() - listPadding.right(),
                lineRect(numberOf(lines.end()) - 1).bottom() + entryPadding.bottom())};
}

QSize VerseTextView::sizeHint() const {
    return {preferredWidth, qCeil(document()->size().height())};
}

int VerseTextView::heightForWidth(int width) const {
    // At the width that it is shown at, the shown document is measured as it is laid out to be
    // drawn: a copy laid out there as well would double the work for a long take.
    if (width == qRound(document()->textWidth())) {
        return qCeil(document()->size().height());
    }
    return OrvelSelectableRegion::heightForWidth(width);
}

void VerseTextView::paintEvent(QPaintEvent* event) {
    {
        // The inner scope ends this painter before the base class paints the text over the boxes
        // and icons.
        QPainter painter(viewport());
        // The two boxes cross-fade: with _change at 0.25, the old one has an opacity of 0.075 and
        // the new one 0.025.
        for (const auto& [entry, strength] :
             {std::pair(_previous, 1 - _change.value()), std::pair(_active, _change.value())}) {
            if (entry) {
                drawBox(painter, entryRect(*entry),
                        {.color = faded(_highlight, 0.1 * strength), .radius = 6});
            }
        }
        drawIcons(painter, event->rect());
    }
    OrvelSelectableRegion::paintEvent(event);
}

void VerseTextView::drawIcons(QPainter& painter, const QRect& dirty) const {
    const int inset = listPadding.left() + entryPadding.left();
    // Starts at the paragraph at the top of the area to repaint and stops below it, so a long take
    // costs no more than what shows. The check against _lines also covers an empty document, which
    // still has a block.
    for (QTextBlock block = cursorForPosition(dirty.topLeft()).block();
         block.isValid() && block.blockNumber() < _lines.size(); block = block.next()) {
        const double top = lineRect(block.blockNumber()).top();
        if (top > dirty.bottom()) {
            break;
        }
        const Line& line = _lines[block.blockNumber()];
        const bool atRight = block.textDirection() == Qt::RightToLeft;
        const double baseline = top + block.layout()->lineAt(0).ascent();
        // The icon goes where the paragraph starts: at 16 from the left, or, for right to left in
        // a view 320 wide, at 320 - 16 - 11 = 293. Its bottom edge is one pixel below the rounded
        // baseline of the first line.
        drawIcon(painter,
                 QRectF(atRight ? width() - inset - iconSize : inset,
                        qRound(baseline) - iconSize + 1, iconSize, iconSize),
                 line.isTranscription ? Icon::TextSnippet : Icon::RecordVoiceOver,
                 lineColors(line.isTranscription, line.entry == _active, _highlight).icon,
                 iconSize);
    }
}

} // namespace orvel
