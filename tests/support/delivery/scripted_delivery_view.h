#pragma once

#include "services/file_delivery/delivery_view.h"

namespace orvel::test {

/// Delivers to a file chosen ahead, and answers every question as told.
class ScriptedDeliveryView final : public DeliveryView {
public:
    [[nodiscard]] bool isShown() const override { return true; }
    QCoro::Task<std::optional<ExportDestination>> pickDestination() override {
        co_return ExportDestination::saveToDevice;
    }
    void showNotice(DeliveryNotice) override {}
    void showMessage(const QString&) override {}
};

} // namespace orvel::test
