#pragma once

class QWidget;

namespace orvel {

/// Lets `controls`, and the controls inside it, take no double click. Each of them changes what
/// stands where it was pressed, or undoes by a second press what the first did: the second press
/// of a double click would start the microphone after a send, send a note that the first began,
/// or take away the reaction that moves in under a removed one. It is taken for a slip of the
/// hand. Controls added later need another call.
void takeSinglePresses(QWidget& controls);

} // namespace orvel
