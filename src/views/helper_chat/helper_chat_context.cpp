/*
 * Leaves the decision to the assist store, which is handed this context's backend flag.
 */
#include "views/helper_chat/helper_chat_context.h"

#include "providers/assist/assist_store.h"
#include "providers/orvel_app_state.h"

namespace orvel {

bool HelperChatContext::assistConfigured() const {
    return state.assist().assistConfigured(backendConfigured);
}

} // namespace orvel
