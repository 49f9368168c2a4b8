#include "providers/packaged_data/sensitive_asset_format.h"
#include "screenshots/scene.h"
#include "utils/async.h"
#include "utils/files.h"
#include "views/end_user_terms/end_user_terms_dialog.h"

#include <QCoreApplication>

namespace orvel::test {
namespace {

const Scene updateBanner("content-update", [](TestApp& app, const Shoot& shoot) {
    // The copy of a catalogue fetched earlier, which names a newer release.
    QCoreApplication::setApplicationVersion(u"1.0.0"_s);
    writeFileDurably(app.profile.supportPath(u"catalog_cache.enc"_s),
                     encryptSensitiveAsset(uR"({"bundles": [], "appReleases": {"windows":
                         {"latestVersion": "1.1.0", "url": "https://example.org/orvel"}}})"_s));
    app.restart();
    std::ignore = app->find(u"appUpdateBanner"_s);
    shoot(u"shell-update-banner"_s);
    QCoreApplication::setApplicationVersion({});
});

const Scene contentTerms("content-terms", [](TestApp& app, const Shoot& shoot) {
    launch(requestEndUserTermsAcceptance(app.context().contentTerms));
    std::ignore = app->find(u"endUserTermsAccept"_s);
    shoot(u"content-terms"_s);
    app->click(u"endUserTermsRead"_s);
    shoot(u"content-terms-full"_s);
    app->click(u"endUserTermsDecline"_s);
    launch(showEndUserTermsReader(app.context().contentTerms));
    std::ignore = app->find(u"endUserTermsClose"_s);
    shoot(u"content-terms-reader"_s);
    app->click(u"endUserTermsClose"_s);
});

} // namespace
} // namespace orvel::test
