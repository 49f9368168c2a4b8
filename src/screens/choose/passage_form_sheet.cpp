/*
 * Builds the sheet's fields from the form's mode and turns them into a passage on save. The title,
 * the check box and the section count are written into `_form` as they change, while the range
 * entry keeps its own input until a range is added or the form is saved. Refusals, thrown as
 * `PassageFormException` or returned by the validator, go to the one `_error` label and leave the
 * sheet open. In `sections` mode there is no range entry, so `_entry` stays null.
 */
#include "screens/choose/passage_form_sheet.h"

#include "screens/choose/range_entry_view.h"
#include "views/kit/controls/accessibility.h"
#include "views/kit/controls/text_field.h"
#include "views/kit/controls/toggles.h"
#include "views/kit/layout/scroll_column.h"
#include "views/kit/lists/keyed_column.h"

#include <QApplication>

namespace orvel {
namespace {

QString headingOf(const PassageForm& form, const AppLocalizations& l10n) {
    if (form.mode == PassageFormMode::referenceOnly) {
        return l10n.editReferenceTitle();
    }
    return form.initial ? l10n.editPassageTitle() : l10n.addPassageTitle();
}

} // namespace

// The heading is made while the base is constructed, before `_form` takes over `form` by move.
// Reading `form` any later than that would find it moved from.
PassageFormSheet::PassageFormSheet(const Ui& ui, const Clock& clock, PassageForm form,
                                   Validator validator)
    : Sheet(ui, SheetOptions{.title = headingOf(form, ui.l10n()),
                             .padding = {24, 8, 24, 8},
                             .maxHeight = 0.9}),
      _clock(clock),
      _form(std::move(form)),
      _validator(std::move(validator)),
      _error(label({}, type::bodyMedium.colored(colors::error))) {
    const AppLocalizations& l10n = ui.l10n();
    // The two flags cover the modes between them: `referenceOnly` drops the title, the hint and
    // the check box, and `sections` puts the counter where the ranges would be.
    const bool hasTitle = _form.mode != PassageFormMode::referenceOnly;
    const bool hasReferences = _form.mode != PassageFormMode::sections;
    if (hasTitle) {
        addTitleField();
    }
    hasReferences ? addReferenceFields() : addSectionsCounter();
    add(_error);
    _error->hide();
    if (hasReferences && hasTitle) {
        add(label(l10n.passageFormHint(), type::bodySmall.colored(colors::outline)));
    }
    if (hasTitle) {
        add<CheckRow>({.title = l10n.passageDoesNotCountTowardProgress(),
                       .checked = _form.excludesFromProgress,
                       .padding = {0, 8},
                       .dense = true,
                       .onChanged = [this](bool on) { _form.excludesFromProgress = on; }});
    }
    auto* saveButton = new Button({.text = _form.initial ? l10n.updateButton() : l10n.saveButton(),
                                   .height = 48,
                                   .fullWidth = true,
                                   .onTap = [this] { save(); }});
    footer().add(padded({24, 8, 24, 24}, saveButton));
    setPrimaryAction(saveButton);
}

void PassageFormSheet::addTitleField() {
    auto* field =
        add<TextField>({.text = _form.title,
                        .label = ui().l10n().passageTitleLabel(),
                        .hint = ui().l10n().passageTitleHint(),
                        .autofocus = true,
                        .onChanged = [this](const QString& text) { _form.title = text; }});
    // The title field is added before the range entry exists, so `_entry` is looked up at each
    // focus change, not captured here.
    connect(field, &TextField::focusChanged, this, [this](bool focused) {
        if (focused && _entry) {
            _entry->hideBookOptions();
        }
    });
}

void PassageFormSheet::addReferenceFields() {
    _addedRanges = new KeyedColumn({.spacing = 4});
    _rangeCaption = label({}, type::labelMedium.colored(colors::outline));
    _entry = new RangeEntryView(ui());
    add(_addedRanges);
    add(row({.spacing = 12}, {expanded(divider()), _rangeCaption, expanded(divider())}));
    add(_entry);
    _entry->setEntry(_form.entry);
    // Needs `_addedRanges` and `_rangeCaption` in place, as it fills both.
    showAddedRanges();
    connect(_entry, &RangeEntryView::edited, this, [this] { showError({}); });
    connect(_entry, &RangeEntryView::addRequested, this, &PassageFormSheet::addRange);
}

void PassageFormSheet::addSectionsCounter() {
    const AppLocalizations& l10n = ui().l10n();
    auto* fewer =
        new IconButton({.icon = Icon::RemoveCircleOutline, .tooltip = l10n.removeAction()});
    auto* more = new IconButton({.icon = Icon::AddCircleOutline, .tooltip = l10n.addMarkers()});
    auto* count = new Label({.style = type::titleMedium.semiBold(), .align = TextAlign::Center});
    count->setMinimumWidth(32);
    // Both buttons and the first fill share this step. The count stays between 0 and
    // `maxPartCount` because the button that would pass a limit is disabled: going from 1 to 0
    // turns off `fewer`, and going back to 1 turns it on again.
    const auto step = [this, fewer, more, count](int by) {
        _form.partCount += by;
        count->setText(QString::number(_form.partCount));
        fewer->setEnabled(_form.partCount > 0);
        more->setEnabled(_form.partCount < PassageForm::maxPartCount);
    };
    // "Remove" and "Add" alone leave a reader asking what of; the label beside them says.
    for (IconButton* button : {fewer, more}) {
        button->setAccessibleDescription(l10n.sectionsLabel());
    }
    fewer->setOnTap([step] { step(-1); });
    more->setOnTap([step] { step(1); });
    // A step of 0 changes no number, but writes the first count and sets which buttons are
    // enabled.
    step(0);
    add(row({iconView(Icon::Segment), gap(12),
             expanded(label(l10n.sectionsLabel(), type::bodyLarge)), fewer, count, more}));
}

void PassageFormSheet::showAddedRanges() {
    const AppLocalizations& l10n = ui().l10n();
    const auto createRow = [&](const AddedRange& range) {
        auto* remove = new IconButton({
            .icon = Icon::Close,
            .tooltip = l10n.removeAction(),
            .color = colors::error,
            .iconSize = 20,
            .onTap =
                [this, reference = range.indexReference] {
                    // Asked before the row goes: once the button that was pressed is gone, the
                    // column no longer holds the focus, and a keyboard user would be left without
                    // a place.
                    const bool hadFocus = _addedRanges->isAncestorOf(QApplication::focusWidget());
                    _form.addedRanges.removeIf(
                        [&](const AddedRange& added) { return added.indexReference == reference; });
                    showAddedRanges();
                    if (hadFocus) {
                        _entry->focusBook();
                    }
                },
        });
        remove->setAccessibleDescription(range.label(l10n.localeName()));
        return new Surface(
            {.color = colors::surfaceContainerHigh, .radius = 12},
            row({.padding = {16, 0, 4, 0}, .spacing = 12},
                {iconView(Icon::MenuBook, 18, colors::primary),
                 expanded(label(range.label(l10n.localeName()), type::bodyLarge, 2)), remove}));
    };
    // Rows are keyed by `indexReference`, the same value that the remove button matches on, so two
    // ranges with an equal reference would be removed together.
    _addedRanges->sync(_form.addedRanges, &AddedRange::indexReference, createRow,
                       [](Surface&, const AddedRange&) {});
    _addedRanges->setVisible(!_form.addedRanges.isEmpty());
    _rangeCaption->setText(_form.addedRanges.isEmpty() ? l10n.bibleRefOptional()
                                                       : l10n.addAnotherRangeLabel());
}

void PassageFormSheet::addRange() {
    // Read first, since the entry is refilled further down and the focus may have moved by then.
    const bool entryHadFocus = _entry->isAncestorOf(QApplication::focusWidget());
    showError({});
    // The view holds what was typed, so the form gets it before it judges it. If `addRange`
    // throws, `setEntry` is skipped and the input stays in the view to be corrected.
    _form.entry = _entry->entry();
    try {
        _form.addRange(ui().l10n());
        _entry->setEntry(_form.entry);
        showAddedRanges();
        // The numbers have gone, and the button that added it with them.
        if (entryHadFocus) {
            _entry->focusBook();
        }
    } catch (const PassageFormException& error) {
        showError(error.message());
    }
}

void PassageFormSheet::save() {
    if (_entry) {
        _form.entry = _entry->entry();
    }
    // `toPassage` throws for input it can't turn into a passage; the validator then judges the
    // finished passage. A sheet made without a validator has an empty function, which would throw
    // if called, hence the test. `finish` is reached when neither objects.
    try {
        const CustomPassage passage = _form.toPassage(ui().l10n(), _clock.now());
        if (const auto refusal = _validator ? _validator(passage) : std::nullopt) {
            showError(*refusal);
        } else {
            finish(passage);
        }
    } catch (const PassageFormException& error) {
        showError(error.message());
    }
}

// An empty message clears the error. `addRange` clears it before it tries, whereas `save` leaves
// the old one up, so it is there that one refusal can replace another.
void PassageFormSheet::showError(const QString& message) {
    // The refusal comes from a press of Save: a reader there hears it as it shows, and hears a new
    // one that replaces it.
    const bool replaces = _error->isVisible() && message != _error->text();
    makeAlert(*_error, message);
    _error->setTextOrHide(message);
    if (replaces && !message.isEmpty()) {
        announceAlert(*_error);
    }
    if (!message.isEmpty()) {
        // A label that has just appeared has no final place until the layouts have run, and
        // `reveal` needs that place to scroll to.
        settleLayouts();
        scroller()->reveal(*_error);
    }
}

} // namespace orvel
