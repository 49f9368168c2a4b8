#pragma once

#include "utils/json.h"

#include <QString>

namespace orvel::test {

// The shapes that the assistant's two backend functions accept. Each check gives what is wrong
// with a body, or an empty text: the keys in their order, "operation" first, every key that must
// be there, and none that is sent empty where it should be left out.

[[nodiscard]] QString problemWithAiAssistBody(const Json& body);
[[nodiscard]] QString problemWithAssistChatBody(const Json& body);

} // namespace orvel::test
