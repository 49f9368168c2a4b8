/*
 * Checks when a removable card that already carries content bundles is adopted at launch, put to
 * the user as a choice, or passed over. The fixture keeps a temporary profile, a catalogue that
 * lists two bundles and a list of made-up volumes, which the storage location service gets through
 * a callback. A test adds cards and writes preferences first, then asks the card service for an
 * evaluation and compares it with the expected decision. The installed ledger, the chosen root and
 * the declined cards all live in that one profile's preferences.
 */
#include "platform/network/http_client.h"
#include "platform/preferences/preference_store.h"
#include "providers/packaged_data/sensitive_asset_format.h"
#include "providers/packaged_data/sensitive_asset_service.h"
#include "services/content/catalog/catalog_service.h"
#include "services/content/catalog/preloaded_resource_cards.h"
#include "services/resource_root/resource_storage_state.h"
#include "support/platform/temp_profile.h"
#include "support/waiting.h"
#include "utils/async.h"
#include "utils/clock.h"
#include "utils/files.h"
#include "utils/json.h"
#include "utils/literals.h"

#include <QDir>

#include <gtest/gtest.h>

namespace orvel {
namespace {

struct Card {
    QString name;
    QString uuid;
    QStringList bundles;
};

class PreloadedCardsTest : public testing::Test {
protected:
    PreloadedCardsTest() {
        // The members are built by now, but the catalogue has not been started. The copy has to be
        // in the support folder before initialize() runs, or the two bundles would be unknown.
        writeCatalogCopy(_profile.supportPath());
        test::await(_catalog.initialize());
    }

    static void writeCatalogCopy(const QString& root) {
        writeFileDurably(QDir(root).filePath(u"catalog_cache.enc"_s),
                         encryptSensitiveAsset(uR"({"bundles": [
                             {"id": "pub-eng-1", "version": "1", "publisher": "pub",
                              "languageCode": "eng", "bookNumber": 1},
                             {"id": "pub-eng-2", "version": "1", "publisher": "pub",
                              "languageCode": "eng", "bookNumber": 2}]})"_s));
    }

    /// The bundle "pub-eng-BOOK" under a content root.
    static void writeBundle(const QString& root, const QString& book, const QString& version) {
        const QString folder = root + u"/content_bundles/pub/eng/"_s + book;
        // The book number goes in without quotes, so it must be numeric text for the manifest to
        // be valid JSON. The version is a quoted string.
        test::makeFile(folder + u"/manifest.json"_s,
                       u"{\"publisher\": \"pub\", \"languageCode\": \"eng\", "
                       u"\"bookNumber\": %1, \"version\": \"%2\"}"_s.arg(book, version)
                           .toUtf8());
        test::makeFile(folder + u"/book.json"_s, "{}");
    }

    CatalogServiceDependencies catalogDependencies() {
        return {.preferences = _profile.preferences(),
                .folders = _profile.folders(),
                .storage = _storage,
                .packagedData = _packagedData,
                .http = _http,
                .catalogHost = {},
                .runningVersion = [] { return u"1.0"_s; }};
    }

    /// A card whose content root holds each bundle "pub-eng-N" in version 1, or "N@V".
    QString addCard(const Card& card) {
        const QString path = _profile.outsidePath(card.name);
        for (const QString& bundle : card.bundles) {
            // "2@3" gives book 2 in version 3, while a plain "2" has no "@" and falls back to
            // version 1.
            const QString book = bundle.section(u'@', 0, 0);
            const QString version = bundle.contains(u'@') ? bundle.section(u'@', 1) : u"1"_s;
            writeBundle(path + u"/orvel_resources"_s, book, version);
        }
        // A card without bundles has had no file written, so its folder is made here.
        ensureFolder(path);
        Json volume = {
            {"path", path.toStdString()}, {"label", card.name.toStdString()}, {"writable", true}};
        // Without a uuid the key is left out, as for a volume that reports none, instead of being
        // sent as an empty string.
        if (!card.uuid.isEmpty()) {
            volume["uuid"] = card.uuid.toStdString();
        }
        _volumes.append(volume);
        return path;
    }

    PreloadedCardEvaluation evaluate() { return test::await(_cards.evaluateForLaunch()); }

    // Stores the ledger text unchecked and after the catalogue has started, so the tests rely on
    // evaluate() seeing the preference as it stands at that moment.
    void setInstalled(const QString& json) {
        _profile.preferences().setString(u"catalog_installed_bundles"_s, json);
    }

    // The order of these members matters: catalogDependencies() reads the profile, storage, HTTP
    // client and packaged data while _catalog is being built, and _cards needs _location and
    // _catalog in turn.
    test::TempProfile _profile;
    ResourceStorageState _storage;
    SystemClock _clock;
    HttpClient _http;
    // Stays empty, so the catalogue copy in the support folder is the sole source of bundles.
    QTemporaryDir _assets;
    SensitiveAssetService _packagedData{_assets.path()};
    CatalogService _catalog{catalogDependencies()};
    QList<Json> _volumes;
    // The volume list is read at call time, so cards added later are seen. Free space is 5,000
    // bytes for whatever path is asked about, which the low-space checks depend on.
    ResourceStorageLocationService _location{
        _profile.preferences(), _profile.folders(), _storage, _clock,
        ResourceStorageOperations{
            .listRemovableVolumes = [this] { return _volumes; },
            .readFreeBytes = [](QString) { return readyTask(std::optional<qint64>(5'000)); }}};
    PreloadedResourceCardService _cards{_profile.preferences(), _location, &_catalog};
};

TEST_F(PreloadedCardsTest, AdoptsACardThatContradictsNothing) {
    const QString path = addCard({.name = u"Kit"_s, .bundles = {u"1"_s, u"2"_s}});
    // The ledger names book 1 in the version that the card holds, and the card adds book 2, so
    // adopting it hides nothing.
    setInstalled(u"{\"pub-eng-1\": \"1\"}"_s);
    const PreloadedCardEvaluation evaluation = evaluate();
    ASSERT_TRUE(evaluation.shouldAutoAdopt);
    EXPECT_FALSE(evaluation.shouldOfferFork);
    EXPECT_EQ(evaluation.candidate->label, "Kit");
    EXPECT_EQ(evaluation.candidate->bundles.size(), 2);

    test::await(_cards.adoptCandidate(*evaluation.candidate, &_catalog));
    EXPECT_EQ(_profile.preferences().getString(u"resource_root_path"_s), path);
    EXPECT_EQ(_profile.preferences().getBool(u"prefer_internal_resource_root"_s), false);
    // Book 2 was not in the ledger, so it can come only from the adopted card.
    EXPECT_EQ(_catalog.installedBundles().value(u"pub-eng-2"_s), "1");
    // A card in use is not offered again.
    EXPECT_EQ(evaluate(), PreloadedCardEvaluation{});
}

TEST_F(PreloadedCardsTest, AsksWhenTheCardWouldHideOrContradictSomething) {
    const struct {
        const char* installed;
        bool internalContent;
        PreloadedCardForkReason reason;
    } cases[] = {
        {R"({"pub-eng-1": "1", "pub-eng-2": "1"})", false,
         PreloadedCardForkReason::conflictingBundles},
        {R"({"pub-eng-1": "4"})", false, PreloadedCardForkReason::conflictingBundles},
        // An id is read as the catalogue wrote it: with its byte-order mark, it is no id of the
        // card.
        {"{\"\xEF\xBB\xBFpub-eng-1\": \"1\"}", false, PreloadedCardForkReason::conflictingBundles},
        {R"({})", true, PreloadedCardForkReason::internalResourcesPresent},
    };
    addCard({.name = u"Kit"_s, .bundles = {u"1"_s}});
    for (const auto& [installed, internalContent, reason] : cases) {
        setInstalled(QString::fromUtf8(installed));
        if (internalContent) {
            // This file stays for the rest of the test, which is why its case comes last in the
            // table.
            test::makeFile(_profile.supportPath(u"content_bundles/x/eng/3/book.json"_s), "{}");
        }
        const PreloadedCardEvaluation evaluation = evaluate();
        EXPECT_TRUE(evaluation.shouldOfferFork) << installed;
        EXPECT_EQ(evaluation.forkReason, reason) << installed;
    }

    addCard({.name = u"Second"_s, .bundles = {u"2"_s}});
    const PreloadedCardEvaluation two = evaluate();
    // The internal content is still there, so having several cards takes precedence over it as the
    // reason.
    EXPECT_EQ(two.forkReason, PreloadedCardForkReason::multipleCards);
    EXPECT_EQ(two.candidate->label, "Kit");
}

TEST_F(PreloadedCardsTest, NeverOffersWhatDoesNotQualifyAtLaunch) {
    // Book 9 is not in the catalogue. The card stays attached below, yet does not turn the next
    // evaluation into a choice between two cards.
    addCard({.name = u"Unknown"_s, .bundles = {u"9"_s}});
    EXPECT_EQ(evaluate(), PreloadedCardEvaluation{});

    addCard({.name = u"Kit"_s, .uuid = u"CARD-1"_s, .bundles = {u"1"_s}});
    const auto offered = evaluate();
    ASSERT_TRUE(offered.candidate);
    EXPECT_EQ(
        test::await(_cards.completePreloadedCardForkOffer(*offered.candidate, &_catalog, false)),
        PreloadedCardForkOfferOutcome::declined);
    EXPECT_EQ(_profile.preferences().getString(u"declined_resource_card_uuids"_s), "[\"CARD-1\"]");
    EXPECT_EQ(evaluate(), PreloadedCardEvaluation{});
    // Declined at launch, it may still be offered for its space.
    const auto forSpace = test::await(_cards.lowSpaceCardOffer(4'000));
    ASSERT_TRUE(forSpace);
    EXPECT_TRUE(forSpace->bundles.isEmpty());
    // With 5,000 bytes free, a need of 4,000 is met and one of 6,000 is not. A need of zero brings
    // no offer, though the current root counts as having room for it.
    EXPECT_FALSE(test::await(_cards.lowSpaceCardOffer(6'000)));
    EXPECT_FALSE(test::await(_cards.lowSpaceCardOffer(0)));
    EXPECT_TRUE(test::await(_cards.currentRootHasSpace(0)));

    // With the refusal removed, the preference for the internal root is what holds the card back.
    _profile.preferences().remove(u"declined_resource_card_uuids"_s);
    _profile.preferences().setBool(u"prefer_internal_resource_root"_s, true);
    EXPECT_EQ(evaluate(), PreloadedCardEvaluation{});
}

TEST_F(PreloadedCardsTest, HoldsACardAgainstTheBundlesThatTheFoldersHoldBeyondTheLedger) {
    // The library in use is a chosen folder, and a bundle copied into it is in no stored ledger:
    // only the catalogue's look at the folders, which the start leaves until later, finds it.
    const QString library = _profile.outsidePath(u"Library"_s);
    writeCatalogCopy(library + u"/orvel_resources"_s);
    writeBundle(library + u"/orvel_resources"_s, u"2"_s, u"1"_s);
    _profile.preferences().setString(u"resource_root_path"_s, library);
    addCard({.name = u"Kit"_s, .bundles = {u"1"_s}});
    CatalogService catalog(catalogDependencies());
    // Loads the stored state without the full start that the fixture's catalogue has had, so book
    // 2 in the library is still undiscovered when the evaluation begins.
    test::await(catalog.loadStoredState());
    PreloadedResourceCardService cards(_profile.preferences(), _location, &catalog);

    const PreloadedCardEvaluation evaluation = test::await(cards.evaluateForLaunch());
    EXPECT_TRUE(evaluation.shouldOfferFork);
    EXPECT_EQ(evaluation.forkReason, PreloadedCardForkReason::conflictingBundles);
    // The evaluation itself made the catalogue look at the folders. Without that look, book 2
    // would be missing here and the card would seem to conflict with nothing.
    EXPECT_EQ(catalog.installedBundles().value(u"pub-eng-2"_s), "1");
}

TEST(PreloadedCardDeclineKey, PrefersTheVolumeId) {
    // The id is trimmed, and a blank one gives way to the path without its trailing slash. With
    // neither there is no key, so a refusal could not be remembered.
    EXPECT_EQ(preloadedCardDeclineKey({.path = u"/media/a"_s, .uuid = u" 12 "_s}), "12");
    EXPECT_EQ(preloadedCardDeclineKey({.path = u"/media/a/"_s, .uuid = u" "_s}), "path:/media/a");
    EXPECT_EQ(preloadedCardDeclineKey({}), std::nullopt);
}

} // namespace
} // namespace orvel
