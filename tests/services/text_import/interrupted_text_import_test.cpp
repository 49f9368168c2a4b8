// Kills a process at random moments while it puts the texts of a text export back into a project's
// takes, as the Share tab does, and checks that each start finds every take with the texts of one
// and the same import: the last that was saved, or a later one, and never part of one.

#include "providers/orvel_app_state.h"
#include "providers/projects/project_store.h"
#include "providers/takes/take_store.h"
#include "scripture/book_codes.h"
#include "scripture/verse_key.h"
#include "services/text_import/usfm_text_import_service.h"
#include "support/child_test.h"
#include "support/platform/temp_profile.h"
#include "support/records/builders.h"
#include "support/state/test_install.h"
#include "support/waiting.h"
#include "utils/files.h"
#include "utils/literals.h"
#include "utils/zip/zip_writer.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <gtest/gtest.h>

namespace orvel {
namespace {

using namespace std::chrono_literals;

constexpr const char* profileVariable = "ORVEL_INTERRUPTED_TEXT_IMPORT_PROFILE";
constexpr int mark = 41;
/// Enough that one import writes for a while.
constexpr int takeCount = 400;
constexpr int versesPerTake = 8;

int keyOf(int chapter, int verse) {
    return VerseAddress{.book = mark, .chapter = chapter, .verse = verse}.key();
}

QString turnText(int turn) {
    return u"turn %1"_s.arg(turn);
}

/// The turn whose texts the takes hold, 0 for none; none when they hold the texts of several.
std::optional<int> turnHeld(const OrvelAppState& state) {
    QSet<QString> texts;
    for (int index = 0; index < takeCount; ++index) {
        // Takes that a kill kept from being made hold no text yet.
        const auto take = state.takes().recordingById(u"rec_%1"_s.arg(index));
        if (!take) {
            texts.insert({});
            continue;
        }
        for (const TranslationVerseMarker& marker : take->verseMarkers) {
            texts.insert(marker.backTranslation);
        }
    }
    if (texts.size() != 1) {
        return std::nullopt;
    }
    const QString text = *texts.cbegin();
    return text.isEmpty() ? 0 : text.mid(5).toInt();
}

/// Those that a kill kept from being made.
void addMissingTakes(test::ReopenedInstall& install, const QString& projectId) {
    OrvelAppState& state = install.state;
    const QDir support(install.profile.folders.orvelApplicationSupportDirectory());
    for (int index = 0; index < takeCount; ++index) {
        if (state.takes().recordingById(u"rec_%1"_s.arg(index))) {
            continue;
        }
        const int chapter = index + 1;
        auto take = test::makeTake(u"rec_%1"_s.arg(index), u"passage-%1"_s.arg(index), projectId);
        // A take without its audio is no take the next start keeps.
        take.filePath = test::makeFile(support.filePath(u"recordings/%1.m4a"_s.arg(take.id)));
        take.indexReference = u"%1-%2"_s.arg(keyOf(chapter, 1)).arg(keyOf(chapter, versesPerTake));
        for (int verse = 1; verse <= versesPerTake; ++verse) {
            take.verseMarkers.append({.verseStart = keyOf(chapter, verse), .positionMs = verse});
        }
        state.takes().addRecording(take);
    }
}

QString exportOfTurn(const QString& folder, int turn) {
    QString usfm = u"\\id %1\n"_s.arg(usfmBookCode(mark));
    for (int chapter = 1; chapter <= takeCount; ++chapter) {
        usfm += u"\\c %1\n"_s.arg(chapter);
        for (int verse = 1; verse <= versesPerTake; ++verse) {
            usfm += u"\\v %1 %2\n"_s.arg(verse).arg(turnText(turn));
        }
    }
    const QString path = QDir(folder).filePath(u"texts-%1.zip"_s.arg(turn));
    ZipWriter writer(path);
    writer.addBytes(u"backTranslation/MRK.usfm"_s, usfm.toUtf8());
    writer.finish();
    return path;
}

/// In the child: each turn brings back an export whose every verse says the turn, in one batch as
/// the Share tab runs it, and says the turn once it is durable.
TEST(InterruptedTextImport, ChildBringsTextsBackTurnAfterTurn) {
    ORVEL_CHILD_TEST_VALUE(base, profileVariable);
    test::ReopenedInstall install(base);
    OrvelAppState& state = install.state;
    if (!state.projects().activeProject()) {
        Project project = test::makeProject(u"kano"_s);
        project.projectType = ProjectType::ancient;
        state.projects().createProject(project);
        state.projects().setActiveProject(project.id);
    }
    addMissingTakes(install, state.projects().activeProject()->id);
    ASSERT_TRUE(test::await(state.flush()));
    const auto held = turnHeld(state);
    ASSERT_TRUE(held);
    const QString outside = QDir(base).filePath(u"outside"_s);
    QDir().mkpath(outside);
    for (int turn = *held + 1;; ++turn) {
        const QString path = exportOfTurn(outside, turn);
        const auto result = test::await(state.runWithBatchedRecordingUpdates(
            [&state, path] { return UsfmTextImportService::importTextExport(state, path); }));
        ASSERT_EQ(result.recordingsUpdated, takeCount);
        ASSERT_TRUE(test::await(state.flush()));
        QFile::remove(path);
        test::tellParent(turn);
    }
}

TEST(InterruptedTextImport, AKillAnywhereLeavesEveryTakeWithTheTextsOfOneWholeImport) {
    test::MortalChild child(u"InterruptedTextImport.ChildBringsTextsBackTurnAfterTurn"_s,
                            profileVariable);
    child.killLifeAfterLife(test::ChildLives{.lives = 6, .mostFurther = 2, .within = 300ms},
                            [&](int& saved, int life) {
                                test::ReopenedInstall install(child.folder());
                                const auto held = turnHeld(install.state);
                                ASSERT_TRUE(held) << "part of an import in life " << life;
                                EXPECT_GE(*held, saved) << "life " << life;
                                saved = *held;
                            });
}

} // namespace
} // namespace orvel
