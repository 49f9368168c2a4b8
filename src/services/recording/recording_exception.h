#pragma once

#include <QString>

#include <stdexcept>

namespace orvel {

/// Audio could not be recorded, read or written. `what()` says why, in words for the user.
class RecordingException : public std::runtime_error {
public:
    explicit RecordingException(const QString& reason) : std::runtime_error(reason.toStdString()) {}
};

} // namespace orvel
