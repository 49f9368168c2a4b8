#pragma once

#include <QString>

#include <chrono>

namespace orvel {

// u"text"_s, "text"_L1, "bytes"_ba and 30s, everywhere in our namespace.
using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

} // namespace orvel
