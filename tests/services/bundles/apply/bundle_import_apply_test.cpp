#include "models/identity/device_identity.h"
#include "models/identity/fingerprint_words.h"
#include "models/tool_imports/import_source.h"
#include "providers/comments/comment_store.h"
#include "providers/identities/identity_store.h"
#include "providers/images/image_store.h"
#include "providers/passages/custom_passage_service.h"
#include "providers/passages/imported_passage_service.h"
#include "providers/projects/project_store.h"
#include "providers/store/store_core.h"
#include "providers/takes/take_store.h"
#include "scripture/verse_text.h"
#include "services/bundles/apply/bundle_apply_rig.h"
#include "services/bundles/apply/bundle_import_apply_service.h"
#include "services/bundles/apply/bundle_import_journal.h"
#include "services/bundles/apply/incoming_work.h"
#include "support/audio/scripted_ffmpeg.h"
#include "support/audio/sound.h"
#include "support/busy_pool.h"
#include "support/platform/folder_snapshot.h"
#include "support/state/test_install.h"
#include "support/waiting.h"
#include "utils/async.h"
#include "utils/base64.h"
#include "utils/folder_tree.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTimer>
#include <gtest/gtest.h>

namespace orvel {
namespace {

using namespace std::chrono_literals;
using test::await;

// A peer's marker whose end is not after its start covers its start verse alone, rather than
// read as a range backwards.
// A whole project's bundle is read, checked and swept beside the pool that painting waits for.
TEST_F(BundleApply, AppliesWhileTheSharedPoolIsBusy) {
    BundleManifest manifest = refineManifest();
    manifest.recordings = {bundleTake(u"a"_s)};
    BundleImportResult result = extracted(manifest);
    result.signatureValid = true;
    // Up to the audio's conversion, which writes a second file beside the extracted one.
    std::ignore = test::awaitBesideBusyPool<BundleImportApplyResult>(
        [&] { return service.applyImportResult(result, {}, {}); },
        [&] { return QDir(extractionFolder(1) + u"/audio"_s).entryList(QDir::Files).size() > 1; });
    EXPECT_TRUE(install->takes().recordingById(u"a"_s));
}

TEST_F(BundleApply, APeersMarkerEndsNoEarlierThanItStarts) {
    const std::pair<int, std::optional<int>> ends[] = {
        {5, std::nullopt}, {0, std::nullopt}, {4, std::nullopt}, {7, 7}};
    BundleRecording take = bundleTake(u"a"_s);
    take.verseMarkers.clear();
    for (const auto& [end, stored] : ends) {
        take.verseMarkers.append(
            {.verseStart = 5, .verseEnd = end, .positionMs = 100 * take.verseMarkers.size()});
    }
    const auto stored = appliedAlone(take);
    ASSERT_TRUE(stored);
    ASSERT_EQ(stored->verseMarkers.size(), std::size(ends));
    for (qsizetype index = 0; index < stored->verseMarkers.size(); ++index) {
        EXPECT_EQ(stored->verseMarkers[index].verseEnd, ends[index].second) << ends[index].first;
    }
}

// A peer's position before the take's start or past its end is brought to the nearer end; a take
// of unknown length keeps what lies past its start.
TEST_F(BundleApply, APeersMarkerPositionsStayWithinItsTake) {
    const std::tuple<qint64, qint64, qint64> cases[] = {{1000, -5123, 0},   {1000, 400, 400},
                                                        {1000, 1000, 1000}, {1000, 7000, 1000},
                                                        {0, -1, 0},         {0, 7000, 7000}};
    for (const auto& [duration, position, stored] : cases) {
        BundleRecording take = bundleTake(u"at_%1_in_%2"_s.arg(position).arg(duration));
        take.durationMs = duration;
        take.verseMarkers.first().positionMs = position;
        const auto applied = appliedAlone(take);
        ASSERT_TRUE(applied);
        EXPECT_EQ(applied->verseMarkers.first().positionMs, stored)
            << position << " in " << duration;
    }
}

// More markers than a book has verses come only from a damaged or hostile bundle, and would hold
// the window at every merge and view of the take: the first of them are kept.
TEST_F(BundleApply, APeersTakeKeepsNoMoreMarkersThanABookHasVerses) {
    BundleRecording take = bundleTake(u"a"_s);
    take.verseMarkers.clear();
    for (int verse = 1; verse <= 10'000; ++verse) {
        take.verseMarkers.append({.verseStart = verse, .verseEnd = verse, .positionMs = verse});
    }
    const auto stored = appliedAlone(take);
    ASSERT_TRUE(stored);
    ASSERT_EQ(stored->verseMarkers.size(), mostImportedVerseMarkers);
    EXPECT_EQ(stored->verseMarkers.last().verseStart, mostImportedVerseMarkers);
}

// A longer text is damaged, and would hold the window wherever it is laid out: it is cut, between
// whole characters.
TEST_F(BundleApply, APeersTextsAreKeptAsFarAsAnImportTakesThem) {
    const QString whole = u"x"_s.repeated(maxImportedVerseTextLength);
    const QString longer = u"y"_s.repeated(maxImportedVerseTextLength - 1) + u"\U0001F600z"_s;
    BundleRecording take = bundleTake(u"a"_s);
    take.verseMarkers = {
        {.verseStart = 1, .verseEnd = 1, .backTranslation = longer, .transcription = whole}};
    const auto stored = appliedAlone(take);
    ASSERT_TRUE(stored);
    ASSERT_EQ(stored->verseMarkers.size(), 1);
    EXPECT_TRUE(stored->verseMarkers[0].backTranslation ==
                longer.first(maxImportedVerseTextLength - 1));
    EXPECT_TRUE(stored->verseMarkers[0].transcription == whole);
}

// Term marks and denials are placed by hand as verse markers are, and each is a flag that every
// picture of the take draws or a look-up of a term passes: the earliest are kept.
TEST_F(BundleApply, APeersTakeKeepsNoMoreTermMarksOrDenialsThanItCouldMarkVerses) {
    BundleRecording take = bundleTake(u"a"_s);
    for (int mark = 1; mark <= 10'000; ++mark) {
        take.termMarks.append({.termId = u"grace"_s, .positionMs = mark});
        take.termDenials.append({.termId = u"term%1"_s.arg(mark, 5, 10, QChar(u'0'))});
    }
    const auto stored = appliedAlone(take);
    ASSERT_TRUE(stored);
    ASSERT_EQ(stored->termMarks.size(), mostIncomingTermMarks);
    EXPECT_EQ(stored->termMarks.last().positionMs, mostIncomingTermMarks);
    ASSERT_EQ(stored->termDenials.size(), mostIncomingTermMarks);
    EXPECT_EQ(stored->termDenials.last().termId,
              u"term%1"_s.arg(mostIncomingTermMarks, 5, 10, QChar(u'0')));
}

// A damaged or hostile sender may send a comment with tens of thousands of reactions and a name of
// megabytes: each would be merged, stored and read back with the comment, holding the window.
TEST_F(BundleApply, AReceivedCommentKeepsNoMoreReactionsAndNoLongerANameThanAnInstallGives) {
    BundleManifest manifest = refineManifest();
    manifest.recordings = {bundleTake(u"a"_s)};
    BundleComment comment{.id = u"c1"_s,
                          .recordingId = u"a"_s,
                          .authorFingerprint = u"Someone"_s,
                          .authorName = u"Amina "_s.repeated(200'000),
                          .text = u"Slower here"_s};
    comment.reactions.insert(u"\U0001F44D"_s, {u"a"_s, u"b"_s});
    comment.reactions.insert(u"\U0001F600"_s.repeated(17), {u"a"_s});
    comment.reactions.insert(u"\u2764"_s, {});
    for (int reaction = 0; reaction < 50'000; ++reaction) {
        comment.reactions.insert(QString::number(reaction), {u"a"_s});
    }
    manifest.comments = {comment};
    for (int pass = 0; pass < 2; ++pass) {
        BundleImportResult result = extracted(manifest);
        result.signatureValid = true;
        std::ignore = apply(result);
    }

    const QList<RefineComment> stored = install.restart().comments().refineCommentsFor(u"a"_s);
    ASSERT_EQ(stored.size(), 1);
    const OrderedMap<QString, int>& reactions = stored[0].reactions;
    ASSERT_EQ(reactions.size(), mostIncomingReactions);
    EXPECT_EQ(reactions.value(u"\U0001F44D"_s), 2);
    EXPECT_EQ(reactions.value(u"22"_s), 1);
    EXPECT_FALSE(reactions.contains(u"23"_s));
    EXPECT_EQ(stored[0].authorName.size(), longestDisplayName);
}

// A damaged or hostile sender's comment of megabytes would be written again, on the window's
// thread, at each save of the comment.
TEST_F(BundleApply, AReceivedCommentKeepsItsTextsToWhatAnImportTakes) {
    BundleManifest manifest = refineManifest();
    manifest.recordings = {bundleTake(u"a"_s)};
    const QString megabyte = u"Slower here "_s.repeated(90'000);
    manifest.comments = {{.id = u"c1"_s,
                          .recordingId = u"a"_s,
                          .authorFingerprint = u"Someone"_s,
                          .text = megabyte,
                          .textReference = megabyte,
                          .textReferenceVerseLabel = u"3:16"_s,
                          .audioReferenceVerseLabel = megabyte}};
    BundleImportResult result = extracted(manifest);
    result.signatureValid = true;
    std::ignore = apply(result);

    const QList<RefineComment> stored = install.restart().comments().refineCommentsFor(u"a"_s);
    ASSERT_EQ(stored.size(), 1);
    EXPECT_EQ(stored[0].text, megabyte.left(maxImportedVerseTextLength));
    EXPECT_EQ(stored[0].textReference, megabyte.left(maxImportedVerseTextLength));
    ASSERT_TRUE(stored[0].audioReferenceVerseLabel);
    EXPECT_LT(stored[0].audioReferenceVerseLabel->size(), 1000);
    EXPECT_TRUE(megabyte.startsWith(*stored[0].audioReferenceVerseLabel));
    EXPECT_EQ(stored[0].textReferenceVerseLabel, u"3:16"_s);
}

// Audio that cannot be converted keeps the length that its sender declared, and one below zero is
// none that is known: it would take time off every total of the project's recordings.
TEST_F(BundleApply, AReceivedLengthBelowZeroIsNoneThatIsKnown) {
    BundleManifest manifest = refineManifest();
    BundleRecording take = bundleTake(u"a"_s);
    take.durationMs = -3'600'000;
    manifest.recordings = {take};
    manifest.comments = {{.id = u"c1"_s,
                          .recordingId = u"a"_s,
                          .authorFingerprint = u"Someone"_s,
                          .text = u"Slower here"_s,
                          .audioDurationMs = -7}};
    BundleImportResult result = extracted(manifest);
    test::makeFile(result.audioFiles.value(u"a"_s), "no audio at all");
    result.signatureValid = true;
    std::ignore = apply(result);

    const auto stored = install->takes().recordingById(u"a"_s);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->durationMs, 0);
    const QList<RefineComment> comments = install->comments().refineCommentsFor(u"a"_s);
    ASSERT_EQ(comments.size(), 1);
    EXPECT_EQ(comments[0].audioDurationMs, 0);
}

TEST_F(BundleApply, ARefineBundleMergesTwiceButBringsItsCommentsOnce) {
    BundleManifest manifest = refineManifest();
    manifest.recordings = {bundleTake(u"a"_s), bundleTake(u"b"_s)};
    manifest.comments = {{.id = u"c1"_s,
                          .recordingId = u"a"_s,
                          .filename = BundleComment::entryNameFor(u"c1"_s),
                          .authorFingerprint = u"Someone"_s,
                          .text = u"Slower here"_s,
                          .createdAt = test::recordTime(),
                          .round = 3},
                         {.id = u"c2"_s, .recordingId = u"elsewhere"_s, .text = u"Lost"_s}};
    manifest.imageReferences = {{.id = u"img"_s,
                                 .referenceId = u"ref"_s,
                                 .filename = BundleImageReference::entryNameFor(u"img"_s)}};
    BundleImportResult first = extracted(manifest);
    first.signatureValid = true;

    EXPECT_EQ(countsOf(apply(first)),
              (BundleImportApplyResult{.added = 2, .commentsImported = 1, .commentsSkipped = 1}));
    const auto take = install->takes().recordingById(u"a"_s);
    ASSERT_TRUE(take);
    EXPECT_TRUE(take->filePath.endsWith(u"audio/a_canonical.m4a"));
    EXPECT_TRUE(QFile::exists(take->filePath));
    EXPECT_FALSE(QFile::exists(first.audioFiles.value(u"a"_s)));
    EXPECT_EQ(take->authorFingerprint, signer().fingerprint);
    EXPECT_EQ(take->projectId, u"p1"_s);
    EXPECT_FALSE(take->verseMarkers.first().verseEnd);
    const auto comments = install->comments().refineCommentsFor(u"a"_s);
    ASSERT_EQ(comments.size(), 1);
    EXPECT_TRUE(comments.first().audioPath->endsWith(u"comments/c1_canonical.m4a"));
    EXPECT_TRUE(comments.first().authorIsImported);
    EXPECT_EQ(install->images().imageReferencesForProject(u"p1"_s).size(), 1);
    EXPECT_EQ(install->projects().activeProjectId(), u"p1"_s);
    EXPECT_EQ(install->projects().projectById(u"p1"_s)->currentRound, 4);
    EXPECT_EQ(install->identities().resolveDisplayName(signer().fingerprint), u"Amina"_s);

    BundleImportResult second = extracted(manifest);
    second.signatureValid = true;
    EXPECT_EQ(countsOf(apply(second)),
              (BundleImportApplyResult{.added = 2, .commentsImported = 0, .commentsSkipped = 1}));
    EXPECT_EQ(install->takes().recordingsForProjectId(u"p1"_s).size(), 2);
    EXPECT_EQ(install->comments().refineCommentsFor(u"a"_s).size(), 1);
    install.settle();
    EXPECT_FALSE(QDir(extractionFolder(2) + u"/audio"_s).exists())
        << "the takes kept their audio, so nothing of the second copy's is left";
    const QString voiceNote = *install->comments().refineCommentsFor(u"a"_s).first().audioPath;
    EXPECT_TRUE(QFile::exists(voiceNote));
    for (const int number : {1, 2}) {
        const QDir notes(extractionFolder(number) + u"/comments"_s);
        for (const QString& name : notes.entryList(QDir::Files)) {
            EXPECT_EQ(notes.filePath(name), voiceNote) << "a voice note that nothing names";
        }
    }
}

// A peer's bundle may hold any round; the next after the highest a record holds is that one.
TEST_F(BundleApply, ACommentOfTheHighestRoundLeavesTheProjectAtIt) {
    BundleManifest manifest = refineManifest();
    manifest.recordings = {bundleTake(u"a"_s)};
    manifest.comments = {{.id = u"c1"_s,
                          .recordingId = u"a"_s,
                          .text = u"Again"_s,
                          .round = std::numeric_limits<int>::max()}};
    BundleImportResult result = extracted(manifest);
    result.signatureValid = true;
    EXPECT_EQ(countsOf(apply(result)),
              (BundleImportApplyResult{.added = 1, .commentsImported = 1}));
    EXPECT_EQ(install->projects().projectById(u"p1"_s)->currentRound,
              std::numeric_limits<int>::max());
}

// A bundle for a project in the bin brings its work there, and leaves the window on the project
// in use: the project stays where the user put it until it is restored.
TEST_F(BundleApply, ABundleForAProjectInTheBinLeavesItThereAndTheActiveProjectAsItIs) {
    install->projects().createProject(test::makeProject(u"p1"_s));
    install->projects().createProject(test::makeProject(u"mine"_s));
    install->projects().softDeleteProject(u"p1"_s);
    BundleManifest manifest = refineManifest();
    manifest.recordings = {bundleTake(u"a"_s)};
    BundleImportResult result = extracted(manifest);
    result.signatureValid = true;
    EXPECT_EQ(countsOf(apply(result)), (BundleImportApplyResult{.added = 1}));

    EXPECT_EQ(install->projects().activeProjectId(), u"mine"_s);
    EXPECT_FALSE(install->projects().projectById(u"p1"_s));
    EXPECT_EQ(install->takes().recordingById(u"a"_s)->projectId, u"p1"_s);
}

TEST_F(BundleApply, AnApplyThatOutlivesItsStoreEndsQuietly) {
    BundleManifest manifest = refineManifest();
    manifest.recordings = {bundleTake(u"a"_s)};
    BundleImportResult result = extracted(manifest);
    // The service stays, as its owner keeps it, while the application's store goes.
    EXPECT_TRUE(test::endsCancelled(service.applyImportResult(std::move(result), {}, {}),
                                    [&] { install.restart(); }));
}

// The import is killed while it converts the takes of a project that is new here: the disk keeps
// what it held at that moment, and the next start finds nothing of the import.
TEST_F(BundleApply, AKillWhileTheAudioIsConvertedLeavesNoProjectBehind) {
    BundleManifest manifest = refineManifest();
    manifest.recordings = {bundleTake(u"a"_s), bundleTake(u"b"_s)};
    manifest.customPassages = {{.id = u"custom-1"_s, .title = u"Custom"_s}};
    BundleImportResult result = extracted(manifest);
    result.signatureValid = true;
    const QString folder = extractionFolder(1);
    ASSERT_TRUE(await(noteBundleImportStarted(install.preferences(), folder)));

    const QString converting = install.outsidePath(u"converting"_s);
    const QString goOn = install.outsidePath(u"go-on"_s);
    BundleImportApplyService stalled(
        install.state(), install.preferences(),
        test::ffmpegAfter(install.outsidePath(u"ffmpeg"_s), "touch '" + converting.toUtf8() +
                                                                "'; until [ -e '" + goOn.toUtf8() +
                                                                "' ]; do sleep 0.01; done"));
    auto applying = stalled.applyImportResult(result, {});
    ASSERT_TRUE(test::waitUntil([&] { return QFile::exists(converting); }));
    ASSERT_TRUE(await(install.preferences().flush()));
    install.disk().setFailing(true);
    const auto filesAtTheKill = test::folderSnapshot(folder);
    test::makeFile(goOn);
    EXPECT_THROW(await(std::move(applying)), SaveException);

    install.restart();
    deleteTreeQuietly(folder);
    for (const auto& [path, bytes] : filesAtTheKill.asKeyValueRange()) {
        if (!path.endsWith(u'/')) {
            test::makeFile(QDir(folder).filePath(path), bytes);
        }
    }
    EXPECT_TRUE(await(resolveUnfinishedBundleImports(install.state(), install.preferences())))
        << "the user is told";
    EXPECT_EQ(install->projects().findProject(u"p1"_s), nullptr);
    EXPECT_TRUE(install->takes().recordingsForProjectId(u"p1"_s).isEmpty());
    CustomPassageService passages(install.preferences());
    passages.load(u"p1"_s);
    EXPECT_TRUE(passages.passages().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(folder));
}

// Each look at a take's file is an FFmpeg of its own, most of whose time is its start: a bundle
// of a hundred takes would wait for two hundred starts in turn.
TEST_F(BundleApply, LooksAtSeveralTakesFilesAtATime) {
    BundleManifest manifest = refineManifest();
    manifest.recordings = {bundleTake(u"a"_s), bundleTake(u"b"_s), bundleTake(u"c"_s)};
    const QByteArray started = install.outsidePath(u"started"_s).toUtf8();
    const QByteArray alone = install.outsidePath(u"alone"_s).toUtf8();
    // Each run waits for a second one to have begun, or notes after three seconds that none did.
    BundleImportApplyService meeting(
        install.state(), install.preferences(),
        test::ffmpegAfter(install.outsidePath(u"ffmpeg"_s),
                          "mkdir -p '" + started + "'; touch '" + started + "'/$$\n" +
                              "for wait in $(seq 300); do\n" + "  (( $(ls '" + started +
                              "' | wc -l) >= 2 )) && break\n" + "  sleep 0.01\n" + "done\n" +
                              "(( $(ls '" + started + "' | wc -l) >= 2 )) || touch '" + alone +
                              "'"));
    EXPECT_EQ(await(meeting.applyImportResult(extracted(manifest), {})).added, 3);
    EXPECT_FALSE(QFile::exists(QString::fromUtf8(alone))) << "a look waited for no other";
}

// A peer's take id may be longer than a file's name may be: that take still comes in, with its
// audio as it came, and costs the others nothing.
TEST_F(BundleApply, ATakeWhoseIdNoFileCanBeNamedAfterStillComesIn) {
    const QString longId = u"t"_s.repeated(300);
    BundleRecording longTake = bundleTake(longId);
    longTake.filename = BundleRecording::entryNameFor(u"long"_s);
    BundleManifest manifest = refineManifest();
    manifest.recordings = {bundleTake(u"a"_s), longTake, bundleTake(u"b"_s)};
    BundleImportResult result = extracted(manifest);
    result.signatureValid = true;
    EXPECT_EQ(countsOf(apply(result)), (BundleImportApplyResult{.added = 3}));
    for (const QString& id : {u"a"_s, longId, u"b"_s}) {
        const auto take = install->takes().recordingById(id);
        ASSERT_TRUE(take) << id.left(10).toStdString();
        EXPECT_TRUE(QFile::exists(take->filePath)) << take->filePath.toStdString();
    }
}

TEST_F(BundleApply, ATakeWithoutAudioIsNeitherAppliedNorCountedAndNeitherAreItsComments) {
    BundleManifest manifest = refineManifest();
    manifest.recordings = {bundleTake(u"a"_s)};
    manifest.comments = {{.id = u"c1"_s, .recordingId = u"a"_s, .text = u"Hm"_s}};
    BundleImportResult result = extracted(manifest);
    QFile::remove(result.audioFiles.value(u"a"_s));
    result.audioFiles.clear();
    EXPECT_EQ(countsOf(apply(result)), (BundleImportApplyResult{.commentsSkipped = 1}));
    EXPECT_FALSE(install->takes().recordingById(u"a"_s));
}

// An unproven signer must not pass as no signer: the store lets only a take's author change its
// markers, texts and audio, and it can tell only when it knows who sent them.
TEST_F(BundleApply, OnlyTheProvenAuthorRewritesATake) {
    const std::pair<std::optional<bool>, bool> cases[] = {
        {std::nullopt, false}, {false, false}, {true, true}};
    for (const auto& [signatureValid, rewrites] : cases) {
        TranslationRecording local = test::makeTake(u"a"_s, u"passage-1"_s, u"p1"_s);
        local.authorFingerprint = signer().fingerprint;
        local.verseMarkers = {{.verseStart = 1, .positionMs = 0}};
        local.verseMarkersUpdatedAt = test::recordTime();
        local.verseMarkersEditCount = 1;
        install.addTake(local);

        BundleManifest manifest = refineManifest();
        BundleRecording take = bundleTake(u"a"_s);
        take.verseMarkers = {{.verseStart = 1, .positionMs = 0},
                             {.verseStart = 2, .positionMs = 5000}};
        take.verseMarkersUpdatedAt = test::recordTime() + 1h;
        take.verseMarkersUpdatedBy = signer().fingerprint;
        take.verseMarkersEditCount = 5;
        manifest.recordings = {take};
        BundleImportResult result = extracted(manifest);
        result.signatureValid = signatureValid;
        apply(result);

        EXPECT_EQ(install->takes().recordingById(u"a"_s)->verseMarkers.size(), rewrites ? 2 : 1)
            << (signatureValid ? (*signatureValid ? "verified" : "failed") : "unsigned");
        install->takes().removeRecording(u"a"_s);
    }
}

// A take whose audio was lost here gets it back from a bundle, and with it the figures of that
// audio: the next merge reads the checksum to tell whether the audio differs.
TEST_F(BundleApply, ATakeThatLostItsAudioTakesTheFiguresOfTheAudioThatCame) {
    TranslationRecording local = test::makeTake(u"a"_s, u"passage-1"_s, u"p1"_s);
    local.authorFingerprint = signer().fingerprint;
    local.checksum = u"sum-of-the-lost-file"_s;
    local.fileSizeBytes = 999;
    local.durationMs = 5000;
    ASSERT_TRUE(QFile::remove(install.addTake(local).filePath));

    BundleManifest manifest = refineManifest();
    manifest.recordings = {bundleTake(u"a"_s)};
    BundleImportResult result = extracted(manifest);
    result.signatureValid = true;
    apply(result);

    const auto stored = install->takes().recordingById(u"a"_s);
    ASSERT_TRUE(stored);
    EXPECT_TRUE(QFile::exists(stored->filePath));
    EXPECT_EQ(stored->checksum, u"sum-a"_s);
    EXPECT_EQ(stored->fileSizeBytes, QFileInfo(stored->filePath).size());
    EXPECT_NEAR(double(stored->durationMs), 400, 50);
}

// The sheet lists each take with the length of the row it became, which is not always the row
// with its id: a take matched by its source id joins a row of another id, and source audio whose
// id a translation take holds gets a row of its own.
TEST_F(BundleApply, ReportsTheLengthOfTheRowThatEachTakeBecame) {
    TranslationRecording translation = test::makeTake(u"t1"_s, u"passage-1"_s, u"p1"_s);
    translation.durationMs = 5000;
    install.addTake(translation);
    TranslationRecording matched = test::makeTake(u"local-b"_s, u"passage-1"_s, u"p1"_s);
    matched.authorFingerprint = signer().fingerprint;
    matched.sourceRecordingId = u"src-b"_s;
    matched.checksum = u"sum-b"_s;
    matched.durationMs = 7000;
    install.addTake(matched);

    BundleManifest manifest = refineManifest();
    BundleRecording source = bundleTake(u"t1"_s);
    source.purpose = u"source"_s;
    BundleRecording sameAudio = bundleTake(u"b"_s);
    sameAudio.sourceRecordingId = u"src-b"_s;
    manifest.recordings = {source, sameAudio};
    BundleImportResult result = extracted(manifest);
    result.signatureValid = true;
    const BundleImportApplyResult applied = apply(result);

    EXPECT_EQ(install->takes().recordingById(u"t1"_s)->durationMs, 5000);
    EXPECT_EQ(install->takes().recordingById(u"local-b"_s)->durationMs, 7000);
    ASSERT_TRUE(applied.storedDurationsMs.contains(u"t1"_s));
    EXPECT_NEAR(double(applied.storedDurationsMs.value(u"t1"_s)), 400, 50)
        << "the source audio's own row, not the translation";
    EXPECT_EQ(applied.storedDurationsMs.value(u"b"_s), 7000) << "the row it joined";
}

// A take keeps the author it names, and its own label times, only when a circle vouches for the
// signer; anyone else's take is stamped with the signer that the signature proves.
TEST_F(BundleApply, ATrustedSignerMayBringTakesByOthers) {
    const std::pair<std::optional<bool>, QString> cases[] = {
        {std::nullopt, signer().fingerprint}, {false, signer().fingerprint}, {true, u"Chidi"_s}};
    for (const auto& [trusted, author] : cases) {
        BundleManifest manifest = refineManifest();
        BundleRecording take = bundleTake(u"a"_s);
        take.authorFingerprint = u"Chidi"_s;
        take.labelUpdatedAt = test::recordTime();
        manifest.recordings = {take};
        BundleImportResult result = extracted(manifest);
        result.signatureValid = true;
        const auto trust = [trusted](const QString& fingerprint, const QString&, const QString&) {
            EXPECT_EQ(fingerprint, signer().fingerprint);
            return trusted;
        };
        apply(result, std::nullopt, trust);
        const auto stored = install->takes().recordingById(u"a"_s);
        ASSERT_TRUE(stored);
        EXPECT_EQ(stored->authorFingerprint, author);
        EXPECT_EQ(stored->labelUpdatedAt.has_value(), trusted == true);
        install->takes().removeRecording(u"a"_s);
        install.settle();
    }
}

TEST_F(BundleApply, CustomPassagesMadeBetweenTwoImportsStay) {
    const auto passage = [](const QString& id) {
        return CustomPassage{.id = id, .title = id, .indexReference = u"41001001-41001008"_s};
    };
    BundleManifest manifest = refineManifest();
    manifest.customPassages = {passage(u"custom-1"_s)};
    apply(extracted(manifest));

    CustomPassageService local(install.preferences());
    local.load(u"p1"_s);
    local.add(passage(u"custom-2"_s));

    manifest.customPassages = {passage(u"custom-3"_s)};
    apply(extracted(manifest));
    QStringList ids;
    for (const CustomPassage& stored : local.passages()) {
        ids.append(stored.id);
    }
    EXPECT_EQ(ids, (QStringList{u"custom-1"_s, u"custom-2"_s, u"custom-3"_s}));
}

TEST_F(BundleApply, AResourcesBundleKeepsTheActiveProjectAndDropsBackTranslations) {
    install->projects().createProject(test::makeProject(u"mine"_s));
    install->projects().setActiveProject(u"mine"_s);
    BundleManifest manifest = refineManifest();
    manifest.bundleType = BundleType::resources;
    BundleRecording take = bundleTake(u"a"_s);
    take.btUpdatedBy = u"Someone"_s;
    take.btEditCount = 3;
    manifest.recordings = {take};

    apply(extracted(manifest));
    EXPECT_EQ(install->projects().activeProjectId(), u"mine"_s);
    const auto stored = install->takes().recordingById(u"a"_s);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->projectId, u"resource-p1"_s);
    EXPECT_EQ(stored->verseMarkers.first().backTranslation, u""_s);
    EXPECT_EQ(stored->btEditCount, 0);
    const auto passages = ImportedPassageService(install.preferences()).passages();
    ASSERT_EQ(passages.size(), 1);
    EXPECT_EQ(passages.first().id, u"imported-resource-p1-41001001-41001008"_s);
    EXPECT_EQ(passages.first().bookName, u"Mark"_s);
    EXPECT_EQ(passages.first().title, u"Take a"_s);
}

// A member of a circle signs a bundle that lies: it names the receiver's own project, claims the
// receiver's own take with other audio, comments on a take that nobody has, and declares lengths
// and sizes that its audio does not have.
TEST_F(BundleApply, APeersLyingBundleLeavesTheReceiversOwnWorkAsItWas) {
    const QByteArray ownKey(32, 'o');
    const QString own = deriveFingerprint(ownKey);
    install->identities().setLocalFingerprint(own);
    Project project = test::makeProject(u"p1"_s);
    project.name = u"Mine"_s;
    project.creatorFingerprint = own;
    install->projects().createProject(project);
    TranslationRecording mine = test::makeTake(u"mine"_s, u"passage-1"_s, u"p1"_s);
    // As a take recorded here is stored: without a checksum.
    mine.authorFingerprint = own;
    mine.filePath = test::writeTakeAudio(install, mine.id, test::tone(330, 500ms));
    install.addTake(mine);
    const TranslationRecording before = *install->takes().recordingById(u"mine"_s);

    BundleManifest manifest = refineManifest();
    manifest.project.name = u"Taken"_s;
    manifest.project.creatorFingerprint = signer().fingerprint;
    BundleRecording claimed = bundleTake(u"mine"_s);
    claimed.authorFingerprint = own;
    claimed.label = u"Overwritten"_s;
    claimed.fileSizeBytes = 4096;
    claimed.sourceExportedAt = test::recordTime() + 24h;
    claimed.sourceExportedBy = own;
    claimed.sourceExportedEditCount = 9;
    BundleRecording theirs = bundleTake(u"theirs"_s);
    theirs.durationMs = std::numeric_limits<qint64>::max();
    theirs.fileSizeBytes = std::numeric_limits<qint64>::max();
    manifest.recordings = {claimed, theirs};
    BundleComment spoken{.id = u"c2"_s, .recordingId = u"theirs"_s};
    spoken.filename = u"comments/c2.m4a"_s;
    spoken.audioDurationMs = std::numeric_limits<qint64>::max();
    manifest.comments = {{.id = u"c1"_s, .recordingId = u"ghost"_s, .text = u"Hm"_s}, spoken};
    BundleImportResult result = extracted(manifest);
    result.signatureValid = true;
    const auto trusted = [](const QString&, const QString&, const QString&) { return true; };
    const BundleImportApplyResult applied = apply(result, std::nullopt, trusted);

    const Project* stored = install->projects().findProject(u"p1"_s);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->name, u"Mine"_s);
    EXPECT_EQ(stored->creatorFingerprint, own);
    const auto kept = install->takes().recordingById(u"mine"_s);
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->filePath, before.filePath);
    EXPECT_EQ(kept->checksum, before.checksum);
    EXPECT_EQ(kept->label, before.label);
    EXPECT_EQ(kept->fileSizeBytes, before.fileSizeBytes);
    EXPECT_TRUE(test::decodeAudioFile(kept->filePath) == test::decodeAudioFile(mine.filePath));
    const auto added = install->takes().recordingById(u"theirs"_s);
    ASSERT_TRUE(added);
    // The take lasts as long as its audio, 400 ms, and is as large as its file, and neither is
    // what the bundle says.
    EXPECT_NEAR(double(added->durationMs), 400, 50);
    EXPECT_EQ(added->fileSizeBytes, QFileInfo(added->filePath).size());
    EXPECT_GT(added->fileSizeBytes, 0);
    EXPECT_EQ(applied.storedDurationsMs, (QHash<QString, qint64>{{u"mine"_s, kept->durationMs},
                                                                 {u"theirs"_s, added->durationMs}}))
        << "what is reported of each take is what was stored";
    EXPECT_EQ(applied.commentsSkipped, 1);
    EXPECT_TRUE(install->comments().refineCommentsFor(u"ghost"_s).isEmpty());
    const QList<RefineComment> notes = install->comments().refineCommentsFor(u"theirs"_s);
    ASSERT_EQ(notes.size(), 1);
    EXPECT_NEAR(double(notes.first().audioDurationMs), 300, 50);
}

TEST_F(BundleApply, AStrangersTakeWithTheIdOfOneOfOursLeavesOursInItsProject) {
    Project project = test::makeProject(u"mine"_s);
    install->projects().createProject(project);
    TranslationRecording ours = test::makeTake(u"t1"_s, u"passage-1"_s, u"mine"_s);
    ours.filePath = test::writeTakeAudio(install, ours.id, test::tone(330, 500ms));
    install.addTake(ours);
    const TranslationRecording before = *install->takes().recordingById(u"t1"_s);

    for (const std::optional<bool> signature :
         {std::optional<bool>(), std::optional(false), std::optional(true)}) {
        BundleManifest manifest = refineManifest();
        manifest.project.id = u"theirs"_s;
        BundleRecording take = bundleTake(u"t1"_s, u"passage-2"_s);
        take.label = u"Replaced"_s;
        manifest.recordings = {take};
        BundleImportResult result = extracted(manifest);
        result.signatureValid = signature;
        (void)apply(result);

        const auto kept = install->takes().recordingById(u"t1"_s);
        ASSERT_TRUE(kept);
        EXPECT_EQ(kept->projectId, u"mine"_s);
        EXPECT_EQ(kept->pericopeId, before.pericopeId);
        EXPECT_EQ(kept->filePath, before.filePath);
        EXPECT_EQ(kept->label, before.label);
        EXPECT_TRUE(QFileInfo::exists(before.filePath));
        EXPECT_TRUE(install->takes().recordingsForProjectId(u"theirs"_s).isEmpty());
    }
}

} // namespace
} // namespace orvel
