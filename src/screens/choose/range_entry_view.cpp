/*
 * Collects the parts of one verse range as typed text and hands them over as a RangeEntry, without
 * checking them. The book decides what is shown: refresh() hides the numbers while there is no
 * book and hints at the chapter count when there is one. setEntry() fills the whole view, and
 * chooseBook() reuses it to start afresh on another book before it emits edited().
 */
#include "screens/choose/range_entry_view.h"

#include "screens/choose/book_field.h"
#include "utils/literals.h"
#include "views/kit/controls/button.h"
#include "views/kit/controls/text_field.h"
#include "views/kit/layout/flex_layout.h"

#include <QLineEdit>

namespace orvel {

RangeEntryView::RangeEntryView(const Ui& ui)
    : _ui(ui),
      _bookField(new BookField(ui)),
      _chapter(numberField(ui.l10n().chapterLabel())),
      _startVerse(numberField(ui.l10n().startVerseLabel())),
      _endChapter(numberField(ui.l10n().endChapterLabel())),
      _endVerse(numberField(ui.l10n().endVerseLabel())),
      _crossToggle(new IconButton({.onTap = [this] { toggleCrossChapter(); }})) {
    auto* addRange = new Button({.text = ui.l10n().addRangeButton(),
                                 .icon = Icon::Add,
                                 .kind = ButtonKind::Tonal,
                                 .onTap = [this] { emit addRequested(); }});
    _numbers = boxed(
        column({.spacing = 8},
               {row({.spacing = 12}, {expanded(_chapter), expanded(_startVerse)}),
                row({.spacing = 12}, {expanded(_endChapter), expanded(_endVerse), _crossToggle}),
                padded({0, 4, 0, 0}, aligned(Align::End, addRange))}));
    setLayout(column({.spacing = 8}, {_bookField, _numbers}));
    // refresh() shows or hides _numbers, so it can run only once that has been built.
    refresh();

    connect(_bookField, &BookField::bookChosen, this, &RangeEntryView::chooseBook);
    connect(_bookField, &BookField::bookDropped, this, [this] {
        _book.clear();
        refresh();
    });
}

RangeEntry RangeEntryView::entry() const {
    return {.book = _book,
            .chapter = _chapter->text(),
            .startVerse = _startVerse->text(),
            .endVerse = _endVerse->text(),
            .endChapter = _endChapter->text(),
            .crossesChapters = _crossesChapters};
}

void RangeEntryView::setEntry(const RangeEntry& entry) {
    _book = entry.book;
    _crossesChapters = entry.crossesChapters;
    _chapter->setText(entry.chapter);
    _startVerse->setText(entry.startVerse);
    _endVerse->setText(entry.endVerse);
    _endChapter->setText(entry.endChapter);
    refresh();
    _bookField->setBook(entry.book);
}

void RangeEntryView::hideBookOptions() {
    _bookField->hideOptions();
}

void RangeEntryView::focusBook() {
    _bookField->setFocus();
}

TextField* RangeEntryView::numberField(const QString& label) {
    auto* field =
        new TextField({.label = label, .onChanged = [this](const QString&) { emit edited(); }});
    // This guides on-screen keyboards and does not validate, so entry() may still carry text that
    // is no number.
    field->lineEdit()->setInputMethodHints(Qt::ImhDigitsOnly);
    return field;
}

void RangeEntryView::chooseBook(const QString& book) {
    // The parts not named here are empty, so numbers typed for the former book go, while the
    // choice to cross chapters stays.
    setEntry({.book = book, .crossesChapters = _crossesChapters});
    if (!book.isEmpty()) {
        _chapter->setFocus();
    }
    emit edited();
}

void RangeEntryView::toggleCrossChapter() {
    _crossesChapters = !_crossesChapters;
    // Emptied in both directions, so that a chapter typed earlier does not stay in entry() once
    // its field is hidden.
    _endChapter->setText({});
    refresh();
}

void RangeEntryView::refresh() {
    const int chapters = entry().maxChapters();
    // With 50 chapters the hint is "1–50"; when the count is 0 it is the open "1+".
    _chapter->setHint(chapters > 0 ? u"1–%1"_s.arg(chapters) : u"1+"_s);
    _endChapter->setVisible(_crossesChapters);
    _crossToggle->setIcon(_crossesChapters ? Icon::UnfoldLess : Icon::UnfoldMore);
    _crossToggle->setKind(_crossesChapters ? ButtonKind::Tonal : ButtonKind::Text);
    _crossToggle->setTooltip(_crossesChapters ? _ui.l10n().sameChapterTooltip()
                                              : _ui.l10n().crossChapterTooltip());
    _numbers->setVisible(!_book.isEmpty());
}

} // namespace orvel
