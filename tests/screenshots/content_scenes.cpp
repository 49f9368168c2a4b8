/*
 * Registers three scenes, each a name and a function that brings a TestApp into some state and
 * calls shoot with a picture's name. The first two prepare what the application reads when it
 * starts, a cached catalogue and the journal of an unfinished move, then start it again and wait
 * for what it shows. The third opens the terms in a running application, first as a request for
 * acceptance and then as a reader.
 */
#include "platform/preferences/preference_store.h"
#include "providers/packaged_data/sensitive_asset_format.h"
#include "screenshots/scene.h"
#include "services/resource_root/resource_migration_journal.h"
#include "utils/async.h"
#include "utils/files.h"
#include "views/end_user_terms/end_user_terms_dialog.h"

#include <QCoreApplication>

namespace orvel::test {
namespace {

const Scene updateBanner("content-update", [](TestApp& app, const Shoot& shoot) {
    // The copy of a catalogue fetched earlier, which names a newer release.
    QCoreApplication::setApplicationVersion(u"1.0.0"_s);
    // Written before the restart, so that the new start finds it: 1.1.0 here against the running
    // 1.0.0 brings up the banner.
    writeFileDurably(app.profile.supportPath(u"catalog_cache.enc"_s),
                     encryptSensitiveAsset(uR"({"bundles": [], "appReleases": {"windows":
                         {"latestVersion": "1.1.0", "url": "https://example.org/orvel"}}})"_s));
    app.restart();
    std::ignore = app->find(u"appUpdateBanner"_s);
    shoot(u"shell-update-banner"_s);
    // The version belongs to the whole process, so a later scene would otherwise still run as
    // 1.0.0.
    QCoreApplication::setApplicationVersion({});
});

const Scene moveUndone("content-move-undone", [](TestApp& app, const Shoot& shoot) {
    // A move to a card that a crash cut short, which the next start takes back.
    app.stop();
    const QString card = app.profile.outsidePath(u"card/orvel_resources"_s);
    makeFile(card + u"/content_bundles/qv/eng/1/book.json"_s);
    std::ignore = await(writeResourceMigrationJournal(
        app.profile.reopenPreferences(),
        {.sourceContentRoot = app.profile.folders().orvelApplicationSupportDirectory(),
         .destContentRoot = card,
         .phase = u"copy"_s,
         .destWasEmpty = true}));
    // The preferences are open here only between stop and start, while the application is down.
    app.profile.closePreferences();
    app.start();
    std::ignore = app->find(app.l10n().resourceStorageMoveCutShortUndone());
    shoot(u"shell-move-undone"_s);
});

const Scene contentTerms("content-terms", [](TestApp& app, const Shoot& shoot) {
    // Launched rather than awaited, since the answer comes from the click on decline further down.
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
