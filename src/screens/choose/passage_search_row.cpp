/*
 * Lets the user search, dictate, filter and order a list of passages whose state lives in the
 * chooser. Typed text goes through search() to PassageChooser::setSearchText(), and dictated text
 * is written to both the field and the chooser. The filter, order and organise buttons change the
 * chooser alone and do not redraw themselves: refresh() reads its state back, so it has to run
 * after that state changes. The voice button also follows VoiceTyping directly.
 */
#include "screens/choose/passage_search_row.h"

#include "screens/choose/choose_context.h"
#include "services/passages/passage_chooser.h"
#include "utils/literals.h"
#include "views/kit/controls/button.h"
#include "views/kit/controls/text_field.h"
#include "views/kit/layout/flex_layout.h"

namespace orvel {
namespace {

/// The search bar of the tab: a full 56 high, a shade darker than the kit's smaller search
/// fields, outlined only while it has the focus.
TextField* createSearchBar(std::function<void(const QString&)> onChanged) {
    constexpr QColor fill = colors::surfaceContainerHighest;
    return new TextField({.icon = Icon::Search,
                          .box = Decoration{.color = fill, .radius = 28, .border = fill},
                          .clearable = true,
                          .onChanged = std::move(onChanged)});
}

} // namespace

PassageSearchRow::PassageSearchRow(const ChooseContext& app, PassageChooser& chooser)
    : _app(app),
      _chooser(chooser),
      _voiceTyping(app.speech),
      _field(createSearchBar([this](const QString& text) { search(text); })),
      _voice(new IconButton({.onTap = [this] { toggleListening(); }})),
      _filter(new IconButton({.onTap = [this] { _chooser.cycleFilter(); }})),
      _order(new IconButton({.onTap = [this] { _chooser.toggleRecentOrder(); }})),
      _organize(new IconButton(
          {.icon = Icon::DragHandle, .onTap = [this] { _chooser.setOrganizing(true); }})) {
    setObjectName(u"choose-search-row"_s);
    _field->addTrailing(_voice);
    setLayout(row({expanded(_field), gap(4), _filter, _order, _organize}));
    // Needs the row layout set just above, which setCompact() reads and changes. This gives the
    // row its first padding.
    setCompact(false);

    connect(&_voiceTyping, &VoiceTyping::changed, this, &PassageSearchRow::refreshVoiceButton);
    connect(&_voiceTyping, &VoiceTyping::textDictated, this, [this](const QString& text) {
        _field->setText(text);
        _chooser.setSearchText(text);
    });
    // Dictation ends before the field is emptied, since words that came in afterwards would fill
    // it again.
    connect(&chooser, &PassageChooser::searchReset, this, [this] {
        _voiceTyping.cancel();
        _field->setText({});
    });
}

void PassageSearchRow::refresh() {
    const AppLocalizations& l10n = _app.l10n();
    _field->setHint(_chooser.catalog().facts().isScripture ? l10n.searchHint()
                                                           : l10n.searchHintGeneral());
    refreshVoiceButton();
    refreshFilterButton();

    _order->setVisible(_chooser.division() == DivisionType::recent);
    _order->setIcon(_chooser.isOldestFirst() ? Icon::ArrowUpward : Icon::ArrowDownward);
    _order->setTooltip(_chooser.isOldestFirst() ? l10n.sortOldestFirst() : l10n.sortNewestFirst());

    _organize->setVisible(_chooser.canOrganize());
    _organize->setTooltip(l10n.organizePassages());
}

void PassageSearchRow::focusOrganizeButton() {
    // isVisible() is also false while a parent is hidden, so the row has to be refreshed and on
    // screen before this is called, or the field gets the focus.
    _organize->isVisible() ? _organize->setFocus(Qt::OtherFocusReason)
                           : _field->setFocus(Qt::OtherFocusReason);
}

void PassageSearchRow::setCompact(bool compact) {
    const int vertical = compact ? 4 : 16;
    const Padding padding{16, vertical, 8, vertical};
    // Compact padding is 16, 4, 8, 4 and the full one 16, 16, 8, 16. Top and bottom are equal and
    // the sides fixed, so comparing the top is enough to skip a change that would do nothing.
    if (auto* line = static_cast<FlexLayout*>(layout()); line->options().padding.top != vertical) {
        line->setOptions({.padding = padding});
    }
}

void PassageSearchRow::search(const QString& text) {
    // Emptying the field by hand ends dictation too, as a reset of the search does.
    if (text.isEmpty()) {
        _voiceTyping.cancel();
    }
    _chooser.setSearchText(text);
}

void PassageSearchRow::toggleListening() {
    if (_voiceTyping.isListening()) {
        _voiceTyping.cancel();
    } else {
        _voiceTyping.start(_field->text(), _app.ui.localization.language());
    }
}

void PassageSearchRow::refreshVoiceButton() {
    const bool listening = _voiceTyping.isListening();
    // While listening the button stays even if the language now offers no voice typing, because it
    // is also what stops it.
    _voice->setVisible(listening || _voiceTyping.isAvailable(_app.ui.localization.language()));
    _voice->setIcon(listening ? Icon::Stop : Icon::SettingsVoice);
    _voice->setPressedState(listening);
    _voice->setColor(listening ? colors::error : colors::onSurfaceVariant);
    _voice->setTooltip(_app.l10n().voiceTypingTooltip());
}

void PassageSearchRow::refreshFilterButton() {
    const auto show = [this](Icon icon, const QColor& color, const QString& tooltip) {
        _filter->setIcon(icon);
        _filter->setColor(color);
        _filter->setTooltip(tooltip);
    };
    const AppLocalizations& l10n = _app.l10n();
    switch (_chooser.filter()) {
    case RecordingFilter::all:
        show(Icon::FilterList, colors::onSurfaceVariant, l10n.filterAllPassages());
        break;
    case RecordingFilter::hasRecordings:
        show(Icon::Mic, colors::primary, l10n.filterHasRecordings());
        break;
    case RecordingFilter::noRecordings:
        show(Icon::MicOff, colors::error, l10n.filterNoRecordings());
        break;
    }
    _filter->setVisible(_chooser.offersFilter());
}

} // namespace orvel
