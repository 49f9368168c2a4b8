/*
 * Checks what the explanation card shows for given inputs, one row per situation. The loop
 * compares whole states, so a control that appears unasked fails a row just as a missing one does.
 */
#include "views/explanation/explanation_card_state.h"

#include <gtest/gtest.h>

namespace orvel {
namespace {

TEST(ExplanationCardState, OffersWhatTheCardCanDoAsItStands) {
    using enum ExplanationBody;
    // Members that a row leaves out keep their defaults, so a row spells out only what sets it
    // apart. The last two rows rely on `online` being true by default: they differ in that input
    // alone, yet one expects `prompt` and the other `offline`. Among the rows with an explanation,
    // `generating` outranks it for the body but leaves the pin, and listen shows only on the
    // closed card.
    const struct {
        const char* name;
        ExplanationCardInputs inputs;
        ExplanationCardState expected;
    } cases[] = {
        {"closed with an explanation: listen, pin and unfold",
         {.hasExplanation = true, .hasSpokenText = true},
         {.body = explanation, .showsPin = true, .showsListen = true, .showsExpandButton = true}},
        {"open with an explanation: its actions and the focus view",
         {.expanded = true, .hasExplanation = true, .hasSpokenText = true},
         {.open = true,
          .body = explanation,
          .showsPin = true,
          .showsMore = true,
          .showsFocusButton = true,
          .showsExpandButton = true}},
        {"in the focus view: open, with no fold and no way into itself",
         {.focused = true, .hasExplanation = true, .hasSpokenText = true},
         {.open = true, .body = explanation, .showsPin = true, .showsMore = true}},
        {"an explanation with nothing to read: neither listen nor actions",
         {.expanded = true, .hasExplanation = true},
         {.open = true,
          .body = explanation,
          .showsPin = true,
          .showsFocusButton = true,
          .showsExpandButton = true}},
        {"asking again: it waits, though an explanation is at hand",
         {.expanded = true, .generating = true, .hasExplanation = true, .hasSpokenText = true},
         {.open = true,
          .body = waiting,
          .showsPin = true,
          .showsMore = true,
          .showsFocusButton = true,
          .showsExpandButton = true}},
        {"none yet, online: it offers to ask",
         {.expanded = true},
         {.open = true, .body = prompt, .showsFocusButton = true, .showsExpandButton = true}},
        {"none yet, offline: it says so",
         {.expanded = true, .online = false},
         {.open = true, .body = offline, .showsFocusButton = true, .showsExpandButton = true}},
    };
    for (const auto& [name, inputs, expected] : cases) {
        // The name tells which row failed, and the rows after it still run.
        EXPECT_EQ(explanationCardState(inputs), expected) << name;
    }
}

} // namespace
} // namespace orvel
