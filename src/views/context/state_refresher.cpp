#include "views/context/state_refresher.h"

#include "providers/orvel_app_state.h"
#include "views/context/app_context.h"

namespace orvel {

StateRefresher::StateRefresher(const AppContext& app, QWidget* view, Topics topics,
                               std::function<void()> refresh)
    : Refresher(app.ui, view, std::move(refresh)) {
    onStateChange(app, this, topics, [this] { request(); });
}

void onStateChange(const AppContext& app, QObject* owner, Topics topics,
                   std::function<void()> react) {
    QObject::connect(&app.state, &OrvelAppState::changed, owner,
                     [topics, react = std::move(react)](Topics changed) {
                         if (changed.testAnyFlags(topics)) {
                             react();
                         }
                     });
}

} // namespace orvel
