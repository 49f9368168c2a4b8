#include "views/kit/controls/selectable_region.h"

#include "views/kit/controls/accessibility.h"
#include "views/kit/overlays/action_sheet.h"
#include "views/kit/overlays/layer_stack.h"

#include <QAbstractTextDocumentLayout>
#include <QAccessibleWidget>
#include <QContextMenuEvent>
#include <QMimeData>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextBoundaryFinder>
#include <QTextCursor>
#include <QTextFrame>
#include <QtMath>

namespace orvel {
namespace {

/// A copy of `source` that lays its text out alike. An empty document is copied by hand: the
/// toolkit's own copy of one whose only block is an empty list item, as the markdown "+" gives,
/// takes the block's list along without the list, and then reads the list that is not there.
QTextDocument* measuringCopy(const QTextDocument& source, QObject* parent) {
    if (!source.isEmpty()) {
        return source.clone(parent);
    }
    auto* copy = new QTextDocument(parent);
    copy->setDefaultFont(source.defaultFont());
    copy->setDefaultTextOption(source.defaultTextOption());
    copy->setIndentWidth(source.indentWidth());
    copy->rootFrame()->setFrameFormat(source.rootFrame()->frameFormat());
    const QTextBlock only = source.begin();
    QTextBlockFormat block = only.blockFormat();
    block.setObjectIndex(-1);
    QTextCursor cursor(copy);
    cursor.setBlockFormat(block);
    cursor.setBlockCharFormat(only.charFormat());
    return copy;
}

/// Text that can be selected is read, not written: a reader must not offer it as a field to type
/// in, nor meet it without a name. It reads the text by character, word, sentence and line as it
/// is laid out, and may select in it, but never changes it.
class SelectableTextAccessibility final : public QAccessibleWidget,
                                          public QAccessibleTextInterface {
public:
    explicit SelectableTextAccessibility(OrvelSelectableRegion* region)
        : QAccessibleWidget(region, QAccessible::StaticText) {}

    [[nodiscard]] void* interface_cast(QAccessible::InterfaceType type) override {
        return type == QAccessible::TextInterface ? static_cast<QAccessibleTextInterface*>(this)
                                                  : QAccessibleWidget::interface_cast(type);
    }

    [[nodiscard]] QString text(QAccessible::Text kind) const override {
        if (kind == QAccessible::Name) {
            const QString name = widget()->accessibleName();
            return name.isEmpty() ? region().toPlainText() : name;
        }
        return QAccessibleWidget::text(kind);
    }

    [[nodiscard]] QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        state.readOnly = true;
        state.selectableText = true;
        return state;
    }

    // The viewport and the hidden scroll bars are how the text is drawn, not parts of it.
    [[nodiscard]] int childCount() const override { return 0; }
    [[nodiscard]] QAccessibleInterface* child(int) const override { return nullptr; }
    [[nodiscard]] int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    [[nodiscard]] QAccessibleInterface* childAt(int, int) const override { return nullptr; }

    void selection(int index, int* start, int* end) const override {
        const QTextCursor cursor = region().textCursor();
        const bool selected = index == 0 && cursor.hasSelection();
        *start = selected ? cursor.selectionStart() : 0;
        *end = selected ? cursor.selectionEnd() : 0;
    }
    [[nodiscard]] int selectionCount() const override {
        return region().textCursor().hasSelection() ? 1 : 0;
    }
    // There is one selection at most, as the pointer makes it.
    void addSelection(int start, int end) override { setSelection(0, start, end); }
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

    [[nodiscard]] QString text(int start, int end) const override {
        return region().toPlainText().mid(start, end - start);
    }
    [[nodiscard]] int characterCount() const override {
        return static_cast<int>(region().toPlainText().size());
    }

    // The base finds characters, words and sentences in the text; lines are where the layout
    // broke it.
    [[nodiscard]] QString textAtOffset(int offset, QAccessible::TextBoundaryType boundary,
                                       int* start, int* end) const override {
        if (boundary != QAccessible::LineBoundary) {
            return QAccessibleTextInterface::textAtOffset(offset, boundary, start, end);
        }
        std::tie(*start, *end) = lineAt(offset);
        return text(*start, *end);
    }
    [[nodiscard]] QString textBeforeOffset(int offset, QAccessible::TextBoundaryType boundary,
                                           int* start, int* end) const override {
        if (boundary != QAccessible::LineBoundary) {
            return QAccessibleTextInterface::textBeforeOffset(offset, boundary, start, end);
        }
        const int lineStart = lineAt(offset).first;
        return lineStart > 0 ? textAtOffset(lineStart - 1, boundary, start, end)
                             : noText(start, end);
    }
    [[nodiscard]] QString textAfterOffset(int offset, QAccessible::TextBoundaryType boundary,
                                          int* start, int* end) const override {
        if (boundary != QAccessible::LineBoundary) {
            return QAccessibleTextInterface::textAfterOffset(offset, boundary, start, end);
        }
        const int lineEnd = lineAt(offset).second;
        return lineEnd < characterCount() ? textAtOffset(lineEnd, boundary, start, end)
                                          : noText(start, end);
    }

    [[nodiscard]] QRect characterRect(int offset) const override {
        const QTextBlock block = region().document()->findBlock(clamped(offset));
        const int inBlock = clamped(offset) - block.position();
        const QTextLine line = block.layout()->lineForTextPosition(inBlock);
        if (!line.isValid()) {
            return {};
        }
        // Right to left, the next character stands to the left.
        const double from = line.cursorToX(inBlock);
        const double to = line.cursorToX(inBlock + 1);
        const QPointF origin = block.layout()->position() - scrolled();
        const QRectF place(origin.x() + std::min(from, to), origin.y() + line.y(),
                           std::abs(to - from), line.height());
        const QRect shown = place.toAlignedRect();
        return {region().viewport()->mapToGlobal(shown.topLeft()), shown.size()};
    }
    [[nodiscard]] int offsetAtPoint(const QPoint& point) const override {
        const QPoint inside = region().viewport()->mapFromGlobal(point);
        if (!region().viewport()->rect().contains(inside)) {
            return -1;
        }
        return region().document()->documentLayout()->hitTest(inside + scrolled(), Qt::FuzzyHit);
    }

    void scrollToSubstring(int start, int end) override {
        // The region is as tall as its text; what scrolls is a column around it.
        const QRect from = characterRect(start);
        const QRect to = characterRect(std::max(start, end - 1));
        for (QWidget* part = region().parentWidget(); part; part = part->parentWidget()) {
            auto* area = qobject_cast<QScrollArea*>(part);
            if (area && area->widget()) {
                const QPoint centre = area->widget()->mapFromGlobal(from.united(to).center());
                area->ensureVisible(centre.x(), centre.y(), 0, from.united(to).height() / 2);
            }
        }
    }

    // The text has one look throughout as far as a reader is told.
    [[nodiscard]] QString attributes(int offset, int* start, int* end) const override {
        *start = *end = offset;
        return {};
    }

private:
    [[nodiscard]] OrvelSelectableRegion& region() const {
        return *static_cast<OrvelSelectableRegion*>(widget());
    }

    [[nodiscard]] int clamped(int offset) const { return std::clamp(offset, 0, characterCount()); }

    [[nodiscard]] QPointF scrolled() const {
        return {double(region().horizontalScrollBar()->value()),
                double(region().verticalScrollBar()->value())};
    }

    /// Where the laid-out line that holds `offset` starts and ends; a paragraph's last line takes
    /// its line break along, so that the lines read one after the other make the whole text.
    [[nodiscard]] std::pair<int, int> lineAt(int offset) const {
        const QTextBlock block = region().document()->findBlock(clamped(offset));
        const QTextLine line =
            block.layout()->lineForTextPosition(clamped(offset) - block.position());
        const int blockEnd = block.position() + block.length();
        if (!line.isValid()) {
            return {block.position(), std::min(blockEnd, characterCount())};
        }
        const int start = block.position() + line.textStart();
        const bool isLast = line.lineNumber() == block.layout()->lineCount() - 1;
        return {start, isLast ? std::min(blockEnd, characterCount()) : start + line.textLength()};
    }

    static QString noText(int* start, int* end) {
        *start = *end = -1;
        return {};
    }
};

} // namespace

OrvelSelectableRegion::OrvelSelectableRegion(const Options& options)
    : _capsCopies(options.capsCopies) {
    useKitAccessibility();
    setReadOnly(true);
    setFocusPolicy(Qt::ClickFocus);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    viewport()->setAutoFillBackground(false);
    viewport()->setCursor(Qt::IBeamCursor);
    QPalette palette;
    palette.setColor(QPalette::Text, options.style.color);
    setPalette(palette);
    setFont(options.style.font());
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
    if (!_gauge || text != toPlainText()) {
        setPlainText(text);
        remeasure();
    }
}

void OrvelSelectableRegion::remeasure() {
    delete std::exchange(_gauge, measuringCopy(*document(), this));
    _gauge->setDocumentMargin(0);
    updateGeometry();
}

QSize OrvelSelectableRegion::sizeHint() const {
    _gauge->setTextWidth(-1);
    return {qCeil(_gauge->idealWidth()) + 2, qCeil(_gauge->size().height())};
}

int OrvelSelectableRegion::heightForWidth(int width) const {
    if (_gauge->textWidth() != width) {
        _gauge->setTextWidth(width);
    }
    return qCeil(_gauge->size().height());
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
    const auto ui = uiAround(*this);
    if (!ui) {
        return;
    }
    // The menu is named after the text it was opened on, as a reader calls that text.
    LayerStack::actFor(*this, [&] {
        showMenu(*ui, this,
                 {{.icon = Icon::ContentCopy,
                   .label = ui->l10n().copyButton(),
                   .action = [this] { copy(); },
                   .enabled = textCursor().hasSelection()},
                  {.icon = Icon::SelectAll,
                   .label = ui->l10n().selectAll(),
                   .action = [this] { selectAll(); }}},
                 event->pos());
    });
}

QAccessibleInterface* selectableTextAccessibility(OrvelSelectableRegion* region) {
    return new SelectableTextAccessibility(region);
}

void OrvelSelectableRegion::wheelEvent(QWheelEvent* event) {
    event->ignore();
}

} // namespace orvel
