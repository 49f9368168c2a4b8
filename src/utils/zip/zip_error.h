#pragma once

#include <stdexcept>

namespace orvel {

/// An archive is damaged, beyond its bounds, or could not be written.
class ZipError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// An archive holds more entries or more bytes than its reader takes.
class ArchiveBoundsError : public ZipError {
public:
    using ZipError::ZipError;
};

} // namespace orvel
