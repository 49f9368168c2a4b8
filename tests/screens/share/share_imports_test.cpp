#include "share_screen_fixture.h"

#include "l10n/display_text.h"
#include "providers/passages/custom_passage_service.h"
#include "providers/projects/project_store.h"
#include "providers/settings/settings_store.h"
#include "providers/takes/take_store.h"
#include "screens/share/import_sheets.h"
#include "services/backup/recovery_package_service.h"
#include "services/bundles/bundle_limits.h"
#include "services/security/identity_service.h"
#include "services/security/secure_store_keys.h"
#include "support/content/fixture_content.h"
#include "support/content/test_archive.h"
#include "support/manual_clock.h"
#include "support/ui/test_window.h"
#include "support/waiting.h"
#include "support/window_beat.h"
#include "utils/async.h"
#include "utils/hash.h"
#include "utils/json.h"
#include "utils/zip/zip_reader.h"
#include "views/kit/controls/label.h"
#include "views/kit/lists/list_view.h"
#include "views/kit/overlays/sheet.h"
#include "views/passages/passage_multi_select_list.h"

#include <QAccessible>
#include <QDir>
#include <QFileInfo>
#include <QTextLayout>
#include <QThreadPool>
#include <gmock/gmock.h>

namespace orvel::test {
namespace {

using testing::Contains;

// The author's name comes from the bundle: a line break or a reversing mark in it must not part
// the summary's line or draw the name as another.
TEST_F(ShareScreenTest, TheLastImportNamesItsAuthorOnOneLineTheRightWayRound) {
    std::ignore =
        await(app.context().identity.createIdentity(u"\u202Eanima\u202C\nYusuf"_s, u"en"_s));
    app.fileDialogs.filesToPick.append({exportForReview(2)});
    app->click(u"share-import"_s);
    ASSERT_TRUE(app->waitFor(u"share-import-result"_s));
    EXPECT_TRUE(app->shows(u"anima Yusuf"_s));
    app->press(Qt::Key_Return);
    app.navigator().showTab(tabIndex::share);
    ASSERT_TRUE(app->waitFor(u"share-last-import"_s));
    // Set apart in the line, as every name from elsewhere is in a sentence.
    EXPECT_TRUE(
        app->shows(app.l10n().importedRecordings(2) + u" · "_s + isolated(u"anima Yusuf"_s)));
}

// A bundle whose takes are all here already brings nothing new, yet the card counts its takes as
// the sheet before it does.
TEST_F(ShareScreenTest, TheLastImportCountsTheTakesOfABundleThatWereHereAlready) {
    // Takes that came from one source, as a copy of them merges into the takes held here.
    for (const QString& id : {u"rec_1"_s, u"rec_2"_s}) {
        TranslationRecording take = *app.state().takes().recordingById(id);
        take.sourceRecordingId = u"source_"_s + id;
        app.state().takes().replaceRecording(take);
    }
    app.fileDialogs.filesToPick.append({exportForReview(2)});
    app->click(u"share-import"_s);
    ASSERT_TRUE(app->waitFor(u"share-import-result"_s));
    EXPECT_EQ(app.snackBarText(), app.l10n().importedRecordingsUnchanged(2));
    app->press(Qt::Key_Return);
    app.navigator().showTab(tabIndex::share);
    ASSERT_TRUE(app->waitFor(u"share-last-import"_s));
    EXPECT_TRUE(app->shows(app.l10n().importedRecordings(2) + u" · "_s + isolated(u"Amina"_s)));
}

// An edited manifest fails its signature, and the author shown is the one it claims: a claimed
// fingerprint, which stands in for a missing name, is as foreign as a name.
TEST_F(ShareScreenTest, AClaimedFingerprintIsShownAsPlainlyAsAName) {
    const QString bundle = exportForReview(2);
    const QString fingerprint = app.context().identity.identity()->fingerprint;
    QList<ArchiveEntry> entries;
    {
        ZipReader archive(bundle);
        for (const ZipEntry& entry : archive.entries()) {
            entries.append({entry.name, archive.read(entry, qint64(1) << 30)});
        }
    }
    for (ArchiveEntry& entry : entries) {
        if (entry.name == u"manifest.json") {
            entry.bytes.replace("\"Amina\"", "\"\"");
            entry.bytes.replace(fingerprint.toUtf8(), R"(\u202Eanima\u202C\nYusuf)");
        }
    }
    writeArchive(bundle, entries);
    app.fileDialogs.filesToPick.append({bundle});
    app->click(u"share-import"_s);
    ASSERT_TRUE(app->waitFor(u"share-import-result"_s));
    const QStringList shown = app->visibleTexts();
    EXPECT_THAT(shown, Contains(u"anima Yusuf"_s));
    for (const QString& text : shown) {
        EXPECT_FALSE(text.contains(u'\n') || text.contains(QChar(0x202E))) << text.toStdString();
    }
}

// The project's name, a take's label and a passage's title come from the bundle as well, and are
// shown as plainly as its author's name, before the import and after it.
TEST_F(ShareScreenTest, NamesThatTheBundleBringsAreShownOnOneLineTheRightWayRound) {
    BundleImportResult result;
    result.manifest.project.name = u"\u202Elive\u202C\nstories"_s;
    result.manifest.recordings.append({.id = u"a"_s, .label = u"\u202Eenil\u202C\nbreak"_s});
    result.manifest.recordings.append({.id = u"b"_s, .pericopeId = u"p"_s});
    result.manifest.customPassages.append({.id = u"p"_s, .title = u"\u202Ebmal\u202C\nlost"_s});
    // A title of marks alone names nothing, as a blank one does.
    result.manifest.recordings.append({.id = u"c"_s, .pericopeId = u"q"_s});
    result.manifest.customPassages.append({.id = u"q"_s, .title = u"\u202E\u202C"_s});
    const auto expectPlain = [this](const QStringList& names) {
        const QStringList shown = app->visibleTexts();
        for (const QString& name : names) {
            EXPECT_THAT(shown, Contains(name));
        }
        for (const QString& text : shown) {
            EXPECT_FALSE(text.contains(u'\n') || text.contains(QChar(0x202E)))
                << text.toStdString();
        }
    };
    launch(showImportPreview(app.context().ui, result, std::nullopt));
    ASSERT_TRUE(app->waitFor(u"share-import-preview"_s));
    expectPlain({u"live stories"_s});
    app->click(app.l10n().cancelButton());
    ASSERT_TRUE(app->waitForGone(u"share-import-preview"_s));
    showImportResult(app.context().ui, result, 3, std::nullopt, {}, [] {});
    ASSERT_TRUE(app->waitFor(u"share-import-result"_s));
    expectPlain({u"live stories"_s, u"enil break"_s, u"bmal lost"_s,
                 app.l10n().customPassageFallbackTitle()});
    app->click(app.l10n().doneButton());
    ASSERT_TRUE(app->waitForGone(u"share-import-result"_s));
    // The project that the bundle made is chosen by the same name later, for a text import.
    const Project received{.id = u"received"_s, .name = result.manifest.project.name};
    launch(showTextProjectDialog(app.context().ui, {received}, received));
    ASSERT_TRUE(app->waitFor(app.l10n().importTextChooseProject()));
    expectPlain({u"live stories"_s});
}

// A bundle's names are the sender's word and may run to megabytes: laying out one whole held the
// window for most of a second, so each shows cut to a few words, before the import and after it.
TEST_F(ShareScreenTest, ShowsTheHugeNamesOfABundleCutAndWithoutHoldingTheWindow) {
    const QString huge = u"word "_s.repeated(200'000);
    BundleImportResult result;
    result.manifest.project.name = huge;
    result.manifest.recordings.append({.id = u"a"_s, .label = huge});
    result.manifest.recordings.append({.id = u"b"_s, .pericopeId = u"p"_s});
    result.manifest.customPassages.append({.id = u"p"_s, .title = huge});
    const ImportSheetAuthor author{.author = {.displayName = huge, .fingerprint = huge}};
    const auto expectCut = [this](const QString& sheet) {
        ASSERT_TRUE(app->waitFor(sheet));
        for (const Label* label : app->find(sheet).findChildren<Label*>()) {
            EXPECT_LE(label->text().size(), longestShownName + 1);
        }
    };
    WindowBeat beat;
    launch(showImportPreview(app.context().ui, result, author));
    expectCut(u"share-import-preview"_s);
    app->settle();
    app->click(app.l10n().cancelButton());
    ASSERT_TRUE(app->waitForGone(u"share-import-preview"_s));
    showImportResult(app.context().ui, result, 2, author, {}, [] {});
    expectCut(u"share-import-result"_s);
    app->settle();
    beat.stop();
    EXPECT_LT(beat.longestPause(), 200) << "of " << beat.elapsed() << " ms";
}

TEST_F(ShareScreenTest, NamesATakeOfAPassageThatTheBundleLeftOutByThePassageKnownHere) {
    TranslationRecording take = makeTake(u"rec_3"_s, u"lost-sheep"_s);
    take.indexReference.clear();
    app.addTake(take);
    CustomPassageService passages(app.profile.preferences());
    passages.load(take.projectId);
    passages.add({.id = take.pericopeId, .title = u"The lost sheep"_s});
    app.state().selection().selectPericope(makePericope(take.pericopeId, {}));
    app.fileDialogs.filesToPick.append({exportForReview(1)});
    app->click(u"share-import"_s);
    ASSERT_TRUE(app->waitFor(u"share-import-result"_s));
    EXPECT_THAT(app->visibleTexts(), Contains(u"The lost sheep"_s));
    EXPECT_THAT(app->visibleTexts(),
                testing::Not(Contains(app.l10n().customPassageFallbackTitle())));
}

// A bundle whose takes have no place here, such as those of the oldest installs, which name no
// passage, makes no empty project to open in place of the one that was open. One that hands over
// passages to record makes its project, takes or none.
TEST_F(ShareScreenTest, TakesBackTheProjectABundleMadeWhenNothingCameIntoIt) {
    const QByteArray audio = QByteArray(64, 'a');
    const Json oldestManifest = {
        {"id", "old-project"},
        {"name", "Old project"},
        {"items", Json::array({{{"id", "old_take"},
                                {"filename", "audio/old_take.m4a"},
                                {"fileSizeBytes", audio.size()},
                                {"checksum", jsonUtf8(sha256Hex(audio))}}})}};
    const Json assignment = {
        {"version", 2},
        {"bundleType", "contribute"},
        {"id", "assignment"},
        {"project", {{"id", "assigned-project"}, {"name", "Assigned"}}},
        {"customPassages", Json::array({{{"id", "custom-1"}, {"title", "The lost coin"}}})}};
    const struct {
        QString project;
        QList<ArchiveEntry> entries;
        bool kept;
    } cases[] = {
        {u"old-project"_s,
         {{u"manifest.json"_s, toJsonBytes(oldestManifest)}, {u"audio/old_take.m4a"_s, audio}},
         false},
        {u"assigned-project"_s, {{u"manifest.json"_s, toJsonBytes(assignment)}}, true},
    };
    const QString open = app.state().projects().activeProjectId();
    for (const auto& [project, entries, kept] : cases) {
        SCOPED_TRACE(project.toStdString());
        app.fileDialogs.filesToPick.append(
            {writeArchive(app.profile.outsidePath(project + u".orvel"_s), entries)});
        app->click(u"share-import"_s);
        ASSERT_TRUE(app->waitFor(u"share-import-result"_s));
        EXPECT_EQ(app.state().projects().findProject(project) != nullptr, kept);
        EXPECT_EQ(app.state().projects().activeProjectId(), kept ? project : open);
        app->press(Qt::Key_Escape);
        ASSERT_TRUE(app->waitForGone(u"share-import-result"_s));
        app.state().projects().setActiveProject(open);
    }
}

// This install already has an identity, so its own recovery package is only explained.
TEST_F(ShareScreenTest, EnterClosesTheNoticeThatARecoveryPackageNeedsANewInstall) {
    IdentityService& identity = app.context().identity;
    const ManualClock clock;
    RecoveryPackageService packages(app.profile.folders(), clock);
    const QString package = await(
        packages.exportPackage({.exchangeKeyPair = await(identity.getExchangeKeyPair()),
                                .identity = *identity.identity(),
                                .projects = {{.project = *app.state().projects().activeProject()}},
                                .payload = await(identity.exportSeed()),
                                .signingKeyPair = await(identity.getSigningKeyPair())}));
    app.fileDialogs.filesToPick.append({package});
    app->click(u"share-import"_s);
    ASSERT_TRUE(app->waitFor(u"recovery-already-has-identity"_s));
    app->press(Qt::Key_Return);
    EXPECT_TRUE(app->waitForGone(u"recovery-already-has-identity"_s));
}

/// Makes the open project one of an ancient text and opens its text export's passage picker,
/// past the notice of what a USFM import replaces.
void openTextPassagePicker(test::TestApp& app) {
    Project project = *app.state().projects().activeProject();
    project.projectType = ProjectType::ancient;
    app.state().projects().updateProject(project);
    app->click(u"share-export"_s);
    std::ignore = app->waitFor(u"share-export-options"_s);
    app->click(app.l10n().exportFormatText());
    ASSERT_TRUE(app->waitFor(u"share-text-usfm-notice"_s));
    EXPECT_TRUE(waitUntil([&] { return app->find(u"share-export-button"_s).isEnabled(); }));

    app->click(u"share-text-choose"_s);
    ASSERT_TRUE(app->waitFor(u"share-text-passage-picker"_s));
}

TEST_F(ShareScreenTest, AnAncientProjectsUsfmTextSaysWhatItsImportReplaces) {
    ASSERT_NO_FATAL_FAILURE(openTextPassagePicker(app));
    // A screen reader on the passages hears the title that they are listed under.
    auto* rows = app->find<PassageMultiSelectList>().findChild<ListView*>();
    ASSERT_TRUE(rows);
    EXPECT_EQ(QAccessible::queryAccessibleInterface(rows)->text(QAccessible::Name),
              app.l10n().exportTextChooseTitle());
    app->click(app.l10n().selectAll());
    app->click(u"share-text-passage-picker-done"_s);
    ASSERT_TRUE(app->waitForGone(u"share-text-passage-picker"_s));
    EXPECT_TRUE(waitUntil([&] { return !app->find(u"share-export-button"_s).isEnabled(); }))
        << "no passage chosen, no file";
    EXPECT_FALSE(app->shows(u"share-text-usfm-notice"_s));
}

TEST_F(ShareScreenTest, PassagesClearedAndLeftWithoutTheCheckMarkStayChosen) {
    ASSERT_NO_FATAL_FAILURE(openTextPassagePicker(app));
    app->click(app.l10n().selectAll());
    app->goBack();
    ASSERT_TRUE(app->waitForGone(u"share-text-passage-picker"_s));
    // Planned again from the choices as they stand: the notice comes back only for a file.
    app->click(app.l10n().formatPlainText());
    ASSERT_TRUE(waitUntil([&] { return !app->shows(u"share-text-usfm-notice"_s); }));
    app->click(app.l10n().formatUsfm());
    EXPECT_TRUE(waitUntil([&] { return app->shows(u"share-text-usfm-notice"_s); }));
    EXPECT_TRUE(app->find(u"share-export-button"_s).isEnabled());
}

TEST_F(ShareScreenTest, TakesInContentBundlesAndResourcePacks) {
    ASSERT_NO_FATAL_FAILURE(importCopyOf(u"ofxguide-eng-41"_s, u"guide.orvel"_s));
    EXPECT_TRUE(waitUntil([&] { return app.snackBarText() == app.l10n().bundleImported(); }));
    EXPECT_FALSE(app->shows(u"share-import-result"_s)) << "no sharing bundle";
    app.context().ui.snackBars.clear();

    app.fileDialogs.filesToPick.append({fixturePack(u"resources-ofx.orvel"_s)});
    app->click(u"share-import"_s);
    EXPECT_TRUE(waitUntil([&] {
        const QString text = app.snackBarText();
        return text == app.l10n().bundleImported() || text.contains(u"cannot be shared"_s);
    })) << app.snackBarText().toStdString();
    app.context().ui.snackBars.clear();

    // A pack whose one resource has no files in it brings nothing in.
    app.fileDialogs.filesToPick.append(
        {writeArchive(app.profile.outsidePath(u"empty.orvel"_s),
                      {{u"pack.json"_s, R"({"format":"orvel-resource-pack","version":1,"resources":[
            {"catalogId":"ofxbible-eng-41","publisher":"ofxbible","languageCode":"eng",
             "bookNumber":41,"contentType":"bible_text","version":"1","media":[]}]})"}})});
    app->click(u"share-import"_s);
    EXPECT_TRUE(waitUntil([&] { return app.snackBarText() == app.l10n().importFailed(); }));
    app.context().ui.snackBars.clear();

    // What can be exported is what the catalogue lists as installed, and without a catalogue
    // host it lists nothing.
    app->click(u"share-resources-export"_s);
    EXPECT_TRUE(waitUntil([&] { return app.snackBarText() == app.l10n().noResourcesToExport(); }));
}

TEST_F(ShareScreenTest, AppOnlyContentWaitsForItsTermsAndADeclineSaysNothing) {
    ASSERT_NO_FATAL_FAILURE(importCopyOf(u"ofxlocked-eng-43"_s, u"locked.orvel"_s));
    ASSERT_TRUE(waitUntil([&] { return app.context().ui.sheets.isShowing(); }));
    app->press(Qt::Key_Escape);
    ASSERT_TRUE(waitUntil([&] { return app->find(u"share-import"_s).isEnabled(); }));
    app->settle();
    EXPECT_TRUE(app.snackBarText().isEmpty()) << app.snackBarText().toStdString();
}

// The work of an import outlives the application that it was started in, and must not end its
// gesture on a terms store that went with it: the sanitizers stop the test where it does.
TEST_F(ShareScreenTest, AnImportInFlightEndsQuietlyWhenTheApplicationGoes) {
    ASSERT_NO_FATAL_FAILURE(importCopyOf(u"ofxguide-eng-41"_s, u"guide.orvel"_s));
    ASSERT_TRUE(waitUntil([&] { return app->shows(app.l10n().importingBundle()); }));
    app.stop();
    QThreadPool::globalInstance()->waitForDone();
    drainEvents();
}

TEST_F(ShareScreenTest, AFileHandedOverIsImportedByTheTab) {
    const QString path = app.profile.outsidePath(u"notes.txt"_s);
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("hello");
    file.close();
    app.navigator().showTab(tabIndex::choose);
    app.navigator().importFile(path);
    EXPECT_TRUE(waitUntil(
        [&] { return app.snackBarText() == withFileEndingsIsolated(app.l10n().notAOrvelFile()); }));
    EXPECT_EQ(app.state().settings().currentTabIndex(), tabIndex::share);
    EXPECT_FALSE(app.state().settings().pendingImport());
}

// The sizes in a manifest are the sender's word; a preview of sizes that no bundle can hold says
// at most what one may.
TEST_F(ShareScreenTest, APreviewOfLyingSizesSaysNoMoreThanABundleMayHold) {
    BundleImportResult result;
    for (const QString& id : {u"a"_s, u"b"_s, u"c"_s}) {
        result.manifest.recordings.append(
            {.id = id, .fileSizeBytes = std::numeric_limits<qint64>::max()});
    }
    result.manifest.recordings.append({.id = u"d"_s, .fileSizeBytes = -5});
    launch(showImportPreview(app.context().ui, result, std::nullopt));
    ASSERT_TRUE(app->waitFor(u"share-import-preview"_s));
    const QString most =
        QString::number(double(maxBundleTotalBytes) / (1024.0 * 1024.0), 'f', 1) + u" MB"_s;
    EXPECT_THAT(app->visibleTexts(), Contains(most));
    app->click(app.l10n().cancelButton());
    EXPECT_TRUE(app->waitForGone(u"share-import-preview"_s));
}

// A right-to-left sentence carries a bare file ending's dot to its far side: ".orvel" would read
// "orvel.". The hint keeps the ending as a file manager writes it, in either direction.
TEST_F(ShareScreenTest, TheImportHintWritesTheFileEndingAsItIsInEitherDirection) {
    for (const QString& language : {u"en"_s, u"ar"_s}) {
        app.state().settings().setUiLanguage(language);
        const auto* hint = app->find(u"share-import-bundle-hint"_s).findChild<Label*>();
        ASSERT_NE(hint, nullptr);
        ASSERT_TRUE(waitUntil([&] { return hint->text().contains(u"orvel"_s); }));
        const QString text = hint->text();
        QTextLayout layout(text, hint->font());
        QTextOption option;
        option.setTextDirection(language == u"ar" ? Qt::RightToLeft : Qt::LeftToRight);
        layout.setTextOption(option);
        layout.beginLayout();
        layout.createLine().setLineWidth(100000);
        layout.endLayout();
        const qsizetype dot = text.indexOf(u".orvel"_s);
        ASSERT_GE(dot, 0) << language.toStdString();
        const auto leftOf = [&](qsizetype index) {
            return layout.glyphRuns(int(index), 1).constFirst().boundingRect().left();
        };
        EXPECT_LT(leftOf(dot), leftOf(dot + 1)) << language.toStdString() << ": the dot leads";
    }
}

// Qt clips each widget against all of its siblings as it paints: a bundle of thousands of takes
// held the window for seconds while its rows shared one parent.
TEST_F(ShareScreenTest, ListsTheTakesOfAHugeBundleInSmallGroups) {
    BundleImportResult result;
    for (int index = 0; index < 1000; ++index) {
        BundleRecording take{.id = u"take_%1"_s.arg(index)};
        take.label = u"Take %1"_s.arg(index);
        result.manifest.recordings.append(take);
    }
    showImportResult(app.context().ui, result, 1000, std::nullopt, {}, [] {});
    ASSERT_TRUE(app->waitFor(u"share-import-result"_s));
    const QWidget& sheet = app->find(u"share-import-result"_s);
    EXPECT_THAT(app->visibleTexts(), Contains(u"Take 0"_s));
    qsizetype most = 0;
    for (const QWidget* widget : sheet.findChildren<QWidget*>()) {
        most = std::max(most, widget->findChildren<QWidget*>(Qt::FindDirectChildrenOnly).size());
    }
    EXPECT_LE(most, 100);
}

TEST_F(ShareScreenTest, NamesAReceivedTakeWithABlankNameAsAnUntitledOne) {
    BundleImportResult result;
    BundleRecording take{.id = u"take_1"_s};
    take.label = u"   "_s;
    result.manifest.recordings.append(take);
    showImportResult(app.context().ui, result, 1, std::nullopt, {}, [] {});
    ASSERT_TRUE(app->waitFor(u"share-import-result"_s));
    EXPECT_THAT(app->visibleTexts(), Contains(app.l10n().customPassageFallbackTitle()));
}

TEST(ImportSheets, RoundALengthOfAnySizeToSeconds) {
    const std::pair<qint64, QString> cases[] = {
        {0, u"0:00"_s},      {499, u"0:00"_s}, {500, u"0:01"_s},
        {61'500, u"1:02"_s}, {-5, u"0:00"_s},  {std::numeric_limits<qint64>::max(), u"99999:59"_s},
    };
    for (const auto& [milliseconds, shown] : cases) {
        EXPECT_EQ(formatDurationMs(milliseconds), shown) << milliseconds;
    }
}

// A label's colon is the language's own: French sets it apart, Chinese writes it full width.
TEST(ImportSheets, WritesEachLabelsColonAsItsLanguageDoes) {
    const std::pair<QString, QString> cases[] = {
        {u"en"_s, u"Project:"_s}, {u"fr"_s, u"Projet :"_s}, {u"zh"_s, u"项目："_s}};
    for (const auto& [language, shown] : cases) {
        TestWindow window;
        window.localization.setLanguage(language);
        BundleImportResult result;
        result.manifest.project.name = u"North team"_s;
        showImportResult(window.ui(), result, 0, std::nullopt, {}, [] {});
        EXPECT_TRUE(window.waitFor(shown)) << language.toStdString();
    }
}

} // namespace
} // namespace orvel::test
