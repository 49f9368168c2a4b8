#pragma once

namespace orvel {

/// What the explanation card shows besides its header.
enum class ExplanationBody { waiting, explanation, prompt, offline };

/// What decides how the explanation card looks, apart from its text.
struct ExplanationCardInputs {
    /// The card fills the focus view.
    bool focused = false;
    /// The user opened the card on the tab.
    bool expanded = false;
    bool generating = false;
    /// An explanation of the passage is at hand, and what of it can be read aloud.
    bool hasExplanation = false;
    bool hasSpokenText = false;
    bool online = true;
};

/// Which of the card's parts show.
struct ExplanationCardState {
    bool open = false;
    ExplanationBody body = ExplanationBody::offline;
    bool showsPin = false;
    bool showsListen = false;
    bool showsMore = false;
    bool showsFocusButton = false;
    bool showsExpandButton = false;

    bool operator==(const ExplanationCardState&) const = default;
};

/// A closed card offers to listen; an open one its actions and the focus view. While the assistant
/// works the card waits; else it shows the explanation, or offers to ask for one while online.
[[nodiscard]] ExplanationCardState explanationCardState(const ExplanationCardInputs& inputs);

} // namespace orvel
