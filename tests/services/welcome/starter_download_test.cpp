/*
 * Checks the offer and download of starter audio, from installed guides to files fetched from a
 * loopback HTTPS server. The fixture writes guides whose steps point at that server, and starter()
 * builds the object under test on first use. Tests call prepare() to get the offer, may change the
 * selection, and then await startDownload(). What would be spoken is collected in _spoken, where
 * the prompts are checked.
 */
#include "services/welcome/starter_download.h"

#include "l10n/localization.h"
#include "platform/network/http_client.h"
#include "services/content/content_cache_service.h"
#include "services/content/end_user_terms.h"
#include "services/content_cache/content_cache_provider.h"
#include "services/resource_root/resource_storage_state.h"
#include "support/network/scripted_https_server.h"
#include "support/network/test_authority.h"
#include "support/platform/scripted_desktop.h"
#include "support/platform/temp_profile.h"
#include "support/readers/installed_readers.h"
#include "support/waiting.h"
#include "utils/clock.h"
#include "utils/literals.h"

#include <gtest/gtest.h>

namespace orvel {
namespace {

using test::ReceivedRequest;
using test::ScriptedHttpsServer;
using test::ScriptedResponse;

TEST(StarterDownload, EstimatesTwoMegabytesAFileWithinItsBounds) {
    // Two megabytes a file, held between 1 and 99999: no files still give 1, while 50000 files
    // would give 100000 and are cut to 99999.
    const std::pair<qint64, int> cases[] = {
        {0, 1}, {1, 2}, {150, 300}, {49999, 99998}, {50000, 99999}};
    for (const auto& [files, megabytes] : cases) {
        EXPECT_EQ(estimateStarterSizeMb(files), megabytes) << files;
    }
}

/// Guides to John and Mark whose step audio the loopback server serves, installed and loaded.
class StarterDownloadTest : public testing::Test {
protected:
    StarterDownloadTest() {
        writeGuide(41, u"Mark"_s, u"mrk"_s, 3);
        writeGuide(43, u"John"_s, u"jhn"_s, 2);
        test::await(_cache.initialize());
    }

    ~StarterDownloadTest() override { EXPECT_TRUE(_readers.walksEnded()); }

    void writeGuide(int number, const QString& name, const QString& code, int steps) {
        QStringList audio;
        for (int step = 1; step <= steps; ++step) {
            // Each address is quoted here, so that joining them with commas gives the body of a
            // JSON array.
            audio.append(u"\""_s + _server.url(u"/%1/%2.mp3"_s.arg(code).arg(step)).toString() +
                         u"\""_s);
        }
        const QString folder =
            _profile.supportPath(u"content_bundles/ofxguide/eng/%1"_s.arg(number));
        test::makeFile(folder + u"/manifest.json"_s,
                       R"({"contentType":"study_guide","publisher":"ofxguide","version":"1"})");
        // Each arg call fills the lowest marker still left, so the calls must keep their order:
        // number, name with code, reference, audio list.
        test::makeFile(folder + u"/book.json"_s,
                       uR"({"book_number": %1, "book_name": "%2", "pericopes": [{"id": "%3-1-1",
                           "title": "%2 1:1-8", "index_reference": "%4",
                           "audio_mp3": [%5]}]})"_s.arg(number)
                           .arg(name, code)
                           .arg(u"%1001001-%1001008"_s.arg(number, 2, 10, QChar(u'0')))
                           .arg(audio.join(u','))
                           .toUtf8());
    }

    StarterDownload& starter() {
        // Built on first use, so a test can still change the network or add guides beforehand.
        // Later calls return the same object, with its selection and counts.
        if (!_starter) {
            _starter = std::make_unique<StarterDownload>(
                StarterDownloadServices{&_provider, &_readers.bible, &_readers.guides, &_network},
                _localization, [this](const QString& text) { _spoken.append(text); });
        }
        return *_starter;
    }

    ScriptedHttpsServer _server{[](const ReceivedRequest& request) {
        return ScriptedResponse{.body = "audio of " + request.path};
    }};
    test::TempProfile _profile;
    Localization _localization;
    SystemClock _clock;
    ResourceStorageState _storage;
    EndUserTermsStore _terms{_profile.preferences()};
    // Trusts the test authority as well, since the loopback server is reached over HTTPS.
    HttpClient _http{{.extraAuthorities = {test::TestAuthority::shared().certificate()}}};
    ContentCacheService _cache{_profile.preferences(), _profile.folders(), _storage, _http, _clock};
    ContentCacheProvider _provider{_cache};
    test::InstalledReaders _readers{_profile.preferences(), _profile.folders(), _storage, _terms};
    test::ScriptedNetworkMonitor _network;
    QStringList _spoken;
    // Declared last so that it is destroyed first: it holds pointers to the members above, and its
    // callback appends to _spoken.
    std::unique_ptr<StarterDownload> _starter;
};

TEST_F(StarterDownloadTest, OffersNothingOffline) {
    _network.setKinds({ConnectionKind::none});
    EXPECT_FALSE(test::await(starter().prepare(u"en"_s)));
    EXPECT_TRUE(_spoken.isEmpty());
}

TEST_F(StarterDownloadTest, OffersEachBookAndDownloadsTheSelection) {
    ASSERT_TRUE(test::await(starter().prepare(u"en"_s)));
    EXPECT_EQ(starter().books(), (QStringList{u"Mark"_s, u"John"_s}));
    // Three files for Mark and two for John. At two megabytes each they make the 10 megabytes
    // announced below.
    EXPECT_EQ(starter().selectedUrls().size(), 5);
    EXPECT_EQ(_spoken, QStringList{u"You are online. 2 books available for download. About 10 "
                                   u"megabytes."_s});

    starter().setSelected(u"Mark"_s, false);
    // With Mark deselected the selection is incomplete, so the toggle selects all rather than
    // none. Mark comes back behind John, which had stayed selected.
    starter().toggleAll();
    EXPECT_EQ(starter().selectedBooks(), (QStringList{u"John"_s, u"Mark"_s}))
        << "select all adds the missing books after the others";
    starter().setSelected(u"John"_s, false);
    test::await(starter().startDownload());
    EXPECT_EQ(starter().downloadedCount(), 3);
    EXPECT_EQ(starter().failedCount(), 0);
    // Counts what the server has received since the fixture was built, so neither prepare() nor
    // the deselected John may have fetched audio.
    EXPECT_EQ(_server.requests().size(), 3);
    EXPECT_EQ(_spoken.last(), u"Download complete!"_s);
}

TEST_F(StarterDownloadTest, SaysAgainWhatItSaidAfterABatchOfCachedFiles) {
    ASSERT_TRUE(test::await(starter().prepare(u"en"_s)));
    // Fetches the whole selection through the provider first. The batch that follows finds its
    // files cached and counts them neither as downloaded nor as failed, yet still ends with the
    // completion message.
    test::await(_provider.downloadWithProgress(u"warm"_s, starter().selectedUrls()));
    test::await(starter().startDownload());
    EXPECT_EQ(starter().downloadedCount(), 0);
    EXPECT_EQ(starter().failedCount(), 0);
    EXPECT_EQ(_spoken.last(), u"Download complete!"_s);
    starter().replayPrompt();
    EXPECT_EQ(_spoken.last(), u"Download complete!"_s);
}

TEST_F(StarterDownloadTest, KeepsTheCancelPromptAfterACancel) {
    for (int book = 1; book <= 3; ++book) {
        writeGuide(book, u"Book %1"_s.arg(book), u"b%1"_s.arg(book), 3);
    }
    ASSERT_TRUE(test::await(starter().prepare(u"en"_s)));
    auto downloading = starter().startDownload();
    // Cancels before the batch is awaited. The five files of the fixture and nine from the new
    // guides make 14, and some may already have arrived, so the count only has to stay below that.
    starter().cancelDownload();
    test::await(std::move(downloading));
    EXPECT_LT(starter().downloadedCount(), 14);
    EXPECT_EQ(_spoken.last(), u"Download cancelled."_s);
    starter().replayPrompt();
    EXPECT_EQ(_spoken.last(), u"Download cancelled."_s);
}

} // namespace
} // namespace orvel
