/*
 * Builds the exception of bundle work: what() carries the message with its cause's text added,
 * while message() keeps the bare message.
 */
#include "services/bundles/bundle_exception.h"

namespace orvel {
namespace {

std::string describe(const QString& message, const std::exception_ptr& cause) {
    std::string text = "BundleException: " + message.toStdString();
    if (cause) {
        try {
            // An exception_ptr can be read only by throwing it again.
            std::rethrow_exception(cause);
        } catch (const std::exception& error) {
            text += std::string(" (") + error.what() + ")";
        } catch (...) {
            text += " (unknown error)";
        }
    }
    return text;
}

} // namespace

// The base is initialised first, so describe sees the cause before it is moved.
BundleException::BundleException(const QString& message, std::exception_ptr cause, bool userFacing)
    : std::runtime_error(describe(message, cause)),
      _message(message),
      _cause(std::move(cause)),
      _userFacing(userFacing) {}

} // namespace orvel
