/*
 * Puts the assistant's parts of the study list under one header and decides which of them show.
 * `refresh` is where visibility is applied; it runs after a new passage, a change of the
 * explanations or the connection, and a new unlock card. Whether the group is folded is kept in
 * `PassageExplanations`: the header reports a tap there, and `refresh` brings the header in line.
 * The chat about the passage opens from a chip in the header.
 */
#include "views/explanation/explanation_group.h"

#include "l10n/pericope_labels.h"
#include "models/assist/helper_chat_thread.h"
#include "providers/assist/assist_store.h"
#include "providers/orvel_app_state.h"
#include "providers/settings/settings_store.h"
#include "services/assist_reports/passage_explanations.h"
#include "services/system/connectivity_provider.h"
#include "utils/async.h"
#include "views/brief/brief_unlock_card.h"
#include "views/context/navigator.h"
#include "views/explanation/explanation_card_context.h"
#include "views/explanation/passage_explanation_card.h"
#include "views/helper_chat/helper_chat_chip.h"
#include "views/helper_chat/helper_chat_context.h"
#include "views/helper_chat/helper_chat_sheet.h"
#include "views/kit/controls/label.h"
#include "views/kit/controls/section_header.h"
#include "views/kit/layout/flex_layout.h"

namespace orvel {

ExplanationGroup::ExplanationGroup(const ExplanationCardContext& app, Navigator& navigator,
                                   const HelperChatContext& helperChat)
    : _app(app),
      _navigator(navigator),
      _helperChat(helperChat),
      _chip(new HelperChatChip([this] { openChat(); })),
      _header(
          new SectionHeader({.icon = Icon::AutoAwesome,
                             .collapsed = app.explanations.isGroupCollapsed(),
                             .trailing = _chip,
                             .onToggle = [this] { _app.explanations.toggleGroupCollapsed(); }})),
      _card(new PassageExplanationCard(app, false)),
      _unlockBox(column({.padding = {12, 4}}, {})) {
    setLayout(column({.spacing = 4}, {_header, _card, _unlockBox}));
    connect(&app.explanations, &PassageExplanations::changed, this, &ExplanationGroup::refresh);
    connect(&app.connectivity, &ConnectivityProvider::changed, this, &ExplanationGroup::refresh);
    app.ui.onLanguage(this, [this](const AppLocalizations& l10n) {
        _header->setTitle(l10n.orvelAssistTitle());
        makeUnlockCard();
    });
    refresh();
}

ExplanationGroup::~ExplanationGroup() = default;

bool ExplanationGroup::showsCard() const {
    const AssistStore& assist = _app.state.assist();
    return _helperChat.assistConfigured() && assist.hasMinimalBrief();
}

bool ExplanationGroup::showsUnlock() const {
    return shouldShowBriefUnlock(_app.state.assist(), _helperChat.backendConfigured);
}

// Needs the backend, the setting and a passage. Offline the chip stays for a thread that has
// turns, which can still be shown: without a connection, a missing or empty thread hides it and a
// single turn keeps it.
bool ExplanationGroup::showsChip() const {
    if (!_helperChat.backendConfigured || !_app.state.settings().orvelAssistEnabled() ||
        _passage.id.isEmpty()) {
        return false;
    }
    const auto thread = _app.state.assist().helperThread(studyThreadKey(_passage.id));
    return _app.connectivity.isOnline() || (thread && !thread->turns.isEmpty());
}

// Leaves folding aside: a folded group still has content, and needs its header to be unfolded
// again.
bool ExplanationGroup::hasContent() const {
    return showsCard() || showsUnlock() || showsChip();
}

void ExplanationGroup::setPassage(const Pericope& passage, const ExplainPassageRequest& request,
                                  const UnderstandConditions& conditions) {
    _passage = passage;
    _card->setPassage(passage, request, conditions);
    refresh();
}

// The message is fixed when the card is made, so a change of language replaces the card. The
// closing `refresh` is needed because the new card has not yet been given its visibility.
void ExplanationGroup::makeUnlockCard() {
    _unlockBox->clear();
    _unlock = new BriefUnlockCard({.message = _app.ui.l10n().briefUnlockAssistTitle(),
                                   .onQuickStart = [this] { _navigator.showBriefQuickStart(); }});
    _unlockBox->add(_unlock);
    refresh();
}

void ExplanationGroup::openChat() {
    const AppLocalizations& l10n = _app.ui.l10n();
    launch(openHelperStudy(
        _helperChat, this,
        {.emptyHint = l10n.helperUnderstandEmptyHint(),
         .title = formatPericopeBookReference(_passage.book, l10n, _passage.reference),
         .passageId = _passage.id}));
}

void ExplanationGroup::refresh() {
    const bool collapsed = _app.explanations.isGroupCollapsed();
    if (_header->isCollapsed() != collapsed) {
        _header->setCollapsed(collapsed);
    }
    // The chip sits in the header, so folding does not hide it. The cards below need both their
    // own condition and an unfolded group.
    setShown(*_chip, showsChip());
    setShown(*_card, showsCard() && !collapsed);
    // Null until the language callback has made the first card, and `refresh` must be able to run
    // before that.
    if (_unlock) {
        setShown(*_unlock, showsUnlock() && !collapsed);
    }
}

} // namespace orvel
