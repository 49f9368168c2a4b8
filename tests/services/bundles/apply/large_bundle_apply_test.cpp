#include "providers/projects/project_store.h"
#include "providers/store/store_core.h"
#include "providers/takes/take_store.h"
#include "services/bundles/apply/bundle_import_apply_service.h"
#include "services/bundles/bundle_exception.h"
#include "support/audio/sound.h"
#include "support/records/builders.h"
#include "support/state/test_install.h"
#include "support/waiting.h"
#include "support/window_beat.h"

#include <QTimer>
#include <gtest/gtest.h>

namespace orvel {
namespace {

using namespace std::chrono_literals;

constexpr int takeCount = 1500;

/// A project of a whole Bible brings thousands of takes and comments.
class LargeBundleApply : public testing::Test {
protected:
    /// A refine bundle of many takes, each with a comment, whose audio is one file: one
    /// conversion, and the records are what takes the time.
    BundleImportResult manyTakes() {
        BundleImportResult result{
            .manifest = {.bundleType = BundleType::refine,
                         .id = u"bundle-1"_s,
                         .project = {.id = u"p1"_s, .name = u"Mark"_s, .bookCodes = {u"MRK"_s}}}};
        const QString audio = test::writeAudioFile(
            install.supportPath(u"recordings/import_1/audio/all.m4a"_s), test::tone(440, 400ms));
        for (int index = 0; index < takeCount; ++index) {
            const QString id = u"many_%1"_s.arg(index);
            result.manifest.recordings.append({.id = id,
                                               .pericopeId = u"passage-%1"_s.arg(index % 300),
                                               .filename = BundleRecording::entryNameFor(id),
                                               .indexReference = u"41001001-41001008"_s,
                                               .durationMs = 1000});
            result.manifest.comments.append(
                {.id = u"c_"_s + id, .recordingId = id, .text = u"Again"_s});
            result.audioFiles.insert(id, audio);
        }
        return result;
    }

    BundleImportApplyResult apply(BundleImportResult result) {
        return test::await(service.applyImportResult(std::move(result), {}));
    }

    /// Applies many takes, and does `act` in the window's first turn after half of them went in.
    /// Gives what the apply threw.
    std::exception_ptr applyActingHalfway(const std::function<void()>& act) {
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout, [&] {
            if (install->takes().recordingsForProjectId(u"p1"_s).size() >= takeCount / 2) {
                act();
                watch.stop();
            }
        });
        watch.start(0);
        std::exception_ptr thrown;
        try {
            std::ignore = apply(manyTakes());
        } catch (...) {
            thrown = std::current_exception();
        }
        EXPECT_FALSE(watch.isActive()) << "the window had no turn while the takes went in";
        return thrown;
    }

    void expectNothingOfItAfterARestart() {
        install.restart();
        EXPECT_EQ(install->projects().findProject(u"p1"_s), nullptr);
        EXPECT_TRUE(install->takes().recordingsForProjectId(u"p1"_s).isEmpty());
    }

    test::TestInstall install;
    BundleImportApplyService service{install.state(), install.preferences(), Ffmpeg::locate()};
};

TEST_F(LargeBundleApply, GoesInWhileTheWindowGoesOn) {
    BundleImportResult result = manyTakes();
    test::WindowBeat beat;
    const BundleImportApplyResult applied = apply(std::move(result));
    // A turn of the window's own, so that a hold of the apply's last turn counts too.
    test::drainEvents();
    beat.stop();
    EXPECT_EQ(applied.added, takeCount);
    EXPECT_EQ(applied.commentsImported, takeCount);
    EXPECT_LT(beat.longestPause(), beat.elapsed() / 10) << "of " << beat.elapsed() << " ms";
}

// Restoring a whole project brings its glossary, thousands of terms, each read, rehomed and merged.
TEST_F(LargeBundleApply, RestoresAWholeGlossaryWhileTheWindowGoesOn) {
    constexpr int termCount = 5000;
    const Project state = test::makeProjectWithKeyTerms(u"p1"_s, termCount);
    BundleImportResult result{.manifest = {.bundleType = BundleType::sync,
                                           .id = u"bundle-1"_s,
                                           .project = {.id = u"p1"_s, .name = u"Mark"_s},
                                           .fullProjectState = state.toJson()},
                              .signatureValid = true,
                              .decrypted = true};
    test::WindowBeat beat;
    std::ignore = apply(std::move(result));
    test::drainEvents();
    beat.stop();
    const Project* restored = install->projects().findProject(u"p1"_s);
    ASSERT_NE(restored, nullptr);
    EXPECT_EQ(restored->keyTerms.size(), termCount);
    EXPECT_LT(beat.longestPause(), beat.elapsed() / 10) << "of " << beat.elapsed() << " ms";
}

// The window's turns come while the records go in; the disk must still get all of them or none.
TEST_F(LargeBundleApply, OnADiskThatFailsMidwayKeepsNoneOfItsTakes) {
    // Halfway, so that anything written at once in the turns before is on the disk.
    const std::exception_ptr thrown = applyActingHalfway([&] { install.disk().setFailing(true); });
    ASSERT_TRUE(thrown);
    EXPECT_THROW(std::rethrow_exception(thrown), SaveException);
    expectNothingOfItAfterARestart();
}

TEST_F(LargeBundleApply, StopsWhenTheUserDeletesItsProjectInATurn) {
    const std::exception_ptr thrown = applyActingHalfway([&] { install->deleteProject(u"p1"_s); });
    ASSERT_TRUE(thrown);
    EXPECT_THROW(std::rethrow_exception(thrown), BundleException);
    // Nothing may lie on the disk under no project.
    expectNothingOfItAfterARestart();
    EXPECT_TRUE(install->takes().refineCommentsForProjectId(u"p1"_s).isEmpty());
}

} // namespace
} // namespace orvel
