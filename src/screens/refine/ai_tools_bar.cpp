/*
 * Shows the assistant's section for one take: a header with a chat chip, over an invitation to
 * unlock the brief and a compliance report. Changes to the stores, connectivity, language or take
 * lead to `refresh`, which gathers `facts`, lets `aiToolsShown` decide from them, and then
 * creates, updates or deletes the cards. Until `setTake` has supplied a take, `refresh` works from
 * a blank decision and `openChat` does nothing.
 */
#include "screens/refine/ai_tools_bar.h"

#include "l10n/pericope_labels.h"
#include "models/assist/recording_prompt.h"
#include "providers/assist/assist_store.h"
#include "providers/orvel_app_state.h"
#include "providers/projects/collection_store.h"
#include "providers/takes/take_store.h"
#include "services/system/connectivity_provider.h"
#include "utils/async.h"
#include "views/brief/brief_unlock_card.h"
#include "views/compliance/compliance_report_card.h"
#include "views/compliance/compliance_report_view.h"
#include "views/context/navigator.h"
#include "views/helper_chat/helper_chat_chip.h"
#include "views/helper_chat/helper_chat_sheet.h"
#include "views/kit/controls/section_header.h"

namespace orvel {

AiToolsShown aiToolsShown(const AiToolsFacts& facts) {
    if (facts.viewingCollection || !facts.assistConfigured) {
        return {};
    }
    // Offline, the chip stays only for a conversation that already has turns, so that it can still
    // be opened.
    return {.chip = facts.online || facts.chatHasTurns,
            .briefInvitation = facts.briefUnlockDue,
            .complianceCard = facts.hasMinimalBrief};
}

// Verses without a back translation leave no blank line: markers with A, nothing and B give A and
// B on two lines. A take without any gives an empty string.
QString backTranslationText(const TranslationRecording& take) {
    QStringList lines;
    for (const TranslationVerseMarker& marker : take.verseMarkers) {
        if (!marker.backTranslation.isEmpty()) {
            lines.append(marker.backTranslation);
        }
    }
    return lines.join(u'\n');
}

AiToolsBar::AiToolsBar(const RefineContext& app)
    : _app(app),
      _chip(new HelperChatChip([this] { openChat(); })),
      _header(new SectionHeader({.icon = Icon::AutoAwesome,
                                 .trailing = _chip,
                                 .padding = {16, 16, 16, 4},
                                 .onToggle =
                                     [this] {
                                         _collapsed = !_collapsed;
                                         _header->setCollapsed(_collapsed);
                                         // Collapsing reaches the cards through `refresh`, which
                                         // deletes them, and makes those still due anew on
                                         // expanding.
                                         refresh();
                                     }})),
      _cards(column({.padding = {16, 4, 16, 4}, .spacing = 12}, {})),
      _refresher(app, this,
                 Topic::assist | Topic::projects | Topic::activeProject | Topic::settings |
                     Topic::collections,
                 [this] { refresh(); }) {
    setLayout(column({_header, _cards}));
    _refresher.on(&app.helperChat.connectivity, &ConnectivityProvider::changed);
    app.ui.onLanguage(this, [this](const AppLocalizations& l10n) {
        // The assistant's name, in every language.
        _header->setTitle(l10n.orvelAssistTitle());
        // The invitation's words are fixed when it is made.
        showUnlockCard(false);
        // This builds the card again, in the new language, if it is still due.
        _refresher.request();
    });
}

// Passage and take are stored together because the report and the chat read both. `refresh` tests
// only the take and relies on the passage being there too.
void AiToolsBar::setTake(const Pericope& passage, const TranslationRecording& take) {
    _passage = passage;
    _take = take;
    _refresher.request();
}

AiToolsFacts AiToolsBar::facts() const {
    const AssistStore& assist = _app.state.assist();
    const bool backend = _app.helperChat.backendConfigured;
    // The key names this one take, so turns in another take's chat do not count. Without a take
    // there is no thread, and `chatHasTurns` is false.
    const auto thread =
        _take ? assist.helperThread(refineThreadKey(_take->pericopeId, _take->id)) : std::nullopt;
    return {.viewingCollection = _app.state.collections().isViewingCollection(),
            .assistConfigured = _app.helperChat.assistConfigured(),
            .hasMinimalBrief = assist.hasMinimalBrief(),
            .briefUnlockDue = shouldShowBriefUnlock(assist, backend),
            .online = _app.helperChat.connectivity.isOnline(),
            .chatHasTurns = thread && !thread->turns.isEmpty()};
}

void AiToolsBar::refresh() {
    const AiToolsShown shown = _take ? aiToolsShown(facts()) : AiToolsShown{};
    // Itself it stays, empty, so that it hears of changes while the tab shows.
    _header->setVisible(shown.section());
    _chip->setVisible(shown.chip);
    // Collapsing holds back only the cards. The header and chip follow the decision alone, so
    // there is still a header to expand the section with.
    showUnlockCard(shown.briefInvitation && !_collapsed);
    showComplianceCard(shown.complianceCard && !_collapsed);
}

// Repeated calls with the same value change nothing: a card on show is kept, and deleting a null
// pointer has no effect. A kept card also keeps its words, hence its removal on a language change.
void AiToolsBar::showUnlockCard(bool shown) {
    if (!shown) {
        delete std::exchange(_unlock, nullptr);
        return;
    }
    if (!_unlock) {
        _unlock =
            new BriefUnlockCard({.message = _app.l10n().briefUnlockAssistTitle(),
                                 .onQuickStart = [this] { _app.navigator.showBriefQuickStart(); }});
        // Goes in at the front, so that the invitation stands above the report even if the report
        // was there first.
        _cards->insert(0, _unlock);
    }
}

// With `shown` true, both `_passage` and `_take` must be set, as they are dereferenced here.
void AiToolsBar::showComplianceCard(bool shown) {
    if (!shown) {
        delete std::exchange(_report, nullptr);
        return;
    }
    ComplianceCheckInputs inputs{.brief =
                                     _app.state.assist().activeBrief().value_or(TranslationBrief{}),
                                 .passage = *_passage,
                                 .takeId = _take->id,
                                 .backTranslation = backTranslationText(*_take)};
    if (!_report) {
        _report = new ComplianceReportCard(_app.complianceReport, std::move(inputs));
        _cards->add(_report);
    } else {
        // A card that is already there gets the new inputs instead of being replaced, so an
        // ordinary refresh does not discard it.
        _report->setInputs(std::move(inputs));
    }
}

void AiToolsBar::openChat() {
    if (!_take || !_passage) {
        return;
    }
    const AppLocalizations& l10n = _app.l10n();
    // A missing name and an empty one are treated alike: in either case the subtitle falls back to
    // the take's number.
    const QString name = shownTakeName(*_take).value_or(QString());
    launch(openHelperSheet(
        _app.helperChat, this,
        {.emptyHint = l10n.helperRefineEmptyHint(),
         .headerSubtitle =
             name.isEmpty() ? l10n.recordingNumber(_app.state.takes().takeNumber(*_take)) : name,
         .title = formatPericopeBookReference(_passage->book, l10n, _passage->reference),
         .passageId = _passage->id,
         .takeId = _take->id,
         .recordingText = labelledRecordingText(_take->verseMarkers)}));
}

} // namespace orvel
