#pragma once

#include <stdexcept>

namespace orvel {

/// An archive is damaged, beyond its bounds, or could not be written.
class ZipError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

} // namespace orvel
