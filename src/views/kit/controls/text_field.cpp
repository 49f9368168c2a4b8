#include "views/kit/controls/text_field.h"

#include "l10n/display_text.h"
#include "utils/text.h"
#include "views/kit/controls/accessibility.h"
#include "views/kit/controls/field_line.h"
#include "views/kit/controls/icon_view.h"
#include "views/kit/controls/label.h"
#include "views/kit/layout/thin_scroll_bar.h"
#include "views/kit/overlays/action_sheet.h"
#include "views/kit/overlays/layer_stack.h"
#include "views/kit/theme/text_block.h"

#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QPainter>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QStyle>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextLayout>
#include <QtMath>

namespace orvel {

namespace {

constexpr int labelOverhang = 8;
constexpr int sidePadding = 14;
constexpr int naturalWidth = 240;
/// The limits of a field that sets none of its own, in UTF-16 units, far beyond what anyone types
/// into a name, a search or an answer. An editor lays a changed paragraph out again at every key:
/// ten megabytes pasted into a line held the window for seconds at each key after.
constexpr int longestLineText = 10'000;
constexpr int longestAreaText = 256 * 1024;

/// A box that draws nothing leaves nothing to keep the text away from: it lines up with what
/// stands above and below it.
bool isBare(const std::optional<Decoration>& box) {
    return box && !box->color.isValid() && !box->border.isValid() && !box->accent.isValid();
}

/// A line's limit cuts what comes in by units, and may keep the first half of a letter of two,
/// which would be drawn as a box and stored as none. `before` is the line's text before this
/// change.
void dropHalfLetterBeforeCaret(QLineEdit& line, const QString& before) {
    const QString text = line.text();
    const int caret = line.cursorPosition();
    if (caret == 0 || !text[caret - 1].isHighSurrogate() ||
        (caret < text.size() && text[caret].isLowSurrogate())) {
        return;
    }
    const QSignalBlocker onlyOnce(line);
    if (!line.isRedoAvailable()) {
        // Taken back from the caret, it is a step of its own in the line's history.
        line.backspace();
    } else if (QString(text).remove(caret - 1, 1) == before) {
        // An undo stepped back from the whole text into the cut half: it goes on past the insert.
        line.undo();
    } else {
        line.redo();
    }
}

/// The editor of a field with several lines.
class TextArea final : public QTextEdit {
public:
    /// In UTF-16 units; 0 is no limit.
    TextArea(int maxLength, bool breaksAnywhere) : _maxLength(maxLength), _wrapModes(*document()) {
        setWordWrapMode(breaksAnywhere ? QTextOption::WrapAnywhere : wordWrapMode());
        connect(document(), &QTextDocument::contentsChange, this,
                [this, breaksAnywhere](int at, int removed, int added) {
                    _lengthBefore = length() - added + removed;
                    // Before the change is laid out, which a word of a pasted blob would hold.
                    setWordWrapMode(breaksAnywhere ? QTextOption::WrapAnywhere
                                                   : _wrapModes.afterChange(at, added));
                });
    }

    /// In UTF-16 units.
    [[nodiscard]] qsizetype length() const { return document()->characterCount() - 1; }
    /// How long the text may grow: to the limit, and a text that was already longer, as one stored
    /// before there was a limit, not past the length it had before the last change.
    [[nodiscard]] qsizetype longestAfterChange() const {
        return std::max<qsizetype>(_maxLength, _lengthBefore);
    }

    /// Room round the text, outside the part that scrolls: a margin of the document itself would
    /// scroll with it and show a slice of the line above.
    void setPadding(int padding) {
        _padding = padding;
        applyMargins();
    }
    [[nodiscard]] int padding() const { return _padding; }
    /// While the text scrolls, its bar stands over the trailing edge: the lines end before it.
    void setRoomForBar(bool room) {
        if (room != _roomForBar) {
            _roomForBar = room;
            applyMargins();
        }
    }

protected:
    void insertFromMimeData(const QMimeData* source) override {
        // Qt 6.4 reads the first format even when there is none, as on an empty clipboard.
        if (!source || source->formats().isEmpty()) {
            return;
        }
        const QTextCursor cursor = textCursor();
        const qsizetype kept = length() - (cursor.selectionEnd() - cursor.selectionStart());
        // A text already longer than the limit takes a paste that leaves it no longer.
        const qsizetype longest = std::max<qsizetype>(_maxLength, length());
        const qsizetype room = _maxLength > 0 ? std::max<qsizetype>(longest - kept, 0) : -1;
        if (room < 0 || !source->hasText() || source->text().size() <= room) {
            QTextEdit::insertFromMimeData(source);
            return;
        }
        // Cut before it is laid out: a long paste would hold the window only to be cut after.
        QMimeData cut;
        cut.setText(truncateText(source->text(), room));
        QTextEdit::insertFromMimeData(&cut);
    }

    void changeEvent(QEvent* event) override {
        QTextEdit::changeEvent(event);
        if (event->type() == QEvent::LayoutDirectionChange) {
            applyMargins();
        }
    }

private:
    /// The margins are not mirrored with the editor, so the room goes on the trailing side here.
    void applyMargins() {
        const int room = _roomForBar ? ThinScrollBar::barWidth : 0;
        const bool mirrored = isRightToLeft();
        setViewportMargins(_padding + (mirrored ? room : 0), _padding,
                           _padding + (mirrored ? 0 : room), _padding);
    }

    int _maxLength;
    WrapModeFollower _wrapModes;
    qsizetype _lengthBefore = 0;
    int _padding = 0;
    bool _roomForBar = false;
};

template <typename Editor>
void showEditMenu(Editor* editor, QPoint position, bool mayCopy) {
    const auto ui = uiAround(*editor);
    if (!ui) {
        return;
    }
    const bool editable = !editor->isReadOnly();
    const AppLocalizations& l10n = ui->l10n();
    // Named after the field, as a reader calls it, never after what is typed in it.
    LayerStack::actFor(*editor, [&] {
        showMenu(*ui, editor,
                 {{.icon = Icon::ContentCut,
                   .label = l10n.cutButton(),
                   .action = [editor] { editor->cut(); },
                   .enabled = mayCopy && editable},
                  {.icon = Icon::ContentCopy,
                   .label = l10n.copyButton(),
                   .action = [editor] { editor->copy(); },
                   .enabled = mayCopy},
                  {.icon = Icon::ContentPaste,
                   .label = l10n.pasteButton(),
                   .action = [editor] { editor->paste(); },
                   .enabled = editable && !QGuiApplication::clipboard()->text().isEmpty()},
                  {.icon = Icon::SelectAll,
                   .label = l10n.selectAll(),
                   .action = [editor] { editor->selectAll(); }}},
                 position);
    });
}

/// The interface language that a field in `widget`'s window speaks; empty outside such a window.
QString languageAround(const QWidget& widget) {
    const auto ui = uiAround(widget);
    return ui ? ui->localization.language() : QString();
}

} // namespace

TextField::TextField(Options options)
    : _options(std::move(options)), _hasOwnLimit(_options.maxLength > 0) {
    if (!_hasOwnLimit) {
        _options.maxLength =
            _options.maxLines == 1 && _options.minLines == 1 ? longestLineText : longestAreaText;
    }
    createEditor();
    _icon = new IconView(
        {.icon = _options.icon, .size = _options.iconSize, .color = _options.iconColor});
    _frameRow = row({.spacing = 0}, {padded({0, 0, 8, 0}, _icon), expanded(_editor)});
    if (_options.clearable) {
        _clear = new SearchClearButton([this] {
            // The button goes with the text. The keyboard that pressed it stays in the field to
            // type anew, rather than passing to whatever follows, as a sheet's close button.
            if (isAncestorOf(QApplication::focusWidget())) {
                _editor->setFocus(Qt::OtherFocusReason);
            }
            setText({});
            emit edited({});
        });
        _frameRow->add(_clear);
    }
    _frame = boxed(_frameRow);
    _frame->setMinimumHeight(_options.dense || _options.rounded ? 48 : 56);
    _frame->setCursor(Qt::IBeamCursor);
    _note = label({}, type::bodySmall, 3);
    _arrivedError = label({}, type::bodySmall, 3);
    _arrivedError->setColor(colors::error);
    _arrivedError->hide();
    setLayout(column({_frame, padded({16, 4, 16, 0}, column({_note, _arrivedError}))}));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    setAttribute(Qt::WA_Hover);
    setFocusPolicy(Qt::ClickFocus);
    setFocusProxy(_editor);

    setText(_options.text);
    setReadOnly(_options.readOnly);
    setObscured(_options.obscured);
    updateLook();
    if (_options.onChanged) {
        connect(this, &TextField::edited, this, _options.onChanged);
    }
}

TextField::~TextField() {
    // The editor loses the focus as it goes, when this is no longer a whole field.
    _editor->removeEventFilter(this);
    _editor->disconnect(this);
}

void TextField::createEditor() {
    if (_options.maxLines == 1 && _options.minLines == 1) {
        _editor = _line = new FieldLine(_options.style);
        _line->setFrame(false);
        if (_options.centered) {
            _line->setAlignment(Qt::AlignCenter);
        }
        _line->setMaxLength(_options.maxLength);
        connect(_line, &QLineEdit::textChanged, this, &TextField::handleTextChange);
    } else {
        auto* area = new TextArea(_options.maxLength, _options.breaksAnywhere);
        _editor = _area = area;
        _area->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        _area->setAcceptRichText(false);
        _area->setTabChangesFocus(true);
        _area->document()->setDocumentMargin(0);
        area->setPadding(isBare(_options.box) ? 0 : 2);
        new ThinScrollBar(*_area);
        connect(_area, &QTextEdit::textChanged, this, &TextField::handleTextChange);
        connect(_area->verticalScrollBar(), &QScrollBar::rangeChanged, this, &TextField::fitLines,
                Qt::QueuedConnection);
        connect(_area, &QTextEdit::cursorPositionChanged, this, &TextField::showWholeLines,
                Qt::QueuedConnection);
    }
    QPalette palette;
    palette.setColor(QPalette::Base, colors::transparent);
    palette.setColor(QPalette::Text, _options.style.color);
    palette.setColor(QPalette::Disabled, QPalette::Text, colors::disabledContent);
    palette.setColor(QPalette::PlaceholderText, _options.hintColor);
    _editor->setPalette(palette);
    _editor->setFont(_options.style.font());
    _editor->setMinimumWidth(24);
    _editor->installEventFilter(this);
    _editor->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(_editor, &QWidget::customContextMenuRequested, this, [this](QPoint position) {
        const bool mayCopy = selection().start != selection().end && !_options.obscured;
        _line ? showEditMenu(_line, position, mayCopy) : showEditMenu(_area, position, mayCopy);
    });
}

QString TextField::text() const {
    return _line ? _line->text() : _area->toPlainText();
}

void TextField::setText(const QString& text) {
    if (text == this->text()) {
        return;
    }
    const QScopedValueRollback setting(_settingText, true);
    if (_line) {
        // A text given to a field that sets no limit of its own, as a name stored before there
        // was one, is kept whole. The line would cut a longer text by units, perhaps inside a
        // letter, and cuts what it holds when its limit is lowered under it.
        const int limit =
            _hasOwnLimit ? _options.maxLength : std::max(_options.maxLength, int(text.size()));
        _line->setMaxLength(std::max(limit, _line->maxLength()));
        _line->setText(truncateText(text, limit));
        _line->setMaxLength(limit);
    } else {
        _area->setPlainText(text);
        _area->moveCursor(QTextCursor::End);
    }
}

void TextField::selectAll() {
    _line ? _line->selectAll() : _area->selectAll();
}

TextField::Selection TextField::selection() const {
    if (_area) {
        return {_area->textCursor().selectionStart(), _area->textCursor().selectionEnd()};
    }
    return _line->hasSelectedText() ? Selection{_line->selectionStart(), _line->selectionEnd()}
                                    : Selection{_line->cursorPosition(), _line->cursorPosition()};
}

void TextField::setSelection(Selection selection) {
    const int length = static_cast<int>(text().size());
    const int start = std::clamp(selection.start, 0, length);
    const int end = std::clamp(selection.end, start, length);
    if (_line) {
        _line->setSelection(start, end - start);
        return;
    }
    QTextCursor cursor = _area->textCursor();
    cursor.setPosition(start);
    cursor.setPosition(end, QTextCursor::KeepAnchor);
    _area->setTextCursor(cursor);
}

void TextField::setLabel(const QString& label) {
    _options.label = label;
    updateLook();
}

void TextField::setHint(const QString& hint) {
    _options.hint = hint;
    updateLook();
}

void TextField::setName(const QString& name) {
    _options.name = name;
    updateLook();
}

void TextField::setHelper(const QString& helper) {
    _options.helper = helper;
    updateLook();
}

void TextField::setError(const QString& error) {
    if (error == _error) {
        return;
    }
    // The same error told again in another language is no new one: it keeps its line and is not
    // spoken again.
    const QString language = languageAround(*this);
    const bool retold = !_error.isEmpty() && !error.isEmpty() && language != _errorLanguage;
    _error = error;
    _errorLanguage = language;
    // A reader in the field hears an error in its description as it comes, while typing too; one
    // that a press elsewhere or Enter brings shows in a line of its own, an alert spoken where the
    // reader is as it shows.
    if (!retold) {
        _errorArrived = !error.isEmpty() && (!_editor->hasFocus() || _submitted);
    }
    if (_errorArrived) {
        makeAlert(*_arrivedError, error);
    }
    updateLook();
    if (_errorArrived && !retold && _arrivedError->isVisible()) {
        announceAlert(*_arrivedError);
    }
}

void TextField::setIcon(Icon icon) {
    _icon->setIcon(icon);
    updateLook();
}

void TextField::setReadOnly(bool readOnly) {
    _line ? _line->setReadOnly(readOnly) : _area->setReadOnly(readOnly);
}

void TextField::setObscured(bool obscured) {
    _options.obscured = obscured;
    if (_line) {
        _line->setEchoMode(obscured ? QLineEdit::Password : QLineEdit::Normal);
    }
}

void TextField::setTextDirection(Qt::LayoutDirection direction) {
    _editor->setLayoutDirection(direction);
}

void TextField::addTrailing(QWidget* button) {
    _frameRow->add(button);
    updateLook();
}

QSize TextField::sizeHint() const {
    return {naturalWidth, heightForWidth(naturalWidth)};
}

void TextField::handleTextChange() {
    // The text is copied out once a change: a copy of a long text for each question asked of it
    // would make every key cost as many times what the text costs.
    // Only what came in goes: a text that was already longer stays whole, and can only shrink.
    const auto* area = static_cast<TextArea*>(_area);
    const qsizetype excess = area ? area->length() - area->longestAfterChange() : 0;
    if (_line) {
        if (!_settingText) {
            dropHalfLetterBeforeCaret(*_line, _lineText);
        }
        _lineText = _line->text();
    }
    if (excess > 0 && !_settingText) {
        // What came in last before the caret goes, in one step and never half a character: a
        // long text that an input method hands over at once must not be laid out again for
        // each character cut.
        const QSignalBlocker onlyOnce(_area);
        QTextCursor cursor = _area->textCursor();
        const QTextDocument& document = *_area->document();
        int start = std::max(cursor.position() - static_cast<int>(excess), 0);
        if (start > 0 && document.characterAt(start).isLowSurrogate() &&
            document.characterAt(start - 1).isHighSurrogate()) {
            --start;
        }
        cursor.setPosition(cursor.position());
        cursor.setPosition(start, QTextCursor::KeepAnchor);
        // One step with the input it cuts (an undo has none), or undoing it cuts the writer's text.
        document.availableRedoSteps() > 0 ? cursor.beginEditBlock()
                                          : cursor.joinPreviousEditBlock();
        cursor.removeSelectedText();
        cursor.endEditBlock();
    }
    updateLook();
    const bool byUser = !_settingText;
    if (byUser) {
        _submitted = false;
    }
    const QString current = text();
    emit textChanged(current);
    if (byUser) {
        emit edited(current);
    }
}

void TextField::updateLook() {
    const bool hasText = _line ? !_line->text().isEmpty() : !_area->document()->isEmpty();
    const bool labelIsUp = hasText || _editor->hasFocus() || _options.label.isEmpty();
    _labelRise.animateTo(labelIsUp ? 1 : 0, motion::quick);
    const QString hint = labelIsUp ? _options.hint : QString();
    if (_line) {
        static_cast<FieldLine*>(_line)->setHint(hint);
    } else {
        // The editor of several lines draws its hint in the window's direction, whatever the
        // hint's own: set apart, a Latin hint in a mirrored window keeps its dots at its end.
        _area->setPlaceholderText(hint.isEmpty() ? hint : isolated(hint));
    }
    const QString name = !_options.label.isEmpty()  ? _options.label
                         : !_options.name.isEmpty() ? _options.name
                                                    : _options.hint;
    // The look follows every key typed: the reader on the field hears only what changes.
    setAccessibleNameIfChanged(*_editor, name);
    // The error line is drawn apart from the editor, where a reader on the field never meets it.
    QStringList description;
    if (!_error.isEmpty()) {
        description.append(_error);
    }
    if (name != _options.hint && !_options.hint.isEmpty()) {
        description.append(_options.hint);
    }
    setAccessibleDescriptionIfChanged(*_editor, description.join(u'\n'));

    _icon->setVisible(_icon->icon() != Icon::None);
    if (_clear) {
        _clear->setVisible(hasText);
    }
    _note->setColor(_error.isEmpty() ? colors::onSurfaceVariant : colors::error);
    _note->setTextOrHide(_errorArrived ? QString() : _error.isEmpty() ? _options.helper : _error);
    _arrivedError->setTextOrHide(_errorArrived ? _error : QString());
    static_cast<FlexLayout*>(layout())->setOptions(
        {.padding = {0, _options.label.isEmpty() ? 0 : labelOverhang, 0, 0}});
    const int side = isBare(_options.box) ? 0 : sidePadding;
    _frameRow->setOptions({.padding = {side, 0, _frameRow->count() > 2 ? 4 : side, 0}});
    fitLines();
    update();
}

void TextField::fitLines() {
    if (!_area) {
        return;
    }
    const int line = qCeil(QFontMetricsF(_area->font()).height());
    const int margins = 2 * static_cast<const TextArea*>(_area)->padding();
    const int least = _options.minLines * line + margins;
    const int most = _options.maxLines > 0 ? std::max(least, _options.maxLines * line + margins)
                                           : QWIDGETSIZE_MAX;
    int content = qCeil(_area->document()->size().height()) + margins;
    if (_area->document()->isEmpty() && !_area->placeholderText().isEmpty()) {
        // An empty field is as tall as its hint, which is otherwise cut off after one line.
        QTextDocument hint;
        hint.setDefaultFont(_area->font());
        hint.setDocumentMargin(0);
        hint.setPlainText(_area->placeholderText());
        hint.setTextWidth(_area->viewport()->width());
        content = std::max(content, qCeil(hint.size().height()) + margins);
    }
    const int height = std::clamp(content, least, most);
    // Narrower lines only make the text taller, so a text that scrolls keeps scrolling with the
    // room and one that fits keeps fitting without it.
    static_cast<TextArea*>(_area)->setRoomForBar(content > most);
    _area->setFixedHeight(height);
    _frame->setMinimumHeight(height - line - margins +
                             (_options.dense || _options.rounded ? 48 : 56));
    QMetaObject::invokeMethod(this, &TextField::showWholeLines, Qt::QueuedConnection);
}

void TextField::showWholeLines() {
    // The editor scrolls just far enough to show the caret, which leaves a slice of the line
    // above it at the top: the field is as tall as whole lines, so that slice reads as a line cut
    // in half. Moving to the nearest line's edge on the caret's side keeps the caret in view.
    QScrollBar* bar = _area->verticalScrollBar();
    if (bar->maximum() == 0 || bar->isSliderDown()) {
        return;
    }
    const QTextCursor topmost = _area->cursorForPosition({0, 0});
    const QTextBlock block = topmost.block();
    const QTextLayout* layout = block.layout();
    const QTextLine line = layout->lineForTextPosition(topmost.positionInBlock());
    if (!line.isValid()) {
        return;
    }
    const auto topOf = [](const QTextLayout& lines, int index) {
        return lines.position().y() + lines.lineAt(index).y();
    };
    const int above = qRound(topOf(*layout, line.lineNumber()));
    const QTextBlock next = block.next();
    const std::optional<double> nextTop = line.lineNumber() + 1 < layout->lineCount()
                                              ? std::optional(topOf(*layout, line.lineNumber() + 1))
                                              : (next.isValid() && next.layout()->lineCount() > 0
                                                     ? std::optional(topOf(*next.layout(), 0))
                                                     : std::nullopt);
    const bool caretBelow = _area->cursorRect().center().y() > _area->viewport()->height() / 2;
    if (above == bar->value()) {
        return;
    }
    if (caretBelow && nextTop) {
        bar->setValue(std::min(qRound(*nextTop), bar->maximum()));
    } else {
        bar->setValue(above);
    }
}

bool TextField::handleKey(QKeyEvent& event) {
    const bool isEnter = event.key() == Qt::Key_Return || event.key() == Qt::Key_Enter;
    const bool startsLine = _options.enterSubmits
                                ? event.modifiers().testFlag(Qt::ShiftModifier)
                                : !event.modifiers().testFlag(Qt::ControlModifier);
    if (!isEnter || (_area && startsLine)) {
        return false;
    }
    // What the submission finds wrong is told as an alert, until the user types again.
    _submitted = _submitted || !event.isAutoRepeat();
    // An ignored key goes on to the sheet.
    event.setAccepted(static_cast<bool>(_options.onSubmit));
    if (_options.onSubmit && !event.isAutoRepeat()) {
        _options.onSubmit();
    }
    return true;
}

bool TextField::event(QEvent* event) {
    if (event->type() == QEvent::Show && std::exchange(_options.autofocus, false)) {
        setFocus();
    } else if (event->type() == QEvent::ApplicationFontChange) {
        _editor->setFont(_options.style.font());
    }
    return QWidget::event(event);
}

bool TextField::eventFilter(QObject*, QEvent* event) {
    if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) {
        _submitted = false;
        updateLook();
        emit focusChanged(event->type() == QEvent::FocusIn);
    } else if ((event->type() == QEvent::LayoutDirectionChange ||
                event->type() == QEvent::Polish) &&
               !_options.centered) {
        alignToReadingDirection();
    } else if (event->type() == QEvent::Resize && _area) {
        QMetaObject::invokeMethod(this, &TextField::fitLines, Qt::QueuedConnection);
    }
    return event->type() == QEvent::KeyPress && handleKey(*static_cast<QKeyEvent*>(event));
}

void TextField::alignToReadingDirection() {
    // Latin text, too, starts by the icon and the label of a mirrored field, and so does the
    // caret of an empty one, beside its hint. A field made inside a mirrored window is told of
    // no change, only polished.
    const Qt::Alignment start =
        _editor->isRightToLeft() ? Qt::AlignRight | Qt::AlignAbsolute : Qt::AlignLeading;
    if (_line) {
        _line->setAlignment(start | Qt::AlignVCenter);
        return;
    }
    QTextOption option = _area->document()->defaultTextOption();
    if (option.alignment() != start) {
        option.setAlignment(start);
        _area->document()->setDefaultTextOption(option);
    }
}

void TextField::drawOutline(QPainter& painter, const QRectF& labelRect) const {
    const bool focused = _editor->hasFocus();
    QColor border =
        focused ? colors::primary : (underMouse() ? colors::onSurface : colors::outline);
    border = !isEnabled() ? colors::disabledFill : (_error.isEmpty() ? border : colors::error);
    if (auto box = _options.box) {
        if (box->border.isValid() && (focused || !_error.isEmpty())) {
            box->border = border;
            box->borderWidth = 2;
        }
        drawBox(painter, _frame->geometry(), *box);
        return;
    }
    if (_options.rounded) {
        drawBox(painter, _frame->geometry(),
                {.color = colors::surfaceContainerHigh,
                 .radius = 24,
                 .border = focused || !_error.isEmpty() ? border : QColor(),
                 .borderWidth = 1.5});
        return;
    }
    painter.save();
    painter.setClipRegion(QRegion(rect()).subtracted(labelRect.toRect()));
    drawBox(painter, _frame->geometry(),
            {.radius = _options.radius, .border = border, .borderWidth = focused ? 2.0 : 1.0});
    painter.restore();
}

double restingLabelSize(const QString& label, int room) {
    return fittingTextSize(label, type::bodyLarge, room);
}

void TextField::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (_options.label.isEmpty()) {
        drawOutline(painter, {});
        return;
    }
    const double rise = _labelRise.value();
    const auto between = [rise](double resting, double raised) {
        return resting + (raised - resting) * rise;
    };
    QColor color = _editor->hasFocus() ? colors::primary : colors::onSurfaceVariant;
    color = !isEnabled() ? colors::disabledContent : (_error.isEmpty() ? color : colors::error);
    const QRect editor = QStyle::visualRect(layoutDirection(), rect(),
                                            _editor->geometry().translated(_frame->pos()));
    if (_restingLabel.label != _options.label || _restingLabel.room != editor.width()) {
        _restingLabel = {.label = _options.label,
                         .room = editor.width(),
                         .size = restingLabelSize(_options.label, editor.width())};
    }
    const TextStyle style =
        type::bodyLarge.sized(between(_restingLabel.size, type::bodySmall.size)).colored(color);
    const double start = between(editor.left() + 2, 16);
    const double centre = between(_area ? editor.top() + 13 : editor.center().y(), _frame->y());
    const int labelWidth =
        std::min(textWidth(_options.label, style), qRound(between(editor.width(), width() - 32)));
    const QRect place = QStyle::visualRect(layoutDirection(), rect(),
                                           {qRound(start), qRound(centre) - 12, labelWidth, 24});
    drawOutline(painter, rise > 0.5 ? place.adjusted(-4, 0, 4, 0) : QRect());
    drawText(painter, place, _options.label, style);
}

SearchClearButton::SearchClearButton(Callback onClear)
    : IconButton({.icon = Icon::Close, .iconSize = 20, .onTap = std::move(onClear)}) {
    onLanguageOnceShown(this,
                        [this](const AppLocalizations& l10n) { setTooltip(l10n.clearSearch()); });
}

TextField* searchField(const QString& hint, std::function<void(const QString&)> onChanged) {
    return new TextField({.hint = hint,
                          .icon = Icon::Search,
                          .rounded = true,
                          .clearable = true,
                          .onChanged = std::move(onChanged)});
}

} // namespace orvel
