#pragma once

#include <memory>

class QWidget;

namespace orvel {

class GetContentController;
class GetContentView;
struct ContentEngineContext;
struct GetContentContext;

/// What the page's flows work with: the page's own catalogue and bundle services, its index for
/// what is on the device and how entries are named, and `dialogs` for what they ask.
[[nodiscard]] std::shared_ptr<const ContentEngineContext>
pageEngineContext(const GetContentContext& app, GetContentController& controller, QWidget& view,
                  std::shared_ptr<GetContentView> dialogs);

} // namespace orvel
