/*
 * Turns typed text into one chosen book: typing lists the matching books under the field, and a
 * tap, Enter or the clear button settles the choice. The user's choices go through choose(), which
 * sets the book and then reports it, while setBook() does not emit bookChosen. _options keeps the
 * English names in the order of the shown rows, so a row number finds its book. An event filter on
 * the line edit and on the list moves the keyboard between the two.
 */
#include "screens/choose/book_field.h"

#include "scripture/book_names.h"
#include "services/passages/passage_form.h"
#include "views/kit/controls/button.h"
#include "views/kit/controls/text_field.h"
#include "views/kit/layout/surface.h"
#include "views/kit/lists/list_view.h"
#include "views/kit/theme/text_block.h"

#include <QKeyEvent>
#include <QLineEdit>

namespace orvel {
namespace {

constexpr int optionHeight = 44;
/// Half a row more shows that the list scrolls.
constexpr int maxListHeight = optionHeight * 9 / 2;

class BookDelegate : public ListDelegate {
public:
    [[nodiscard]] int rowHeight(const QModelIndex&, int) const override { return optionHeight; }

    // The text keeps 16 free at either side: a row 300 wide leaves it 268.
    void paintRow(QPainter& painter, const QRect& rect, const QModelIndex& index) const override {
        drawText(painter, rect.adjusted(16, 0, -16, 0), index.data().toString(), type::bodyLarge);
    }
};

} // namespace

BookField::BookField(const Ui& ui)
    : _ui(ui),
      _optionNames(new RowListModel<Option>),
      _field(new TextField({.label = ui.l10n().bookLabel(),
                            .hint = ui.l10n().selectBookHint(),
                            .icon = Icon::MenuBook,
                            .onChanged = [this](const QString& text) { follow(text); }})),
      _clear(new IconButton({.icon = Icon::Clear,
                             .tooltip = ui.l10n().clearSearch(),
                             .iconSize = 18,
                             .onTap = [this] { choose({}); }})),
      _list(new ListView(_optionNames, new BookDelegate)),
      _listFrame(new Surface({colors::surfaceContainerLowest, 12, colors::outlineVariant},
                             padded({1, 4}, _list))) {
    _optionNames->setParent(this);
    // A reader who moves down into the list hears what it offers.
    _list->setAccessibleName(ui.l10n().bookLabel());
    _field->addTrailing(_clear);
    _field->lineEdit()->installEventFilter(this);
    _list->installEventFilter(this);
    setFocusProxy(_field);
    setLayout(column({.spacing = 4}, {_field, _listFrame}));
    setBook({});

    connect(_field, &TextField::focusChanged, this, [this](bool focused) {
        if (focused && _book.isEmpty()) {
            showOptions();
        }
    });
    connect(_list, &ListView::rowTapped, this,
            [this](const QModelIndex& index) { choose(_options.at(index.row())); });
}

// The book goes in before the text, so that a change reported for that text finds it matching and
// drops nothing. The list closes last, as such a report would open it.
void BookField::setBook(const QString& book) {
    _book = book;
    _field->setText(displayName(book));
    _clear->setVisible(!book.isEmpty());
    hideOptions();
}

void BookField::hideOptions() {
    _listFrame->hide();
}

// Acts only on key presses while the list is open. False lets the event go on to the watched
// widget; true ends it here.
bool BookField::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress || _listFrame->isHidden()) {
        return false;
    }
    const int key = static_cast<QKeyEvent*>(event)->key();
    // Escape closes the list first: the form, and what was typed into it, go only with the next.
    if (key == Qt::Key_Escape) {
        // The field opens the list as it takes the focus, while no book is chosen.
        if (watched == _list) {
            _field->setFocus(Qt::OtherFocusReason);
        }
        hideOptions();
        return true;
    }
    if (watched == _list) {
        return false;
    }
    // An open list has at least one row, because showOptions() hides it when nothing matches. So
    // row 0 exists here, as does the first option below.
    if (key == Qt::Key_Down) {
        _list->setCurrentIndex(_optionNames->index(0));
        _list->setFocus(Qt::TabFocusReason);
        return true;
    }
    // Enter takes the first match, but only once something is typed; in an empty field it would
    // pick a book nobody asked for.
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && !_field->text().isEmpty()) {
        choose(_options.front());
        return true;
    }
    return false;
}

QString BookField::displayName(const QString& book) const {
    return book.isEmpty() ? book : localizeBookName(book, _ui.localization.language());
}

// Text that still equals the chosen book's shown name drops nothing. The first difference drops
// the book, and as _book is then empty, further typing does not report it again.
void BookField::follow(const QString& text) {
    if (!_book.isEmpty() && text != displayName(_book)) {
        _book.clear();
        _clear->hide();
        emit bookDropped();
    }
    showOptions();
}

void BookField::showOptions() {
    _options = bookOptions(_field->text(), _ui.localization.language());
    QList<Option> names;
    for (const QString& book : std::as_const(_options)) {
        names.append({displayName(book)});
    }
    // Three matches make 3 * 44 = 132; five would make 220 and are held to 198.
    _list->setFixedHeight(std::min(maxListHeight, static_cast<int>(names.size()) * optionHeight));
    _listFrame->setVisible(!names.isEmpty());
    _optionNames->setRows(std::move(names));
}

void BookField::choose(const QString& book) {
    // Asked before setBook(), which hides the clear button and so takes the focus from it.
    const bool clearedByKeyboard = book.isEmpty() && _clear->hasFocus();
    setBook(book);
    // The clear button has gone; the next book is typed here.
    if (clearedByKeyboard) {
        _field->setFocus();
    }
    emit bookChosen(book);
}

} // namespace orvel
