/*
 * Drives the information sheet and the banner of device limits, mostly in a whole test
 * application, through clicks, keys and signals sent by hand. Tests that need an app build their
 * own, open the sheet or look at the banner, and then check what is shown, stored or still open.
 * Parts of the sheet change some time after the event, so tests wait for something to appear or go
 * before they look at what depends on it. Moves and wipes are not run; their signals are emitted
 * in their place.
 */
#include "providers/assist/assist_store.h"
#include "providers/identities/identity_store.h"
#include "providers/projects/project_store.h"
#include "providers/settings/settings_store.h"
#include "screens/app_info/app_info_sheet.h"
#include "screens/app_info/emergency_panel.h"
#include "screens/app_info/spoken_limits.h"
#include "services/speech/speech_services.h"
#include "support/app/test_app.h"
#include "support/ui/accessible_controls.h"
#include "support/waiting.h"
#include "views/context/navigator.h"
#include "views/resource_storage/resource_storage_section.h"

#include <QApplication>

namespace orvel {
namespace {

constexpr qint64 gibibyte = qint64(1) << 30;

/// The application's way between screens, which counts the offers of the assistant's onboarding
/// instead of opening it.
class OnboardingCounter final : public Navigator {
public:
    explicit OnboardingCounter(Navigator& app) : _app(app) {}

    void showTab(int index) override { _app.showTab(index); }
    void openPassage(const Pericope& pericope) override { _app.openPassage(pericope); }
    void openInRefine(const TranslationRecording& take) override { _app.openInRefine(take); }
    void openVerseText(const Pericope& pericope, const TranslationRecording& take,
                       const QString& section) override {
        _app.openVerseText(pericope, take, section);
    }
    void openLocalOccurrence(const LocalReferenceHit& hit) override {
        _app.openLocalOccurrence(hit);
    }
    void enterCollectionView(const QString& id) override { _app.enterCollectionView(id); }
    void importFile(const QString& path) override { _app.importFile(path); }
    void setVerseTextOpener(QObject* owner, VerseTextOpener open) override {
        _app.setVerseTextOpener(owner, std::move(open));
    }
    void showGetContent(const GetContentLink& link, std::function<void()> onClosed) override {
        _app.showGetContent(link, std::move(onClosed));
    }
    void showAppInfoSheet() override { _app.showAppInfoSheet(); }
    void showBackupRecoverySheet(BackupRecoveryTab initialTab) override {
        _app.showBackupRecoverySheet(initialTab);
    }
    void showProjectSelectorSheet() override { _app.showProjectSelectorSheet(); }
    void showProjectKeyTerms() override { _app.showProjectKeyTerms(); }
    void showBriefQuickStart() override { _app.showBriefQuickStart(); }
    // The one call that is not passed on, so no onboarding opens over the sheet under test.
    void showAssistOnboarding() override { ++offers; }

    int offers = 0;

private:
    Navigator& _app;
};
// One byte less than a gibibyte is enough for the storage limit to apply; exactly a gibibyte free
// is not.
const DeviceProfile slowAndFull{.isAndroid = true, .is32Bit = true, .freeSpaceBytes = gibibyte - 1};

/// A backend for the assistant, which is never reached.
ManagedCloudBackupCloudConfig unreachableBackend() {
    return ManagedCloudBackupCloudConfig::fromSettings(u"https://127.0.0.1:9"_s, {}, u"key"_s);
}

/// Makes the open project one of Scripture, which the assistant works on.
void makeScriptureProject(test::TestApp& app) {
    Project project = *app.state().projects().activeProject();
    project.projectType = ProjectType::ancient;
    app.state().projects().updateProject(project);
}

TEST(AppInfoSheet, MeasuresTheDataAndStoresTheAudioChoice) {
    test::TestApp app;
    // A computer measures no device facts, and so has no limits to tell of.
    EXPECT_FALSE(app->shows(u"phoneLimitsBanner"_s));
    // The file lies in nested folders, one with a dotted name, so measuring has to go all the way
    // down. Its 1536 bytes are 1.5 times 1024, which is shown as 2 KB.
    test::makeFile(app.profile.supportPath(u"a/.b/c"_s), QByteArray(1536, 'x'));
    app->click(app.l10n().infoTooltip());
    EXPECT_TRUE(app->waitFor(u"2 KB"_s));
    EXPECT_FALSE(app->shows(app.l10n().phoneLimits64Bit()));
    EXPECT_EQ(test::accessibleNameOf(&app->find(u"2 KB"_s)), u"2 KB on this device"_s)
        << "a reader hears what the size is of";

    // The same row is clicked twice: the first click must store prefersRecorded and the second
    // recordedOnWifi, so the order of this list matters.
    for (const auto stored :
         {AudioSourcePreference::prefersRecorded, AudioSourcePreference::recordedOnWifi}) {
        app->click(app.l10n().audioRecordingsOnMobileTitle());
        EXPECT_EQ(app.state().settings().audioSourcePreference(), stored);
    }
}

// Opened by keyboard, the sheet starts at what it tells, never at the hold that wipes everything,
// which Tab still reaches.
TEST(AppInfoSheet, OpenedByKeyboardStartsElsewhereThanAtTheWipe) {
    test::TestApp app;
    app->find(app.l10n().infoTooltip()).setFocus(Qt::TabFocusReason);
    app->press(Qt::Key_Return);
    const auto& panel = app->find<EmergencyPanel>();
    ASSERT_TRUE(test::waitUntil([&] { return panel.isVisible(); }));
    app->settle();
    const QString wipe = app.l10n().appInfoEmergencyHoldToDelete();
    const QString first = test::focusedName();
    // An empty name would also differ from the wipe's, so the next check needs this one.
    EXPECT_FALSE(first.isEmpty());
    EXPECT_NE(first, wipe);
    QStringList reached{first};
    // Goes round by Tab until the first name comes back. Should it never come back, the limit
    // inside ends the test with the list of names reached, once there are 20.
    for (app->press(Qt::Key_Tab); test::focusedName() != first; app->press(Qt::Key_Tab)) {
        reached.append(test::focusedName());
        ASSERT_LT(reached.size(), 20) << reached.join(u", "_s).toStdString();
    }
    EXPECT_TRUE(reached.contains(wipe)) << reached.join(u", "_s).toStdString();
}

// The storage rows are read from disk once the sheet shows: opened by keyboard, it still starts at
// the first of them, as the first stop of the sheet, rather than at the backup button below.
TEST(AppInfoSheet, OpenedByKeyboardStartsAtTheStorageRowsThatComeLater) {
    test::TestApp app;
    app->find(app.l10n().infoTooltip()).setFocus(Qt::TabFocusReason);
    app->press(Qt::Key_Return);
    const auto& storage = app->find<ResourceStorageSection>();
    ASSERT_TRUE(test::waitUntil([&] {
        // The section is there before its rows are, so this waits for a visible control inside it
        // that Tab can reach. Looking at the focus sooner would judge a sheet that has nothing
        // there to start at.
        const QList<QWidget*> inside = storage.findChildren<QWidget*>();
        return std::ranges::any_of(inside, [](const QWidget* control) {
            return control->isVisible() && (control->focusPolicy() & Qt::TabFocus) != 0;
        });
    }));
    app->settle();
    const QWidget* focused = QApplication::focusWidget();
    ASSERT_NE(focused, nullptr);
    EXPECT_TRUE(storage.isAncestorOf(focused)) << test::focusedName().toStdString();
}

TEST(DeviceLimits, AreSpokenSlownessFirst) {
    const AppLocalizations l10n;
    EXPECT_EQ(phoneLimitsSpokenText(l10n, slowAndFull),
              l10n.phoneLimitsSlowTts() + u' ' + l10n.phoneLimitsStorageTts());
    EXPECT_EQ(phoneLimitsSpokenText(l10n, {.isAndroid = true, .freeSpaceBytes = gibibyte}), u""_s);
}

TEST(DeviceLimits, AreDismissedOneByOneAndForGood) {
    test::TestApp app({.deviceProfile = slowAndFull});
    // While a recording runs the banner stays away, even though both limits hold.
    app.state().settings().setRecording(true);
    EXPECT_FALSE(app->shows(u"phoneLimitsBanner"_s));
    app.state().settings().setRecording(false);
    // The banner starts with storage, although the spoken text starts with slowness. Dismissing
    // the one brings up the other.
    EXPECT_TRUE(app->shows(app.l10n().phoneLimitsBannerStorage()));

    app->click(u"phoneLimitsBannerDismiss"_s);
    EXPECT_TRUE(app->shows(app.l10n().phoneLimitsBannerSlow()));
    app->click(u"phoneLimitsBannerDismiss"_s);
    // The restart shows that the dismissals were stored and did not just live in the running app.
    app.restart();
    EXPECT_FALSE(app->shows(u"phoneLimitsBanner"_s));
}

TEST(DeviceLimits, AreReadAloudOnceThereIsAVoiceAndUntilTheSheetCloses) {
    test::TestApp app({.deviceProfile = slowAndFull});
    TtsService& tts = app.context().speech.sharedRuntimeInstance();
    // Before a voice is initialised there is nothing to read with, so the banner has no speak
    // button.
    EXPECT_FALSE(app->shows(u"phoneLimitsBannerSpeak"_s));
    ASSERT_TRUE(test::await(tts.initialize(u"en-US"_s)));
    EXPECT_TRUE(app->waitFor(u"phoneLimitsBannerSpeak"_s));

    // A click on the banner's text opens the sheet, which has a speak button of its own.
    app->click(app.l10n().phoneLimitsBannerStorage());
    app->click(u"phoneLimitsAppInfoSpeak"_s);
    ASSERT_TRUE(test::waitUntil([&] { return tts.isPlaying(); }));
    EXPECT_EQ(tts.currentText(), phoneLimitsSpokenText(app.l10n(), slowAndFull));
    app->goBack();
    EXPECT_TRUE(test::waitUntil([&] { return !tts.isActive(); }));
}

TEST(AppInfoSheet, OffersTheAssistantSwitchOnlyWithABackendAndAScriptureProject) {
    struct Case {
        bool backend;
        bool scripture;
    };
    // The stored flag is set the opposite way to what is offered. With both present it starts off,
    // so that the first click turns it on; with one lacking it starts on, and the switch must stay
    // away all the same.
    for (const auto [backend, scripture] :
         {Case{true, true}, Case{false, true}, Case{true, false}}) {
        test::TestAppOptions options;
        if (backend) {
            options.cloudBackup = unreachableBackend();
        }
        test::TestApp app(options);
        if (scripture) {
            makeScriptureProject(app);
            // With a brief the switch turns on in place, offering no way to write one.
            app.state().assist().finalizeBriefVersion(
                {.targetAudience = u"Village readers"_s,
                 .translationPhilosophy = u"Meaning first"_s});
        }
        // The stored flag alone never brings the switch back.
        app.state().settings().setOrvelAssistEnabled(!backend || !scripture);
        app->click(app.l10n().infoTooltip());
        // Another title of the sheet is waited for first. Otherwise a missing switch could just
        // mean that the sheet is not up yet.
        ASSERT_TRUE(app->waitFor(app.l10n().audioRecordingsOnMobileTitle()));
        const bool offered = backend && scripture;
        ASSERT_EQ(app->shows(app.l10n().assistExperimentalTitle()), offered)
            << backend << scripture;
        if (offered) {
            app->click(app.l10n().assistExperimentalTitle());
            EXPECT_TRUE(app.state().settings().orvelAssistEnabled());
            app->click(app.l10n().assistExperimentalTitle());
            EXPECT_FALSE(app.state().settings().orvelAssistEnabled());
        }
    }
}

TEST(AppInfoSheet, OffersTheWaysToABriefWhenTheAssistantIsTurnedOnWithoutOne) {
    test::TestApp app({.cloudBackup = unreachableBackend()});
    makeScriptureProject(app);
    const AppInfoContext& shown = app.context().appInfo;
    OnboardingCounter navigator(shown.navigator);
    const int& offers = navigator.offers;
    // Everything but the navigator comes from the app's own context, so the sheet works on the
    // app's state while its offers are counted.
    const AppInfoContext context{{shown.ui, shown.state, navigator},
                                 shown.lifecycle,
                                 shown.folders,
                                 shown.playback,
                                 shown.speech,
                                 shown.identity,
                                 shown.emergencyDelete,
                                 shown.deviceCapability,
                                 shown.resourceStorage};
    const QString title = app.l10n().assistExperimentalTitle();

    showAppInfoSheet(context);
    app->click(title);
    ASSERT_TRUE(app->waitForGone(title)) << "the sheet makes way";
    EXPECT_TRUE(test::waitUntil([&] { return offers == 1; }));

    showAppInfoSheet(context);
    // Still without a brief, this click leaves the setting off. The brief then comes while the
    // same sheet is open, so the next click turns the assistant on in place and the count stays at
    // 1.
    app->click(title);
    EXPECT_FALSE(app.state().settings().orvelAssistEnabled());
    app.state().assist().finalizeBriefVersion(
        {.targetAudience = u"Village readers"_s, .translationPhilosophy = u"Meaning first"_s});
    app->click(title);
    EXPECT_TRUE(app.state().settings().orvelAssistEnabled());
    // Gives a late closing or offer time to happen, so that the two checks after it do not pass
    // too early.
    app->settle();
    EXPECT_TRUE(app->shows(title)) << "a brief is there already";
    EXPECT_EQ(offers, 1);
}

TEST(AppInfoSheet, StaysOpenWhileAWipeRunsEvenWhenTheMoveThatItStoppedEnds) {
    test::TestApp app;
    // The fingerprint is shown in the sheet, so it tells whether the sheet is open.
    const QString fingerprint = app.state().identities().localFingerprint();
    app->click(app.l10n().infoTooltip());
    auto& panel = app->find<EmergencyPanel>();
    auto& storage = app->find<ResourceStorageSection>();
    const auto closable = [&] { return app->shows(app.l10n().closeButton()); };
    ASSERT_TRUE(closable());

    // A wipe stops a move of the content that was under way.
    emit storage.migratingChanged(true);
    // The two holds overlap: the move starts, the wipe starts, the move ends. A sheet that kept
    // one flag for both would count as free after the third signal, though the wipe still holds
    // it.
    emit panel.deletingChanged(true);
    emit storage.migratingChanged(false);
    EXPECT_FALSE(closable());
    app->goBack();
    EXPECT_TRUE(app->shows(fingerprint)) << "the sheet went while the wipe ran";

    emit panel.deletingChanged(false);
    EXPECT_TRUE(closable());
    app->goBack();
    EXPECT_TRUE(app->waitForGone(fingerprint));
}

TEST(AppInfoSheet, KeepsItsWaysToOtherSheetsShutWhileAMoveHoldsItOpen) {
    test::TestApp app({.cloudBackup = unreachableBackend()});
    // With no brief yet, turning the assistant on closes the sheet to offer a way to one.
    makeScriptureProject(app);
    const QString fingerprint = app.state().identities().localFingerprint();
    app->click(app.l10n().infoTooltip());
    auto& storage = app->find<ResourceStorageSection>();
    // Both widgets are found before the move and checked again after it, so the sheet must keep
    // them and change just their enabled state.
    QWidget& backup = app->find(u"appInfoBackupRecovery"_s);
    QWidget& assist = app->find(u"appInfoAssistSwitch"_s);

    emit storage.migratingChanged(true);
    for (QWidget* wayOut : {&backup, &assist}) {
        EXPECT_FALSE(wayOut->isEnabled()) << qPrintable(wayOut->objectName());
        app->click(*wayOut);
        app->settle();
        EXPECT_TRUE(app->shows(fingerprint)) << "the sheet went while the move ran";
    }
    EXPECT_FALSE(app.state().settings().orvelAssistEnabled());

    emit storage.migratingChanged(false);
    EXPECT_TRUE(assist.isEnabled());
    // Asserted, as the last step needs a click that works: it must lead out of the sheet again.
    ASSERT_TRUE(backup.isEnabled());
    app->click(backup);
    EXPECT_TRUE(app->waitForGone(fingerprint));
}

} // namespace
} // namespace orvel
