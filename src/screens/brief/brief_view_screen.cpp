#include "screens/brief/brief_view_screen.h"

#include "providers/assist/assist_store.h"
#include "providers/orvel_app_state.h"
#include "screens/brief/brief_interview_screen.h"
#include "screens/brief/brief_quick_start_screen.h"
#include "screens/brief/brief_version_screens.h"
#include "services/system/connectivity_provider.h"
#include "utils/async.h"
#include "views/brief/brief_sections.h"
#include "views/kit/controls/button.h"
#include "views/kit/controls/label.h"
#include "views/kit/layout/scroll_column.h"
#include "views/kit/overlays/action_sheet.h"
#include "views/kit/overlays/dialogs.h"
#include "views/kit/overlays/snack_bar.h"

namespace orvel {
namespace {

/// Below it the brief invites more detail.
constexpr int sharpenBelowPercent = 60;

} // namespace

bool BriefContext::assistConfigured() const {
    return state.assist().assistConfigured(backendConfigured);
}

void BriefViewScreen::push(const BriefContext& app) {
    app.ui.pages.push(new BriefViewScreen(app));
}

BriefViewScreen::BriefViewScreen(const BriefContext& app)
    : Page(app.ui),
      _app(app),
      _more(appBar().addAction({.icon = Icon::MoreVert, .onTap = [this] { showActions(); }})),
      _content(column({.padding = 16, .spacing = 16, .maxWidth = readingWidth}, {})) {
    body().add(expanded(new ScrollColumn({}, {_content})));
    connect(&app.connectivity, &ConnectivityProvider::changed, this, &BriefViewScreen::refresh);
    app.ui.onLanguage(this, [this](const AppLocalizations& l10n) {
        appBar().setTitle(l10n.translationBriefTitle(), Icon::Explore);
        _more->setTooltip(l10n.moreActions());
        refresh();
    });
}

void BriefViewScreen::refresh() {
    _content->clear();
    const AssistStore& assist = _app.state.assist();
    const auto brief = assist.activeBrief();
    const bool mayEdit = assist.canEditActiveBrief();
    _more->setVisible(brief.has_value());
    if (brief) {
        showBrief(*_content, *brief, mayEdit);
    } else {
        showEmpty(*_content, mayEdit);
    }
}

void BriefViewScreen::showEmpty(FlexLayout& content, bool mayEdit) {
    const AppLocalizations& l10n = _app.l10n();
    content.add(gap(48));
    content.add(new Label({.text = l10n.briefEmptyState(),
                           .style = type::bodyLarge.muted(),
                           .align = TextAlign::Center}));
    if (!mayEdit) {
        return;
    }
    const auto quickStart = [this, &l10n](ButtonKind kind) {
        return aligned(
            Align::Center,
            new Button({.text = l10n.briefQuickStartButton(),
                        .icon = Icon::Bolt,
                        .kind = kind,
                        .onTap = [this] { launch(BriefQuickStartScreen::open(_app, this)); }}));
    };
    if (offersInterview()) {
        const bool hasDraft = _app.state.assist().activeBriefDraft().has_value();
        content.add(aligned(
            Align::Center,
            new Button({.text = hasDraft ? l10n.briefContinueDraft() : l10n.briefBuildButton(),
                        .icon = hasDraft ? Icon::PlayArrow : Icon::AutoAwesome,
                        .onTap = [this] { openInterview({}); }})));
        content.add(quickStart(ButtonKind::Outlined));
    } else {
        content.add(quickStart(ButtonKind::Filled));
        if (_app.assistConfigured() && !_app.connectivity.isOnline()) {
            content.add(new Label({.text = l10n.briefAssistantNeedsConnection(),
                                   .style = type::bodyMedium.muted(),
                                   .align = TextAlign::Center}));
        }
    }
    content.add(
        aligned(Align::Center, new Button({.text = l10n.briefImportButton(),
                                           .icon = Icon::FileOpen,
                                           .kind = ButtonKind::Outlined,
                                           .onTap = [this] { launch(importBrief(_app, this)); }})));
}

void BriefViewScreen::showBrief(FlexLayout& content, const TranslationBrief& brief, bool mayEdit) {
    const AppLocalizations& l10n = _app.l10n();
    const AssistStore& assist = _app.state.assist();
    const QList<BriefVersion> versions = assist.activeBriefVersions();
    content.add(label(versions.isEmpty() ? l10n.briefCompleteHeader(brief.completenessScore)
                                         : l10n.briefVersionHeader(versions.last().versionNumber,
                                                                   brief.completenessScore),
                      type::titleMedium));
    addBriefSections(content, assist.displayBrief().value_or(brief), l10n);
    if (!mayEdit) {
        return;
    }
    if (brief.estimateCompleteness() < sharpenBelowPercent) {
        content.add(label(_app.connectivity.isOnline() ? l10n.briefSharpenHint()
                                                       : l10n.briefSharpenOfflineHint(),
                          type::bodyMedium.muted()));
    }
    if (!offersInterview()) {
        return;
    }
    if (assist.activeBriefDraft()) {
        content.add(aligned(Align::Start, new Button({.text = l10n.briefContinueDraft(),
                                                      .icon = Icon::PlayArrow,
                                                      .onTap = [this] { openInterview({}); }})));
    } else {
        content.add(
            aligned(Align::Start, new Button({.text = l10n.briefAmendButton(),
                                              .icon = Icon::Edit,
                                              .kind = ButtonKind::Outlined,
                                              .onTap = [this, brief] { openInterview(brief); }})));
    }
}

bool BriefViewScreen::offersInterview() const {
    return _app.interview && _app.assistConfigured() && _app.connectivity.isOnline();
}

void BriefViewScreen::openInterview(const std::optional<TranslationBrief>& seed) {
    BriefInterviewScreen::push(_app, seed);
}

void BriefViewScreen::showEvent(QShowEvent* event) {
    Page::showEvent(event);
    // The interview keeps its draft without telling anyone, so look again on coming back to it.
    refresh();
}

void BriefViewScreen::showActions() {
    const AppLocalizations& l10n = _app.l10n();
    const AssistStore& assist = _app.state.assist();
    const bool mayEdit = assist.canEditActiveBrief();
    QList<SheetAction> actions = {
        {.icon = Icon::ContentCopy,
         .label = l10n.briefCopyButton(),
         .action = [this] { copyBrief(_app, this); }},
        {.icon = Icon::Share,
         .label = l10n.briefExportButton(),
         .action = [this] { launch(exportBrief(_app, this)); }},
    };
    if (mayEdit) {
        actions.append({.icon = Icon::FileOpen,
                        .label = l10n.briefImportButton(),
                        .action = [this] { launch(importBrief(_app, this)); }});
    }
    if (!assist.activeBriefVersions().isEmpty()) {
        actions.append(
            {.icon = Icon::History, .label = l10n.briefVersionHistoryButton(), .action = [this] {
                 _app.ui.pages.push(new BriefVersionHistoryScreen(_app));
             }});
    }
    if (mayEdit) {
        actions.append({.icon = Icon::Delete,
                        .label = l10n.briefDeleteButton(),
                        .color = colors::error,
                        .action = [this] { launch(deleteBrief()); }});
    }
    launch(showActionSheet(_app.ui, this, actions));
}

QCoro::Task<> BriefViewScreen::deleteBrief() {
    const AppLocalizations& l10n = _app.l10n();
    const bool confirmed = co_await guarded(
        this, showDestructiveConfirm(_app.ui, l10n.briefDeleteTitle(), l10n.briefDeleteBody(),
                                     l10n.briefDeleteButton()));
    if (!confirmed) {
        co_return;
    }
    _app.state.assist().deleteBrief();
    _app.ui.snackBars.show({.text = _app.l10n().briefDeletedMessage()});
}

} // namespace orvel
