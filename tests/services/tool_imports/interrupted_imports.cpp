/*
 * Shares the steps of tests that kill a child process during an import and then open its install
 * again. The child sets up its project, reports "importing" and imports in a loop, while the
 * parent kills it, recovers and checks what is left. Recovery has to run before the checks, since
 * it is what clears away the remains of a cut-off import.
 */
#include "services/tool_imports/interrupted_imports.h"

#include "providers/identities/identity_store.h"
#include "providers/passages/custom_passage_service.h"
#include "providers/projects/project_store.h"
#include "providers/takes/take_store.h"
#include "services/import_journal/import_journal.h"
#include "services/tool_imports/tool_import_journal.h"
#include "services/tool_imports/tool_import_service.h"
#include "support/records/builders.h"
#include "support/waiting.h"
#include "utils/literals.h"

#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>

#include <gtest/gtest.h>

namespace orvel::test {

void recoverAsAStartDoes(ReopenedInstall& install) {
    std::ignore = await(recoverInterruptedToolImports(install.state, install.profile.preferences));
}

QCoro::Task<ToolExportImportOutcome> importInto(ReopenedInstall& install, ToolExportKind kind,
                                                QString path) {
    return importToolExport({install.state, install.profile.preferences, install.profile.folders},
                            kind, std::move(path), {});
}

void importOverAndOver(const QString& base, ToolExportKind kind, const QString& path,
                       const QString& fingerprint) {
    ReopenedInstall install(base);
    recoverAsAStartDoes(install);
    OrvelAppState& state = install.state;
    // Only the first life makes the project; later lives find it stored. The flush puts it on disk
    // before any kill can come.
    if (!state.projects().activeProject()) {
        state.identities().setLocalFingerprint(fingerprint);
        state.projects().createProject(makeProject(u"p1"_s));
        state.projects().setActiveProject(u"p1"_s);
        ASSERT_TRUE(await(state.flush()));
    }
    // Said only after recovery and setup, so that the kill falls among the imports.
    tellParent("importing");
    // The loop ends by the kill, or by a failed assertion, which returns from the function.
    for (;;) {
        const ToolExportImportOutcome outcome = await(importInto(install, kind, path));
        ASSERT_FALSE(outcome.hasFailures()) << outcome.errors.join(u'\n').toStdString();
    }
}

qsizetype expectNothingHalfMade(ReopenedInstall& install, const QString& stagingPattern, int life) {
    EXPECT_TRUE(importJournalKeys(install.profile.preferences, toolImportJournalPrefix).isEmpty())
        << "life " << life;
    // Loaded afresh from the preferences, so it shows what was stored.
    CustomPassageService passages(install.profile.preferences);
    passages.load(u"p1"_s);
    for (const CustomPassage& passage : passages.passages()) {
        const TakeList takes = install.state.takes().recordingsFor(passage.id);
        // No take would mean a passage left without its recording, and two would mean the same
        // take was imported twice.
        EXPECT_EQ(takes.size(), 1) << "life " << life << ": " << passage.title.toStdString();
        for (const TranslationRecording& take : takes) {
            // A missing file also has size 0 here, so this catches both a lost file and an empty
            // one.
            EXPECT_GT(QFileInfo(take.filePath).size(), 0) << take.filePath.toStdString();
        }
    }
    EXPECT_TRUE(QDir(install.profile.folders.orvelTempDirectory())
                    .entryList({stagingPattern}, QDir::AllEntries)
                    .isEmpty())
        << "life " << life;
    return passages.passages().size();
}

void killImportsAndCheckEachStart(const ChildTest& child, const QString& stagingPattern) {
    using namespace std::chrono_literals;
    // Seeded anew on each run, so the kills fall at different moments from run to run.
    QRandomGenerator random(QRandomGenerator::global()->generate());
    for (int life = 0; life < 5; ++life) {
        ASSERT_TRUE(killChildTestOnLine(child, "importing", 8s, random)) << "life " << life;
        // Lives only for this round, so the parent has closed the install before the next child
        // opens it.
        ReopenedInstall install(child.value);
        recoverAsAStartDoes(install);
        std::ignore = expectNothingHalfMade(install, stagingPattern, life);
    }
}

qsizetype killImportsThenImportToTheEnd(const ChildTest& child, ToolExportKind kind,
                                        const QString& path, const QString& stagingPattern) {
    killImportsAndCheckEachStart(child, stagingPattern);
    ReopenedInstall install(child.value);
    recoverAsAStartDoes(install);
    // The checks in this function do not stop it, because a fatal assertion cannot be used in a
    // function that returns a value.
    const ToolExportImportOutcome outcome = await(importInto(install, kind, path));
    EXPECT_FALSE(outcome.hasFailures()) << outcome.errors.join(u'\n').toStdString();
    EXPECT_TRUE(await(install.state.flush()));
    // The killed lives were 0 to 4, so 5 marks this last one in the messages.
    return expectNothingHalfMade(install, stagingPattern, 5);
}

} // namespace orvel::test
