/*
 * Runs batches of catalogue entries and their audio through the fixture's download engines,
 * against a server that can spoil or hold back chosen files. A test puts request paths into
 * `_corrupt` or `_stalled` before the run starts, then awaits the run's task or, where the call
 * hands none back, polls until the section stops downloading. Outcomes are read from entry status,
 * snack bars and request counts; reading the snack bars takes them, while request counts add up
 * over the whole test. Deleting `_view` stands for closing the page, and the work under way is
 * shared with the next page's engines.
 */
#include "content_engines_fixture.h"

#include "services/get_content/content_downloads.h"
#include "support/platform/temp_profile.h"

#include <gtest/gtest.h>

namespace orvel {
namespace {

TEST_F(ContentEngines, ABatchWithABadFileSaysWhatDidNotDownload) {
    // The bad file is the middle one of three, so a total of 3 with one failure needs a batch that
    // went on after the failure.
    _corrupt.insert(u"/bundles/ofxotn-eng-41.zip"_s);
    const QList<CatalogEntry> section = {entry(u"ofxguide-eng-41"_s), entry(u"ofxotn-eng-41"_s),
                                         entry(u"ofxtn-eng-41"_s)};
    test::await(_downloads->downloadAll(section, u"notes_eng"_s, u"Mark"_s));
    EXPECT_EQ(snackBars(), QStringList{u"Mark — 1 of 3 resources did not download. Downloaded "
                                       u"file is corrupted. Please try again."_s});
    EXPECT_EQ(status(u"ofxguide-eng-41"_s), BundleStatus::installed);
    // A failed entry stays on offer, so the user can tap it again as the message asks.
    EXPECT_EQ(status(u"ofxotn-eng-41"_s), BundleStatus::available);
    EXPECT_FALSE(downloadsLeft().contains(downloadName(u"ofxguide-eng-41"_s)));
    EXPECT_FALSE(downloadsLeft().contains(downloadName(u"ofxtn-eng-41"_s)));
    // The section's key must be given up after a failure too, or the next tap on the section would
    // count as a pause instead of a new start.
    EXPECT_FALSE(_downloads->isSectionDownloading(u"notes_eng"_s));
}

TEST_F(ContentEngines, ABatchGivesTheReasonOfItsFirstFailureThatHasOne) {
    CatalogEntry unnamed = entry(u"ofxguide-eng-41"_s);
    // Keeps the address up to and including its last slash: ".../bundles/ofxguide-eng-41.zip"
    // becomes ".../bundles/", which has no file name to save under. That makes the entry fail
    // without a message of its own.
    unnamed.url = unnamed.url.first(unnamed.url.lastIndexOf(u'/') + 1);
    _corrupt.insert(u"/bundles/ofxotn-eng-41.zip"_s);
    test::await(_downloads->downloadAll({unnamed, entry(u"ofxotn-eng-41"_s)}, u"s"_s, u"Mark"_s));
    // Both failures count, giving 2 of 2, although just the second one supplies the words.
    EXPECT_EQ(snackBars(), QStringList{u"Mark — 2 of 2 resources did not download. Downloaded "
                                       u"file is corrupted. Please try again."_s})
        << "a failure without words leaves the reason to the next failure that has some";
}

TEST_F(ContentEngines, APausedBatchFinishesTheCurrentEntryAndStaysQuiet) {
    const QList<CatalogEntry> section = {entry(u"ofxguide-eng-41"_s), entry(u"ofxtn-eng-41"_s)};
    // One call both starts an idle section and toggles the pause of a running one. The section
    // must therefore count as downloading as soon as the first call returns, which the assertion
    // checks before the second tap.
    _downloads->downloadOrPauseSection(section, u"s"_s, u"Mark"_s);
    ASSERT_TRUE(_downloads->isSectionDownloading(u"s"_s));
    _downloads->downloadOrPauseSection(section, u"s"_s, u"Mark"_s);
    EXPECT_TRUE(_downloads->isSectionPaused(u"s"_s));
    // The tap hands back no task to await, so the end of the run is seen by polling the section's
    // state.
    ASSERT_TRUE(test::waitUntil([&] { return !_downloads->isSectionDownloading(u"s"_s); }));
    EXPECT_EQ(status(u"ofxguide-eng-41"_s), BundleStatus::installed);
    EXPECT_EQ(status(u"ofxtn-eng-41"_s), BundleStatus::available);
    EXPECT_TRUE(snackBars().isEmpty()) << "a pause without failures says nothing";
}

TEST_F(ContentEngines, APausedBatchStillSaysWhatFailedBeforeThePause) {
    // The first entry is the one that fails, and the pause is tapped while it is under way, so the
    // failure belongs to the run although the second entry is not tried.
    _corrupt.insert(u"/bundles/ofxguide-eng-41.zip"_s);
    const QList<CatalogEntry> section = {entry(u"ofxguide-eng-41"_s), entry(u"ofxtn-eng-41"_s)};
    _downloads->downloadOrPauseSection(section, u"s"_s, u"Mark"_s);
    _downloads->downloadOrPauseSection(section, u"s"_s, u"Mark"_s);
    ASSERT_TRUE(test::waitUntil([&] { return !_downloads->isSectionDownloading(u"s"_s); }));
    EXPECT_EQ(status(u"ofxtn-eng-41"_s), BundleStatus::available);
    // The total counts the entries that were tried, not the section's size: two entries, one tried
    // before the pause took effect, one failed, hence 1 of 1.
    EXPECT_EQ(snackBars(), QStringList{u"Mark — 1 of 1 resources did not download. Downloaded "
                                       u"file is corrupted. Please try again."_s});
}

// Terms declined once in a batch skip its other app-only entries without asking again, and the
// batch, having tried nothing, says nothing; the next tap asks anew.
TEST_F(ContentEngines, ABatchAsksForTheTermsOnceAndTheNextTapAsksAgain) {
    const CatalogEntry locked = entry(u"ofxlocked-eng-43"_s);
    ASSERT_TRUE(locked.isAppOnly());
    // The copy stays app-only but gets its own id and book number, so the batch holds two distinct
    // entries that both need the terms.
    CatalogEntry another = locked;
    another.id = u"ofxlocked-eng-44"_s;
    another.bookNumber = 44;
    // The task is kept rather than awaited here, because it stops at the terms until the button is
    // clicked below.
    auto batch = _downloads->downloadAll({locked, another}, u"s"_s, u"Mark"_s);
    _app->clickWhenReady(_app.l10n().endUserTermsDecline());
    test::await(std::move(batch));
    EXPECT_FALSE(_app->shows(_app.l10n().endUserTermsDecline())) << "asked once";
    EXPECT_TRUE(snackBars().isEmpty());
    EXPECT_EQ(requestsFor("/bundles/"), 0);

    auto single = _downloads->download(locked);
    _app->clickWhenReady(_app.l10n().endUserTermsDecline());
    // Declining counts as skipped rather than failed, which is why no snack bar follows.
    EXPECT_EQ(test::await(std::move(single)), DownloadResult::skipped());
    EXPECT_TRUE(snackBars().isEmpty());
}

TEST_F(ContentEngines, APausedRunResumesWhileItsEntryIsStillUnderWay) {
    struct Case {
        int tapsWhileRunning;
        bool paused;
        BundleStatus next;
    };
    // Each tap during the run flips the pause, so an odd number leaves it paused and an even
    // number running. With 2 taps the run pauses and resumes while the first entry is still held,
    // and goes on to install the second.
    for (const Case& at :
         {Case{1, true, BundleStatus::available}, Case{2, false, BundleStatus::installed},
          Case{3, true, BundleStatus::available}}) {
        SCOPED_TRACE(at.tapsWhileRunning);
        // The cases share one fixture, and an installed entry would be skipped instead of
        // downloaded. Whatever the round before installed is therefore deleted from disk and
        // unmarked in the catalogue before the listing is read again.
        for (const QString& id : {u"ofxguide-eng-41"_s, u"ofxtn-eng-41"_s}) {
            if (status(id) == BundleStatus::installed) {
                test::await(_bundles->deleteContentBundle(entry(id).publisher, u"eng"_s, 41));
                _app.context().catalog.markUninstalled(id, std::nullopt);
            }
        }
        test::await(listInstalled());
        // Holding back the first bundle keeps its entry under way during the taps, so they act on
        // a running section however fast the server is.
        _stalled.insert(u"/bundles/ofxguide-eng-41.zip"_s);
        const QList<CatalogEntry> section = {entry(u"ofxguide-eng-41"_s), entry(u"ofxtn-eng-41"_s)};
        _downloads->downloadOrPauseSection(section, u"s"_s, u"Mark"_s);
        ASSERT_TRUE(test::waitUntil([&] { return _downloads->isDownloading(section[0].id); }));
        for (int tap = 0; tap < at.tapsWhileRunning; ++tap) {
            _downloads->downloadOrPauseSection(section, u"s"_s, u"Mark"_s);
        }
        EXPECT_EQ(_downloads->isSectionPaused(u"s"_s), at.paused);
        // The set is emptied as well as the held reply released, so that a later request for the
        // path is not held again. The next round puts the path back.
        _stalled.clear();
        _server.releaseStalled();
        ASSERT_TRUE(test::waitUntil([&] { return !_downloads->isSectionDownloading(u"s"_s); }));
        EXPECT_EQ(status(u"ofxguide-eng-41"_s), BundleStatus::installed);
        EXPECT_EQ(status(u"ofxtn-eng-41"_s), at.next);
        // Takes this round's messages away so that they do not carry over into the next.
        std::ignore = snackBars();
    }
}

TEST_F(ContentEngines, ARunStartedOnAClosedScreenShowsAndPausesOnTheNext) {
    _stalled.insert(u"/bundles/ofxguide-eng-41.zip"_s);
    const QList<CatalogEntry> section = {entry(u"ofxguide-eng-41"_s), entry(u"ofxtn-eng-41"_s)};
    _downloads->downloadOrPauseSection(section, u"s"_s, u"Mark"_s);
    delete _view;

    // The next screen's engines, on the same running work.
    auto nextView = std::make_unique<QWidget>();
    const auto downloads = nextScreenDownloads(*nextView);
    EXPECT_TRUE(downloads->isSectionDownloading(u"s"_s));
    EXPECT_TRUE(downloads->isDownloading(u"ofxguide-eng-41"_s));
    EXPECT_TRUE(_app.wakeLock.isEnabled()) << "the display stays awake for what this one shows";
    // Waits until the server has the first request, so that the refused second download and the
    // pause are measured against a known count of 1.
    ASSERT_TRUE(test::waitUntil([&] { return requestsFor("/bundles/") == 1; }));
    EXPECT_EQ(test::await(downloads->download(entry(u"ofxguide-eng-41"_s))),
              DownloadResult::skipped())
        << "one download of an entry at a time, whichever screen asks";

    // The pause comes from the new page's engines but must reach the run that the closed page
    // started, so the pause state cannot belong to one page's engines.
    downloads->downloadOrPauseSection(section, u"s"_s, u"Mark"_s);
    EXPECT_TRUE(downloads->isSectionPaused(u"s"_s));
    _server.releaseStalled();
    ASSERT_TRUE(test::waitUntil([&] { return !downloads->isSectionDownloading(u"s"_s); }));
    EXPECT_EQ(status(u"ofxguide-eng-41"_s), BundleStatus::installed);
    EXPECT_EQ(status(u"ofxtn-eng-41"_s), BundleStatus::available)
        << "the run stopped before its next entry";
    // Still the one request from before: neither the refused duplicate nor the second entry
    // reached the server.
    EXPECT_EQ(requestsFor("/bundles/"), 1);
}

TEST_F(ContentEngines, ARunThatOutlivesItsScreenEndsWithItsSummaryOnTheNext) {
    // The first bundle is held until the next page exists, so the second entry's failure and the
    // summary both come after the change of page.
    _stalled.insert(u"/bundles/ofxguide-eng-41.zip"_s);
    _corrupt.insert(u"/bundles/ofxotn-eng-41.zip"_s);
    const QList<CatalogEntry> section = {entry(u"ofxguide-eng-41"_s), entry(u"ofxotn-eng-41"_s),
                                         entry(u"ofxtn-eng-41"_s)};
    _downloads->downloadOrPauseSection(section, u"s"_s, u"Mark"_s);
    ASSERT_TRUE(test::waitUntil([&] { return requestsFor("/bundles/") == 1; }));
    delete _view;

    auto nextView = std::make_unique<QWidget>();
    const auto downloads = nextScreenDownloads(*nextView);
    _server.releaseStalled();
    ASSERT_TRUE(test::waitUntil([&] { return !downloads->isSectionDownloading(u"s"_s); }));
    EXPECT_EQ(snackBars(), QStringList{u"Mark — 1 of 3 resources did not download. Downloaded "
                                       u"file is corrupted. Please try again."_s})
        << "the page shown when the run ends tells how it went, with the reason";

    // With no page left, a single download still says nothing.
    nextView.reset();
    // The engines outlive the page they were made for. The download still runs to its end, and
    // just the message is missing.
    auto running = downloads->download(entry(u"ofxbible-eng-41"_s));
    EXPECT_EQ(test::await(std::move(running)), DownloadResult::succeeded());
    EXPECT_TRUE(snackBars().isEmpty());
}

TEST_F(ContentEngines, BookAudioTakesTheTextThenThePack) {
    const CatalogEntry bible = entry(u"ofxbible-eng-41"_s);
    // One call does both steps in order: it installs the book's text bundle, then fetches its
    // audio pack, with one request for each.
    EXPECT_EQ(test::await(_audio->downloadBookAudio(bible)), DownloadResult::succeeded());
    EXPECT_EQ(status(bible.id), BundleStatus::installed);
    EXPECT_EQ(requestsFor("/bundles/"), 1);
    EXPECT_EQ(requestsFor("/packs/"), 1);
    EXPECT_TRUE(_audio->isAudioFullyCached(bible.id));
    EXPECT_EQ(_audio->knownAudioUrls(bible.id)->size(), 2);
    EXPECT_FALSE(_audio->isAudioDownloading(bible.id));
    EXPECT_TRUE(downloadsLeft().isEmpty()) << "neither the ZIP nor the pack is kept";
    // The listing is refreshed apart from the awaited task, so it may lag behind the result and
    // has to be polled for.
    ASSERT_TRUE(test::waitUntil([&] { return !_installed.isEmpty(); }))
        << "the text installed on the way shows in the listing";
    EXPECT_TRUE(snackBars().isEmpty());
}

TEST_F(ContentEngines, ASectionAudioRunFetchesNoPackForABookWhoseAudioIsCached) {
    const CatalogEntry bible = entry(u"ofxbible-eng-41"_s);
    ASSERT_EQ(test::await(_audio->downloadBookAudio(bible)), DownloadResult::succeeded());
    ASSERT_TRUE(_audio->isAudioFullyCached(bible.id));
    CatalogEntry guide = entry(u"ofxguide-eng-41"_s);
    // The catalogue's count of 4 makes the guide a book with audio to fetch. The message below
    // speaks of 5 files, so its total does not come from this number.
    guide.audioFileCount = 4;
    test::await(_audio->downloadAllAudio({bible, guide}, u"category_audio:s"_s, u"Mark"_s));
    // The count of 1 is the request made by the first call above, which filled the cache.
    EXPECT_EQ(requestsFor("/packs/"), 1) << "the cached book's pack is not fetched again";
    EXPECT_EQ(snackBars(), QStringList{u"Mark — 1 of 1 resources did not download. 5 of 5 files "
                                       u"failed"_s})
        << "the summary counts only the book that had something to fetch";
}

TEST_F(ContentEngines, BookAudioWithoutAPackFetchesEachAddressAndCountsWhatFailed) {
    // The bundle is written straight into the content folder, so the audio step finds its text
    // installed. The listing is read after both files exist, which is what makes the bundle known.
    const QString folder = root() + u"/content_bundles/ofxguide/eng/41"_s;
    test::makeFile(folder + u"/manifest.json"_s,
                   R"({"contentType":"study_guide","publisher":"ofxguide","version":"1"})");
    QStringList audio;
    // Two names that the server can deliver and one that it cannot, which gives the 1 of 3 in the
    // result.
    for (const QString& name : {u"1"_s, u"2"_s, u"missing"_s}) {
        audio.append(u"\""_s + _server.url(u"/media/"_s + name + u".mp3"_s).toString() + u"\""_s);
    }
    test::makeFile(folder + u"/book.json"_s,
                   uR"({"book_number": 41, "book_name": "Mark", "pericopes": [{"id": "mrk-1-1",
                       "title": "Mark 1:1-8", "index_reference": "41001001-41001008",
                       "audio_mp3": [%1]}]})"_s.arg(audio.join(u','))
                       .toUtf8());
    test::await(listInstalled());
    // No pack address is set, so the audio has to come file by file from the addresses in
    // book.json.
    const CatalogEntry guide{.id = u"ofxguide-eng-41"_s,
                             .contentType = ContentType::studyGuide,
                             .publisher = u"ofxguide"_s,
                             .languageCode = u"eng"_s,
                             .bookNumber = 41,
                             .audioFileCount = 3};
    EXPECT_EQ(test::await(_audio->downloadBookAudio(guide)),
              DownloadResult::failed(u"1 of 3 files failed"_s));
    EXPECT_EQ(snackBars(), QStringList{u"1 of 3 files failed"_s});
    // Three requests for three addresses: the missing file does not stop the others, and it is not
    // asked for twice.
    EXPECT_EQ(requestsFor("/media/"), 3);
    EXPECT_FALSE(_audio->isAudioFullyCached(guide.id));
}

// Without addresses and without a pack there is nothing to fetch: audio that the catalogue
// promises failed to come, and audio it never promised is not there to download. The text comes
// all the same.
TEST_F(ContentEngines, BookAudioWithNothingToFetchSaysWhetherAudioWasPromised) {
    CatalogEntry promised = entry(u"ofxtn-eng-41"_s);
    promised.audioFileCount = 2;
    const struct {
        CatalogEntry entry;
        // The two books differ in the promised count: the unchanged entry is told that audio is
        // unavailable, the one with a count of 2 that the download failed.
        QString message;
    } cases[] = {{entry(u"ofxotn-eng-41"_s), _app.l10n().audioDownloadUnavailable()},
                 {promised, _app.l10n().catalogDownloadFailed()}};
    for (const auto& [book, message] : cases) {
        SCOPED_TRACE(book.id.toStdString());
        EXPECT_EQ(test::await(_audio->downloadBookAudio(book)), DownloadResult::failed(message));
        EXPECT_EQ(snackBars(), QStringList{message});
        // The failed result speaks of the audio alone; the text bundle was installed before the
        // audio was looked for.
        EXPECT_EQ(status(book.id), BundleStatus::installed);
    }
    EXPECT_EQ(requestsFor("/media/"), 0);
}

TEST_F(ContentEngines, BookAudioSaysWhyItsTextFailed) {
    _corrupt.insert(u"/bundles/ofxbible-eng-41.zip"_s);
    const CatalogEntry bible = entry(u"ofxbible-eng-41"_s);
    EXPECT_EQ(test::await(_audio->downloadBookAudio(bible)).kind, DownloadKind::failed);
    EXPECT_EQ(snackBars(), QStringList{bible.id + u" — Downloaded file is corrupted. Please try "
                                                  u"again."_s});
    // Without its text the book's audio is not tried, so a failed bundle costs no pack request.
    EXPECT_EQ(requestsFor("/packs/"), 0);
}

TEST_F(ContentEngines, ASectionAudioRunEndsWithTheBookWhosePageClosed) {
    _stalled.insert(u"/bundles/ofxbible-eng-41.zip"_s);
    CatalogEntry guide = entry(u"ofxguide-eng-41"_s);
    guide.audioFileCount = 4;
    auto running = _audio->downloadAllAudio({entry(u"ofxbible-eng-41"_s), guide},
                                            u"category_audio:s"_s, u"Mark"_s);
    ASSERT_TRUE(test::waitUntil([&] { return requestsFor("/bundles/") == 1; }));
    // Closes the page while the first book's bundle is held back. No next page opens here, unlike
    // in the section runs above that hand their work on.
    delete _view;
    _stalled.clear();
    _server.releaseStalled();
    test::await(std::move(running));
    EXPECT_EQ(status(u"ofxbible-eng-41"_s), BundleStatus::installed)
        << "the book under way still finishes";
    // The guide is next in line and has audio to fetch, so its untouched state shows that the run
    // stopped between books.
    EXPECT_EQ(status(guide.id), BundleStatus::available);
    EXPECT_EQ(requestsFor("/bundles/"), 1) << "no text is fetched for a page that is gone";
}

} // namespace
} // namespace orvel
