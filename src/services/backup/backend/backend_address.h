#pragma once

#include <QUrl>

namespace orvel {

/// Whether credentials may be sent to `url`: HTTPS, or plain HTTP to this computer alone.
[[nodiscard]] bool isAllowedBackendUrl(const QUrl& url);

/// Whether two addresses share scheme, host and port, so that one may receive what the other
/// was given.
[[nodiscard]] bool isSameOrigin(const QUrl& a, const QUrl& b);

} // namespace orvel
