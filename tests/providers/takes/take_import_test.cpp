/*
 * Exercises the import of takes into a loaded store: first arrivals, merges, replaced audio, a
 * helper's text, coverage queries and the repair of imported rows. A typical test files a take,
 * imports another form of it, and compares the returned result with what the store then holds.
 * Incoming takes are matched by their id or by a shared source id. Many tests restart the stores
 * on the same profile, which shows that an outcome was saved and not just held in memory.
 */
#include "stores_fixture.h"
#include "utils/hash.h"

namespace orvel {
namespace {

using namespace std::chrono_literals;
using Result = RecordingImportResult;
using Take = TranslationRecording;

const QString a = u"a"_s;
const QString b = u"b"_s;
const QString source = u"source"_s;

// The local identity is `me`, and the fixture's audio files hold the text x, which the checksum
// tests count on.
class TakeImport : public test::StoresFixture {
protected:
    // Waits for the import to finish, so the store can be read straight afterwards.
    Result import(const Take& take, const TakeSender& sender = {}) {
        return test::await(takes().imports().importOrMergeRecording(take, sender));
    }

    // These takes share one source id, so two with different ids, such as a and b, count as copies
    // of one recording.
    Take received(const QString& id, const QString& author, const QString& checksum) {
        Take take = newTake(id);
        take.authorFingerprint = author;
        take.checksum = checksum;
        take.sourceRecordingId = source;
        return take;
    }
};

TEST_F(TakeImport, ASecondImportChangesNothing) {
    Take take = received(a, u"other"_s, u"c1"_s);
    // A take without a project is filed under the active one, as the coverage below shows.
    take.projectId.clear();
    take.verseMarkers = test::makeMarkers(2);
    EXPECT_EQ(import(take), Result::added);
    EXPECT_EQ(takes().importCoverageForSourceIds({source}).projectIds,
              QStringList{context.activeId});
    // A restart also clears the notifications, so those checked below can come from the second
    // import alone.
    restart();

    EXPECT_EQ(import(take), Result::unchanged);
    EXPECT_TRUE(notifications.isEmpty());
    EXPECT_FALSE(profile.preferences().hasPendingWrites());
}

// The copies arrive as b but share the source id, so they are weighed against a. From a stranger
// nothing changes; from the author, with checksum c2 in place of c1, the stored take keeps its id
// and moves to the new file.
TEST_F(TakeImport, OnlyTheAuthorReplacesAudio) {
    const Take first = received(a, u"other"_s, u"c1"_s);
    import(first);
    EXPECT_EQ(import(received(b, u"other"_s, {}), {u"stranger"_s}), Result::unchanged);
    flush();
    EXPECT_TRUE(QFile::exists(first.filePath));

    const Take second = received(b, u"other"_s, u"c2"_s);
    EXPECT_EQ(import(second, {u"other"_s}), Result::updated);
    flush();
    EXPECT_EQ(stored(a).filePath, second.filePath);
    EXPECT_FALSE(QFile::exists(first.filePath));
    // The file that the take names now is the one counted, also once the take is loaded again.
    for (const bool loaded : {false, true}) {
        if (loaded) {
            restart();
        }
        EXPECT_TRUE(core().media().isAudioFileReferenced(second.filePath)) << loaded;
        EXPECT_FALSE(core().media().isAudioFileReferenced(first.filePath)) << loaded;
    }
}

// The own take has no checksum, so the incoming one is compared with the hash of its file: x
// matches and changes nothing, y differs and replaces the audio.
TEST_F(TakeImport, AnOwnTakeIsRecognisedByItsFile) {
    const Take own = received(a, context.fingerprint, {});
    takes().addRecording(own);
    EXPECT_EQ(import(received(b, context.fingerprint, sha256Hex(QByteArrayView("x")))),
              Result::unchanged);
    EXPECT_EQ(import(received(b, context.fingerprint, sha256Hex(QByteArrayView("y")))),
              Result::updated);
    EXPECT_NE(stored(a).filePath, own.filePath);
}

TEST_F(TakeImport, ATakeWithAKnownIdIsMergedUnlessItIsSourceMaterial) {
    const Take own = addTake(a);
    Take incoming = own;
    incoming.filePath = file(b);
    incoming.purpose = RecordingPurpose::source;
    EXPECT_EQ(import(incoming), Result::added);
    EXPECT_EQ(stored(a), own);
    // The copy gets an id of its own and keeps the incoming id as its source id, by which a repeat
    // finds it.
    const Take copy = takes().findRecordingBySourceId(a).value();
    EXPECT_NE(copy.id, a);
    // The same material again finds the copy that it made, rather than making another.
    EXPECT_EQ(import(incoming), Result::unchanged);
    EXPECT_EQ(idsOf(takes().recordingsForProjectId(context.activeId)), idsOf(QList{own, copy}));

    incoming.purpose = RecordingPurpose::translation;
    EXPECT_EQ(import(incoming), Result::merged);
    EXPECT_EQ(stored(a).filePath, own.filePath);
    // The merge above left the own audio in place because its file exists. With that file gone,
    // the same import supplies the incoming one.
    QFile::remove(own.filePath);
    import(incoming);
    EXPECT_EQ(stored(a).filePath, incoming.filePath);
}

// The take's row is kept while its audio is away, and an import that brings the take again must
// merge into it: a twin would leave one of the two to lose at the next start.
TEST_F(TakeImport, ATakeWhoseAudioIsAwayAtTheStartIsMergedInto) {
    const Take own = addTake(a, [](Take& take) { take.label = u"Mine"_s; });
    const QString aside = own.filePath + u".aside"_s;
    // Saves the row first, so that the restart meets a row whose audio is missing.
    flush();
    ASSERT_TRUE(QFile::rename(own.filePath, aside));
    restart();
    ASSERT_FALSE(takes().recordingById(a));

    Take incoming = own;
    // Without a label in the incoming take, the one found after the merge must come from the kept
    // row.
    incoming.label.reset();
    incoming.filePath = file(b);
    EXPECT_EQ(import(incoming), Result::merged);
    EXPECT_EQ(stored(a).label, own.label);
    EXPECT_EQ(stored(a).filePath, incoming.filePath);
    flush();
    EXPECT_EQ(profile.preferences().rows(u"translation_recordings"_s).size(), 1U);

    // The old audio returns, yet the take stays on the incoming file and no second take appears.
    ASSERT_TRUE(QFile::rename(aside, own.filePath));
    restart();
    EXPECT_EQ(idsOf(takes().recordingsForProjectId(context.activeId)), "a");
    EXPECT_EQ(stored(a).filePath, incoming.filePath);
    EXPECT_EQ(stored(a).label, own.label);
}

// Source material with the id of a take whose audio is away is filed apart, as it is beside a take
// that is here: otherwise every import of it would make one more copy.
TEST_F(TakeImport, SourceMaterialWithTheIdOfATakeWhoseAudioIsAwayIsCopiedOnce) {
    const Take own = addTake(a);
    const QString aside = own.filePath + u".aside"_s;
    flush();
    ASSERT_TRUE(QFile::rename(own.filePath, aside));
    restart();

    Take incoming = own;
    incoming.filePath = file(b);
    incoming.purpose = RecordingPurpose::source;
    EXPECT_EQ(import(incoming), Result::added);
    EXPECT_EQ(import(incoming), Result::unchanged);
    // The own take is not listed while its audio is away, so the copy stands alone here.
    const QList<Take> copies = takes().recordingsForProjectId(context.activeId);
    ASSERT_EQ(copies.size(), 1);
    EXPECT_NE(copies[0].id, a);
    EXPECT_EQ(copies[0].sourceRecordingId, a);

    ASSERT_TRUE(QFile::rename(aside, own.filePath));
    restart();
    EXPECT_EQ(idsOf(takes().recordingsForProjectId(context.activeId)),
              idsOf(QList{own, copies[0]}));
    EXPECT_EQ(stored(a), own);
}

// The own audio has another checksum than the helper's, but the source id is the same. Text is
// joined by verse: 16 keeps its own position of 2000 ms and gains the text, and 17, which the own
// take had not marked, is added at 6000 ms.
TEST_F(TakeImport, AHelpersTextReachesTheReRecordedTake) {
    Take own = received(a, context.fingerprint, u"new"_s);
    own.verseMarkers = {{.verseStart = 16, .positionMs = 2000}};
    takes().addRecording(own);
    Take helpers = received(b, u"helper"_s, u"old"_s);
    import(helpers);

    helpers.verseMarkers = test::makeMarkers(2);
    helpers.verseMarkers[0].backTranslation = u"For God"_s;
    helpers.btUpdatedBy = u"helper"_s;
    helpers.btEditCount = 1;
    EXPECT_EQ(import(helpers), Result::updated);
    EXPECT_EQ(import(helpers), Result::unchanged);
    restart();

    const QList<TranslationVerseMarker> expected{
        {.verseStart = 16, .positionMs = 2000, .backTranslation = u"For God"_s},
        {.verseStart = 17, .positionMs = 6000}};
    EXPECT_EQ(stored(a).verseMarkers, expected);
    // Taking over the text does not make the helper the one who last changed the markers.
    EXPECT_EQ(stored(a).verseMarkersUpdatedBy, context.fingerprint);
    EXPECT_TRUE(takes().imports().helperWorkArrivedOn(a));
    takes().imports().dismissHelperWorkArrived(a);
    restart();
    EXPECT_FALSE(takes().imports().helperWorkArrivedOn(a));
}

// The copy that first brings the text is enough: the own take shows it at once, not only after
// the same copy comes again.
TEST_F(TakeImport, AHelpersFirstCopyBringsItsTextToTheReRecordedTake) {
    Take own = received(a, context.fingerprint, u"new"_s);
    own.verseMarkers = {{.verseStart = 16, .positionMs = 2000}};
    takes().addRecording(own);
    Take helpers = received(b, u"helper"_s, u"old"_s);
    helpers.verseMarkers = {{.verseStart = 16, .positionMs = 500, .backTranslation = u"For God"_s}};
    // Adding the own take may have notified too; the check below is about the import.
    notifications.clear();

    // The result speaks of the helper's copy, which is new here, though the own take changes as
    // well. The helper's position of 500 ms is not taken over.
    EXPECT_EQ(import(helpers), Result::added);
    EXPECT_EQ(stored(a).verseMarkers,
              (QList<TranslationVerseMarker>{
                  {.verseStart = 16, .positionMs = 2000, .backTranslation = u"For God"_s}}));
    EXPECT_TRUE(takes().imports().helperWorkArrivedOn(a));
    EXPECT_FALSE(notifications.isEmpty());
    EXPECT_EQ(import(helpers), Result::unchanged);
    restart();
    EXPECT_EQ(stored(a).verseMarkers[0].backTranslation, u"For God"_s);
    EXPECT_TRUE(takes().imports().helperWorkArrivedOn(a));
}

// An export is covered when each of its takes is here, and the projects that hold them are named
// once each, in the order found; a take of a project not known here names none.
TEST_F(TakeImport, CoverageNamesEachProjectOnce) {
    context.projects.insert(u"p2"_s, test::makeProject(u"p2"_s));
    const std::pair<QString, QString> stored[] = {{u"s1"_s, context.activeId},
                                                  {u"s2"_s, u"p2"_s},
                                                  {u"s3"_s, context.activeId},
                                                  {u"s4"_s, u"unknown"_s}};
    for (const auto& [sourceId, projectId] : stored) {
        addTake(sourceId, [&](Take& take) {
            take.sourceRecordingId = sourceId;
            take.projectId = projectId;
        });
    }
    // An empty request counts as covered. Sources s2, s1 and s3 name p2 and then the active
    // project, once for its two takes. With one source gone the answer is false, but the project
    // of the take that was found is still named.
    const struct {
        QStringList sourceIds;
        bool allPresent;
        QStringList projectIds;
    } cases[] = {
        {{}, true, {}},
        {{u"s2"_s, u"s1"_s, u"s3"_s}, true, {u"p2"_s, context.activeId}},
        {{u"s4"_s}, true, {}},
        {{u"s1"_s, u"gone"_s}, false, {context.activeId}},
    };
    for (const auto& [sourceIds, allPresent, projectIds] : cases) {
        const ImportCoverage coverage = takes().importCoverageForSourceIds(sourceIds);
        EXPECT_EQ(coverage.allPresent, allPresent) << sourceIds.join(u' ').toStdString();
        EXPECT_EQ(coverage.projectIds, projectIds) << sourceIds.join(u' ').toStdString();
    }
}

// The take starts with the checksum of its source file, while its audio holds x. A repair
// overtaken by a change of identity leaves the row alone. The next run writes the hash of the
// audio and keeps the former value as the source file's checksum.
TEST_F(TakeImport, RepairsChecksumsUnlessTheIdentityChanges) {
    const QString ofSource = sha256Hex(QByteArrayView("source"));
    addTake(a, [&](Take& take) {
        take.checksum = ofSource;
        take.sourceRecordingId = u"me-tool-"_s + ofSource;
    });
    auto overtaken = takes().repairs().repairImportedChecksums();
    context.fingerprint = u"new"_s;
    test::await(std::move(overtaken));
    EXPECT_EQ(stored(a).checksum, ofSource);

    test::await(takes().repairs().repairImportedChecksums());
    restart();
    EXPECT_EQ(stored(a).checksum, sha256Hex(QByteArrayView("x")));
    EXPECT_EQ(stored(a).sourceFileChecksum, ofSource);
}

// Both takes name the local identity as author, but their source ids begin with another, as in
// Eagle-Falcon-Hawk-a. The rename counts as work done here, so b stays and a goes back.
TEST_F(TakeImport, GivesUntouchedTakesBackToTheirAuthor) {
    const QString author = u"Eagle-Falcon-Hawk"_s;
    for (const QString& id : {a, b}) {
        addTake(id, [&](Take& take) { take.sourceRecordingId = author + u'-' + id; });
    }
    takes().renameRecording(b, u"mine now"_s);
    takes().repairs().repairRestampedAuthorRecordings();
    restart();
    EXPECT_EQ(stored(a).authorFingerprint, author);
    EXPECT_EQ(stored(b).authorFingerprint, context.fingerprint);
}

} // namespace
} // namespace orvel
