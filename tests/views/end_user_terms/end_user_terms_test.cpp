/*
 * Checks that the terms for app-only content are asked for once, remembered, and required before
 * such content is installed. Requests run as coroutines that are started and left to run, so a
 * test starts one, answers the dialog by its buttons and waits for the shared result to be filled
 * in. A refusal holds until gestureEnded() is called, and until then further requests are refused
 * without a dialog; an acceptance outlasts a restart. The installation test takes such requests
 * through download, import and the move of the audio into the cache.
 */
#include "app/app_scope.h"
#include "models/content/catalog_rules.h"
#include "platform/preferences/preference_store.h"
#include "services/content/catalog/catalog_service.h"
#include "services/content/content_cache_service.h"
#include "services/content/embedded_audio_migration.h"
#include "services/content/end_user_terms.h"
#include "services/content/install/content_bundle_service.h"
#include "support/app/test_app.h"
#include "support/content/test_archive.h"
#include "support/network/nginx_server.h"
#include "utils/async.h"
#include "utils/files.h"
#include "utils/hash.h"
#include "views/end_user_terms/end_user_terms_dialog.h"
#include "views/kit/controls/icon_view.h"

#include <QFileInfo>

#include <gtest/gtest.h>

namespace orvel {
namespace {

// Empty while the request is open. An empty optional does not equal false, so a refusal can be
// told from no answer yet.
struct Asked {
    std::optional<bool> answer;
};

// The shared pointer is taken by value, so the coroutine's frame keeps the result alive; the
// context is a reference and has to outlive the request.
QCoro::Task<> ask(const EndUserTermsContext& app, std::shared_ptr<Asked> asked) {
    asked->answer = co_await requestEndUserTermsAcceptance(app);
}

std::shared_ptr<Asked> startAsking(const test::TestApp& app) {
    auto asked = std::make_shared<Asked>();
    launch(ask(app.context().contentTerms, asked));
    return asked;
}

TEST(EndUserTerms, AsksOnceAtATimeAndNotAgainInTheSameGesture) {
    test::TestApp app;
    // The second request joins the dialog that the first one opened, and one answer settles both.
    const auto first = startAsking(app);
    const auto second = startAsking(app);
    ASSERT_TRUE(app->waitFor(u"endUserTermsDialog"_s));
    EXPECT_EQ(app->all<EndUserTermsDialog>().size(), 1);

    app->click(u"endUserTermsRead"_s);
    EXPECT_TRUE(app->shows(u"endUserTermsFullBody"_s));
    app->click(u"endUserTermsRead"_s);
    EXPECT_FALSE(app->shows(u"endUserTermsFullBody"_s));

    app->goBack();
    ASSERT_TRUE(test::waitUntil([&] { return first->answer && second->answer; }));
    EXPECT_EQ(first->answer, false);
    EXPECT_EQ(second->answer, false);

    const auto again = startAsking(app);
    ASSERT_TRUE(test::waitUntil([&] { return again->answer.has_value(); }));
    EXPECT_EQ(again->answer, false);
    EXPECT_FALSE(app->shows(u"endUserTermsDialog"_s));

    app.context().contentTerms.endUserTerms.gestureEnded();
    const auto agreed = startAsking(app);
    app->click(u"endUserTermsAccept"_s);
    ASSERT_TRUE(test::waitUntil([&] { return agreed->answer.has_value(); }));
    EXPECT_EQ(agreed->answer, true);

    app.restart();
    EXPECT_TRUE(app.context().contentTerms.endUserTerms.accepted());
    const auto afterRestart = startAsking(app);
    ASSERT_TRUE(test::waitUntil([&] { return afterRestart->answer.has_value(); }));
    EXPECT_EQ(afterRestart->answer, true);
    EXPECT_FALSE(app->shows(u"endUserTermsDialog"_s));
}

TEST(EndUserTerms, ShowsTheReaderWithoutAsking) {
    test::TestApp app;
    launch(showEndUserTermsReader(app.context().contentTerms));
    ASSERT_TRUE(app->waitFor(u"endUserTermsClose"_s));
    EXPECT_FALSE(app->shows(u"endUserTermsAccept"_s));
    // Nothing, not even the lock above the title, starts inside the dialog's top padding.
    const auto& dialog = *app->all<EndUserTermsDialog>().front();
    for (const auto* icon : dialog.findChildren<IconView*>()) {
        // mapTo gives the icon's top left corner in the panel's coordinates, so y is its distance
        // from the panel's top edge.
        EXPECT_GE(icon->mapTo(&dialog.panel(), QPoint()).y(), 24);
    }
    app->click(u"endUserTermsClose"_s);
    EXPECT_TRUE(app->waitForGone(u"endUserTermsDialog"_s));
    EXPECT_FALSE(app.context().contentTerms.endUserTerms.accepted());
}

TEST(EndUserTerms, AreOfferedOnceForAPassageInWithheldText) {
    test::TestApp app;
    QObject owner;
    int withheld = 0;
    int accepted = 0;
    const auto offer = [&](bool offered, const QString& reference) {
        offerEndUserTermsForPassage(
            app.context().contentTerms, &owner,
            {.alreadyOffered = offered,
             .indexReference = reference,
             .withholdsAppOnlyPassage =
                 [](const QString& range) { return range.startsWith(u"43"); },
             .onWithheld = [&withheld] { ++withheld; },
             .onAccepted = [&accepted] { ++accepted; }});
    };
    // Three cases that offer nothing: text that is not withheld, no reference at all, and a
    // passage already offered. Settling gives a dialog the time to appear before its absence is
    // checked.
    offer(false, u"01001001-01001005"_s);
    offer(false, {});
    offer(true, u"43003016-43003018"_s);
    app->settle();
    EXPECT_EQ(withheld, 0);
    EXPECT_FALSE(app->shows(u"endUserTermsDialog"_s));

    offer(false, u"43003016-43003018"_s);
    // onWithheld has run by the time the call returns, before the dialog is answered. onAccepted
    // comes only with the answer, so it is waited for.
    EXPECT_EQ(withheld, 1);
    app->click(u"endUserTermsDecline"_s);
    app->settle();
    EXPECT_EQ(accepted, 0);
    // The offer's own decline ends its gesture.
    offer(false, u"43003016-43003018"_s);
    app->click(u"endUserTermsAccept"_s);
    ASSERT_TRUE(test::waitUntil([&] { return accepted == 1; }));
}

/// What a screen that installs catalogue content does with the services.
QCoro::Task<bool> install(const AppScope& scope, ContentBundleService& bundles,
                          CatalogEntry entry) {
    const EndUserTermsContext& app = scope.contentTerms;
    // The download comes before the question, so a refusal leaves a fetched archive but nothing
    // installed. A failed download ends here without asking, and so without a gesture to end.
    const auto zip = co_await scope.catalog.downloadBundle(entry, {});
    if (!zip) {
        co_return false;
    }
    if (entry.isAppOnly() && !co_await requestEndUserTermsAcceptance(app)) {
        // The gesture ends on a refusal too, or the next attempt would be refused without a
        // question.
        app.endUserTerms.gestureEnded();
        co_return false;
    }
    const auto installed = co_await bundles.importContentBundle(*zip);
    app.endUserTerms.gestureEnded();
    if (!installed) {
        co_return false;
    }
    // Marked only once the import has succeeded; from then on the catalogue gives the entry as
    // installed.
    scope.catalog.markInstalled(entry.id, entry.version);
    co_return true;
}

TEST(EndUserTerms, GuardTheInstallationOfAppOnlyContent) {
    test::NginxServer nginx;
    const QString step = u"https://media.example/guide/step-1.mp3"_s;
    const QString zip = test::writeArchive(
        nginx.folder() + u"/guide.zip"_s,
        {{u"manifest.json"_s, R"({"publisher": "orvel", "languageCode": "eng", "bookNumber": 43,
                                 "version": "2", "contentType": "study_guide",
                                 "usageRestriction": "appOnly"})"},
         {u"book.json"_s, (u"{\"pericopes\": [{\"audio_mp3\": [\"%1\"]}]}"_s.arg(step)).toUtf8()},
         {u"audio/steps/step-1.m4a"_s, "step audio"}});
    const QByteArray bytes = readFile(zip);
    // Size and checksum are taken from the archive as written, so that the entry describes what
    // the server hands out.
    const CatalogEntry entry{.id = u"orvel-eng-43"_s,
                             .contentType = ContentType::studyGuide,
                             .publisher = u"orvel"_s,
                             .languageCode = u"eng"_s,
                             .bookNumber = 43,
                             .version = u"2"_s,
                             .sizeBytes = bytes.size(),
                             .url = nginx.url(u"/guide.zip"_s).toString(),
                             .checksum = sha256Hex(bytes),
                             .usageRestriction = u"appOnly"_s};

    test::TestApp app({.trustsTestServers = true});
    const AppScope& context = app.context();
    ContentBundleService bundles(
        {.preferences = context.preferences,
         .folders = context.folders,
         .storage = context.resourceStorage,
         .termsAccepted = [&context] { return context.contentTerms.endUserTerms.accepted(); },
         .migrateEmbeddedAudio =
             [&context](QString folder, std::optional<QString> root) {
                 return migrateEmbeddedAudio(context.contentCacheService, std::move(folder),
                                             std::move(root));
             }});
    const auto attempt = [&] {
        auto result = std::make_shared<std::optional<bool>>();
        // The coroutine may outlive this statement, and captures would be destroyed with the
        // lambda object at its end, so everything goes in as a parameter, which the coroutine's
        // frame keeps. The scope and the service are references and must outlive the attempt.
        launch([](const AppScope& app, ContentBundleService& service, CatalogEntry wanted,
                  std::shared_ptr<std::optional<bool>> done) -> QCoro::Task<> {
            *done = co_await install(app, service, std::move(wanted));
        }(context, bundles, entry, result));
        return result;
    };

    const auto declined = attempt();
    app->clickWhenReady(u"endUserTermsDecline"_s);
    ASSERT_TRUE(test::waitUntil([&] { return declined->has_value(); }));
    EXPECT_EQ(*declined, false);
    EXPECT_EQ(context.catalog.statusOf(entry), BundleStatus::available);
    // Nor does the installation itself take it unasked.
    EXPECT_EQ(test::await(bundles.importContentBundle(app.profile.supportPath(
                  u"catalog_downloads/"_s + catalogDownloadFileName(entry.url).value()))),
              std::nullopt);
    EXPECT_EQ(bundles.lastImportError(), ContentBundleImportError::termsRequired);

    const auto agreed = attempt();
    app->clickWhenReady(u"endUserTermsAccept"_s);
    ASSERT_TRUE(test::waitUntil([&] { return agreed->has_value(); }));
    EXPECT_EQ(*agreed, true);
    EXPECT_EQ(context.catalog.statusOf(entry), BundleStatus::installed);
    const QString folder = app.profile.supportPath(u"content_bundles/orvel/eng/43"_s);
    EXPECT_TRUE(QFileInfo::exists(folder + u"/book.json"_s));
    // The step audio now lives in the media cache, pinned, under its address's digest.
    const auto cached = context.contentCacheService.entry(step);
    ASSERT_TRUE(cached);
    EXPECT_TRUE(cached->pinned);
    // The name comes from the address but the extension from the packed file: .m4a, not .mp3.
    EXPECT_EQ(QFileInfo(cached->localPath).fileName(), sha256Hex(QStringView(step)) + u".m4a"_s);
    EXPECT_FALSE(QFileInfo::exists(folder + u"/audio/steps/step-1.m4a"_s));

    // No button is pressed this time: the acceptance already given answers the request.
    const auto later = attempt();
    ASSERT_TRUE(test::waitUntil([&] { return later->has_value(); }));
    EXPECT_EQ(*later, true);
    EXPECT_FALSE(app->shows(u"endUserTermsDialog"_s));
}

} // namespace
} // namespace orvel
