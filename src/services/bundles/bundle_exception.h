#pragma once

#include <QString>

#include <exception>
#include <stdexcept>

namespace orvel {

/// The one failure of bundle work. Messages of the bundle service are for logs and for the screens,
/// which put them into the user's words; a screen's own are `userFacing` already.
class BundleException : public std::runtime_error {
public:
    explicit BundleException(const QString& message, std::exception_ptr cause = nullptr,
                             bool userFacing = false);

    [[nodiscard]] const QString& message() const { return _message; }
    [[nodiscard]] const std::exception_ptr& cause() const { return _cause; }
    [[nodiscard]] bool userFacing() const { return _userFacing; }

private:
    QString _message;
    std::exception_ptr _cause;
    bool _userFacing;
};

} // namespace orvel
