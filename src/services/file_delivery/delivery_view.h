#pragma once

#include "utils/task.h"

#include <QString>

#include <optional>

namespace orvel {

enum class ExportDestination { saveToDevice, sendToApp };

enum class DeliveryNotice { cancelled, saved, failed };

/// What a delivery needs of the view that started it. It outlives that view, which may close during
/// any wait.
class DeliveryView {
public:
    virtual ~DeliveryView() = default;

    /// Once false, nothing else is called.
    [[nodiscard]] virtual bool isShown() const = 0;
    /// None when the user closes the question.
    [[nodiscard]] virtual QCoro::Task<std::optional<ExportDestination>> pickDestination() = 0;
    virtual void showNotice(DeliveryNotice notice) = 0;
    virtual void showMessage(const QString& message) = 0;
};

} // namespace orvel
