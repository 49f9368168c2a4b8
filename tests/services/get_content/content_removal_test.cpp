/*
 * Checks how downloaded content leaves a device: the removal of single entries and of everything,
 * the pins of reference audio that go or stay with it, the reclaim of cached media that nothing
 * refers to, and the reload of readers after a change. Apart from the layout test of the question,
 * the tests run on the ContentEngines fixture and share its root folder, media cache and listing
 * in _installed. Some let the disk and that listing drift apart on purpose, and call
 * listInstalled() once the two should agree again. A task that stops at a question is started
 * first, answered by a click and awaited last.
 */
#include "content_engines_fixture.h"

#include "models/references/reference_audio.h"
#include "providers/selection/reference_audio_store.h"
#include "services/content/content_cache_service.h"
#include "services/get_content/content_downloads.h"
#include "services/get_content/content_readers.h"
#include "services/readers/bible/bible_service.h"
#include "services/resource_root/resource_storage_state.h"
#include "support/content/test_archive.h"
#include "support/platform/temp_profile.h"
#include "utils/async.h"
#include "utils/hash.h"
#include "views/kit/layout/flex_layout.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace orvel {
namespace {

TEST_F(ContentEngines, RemovesABooksAudioAndKeepsItsText) {
    const CatalogEntry bible = entry(u"ofxbible-eng-41"_s);
    const QStringList audio = downloadWithAudio(bible);
    // A check that fails inside the helper does not stop the test by itself, so it stops here,
    // before audio[0] is read.
    ASSERT_FALSE(HasFailure());
    // The task is kept rather than awaited: it waits for an answer, and the click that gives it
    // comes on the next line.
    auto removing = _removal->confirmRemoveAudio({bible});
    _app->clickWhenReady(_app.l10n().yesButton());
    test::await(std::move(removing));
    EXPECT_EQ(snackBars(), QStringList{u"Audio removed"_s});
    EXPECT_FALSE(_provider.isCached(audio[0]));
    EXPECT_EQ(status(bible.id), BundleStatus::installed);

    // No click goes with this call, so a question would leave the await hanging. The audio is gone
    // by now, and the engine must notice that before it asks.
    test::await(_removal->confirmRemoveAudio({bible}));
    EXPECT_EQ(snackBars(), QStringList{u"Nothing to remove"_s}) << "and no question is asked";
}

/// Mark and Matthew of one translation, whose scripture is pinned.
class TranslationPins : public ContentEngines {
protected:
    // Matthew is made out of Mark: the manifest gets another number and code, while the text is
    // copied unchanged, since the tests here look at which books exist and not at what they say.
    void SetUp() override {
        ASSERT_TRUE(
            test::await(_bundles->importContentBundle(test::fixtureBundle(u"ofxbible-eng-41"_s))));
        const QString books = root() + u"/content_bundles/ofxbible/eng/"_s;
        QString manifest = QString::fromUtf8(readFile(books + u"41/manifest.json"_s));
        // QString::replace changes nothing where it finds no match, so these strings must follow
        // the spelling of the fixture's manifest, down to the space after the colon.
        manifest.replace(u"\"bookNumber\": 41"_s, u"\"bookNumber\": 40"_s)
            .replace(u"\"MRK\""_s, u"\"MAT\""_s);
        test::makeFile(books + u"40/manifest.json"_s, manifest.toUtf8());
        test::makeFile(books + u"40/book.json"_s, readFile(books + u"41/book.json"_s));
        test::await(listInstalled());
        ASSERT_EQ(_installed.size(), 2);
        // A copy from before any removal, so that book() can still hand out an entry after
        // _installed has lost it.
        _listed = _installed;
        _references.setAvailableReferenceAudios({_pin});
        // The call toggles, so it must run once on an unpinned reference; the assertion below
        // confirms which way it went.
        _references.togglePinReferenceAudio(_pin);
        ASSERT_TRUE(_references.isReferenceAudioPinned(_pin));
    }

    // Looks in _listed and not in _installed. Ask for 40 or 41 only: SetUp lists those two, and
    // the result of the search is dereferenced directly.
    [[nodiscard]] CatalogEntry book(qint64 number) const {
        return *std::ranges::find_if(
            _listed, [number](const CatalogEntry& entry) { return entry.bookNumber == number; });
    }

    // Refers into _app, a member of the base class, which is constructed before this member and
    // destroyed after it.
    ReferenceAudioStore& _references = _app.state().referenceAudio();
    // The source is the publisher alone, with no book in it, so Mark and Matthew both serve this
    // one pin.
    const ReferenceAudio _pin{.type = ReferenceKind::scripture, .sourceId = u"ofxbible"_s};
    QList<CatalogEntry> _listed;
};

TEST_F(TranslationPins, RemovingABookKeepsItsTranslationPinnedWhileAnotherBookOfItStays) {
    test::await(_removal->removeEntries({book(41)}, u"Mark"_s));
    EXPECT_TRUE(_references.isReferenceAudioPinned(_pin)) << "Matthew serves it still";
    // Brings the listing up to date between the removals, so that the second one starts from
    // Matthew alone. The next test leaves this step out.
    test::await(listInstalled());
    test::await(_removal->removeEntries({book(40)}, u"Matthew"_s));
    EXPECT_FALSE(_references.isReferenceAudioPinned(_pin)) << "nothing of it is left";
    EXPECT_TRUE(_references.availableReferenceAudios().isEmpty());
}

// What stays is read from the disk: a removal that ends after the page went, or that the page's
// listing has not yet caught up with, keeps or drops a translation's pins by what is left of it.
TEST_F(TranslationPins, RemovingABookWeighsThePinsByTheBooksLeftOnTheDisk) {
    // The context is copied so that the page is cleared for this one removal; _removal keeps the
    // shared context with its page.
    auto away = std::make_shared<ContentEngineContext>(*_context);
    away->page = nullptr;
    const auto removalWithoutPage = std::make_shared<ContentRemoval>(away, _audio);

    test::await(removalWithoutPage->removeEntries({book(41)}, u"Mark"_s));
    EXPECT_TRUE(_references.isReferenceAudioPinned(_pin)) << "Matthew serves it still";
    // The listing still names Mark as the second removal starts. If the pins were weighed by it,
    // Mark would seem to serve the translation and the pin would wrongly stay.
    ASSERT_EQ(_installed, _listed) << "the page was not there to list again";
    test::await(_removal->removeEntries({book(40)}, u"Matthew"_s));
    EXPECT_FALSE(_references.isReferenceAudioPinned(_pin)) << "nothing of it is left";
}

TEST_F(ContentEngines, RemovingEverythingCountsABundleItCouldNotRemove) {
    ASSERT_EQ(test::await(_downloads->download(entry(u"ofxguide-eng-41"_s), false)).kind,
              DownloadKind::succeeded);
    // Listed, but its publisher names no folder that may be deleted.
    test::makeFile(root() + u"/content_bundles/odd/eng/5/manifest.json"_s,
                   R"({"contentType":"bible_text","publisher":"..","languageCode":"eng",
                       "bookNumber":5,"version":"1"})");
    auto removing = _removal->confirmRemoveAllContent();
    _app->clickWhenReady(_app.l10n().yesButton());
    test::await(std::move(removing));
    // One bundle that stays is enough to turn the final message into a failure, yet it does not
    // hold up the others: the guide is gone, as the next line shows.
    EXPECT_EQ(snackBars(), QStringList{u"Could not remove from device"_s});
    EXPECT_EQ(status(u"ofxguide-eng-41"_s), BundleStatus::available);
}

TEST_F(ContentEngines, RemovingEverythingRemovesWhatCameInWhileItWasConfirmed) {
    auto removing = _removal->confirmRemoveAllContent();
    // Waits until the question is on the screen, so that the download surely falls between the
    // question and its answer. A removal that fixed its list when it asked would miss the guide.
    ASSERT_TRUE(test::waitUntil([&] { return _app->tryFind(_app.l10n().yesButton()); }));
    ASSERT_EQ(test::await(_downloads->download(entry(u"ofxguide-eng-41"_s))).kind,
              DownloadKind::succeeded);
    _app->clickWhenReady(_app.l10n().yesButton());
    test::await(std::move(removing));
    // Looks at the last message alone, so that anything shown during the download does not matter.
    EXPECT_EQ(snackBars().last(), u"All downloaded content removed"_s);
    EXPECT_EQ(status(u"ofxguide-eng-41"_s), BundleStatus::available);
    EXPECT_TRUE(_installed.isEmpty());
}

// Both pointers are taken by value, so the coroutine holds its own shares while it is suspended at
// the question. The answer stays empty until the dialog closes, which tells "not answered yet"
// apart from "no".
QCoro::Task<> askToRemove(std::shared_ptr<GetContentDialogs> dialogs,
                          std::shared_ptr<std::optional<bool>> answer) {
    *answer = co_await dialogs->confirmRemoval(
        {.removes = RemovedContent::content, .title = u"Remove?"_s, .body = u"It goes."_s});
}

// Runs four rounds, each with a new application: a language of either reading direction, in a
// narrow and in a wide window. The layout is measured while the question is open, and the keyboard
// then closes it, with "Yes" in the narrow rounds and "No" in the wide ones.
TEST(RemovalQuestion, SpreadsItsAnswersEvenlyAndAnswersFromTheKeyboard) {
    for (const char* language : {"en", "ar"}) {
        for (const int width : {360, 1100}) {
            test::TestApp app({.language = QString::fromLatin1(language)});
            app->resize(width, 740);
            auto* page = new QWidget;
            app.show(page);
            const auto dialogs = std::make_shared<GetContentDialogs>(
                app.context().ui, app.context().contentTerms, page);
            auto answer = std::make_shared<std::optional<bool>>();
            launch(askToRemove(dialogs, answer));
            QWidget& no = app->find(app.l10n().noButton());
            QWidget& yes = app->find(app.l10n().yesButton());
            app->settle();
            const QString label = QString::fromLatin1(language) + u' ' + QString::number(width);

            const QWidget& line = *no.parentWidget();
            // Both buttons are mapped into the line that holds them, so that their edges can be
            // compared with each other and with the line's own.
            const QRect noAt(no.mapTo(&line, QPoint()), no.size());
            const QRect yesAt(yes.mapTo(&line, QPoint()), yes.size());
            for (const QRect& at : {noAt, yesAt}) {
                EXPECT_GE(at.width(), 100) << qPrintable(label);
                EXPECT_GE(at.height(), 48) << qPrintable(label);
            }
            EXPECT_EQ(noAt.center().y(), yesAt.center().y()) << qPrintable(label);
            // "No" comes first in the reading direction.
            const bool leftToRight = QString::fromLatin1(language) == u"en"_s;
            const QRect& first = leftToRight ? noAt : yesAt;
            const QRect& second = leftToRight ? yesAt : noAt;
            const Padding padding = qobject_cast<FlexLayout*>(line.layout())->options().padding;
            const QRect content = line.rect().adjusted(padding.start, 0, -padding.end, 0);
            const int before = first.left() - content.left();
            // QRect::right() is the last pixel inside, so this gap counts one too many: a button
            // at 10 of width 100 ends at 109, and with the next at 120 the result is 11 for 10
            // free pixels. The tolerance of 2 takes in that pixel and the rounding of the layout.
            const int between = second.left() - first.right();
            const int after = content.right() - second.right();
            EXPECT_GT(before, 0) << qPrintable(label);
            EXPECT_NEAR(before, between, 2) << qPrintable(label);
            EXPECT_NEAR(between, after, 2) << qPrintable(label);

            // The keyboard starts on the answer that keeps the content.
            EXPECT_EQ(QApplication::focusWidget(), &no) << qPrintable(label);
            // Tab goes from "No" to "Yes" and Return presses it, so a narrow round answers true;
            // Escape in a wide round answers false. The expected answer is therefore the value of
            // narrow itself.
            const bool narrow = width < 400;
            if (narrow) {
                app->press(Qt::Key_Tab);
                app->press(Qt::Key_Return);
            } else {
                app->press(Qt::Key_Escape);
            }
            ASSERT_TRUE(test::waitUntil([&] { return answer->has_value(); })) << qPrintable(label);
            EXPECT_EQ(*answer, narrow) << qPrintable(label);
        }
    }
}

TEST_F(TranslationPins, RemovingABookKeepsThePinsWhileABookLeftCannotBeRead) {
    // Broken after SetUp has listed it, so the entry is known while its folder can no longer say
    // what it holds. In doubt the pin must stay, as a pin dropped wrongly would lose a choice of
    // the user.
    test::makeFile(root() + u"/content_bundles/ofxbible/eng/40/manifest.json"_s, "{ broken");
    test::await(_removal->removeEntries({book(41)}, u"Mark"_s));
    EXPECT_TRUE(_references.isReferenceAudioPinned(_pin)) << "Matthew may serve it still";
}

TEST_F(ContentEngines, ReclaimLeavesTheCacheAloneAfterAListingThatSkippedABundle) {
    ContentCacheService& cache = _app.context().contentCacheService;
    ASSERT_TRUE(cacheOrphan());
    // The folder may belong to a bundle whose media are in the cache, but its manifest cannot tell
    // which. The listing skips it, and a reclaim on such a listing could delete media still in
    // use.
    test::makeFile(root() + u"/content_bundles/ofxbible/eng/41/manifest.json"_s, "{ broken");
    test::await(listInstalled());
    ASSERT_TRUE(_bundles->lastListingSkippedFolders());
    test::await(_removal->reclaimOrphanCache(true));
    EXPECT_TRUE(cache.isCached(_orphan));

    // With the unreadable folder gone the next listing is complete, though empty, and the same
    // call now deletes the orphan.
    QDir(root() + u"/content_bundles"_s).removeRecursively();
    test::await(listInstalled());
    test::await(_removal->reclaimOrphanCache(true));
    EXPECT_FALSE(cache.isCached(_orphan)) << "with nothing installed, nothing is referenced";
}

TEST_F(ContentEngines, ReclaimKeepsTheAudioOfABundleThatCameInAfterTheListing) {
    ASSERT_EQ(test::await(_downloads->download(entry(u"ofxguide-eng-41"_s), false)).kind,
              DownloadKind::succeeded);
    ContentCacheService& cache = _app.context().contentCacheService;
    ASSERT_TRUE(cacheOrphan());
    // The listing is taken here, before the translation is imported, and is not refreshed until
    // after the first reclaim. It therefore names the guide alone.
    test::await(listInstalled());
    // As a download does while the reclaim gathers what the listed bundles refer to.
    const CatalogEntry bible = entry(u"ofxbible-eng-41"_s);
    ASSERT_TRUE(test::await(_bundles->importContentBundle(test::fixtureBundle(bible.id))));
    _audio->invalidateAudioServices(bible);
    const QStringList audio = test::await(_audio->resolveAudioUrls(bible));
    ASSERT_FALSE(audio.isEmpty());
    // Local files stand in the cache under the addresses of the audio, so that it counts as cached
    // without a download.
    for (const QString& address : audio) {
        ASSERT_TRUE(test::await(cache.importLocalFile(
            address, test::makeFile(_app.profile.outsidePath(QFileInfo(address).fileName())))));
    }

    // The reclaim holds back as a whole: the orphan stays too, although no bundle refers to it. It
    // is left for the reclaim after the next listing.
    test::await(_removal->reclaimOrphanCache(true));
    EXPECT_TRUE(_provider.allCached(audio)) << "the listing did not name the new bundle";
    EXPECT_TRUE(cache.isCached(_orphan));

    test::await(listInstalled());
    test::await(_removal->reclaimOrphanCache(true));
    EXPECT_TRUE(_provider.allCached(audio));
    EXPECT_FALSE(cache.isCached(_orphan)) << "the next listing names it, and reclaims";
}

TEST_F(ContentEngines, AListingThatEndsWhileAReclaimRunsIsReclaimedAfterIt) {
    ContentCacheService& cache = _app.context().contentCacheService;
    ASSERT_TRUE(cacheOrphan());
    test::await(listInstalled());
    ResourceStorageState& storage = _app.context().resourceStorage;
    // An install holds its turn, so that the reclaim of the first listing waits for it.
    std::optional<TurnQueue::Turn> install = test::await(storage.takeBundleInstallTurn());
    // Runs as far as its wait for the turn and is kept unfinished; the assertion below makes sure
    // that it is under way before anything else happens.
    auto first = _removal->reclaimOrphanCache(true);
    ASSERT_TRUE(_removal->isReclaiming());
    // The install puts its bundle in place, and a second listing ends meanwhile.
    storage.bumpContentBundlesDiskGeneration();
    test::await(listInstalled());
    // This await ends while the install still holds the turn, so the second call cannot be waiting
    // for it. It leaves its listing to the reclaim already running, which must take it up once the
    // turn is free.
    test::await(_removal->reclaimOrphanCache(true));
    install.reset();

    test::await(std::move(first));
    EXPECT_FALSE(cache.isCached(_orphan)) << "the second listing is not lost";
}

/// A pack takes its media into the cache before its bundles are in place: until then neither the
/// listing nor the disk names the bundles that the media belong to.
class PackComingIn : public ContentEngines {
protected:
    /// Reclaims while a pack of one bundle and its media comes in, and expects both to stay.
    void reclaimWhileThePackComesIn() {
        test::await(listInstalled());
        const QString address = u"https://media.orvel.test/pack/step.mp3"_s;
        // Ten bytes, the sizeBytes that pack.json states below; the checksum there is computed
        // from this same array.
        const QByteArray audio = "step audio";
        QList<test::ArchiveEntry> entries{{u"media/step.mp3"_s, audio}};
        // Enough files after the media that the bundle comes in long after them.
        for (int index = 0; index < 2'000; ++index) {
            entries.append({u"bundles/qv/eng/40/pages/%1.json"_s.arg(index), "{}"});
        }
        entries.append(
            {u"bundles/qv/eng/40/manifest.json"_s,
             R"({"publisher":"qv","languageCode":"eng","bookNumber":40,"version":"1"})"});
        // Both values go into one call of arg(), which fills them in a single pass, so a percent
        // sign within the address would not be taken for a place marker.
        entries.append(
            {u"pack.json"_s,
             uR"({"format":"orvel-resource-pack","version":1,"createdAt":"x","resources":[)"
             uR"({"catalogId":"qv-eng-40","publisher":"qv","languageCode":"eng","bookNumber":40,)"
             uR"("contentType":"study_guide","version":"1","media":[{"url":"%1",)"
             uR"("file":"media/step.mp3","checksum":"%2","sizeBytes":10}]}]})"_s
                 .arg(address, sha256Hex(audio))
                 .toUtf8()});
        const auto packs = packImport();
        auto importing = packs->importPack(
            test::writeArchive(_app.profile.outsidePath(u"pack.orvel"_s), entries));
        ContentCacheService& cache = _app.context().contentCacheService;
        // The moment under test lies between these two checks: the media are in the cache and the
        // folder of their bundle does not exist yet. The reclaim has to run inside it.
        ASSERT_TRUE(test::waitUntil([&] { return cache.isCached(address); }));
        const QString bundle = root() + u"/content_bundles/qv/eng/40"_s;
        ASSERT_FALSE(QFileInfo::exists(bundle)) << "the pack came in too soon to tell";

        test::await(_removal->reclaimOrphanCache(true));
        // The import must succeed and the bundle be in place before the cache is checked, or media
        // that stayed would prove nothing about a finished pack.
        ASSERT_TRUE(test::await(std::move(importing)));
        ASSERT_TRUE(QFileInfo::exists(bundle));
        EXPECT_TRUE(cache.isCached(address));
    }
};

TEST_F(PackComingIn, ReclaimKeepsItsMediaBesideInstalledContent) {
    ASSERT_EQ(test::await(_downloads->download(entry(u"ofxguide-eng-41"_s), false)).kind,
              DownloadKind::succeeded);
    reclaimWhileThePackComesIn();
}

// The first content of a device, with a listing of nothing installed.
TEST_F(PackComingIn, ReclaimKeepsItsMediaOnAnEmptyInstall) {
    // With nothing installed a reclaim takes every cached file for an orphan, so here the pack on
    // its way is the one thing that can hold it back.
    reclaimWhileThePackComesIn();
}

TEST_F(ContentEngines, ReadersReloadBeforeTheirNextUseOnceTheirContentChanged) {
    ContentReaders& readers = *_context->readers;
    ASSERT_EQ(test::await(readers.guidesLoaded()), &_readers.guides);
    EXPECT_TRUE(_readers.guides.getPericopesForBook(41, u"eng"_s).isEmpty());
    // This import goes straight to the bundle store and tells the readers nothing, so the guides
    // stay loaded as they were, without the new one, until invalidateFor() marks them stale.
    ASSERT_TRUE(
        test::await(_bundles->importContentBundle(test::fixtureBundle(u"ofxguide-eng-41"_s))));
    test::await(readers.guidesLoaded());
    EXPECT_TRUE(_readers.guides.getPericopesForBook(41, u"eng"_s).isEmpty())
        << "no reload without need";

    readers.invalidateFor(entry(u"ofxguide-eng-41"_s));
    EXPECT_TRUE(readers.isGuidesStale());
    // Two callers ask before the reload is done. Both must end, and afterwards the guides are no
    // longer stale and hold the one passage of the fixture.
    auto first = readers.guidesLoaded();
    auto second = readers.guidesLoaded();
    test::await(std::move(first));
    test::await(std::move(second));
    EXPECT_FALSE(readers.isGuidesStale());
    EXPECT_EQ(_readers.guides.getPericopesForBook(41, u"eng"_s).size(), 1);
}

TEST_F(ContentEngines, CallersOfAReloadEndWhenTheirReaderGoesMeanwhile) {
    ASSERT_TRUE(
        test::await(_bundles->importContentBundle(test::fixtureBundle(u"ofxbible-eng-41"_s))));
    // The test has a service of its own, so that it can destroy it in the middle of a reload while
    // the fixture keeps its readers.
    auto bible = std::make_unique<BibleService>(
        BibleServiceDependencies{.preferences = _app.context().preferences,
                                 .folders = _app.context().folders,
                                 .storage = _app.context().resourceStorage,
                                 .fingerprints = _readers.fingerprints,
                                 .terms = _app.context().contentTerms.endUserTerms,
                                 .contentLanguages = [] { return QStringList{u"eng"_s}; }});
    ContentReaders readers(bible.get(), nullptr);
    auto reloading = readers.bibleLoaded();
    auto waiting = readers.bibleLoaded();
    // If the reload were already over, destroying the service would interrupt nothing and the test
    // would pass without meaning.
    ASSERT_FALSE(reloading.isReady()) << "the reload reads the installed bundle off the thread";
    bible.reset();
    EXPECT_TRUE(test::waitUntil([&] { return reloading.isReady() && waiting.isReady(); }))
        << "neither waits for a reload that was cancelled";
    // A caller that comes later gets null instead of a pointer to the destroyed service.
    EXPECT_EQ(test::await(readers.bibleLoaded()), nullptr);
}

} // namespace
} // namespace orvel
