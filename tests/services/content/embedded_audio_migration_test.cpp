/*
 * Runs migrateEmbeddedAudio against a real cache in a temporary profile and checks that audio
 * shipped inside a content bundle becomes pinned cache entries. A test writes book.json or
 * key_terms.json with audio URLs, puts .m4a files under an audio folder, awaits the migration,
 * then looks at the cache, its stored manifest and the shipped files. The optional last argument
 * sets the mode: without it failures are passed over, with a folder the audio comes from there and
 * a failure can throw. One rule runs through the tests: a shipped file may go only once the cache
 * can play that audio after a restart.
 */
#include "platform/network/http_client.h"
#include "services/content/content_cache_manifest.h"
#include "services/content/content_cache_service.h"
#include "services/content/embedded_audio_migration.h"
#include "services/resource_root/resource_root.h"
#include "services/resource_root/resource_storage_state.h"
#include "support/json/zero_list.h"
#include "support/platform/temp_profile.h"
#include "support/waiting.h"
#include "utils/async.h"
#include "utils/clock.h"
#include "utils/files.h"
#include "utils/hash.h"
#include "utils/json.h"
#include "utils/literals.h"

#include <QDir>
#include <QFile>

#include <memory>

#include <gtest/gtest.h>

namespace orvel {
namespace {

// The name is the last path segment after percent-decoding, with its extension replaced by .m4a.
// Decoding comes first, so "..%2F..%2Fsecret.mp3" becomes "../../secret.mp3" and yields just
// "secret.m4a", while "%2E%2E.mp3" would leave ".." as its stem and yields nothing. A decoded
// backslash, colon or right-to-left override (U+202E) also empties the result.
TEST(EmbeddedAudioName, IsOnePlainNameOrNothing) {
    const std::pair<const char*, const char*> cases[] = {
        {"https://h/guide/step-1.mp3", "step-1.m4a"},
        {"https://h/guide/term", "term.m4a"},
        {"https://h/guide/", ""},
        {"https://h/a/%2E%2E.mp3", ""},
        {"https://h/a/..%2F..%2Fsecret.mp3", "secret.m4a"},
        {"https://h/a/x%5Cy.mp3", ""},
        {"https://h/a/x%3Ay.mp3", ""},
        {"https://h/a/x%E2%80%AEy.mp3", ""},
    };
    for (const auto& [url, name] : cases) {
        EXPECT_EQ(embeddedAudioNameFromUrl(QString::fromUtf8(url)), name) << url;
    }
}

class EmbeddedAudioTest : public testing::Test {
protected:
    // With no argument the path ends in a slash, and that form is what the tests hand to the
    // migration as the bundle folder.
    QString bundle(const QString& relative = {}) const {
        return _profile.supportPath(u"content_bundles/pub/eng/1/"_s + relative);
    }

    test::TempProfile _profile;
    SystemClock _clock;
    ResourceStorageState _storage;
    HttpClient _http;
    // Must stay last: it is built from the members above, and C++ constructs members in
    // declaration order and destroys them in reverse.
    ContentCacheService _cache{_profile.preferences(), _profile.folders(), _storage, _http, _clock};
};

TEST_F(EmbeddedAudioTest, MovesShippedAudioIntoTheCachePinned) {
    // The escaped space matters: the shipped file is looked up as "Step 1.m4a", but the cache key
    // keeps "Step%201.mp3" as written.
    const QString step = u"https://media.example/guide/Step%201.mp3"_s;
    const QString chapter = u"HTTPS://media.example/bible/ch1.mp3"_s;
    const QString term = u"https://media.example/terms/t12.mp3"_s;
    // The JSON mixes three usable URLs with entries that must be passed over: a path without a
    // host, an empty audio_url, a chapter without one, and a key term that is a number. The
    // manifest size of 3 at the end shows that none of them left an entry.
    test::makeFile(bundle(u"book.json"_s),
                   (R"({"pericopes": [{"audio_mp3": [")" + step + R"(", "/local.mp3"]}],
                        "chapters": [{"audio_url": ")" +
                    chapter + R"("}, {"audio_url": ""}, {}]})")
                       .toUtf8());
    test::makeFile(bundle(u"key_terms.json"_s),
                   (R"({"t12": {"audio_mp3": ")" + term + R"("}, "count": 3})").toUtf8());
    test::makeFile(bundle(u"audio/steps/Step 1.m4a"_s), "step");
    test::makeFile(bundle(u"audio/ch1.m4a"_s), "chapter");
    test::makeFile(bundle(u"audio/key_terms/t12.m4a"_s), "term");

    test::await(migrateEmbeddedAudio(_cache, bundle(), std::nullopt));
    // The book spells the scheme "HTTPS", yet the entry is found under the lower-case form, so the
    // scheme is normalised before the URL becomes a key.
    const QString chapterKey = u"https://media.example/bible/ch1.mp3"_s;
    for (const QString& url : {step, chapterKey, term}) {
        const auto entry = _cache.entry(url);
        ASSERT_TRUE(entry) << url.toStdString();
        EXPECT_TRUE(entry->pinned);
        // The cached file is named by the hash of the whole URL key, so two guides that both ship
        // "a.m4a" do not collide in the cache.
        EXPECT_EQ(QFileInfo(entry->localPath).fileName(), sha256Hex(QStringView(url)) + u".m4a"_s);
    }
    EXPECT_FALSE(QFile::exists(bundle(u"audio/steps/Step 1.m4a"_s)));
    EXPECT_FALSE(QFile::exists(bundle(u"audio/key_terms/t12.m4a"_s)));
    // The shipped copies are gone, so the stored manifest must already name the cached ones.
    const auto stored =
        readContentCacheManifest(_profile.supportPath(u"content_cache/manifest.json"_s));
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->size(), 3);
}

TEST_F(EmbeddedAudioTest, KeepsShippedAudioThatAMoveOfTheRootTookFromTheCache) {
    const QString step = u"https://media.example/guide/a.mp3"_s;
    test::makeFile(bundle(u"book.json"_s),
                   (R"({"pericopes": [{"audio_mp3": [")" + step + R"("]}]})").toUtf8());
    const QString shipped = test::makeFile(bundle(u"audio/steps/a.m4a"_s), "step");
    const QString card = _profile.outsidePath(u"card"_s);
    ensureFolder(card);
    // The root moves as soon as the import has listed the file.
    QObject::connect(
        &_cache, &ContentCacheService::changed, &_cache,
        [this, card] {
            // The preference is set before the cache is told, so that the cache finds the new root
            // when it reacts. The change is launched rather than awaited, which lets it overlap
            // the migration still in progress, and the single-shot connection stops later signals
            // from starting another move.
            _profile.preferences().setString(resourceRootPathKey.toString(), card);
            launch(_cache.onResourceStorageRootChanged());
        },
        Qt::SingleShotConnection);
    test::await(migrateEmbeddedAudio(_cache, bundle(), std::nullopt));
    // Either outcome of the race is accepted. What may not happen is that the cache has lost the
    // file and the shipped copy has been deleted too.
    EXPECT_TRUE(_cache.isCached(step) || QFile::exists(shipped));
}

TEST_F(EmbeddedAudioTest, KeepsShippedAudioWhileTheManifestCannotNameItsCopy) {
    const QString step = u"https://media.example/guide/a.mp3"_s;
    test::makeFile(bundle(u"book.json"_s),
                   (R"({"pericopes": [{"audio_mp3": [")" + step + R"("]}]})").toUtf8());
    const QString shipped = test::makeFile(bundle(u"audio/steps/a.m4a"_s), "step");
    // Initialised while the manifest can still be written, so that the obstacle below affects only
    // the migration's own save.
    test::await(_cache.initialize());
    // As a full disk does: the copy goes in, but no manifest can be written.
    const QString staged = _profile.supportPath(u"content_cache/manifest.json.tmp"_s);
    // A folder now sits where the temporary manifest would be written. It cannot be opened as a
    // file, and because it holds another folder a plain remove does not clear it either.
    ensureFolder(staged + u"/in-the-way"_s);
    const struct {
        const char* name;
        std::optional<QString> embeddedAudioRoot;
    } calls[] = {{"lenient", std::nullopt}, {"strict", bundle()}};
    for (const auto& [name, embeddedAudioRoot] : calls) {
        try {
            test::await(migrateEmbeddedAudio(_cache, bundle(), embeddedAudioRoot));
            // Reached only when nothing was thrown, which is allowed for the lenient call alone.
            // The strict call has to end in the handler below, with a message that names the URL.
            EXPECT_FALSE(embeddedAudioRoot) << name << ": the old folder is about to go";
        } catch (const std::exception& error) {
            EXPECT_TRUE(embeddedAudioRoot) << name;
            EXPECT_EQ(std::string(error.what()),
                      "embedded audio not cached before bundle commit: " + step.toStdString());
        }
        EXPECT_TRUE(QFile::exists(shipped)) << name << ": a restart would find the audio nowhere";
    }

    QDir(staged).removeRecursively();
    // With the obstacle gone, the same lenient call finishes the work: the manifest names the copy
    // and only then has the shipped file gone. A failed attempt can therefore simply be repeated.
    test::await(migrateEmbeddedAudio(_cache, bundle(), std::nullopt));
    EXPECT_FALSE(QFile::exists(shipped));
    const auto stored =
        readContentCacheManifest(_profile.supportPath(u"content_cache/manifest.json"_s));
    ASSERT_TRUE(stored);
    EXPECT_TRUE(stored->contains(step));
}

TEST_F(EmbeddedAudioTest, KeepsTheCachedCopyAndSkipsWhatIsMissing) {
    const QString step = u"https://media.example/guide/a.mp3"_s;
    test::makeFile(bundle(u"book.json"_s), (R"({"pericopes": [{"audio_mp3": [")" + step +
                                            R"(", "https://media.example/guide/b.mp3"]}]})")
                                               .toUtf8());
    // The audio lies under this folder and not under the new bundle, so a cached step proves that
    // the last argument is where audio is read from. The book also names b.mp3, which exists
    // nowhere, and even this strict call does not fail over it.
    const QString old = bundle(u"old"_s);
    test::makeFile(old + u"/audio/steps/a.m4a"_s, "from the installed copy");

    test::await(migrateEmbeddedAudio(_cache, bundle(), old));
    EXPECT_TRUE(_cache.isCached(step));
    // Different bytes under the same name show which copy wins. The entry already cached is kept,
    // and the second shipped file is deleted as no longer needed.
    test::makeFile(old + u"/audio/steps/a.m4a"_s, "another copy");
    test::await(migrateEmbeddedAudio(_cache, bundle(), old));
    EXPECT_FALSE(QFile::exists(old + u"/audio/steps/a.m4a"_s));
    QFile cached(_cache.entry(step)->localPath);
    ASSERT_TRUE(cached.open(QIODevice::ReadOnly));
    EXPECT_EQ(cached.readAll(), "from the installed copy");
}

TEST_F(EmbeddedAudioTest, TakesNothingThroughALinkOutOfTheAudioFolder) {
    const QString step = u"https://media.example/guide/song.mp3"_s;
    const QString chapter = u"https://media.example/bible/letter.mp3"_s;
    test::makeFile(bundle(u"book.json"_s), (R"({"pericopes": [{"audio_mp3": [")" + step + R"("]}],
                        "chapters": [{"audio_url": ")" +
                                            chapter + R"("}]})")
                                               .toUtf8());
    // The user's own files, which a folder found on a card may link to.
    const QString music = test::makeFile(_profile.outsidePath(u"music/steps/song.m4a"_s), "mine");
    const QString letter = test::makeFile(_profile.outsidePath(u"letter.m4a"_s), "private");
    ensureFolder(bundle(u"audio"_s));
    // Two kinds of link are covered: a linked folder, where song.m4a itself is a regular file, and
    // a linked file directly in the audio folder. Checking just the last path component would miss
    // the first.
    ASSERT_TRUE(QFile::link(_profile.outsidePath(u"music/steps"_s), bundle(u"audio/steps"_s)));
    ASSERT_TRUE(QFile::link(letter, bundle(u"audio/letter.m4a"_s)));

    // Both modes treat linked audio like missing audio, so even the strict call does not throw.
    // The targets are neither cached nor deleted, and the link itself is left in place.
    for (const std::optional<QString>& root : {std::optional<QString>(), std::optional(bundle())}) {
        EXPECT_NO_THROW(test::await(migrateEmbeddedAudio(_cache, bundle(), root)));
        EXPECT_FALSE(_cache.isCached(step));
        EXPECT_FALSE(_cache.isCached(chapter));
        EXPECT_TRUE(QFile::exists(music));
        EXPECT_TRUE(QFileInfo(bundle(u"audio/letter.m4a"_s)).isSymLink());
    }
}

TEST_F(EmbeddedAudioTest, FailsOnlyAStrictCallOverUnreadableJson) {
    // Not an object, or one that asks for more values than any document from outside.
    const QByteArray padded = "{\"padding\": [" + test::zeroList(mostOutsideJsonValues + 1) + "]}";
    for (const QByteArray& book : {QByteArray("[1, 2]"), padded}) {
        test::makeFile(bundle(u"book.json"_s), book);
        EXPECT_NO_THROW(test::await(migrateEmbeddedAudio(_cache, bundle(), std::nullopt)));
        EXPECT_THROW(test::await(migrateEmbeddedAudio(_cache, bundle(), bundle())), std::exception);
        // The cache is still uninitialised after both calls, so the book is read and judged before
        // the cache is touched.
        EXPECT_FALSE(_cache.isInitialized());
    }
}

TEST(EmbeddedAudioAfterTheCache, AMoveThatOutlivesItsCacheEndsQuietly) {
    test::TempProfile profile;
    const QString bundle = profile.supportPath(u"content_bundles/pub/eng/1"_s);
    test::makeFile(bundle + u"/book.json"_s,
                   R"({"chapters": [{"audio_url": "https://media.example/bible/ch1.mp3"}]})");
    test::makeFile(bundle + u"/audio/ch1.m4a"_s, "chapter");
    SystemClock clock;
    HttpClient http;
    ResourceStorageState storage;
    // Held by pointer instead of through the fixture, because the test has to destroy the cache
    // while the migration is under way.
    auto cache = std::make_unique<ContentCacheService>(profile.preferences(), profile.folders(),
                                                       storage, http, clock);
    // The callback destroys the cache once the migration has been started. The task must then end
    // as cancelled, without touching the dead cache, and the shipped file must still have its
    // content.
    EXPECT_TRUE(test::endsCancelled(migrateEmbeddedAudio(*cache, bundle, std::nullopt),
                                    [&] { cache.reset(); }));
    EXPECT_EQ(readFile(bundle + u"/audio/ch1.m4a"_s), "chapter") << "the shipped audio stays";
}

} // namespace
} // namespace orvel
