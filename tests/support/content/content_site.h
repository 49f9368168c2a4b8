#pragma once

#include "support/network/nginx_server.h"

namespace orvel::test {

/// The fixture content set on a real web server over HTTPS: its bundles and packs, and a
/// catalogue whose addresses point there, with every entry offered to every project type.
class ContentSite {
public:
    ContentSite();

    /// "127.0.0.1:port", for the application's catalogue host.
    [[nodiscard]] QString host() const { return _nginx.host(); }

private:
    NginxServer _nginx;
};

} // namespace orvel::test
