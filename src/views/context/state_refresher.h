#pragma once

#include "providers/store/topics.h"
#include "views/context/view_context.h"
#include "views/kit/refresher.h"

namespace orvel {

/// A `Refresher` that also follows some topics of the application's state.
///
///     StateRefresher _refresher{_app, this, Topic::takes | Topic::selection, [this] { refresh();
///     }};
class StateRefresher : public Refresher {
public:
    StateRefresher(const ViewContext& app, QWidget* view, Topics topics,
                   std::function<void()> refresh);
};

/// Calls `react` on each change of one of `topics`, shown or not, for as long as `owner` lives.
void onStateChange(const ViewContext& app, QObject* owner, Topics topics,
                   std::function<void()> react);

} // namespace orvel
