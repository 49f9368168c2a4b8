#pragma once

#include "services/file_delivery/delivery_view.h"

#include <memory>

class QObject;

namespace orvel {

struct Ui;

/// Asks for a delivery's destination in a sheet and reports in snack bars, for as long as `owner`,
/// the view that delivers, is alive.
[[nodiscard]] std::shared_ptr<DeliveryView> deliveryViewFor(const Ui& ui, QObject* owner);

} // namespace orvel
