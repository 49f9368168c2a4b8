/*
 * Decides which backend addresses are accepted, https for any host and plain http for localhost or
 * a loopback address, and whether two addresses share an origin.
 */
#include "services/backup/backend/backend_address.h"

#include <QHostAddress>

namespace orvel {

bool isAllowedBackendUrl(const QUrl& url) {
    if (!url.isValid() || url.host().isEmpty()) {
        return false;
    }
    if (url.scheme() == u"https") {
        return true;
    }
    if (url.scheme() != u"http") {
        return false;
    }
    if (url.host() == u"localhost") {
        return true;
    }
    const QHostAddress address(url.host());
    return !address.isNull() && address.isLoopback();
}

bool isSameOrigin(const QUrl& a, const QUrl& b) {
    const int defaultPort = a.scheme() == u"https" ? 443 : 80;
    return a.scheme() == b.scheme() && a.host().compare(b.host(), Qt::CaseInsensitive) == 0 &&
           a.port(defaultPort) == b.port(defaultPort);
}

} // namespace orvel
