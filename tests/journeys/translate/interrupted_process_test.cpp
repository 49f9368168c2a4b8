#include "app/fresh_install.h"
#include "app/main_window.h"
#include "platform/preferences/preference_store.h"
#include "platform/secrets/encrypted_secure_store.h"
#include "platform/secrets/keychain.h"
#include "providers/packaged_data/sensitive_asset_service.h"
#include "providers/projects/project_store.h"
#include "providers/selection/selection_store.h"
#include "providers/settings/settings_store.h"
#include "providers/takes/take_store.h"
#include "services/security/identity_service.h"
#include "support/app/test_app.h"
#include "support/audio/virtual_sound.h"
#include "support/records/builders.h"
#include "support/waiting.h"
#include "utils/async.h"
#include "utils/files.h"
#include "views/recorder/pending_take_recovery_sheet.h"
#include "views/waveform/waveform_timeline.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>

namespace orvel {
namespace {

using namespace std::chrono_literals;

void selectPassage(OrvelAppState& state) {
    state.selection().selectPericope(test::makePericope());
    state.settings().setTabIndex(tabIndex::translate);
}

/// Another process cannot be asked where its buttons are, so they are measured in a twin.
struct Buttons {
    Buttons() {
        test::TestApp app{{.realSound = true}};
        const auto placeOf = [&app](const QString& name) {
            const QWidget& button = app->find(name);
            return button.mapTo(&app.window(), button.rect().center());
        };
        selectPassage(app.state());
        app->settle();
        openRecorder = placeOf(u"New recording"_s);
        app->click(u"New recording"_s);
        std::ignore = app->find(u"16"_s);
        record = placeOf(u"New recording"_s);
        // The send button takes the place of the close button once there is something to send.
        send = placeOf(u"Close"_s);
        // The waveform shows once there is something to show.
        app->clickWhenReady(u"New recording"_s);
        EXPECT_TRUE(test::waitUntil([&app] {
            const auto timelines = app->all<WaveformTimeline>();
            return !timelines.isEmpty() && timelines.first()->isVisible();
        }));
        const auto& timeline = app->find<WaveformTimeline>();
        const auto placeOnWaveform = [&](std::chrono::seconds at) {
            return timeline.mapTo(&app.window(),
                                  QPoint(qRound(timeline.xOf(at)), timeline.height() / 2));
        };
        secondOne = placeOnWaveform(1s);
        secondTwo = placeOnWaveform(2s);
        // Long enough for the microphone to give some audio.
        EXPECT_TRUE(app->waitFor(u"0:01"_s));
        app->click(u"Pause"_s);
        EXPECT_TRUE(app->waitFor(u"Play"_s));
        recordAgain = placeOf(app.l10n().continueRecording());
        cut = placeOf(u"Cut"_s);
        copy = placeOf(u"Copy"_s);
        paste = placeOf(u"Paste"_s);
        // Something recorded makes leaving ask first.
        app->goBack();
        discard = placeOf(u"Discard"_s);
        app->click(u"Discard"_s);
        undo = placeOf(u"Undo"_s);
        launch(showPendingTakeRecoverySheet(app.context().ui));
        recover = placeOf(u"pending_take_recover"_s);
    }

    QPoint openRecorder;
    QPoint record;
    QPoint send;
    /// On the waveform, one and two seconds into the take.
    QPoint secondOne;
    QPoint secondTwo;
    /// Beside Play, once there is something to play.
    QPoint recordAgain;
    QPoint cut;
    QPoint copy;
    QPoint paste;
    QPoint discard;
    QPoint undo;
    QPoint recover;
};

/// The installed program, as a process of its own on a prepared profile.
class InterruptedProcess : public testing::Test {
protected:
    InterruptedProcess() {
        withState([this](OrvelAppState& state, PreferenceStore& preferences) {
            SystemKeychain keychain;
            EncryptedSecureStore secrets(folders.secretsPath(), keychain);
            IdentityService identities(secrets, clock);
            test::await(identities.createIdentity(u"Amina"_s, u"en"_s));
            preferences.setString(installMarkerKey, clock.now().toIso8601());
            state.projects().createProject(test::makeProject());
            selectPassage(state);
        });
    }

    void withState(const std::function<void(OrvelAppState&, PreferenceStore&)>& use) {
        PreferenceStore preferences(folders.preferencesPath());
        SensitiveAssetService assets;
        OrvelAppState state(preferences, folders, assets, clock);
        test::await(state.initialLoadComplete());
        use(state, preferences);
        EXPECT_TRUE(test::await(state.flush()));
    }
    static QString xdotool(const QString& command) {
        return QString::fromUtf8(test::await(runProcess(u"xdotool"_s, command.split(u' '))).output)
            .trimmed();
    }
    static bool repeatUntil(const std::function<void()>& step, const std::function<bool()>& done) {
        for (const QDeadlineTimer deadline(test::patience); !deadline.hasExpired();) {
            step();
            if (test::waitUntil(done, 1s)) {
                return true;
            }
        }
        return false;
    }
    void start() {
        // The system's libraries leak, and only the tests carry suppressions for them.
        process.emplace(u"env"_s,
                        QStringList{u"XDG_DATA_HOME="_s + home.path(),
                                    u"ASAN_OPTIONS=detect_leaks=0"_s,
                                    QCoreApplication::applicationDirPath() + u"/orvel"_s});
        ASSERT_TRUE(
            repeatUntil([this] { window = xdotool(u"search --onlyvisible --name ^Orvel$"_s); },
                        [this] { return !window.isEmpty(); }));
    }
    void click(QPoint place) {
        xdotool(u"mousemove --window %1 %2 %3 click 1"_s.arg(window).arg(place.x()).arg(place.y()));
    }
    void drag(QPoint from, QPoint to) {
        const QPoint middle = (from + to) / 2;
        xdotool(u"mousemove --window %1 %2 %3 mousedown 1 sleep 0.1 mousemove --window %1 %4 %5 "
                "sleep 0.1 mousemove --window %1 %6 %7 sleep 0.1 mouseup 1"_s.arg(window)
                    .arg(from.x())
                    .arg(from.y())
                    .arg(middle.x())
                    .arg(middle.y())
                    .arg(to.x())
                    .arg(to.y()));
    }
    bool hasMarker() { return QFile::exists(support.filePath(u"pending_take.json"_s)); }
    bool markerHolds(const QByteArray& text) {
        return tryReadFile(support.filePath(u"pending_take.json"_s)).value_or("").contains(text);
    }
    /// The take is being put together from its pieces.
    bool isMerging() {
        const QDir recordings(support.filePath(u"recordings"_s));
        for (const QString& session : recordings.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            if (!QDir(recordings.filePath(session)).entryList({u"final_output*"_s}).isEmpty()) {
                return true;
            }
        }
        return false;
    }
    void startRecording() {
        start();
        const QDir recordings(support.filePath(u"recordings"_s));
        ASSERT_TRUE(repeatUntil([this] { click(buttons.openRecorder); },
                                [&] { return !recordings.isEmpty(); }));
        click(buttons.record);
        ASSERT_TRUE(test::waitUntil([this] { return hasMarker(); }));
        test::await(test::playIntoMicrophone(
            test::writeAudioFile(home.filePath(u"voice.wav"_s), test::tone(440, 3s))));
    }
    void closeWindow() {
        // A busy desktop can drop a key as it can a click. The window asks to quit once, however
        // often it is closed, so a key that did arrive is never answered twice.
        for (int attempt = 0; attempt < 5 && process->isRunning(); ++attempt) {
            xdotool(u"windowactivate --sync %1 key alt+F4"_s.arg(window));
            (void)test::waitUntil([this] { return !process->isRunning(); }, 10s);
        }
        expectACleanEnd();
    }
    /// Kills the program, `after` from now, and waits until it has gone.
    void killProgram(std::chrono::milliseconds after = 0ms) {
        std::ignore = test::waitUntil([] { return false; }, after);
        process->kill();
        test::await(process->finished());
    }
    /// Starts the program again and takes back the take that its recovery sheet offers.
    void recoverTheTake() {
        ASSERT_NO_FATAL_FAILURE(start());
        ASSERT_TRUE(
            repeatUntil([this] { click(buttons.recover); }, [this] { return !hasMarker(); }));
        closeWindow();
    }
    void expectACleanEnd() {
        const ProcessResult result = test::await(process->finished());
        EXPECT_TRUE(result.succeeded()) << result.errorOutput.toStdString();
    }
    void expectTheTakeIsStored() {
        EXPECT_FALSE(hasMarker());
        withState([](OrvelAppState& state, PreferenceStore&) {
            const TakeList takes = state.takes().currentRecordings();
            ASSERT_EQ(takes.size(), 1);
            const test::Sound voice = test::audiblePart(test::decodeAudioFile(takes[0].filePath));
            EXPECT_NEAR(test::pitchOf(voice), 440, 20);
            EXPECT_GE(test::lengthOf(voice), 1s);
        });
    }

    Buttons buttons;
    SystemClock clock;
    QTemporaryDir home;
    AppFolders folders{{.profile = home.filePath(u"orvel"_s)}};
    QDir support{folders.orvelApplicationSupportDirectory()};
    std::optional<ChildProcess> process;
    QString window;
};

TEST_F(InterruptedProcess, ClosingTheWindowWhileRecordingStoresTheTake) {
    ASSERT_NO_FATAL_FAILURE(startRecording());
    closeWindow();
    expectTheTakeIsStored();
}

TEST_F(InterruptedProcess, AShutdownWhileRecordingStoresTheTake) {
    ASSERT_NO_FATAL_FAILURE(startRecording());
    const pid_t id = xdotool(u"getwindowpid "_s + window).toInt();
    ASSERT_GT(id, 0);
    ::kill(id, SIGTERM);
    ::kill(id, SIGHUP);
    expectACleanEnd();
    expectTheTakeIsStored();
}

TEST_F(InterruptedProcess, AfterAKillTheRecoverySheetGivesTheTakeBack) {
    ASSERT_NO_FATAL_FAILURE(startRecording());
    killProgram();

    ASSERT_NO_FATAL_FAILURE(recoverTheTake());
    expectTheTakeIsStored();
}

/// Killed a while after Send was pressed: while the take is merged, or while it is stored.
class KilledWhileSending : public InterruptedProcess,
                           public testing::WithParamInterface<std::chrono::milliseconds> {};

TEST_P(KilledWhileSending, KeepsTheTakeOrOffersItBack) {
    ASSERT_NO_FATAL_FAILURE(startRecording());
    click(buttons.send);
    killProgram(GetParam());

    if (hasMarker()) {
        ASSERT_NO_FATAL_FAILURE(recoverTheTake());
    }
    expectTheTakeIsStored();
}

TEST_F(InterruptedProcess, AfterAKillWhileAnUndoIsOfferedTheDiscardIsCarriedOut) {
    ASSERT_NO_FATAL_FAILURE(startRecording());
    click(buttons.record);
    xdotool(u"windowactivate --sync %1 key Escape"_s.arg(window));
    const QString discardMarker = support.filePath(u"pending_discard.json"_s);
    ASSERT_TRUE(repeatUntil([this] { click(buttons.discard); },
                            [&] { return QFile::exists(discardMarker); }));
    killProgram();
    const QDir recordings(support.filePath(u"recordings"_s));
    ASSERT_FALSE(recordings.isEmpty(QDir::Dirs | QDir::NoDotAndDotDot));

    ASSERT_NO_FATAL_FAILURE(start());
    EXPECT_TRUE(test::waitUntil([&] {
        return !QFile::exists(discardMarker) &&
               recordings.isEmpty(QDir::Dirs | QDir::NoDotAndDotDot);
    }));
    EXPECT_FALSE(hasMarker());
    closeWindow();
    withState([](OrvelAppState& state, PreferenceStore&) {
        EXPECT_TRUE(state.takes().currentRecordings().isEmpty());
    });
}

/// Killed a while after Undo was pressed on a discarded take: as soon as it is noted down again, or
/// once the recorder has it back.
class KilledAfterUndo : public InterruptedProcess,
                        public testing::WithParamInterface<std::chrono::milliseconds> {};

TEST_P(KilledAfterUndo, OffersTheTakeBack) {
    ASSERT_NO_FATAL_FAILURE(startRecording());
    click(buttons.record);
    xdotool(u"windowactivate --sync %1 key Escape"_s.arg(window));
    ASSERT_TRUE(
        repeatUntil([this] { click(buttons.discard); },
                    [this] { return QFile::exists(support.filePath(u"pending_discard.json"_s)); }));
    ASSERT_TRUE(test::waitUntil([this] { return !hasMarker(); }));
    // Once the undo has noted the take down again, however soon after.
    ASSERT_TRUE(repeatUntil([this] { click(buttons.undo); }, [this] { return hasMarker(); }));
    killProgram(GetParam());

    ASSERT_NO_FATAL_FAILURE(recoverTheTake());
    expectTheTakeIsStored();
    EXPECT_FALSE(QFile::exists(support.filePath(u"pending_discard.json"_s)));
}

INSTANTIATE_TEST_SUITE_P(, KilledAfterUndo, testing::Values(0ms, 1500ms), [](const auto& info) {
    return std::to_string(info.param.count()) + "ms";
});

INSTANTIATE_TEST_SUITE_P(, KilledWhileSending, testing::Values(150ms, 400ms), [](const auto& info) {
    return std::to_string(info.param.count()) + "ms";
});

/// Killed while new audio goes into the middle of the take: at the cursor, or in place of the
/// selected second.
class KilledWhileInserting : public InterruptedProcess, public testing::WithParamInterface<bool> {
protected:
    [[nodiscard]] static bool isReplace() { return GetParam(); }
};

TEST_P(KilledWhileInserting, TheRecoverySheetGivesTheNewAudioBackInItsPlace) {
    ASSERT_NO_FATAL_FAILURE(startRecording());
    click(buttons.record);
    ASSERT_TRUE(test::waitUntil([this] { return !markerHolds("seg_live"); }));
    if (isReplace()) {
        drag(buttons.secondOne, buttons.secondTwo);
    } else {
        click(buttons.secondOne);
    }
    click(buttons.recordAgain);
    ASSERT_TRUE(test::waitUntil([this] { return markerHolds("insert_"); }));
    // A second of quiet after the tone: what the microphone hears reaches the program a moment
    // later, longer on a busy machine, and a kill loses what has not reached it.
    test::await(test::playIntoMicrophone(test::writeAudioFile(
        home.filePath(u"insert.wav"_s), test::tone(880, 2s) + test::silence(1s))));
    killProgram();

    ASSERT_NO_FATAL_FAILURE(recoverTheTake());
    withState([](OrvelAppState& state, PreferenceStore&) {
        const TakeList takes = state.takes().currentRecordings();
        ASSERT_EQ(takes.size(), 1);
        const test::Sound take = test::decodeAudioFile(takes[0].filePath);
        const auto pitchOf = [&take](std::chrono::milliseconds from, std::chrono::milliseconds to) {
            return test::pitchOf(test::audiblePart(test::part(take, from, to)));
        };
        EXPECT_NEAR(pitchOf(200ms, 800ms), 440, 20);
        EXPECT_NEAR(pitchOf(1300ms, 2300ms), 880, 20);
        EXPECT_NEAR(pitchOf(test::lengthOf(take) - 1s, test::lengthOf(take) - 200ms), 440, 20);
        // The three seconds played before and the three played into the insert, less the
        // replaced second, and what the microphone heard around them. Of the quiet at the end,
        // the kill may take what had not yet reached the program; audio twice would be seconds
        // too long.
        const qint64 played = isReplace() ? 5000 : 6000;
        EXPECT_GT(test::lengthOf(take).count(), played - 300);
        EXPECT_LT(test::lengthOf(take).count(), played + 1500);
    });
}

INSTANTIATE_TEST_SUITE_P(, KilledWhileInserting, testing::Bool(),
                         [](const auto& info) { return info.param ? "replace" : "insert"; });

/// Killed a while after a second of the take was cut, or pasted behind its first second.
class KilledWhileEditing
    : public InterruptedProcess,
      public testing::WithParamInterface<std::tuple<bool, std::chrono::milliseconds>> {
protected:
    [[nodiscard]] static bool isPaste() { return std::get<0>(GetParam()); }
};

TEST_P(KilledWhileEditing, TheRecoverySheetGivesTheTakeBackWithOrWithoutTheEdit) {
    ASSERT_NO_FATAL_FAILURE(startRecording());
    click(buttons.record);
    ASSERT_TRUE(test::waitUntil([this] { return !markerHolds("seg_live"); }));
    const QByteArray before = tryReadFile(support.filePath(u"pending_take.json"_s)).value_or("");
    drag(buttons.secondOne, buttons.secondTwo);
    if (isPaste()) {
        click(buttons.copy);
        std::ignore = test::waitUntil([] { return false; }, 1s);
        click(buttons.secondOne);
        click(buttons.paste);
    } else {
        click(buttons.cut);
    }
    killProgram(std::get<1>(GetParam()));
    const bool edited =
        tryReadFile(support.filePath(u"pending_take.json"_s)).value_or("") != before;

    ASSERT_NO_FATAL_FAILURE(recoverTheTake());
    withState([edited](OrvelAppState& state, PreferenceStore&) {
        const TakeList takes = state.takes().currentRecordings();
        ASSERT_EQ(takes.size(), 1);
        const test::Sound voice = test::audiblePart(test::decodeAudioFile(takes[0].filePath));
        EXPECT_NEAR(test::pitchOf(voice), 440, 20);
        const auto expected = 3s + (edited ? (isPaste() ? 1s : -1s) : 0s);
        EXPECT_NEAR(test::lengthOf(voice).count(), std::chrono::milliseconds(expected).count(), 400)
            << (edited ? "edited" : "as before the edit");
    });
}

INSTANTIATE_TEST_SUITE_P(, KilledWhileEditing,
                         testing::Combine(testing::Bool(), testing::Values(0ms, 300ms)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param) ? "paste" : "cut") +
                                    std::to_string(std::get<1>(info.param).count()) + "ms";
                         });

/// Killed a while after Save was pressed on the recovery sheet: while the take is put together
/// from its pieces, or while it is stored.
class KilledWhileRecovering : public InterruptedProcess,
                              public testing::WithParamInterface<std::chrono::milliseconds> {};

TEST_P(KilledWhileRecovering, KeepsTheTakeOrOffersItAgain) {
    ASSERT_NO_FATAL_FAILURE(startRecording());
    killProgram();

    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_TRUE(repeatUntil([this] { click(buttons.recover); },
                            [this] { return !hasMarker() || isMerging(); }));
    killProgram(GetParam());

    if (hasMarker()) {
        ASSERT_NO_FATAL_FAILURE(recoverTheTake());
    }
    expectTheTakeIsStored();
}

INSTANTIATE_TEST_SUITE_P(, KilledWhileRecovering, testing::Values(0ms, 150ms, 400ms),
                         [](const auto& info) {
                             return std::to_string(info.param.count()) + "ms";
                         });

} // namespace
} // namespace orvel
