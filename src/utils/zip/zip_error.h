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

/// An archive's directory lists more entries than its reader takes.
class TooManyEntriesError : public ArchiveBoundsError {
public:
    explicit TooManyEntriesError(unsigned long long count)
        : ArchiveBoundsError("The archive has too many entries."), _count(count) {}

    /// As the archive's directory declares it.
    [[nodiscard]] unsigned long long count() const { return _count; }

private:
    unsigned long long _count;
};

} // namespace orvel
