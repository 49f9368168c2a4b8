/*
 * Asks the user to accept the content terms, or shows them for reading, in one dialog with two
 * sets of buttons. `offerEndUserTermsForPassage` decides whether to ask and launches a coroutine,
 * which goes through `requestEndUserTermsAcceptance` to the terms store; the store is handed
 * `askForDecision` to open the dialog with. The answer travels back the same way as a bool, and
 * the caller's callback runs after a yes. The context is held by reference throughout, so it must
 * outlive the dialog and the pending tasks.
 */
#include "views/end_user_terms/end_user_terms_dialog.h"

#include "providers/orvel_app_state.h"
#include "providers/settings/settings_store.h"
#include "services/content/end_user_terms.h"
#include "services/playback/playback_services.h"
#include "services/speech/speech_services.h"
#include "services/speech/spoken_prompt.h"
#include "utils/async.h"
#include "utils/literals.h"
#include "views/end_user_terms/end_user_terms_context.h"
#include "views/kit/controls/icon_view.h"
#include "views/kit/overlays/layer_stack.h"

#include <QPointer>

namespace orvel {
namespace {

Label* centred(const QString& text, const TextStyle& style) {
    return new Label({.text = text, .style = style, .align = TextAlign::Center});
}

// `owner` is a QPointer taken by value, so the coroutine can tell after a wait whether the object
// still exists. It is tested before the dialog opens and again before the callback, as the owner
// may go while the user decides.
QCoro::Task<> offerAfterThisTurn(const EndUserTermsContext& app, QPointer<QObject> owner,
                                 std::function<void()> onAccepted) {
    co_await delay(std::chrono::milliseconds(0));
    if (!owner) {
        co_return;
    }
    const bool accepted = co_await requestEndUserTermsAcceptance(app);
    // Runs for either answer, and also when the owner has gone meanwhile, since the store has been
    // asked by then.
    app.endUserTerms.gestureEnded();
    if (accepted && owner && onAccepted) {
        onAccepted();
    }
}

QCoro::Task<bool> askForDecision(const EndUserTermsContext& app) {
    auto& dialog = app.ui.sheets.show(new EndUserTermsDialog(app, true));
    // A dialog that closes without a result counts as a refusal.
    co_return (co_await dialog.result<bool>()).value_or(false);
}

} // namespace

// With `requiresDecision` the dialog is not dismissible and shows the short body, with the full
// one folded behind a button. Otherwise it shows the full body and a single button that closes it,
// besides the one for listening.
EndUserTermsDialog::EndUserTermsDialog(const EndUserTermsContext& app, bool requiresDecision)
    : Sheet(app.ui, DialogOptions{.icon = Icon::LockOutlined,
                                  .iconColor = colors::tertiary,
                                  .iconSize = 40,
                                  .dismissible = !requiresDecision}),
      _app(app),
      _prompt(std::make_unique<SpokenPrompt>(app.speech.sharedRuntimeInstance(),
                                             app.playback.coordinator(), u"endUserTermsDialog"_s)) {
    setObjectName(u"endUserTermsDialog"_s);
    const AppLocalizations& l10n = app.l10n();
    add(centred(l10n.endUserTermsTitle(), type::titleLarge.bold()));
    add(centred(requiresDecision ? l10n.endUserTermsShortBody() : l10n.endUserTermsBody(),
                type::bodyMedium));

    auto* listenButton = add<Button>({.text = l10n.endUserTermsListen(),
                                      .icon = Icon::VolumeUp,
                                      .kind = ButtonKind::Outlined,
                                      .fullWidth = true,
                                      .onTap = [this] { this->listen(); }});
    listenButton->setObjectName(u"endUserTermsListen"_s);

    if (requiresDecision) {
        auto* reread = add<Button>({.text = l10n.endUserTermsReread(),
                                    .icon = Icon::MenuBook,
                                    .kind = ButtonKind::Text,
                                    .fullWidth = true,
                                    .onTap = [this] { toggleFullTerms(); }});
        reread->setObjectName(u"endUserTermsRead"_s);
        _fullBody = centred(l10n.endUserTermsBody(), type::bodyMedium);
        _fullBody->setObjectName(u"endUserTermsFullBody"_s);
        setShown(*_fullBody, false);
        add(_fullBody);
        auto* accept = add<Button>({.text = l10n.endUserTermsAccept(),
                                    .icon = Icon::Check,
                                    .fullWidth = true,
                                    .onTap = [this] { finish(true); }});
        accept->setObjectName(u"endUserTermsAccept"_s);
        setPrimaryAction(accept);
        auto* decline = add<Button>({.text = l10n.endUserTermsDecline(),
                                     .icon = Icon::Close,
                                     .kind = ButtonKind::Text,
                                     .fullWidth = true,
                                     .onTap = [this] { finish(false); }});
        decline->setObjectName(u"endUserTermsDecline"_s);
        // A tap beside the dialog decides nothing, but "back" says no.
        new BackHandler(this, [this] {
            finish(false);
            return true;
        });
    } else {
        auto* done = add<Button>(
            {.text = l10n.doneButton(), .icon = Icon::Check, .fullWidth = true, .onTap = [this] {
                 dismiss();
             }});
        done->setObjectName(u"endUserTermsClose"_s);
        setPrimaryAction(done);
    }
}

// Defined here, where `SpokenPrompt` is a complete type: the header only declares it, and the
// `unique_ptr` needs the whole type to delete it.
EndUserTermsDialog::~EndUserTermsDialog() = default;

void EndUserTermsDialog::listen() {
    const AppLocalizations& l10n = _app.l10n();
    const SettingsStore& settings = _app.state.settings();
    // The full body is read even where the dialog shows the short one, so hearing the terms does
    // not depend on unfolding them.
    _prompt->speak(l10n.endUserTermsTitle() + u". "_s + l10n.endUserTermsBody(),
                   {.uiLanguage = _app.ui.localization.language(),
                    .voiceName = settings.ttsVoiceName(),
                    .rate = settings.ttsSpeechRate()});
}

void EndUserTermsDialog::toggleFullTerms() {
    // `isHidden` tells whether the label itself is hidden, whatever its parents do, so its value
    // is the new state: true shows the label, false folds it. The label is null in the form for
    // reading, which has no button that leads here.
    setShown(*_fullBody, _fullBody->isHidden());
}

QCoro::Task<bool> requestEndUserTermsAcceptance(const EndUserTermsContext& app) {
    // No coroutine itself, it hands on the store's task. The dialog comes as a function, so that
    // it opens only if the store calls for it.
    return app.endUserTerms.requestAcceptance([&app] { return askForDecision(app); });
}

void offerEndUserTermsForPassage(const EndUserTermsContext& app, QObject* owner,
                                 PassageTermsOffer offer) {
    // The lookup of the passage comes last, after the test that the function is set, and is not
    // made for an offer already made, an empty reference or terms already accepted.
    if (offer.alreadyOffered || offer.indexReference.isEmpty() || app.endUserTerms.accepted() ||
        !offer.withholdsAppOnlyPassage || !offer.withholdsAppOnlyPassage(offer.indexReference)) {
        return;
    }
    // Runs in the caller's own turn, before the launch. A caller that sets `alreadyOffered` from
    // it is turned away at the first test above if it calls again before the dialog opens.
    if (offer.onWithheld) {
        offer.onWithheld();
    }
    launch(offerAfterThisTurn(app, owner, std::move(offer.onAccepted)));
}

QCoro::Task<> showEndUserTermsReader(const EndUserTermsContext& app) {
    // The reading form yields no answer, so the task waits for the closing and not for a result.
    auto& dialog = app.ui.sheets.show(new EndUserTermsDialog(app, false));
    co_await dialog.closed();
}

} // namespace orvel
