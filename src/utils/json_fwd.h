#pragma once

#include <nlohmann/json_fwd.hpp>

#include <memory>
#include <stdexcept>

namespace orvel {

/// A JSON value that keeps the order of its keys and tells integers from reals.
using Json = nlohmann::ordered_json;

/// Text that is not JSON, or a value that is missing or of the wrong type.
class JsonError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// The keys of a record that this version does not know, kept so that they can be written back.
/// Immutable and cheap to copy.
class UnknownFields {
public:
    UnknownFields() = default;
    /// Anything but an object counts as empty.
    explicit UnknownFields(Json object);

    [[nodiscard]] bool isEmpty() const { return _object == nullptr; }
    /// Always an object.
    [[nodiscard]] const Json& json() const;

    /// The order of keys takes no part.
    bool operator==(const UnknownFields& other) const;

private:
    std::shared_ptr<const Json> _object;
};

} // namespace orvel
