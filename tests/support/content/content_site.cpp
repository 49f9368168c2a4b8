/*
 * Puts the fixture content into the folder that nginx serves: the bundles and packs as links, so
 * nothing is copied, and the catalogue as a file of its own, because its addresses must carry this
 * server's host and port.
 */
#include "support/content/content_site.h"

#include "support/content/content_catalogue_server.h"
#include "support/content/fixture_content.h"
#include "utils/files.h"

#include <QFile>

#include <stdexcept>

namespace orvel::test {

ContentSite::ContentSite() {
    const QString folder = _nginx.folder();
    for (const QString& part : {QStringLiteral("bundles"), QStringLiteral("packs")}) {
        if (!QFile::link(fixtureContentFolder() + u'/' + part, folder + u'/' + part)) {
            throw std::runtime_error("Cannot serve the fixture content");
        }
    }
    writeFileDurably(folder + QStringLiteral("/catalog.json"),
                     servedFixtureCatalogue(QStringLiteral("https://") + host()));
}

} // namespace orvel::test
