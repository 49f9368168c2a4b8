#pragma once

#include <stdexcept>

namespace orvel {

/// The preference store cannot be read or written.
class PreferenceException : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// A key holds a value of another type than the one asked for.
class PreferenceTypeException : public PreferenceException {
public:
    using PreferenceException::PreferenceException;
};

/// The file was written by a newer release, whose records this one cannot take for its own.
class PreferenceNewerVersionException : public PreferenceException {
public:
    using PreferenceException::PreferenceException;
};

} // namespace orvel
