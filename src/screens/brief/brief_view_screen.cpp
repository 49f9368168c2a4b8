/*
 * Shows the active project's brief, or ways to start one, and rebuilds its content from the assist
 * store whenever its refresher calls. refresh() picks the empty page or the brief, and showBrief
 * hands the brief to the reading object, which makes the text and drives the read-aloud bar.
 * Changes in the reading alone pass through refreshText and leave the rest standing. Since a
 * rebuild replaces the controls, the page keeps a few facts across it: where the keyboard was,
 * whether a translation was running and whether a draft was shown.
 */
#include "screens/brief/brief_view_screen.h"

#include "l10n/display_text.h"
#include "providers/assist/assist_store.h"
#include "providers/orvel_app_state.h"
#include "providers/settings/settings_store.h"
#include "screens/brief/brief_interview_screen.h"
#include "screens/brief/brief_quick_start_screen.h"
#include "screens/brief/brief_reading.h"
#include "screens/brief/brief_version_screens.h"
#include "services/system/connectivity_provider.h"
#include "utils/async.h"
#include "views/brief/brief_sections.h"
#include "views/content_views/otn_rich_content.h"
#include "views/kit/controls/accessibility.h"
#include "views/kit/controls/button.h"
#include "views/kit/controls/info_bars.h"
#include "views/kit/controls/label.h"
#include "views/kit/controls/progress.h"
#include "views/kit/input/focus_handing.h"
#include "views/kit/layout/scroll_column.h"
#include "views/kit/overlays/action_sheet.h"
#include "views/kit/overlays/dialogs.h"
#include "views/kit/overlays/layer_stack.h"
#include "views/kit/overlays/snack_bar.h"
#include "views/speech/tts_controls.h"

#include <QApplication>
#include <QTimer>

namespace orvel {
namespace {

/// Below it the brief invites more detail.
constexpr int sharpenBelowPercent = 60;

} // namespace

// The store has the last word; the context only adds whether a backend is configured.
bool BriefContext::assistConfigured() const {
    return state.assist().assistConfigured(backendConfigured);
}

void BriefViewScreen::push(const BriefContext& app) {
    app.ui.pages.push(new BriefViewScreen(app));
}

// The reading has to be made before the bar that holds its controls, and members are initialised
// in the order of their declaration, not in the order written here.
BriefViewScreen::BriefViewScreen(const BriefContext& app)
    : Page(app.ui),
      _app(app),
      _more(appBar().addAction({.icon = Icon::MoreVert, .onTap = [this] { showActions(); }})),
      _reading(new BriefReading(app, this)),
      _readAloudBar(boxed(column({.align = Align::Fill},
                                 {padded({16, 8, 16, 8}, _reading->controls()), divider()}))),
      _content(column({.padding = 16, .spacing = 16, .maxWidth = readingWidth}, {})),
      _translation(new BriefTranslation(app.state.assist(), app.translate, this)) {
    // Stands outside the scrolling column, so the controls stay in reach while a long brief
    // scrolls under them.
    body().add(_readAloudBar);
    body().add(expanded(new ScrollColumn({}, {_content})));
    // The page is built once each time it shows, however many of these come before: a brief can be
    // long, and building it is what costs.
    _refresher.on(&app.connectivity, &ConnectivityProvider::changed);
    _refresher.on(_translation, &BriefTranslation::changed);
    // Goes to refreshText and not to the refresher: a change in the reading concerns the text
    // alone, and a rebuild would make every other control again.
    connect(_reading, &BriefReading::textChanged, this, &BriefViewScreen::refreshText);
    app.ui.onLanguage(this, [this](const AppLocalizations& l10n) {
        appBar().setTitle(l10n.translationBriefTitle(), Icon::Explore);
        _more->setTooltip(l10n.moreActions());
    });
}

void BriefViewScreen::refresh() {
    // The notice's action makes way for a ring while the brief is put into the interface language,
    // and the ring for "Retry" when that fails: the keyboard waits on the page meanwhile, and goes
    // on to the action that comes, rather than to whatever follows in the window.
    const QWidget* focused = QApplication::focusWidget();
    // True if the keyboard is in the notice now, or was there earlier and still waits on the page.
    // Pressing "Translate" sets it, the rebuild with the ring keeps it, and a failure finds it set
    // and passes the keyboard to "Retry". If the user has moved to another control meanwhile, it
    // turns false.
    _noticeKeyboard = (_noticeKeyboard && focused == this) ||
                      (focused && _notice && _notice->isAncestorOf(focused));
    if (_noticeKeyboard) {
        // Has to come before the rebuild, which destroys the focused button: Qt would then pass
        // the focus on by itself.
        setFocus(Qt::OtherFocusReason);
    }
    // Any other control of the page that had the keyboard hands it to the one made in its place.
    rebuildKeepingFocus(*this, [this] {
        // Forgotten first, so that whatever the new build does not make stays null. A textChanged
        // that arrives before the new column exists then finds no column, and refreshText returns.
        _notice = nullptr;
        _noticeAction = nullptr;
        _content->clear();
        _text = nullptr;
        _shownText = nullptr;
        const AssistStore& assist = _app.state.assist();
        const auto brief = assist.activeBrief();
        const bool mayEdit = assist.canEditActiveBrief();
        // Remembered for showEvent, which compares it with the store to see whether this build is
        // out of date.
        _draftShown = assist.activeBriefDraft().has_value();
        // The menu and the read-aloud bar both act on a brief, so neither shows without one.
        _more->setVisible(brief.has_value());
        _readAloudBar->setVisible(brief.has_value());
        if (brief) {
            showBrief(*_content, *brief, mayEdit);
        } else {
            showEmpty(*_content, mayEdit);
        }
    });
    if (_noticeKeyboard && _noticeAction) {
        // New controls show on the next turn of the event loop, and only a shown one takes the
        // focus; by then the user may have moved it on.
        QTimer::singleShot(0, _noticeAction, [this, action = _noticeAction] {
            // The pointer is checked as well because another refresh may have replaced the button
            // before this turn comes.
            if (action && QApplication::focusWidget() == this) {
                LayerStack::focusOrKeep(*action, Qt::OtherFocusReason);
            }
        });
    }
    // Goes on waiting only while a translation runs and no button has come. Once the action is
    // there, or the translation has ended without one, the wait is over, so a later refresh does
    // not pull the keyboard into the notice.
    _noticeKeyboard = _noticeKeyboard && !_noticeAction && _translation->isTranslating();
}

void BriefViewScreen::showEmpty(FlexLayout& content, bool mayEdit) {
    const AppLocalizations& l10n = _app.l10n();
    content.add(gap(48));
    content.add(new Label({.text = l10n.briefEmptyState(),
                           .style = type::bodyLarge.muted(),
                           .align = TextAlign::Center}));
    // Someone who may not edit sees the message alone, since everything below creates a brief.
    if (!mayEdit) {
        return;
    }
    // The style is left to the caller: outlined beside the interview, which is then the main way
    // in, and filled when the quick start takes that place.
    const auto quickStart = [this, &l10n](ButtonKind kind) {
        return aligned(
            Align::Center,
            new Button({.text = l10n.briefQuickStartButton(),
                        .icon = Icon::Bolt,
                        .kind = kind,
                        .onTap = [this] { launch(BriefQuickStartScreen::open(_app, this)); }}));
    };
    if (offersInterview()) {
        // Both wordings lead to the same call without a seed; the draft changes only the text and
        // the icon.
        const bool hasDraft = _app.state.assist().activeBriefDraft().has_value();
        content.add(aligned(
            Align::Center,
            new Button({.text = hasDraft ? l10n.briefContinueDraft() : l10n.briefBuildButton(),
                        .icon = hasDraft ? Icon::PlayArrow : Icon::AutoAwesome,
                        .onTap = [this] { openInterview({}); }})));
        content.add(quickStart(ButtonKind::Outlined));
    } else {
        content.add(quickStart(ButtonKind::Filled));
        // Explains a missing interview only where a connection would help. Without a configured
        // assistant, going online would change nothing, so nothing is said.
        if (_app.assistConfigured() && !_app.connectivity.isOnline()) {
            content.add(new Label({.text = l10n.briefAssistantNeedsConnection(),
                                   .style = type::bodyMedium.muted(),
                                   .align = TextAlign::Center}));
        }
    }
    // Offered in both cases above, with or without the assistant.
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
    // Must come before refreshText, which has the text made from this brief. The text shown may be
    // a translation, while `brief` stays as it was written and supplies the score and the start of
    // an amendment.
    _reading->setBrief(assist.displayBrief().value_or(brief));
    if (assist.briefInOtherLanguage() && _app.assistConfigured()) {
        content.add(languageNotice());
    }
    // The versions come oldest first, so the last is the current one. A brief without saved
    // versions gets a header without a number.
    content.add(label(versions.isEmpty() ? l10n.briefCompleteHeader(brief.completenessScore)
                                         : l10n.briefVersionHeader(versions.last().versionNumber,
                                                                   brief.completenessScore),
                      type::titleMedium));
    // A column of its own, so that refreshText can clear the text without touching the header
    // above or the buttons below.
    _text = column({.align = Align::Fill}, {});
    content.add(_text);
    refreshText();
    if (!mayEdit) {
        return;
    }
    // The estimate is worked out from the brief's content and is separate from the score in the
    // header. At 59 the hint shows, at 60 it does not.
    if (brief.estimateCompleteness() < sharpenBelowPercent) {
        content.add(label(_app.connectivity.isOnline() ? l10n.briefSharpenHint()
                                                       : l10n.briefSharpenOfflineHint(),
                          type::bodyMedium.muted()));
    }
    // Offline too: the interview says itself when it cannot reach the assistant.
    if (!_app.interview || !_app.assistConfigured()) {
        return;
    }
    // A draft goes first: while one exists the page offers to continue it, and not to begin an
    // amendment beside it.
    if (assist.activeBriefDraft()) {
        content.add(aligned(Align::Start, new Button({.text = l10n.briefContinueDraft(),
                                                      .icon = Icon::PlayArrow,
                                                      .onTap = [this] { openInterview({}); }})));
    } else {
        // Seeds the interview with the brief as written, not with the translation that may be on
        // screen, and copies it into the button because the parameter is gone by the time of the
        // tap.
        content.add(
            aligned(Align::Start, new Button({.text = l10n.briefAmendButton(),
                                              .icon = Icon::Edit,
                                              .kind = ButtonKind::Outlined,
                                              .onTap = [this, brief] { openInterview(brief); }})));
    }
}

QWidget* BriefViewScreen::languageNotice() {
    const AppLocalizations& l10n = _app.l10n();
    const AssistStore& assist = _app.state.assist();
    const QString written = contentLanguageEndonym(assist.activeBriefLanguage());
    // A reader hears that the translation runs, and how it ended: the eye sees the ring go.
    const bool translating = _translation->isTranslating();
    // Compares this build with the one before, as the page may be rebuilt several times during one
    // translation. From false to true the ring is announced, from true to true nothing is, and
    // from true to false the outcome is. The exchange uses up the change, so the notice must be
    // made only once per build.
    const bool wasTranslating = std::exchange(_noticeTranslating, translating);
    const auto heardOnce = [wasTranslating, translating](QWidget* notice, const QString& text) {
        if (wasTranslating && !translating) {
            makeArrivalAlert(*notice, text);
        }
        return notice;
    };
    // A finished translation needs no action, and `_notice` stays null. A keyboard that waited on
    // the page therefore stays there.
    if (assist.briefTranslationForCurrentLanguage()) {
        const QString text = l10n.briefTranslatedFromLanguage(written);
        return heardOnce(new Banner({.text = text, .icon = Icon::Language}), text);
    }
    QString text = l10n.briefWrittenInLanguage(written);
    const BriefTranslation::Problem problem = _translation->problem();
    if (problem == BriefTranslation::Problem::unavailable) {
        text = l10n.assistUnavailable();
    } else if (problem == BriefTranslation::Problem::unreachable) {
        text = l10n.assistError();
    }
    // Any problem changes three things together: the words, the tone of the banner and, further
    // down, the button, which then offers to try again.
    const bool failed = problem != BriefTranslation::Problem::none;
    auto* notice = new Banner({.text = text,
                               .icon = Icon::Language,
                               .tone = failed ? BannerTone::Error : BannerTone::Info});
    // Kept so that the next refresh can tell whether the keyboard was inside this notice.
    _notice = notice;
    heardOnce(notice, text);
    // The end of the notice holds one of three things: the ring while a translation runs, the
    // button when one can be started, or an icon when the device is offline.
    if (translating) {
        auto* ring = new ProgressRing({.size = 20, .thickness = 2});
        if (!wasTranslating) {
            makeArrivalAlert(*ring, l10n.assistGenerating());
        }
        notice->addTrailing(ring);
    } else if (_app.connectivity.isOnline()) {
        const QString into = contentLanguageEndonym(_app.state.settings().uiLanguage());
        _noticeAction =
            new Button({.text = failed ? l10n.retryButton() : l10n.briefTranslateToLanguage(into),
                        .icon = failed ? Icon::Refresh : Icon::Language,
                        .kind = ButtonKind::Text,
                        .onTap = [this] {
                            // The language is read at the tap, so the translation goes into the
                            // one that is set at that moment.
                            launch(_translation->translate(_app.state.settings().uiLanguage()));
                        }});
        notice->addTrailing(_noticeAction.get());
    } else {
        // No button here, since the translation needs the connection. When it returns, the
        // connectivity signal has the page rebuilt and the button appears.
        notice->addTrailing(new IconView({.icon = Icon::CloudOff}));
    }
    return notice;
}

void BriefViewScreen::refreshText() {
    // There is no column while the page shows no brief, yet the reading can still signal.
    if (!_text) {
        return;
    }
    // The reading moved on or a voice came: the text shown takes that in place, since making a
    // long one afresh is what costs.
    if (_shownText && _reading->textShown()) {
        _reading->updateText(*_shownText);
        return;
    }
    _text->clear();
    // May come back null; the column then stays empty, and the next call tries again because
    // `_shownText` is not set.
    _shownText = _reading->makeText();
    if (_shownText) {
        _text->add(_shownText.get());
    }
}

// Stricter than the test in showBrief, which leaves out the connection: on the empty page the
// interview gives way to the quick start when the device is offline.
bool BriefViewScreen::offersInterview() const {
    return _app.interview && _app.assistConfigured() && _app.connectivity.isOnline();
}

void BriefViewScreen::openInterview(const std::optional<TranslationBrief>& seed) {
    // Reading aloud is ended before the new page covers this one, as it is before the history
    // opens and before the brief is deleted.
    _reading->stopForLeaving();
    BriefInterviewScreen::push(_app, seed);
}

void BriefViewScreen::showEvent(QShowEvent* event) {
    Page::showEvent(event);
    // The interview keeps its draft without telling anyone, so look again on coming back from it;
    // but only then, since drawing a long brief again is what costs.
    if (_app.state.assist().activeBriefDraft().has_value() != _draftShown) {
        _refresher.request();
    }
}

void BriefViewScreen::showActions() {
    const AppLocalizations& l10n = _app.l10n();
    const AssistStore& assist = _app.state.assist();
    const bool mayEdit = assist.canEditActiveBrief();
    // The list is put together at each opening, so it follows the rights and versions of that
    // moment. Copying and exporting change nothing and are there for everyone.
    QList<SheetAction> actions = {
        {.icon = Icon::ContentCopy,
         .label = l10n.briefCopyButton(),
         .action = [this] { launch(copyBrief(_app, this)); }},
        {.icon = Icon::Share,
         .label = l10n.briefExportButton(),
         .action = [this] { launch(exportBrief(_app, this)); }},
    };
    if (mayEdit) {
        actions.append({.icon = Icon::FileOpen,
                        .label = l10n.briefImportButton(),
                        .action = [this] { launch(importBrief(_app, this)); }});
    }
    // Without a saved version the history would open on its empty message, so the entry is left
    // out.
    if (!assist.activeBriefVersions().isEmpty()) {
        actions.append(
            {.icon = Icon::History, .label = l10n.briefVersionHistoryButton(), .action = [this] {
                 _reading->stopForLeaving();
                 _app.ui.pages.push(new BriefVersionHistoryScreen(_app));
             }});
    }
    // Added last, so the one entry that destroys something stands at the end, and in the colour of
    // errors.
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
    // The coroutine pauses here for as long as the dialog is open, and the page may be closed in
    // that time; the guard ties the wait to the page, whose members are used afterwards.
    const bool confirmed = co_await guarded(
        this, showDestructiveConfirm(_app.ui, l10n.briefDeleteTitle(), l10n.briefDeleteBody(),
                                     l10n.briefDeleteButton()));
    if (!confirmed) {
        co_return;
    }
    _reading->stopForLeaving();
    // The message shows only if the store reports that it deleted the brief. It asks for the
    // localizations again, because the language may have changed while the dialog was open.
    if (_app.state.assist().deleteBrief()) {
        _app.ui.snackBars.show({.text = _app.l10n().briefDeletedMessage()});
    }
}

} // namespace orvel
