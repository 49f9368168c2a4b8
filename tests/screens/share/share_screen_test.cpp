#include "app/app_navigator.h"
#include "l10n/display_text.h"
#include "models/identity/public_identity_code.h"
#include "providers/passages/custom_passage_service.h"
#include "providers/projects/collection_store.h"
#include "providers/projects/project_store.h"
#include "providers/selection/selection_store.h"
#include "providers/settings/settings_store.h"
#include "providers/takes/take_store.h"
#include "screens/share/action_card.h"
#include "screens/share/export_options_sheet.h"
#include "screens/share/export_take_row.h"
#include "screens/share/import_sheets.h"
#include "services/backup/recovery_package_service.h"
#include "services/bundles/bundle_limits.h"
#include "services/bundles/exports/project_text_export_service.h"
#include "services/security/identity_service.h"
#include "services/security/secure_store_keys.h"
#include "services/security/trust_circle_service.h"
#include "support/content/fixture_content.h"
#include "support/content/test_archive.h"
#include "support/manual_clock.h"
#include "support/platform/scripted_secure_store.h"
#include "support/platform/temp_profile.h"
#include "support/refine/refine_stage.h"
#include "support/thread_clock.h"
#include "support/ui/test_window.h"
#include "support/waiting.h"
#include "utils/async.h"
#include "utils/json.h"
#include "utils/zip/zip_reader.h"
#include "views/kit/controls/icon_view.h"
#include "views/kit/controls/label.h"
#include "views/kit/input/focus_order.h"
#include "views/kit/layout/scroll_column.h"
#include "views/kit/overlays/sheet.h"
#include "views/kit/overlays/snack_bar.h"

#include <QAccessible>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QTextLayout>
#include <gmock/gmock.h>

namespace orvel::test {
namespace {

using testing::Contains;

/// An install with an identity and two takes of one passage, on the Share tab.
class ShareScreenTest : public testing::Test {
protected:
    ShareScreenTest() {
        std::ignore = await(app.context().identity.createIdentity(u"Amina"_s, u"en"_s));
        const TranslationRecording take = makeTakeWithVerses();
        app.addTake(take);
        app.addTake(makeTakeWithVerses(u"rec_2"_s));
        app.state().selection().selectPericope(makePericope(take.pericopeId, take.indexReference));
        app.navigator().showTab(tabIndex::share);
        std::ignore = app->waitFor(u"share-identity-card"_s);
    }

    /// Exports the passage's takes for review, and returns the file once the export has ended:
    /// the file is there before that, and Import takes no tap till then.
    QString exportForReview(int recordings) {
        app->click(u"share-export"_s);
        std::ignore = app->waitFor(u"share-export-options"_s);
        EXPECT_FALSE(app->find(u"share-export-button"_s).isEnabled()) << "no purpose chosen yet";
        app->click(u"share-bundle-type-0"_s);
        const QString saved = app.profile.outsidePath(u"review.orvel"_s);
        app.fileDialogs.saveTargets.append(saved);
        app->click(app.l10n().exportNRecordings(recordings));
        app->click(app.l10n().exportDestinationSaveButton());
        EXPECT_TRUE(waitUntil(
            [&] { return app.snackBarText().startsWith(app.l10n().bundleExported(recordings)); }));
        app.context().ui.snackBars.clear();
        return saved;
    }

    TestApp app;
};

TEST_F(ShareScreenTest, ExportsASignedBundleToAFileAndImportsItBack) {
    const QString saved = exportForReview(2);
    EXPECT_TRUE(QFileInfo::exists(saved));

    app.fileDialogs.filesToPick.append({saved});
    app->click(u"share-import"_s);
    ASSERT_TRUE(app->waitFor(u"share-import-result"_s));
    EXPECT_THAT(app->visibleTexts(), Contains(app.l10n().signatureVerified()));
    EXPECT_THAT(app->visibleTexts(), Contains(app.l10n().trustedAuthor())) << "its own work";
    // The author's mark follows the name, not the card's far edge.
    auto& name = dynamic_cast<Label&>(app->find(u"Amina"_s));
    const auto marks = app->all<IconView>();
    const auto mark = std::ranges::find_if(marks, [&name](const IconView* icon) {
        return icon->icon() == Icon::Verified && icon->parentWidget() == name.parentWidget();
    });
    ASSERT_NE(mark, marks.end());
    const int nameEnd = name.x() + name.fontMetrics().horizontalAdvance(name.text());
    EXPECT_LE((*mark)->x() - nameEnd, 12);
    // Takes without a label are named by their verses, not by the passage's id.
    EXPECT_THAT(app->visibleTexts(), Contains(u"John 1:1–3"_s));
    EXPECT_THAT(app->visibleTexts(), testing::Not(Contains(u"passage-1"_s)));
    // Enter presses Done, the summary's one action.
    app->press(Qt::Key_Return);
    ASSERT_TRUE(
        waitUntil([&] { return app.state().settings().currentTabIndex() == tabIndex::choose; }));
    app.navigator().showTab(tabIndex::share);
    ASSERT_TRUE(app->waitFor(u"share-last-import"_s));

    // The keyboard stays on the summary's button while the screen changes, and goes on from the
    // control before it once the summary is gone.
    const auto focusedName = [] {
        QWidget* focused = QApplication::focusWidget();
        return focused ? QAccessible::queryAccessibleInterface(focused)->text(QAccessible::Name)
                       : QString();
    };
    app->find(app.l10n().dismissTooltip()).setFocus(Qt::TabFocusReason);
    Project renamed = *app.state().projects().activeProject();
    renamed.name = u"Renamed"_s;
    app.state().projects().updateProject(renamed);
    app->settle();
    EXPECT_EQ(focusedName(), app.l10n().dismissTooltip());
    app->press(Qt::Key_Space);
    ASSERT_TRUE(app->waitForGone(u"share-last-import"_s));
    EXPECT_EQ(QApplication::focusWidget(), &app->find(u"share-resources-import"_s));
}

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

// A bundle handed over while the options are open makes its own project the active one; the
// export is still of the project, and the takes, that the options show.
TEST_F(ShareScreenTest, TheOptionsSendTheProjectTheyShowThoughAnotherBecameActive) {
    const QString shown = app.state().projects().activeProjectId();
    Project mark = makeProject(u"mark"_s);
    mark.name = u"Mark"_s;
    app.state().projects().createProject(mark);
    app.state().projects().setActiveProject(shown);

    app->click(u"share-export"_s);
    ASSERT_TRUE(app->waitFor(u"share-export-options"_s));
    app->click(u"share-bundle-type-0"_s);
    app.state().projects().setActiveProject(mark.id);
    const QString saved = app.profile.outsidePath(u"review.orvel"_s);
    app.fileDialogs.saveTargets.append(saved);
    app->click(app.l10n().exportNRecordings(2));
    app->click(app.l10n().exportDestinationSaveButton());
    ASSERT_TRUE(waitUntil([&] {
        return app.snackBarText().startsWith(app.l10n().bundleExported(2));
    })) << app.snackBarText().toStdString();

    ZipReader bundle(saved);
    const ZipEntry* entry = bundle.find(u"manifest.json");
    ASSERT_TRUE(entry);
    const Json manifest = parseJson(bundle.read(*entry, qint64(1) << 24));
    EXPECT_EQ(manifest["project"]["id"].get<std::string>(), shown.toStdString());
    EXPECT_EQ(manifest["recordings"].size(), 2U);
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

// Takes of two passages may share a title; a reader hears what the eye sees that tells them apart.
TEST_F(ShareScreenTest, ReadsEachTakeToExportWithItsPassageAndStatus) {
    TranslationRecording elsewhere = makeTake(u"rec_3"_s, u"passage-2"_s);
    elsewhere.indexReference = u"43002001-43002004"_s;
    elsewhere.durationMs = 65'000;
    elsewhere.status = RecordingStatus::affirmed;
    app.addTake(elsewhere);
    app->click(u"share-export"_s);
    ASSERT_TRUE(app->waitFor(u"share-export-options"_s));
    app->click(u"share-bundle-type-0"_s);
    app->click(app.l10n().exportAllPassages());
    app->settle();
    QStringList descriptions;
    for (QWidget* widget : app->all<QWidget>()) {
        QAccessibleInterface* node = QAccessible::queryAccessibleInterface(widget);
        if (node && node->role() == QAccessible::CheckBox &&
            node->text(QAccessible::Name) == exportTakeTitle(app.l10n(), elsewhere)) {
            descriptions.append(node->text(QAccessible::Description));
        }
    }
    EXPECT_THAT(descriptions,
                Contains(u"\u2068John 2:1–4\u2069 · 1:05, "_s + app.l10n().statusAffirmed()));
}

TEST_F(ShareScreenTest, AChoiceMadeByKeyboardKeepsTheFocusThoughTheOptionsAreMadeAgain) {
    app->click(u"share-export"_s);
    ASSERT_TRUE(app->waitFor(u"share-export-options"_s));
    const auto focusedName = [] {
        QWidget* focused = QApplication::focusWidget();
        QAccessibleInterface* control =
            focused ? QAccessible::queryAccessibleInterface(focused) : nullptr;
        return control ? control->text(QAccessible::Name) : QString();
    };
    const AppLocalizations& l10n = app.l10n();
    // The format's choice brings the scope's, and the scope's brings other takes.
    for (const QString& choice : {l10n.exportFormatZipFiles(), l10n.exportAllPassages()}) {
        for (int step = 0; step < 12 && focusedName() != choice; ++step) {
            app->press(Qt::Key_Tab);
        }
        ASSERT_EQ(focusedName(), choice);
        app->press(Qt::Key_Return);
        EXPECT_TRUE(waitUntil([&] { return focusedName() == choice; }))
            << qPrintable(choice) << " lost the focus to " << qPrintable(focusedName());
    }
    EXPECT_TRUE(app->shows(l10n.exportNRecordings(2)));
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

TEST_F(ShareScreenTest, ActionCardsOfARowKeepOneHeightWhenALabelWraps) {
    // In Arabic, in a narrow window, the starter card's label takes two lines.
    app.state().settings().setUiLanguage(u"ar"_s);
    app->resize(360, 560);
    const QWidget& window = *app->find(u"share-export"_s).window();
    const auto placeOf = [&](const QString& name) {
        const QWidget& card = app->find(name);
        return QRect(card.mapTo(&window, QPoint()), card.size());
    };
    const QRect exportCard = placeOf(u"share-export"_s);
    for (const QString& name : {u"share-import"_s, u"share-starter"_s}) {
        EXPECT_EQ(placeOf(name).top(), exportCard.top()) << name.toStdString();
        EXPECT_EQ(placeOf(name).height(), exportCard.height()) << name.toStdString();
    }
}

TEST_F(ShareScreenTest, ACardThatHoldsTheKeyboardAsItsWorkStartsKeepsItAndTakesNoTapTillItEnds) {
    auto& card = static_cast<ActionCard&>(app->find(u"share-starter"_s));
    const auto started = [&] { return app->visibleTexts().contains(app.l10n().preparingBundle()); };
    card.setFocus(Qt::TabFocusReason);
    card.setActive(false);
    app->settle();
    EXPECT_TRUE(card.hasFocus());
    EXPECT_TRUE(QAccessible::queryAccessibleInterface(&card)->state().disabled);
    app->press(Qt::Key_Return);
    app->click(card);
    EXPECT_FALSE(started());
    card.setActive(true);
    app->press(Qt::Key_Return);
    EXPECT_TRUE(started());
}

TEST_F(ShareScreenTest, ShowsTheWholeFingerprintInANarrowWindow) {
    app->resize(360, 560);
    const QString fingerprint = app.context().identity.identity()->fingerprint;
    const auto* shown = dynamic_cast<const Label*>(&app->find(fingerprint));
    ASSERT_NE(shown, nullptr);
    EXPECT_FALSE(shown->isElided()) << fingerprint.toStdString();
}

TEST_F(ShareScreenTest, AnAncientProjectsUsfmTextSaysWhatItsImportReplaces) {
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
    app->click(app.l10n().selectAll());
    app->click(u"share-text-passage-picker-done"_s);
    ASSERT_TRUE(app->waitForGone(u"share-text-passage-picker"_s));
    EXPECT_TRUE(waitUntil([&] { return !app->find(u"share-export-button"_s).isEnabled(); }))
        << "no passage chosen, no file";
    EXPECT_FALSE(app->shows(u"share-text-usfm-notice"_s));
}

TEST_F(ShareScreenTest, TakesInContentBundlesAndResourcePacks) {
    const QString bundle = app.profile.outsidePath(u"guide.orvel"_s);
    QDir().mkpath(QFileInfo(bundle).path());
    ASSERT_TRUE(QFile::copy(fixtureBundle(u"ofxguide-eng-41"_s), bundle));
    app.fileDialogs.filesToPick.append({bundle});
    app->click(u"share-import"_s);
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
    const QString locked = app.profile.outsidePath(u"locked.orvel"_s);
    QDir().mkpath(QFileInfo(locked).path());
    ASSERT_TRUE(QFile::copy(fixtureBundle(u"ofxlocked-eng-43"_s), locked));
    app.fileDialogs.filesToPick.append({locked});
    app->click(u"share-import"_s);
    ASSERT_TRUE(waitUntil([&] { return app.context().ui.sheets.isShowing(); }));
    app->press(Qt::Key_Escape);
    ASSERT_TRUE(waitUntil([&] { return app->find(u"share-import"_s).isEnabled(); }));
    app->settle();
    EXPECT_TRUE(app.snackBarText().isEmpty()) << app.snackBarText().toStdString();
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
        {0, u"0:00"_s},   {499, u"0:00"_s},
        {500, u"0:01"_s}, {61'500, u"1:02"_s},
        {-5, u"0:00"_s},  {std::numeric_limits<qint64>::max(), u"153722867280912:56"_s},
    };
    for (const auto& [milliseconds, shown] : cases) {
        EXPECT_EQ(formatDurationMs(milliseconds), shown) << milliseconds;
    }
}

// A locked store hides who is in the circles; it must not be taken for their having no one.
TEST(ShareScreenTrust, SaysSoWhenTheCirclesCannotBeRead) {
    TestApp app;
    std::ignore = await(app.context().identity.createIdentity(u"Amina"_s, u"en"_s));
    app.secrets.failingCalls = {u"read "_s + secure_keys::trustCircles};
    app.navigator().showTab(tabIndex::share);
    ASSERT_TRUE(app->waitFor(u"trust-circles-unreadable"_s));
    EXPECT_FALSE(app->shows(app.l10n().trustCirclesEmptyTitle()));
}

// The snack bar that tells of a removal names the person and the circle apart from its sentence,
// whose direction a name in another script would otherwise take over.
TEST(ShareScreenTrust, TellsOfARemovalWithTheNameSetApartFromTheSentence) {
    TestApp app;
    std::ignore = await(app.context().identity.createIdentity(u"Amina"_s, u"en"_s));
    ScriptedSecureStore peerSecrets;
    IdentityService peers(peerSecrets, app.context().clock);
    const DeviceIdentity peer = await(peers.createIdentity(u"بولا"_s, u"ar"_s));
    {
        TrustCircleService circles(app.secrets, app.context().clock);
        await(circles.initialize());
        const TrustCircle team =
            await(circles.createCircle(u"فريق"_s, app.context().identity.identity()));
        await(circles.addMember(team.id, *parsePublicIdentityCode(buildPublicIdentityTextCode(peer),
                                                                  app.context().clock.now())));
    }
    app.navigator().showTab(tabIndex::share);
    app->click(u"trust-member-remove-"_s + peer.fingerprint);
    app->click(app.l10n().yesButton());
    EXPECT_TRUE(waitUntil([&] {
        return app.snackBarText() == app.l10n().trustCirclesMemberRemoved(isolated(u"بولا"_s));
    })) << app.snackBarText().toStdString();
    app->click(app.l10n().deleteAction());
    app->click(app.l10n().yesButton());
    EXPECT_TRUE(waitUntil([&] {
        return app.snackBarText() == app.l10n().trustCirclesCircleDeleted(isolated(u"فريق"_s));
    })) << app.snackBarText().toStdString();
}

/// The export options of a project whose takes are all the user's own, shown in a window.
struct ExportOptionsOfOwnTakes {
    void show(const QList<TranslationRecording>& takes,
              std::function<ProjectTextExportRequestPtr(QSet<QString>, ProjectTextExportFormat,
                                                        ProjectTextFilesMode)>
                  textRequest) {
        window.ui().sheets.show(new ExportOptionsSheet(
            window.ui(),
            {.projectId = u"project-1"_s,
             .currentTakes = takes,
             .projectTakes = takes,
             .customPassages = customPassages},
            {.circles = circles,
             .isOwnRecording = [](const TranslationRecording&) { return true; },
             .text = {.textRequest = std::move(textRequest),
                      .isProjectActive = [] { return true; },
                      .textExports = texts}}));
    }

    QList<CustomPassage> customPassages;
    TestWindow window;
    const TempProfile profile;
    ScriptedSecureStore secrets;
    ManualClock clock;
    TrustCircleService circles{secrets, clock};
    ProjectTextExportService texts{profile.folders()};
};

// A text export holds every take of the project: the options make one only for the text format,
// and not at each choice of a bundle's takes.
TEST(ExportOptionsSheet, MakesNoTextExportWhileABundlesTakesAreChosen) {
    ExportOptionsOfOwnTakes options;
    TestWindow& window = options.window;
    const QList<TranslationRecording> takes{makeTakeWithVerses(), makeTakeWithVerses(u"rec_2"_s)};
    int requests = 0;
    options.show(takes, [&requests](QSet<QString>, ProjectTextExportFormat, ProjectTextFilesMode) {
        ++requests;
        return ProjectTextExportRequestPtr();
    });
    window.click(u"share-bundle-type-0"_s);
    window.click(exportTakeTitle(window.ui().l10n(), takes.first()));
    window.settle();
    EXPECT_EQ(requests, 0);
    EXPECT_TRUE(window.find(window.ui().l10n().exportFormatText()).isEnabled());
}

// A column that shows lays itself out again at each row added to it: the takes of a large project
// held the window for minutes as their rows went in one by one.
TEST(ExportOptionsSheet, LaysTheTakesOutOnceWhenTheyShow) {
    ExportOptionsOfOwnTakes options;
    TestWindow& window = options.window;
    QList<TranslationRecording> takes;
    for (int index = 0; index < 400; ++index) {
        takes.append(makeTakeWithVerses(u"rec_%1"_s.arg(index)));
    }
    options.show(takes, [](QSet<QString>, ProjectTextExportFormat, ProjectTextFilesMode) {
        return ProjectTextExportRequestPtr();
    });
    window.settle();
    // Against the rebuild that a change of scope makes, which lays the rows out once: the same
    // work.
    const test::ThreadClock first;
    window.click(u"share-bundle-type-0"_s);
    window.settle();
    const qint64 firstShown = first.elapsed();
    const test::ThreadClock again;
    window.click(window.ui().l10n().exportAllPassages());
    window.settle();
    const qint64 shownAgain = again.elapsed();
    window.find<ExportOptionsSheet>().scroller()->scrollToEnd();
    EXPECT_TRUE(window.find(exportTakeTitle(window.ui().l10n(), takes.last())).isVisible());
    EXPECT_LT(firstShown, 3 * shownAgain) << firstShown << " ms, then " << shownAgain << " ms";
}

/// Takes "Take 1" to "Take N" of the user's own.
QList<TranslationRecording> numberedTakes(int count) {
    QList<TranslationRecording> takes;
    for (int index = 0; index < count; ++index) {
        TranslationRecording take = makeTakeWithVerses(u"rec_%1"_s.arg(index));
        take.label = u"Take %1"_s.arg(index + 1);
        takes.append(take);
    }
    return takes;
}

ProjectTextExportRequestPtr noTextExport(QSet<QString>, ProjectTextExportFormat,
                                         ProjectTextFilesMode) {
    return {};
}

// A tick rebuilt the whole sheet: seconds with a few thousand takes.
TEST(ExportOptionsSheet, ATickChangesOnlyItsRowTheCountAndTheButtons) {
    ExportOptionsOfOwnTakes options;
    TestWindow& window = options.window;
    const AppLocalizations& l10n = window.l10n();
    options.show(numberedTakes(3), noTextExport);
    window.click(u"share-bundle-type-0"_s);
    const QPointer<QWidget> ticked = &window.find(u"Take 1"_s);
    const QPointer<QWidget> other = &window.find(u"Take 2"_s);
    ticked->setFocus(Qt::TabFocusReason);
    window.press(Qt::Key_Space);
    window.settle();
    ASSERT_TRUE(ticked && other) << "the rows were made again";
    EXPECT_FALSE(qobject_cast<QAbstractButton*>(ticked.data())->isChecked());
    EXPECT_EQ(QApplication::focusWidget(), ticked.data());
    EXPECT_TRUE(window.shows(l10n.recordingsCount(2, 3)));
    EXPECT_TRUE(window.shows(l10n.allButton()));
    EXPECT_TRUE(window.shows(l10n.exportNRecordings(2)));
}

// Every take's row was made as the sheet opened, and a large project's held it for seconds.
TEST(ExportOptionsSheet, MakesTheRowsAsTheyComeIntoViewAndChoosesAllOrNoneOfThemAll) {
    ExportOptionsOfOwnTakes options;
    TestWindow& window = options.window;
    const AppLocalizations& l10n = window.l10n();
    const QList<TranslationRecording> takes = numberedTakes(200);
    options.show(takes, noTextExport);
    window.click(u"share-bundle-type-0"_s);
    EXPECT_LT(window.all<ExportTakeRow>().size(), takes.size());
    window.click(l10n.noneButton());
    EXPECT_TRUE(window.shows(l10n.recordingsCount(0, 200)));
    window.find<ExportOptionsSheet>().scroller()->scrollToEnd();
    auto& last = static_cast<QAbstractButton&>(window.find(u"Take 200"_s));
    EXPECT_FALSE(last.isChecked());
    window.click(l10n.allButton());
    EXPECT_TRUE(last.isChecked());
    EXPECT_TRUE(window.shows(l10n.exportNRecordings(200)));
}

// A passage to hand over, ticked below takes whose rows had been made as they scrolled by, made
// the whole sheet again, and the keyboard came back to another control.
TEST(ExportOptionsSheet, ATickOfAPassageToHandOverKeepsTheKeyboardOnIt) {
    ExportOptionsOfOwnTakes options;
    options.customPassages = {{.id = u"custom-1"_s, .title = u"Harvest"_s},
                              {.id = u"custom-2"_s, .title = u"Rain"_s}};
    TestWindow& window = options.window;
    const AppLocalizations& l10n = window.l10n();
    options.show(numberedTakes(100), noTextExport);
    window.click(u"share-bundle-type-%1"_s.arg(int(BundleType::contribute)));
    window.find<ExportOptionsSheet>().scroller()->scrollToEnd();
    const QPointer<QWidget> passage = &window.find(u"Harvest"_s);
    focusStop(*passage, Qt::TabFocusReason);
    window.press(Qt::Key_Space);
    window.settle();
    ASSERT_TRUE(passage) << "the sheet was made again";
    EXPECT_EQ(QApplication::focusWidget(), passage.data());
    EXPECT_TRUE(window.shows(l10n.passagesToAssignCount(1, 2)));
    window.click(l10n.allButton());
    EXPECT_TRUE(window.shows(l10n.passagesToAssignCount(2, 2)));
    EXPECT_TRUE(qobject_cast<QAbstractButton*>(passage.data())->isChecked());
}

TEST(ExportOptionsSheet, TabReachesTheRowsThatAreNotMadeYet) {
    ExportOptionsOfOwnTakes options;
    TestWindow& window = options.window;
    options.show(numberedTakes(130), noTextExport);
    window.click(u"share-bundle-type-0"_s);
    const auto focusedText = [] {
        const QWidget* focused = QApplication::focusWidget();
        return focused ? focused->property("text").toString() : QString();
    };
    // The rows go in groups of 32: the next group, and at the end the one before the last two.
    focusStop(window.find(u"Take 32"_s), Qt::TabFocusReason);
    window.press(Qt::Key_Tab);
    EXPECT_EQ(focusedText(), u"Take 33"_s);
    window.find<ExportOptionsSheet>().scroller()->scrollToEnd();
    // Not scrolled to, which would show the row before it and make its group.
    window.find(u"Take 97"_s).setFocus(Qt::TabFocusReason);
    ASSERT_FALSE(window.shows(u"Take 96"_s));
    window.press(Qt::Key_Backtab);
    EXPECT_EQ(focusedText(), u"Take 96"_s);
}

TEST(ExportOptionsSheet, KeepsAPassageTitlesOverrideAwayFromTheTakesLength) {
    TranslationRecording take = makeTakeWithVerses();
    take.durationMs = 3000;
    EXPECT_EQ(exportTakeSubtitle(take, u"\u202E1 kraM"_s, true), u"\u20681 kraM\u2069 · 0:03"_s);
    EXPECT_EQ(exportTakeSubtitle(take, QString(), false), u"0:03"_s);
}

// A label from another install may hold control characters, which a font draws as boxes.
TEST(ExportOptionsSheet, ShowsAReceivedLabelWithoutItsControlCharacters) {
    TestWindow window;
    TranslationRecording take = makeTakeWithVerses();
    take.label = u"Psalm\u0007 23\n"_s;
    EXPECT_EQ(exportTakeTitle(window.l10n(), take), u"Psalm 23"_s);
    BundleImportResult result;
    BundleRecording received{.id = take.id};
    received.label = take.label;
    result.manifest.recordings.append(received);
    result.manifest.project.name = u"North\u0007 team"_s;
    const ImportSheetAuthor author{
        .author = {.displayName = u"Amina\u001b"_s, .fingerprint = u"F1"_s}};
    showImportResult(window.ui(), result, 1, author, {}, [] {});
    EXPECT_TRUE(window.waitFor(u"Psalm 23 "_s));
    EXPECT_TRUE(window.waitFor(u"North team"_s));
    EXPECT_TRUE(window.waitFor(u"Amina"_s));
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

/// Views a collection of two projects with a take each, on the Share tab.
void showCollection(TestApp& app) {
    for (const QString& id : {u"north"_s, u"south"_s}) {
        Project project = makeProject(id);
        project.name = id == u"north" ? u"North team"_s : u"South team"_s;
        app.state().projects().createProject(project);
        TranslationRecording take = makeTakeWithVerses(u"rec_"_s + id);
        take.projectId = id;
        app.addTake(take);
    }
    app.state().collections().createCollection(
        {.id = u"both"_s, .name = u"Lake"_s, .projectIds = {u"north"_s, u"south"_s}});
    app.navigator().enterCollectionView(u"both"_s);
    app.navigator().showTab(tabIndex::share);
    ASSERT_TRUE(app->waitFor(u"collection-share-export"_s));
}

// The chips are made anew at each change; one chosen by keyboard keeps the keyboard.
TEST(CollectionShareScreen, AFilterChosenByKeyboardKeepsTheKeyboard) {
    TestApp app;
    showCollection(app);
    app->find(app.l10n().statusDraft()).setFocus(Qt::TabFocusReason);
    app->press(Qt::Key_Space);
    app->settle();
    QWidget* focused = QApplication::focusWidget();
    ASSERT_TRUE(focused);
    EXPECT_EQ(QAccessible::queryAccessibleInterface(focused)->text(QAccessible::Name),
              app.l10n().statusDraft());
}

TEST(CollectionShareScreen, SendsTheTakesOfEveryProjectInAFolderOfItsOwn) {
    TestApp app;
    showCollection(app);
    EXPECT_FALSE(app->find(u"collection-share-export"_s).isEnabled()) << "nothing chosen yet";

    app->click(app.l10n().collectionShareOrganizeByProject());
    app->click(app.l10n().selectAll());
    app->click(u"collection-share-export"_s);
    app->click(app.l10n().exportDestinationSendButton());
    const QString downloads = *app.context().folders.downloadsDirectory();
    ASSERT_TRUE(waitUntil([&] { return !QDir(downloads).entryList({u"*.zip"_s}).isEmpty(); }));
    const QString zip = QDir(downloads).filePath(QDir(downloads).entryList({u"*.zip"_s}).first());
    const QStringList names = [&] {
        QStringList found;
        const ZipReader archive(zip);
        for (const ZipEntry& entry : archive.entries()) {
            found.append(entry.name);
        }
        return found;
    }();
    EXPECT_THAT(names, Contains(u"archive_index.txt"_s));
    EXPECT_TRUE(std::ranges::any_of(names, [](const QString& n) {
        return n.startsWith(u"North team/");
    })) << names.join(u", "_s).toStdString();
    EXPECT_TRUE(
        std::ranges::any_of(names, [](const QString& n) { return n.startsWith(u"South team/"); }));
}

} // namespace
} // namespace orvel::test
