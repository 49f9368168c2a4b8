#pragma once

#include "services/content/catalog/preloaded_resource_cards.h"
#include "utils/task.h"

#include <QObject>

#include <memory>
#include <optional>

namespace orvel {

struct AppScope;

/// The main shell's side of preloaded memory cards: a card that qualifies is adopted, or offered,
/// during the start-up check and whenever the application becomes active again, and the user is
/// told which card the resources now come from.
class PreloadedCardPrompts : public QObject {
    Q_OBJECT

public:
    explicit PreloadedCardPrompts(const AppScope& app);
    ~PreloadedCardPrompts() override;

    /// A step of the start-up check: adopts a card at once, or keeps the offer for later.
    [[nodiscard]] QCoro::Task<> evaluateOnLaunch();
    /// Once the shell shows: the notice of an adoption, or the offer kept at launch. Ends when the
    /// offer is answered.
    [[nodiscard]] QCoro::Task<> presentIfNeeded();
    [[nodiscard]] QCoro::Task<> handleResume();

private:
    [[nodiscard]] std::unique_ptr<PreloadedResourceCardService> makeService();
    [[nodiscard]] QCoro::Task<> offerKeptEvaluation(PreloadedCardEvaluation evaluation);
    [[nodiscard]] QCoro::Task<> evaluateOnResume();
    [[nodiscard]] QCoro::Task<> maybeOffer(PreloadedCardEvaluation evaluation);
    void inform(const QString& label);

    const AppScope& _app;
    std::unique_ptr<ResourceStorageLocationService> _location;
    std::optional<PreloadedCardEvaluation> _pendingOffer;
    std::optional<QString> _pendingInform;
    bool _busy = false;
};

} // namespace orvel
