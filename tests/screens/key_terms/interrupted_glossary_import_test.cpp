// Kills the application at random moments while it adds the terms of a large glossary file, and
// checks that the next start holds each of them once or not at all, and that adding the file again
// then brings the rest, each once and with its recording.

#include "providers/orvel_app_state.h"
#include "services/key_terms/active_glossary.h"
#include "services/key_terms/glossary_archive.h"
#include "services/system/desktop_quit_barrier.h"
#include "support/app/test_app.h"
#include "support/child_test.h"
#include "support/waiting.h"
#include "utils/files.h"
#include "views/context/navigator.h"

#include <QDir>
#include <QRandomGenerator>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace orvel::test {
namespace {

using namespace std::chrono_literals;

// The environment variable through which the parent test hands the child its profile folder. The
// child reads the same name, so both work on one profile.
constexpr const char* profileVariable = "ORVEL_INTERRUPTED_GLOSSARY_IMPORT";
constexpr int termCount = 3'000;

// Parent and child each derive the path from the shared base, so the parent can add again the very
// file that the child wrote.
QString glossaryFile(const QString& base) {
    return QDir(base).filePath(u"shared.orvel"_s);
}

/// A glossary whose every term has a recording of its own.
void writeGlossary(const QString& path) {
    QList<ExportedGlossaryTerm> terms;
    QList<std::pair<QString, QByteArray>> recordings;
    for (int index = 0; index < termCount; ++index) {
        const QString id = u"t%1"_s.arg(index);
        const QString audio = u"audio/"_s + id + u".m4a"_s;
        terms.append({.termId = id,
                      .term = {.label = u"Word %1"_s.arg(index)},
                      .passageRefs = {{43003016, 43003018}},
                      .packedAudioName = audio});
        // The archive entry must carry the same name as the term's packedAudioName, as that is
        // what ties the recording to the term. The fill letter repeats every 26 terms: t0 and t26
        // both hold 2,048 times 'a', so content alone does not tell recordings apart.
        recordings.append({audio, QByteArray(2048, char('a' + index % 26))});
    }
    writeFileDurably(
        path, *encodeGlossaryArchive(
                  recordings, glossaryManifestForProject(u"d1"_s, u"eng"_s, u"Team"_s), terms));
}

// Returns right after the click without waiting for the import to finish. The tests rely on this
// to kill or quit while the work is under way.
void addFromFile(TestApp& app, const QString& path) {
    app.fileDialogs.filesToPick = {{path}};
    app.context().navigator.showProjectKeyTerms();
    app->click(app->find(u"glossaryKebab"_s));
    app->click(app.l10n().glossaryAddFromFile());
}

/// In the child: adds the glossary file, says so, and runs on until killed.
TEST(InterruptedGlossaryImport, ChildAddsAGlossaryFile) {
    ORVEL_CHILD_TEST_VALUE(base, profileVariable);
    TestApp app{{.profileBase = base}};
    writeGlossary(glossaryFile(base));
    addFromFile(app, glossaryFile(base));
    // Sent only once the import has been asked for, so the parent's countdown to the kill does not
    // run out during startup or while the file is being written.
    tellParent("adding");
    // The condition is never true, so this keeps the child running for the kill; the minute bounds
    // its life should the kill not come.
    std::ignore = waitUntil([] { return false; }, 1min);
}

/// How many live terms there are of each word.
QHash<QString, int> wordsOf(const OrvelAppState& state) {
    QHash<QString, int> words;
    for (const ProjectKeyTerm& term : activeKeyTerms(state)) {
        // Labels are unique in the file, so a count of 2 means that one term was stored twice.
        ++words[term.term.label];
    }
    return words;
}

TEST(InterruptedGlossaryImport, AKilledImportLeavesEveryTermOnceOrNotAtAllAndCanBeDoneAgain) {
    QRandomGenerator random(QRandomGenerator::global()->generate());
    for (int life = 0; life < 4; ++life) {
        SCOPED_TRACE(life);
        // Declared before the child and the app, so the folder is removed only after both objects
        // are gone.
        const QTemporaryDir base;
        const auto child = startChildTest(u"InterruptedGlossaryImport.ChildAddsAGlossaryFile"_s,
                                          profileVariable, base.path());
        ASSERT_TRUE(waitForLine(*child, "adding"));
        killWithin(*child, 3s, random);

        TestApp app{{.install = Install::empty, .profileBase = base.path()}};
        // Counting before all records are read could make a complete import look like a partial
        // one.
        await(app.state().allRecordsRead());
        const QHash<QString, int> kept = wordsOf(app.state());
        // Stricter than term by term: 1,200 kept terms would fail even if each were there once.
        EXPECT_TRUE(kept.isEmpty() || kept.size() == termCount) << kept.size() << " terms kept";
        EXPECT_TRUE(std::ranges::all_of(kept, [](int count) { return count == 1; }));

        addFromFile(app, glossaryFile(base.path()));
        // The expected message depends on what survived: 3,000 added and 0 for the second figure
        // after an empty start, or nothing new when all were kept.
        ASSERT_TRUE(app->waitFor(kept.isEmpty() ? app.l10n().glossaryImportReport(termCount, 0)
                                                : app.l10n().projectKeyTermSeedNothingNew()));
        const QList<ProjectKeyTerm> terms = activeKeyTerms(app.state());
        EXPECT_EQ(wordsOf(app.state()).size(), termCount);
        // Distinct words alone would hide a duplicate: 3,001 terms could still give 3,000 words.
        EXPECT_EQ(terms.size(), termCount);
        for (const ProjectKeyTerm& term : terms) {
            ASSERT_EQ(readFile(term.term.audioRef).size(), 2048) << qPrintable(term.term.label);
        }
    }
}

TEST(InterruptedGlossaryImport, AQuitWhileTheTermsAreMadeWaitsForThemToReachTheDisk) {
    const QTemporaryDir base;
    {
        // The scope destroys the first app before the second opens the same profile.
        TestApp app{{.profileBase = base.path()}};
        writeGlossary(glossaryFile(base.path()));
        addFromFile(app, glossaryFile(base.path()));
        app.requestClose();
        ASSERT_TRUE(waitUntil([&] { return app.hasEnded(); }));
    }
    TestApp app{{.install = Install::empty, .profileBase = base.path()}};
    await(app.state().allRecordsRead());
    EXPECT_EQ(wordsOf(app.state()).size(), termCount);
}

TEST(InterruptedGlossaryImport, AQuitAskedAgainAfterAnotherWorkCalledTheFirstOffStillEnds) {
    const QTemporaryDir base;
    TestApp app;
    writeGlossary(glossaryFile(base.path()));
    addFromFile(app, glossaryFile(base.path()));
    app.requestClose();
    // As an editor does whose unsaved work the disk refuses.
    app.context().quitBarrier.abandon();
    app.requestClose();
    // The second request has to take hold afresh, since abandon() ended the first while the import
    // was still going on.
    EXPECT_TRUE(app.context().quitBarrier.isHolding());
    EXPECT_TRUE(waitUntil([&] { return app.hasEnded(); }));
}

TEST(InterruptedGlossaryImport, AQuitWhileTheFileIsBeingChosenDoesNotWaitForTheChoice) {
    TestApp app;
    app.fileDialogs.keepsPickersOpen = true;
    // The path is empty because the picker stays open and no file is chosen, so there is no import
    // for the quit to wait for.
    addFromFile(app, {});
    ASSERT_TRUE(app.fileDialogs.isPickerOpen());
    app.requestClose();
    EXPECT_FALSE(app.context().quitBarrier.isHolding());
    EXPECT_TRUE(waitUntil([&] { return app.hasEnded(); }));
}

} // namespace
} // namespace orvel::test
