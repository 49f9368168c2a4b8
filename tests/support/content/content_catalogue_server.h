#pragma once

#include "support/network/scripted_https_server.h"

#include <QSet>

#include <memory>

namespace orvel::test {

/// The size of a made-up catalogue: every book of the Bible, in many languages, of several kinds.
struct CatalogueShape {
    int languages = 25;
    int books = 66;
    /// Bible text, study guides and translator notes, from the first kind on.
    int kinds = 3;
    /// Of every entry's ZIP.
    qint64 bundleBytes = 2'400'000;
    /// When above 0, every entry's translation and language names are this long, and carry
    /// right-to-left and embedding marks among their letters.
    int nameLength = 0;
};

/// A catalogue document of `shape`, whose entries download from `baseUrl`. Every entry is for
/// every project type; a few Bible books have recorded audio.
[[nodiscard]] QByteArray madeUpCatalogue(const CatalogueShape& shape, const QString& baseUrl);

/// The fixture set's "catalog.json" with its addresses under `baseUrl` and every entry offered to
/// every project type.
[[nodiscard]] QByteArray servedFixtureCatalogue(const QString& baseUrl);

/// The content catalogue on 127.0.0.1: the fixture set's "catalog.json", bundles and packs, with
/// their addresses pointing here and every entry offered to every project type. A test may
/// replace the catalogue, hold bundles back, or spoil one.
class ContentCatalogueServer {
public:
    /// On a free port, unless a port is given.
    explicit ContentCatalogueServer(quint16 port = 0);
    ~ContentCatalogueServer();

    /// "127.0.0.1:port", for the application's catalogue host.
    [[nodiscard]] QString host() const;
    [[nodiscard]] QString baseUrl() const;
    [[nodiscard]] ScriptedHttpsServer& server() const { return *_server; }

    void setCatalogue(QByteArray catalogue) { _catalogue = std::move(catalogue); }
    /// Back to the fixture set, with nothing held back, stalled or spoiled.
    void reset();
    /// Answers 404 for the catalogue, as a host that has none.
    void withholdCatalogue(bool withheld) { _catalogueWithheld = withheld; }
    /// Takes requests for the catalogue and never answers them.
    bool catalogueSilent = false;
    /// Bundles by file name ("ofxbible-eng-41.zip") whose downloads stall after half their bytes.
    QSet<QString> stalled;
    /// Bundles whose bytes are changed, so that their checksum fails.
    QSet<QString> spoiled;

private:
    [[nodiscard]] ScriptedResponse answer(const ReceivedRequest& request) const;

    std::unique_ptr<ScriptedHttpsServer> _server;
    QByteArray _fixtureCatalogue;
    QByteArray _catalogue;
    bool _catalogueWithheld = false;
};

} // namespace orvel::test
