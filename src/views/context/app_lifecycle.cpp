/*
 * Keeps the exit handlers of living owners and asks them all in turn, where one `cancel` decides
 * the answer.
 */
#include "views/context/app_lifecycle.h"

#include <utility>

namespace orvel {

void AppLifecycle::onExitRequest(QObject* owner, std::function<ExitAnswer()> handler) {
    _exitHandlers.removeIf([](const ExitHandler& each) { return each.owner.isNull(); });
    _exitHandlers.append({owner, std::move(handler)});
}

ExitAnswer AppLifecycle::askToExit(ExitAsker asker) {
    // Put back after the loop, so a nested request leaves the outer asker unchanged.
    const ExitAsker outer = std::exchange(_asker, asker);
    auto answer = ExitAnswer::exit;
    // A copy, since a handler may open or close an editor.
    for (const auto handlers = _exitHandlers; const auto& handler : handlers) {
        // An earlier handler may have destroyed this owner, so it is checked before the call.
        if (handler.owner && handler.answer() == ExitAnswer::cancel) {
            answer = ExitAnswer::cancel;
        }
    }
    _asker = outer;
    return answer;
}

} // namespace orvel
