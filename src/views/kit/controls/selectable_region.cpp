#include "views/kit/controls/selectable_region.h"

#include "views/kit/controls/accessibility.h"
#include "views/kit/controls/read_only_text_accessibility.h"
#include "views/kit/controls/selection_menu.h"
#include "views/kit/theme/text_block.h"

#include <QAbstractTextDocumentLayout>
#include <QContextMenuEvent>
#include <QMimeData>
#include <QScrollBar>
#include <QTextBoundaryFinder>
#include <QTextCursor>
#include <QTextFrame>
#include <QtMath>

#include <algorithm>

namespace orvel {
namespace {

/// A few, for the layouts that try some widths before they settle.
constexpr std::size_t measuredWidthsKept = 4;

/// A copy of `source` that lays its text out alike. An empty document is copied by hand: the
/// toolkit's own copy of one whose only block is an empty list item, as the markdown "+" gives,
/// takes the block's list along without the list, and then reads the list that is not there.
std::unique_ptr<QTextDocument> measuringCopy(const QTextDocument& source) {
    std::unique_ptr<QTextDocument> copy;
    if (!source.isEmpty()) {
        copy.reset(source.clone());
    } else {
        copy = std::make_unique<QTextDocument>();
        copy->setDefaultFont(source.defaultFont());
        copy->setDefaultTextOption(source.defaultTextOption());
        copy->setIndentWidth(source.indentWidth());
        copy->rootFrame()->setFrameFormat(source.rootFrame()->frameFormat());
        const QTextBlock only = source.begin();
        QTextBlockFormat block = only.blockFormat();
        block.setObjectIndex(-1);
        QTextCursor cursor(copy.get());
        cursor.setBlockFormat(block);
        cursor.setBlockCharFormat(only.charFormat());
    }
    copy->setUndoRedoEnabled(false);
    // What draws the document's images also sizes them, as a formula shrunk to the width.
    if (auto* images = dynamic_cast<QObject*>(
            source.documentLayout()->handlerForObject(QTextFormat::ImageObject))) {
        copy->documentLayout()->registerHandler(QTextFormat::ImageObject, images);
    }
    return copy;
}

bool sameOption(const QTextOption& one, const QTextOption& other) {
    return one.alignment() == other.alignment() && one.textDirection() == other.textDirection() &&
           one.wrapMode() == other.wrapMode() && one.flags() == other.flags() &&
           one.tabStopDistance() == other.tabStopDistance() && one.tabs() == other.tabs() &&
           one.useDesignMetrics() == other.useDesignMetrics();
}

/// Whether `copy` still lays its text out as `source` does in what no change of the text tells of.
bool laysOutAlike(const QTextDocument& copy, const QTextDocument& source) {
    return copy.defaultFont() == source.defaultFont() &&
           sameOption(copy.defaultTextOption(), source.defaultTextOption()) &&
           copy.indentWidth() == source.indentWidth() &&
           copy.rootFrame()->frameFormat() == source.rootFrame()->frameFormat();
}

/// Gives `copy` the formats that `source` has in the paragraphs from `from` to `to`, when both hold
/// the same text there in plain paragraphs. False when they do not: the copy is then of no use.
bool takeFormats(QTextDocument& copy, const QTextDocument& source, int from, int to) {
    if (copy.characterCount() != source.characterCount() ||
        !source.rootFrame()->childFrames().isEmpty()) {
        return false;
    }
    // As one change: after each, the copy moves all the paragraphs below it.
    QTextCursor edit(&copy);
    edit.beginEditBlock();
    bool alike = true;
    for (QTextBlock block = source.findBlock(from);
         alike && block.isValid() && block.position() <= to; block = block.next()) {
        const QTextBlock twin = copy.findBlock(block.position());
        alike = twin.position() == block.position() && twin.text() == block.text() &&
                !block.textList() && !twin.textList();
        if (!alike) {
            break;
        }
        QTextCursor cursor(twin);
        cursor.setBlockFormat(block.blockFormat());
        cursor.setBlockCharFormat(block.charFormat());
        for (auto each = block.begin(); !each.atEnd(); ++each) {
            const QTextFragment fragment = each.fragment();
            cursor.setPosition(fragment.position());
            cursor.setPosition(fragment.position() + fragment.length(), QTextCursor::KeepAnchor);
            cursor.setCharFormat(fragment.charFormat());
        }
    }
    edit.endEditBlock();
    return alike;
}

/// A reader reads the region's document as it is laid out, and selects with its cursor.
class SelectableTextAccessibility final : public ReadOnlyTextAccessibility {
public:
    explicit SelectableTextAccessibility(OrvelSelectableRegion* region)
        : ReadOnlyTextAccessibility(region) {}

    void selection(int index, int* start, int* end) const override {
        const QTextCursor cursor = region().textCursor();
        const bool selected = index == 0 && cursor.hasSelection();
        *start = selected ? cursor.selectionStart() : 0;
        *end = selected ? cursor.selectionEnd() : 0;
    }
    [[nodiscard]] int selectionCount() const override {
        return region().textCursor().hasSelection() ? 1 : 0;
    }
    void removeSelection(int index) override {
        if (index == 0) {
            setCursorPosition(cursorPosition());
        }
    }
    void setSelection(int index, int start, int end) override {
        if (index != 0) {
            return;
        }
        QTextCursor cursor = region().textCursor();
        cursor.setPosition(clamped(start));
        cursor.setPosition(clamped(end), QTextCursor::KeepAnchor);
        region().setTextCursor(cursor);
    }

    [[nodiscard]] int cursorPosition() const override { return region().textCursor().position(); }
    void setCursorPosition(int position) override {
        QTextCursor cursor = region().textCursor();
        cursor.setPosition(clamped(position));
        region().setTextCursor(cursor);
    }

protected:
    [[nodiscard]] QString wholeText() const override { return region().toPlainText(); }

    [[nodiscard]] Paragraph paragraphAt(int offset) const override {
        const QTextBlock block = region().document()->findBlock(offset);
        return {.layout = block.layout(),
                .start = block.position(),
                .length = block.length(),
                .origin = -scrolled()};
    }

    [[nodiscard]] int offsetAt(QPoint point) const override {
        return region().document()->documentLayout()->hitTest(point + scrolled(), Qt::FuzzyHit);
    }

    [[nodiscard]] QWidget& surface() const override { return *region().viewport(); }

private:
    [[nodiscard]] OrvelSelectableRegion& region() const {
        return *static_cast<OrvelSelectableRegion*>(widget());
    }

    [[nodiscard]] QPointF scrolled() const {
        return {double(region().horizontalScrollBar()->value()),
                double(region().verticalScrollBar()->value())};
    }
};

} // namespace

OrvelSelectableRegion::OrvelSelectableRegion(const Options& options)
    : _capsCopies(options.capsCopies), _style(options.style) {
    useKitAccessibility();
    setReadOnly(true);
    setFocusPolicy(Qt::ClickFocus);
    // Nobody undoes the looks that a subclass gives a text that cannot be edited, and their history
    // would grow for as long as the text is shown.
    setUndoRedoEnabled(false);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    viewport()->setAutoFillBackground(false);
    viewport()->setCursor(Qt::IBeamCursor);
    QPalette palette;
    palette.setColor(QPalette::Text, options.style.color);
    setPalette(palette);
    setFont(_style.font());
    document()->setDocumentMargin(0);
    if (options.direction) {
        QTextOption option = document()->defaultTextOption();
        option.setTextDirection(*options.direction);
        document()->setDefaultTextOption(option);
    }
    setText(options.text);
}

void OrvelSelectableRegion::setTextDirection(Qt::LayoutDirection direction) {
    QTextOption option = document()->defaultTextOption();
    if (option.textDirection() != direction) {
        option.setTextDirection(direction);
        document()->setDefaultTextOption(option);
        remeasure();
    }
}

void OrvelSelectableRegion::setText(const QString& text) {
    if (!_followed || text != toPlainText()) {
        // Followed before the text is laid out, which a word of a pasted blob would hold.
        followDocument();
        setPlainText(text);
        remeasure();
    }
}

void OrvelSelectableRegion::remeasure() {
    _gauges.clear();
    followDocument();
    updateGeometry();
}

void OrvelSelectableRegion::followDocument() {
    if (_followed != document()) {
        disconnect(_following);
        _followed = document();
        _following = connect(document(), &QTextDocument::contentsChange, this,
                             &OrvelSelectableRegion::follow);
        _wrapModes.emplace(*document());
        setWordWrapMode(_wrapModes->mode());
    }
}

void OrvelSelectableRegion::follow(int from, int removed, int added) {
    setWordWrapMode(_wrapModes->afterChange(from, added));
    // A new look keeps the text, and the copies take it; new text is copied again when measured.
    std::erase_if(_gauges, [&](const auto& gauge) {
        return removed != added || !takeFormats(*gauge, *document(), from, from + added);
    });
    updateGeometry();
}

const QTextDocument& OrvelSelectableRegion::measured(int width) const {
    if (_followed != document()) {
        const_cast<OrvelSelectableRegion*>(this)->remeasure();
    }
    std::erase_if(_gauges,
                  [this](const auto& gauge) { return !laysOutAlike(*gauge, *document()); });
    const auto known = std::ranges::find_if(
        _gauges, [width](const auto& gauge) { return gauge->textWidth() == width; });
    if (known != _gauges.end()) {
        std::ranges::rotate(known, known + 1, _gauges.end());
    } else if (_gauges.size() == measuredWidthsKept) {
        // The oldest copy is laid out again rather than copied afresh.
        std::ranges::rotate(_gauges, _gauges.begin() + 1);
        _gauges.back()->setTextWidth(width);
    } else {
        _gauges.push_back(measuringCopy(*document()));
        _gauges.back()->setTextWidth(width);
    }
    return *_gauges.back();
}

QSize OrvelSelectableRegion::sizeHint() const {
    const QTextDocument& unwrapped = measured(-1);
    return {qCeil(unwrapped.idealWidth()) + 2, qCeil(unwrapped.size().height())};
}

int OrvelSelectableRegion::heightForWidth(int width) const {
    return qCeil(measured(width).size().height());
}

QMimeData* OrvelSelectableRegion::createMimeDataFromSelection() const {
    QString text = textCursor().selectedText().replace(QChar::ParagraphSeparator, u'\n');
    text.replace(QChar::LineSeparator, u'\n');
    if (_capsCopies && text.size() > copyCap) {
        QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, text);
        graphemes.setPosition(copyCap);
        text.truncate(graphemes.isAtBoundary() ? copyCap : graphemes.toPreviousBoundary());
    }
    auto* data = new QMimeData;
    data->setText(text);
    return data;
}

void OrvelSelectableRegion::contextMenuEvent(QContextMenuEvent* event) {
    showSelectionMenu(*this, event->pos(),
                      {.copy = [this] { copy(); },
                       .hasSelection = textCursor().hasSelection(),
                       .selectAll = [this] { selectAll(); }});
}

QString asOneParagraph(QString text) {
    text.remove(u'\r');
    // What the document takes for the end of a paragraph or the edge of a frame.
    for (const QChar blockBreak : {u'\n', u'\u2029', u'\uFDD0', u'\uFDD1'}) {
        text.replace(blockBreak, QChar::LineSeparator);
    }
    return text;
}

QAccessibleInterface* selectableTextAccessibility(OrvelSelectableRegion* region) {
    return new SelectableTextAccessibility(region);
}

void OrvelSelectableRegion::wheelEvent(QWheelEvent* event) {
    event->ignore();
}

void OrvelSelectableRegion::hideEvent(QHideEvent* event) {
    _gauges.clear();
    QTextEdit::hideEvent(event);
}

bool OrvelSelectableRegion::event(QEvent* event) {
    if (event->type() == QEvent::ApplicationFontChange) {
        setFont(_style.font());
        remeasure();
    }
    return QTextEdit::event(event);
}

} // namespace orvel
