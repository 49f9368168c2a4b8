#include "views/kit/controls/selectable_region.h"

#include "views/kit/controls/accessibility.h"
#include "views/kit/controls/read_only_text_accessibility.h"
#include "views/kit/overlays/action_sheet.h"
#include "views/kit/overlays/layer_stack.h"

#include <QAbstractTextDocumentLayout>
#include <QContextMenuEvent>
#include <QMimeData>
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
