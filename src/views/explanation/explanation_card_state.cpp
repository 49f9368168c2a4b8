/*
 * Derives from a few flags which parts of the explanation card show, and keeps no state of its
 * own.
 */
#include "views/explanation/explanation_card_state.h"

namespace orvel {

ExplanationCardState explanationCardState(const ExplanationCardInputs& inputs) {
    const bool open = inputs.focused || inputs.expanded;
    ExplanationBody body = ExplanationBody::offline;
    // The first match wins: a running request shows the wait even over an explanation at hand, and
    // an explanation shows offline too.
    if (inputs.generating) {
        body = ExplanationBody::waiting;
    } else if (inputs.hasExplanation) {
        body = ExplanationBody::explanation;
    } else if (inputs.online) {
        body = ExplanationBody::prompt;
    }
    return {.open = open,
            .body = body,
            .showsPin = inputs.hasExplanation,
            .showsListen = !open && inputs.hasSpokenText,
            .showsMore = open && inputs.hasSpokenText,
            .showsFocusButton = open && !inputs.focused,
            .showsExpandButton = !inputs.focused};
}

} // namespace orvel
