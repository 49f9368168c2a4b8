/*
 * Finds out whether a memory card with resources should be adopted or offered, at launch and at
 * each return to the application. At launch the evaluation only stores what there is to say, and
 * the presenting step shows it later, once the window is ready for it. A return evaluates and
 * speaks in one go. Both ways share the offer dialog and a busy flag, which keeps a second offer
 * from opening over the first.
 */
#include "app/preloaded_card_prompts.h"

#include "app/app_scope.h"
#include "platform/preferences/preference_store.h"
#include "providers/orvel_app_state.h"
#include "providers/settings/settings_store.h"
#include "services/content/catalog/catalog_service.h"
#include "services/content/migration/resource_storage_location.h"
#include "utils/async.h"
#include "utils/literals.h"
#include "views/preloaded_cards/preloaded_card_dialogs.h"

#include <QLoggingCategory>
#include <QPointer>
#include <QScopeGuard>

namespace orvel {
namespace {

Q_LOGGING_CATEGORY(logCards, "orvel.preloaded_cards")

} // namespace

PreloadedCardPrompts::PreloadedCardPrompts(const AppScope& app)
    : _app(app),
      _location(std::make_unique<ResourceStorageLocationService>(app.preferences, app.folders,
                                                                 app.resourceStorage, app.clock,
                                                                 app.resourceStorageOperations)) {}

PreloadedCardPrompts::~PreloadedCardPrompts() = default;

// The service is made anew for each flow, while the storage location and the catalogue behind it
// are shared by all of them.
std::unique_ptr<PreloadedResourceCardService> PreloadedCardPrompts::makeService() {
    return std::make_unique<PreloadedResourceCardService>(_app.preferences, *_location,
                                                          &_app.catalog);
}

QCoro::Task<> PreloadedCardPrompts::evaluateOnLaunch() {
    const auto service = makeService();
    const PreloadedCardEvaluation evaluation = co_await guarded(this, service->evaluateForLaunch());
    // Adoption happens here at once, and only the notice waits; an offer waits as a whole. One
    // evaluation never stores both, and one that calls for neither stores nothing.
    if (evaluation.shouldAutoAdopt && evaluation.candidate) {
        co_await guarded(this, service->adoptCandidate(*evaluation.candidate, &_app.catalog));
        _pendingInform = evaluation.candidate->label;
    } else if (evaluation.shouldOfferFork && evaluation.candidate) {
        _pendingOffer = evaluation;
    }
}

QCoro::Task<> PreloadedCardPrompts::presentIfNeeded() {
    // Exchanging with an empty value takes the notice out, so a second call does not repeat it.
    if (const auto label = std::exchange(_pendingInform, std::nullopt)) {
        inform(*label);
    }
    // The offer is taken out even when a resume is busy, and is then dropped: that flow makes its
    // own evaluation.
    if (auto evaluation = std::exchange(_pendingOffer, std::nullopt); evaluation && !_busy) {
        co_await guarded(this, offerKeptEvaluation(std::move(*evaluation)));
    }
}

QCoro::Task<> PreloadedCardPrompts::offerKeptEvaluation(PreloadedCardEvaluation evaluation) {
    _busy = true;
    // The flow ends by unwinding when the window went away meanwhile, and must not touch it then.
    const auto idle = qScopeGuard([alive = QPointer(this)] {
        if (alive) {
            alive->_busy = false;
        }
    });
    co_await guarded(this, maybeOffer(std::move(evaluation)));
}

QCoro::Task<> PreloadedCardPrompts::handleResume() {
    if (_busy) {
        co_return;
    }
    _busy = true;
    // The guard clears the flag on a normal end, on an exception and on unwinding alike. Without
    // it, one failed check would turn away every later resume.
    const auto idle = qScopeGuard([alive = QPointer(this)] {
        if (alive) {
            alive->_busy = false;
        }
    });
    co_await guarded(this, evaluateOnResume());
}

// Unlike the launch, this first loads the catalogue's stored state, and after an adoption has the
// catalogue take up the card's content before the user is told.
QCoro::Task<> PreloadedCardPrompts::evaluateOnResume() {
    co_await guarded(this, _app.catalog.loadStoredState());
    const auto service = makeService();
    const PreloadedCardEvaluation evaluation = co_await guarded(this, service->evaluateForLaunch());
    if (evaluation.shouldAutoAdopt && evaluation.candidate) {
        co_await guarded(this, service->adoptCandidate(*evaluation.candidate, &_app.catalog));
        co_await guarded(this, _app.catalog.adoptResourceContent());
        inform(evaluation.candidate->label);
    } else if (evaluation.shouldOfferFork) {
        // The candidate is not tested here, as the offer itself returns when there is none.
        co_await guarded(this, maybeOffer(evaluation));
    }
}

QCoro::Task<> PreloadedCardPrompts::maybeOffer(PreloadedCardEvaluation evaluation) {
    // An import under way is not interrupted; the card comes up again at the next start or return.
    if (!evaluation.candidate || !evaluation.forkReason || _app.state.settings().pendingImport()) {
        co_return;
    }
    // A dialog closed any other way keeps this computer, as "Keep using this computer" does.
    const bool accepted =
        (co_await guarded(this, showPreloadedCardOfferDialog(_app.ui, *evaluation.forkReason)))
            .value_or(false);
    const auto service = makeService();
    PreloadedCardForkOfferOutcome outcome = PreloadedCardForkOfferOutcome::declined;
    try {
        // A refusal goes to the service too, with false as the last argument, so the dialog's
        // answer is completed either way.
        outcome = co_await guarded(this, service->completePreloadedCardForkOffer(
                                             *evaluation.candidate, &_app.catalog, accepted));
    } catch (const ResourceStorageUnavailableException&) {
        // The card was taken out, or turned out not to take content, after it was offered: the
        // user who said yes hears why the resources still come from this computer.
        showPreloadedCardUnavailableSnackBar(_app.ui);
        co_return;
    }
    // Only a real adoption is announced; a refusal ends without a notice.
    if (outcome == PreloadedCardForkOfferOutcome::adopted) {
        inform(evaluation.candidate->label);
    }
}

void PreloadedCardPrompts::inform(const QString& label) {
    qCInfo(logCards) << "Resources now come from a memory card";
    showPreloadedCardInformSnackBar(_app.ui, label);
}

} // namespace orvel
