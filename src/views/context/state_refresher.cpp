/*
 * Filters the state's change signal by topic and runs a callback on a match, which for a
 * `StateRefresher` is its own `request`.
 */
#include "views/context/state_refresher.h"

#include "providers/orvel_app_state.h"
#include "views/context/view_context.h"

namespace orvel {

StateRefresher::StateRefresher(const ViewContext& app, QWidget* view, Topics topics,
                               std::function<void()> refresh)
    : Refresher(app.ui, view, std::move(refresh)) {
    // With this object as owner, the connection ends when it is destroyed.
    onStateChange(app, this, topics, [this] { request(); });
}

void onStateChange(const ViewContext& app, QObject* owner, Topics topics,
                   std::function<void()> react) {
    QObject::connect(&app.state, &OrvelAppState::changed, owner,
                     [topics, react = std::move(react)](Topics changed) {
                         // One topic in common is enough, and a signal that carries several still
                         // reacts once.
                         if (changed.testAnyFlags(topics)) {
                             react();
                         }
                     });
}

} // namespace orvel
