/*
 * Drives the study guide's picture and video chips, and the sheets they open, inside a running
 * test application. Passages go into a section, the section shows chips grouped by language, and a
 * chip opens a paged sheet whose state is read back as a short name such as gate, confirm,
 * downloading or file. The cache behind them is real, while answers come from scripted servers
 * that stay silent, stall or refuse, so states that normally pass quickly can be held and
 * examined. The shared fixture loads the cache first; tests about a cold cache build their own
 * beside it.
 */
#include "app/app_scope.h"
#include "platform/network/http_client.h"
#include "services/content/content_cache_service.h"
#include "services/content_cache/content_cache_provider.h"
#include "services/playback/playback_services.h"
#include "services/resource_root/resource_storage_state.h"
#include "support/app/test_app.h"
#include "support/manual_clock.h"
#include "support/network/scripted_https_server.h"
#include "support/network/test_authority.h"
#include "support/ui/accessible_controls.h"
#include "support/ui/chip_rows.h"
#include "support/waiting.h"
#include "support/window_beat.h"
#include "utils/clock.h"
#include "views/kit/controls/chip.h"
#include "views/kit/controls/icon_view.h"
#include "views/kit/controls/progress.h"
#include "views/kit/controls/section_header.h"
#include "views/kit/layout/scroll_column.h"
#include "views/kit/overlays/paged_sheet.h"
#include "views/kit/overlays/sheet.h"
#include "views/understand/media_sheets.h"
#include "views/understand/study_guide_media_section.h"

#include <QAccessible>
#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace orvel {
namespace {

using test::waitUntil;

TEST(MediaAddresses, OnlyWebAddressesAndFilesOfInstalledContentOpen) {
    const QString root = u"/data/content"_s;
    // Each row pairs an address with what may be opened, or nothing. The first is trimmed and the
    // second has its scheme put in lower case. The path with two dots resolves to
    // /data/secrets/a.png, which lies outside the root, and /data/contents/a.png only shares the
    // root's first letters, so comparing plain prefixes would wrongly admit it. The root itself,
    // other schemes and relative paths are refused too.
    const std::pair<QString, std::optional<QString>> cases[] = {
        {u" https://media.example/a.png "_s, u"https://media.example/a.png"_s},
        {u"HTTP://media.example/a.png"_s, u"http://media.example/a.png"_s},
        {u"/data/content/guides/a.png"_s, u"/data/content/guides/a.png"_s},
        {u"/data/content/../secrets/a.png"_s, std::nullopt},
        {u"/data/contents/a.png"_s, std::nullopt},
        {u"/data/content"_s, std::nullopt},
        {u"/etc/passwd"_s, std::nullopt},
        {u"file:///data/content/a.png"_s, std::nullopt},
        {u"smb://share/a.png"_s, std::nullopt},
        {u"guides/a.png"_s, std::nullopt},
        {u""_s, std::nullopt},
    };
    for (const auto& [address, openable] : cases) {
        EXPECT_EQ(openableMediaAddress(address, root), openable) << address.toStdString();
    }
    EXPECT_EQ(openableMediaAddress(u"/data/content/a.png"_s, std::nullopt), std::nullopt);
}

// The language code serves as the passage's id too, so two passages of one language in the same
// list would share an id.
FiaPericope withMedia(const QString& language, QList<FiaMediaItem> images,
                      QList<FiaVideoItem> videos) {
    return {.id = language, .language = language, .images = images, .videos = videos};
}

// Members are built in the order they are declared: the application, then the temporary folder,
// then the root named inside it. The root must stay below the folder, since its initialiser calls
// it.
class MediaTest : public testing::Test {
protected:
    // The application loads the media cache after its first picture, and a cache that has not
    // loaded turns every download down: a busy machine may click before then.
    MediaTest() {
        // Naming the root creates nothing on disk, and QImage and QFile do not make missing
        // folders, so the pictures that tests save there need this first.
        ensureFolder(root);
        test::await(app.context().contentCache.initialize());
    }

    static void ensureFolder(const QString& path) { QDir().mkpath(path); }
    [[nodiscard]] PlaybackCoordinator& coordinator() {
        return app.context().understand.referencePlayer.core.playback.coordinator();
    }

    /// The media section of the tab, shown alone.
    StudyGuideMediaSection* showSection() {
        auto* section = new StudyGuideMediaSection(
            app.context().ui, {.guides = app.context().content.guides,
                               .cache = app.context().contentCache,
                               .screenWake = app.context().screenWake,
                               .coordinator = coordinator(),
                               .resourceRoot = [this] { return std::optional(root); }});
        app.show(new ScrollColumn({}, {section}));
        return section;
    }

    // Addresses resolve to themselves, so a sheet gets exactly what a test wrote, and asking for
    // the image pack only raises a count that the test can compare.
    [[nodiscard]] MediaSheetServices sheetServices() {
        return {.cache = app.context().contentCache,
                .screenWake = app.context().screenWake,
                .coordinator = coordinator(),
                .resolve = [](const QString& address) { return address; },
                .resourceRoot = [this] { return std::optional(root); },
                .onDownloadPack = [this] { ++packs; }};
    }

    test::TestApp app{{.trustsTestServers = true}};
    QTemporaryDir folder;
    QString root = folder.filePath(u"content"_s);
    int packs = 0;
};

TEST_F(MediaTest, EachLanguageWithMediaGetsAHeaderNamedForWhatItHas) {
    StudyGuideMediaSection* section = showSection();
    section->setConditions({.uiLanguage = u"en"_s});
    const FiaMediaItem map{.title = u"Map"_s, .imageUrl = u"https://m.example/map.png"_s};
    const FiaVideoItem video{.title = u"Story"_s, .videoUrl = u"https://m.example/story.mp4"_s};
    // French comes first and English last, yet English is expected to lead because it matches the
    // interface language. Spanish has neither pictures nor videos and gets no header.
    section->setPericopes({withMedia(u"fra"_s, {}, {video}), withMedia(u"spa"_s, {}, {}),
                           withMedia(u"eng"_s, {map}, {video})});
    app->settle();
    const AppLocalizations& l10n = app.l10n();
    EXPECT_EQ(section->languages(), (QStringList{u"eng"_s, u"fra"_s}));
    QStringList titles;
    for (auto* header : section->findChildren<SectionHeader*>()) {
        titles.append(header->accessibleName());
    }
    EXPECT_EQ(titles,
              (QStringList{l10n.imagesType() + u" · "_s + l10n.videosType() + u" · English"_s,
                           l10n.videosType() + u" · Français"_s}));
    EXPECT_TRUE(app->shows(u"Map"_s));
    EXPECT_EQ(section->findChildren<FiaVideoChip*>().size(), 2);

    // The icon says what the language has, as its passage changes.
    const auto header = [section] {
        // The header is looked up on each call instead of being kept, as a change of passages may
        // replace the widget. An empty list yields null from value(0), which the assertion in the
        // loop catches before the pointer is used.
        const auto headers = section->findChildren<SectionHeader*>();
        EXPECT_EQ(headers.size(), 1);
        return headers.value(0);
    };
    // With both kinds present the title names both, but there is one icon, and the picture's wins.
    const std::tuple<QList<FiaMediaItem>, QList<FiaVideoItem>, QString, Icon> kinds[] = {
        {{map}, {}, l10n.imagesType(), Icon::Image},
        {{}, {video}, l10n.videosType(), Icon::Videocam},
        {{map}, {video}, l10n.imagesType() + u" · "_s + l10n.videosType(), Icon::Image},
    };
    for (const auto& [pictures, videos, title, icon] : kinds) {
        section->setPericopes({withMedia(u"eng"_s, pictures, videos)});
        app->settle();
        ASSERT_NE(header(), nullptr);
        EXPECT_EQ(header()->accessibleName(), title);
        EXPECT_EQ(header()->findChild<IconView*>()->icon(), icon) << title.toStdString();
    }
}

// Installed content is written elsewhere: no override turns the title of a picture or video around,
// and a title of megabytes, which each chip would measure whole, shows as a name's start.
TEST_F(MediaTest, ChipsShowTitlesWithoutTheirOverrides) {
    StudyGuideMediaSection* section = showSection();
    section->setConditions({.uiLanguage = u"en"_s});
    const FiaMediaItem map{.title = u"\u202Epam"_s, .imageUrl = u"https://m.example/map.png"_s};
    const FiaMediaItem huge{.title = u"Zone "_s.repeated(400'000),
                            .imageUrl = u"https://m.example/zone.png"_s};
    // Both the override and the mark that ends it must go, leaving the letters in their stored
    // order: yrots told.
    const FiaVideoItem video{.title = u"\u202Eyrots\u202C told"_s,
                             .videoUrl = u"https://m.example/story.mp4"_s};
    section->setPericopes({withMedia(u"eng"_s, {map, huge}, {video})});
    app->settle();
    QStringList shown;
    for (const Chip* chip : section->findChildren<Chip*>()) {
        shown.append(chip->text() + u'/' + chip->toolTip());
    }
    // The order of findChildren is no part of the check. Capital Z sorts before p and y, so after
    // sorting the huge title is at index 0.
    shown.sort();
    ASSERT_EQ(shown.size(), 3);
    EXPECT_TRUE(shown[0].startsWith(u"Zone Zone"_s));
    EXPECT_LT(shown[0].size(), 1'000);
    EXPECT_EQ(shown.mid(1), (QStringList{u"pam/pam"_s, u"yrots told/yrots told"_s}));
}

TEST_F(MediaTest, AGuideOfThousandsOfPicturesOpensWithoutHoldingTheWindow) {
    StudyGuideMediaSection* section = showSection();
    section->setConditions({.uiLanguage = u"en"_s});
    constexpr int count = 3001;
    QList<FiaMediaItem> pictures;
    QList<FiaVideoItem> videos;
    for (int index = 0; index < count; ++index) {
        pictures.append({.title = u"Picture %1"_s.arg(index),
                         .imageUrl = u"https://m.example/%1.png"_s.arg(index)});
        videos.append({.title = u"Video %1"_s.arg(index),
                       .videoUrl = u"https://m.example/%1.mp4"_s.arg(index)});
    }
    // A widget for each of six thousand chips held the window for more than a second.
    test::expectChipsMadeOnlyAsTheyShow(
        app.driver(), *section,
        [&] { section->setPericopes({withMedia(u"eng"_s, pictures, videos)}); }, u"Picture 0"_s);
}

TEST_F(MediaTest, AChipOpensItsSheetFromTheKeyboardAndHasTheFocusBackAfterIt) {
    StudyGuideMediaSection* section = showSection();
    section->setConditions({.uiLanguage = u"en"_s, .online = false});
    const FiaMediaItem map{.title = u"Map"_s, .imageUrl = u"https://m.example/map.png"_s};
    const FiaVideoItem video{.title = u"Story"_s, .videoUrl = u"https://m.example/story.mp4"_s};
    section->setPericopes({withMedia(u"eng"_s, {map}, {video})});
    app->settle();
    for (const QString& title : {u"Map"_s, u"Story"_s}) {
        QWidget& chip = app->find(title);
        chip.setFocus(Qt::TabFocusReason);
        app->press(Qt::Key_Space);
        ASSERT_TRUE(waitUntil([&] {
            return !app->all<MediaPreviewSheet>().isEmpty() ||
                   !app->all<VideoPlayerSheet>().isEmpty();
        })) << title.toStdString();
        app->settle();
        // The picture sheet is looked for first, so it has to be gone by the second turn of the
        // loop, or the video's turn would examine the wrong sheet.
        QWidget* content = app->all<MediaPreviewSheet>().isEmpty()
                               ? static_cast<QWidget*>(app->all<VideoPlayerSheet>().front())
                               : app->all<MediaPreviewSheet>().front();
        // The content is wrapped by the Sheet that carries the name and the focus. The walk up the
        // parents ends at null if there is none, which the assertion below reports.
        QWidget* sheet = content->parentWidget();
        while (sheet && !qobject_cast<Sheet*>(sheet)) {
            sheet = sheet->parentWidget();
        }
        ASSERT_NE(sheet, nullptr);
        QWidget* focus = QApplication::focusWidget();
        EXPECT_TRUE(focus == sheet || sheet->isAncestorOf(focus))
            << title.toStdString() << ": the keyboard goes into the sheet";
        EXPECT_EQ(QAccessible::queryAccessibleInterface(sheet)->text(QAccessible::Name), title);
        app->goBack();
        EXPECT_TRUE(waitUntil([&] { return QApplication::focusWidget() == &chip; }))
            << title.toStdString();
    }
}

TEST_F(MediaTest, APictureSheetStartsInsideItsPagesAndFetchesOnlyWhatItMay) {
    const QString inside = root + u"/map.png"_s;
    QImage(8, 8, QImage::Format_RGB32).save(inside);
    const QList<FiaMediaItem> items{
        {.title = u"Outside"_s, .imageUrl = u"/etc/hosts"_s},
        {.title = u"Remote"_s, .imageUrl = u"https://127.0.0.1:9/a.png"_s},
        {.title = u"Inside"_s, .imageUrl = inside}};
    // Index 5 lies beyond three items, so the sheet is expected to settle on the last one, index
    // 2, and to show its file.
    auto& sheet = app.show(
        new MediaPreviewSheet(app.context().ui, sheetServices(), items, 5, {.online = false}));
    EXPECT_EQ(sheet.pages().pageIndex(), 2);
    EXPECT_TRUE(app->shows(u"Inside"_s));
    EXPECT_EQ(sheet.shownState(), u"file"_s);

    // Offline, the remote picture is held at the gate. Trying again could not help, so no retry
    // button shows, while the pack can still be asked for.
    test::await(sheet.pages().goToPage(1));
    EXPECT_EQ(sheet.shownState(), u"gate"_s);
    EXPECT_FALSE(app->shows(app.l10n().retryButton()));
    app->click(app.l10n().downloadImagesPack());
    EXPECT_EQ(packs, 1);

    // The address of the first item is a local path outside the root, so there is nothing that
    // could be fetched and the state is none, not gate.
    test::await(sheet.pages().goToPage(0));
    EXPECT_EQ(sheet.shownState(), u"none"_s);

    auto& single = app.show(new MediaPreviewSheet(app.context().ui, sheetServices(), {items.at(2)},
                                                  0, {.online = true}));
    EXPECT_EQ(single.findChild<PagerButtons*>(), nullptr);
}

TEST_F(MediaTest, APictureWhoseFetchEndsAtOnceShowsItsOutcome) {
    // A cache that has not loaded yet turns every download down without waiting.
    ResourceStorageState storage;
    HttpClient http;
    SystemClock clock;
    ContentCacheService cold(app.profile.preferences(), app.profile.folders(), storage, http,
                             clock);
    ContentCacheProvider provider(cold);
    auto& sheet = app.show(new MediaPreviewSheet(
        app.context().ui,
        {.cache = provider,
         .screenWake = app.context().screenWake,
         .coordinator = coordinator(),
         .resolve = [](const QString& address) { return address; },
         .resourceRoot = [this] { return std::optional(root); }},
        {{.title = u"Remote"_s, .imageUrl = u"https://m.example/a.png"_s}}, 0, {.online = true}));
    // The refusal may come while the sheet is still being built, so the outcome must not get lost
    // for want of a later signal.
    app->settle();
    // Online, the gate offers a retry, in contrast to the offline gate, where the button is
    // absent.
    EXPECT_EQ(sheet.shownState(), u"gate"_s);
    EXPECT_TRUE(app->shows(app.l10n().retryButton()));
}

TEST_F(MediaTest, APictureOnItsWayShowsItsRingInTheMiddleOfItsArea) {
    // The server takes the request and sends nothing back, which keeps the fetch pending for as
    // long as the test needs.
    test::ScriptedHttpsServer server(
        [](const test::ReceivedRequest&) { return test::ScriptedResponse{.silent = true}; });
    auto& sheet = app.show(new MediaPreviewSheet(
        app.context().ui, sheetServices(),
        {{.title = u"Remote"_s, .imageUrl = server.url(u"/a.png"_s).toString()}}, 0,
        {.online = true}));
    app->settle();
    ASSERT_EQ(sheet.shownState(), u"loading"_s);
    const auto* ring = sheet.findChild<ProgressRing*>();
    ASSERT_NE(ring, nullptr);
    // The area is taken as the ring's grandparent, so a widget put between them or removed changes
    // what is measured.
    const QWidget& area = *ring->parentWidget()->parentWidget();
    // If the area were hardly taller than the ring, the ring would sit in the middle wherever it
    // was placed, and the next check would prove nothing.
    ASSERT_GT(area.height(), ring->height() * 2) << "the area is a share of the window";
    EXPECT_NEAR(ring->mapTo(&area, ring->rect().center()).y(), area.rect().center().y(), 2);
}

TEST(PictureSheet, EachPageShownCountsItsPictureAsUsedAgain) {
    test::ManualClock clock;
    // The application is built here and not by the fixture, because the manual clock has to be in
    // place from the start; the clock is declared first so that it outlives the application.
    test::TestApp app{{.clock = &clock}};
    ContentCacheService& cache = app.context().contentCacheService;
    const QString folder = app.profile.supportPath(u"pictures"_s);
    QDir().mkpath(folder);
    const QList<FiaMediaItem> items{{.title = u"One"_s, .imageUrl = u"https://m.example/1.png"_s},
                                    {.title = u"Two"_s, .imageUrl = u"https://m.example/2.png"_s}};
    for (const FiaMediaItem& item : items) {
        const QString file = folder + u'/' + item.title + u".png"_s;
        QImage(8, 8, QImage::Format_RGB32).save(file);
        // Importing under the web address makes the cache hold the picture as if it had been
        // fetched, so no server is needed.
        ASSERT_TRUE(test::await(cache.importLocalFile(item.imageUrl, file)));
    }
    const auto usedAt = [&](int index) {
        return cache.entry(items.at(index).imageUrl)->lastAccessedAt;
    };
    const Timestamp imported = usedAt(0);

    // Moving the clock an hour before each step makes a new mark strictly later than the last one;
    // without it the times could be equal.
    clock.advance(std::chrono::hours(1));
    auto& sheet = app.show(new MediaPreviewSheet(
        app.context().ui,
        {.cache = app.context().contentCache,
         .screenWake = app.context().screenWake,
         .coordinator = app.context().understand.referencePlayer.core.playback.coordinator(),
         .resolve = [](const QString& address) { return address; },
         .resourceRoot = [] { return std::optional<QString>(); }},
        items, 0, {.online = false}));
    EXPECT_EQ(sheet.shownState(), u"file"_s) << "a cached picture shows offline";
    const Timestamp first = usedAt(0);
    EXPECT_GT(first, imported);

    clock.advance(std::chrono::hours(1));
    test::await(sheet.pages().goToPage(1));
    const Timestamp second = usedAt(1);
    EXPECT_GT(second, first);
    // The second page was marked two hours after the import. A mark made now would read three
    // hours, so equality proves that none was made.
    clock.advance(std::chrono::hours(1));
    test::await(sheet.pages().goToPage(1));
    EXPECT_EQ(usedAt(1), second) << "staying on a page marks nothing";
    // The first page was last marked at one hour and the clock stands at three, so a fresh mark
    // exceeds even the second page's two hours.
    test::await(sheet.pages().goToPage(0));
    EXPECT_GT(usedAt(0), second) << "coming back marks it again";
}

TEST_F(MediaTest, AVideoIsFetchedOnlyWhenAllowedAndALeftPageNeverTouchesTheSheet) {
    // Of 100,000 declared bytes 1,000 arrive before the connection stalls, so progress rests at
    // 1,000 / 100,000 = 0.01 and the download neither ends nor fails until the test drops it.
    test::ScriptedHttpsServer server([](const test::ReceivedRequest&) {
        return test::ScriptedResponse{.body = QByteArray(1000, 'v'),
                                      .declaredLength = 100'000,
                                      .cutAfter = 1000,
                                      .stallAtCut = true};
    });
    const QList<FiaVideoItem> videos{
        {.title = u"First"_s, .videoUrl = server.url(u"/first.mp4"_s).toString()},
        {.title = u"Second"_s, .videoUrl = server.url(u"/second.mp4"_s).toString()}};

    auto& offline = app.show(
        new VideoPlayerSheet(app.context().ui, sheetServices(), videos, 0, {.online = false}, 1));
    EXPECT_EQ(offline.shownState(), u"gate"_s);
    EXPECT_FALSE(app->shows(app.l10n().retryButton()));

    // On a metered connection the video waits for consent. The empty request list afterwards also
    // covers the offline sheet shown before, as both use the same server.
    auto& metered = app.show(new VideoPlayerSheet(app.context().ui, sheetServices(), videos, 0,
                                                  {.online = true, .unmetered = false}, 1));
    EXPECT_EQ(metered.shownState(), u"confirm"_s);
    app->settle();
    EXPECT_TRUE(server.requests().isEmpty());

    app->click(app.l10n().streamVideoOnMobileConfirm());
    ASSERT_TRUE(waitUntil([&] { return metered.progress().has_value(); }));
    EXPECT_EQ(metered.shownState(), u"downloading"_s);
    EXPECT_NEAR(*metered.progress(), 0.01, 0.001);

    // The first download stalls; the second page shows nothing of it, even when it fails.
    test::await(metered.pages().goToPage(1));
    EXPECT_EQ(metered.shownState(), u"confirm"_s);
    EXPECT_FALSE(metered.progress().has_value());
    // Dropping the connection makes the first download fail while the second page is on screen; a
    // result delivered to the sheet instead of its own page would change the state seen here.
    server.dropConnections();
    app->settle();
    EXPECT_EQ(metered.shownState(), u"confirm"_s);
}

TEST_F(MediaTest, TheSheetsAreNamedAndReachedByTheKeyboardInEachState) {
    const QString inside = root + u"/map.png"_s;
    QImage(8, 8, QImage::Format_RGB32).save(inside);
    const QList<FiaMediaItem> pictures{
        {.title = u"Map"_s, .imageUrl = inside},
        {.title = u"Remote"_s, .imageUrl = u"https://127.0.0.1:9/a"_s}};
    const QList<FiaVideoItem> videos{
        {.title = u"First"_s, .videoUrl = u"https://127.0.0.1:9/v"_s},
        {.title = u"Second"_s, .videoUrl = u"https://127.0.0.1:9/w"_s}};
    const std::pair<std::string_view, std::function<QWidget*()>> sheets[] = {
        {"a picture",
         [&] {
             return new MediaPreviewSheet(app.context().ui, sheetServices(), pictures, 0,
                                          {.online = false});
         }},
        {"a picture that could not be fetched",
         [&] {
             auto* sheet = new MediaPreviewSheet(app.context().ui, sheetServices(), pictures, 1,
                                                 {.online = true});
             // The failing fetch must be over before the sheet is read, or the check would see the
             // passing loading state and not the gate.
             EXPECT_TRUE(waitUntil([sheet] { return sheet->shownState() == u"gate"; }));
             return sheet;
         }},
        {"a video offline",
         [&] {
             return new VideoPlayerSheet(app.context().ui, sheetServices(), videos, 1,
                                         {.online = false}, 1);
         }},
        {"a video on mobile data",
         [&] {
             return new VideoPlayerSheet(app.context().ui, sheetServices(), videos, 0,
                                         {.online = true, .unmetered = false}, 1);
         }},
    };
    for (const auto& [what, make] : sheets) {
        QWidget& sheet = app.show(make());
        app->settle();
        test::AccessibleReading reading = test::readAccessibly(sheet);
        EXPECT_FALSE(reading.reachable.isEmpty()) << what;
        EXPECT_EQ(reading.faults + test::tabbingFaults(app.driver(), sheet, reading.reachable),
                  QStringList())
            << what;
    }
}

TEST_F(MediaTest, AChipAsksForItsThumbnailOnce) {
    int fetches = 0;
    test::ScriptedHttpsServer server([&](const test::ReceivedRequest&) {
        ++fetches;
        return test::ScriptedResponse{.status = 404};
    });
    FiaVideoChip bare(
        app.context().contentCache, [](const QString& a) { return a; },
        {.title = u"Video"_s, .thumbnailUrl = u"  "_s}, true, [] {});
    EXPECT_FALSE(bare.thumbnailFile().has_value());
    FiaVideoChip chip(
        app.context().contentCache, [](const QString& a) { return a; },
        {.title = u"Video"_s, .thumbnailUrl = server.url(u"/t.jpg"_s).toString()}, true, [] {});
    EXPECT_TRUE(waitUntil([&] { return fetches == 1; }));
    // Going offline and back online is what would make a chip ask again if it did not remember
    // that this address had already been tried.
    chip.setOnline(false);
    chip.setOnline(true);
    app->settle();
    EXPECT_EQ(fetches, 1) << "one download per address while the chip shows";
    EXPECT_FALSE(chip.thumbnailFile().has_value());
}

TEST_F(MediaTest, AChipDecodesAHeavyThumbnailWithoutHoldingTheWindow) {
    // Noise, which neither compresses nor decodes quickly.
    QImage heavy(4000, 4000, QImage::Format_RGB32);
    QRandomGenerator noise(7);
    for (int y = 0; y < heavy.height(); ++y) {
        // This format stores one pixel in 32 bits, so a row is exactly width numbers long and can
        // be filled as such; 4000 rows of 4000 make 16 million pixels.
        auto* line = reinterpret_cast<quint32*>(heavy.scanLine(y));
        noise.fillRange(line, heavy.width());
    }
    const QString path = root + u"/thumbnail.png"_s;
    ASSERT_TRUE(heavy.save(path));
    // The beat starts after the picture is saved, because encoding it holds this thread and would
    // count as a pause.
    test::WindowBeat beat;
    FiaVideoChip chip(
        app.context().contentCache, [](const QString& a) { return a; },
        {.title = u"Video"_s, .thumbnailUrl = path}, true, [] {});
    ASSERT_TRUE(waitUntil([&] { return chip.showsThumbnail(); }));
    // A turn of the loop after the decode, which tells how long the last one waited.
    app->settle();
    beat.stop();
    // The limit is a share of the elapsed time, so it holds on slow and fast machines alike: if
    // the thumbnail took 800 ms, no pause may reach 400. A decode on the window's thread would
    // make one pause of nearly the whole time.
    EXPECT_LT(beat.longestPause(), beat.elapsed() / 2) << "of " << beat.elapsed() << " ms";

    // A notice of the cache decodes nothing again.
    test::WindowBeat again;
    emit app.context().contentCache.changed();
    app->settle();
    again.stop();
    EXPECT_TRUE(chip.showsThumbnail());
    EXPECT_LT(again.longestPause(), beat.elapsed() / 2);
}

TEST_F(MediaTest, AChipKeepsItsPlaceholderForAThumbnailThatIsNoWholePicture) {
    QImage picture(256, 256, QImage::Format_RGB32);
    QRandomGenerator noise(3);
    for (int y = 0; y < picture.height(); ++y) {
        noise.fillRange(reinterpret_cast<quint32*>(picture.scanLine(y)), picture.width());
    }
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    ASSERT_TRUE(buffer.open(QIODevice::WriteOnly) && picture.save(&buffer, "jpeg"));
    const auto written = [this](const QString& name, const QByteArray& content) {
        const QString path = root + u'/' + name;
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly) && file.write(content) == content.size());
        return path;
    };
    const QString whole = written(u"whole.jpg"_s, jpeg);
    // Each file exists and can be read, but must be turned down for its content: two thirds of a
    // JPEG, a drawing, and text under a picture's name.
    const QString cases[] = {
        // The decoder fills in what is missing and calls that a picture.
        written(u"cut.jpg"_s, jpeg.left(jpeg.size() * 2 / 3)),
        // A drawing may name other files.
        written(u"drawing.svg"_s, R"(<svg xmlns="http://www.w3.org/2000/svg" width="64" )"
                                  R"(height="64"><rect width="64" height="64"/></svg>)"),
        written(u"text.jpg"_s, "not a picture"),
    };
    // The uncut picture goes first as a control: it shows that a chip does draw a file from this
    // folder, so a placeholder below is due to the content.
    FiaVideoChip shown(
        app.context().contentCache, [](const QString& a) { return a; },
        {.title = u"Video"_s, .thumbnailUrl = whole}, true, [] {});
    ASSERT_TRUE(waitUntil([&] { return shown.showsThumbnail(); }));
    for (const QString& path : cases) {
        FiaVideoChip chip(
            app.context().contentCache, [](const QString& a) { return a; },
            {.title = u"Video"_s, .thumbnailUrl = path}, true, [] {});
        // The file is found even in the bad cases, which places the refusal at decoding and not at
        // looking up the address.
        ASSERT_TRUE(chip.thumbnailFile().has_value());
        // The decode has ended on its worker, and what it made would be on the chip.
        test::finishPoolWork();
        EXPECT_FALSE(chip.showsThumbnail()) << path.toStdString();
    }
}

TEST_F(MediaTest, AChipMadeOfflineAsksForItsThumbnailOnlyOnceOnline) {
    int fetches = 0;
    test::ScriptedHttpsServer server([&](const test::ReceivedRequest&) {
        ++fetches;
        return test::ScriptedResponse{.status = 404};
    });
    StudyGuideMediaSection* section = showSection();
    section->setConditions({.online = false});
    section->setPericopes({withMedia(u"eng"_s, {},
                                     {{.title = u"Video"_s,
                                       .thumbnailUrl = server.url(u"/t.jpg"_s).toString(),
                                       .videoUrl = u"https://m.example/v.mp4"_s}})});
    ASSERT_TRUE(app->waitFor(u"Video"_s));
    EXPECT_FALSE(waitUntil([&] { return fetches > 0; }, 500ms));
    section->setConditions({.online = true});
    EXPECT_TRUE(waitUntil([&] { return fetches == 1; }));
}

TEST_F(MediaTest, AChipShownWhileTheCacheLoadsAsksOnceItHasLoaded) {
    int fetches = 0;
    test::ScriptedHttpsServer server([&](const test::ReceivedRequest&) {
        ++fetches;
        return test::ScriptedResponse{.status = 404};
    });
    ResourceStorageState storage;
    // The client is separate from the application's, so it is given the test authority's
    // certificate to accept the scripted server.
    HttpClient http{{.extraAuthorities = {test::TestAuthority::shared().certificate()}}};
    SystemClock clock;
    ContentCacheService cold(app.profile.preferences(), app.profile.folders(), storage, http,
                             clock);
    ContentCacheProvider provider(cold);
    FiaVideoChip chip(
        provider, [](const QString& a) { return a; },
        {.title = u"Video"_s, .thumbnailUrl = server.url(u"/t.jpg"_s).toString()}, true, [] {});
    // The chip is online and has an address, yet it holds back instead of spending its one request
    // on a cache that would turn it down.
    app->settle();
    EXPECT_EQ(fetches, 0);
    test::await(provider.initialize());
    EXPECT_TRUE(waitUntil([&] { return fetches == 1; }));
}

} // namespace
} // namespace orvel
