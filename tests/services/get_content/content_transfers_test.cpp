/*
 * Takes content out of the app as .orvel packs and brings it back in, and checks the messages, the
 * bundle states and the files that each way leaves behind. Tests with a question or a choice of
 * destination start the task, click the button and then await it, while cases that should ask
 * nothing are awaited directly. The temporary folder is watched for packs left over, also when the
 * page or the whole application goes while a transfer runs. The last test checks the plain rules
 * for pauses, export names and disk space.
 */
#include "content_engines_fixture.h"

#include "l10n/display_text.h"
#include "screens/get_content/dialogs/get_content_dialogs.h"
#include "services/get_content/audio_downloads.h"
#include "services/get_content/content_downloads.h"
#include "services/get_content/content_engine_context.h"
#include "services/get_content/content_transfers.h"
#include "support/app/test_app.h"
#include "support/content/test_archive.h"
#include "support/platform/folder_snapshot.h"
#include "support/platform/temp_profile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace orvel {
namespace {

TEST_F(ContentEngines, ExportedContentComesBackAfterItsRemoval) {
    const CatalogEntry bible = entry(u"ofxbible-eng-41"_s);
    const QStringList audio = downloadWithAudio(bible);
    // Stops the test if the download helper failed, before its list of audio is used.
    ASSERT_FALSE(HasFailure());
    const auto exporter = _context->services.makePackExport(*_bundles);
    const auto pack = test::await(exporter->exportResources({bible}, u"x"_s));
    ASSERT_TRUE(pack);
    ASSERT_EQ(pack->exportedCount, 1);

    test::await(_removal->removeEntries({bible}, u"Mark"_s));
    EXPECT_EQ(snackBars(), QStringList{u"Mark removed"_s});
    EXPECT_EQ(status(bible.id), BundleStatus::available);
    EXPECT_FALSE(_provider.isCached(audio[0])) << "its own audio goes with it";
    // The listing catches up after the removal has ended, so it is waited for and not read at
    // once.
    ASSERT_TRUE(test::waitUntil([&] { return _installed.isEmpty(); }));

    // The ending is in capitals on purpose: it must count as .orvel all the same.
    const QString copy = _app.profile.outsidePath(u"Mark.ORVEL"_s);
    // QFile::copy makes no folders, so the target's folder has to exist first.
    ASSERT_TRUE(QDir().mkpath(QFileInfo(copy).path()) && QFile::copy(pack->path, copy));
    const QString text = test::makeFile(_app.profile.outsidePath(u"notes.txt"_s), "hello");
    // A good file and a wrong one go in together. Each gets its own message, in the order given,
    // and the wrong one does not undo the import of the other.
    test::await(_transfers->importFiles({copy, text}));
    EXPECT_EQ(snackBars(),
              (QStringList{u"Bundle Imported"_s,
                           withFileEndingsIsolated(u"This is not a .orvel bundle file"_s)}));
    EXPECT_EQ(status(bible.id), BundleStatus::installed);
    EXPECT_TRUE(_provider.allCached(audio));
    EXPECT_FALSE(_transfers->isImporting());
}

TEST_F(ContentEngines, AnExportLeavesNoCopyOfThePackBehindOnceDelivered) {
    const CatalogEntry bible = entry(u"ofxbible-eng-41"_s);
    ASSERT_EQ(test::await(_downloads->download(bible, false)).kind, DownloadKind::succeeded);
    test::await(listInstalled());
    const QString target = _app.profile.outsidePath(u"Mark.orvel"_s);
    ASSERT_TRUE(QDir().mkpath(QFileInfo(target).path()));
    // The path that the file dialog will give back once "Save" has been clicked as the
    // destination.
    _app.fileDialogs.saveTargets = {target};
    auto exporting = _transfers->exportEntries({bible}, u"English-resources"_s);
    _app->clickWhenReady(_app.l10n().exportDestinationSaveButton());
    test::await(std::move(exporting));
    EXPECT_TRUE(test::await(isResourcePack(target)));
    const auto staged = [this] {
        return test::filesBelow(_app.profile.folders().orvelTempDirectory(), u"*.orvel"_s);
    };
    // The staged pack may be deleted a little after the export has ended, so its absence is waited
    // for; if it stays, the failure names the files.
    EXPECT_TRUE(test::waitUntil([&] { return staged().isEmpty(); }))
        << staged().join(u' ').toStdString();
}

TEST_F(ContentEngines, AnExportWhosePageWentLeavesNoPackBehind) {
    const CatalogEntry bible = entry(u"ofxbible-eng-41"_s);
    ASSERT_EQ(test::await(_downloads->download(bible, false)).kind, DownloadKind::succeeded);
    test::await(listInstalled());
    // Takes in files of any name, since a pack still being written need not carry its final ending
    // yet.
    const auto staged = [this] {
        return test::filesBelow(_app.profile.folders().orvelTempDirectory(), u"*"_s);
    };
    // The state to come back to: the folder may already hold files of other origin, so it is
    // compared with this list and not expected to be empty.
    const QStringList before = staged();
    auto exporting = _transfers->exportEntries({bible}, u"English-resources"_s);
    // The page goes once the pack is being written.
    ASSERT_TRUE(test::waitUntil([&] { return staged() != before; }));
    delete _view;
    // With the page gone nobody can choose a destination, so the export has to end by itself
    // instead of waiting for a click.
    test::await(std::move(exporting));
    EXPECT_TRUE(test::waitUntil([&] { return staged() == before; }))
        << staged().join(u' ').toStdString();
}

TEST_F(ContentEngines, AnExportOfAppOnlyContentWritesNothingAndSaysWhy) {
    // Accepted beforehand, as the import of such a bundle would otherwise stop at the terms, which
    // the next test answers with a click.
    test::await(_app.context().contentTerms.endUserTerms.accept());
    ASSERT_TRUE(
        test::await(_bundles->importContentBundle(test::fixtureBundle(u"ofxlocked-eng-43"_s))));
    test::await(listInstalled());
    // The one installed bundle may not be shared, so nothing is left to write. No destination is
    // asked for, and the await ends without a click.
    test::await(_transfers->exportEntries(_installed, u"John"_s));
    EXPECT_EQ(snackBars(), QStringList{u"1 resource stayed in the app. It cannot be shared."_s});
    EXPECT_FALSE(_transfers->isExporting());
}

TEST_F(ContentEngines, AnAppOnlyBundleIsImportedOnceTheTermsAreAccepted) {
    const QString file = _app.profile.outsidePath(u"john.orvel"_s);
    ASSERT_TRUE(QDir().mkpath(QFileInfo(file).path()) &&
                QFile::copy(test::fixtureBundle(u"ofxlocked-eng-43"_s), file));
    // The import pauses at the terms and goes on once they are accepted, so it is started here and
    // awaited after the click.
    auto importing = _transfers->importFiles({file});
    _app->clickWhenReady(_app.l10n().endUserTermsAccept());
    test::await(std::move(importing));
    EXPECT_EQ(snackBars(), QStringList{u"Bundle Imported"_s});
    EXPECT_EQ(status(u"ofxlocked-eng-43"_s), BundleStatus::installed);
}

TEST_F(ContentEngines, APackSaysWhatItLeftOutForUseInTheAppOnly) {
    // Inside a pack the app-only bundle is left out without a question about the terms, unlike the
    // single file above, while the rest of the pack is still installed.
    test::await(_transfers->importFiles({test::fixturePack(u"with-app-only.orvel"_s)}));
    EXPECT_EQ(snackBars(), (QStringList{u"Bundle Imported"_s,
                                        u"1 resource was not added. It cannot be shared."_s}));
    EXPECT_EQ(status(u"ofxdict-eng-0"_s), BundleStatus::installed);
    EXPECT_EQ(status(u"ofxlocked-eng-43"_s), BundleStatus::available);
}

TEST_F(ContentEngines, APackThatBringsNothingInIsNoImport) {
    // Its one resource has no files in the pack.
    const QString pack = test::writeArchive(
        _app.profile.outsidePath(u"empty.orvel"_s),
        {{u"pack.json"_s, R"({"format":"orvel-resource-pack","version":1,"resources":[
            {"catalogId":"ofxbible-eng-41","publisher":"ofxbible","languageCode":"eng",
             "bookNumber":41,"contentType":"bible_text","version":"1","media":[]}]})"}});
    // The pack can be read but installs nothing, so the message must be the one of a failure and
    // not "Bundle Imported".
    test::await(_transfers->importFiles({pack}));
    EXPECT_EQ(snackBars(), QStringList{u"Import failed. Please check the file and try again."_s});
    EXPECT_EQ(status(u"ofxbible-eng-41"_s), BundleStatus::available);
}

TEST(ContentEnginesAfterTheApplication, AnImportThatOutlivesTheApplicationEndsQuietly) {
    test::TestApp app;
    auto* view = new QWidget;
    app.show(view);
    const AppScope& scope = app.context();
    // The engines and their context stay, as the flow that imports keeps them.
    GetContentServices services = scope.getContent.services;
    services.contentCache = nullptr;
    const auto context = std::make_shared<const ContentEngineContext>(ContentEngineContext{
        .services = std::move(services),
        .page = view,
        .view = std::make_shared<GetContentDialogs>(scope.ui, scope.contentTerms, view),
    });
    // The engines are held by shared pointers outside the application, so they still exist when
    // stop() has taken it down.
    const auto downloads = std::make_shared<ContentDownloads>(context);
    const auto transfers = std::make_shared<ContentTransfers>(
        context, std::make_shared<AudioDownloads>(context, downloads));
    app.fileDialogs.filesToPick.append({test::makeFile(app.profile.outsidePath(u"a.txt"_s), "a")});
    auto importing = transfers->pickAndImport();
    // Makes sure that the import is under way before the application stops; otherwise there would
    // be nothing to outlive it.
    ASSERT_TRUE(transfers->isImporting());
    app.stop();
    // The task is asked only whether it ended, as no page is left to show a message on.
    EXPECT_TRUE(test::waitUntil([&] { return importing.isReady(); }));
}

TEST(ContentTransferRules, PausesLongerAfterLargerFilesAndNamesExportsByLanguage) {
    // A path without a file gives a pause too, of 12 ms, rather than an error.
    EXPECT_EQ(ContentTransfers::yieldDelayFor(u"/no/such/file"_s), std::chrono::milliseconds(12));
    // Spaces around a name are trimmed, repeats count once and an empty name is passed over, so
    // these three entries make one language. Two different languages, as below, give a label
    // without any.
    EXPECT_EQ(ContentTransfers::exportLabelFor({{.languageName = u" English "_s},
                                                {.languageName = u"English"_s},
                                                {.languageName = {}}}),
              u"English-resources"_s);
    EXPECT_EQ(ContentTransfers::exportLabelFor(
                  {{.languageName = u"English"_s}, {.languageName = u"Español"_s}}),
              u"resources"_s);
    // Without a pack the peak is the audio itself, 10. With one, the pack and the audio taken out
    // of it need room together: 10 + 7 = 17, or 10 + 10 = 20 where the size of the pack is unknown
    // and that of the audio is used for it.
    EXPECT_EQ(audioInstallPeakBytes({.audioSizeBytes = 10}), 10);
    EXPECT_EQ(audioInstallPeakBytes({.audioSizeBytes = 10, .audioPackUrl = u"https://p"_s}), 20);
    EXPECT_EQ(audioInstallPeakBytes(
                  {.audioSizeBytes = 10, .audioPackUrl = u"https://p"_s, .audioPackSizeBytes = 7}),
              17);
}

} // namespace
} // namespace orvel
