// Kills a process at random moments while it imports audio and pictures into a passage, and checks
// that every import it had made durable is there once it starts again, and that every take and
// picture on record has a whole file.

#include "models/recording/take_format.h"
#include "providers/identities/identity_store.h"
#include "providers/images/image_store.h"
#include "providers/orvel_app_state.h"
#include "providers/projects/project_store.h"
#include "providers/selection/selection_store.h"
#include "providers/store/media_index.h"
#include "providers/takes/take_store.h"
#include "services/images/image_codec.h"
#include "services/images/unsent_image_journal.h"
#include "services/recording/audio_probe.h"
#include "services/translate/passage_imports.h"
#include "services/translate/take_filing.h"
#include "support/audio/audio_rig.h"
#include "support/audio/sound.h"
#include "support/child_test.h"
#include "support/images/photos.h"
#include "support/platform/scripted_file_dialogs.h"
#include "support/platform/temp_profile.h"
#include "support/records/builders.h"
#include "support/state/test_install.h"
#include "support/waiting.h"
#include "utils/files.h"

#include <QDir>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace orvel {
namespace {

using namespace std::chrono_literals;

constexpr const char* profileVariable = "ORVEL_INTERRUPTED_IMPORTS_PROFILE";

QString turnName(int turn) {
    return u"turn %1"_s.arg(turn);
}

/// The application state on a profile kept in `base`, as a start of the application opens it.
struct Install : test::ReopenedInstall {
    using ReopenedInstall::ReopenedInstall;

    /// The number of the last turn whose take and picture are both on record.
    [[nodiscard]] int lastTurn() const {
        int last = 0;
        while (hasTake(turnName(last + 1)) && hasImage(turnName(last + 1))) {
            ++last;
        }
        return last;
    }
    [[nodiscard]] bool hasTake(const QString& label) const {
        const auto takes = state.takes().currentRecordings();
        return std::ranges::any_of(takes, [&](const auto& take) { return take.label == label; });
    }
    [[nodiscard]] bool hasImage(const QString& label) const {
        const auto images = state.images().imageReferencesFor(test::makePericope().indexReference);
        return std::ranges::any_of(images,
                                   [&](const auto& ref) { return ref.image.label == label; });
    }
};

/// In the child: each turn imports a sound and a picture, named after the turn, into the passage,
/// and says the turn once both are durable.
TEST(InterruptedImports, ChildImportsTurnAfterTurn) {
    ORVEL_CHILD_TEST_VALUE(base, profileVariable);
    Install install(base);
    OrvelAppState& state = install.state;
    if (!state.projects().activeProject()) {
        state.identities().setLocalFingerprint(u"my-own-words"_s);
        state.projects().createProject(test::makeProject());
    }
    state.selection().selectPericope(test::makePericope());
    test::AudioRig rig{install.profile.folders};
    test::ScriptedFileDialogs dialogs;
    TakeFiling filing{state, rig.recording()};
    ImageAttachmentService images{dialogs, install.profile.folders, install.profile.preferences};
    PassageImports imports{state, rig.recording(), dialogs, filing, images};
    const auto keepWhole = [](QByteArray bytes) { return readyTask(std::optional(bytes)); };
    const QString outside = base + u"/outside/"_s;
    const QByteArray picture = test::encodePicture(test::twoColorPicture({2400, 1800}), "png");
    const test::Sound sound = test::tone(440, 2s);

    for (int turn = install.lastTurn() + 1;; ++turn) {
        const QString name = turnName(turn);
        dialogs.filesToPick = {{test::writeAudioFile(outside + name + u".wav"_s, sound)},
                               {test::makeFile(outside + name + u".png"_s, picture)}};
        test::await(imports.importAudio());
        test::await(imports.importImages(keepWhole));
        ASSERT_TRUE(install.hasTake(name) && install.hasImage(name)) << turn;
        ASSERT_TRUE(test::await(state.flush()));
        test::tellParent(turn);
    }
}

TEST(InterruptedImports, AKillAnywhereLosesNoImportThatWasSavedAndLeavesNoHalfFile) {
    test::MortalChild child(u"InterruptedImports.ChildImportsTurnAfterTurn"_s, profileVariable);
    // A turn takes longer than the kill's window, so the kill falls anywhere in the next one.
    child.killLifeAfterLife(
        test::ChildLives{.lives = 6, .mostFurther = 2, .within = 400ms}, [&](int saved, int life) {
            Install install(child.folder());
            EXPECT_GE(install.lastTurn(), saved) << "life " << life;
            for (const TranslationRecording& take : install.state.takes().currentRecordings()) {
                const auto audio = test::await(probeAudio(Ffmpeg::locate(), take.filePath));
                ASSERT_TRUE(audio && audio->isTakeFormat) << take.filePath.toStdString();
                EXPECT_NEAR(wholeMilliseconds(audio->duration), take.durationMs, 60);
            }
            for (const UserImageReference& reference :
                 install.state.images().imageReferencesFor(test::makePericope().indexReference)) {
                const ImageAsset& image = reference.image;
                EXPECT_EQ(QFileInfo(image.path).size(), image.byteSize) << image.path.toStdString();
                EXPECT_EQ(loadImage(image.path).size(), QSize(image.width, image.height));
            }
            // The next start deletes what the kill stored before any record named it.
            const QString pictures =
                QDir(install.profile.folders.orvelApplicationSupportDirectory())
                    .filePath(u"comment_images"_s);
            UnsentImageJournal(WorkJournal(install.profile.preferences, unsentImageJournalKey),
                               [&] { return pictures; })
                .sweep(
                    [&](const QString& path) {
                        return install.state.media().isImageFileReferenced(path);
                    },
                    {});
            for (const QString& name : QDir(pictures).entryList(QDir::Files)) {
                EXPECT_TRUE(
                    install.state.media().isImageFileReferenced(QDir(pictures).filePath(name)))
                    << "life " << life << ": " << name.toStdString();
            }
        });
}

} // namespace
} // namespace orvel
