/*
 * Checks how takes travel from memory to stored rows, side values and audio files, and back again.
 * A typical test sets up takes with addTake, or plants raw rows through putRow to imitate damage
 * and twins, then calls restart so that the stores load again from what was written. flush is the
 * point after which rows, counters and deleted files may be judged. The disk object counts reads,
 * writes and commits, and can be told to fail, which is how the order of saving and deleting is
 * observed. The later tests turn to batches, to which audio must be kept, and to copies together
 * with the journal that lets an interrupted one be cleared away.
 */
#include "providers/takes/stored_waveform.h"
#include "providers/takes/take_copy_journal.h"
#include "stores_fixture.h"
#include "support/busy_pool.h"
#include "utils/files.h"
#include "utils/uuid.h"

#include <QDir>
#include <QElapsedTimer>
#include <QtEndian>

#include <cmath>
#include <limits>

namespace orvel {
namespace {

using Take = TranslationRecording;
using TakeStorage = test::StoresFixture;
using test::await;

// Rows planted by hand go under this key, so it has to be the one the take store loads from;
// otherwise the tests that plant damage would pass or fail without the store having seen it.
const QString takesKey = u"translation_recordings"_s;
// Takes made by addTake are filed under this passage unless the test changes it, which is why rows
// are looked up with it as their group.
const QString passage = u"passage-1"_s;
const QString a = u"a"_s;
const QString b = u"b"_s;
const QString c = u"c"_s;

TEST_F(TakeStorage, AnEditWritesOneRowAndLeavesTheWaveformOnDisk) {
    const Take first =
        addTake(a, [](Take& take) { take.waveformSamples = test::makeWaveform(500); });
    addTake(b);
    const Take last = addTake(c);
    // Adding an id that is already there replaces the take and moves it to the end, so a, b, c
    // followed by b again reads back as "a c b".
    addTake(b);
    restart();
    EXPECT_EQ(idsOf(takes().recordingsFor(passage)), "a c b");
    EXPECT_EQ(stored(c), last);
    // The row holds the path relative to the support folder and with forward slashes, while the
    // take in memory carries a path that can be opened directly.
    EXPECT_TRUE(profile.preferences()
                    .findRow(takesKey, passage, c)
                    ->json.contains(R"("filePath":"recordings/c.m4a")"));

    takes().renameRecording(a, u" New "_s);
    flush();
    // The counters are not reset here although four adds came before, so restart has to begin them
    // from zero. The rename then costs one row, and the sum of zero shows that the 500 samples
    // were neither written again nor read to make that row.
    const auto counts = profile.disk().counts();
    EXPECT_EQ(counts.rowsWritten, 1);
    EXPECT_EQ(counts.sideValuesWritten + counts.sideValuesRead, 0);

    restart();
    EXPECT_EQ(stored(a).label, u"New"_s);
    EXPECT_EQ(stored(a).waveformSamples.samples(), first.waveformSamples.samples());
    takes().setRecordingWaveform(a, {0.1, 0.2});
    restart();
    EXPECT_EQ(stored(a).waveformSamples.samples(), (QList{0.1, 0.2}));
}

// Once loaded, the rows as stored are not kept in memory beside the takes, which must not change
// what the file holds or what it gives back.
TEST_F(TakeStorage, RowsReadBackAsStoredAndAnEditRewritesOnlyItsOwn) {
    // Lao letters, quotation marks and a character outside the basic plane all need care in JSON.
    // Any difference in how they are escaped between the first write and the read would show in
    // the byte comparison below.
    addTake(a, [](Take& take) { take.label = u"ລາວ \"😀\""_s; });
    addTake(b, [](Take& take) { take.waveformSamples = test::makeWaveform(50); });
    addTake(c);
    flush();
    const std::vector<PreferenceRow> written = profile.preferences().rows(takesKey);
    restart();
    const std::vector<PreferenceRow> loaded = profile.preferences().rows(takesKey);
    // The count covers both the restart and the rows() call above: three reads for three rows, so
    // asking for the rows does not read them a second time from the disk.
    EXPECT_EQ(profile.disk().counts().rowsRead, 3);
    ASSERT_EQ(loaded.size(), written.size());
    for (size_t i = 0; i < written.size(); ++i) {
        EXPECT_EQ(loaded[i].json, written[i].json) << i;
    }

    takes().renameRecording(b, u"New"_s);
    flush();
    EXPECT_EQ(profile.disk().counts().rowsWritten, 1);
    restart();
    const std::vector<PreferenceRow> edited = profile.preferences().rows(takesKey);
    ASSERT_EQ(edited.size(), written.size());
    EXPECT_EQ(edited[0].json, written[0].json);
    // Index 1 is b, the second take added. Its neighbours must stay the same to the byte, which
    // proves that the edit did not make their rows anew.
    EXPECT_NE(edited[1].json, written[1].json);
    EXPECT_EQ(edited[2].json, written[2].json);
    EXPECT_EQ(stored(b).label, u"New"_s);
    EXPECT_EQ(stored(b).waveformSamples.samples(), test::makeWaveform(50).samples());
}

TEST_F(TakeStorage, ANewWaveformLeavesMemoryOnceStoredAndIsReadBackWhenWanted) {
    addTake(a, [](Take& take) { take.waveformSamples = test::makeWaveform(500); });
    flush();
    // Clearing the counts after the flush leaves the single side value read below to be explained
    // by samples() alone.
    profile.disk().resetCounts();
    const Take held = stored(a);
    // No restart happened, yet the samples are gone from memory: once they are stored, the take
    // holds a waveform that fetches them on demand. The next line triggers that fetch and the
    // count of 1 confirms it.
    EXPECT_FALSE(held.waveformSamples.isLoaded());
    EXPECT_EQ(held.waveformSamples.samples(), test::makeWaveform(500).samples());
    EXPECT_EQ(profile.disk().counts().sideValuesRead, 1);
}

// Stored levels are brought into the range 0 to 1 on reading: not-a-number, minus infinity and
// -0.5 become 0, infinity and 1.5 become 1, and 0.25 and 1.0 pass unchanged.
TEST(StoredWaveform, ReadsEveryStoredLevelAsOneFromZeroToOne) {
    const QList<double> stored{0.25,
                               std::nan(""),
                               std::numeric_limits<double>::infinity(),
                               -std::numeric_limits<double>::infinity(),
                               -0.5,
                               1.5,
                               1.0};
    QByteArray bytes(stored.size() * qsizetype(sizeof(double)), Qt::Uninitialized);
    // The doubles are written as 64-bit patterns in little-endian order, so the test builds the
    // same bytes on a machine of either byte order.
    qToLittleEndian<quint64>(stored.constData(), stored.size(), bytes.data());
    // And the odd bytes of a value cut short.
    bytes.append("\x01\x02\x03");
    // The input is 7 * 8 + 3 = 59 bytes. The three left over cannot form a level, so they are
    // dropped and seven levels come back instead of an error or an eighth value.
    EXPECT_EQ(waveformFromSideValue(SideValue(bytes)).samples(),
              QList<double>({0.25, 0.0, 1.0, 0.0, 0.0, 1.0, 1.0}));
}

// An import holds hundreds of waveforms, first as it converts, then inside one batch.
TEST_F(TakeStorage, ABatchWritesNewWaveformsAsTheyComeAndEachOnlyOnce) {
    const QList<double> samples = test::makeWaveform(500).samples();
    flush();
    profile.disk().resetCounts();
    {
        // Rows are held back until this object leaves its scope, while waveforms may go to the
        // disk at once. That keeps hundreds of them from piling up in memory during an import.
        const StoreCore::Batch batch(core());
        // The waveform is written before any take names it. Take a then carries the waveform this
        // returned, and must not cause a second write of the same samples.
        const Waveform ahead = takes().waveformWrittenAhead(samples);
        addTake(a, [&](Take& take) { take.waveformSamples = ahead; });
        addTake(b, [](Take& take) { take.waveformSamples = test::makeWaveform(300); });
        ASSERT_TRUE(test::waitUntil([&] { return !profile.preferences().hasPendingWrites(); }));
        // Two side values, one written ahead and one taken from b as it was added, but no rows yet
        // because the batch is still open. After it closes the rows come to 2 and the side values
        // stay at 2.
        EXPECT_EQ(profile.disk().counts().sideValuesWritten, 2);
        EXPECT_EQ(profile.disk().counts().rowsWritten, 0);
        EXPECT_FALSE(stored(b).waveformSamples.isLoaded());
    }
    flush();
    EXPECT_EQ(profile.disk().counts().sideValuesWritten, 2);
    EXPECT_EQ(profile.disk().counts().rowsWritten, 2);
    restart();
    EXPECT_EQ(stored(a).waveformSamples.samples(), samples);
    EXPECT_EQ(stored(b).waveformSamples.samples(), test::makeWaveform(300).samples());
}

TEST_F(TakeStorage, ADamagedRowIsKeptAndStopsAllDeletion) {
    const Take first = addTake(a);
    const Take damaged = addTake(b);
    addTake(c);
    // The text lacks its closing brace, so it is not valid JSON and nothing in it can be relied
    // on, not even which audio it names.
    const PreferenceRow row{passage, b, R"({"id":"b","durationMs":"long")"};
    profile.preferences().putRow(takesKey, row);
    restart();

    EXPECT_EQ(idsOf(takes().recordingsFor(passage)), "a c");
    EXPECT_TRUE(takes().recordingsLoadIncomplete());
    // The two answers differ on purpose. No loaded take names the file, so it is not referenced,
    // but the unreadable row might name any file, so everything has to be kept while the load is
    // incomplete.
    EXPECT_FALSE(core().media().isAudioFileReferenced(damaged.filePath));
    EXPECT_TRUE(core().media().mustKeepAudioFile(damaged.filePath));
    takes().renameRecording(c, u"renamed"_s);
    takes().permanentlyDeleteRecording(a);
    // The new take has the id of the damaged row. It must be stored and load again without taking
    // over that row, which is compared with its first content below.
    addTake(b);
    flush();
    restart();

    EXPECT_EQ(idsOf(takes().recordingsFor(passage)), "c b");
    EXPECT_EQ(stored(c).label, u"renamed"_s);
    EXPECT_EQ(profile.preferences().findRow(takesKey, passage, b), row);
    // The take was permanently deleted and is gone from the list, yet its audio stays, because
    // deletion of files is withheld after an incomplete load.
    EXPECT_TRUE(QFile::exists(first.filePath));
}

TEST_F(TakeStorage, MarkersStayStoredUntilReadButStillDecideWhetherARowIsReadable) {
    const Take first = addTake(a, [](Take& take) {
        take.verseMarkers = test::makeMarkers(3, 16, 500);
        take.verseMarkers[1].backTranslation = u"bt"_s;
    });
    addTake(b);
    flush();
    Json damaged =
        parseJson(QByteArrayView(profile.preferences().findRow(takesKey, passage, b)->json));
    // The position is text instead of a number. The JSON itself is valid, so the row is refused
    // only if the load checks the markers, even though it puts off decoding them.
    damaged["verseMarkers"] = test::json(R"([{"verseStart":16,"positionMs":"0"}])");
    const PreferenceRow row{passage, b, toJsonBytes(damaged)};
    profile.preferences().putRow(takesKey, row);
    restart();

    EXPECT_EQ(idsOf(takes().recordingsFor(passage)), "a");
    EXPECT_TRUE(takes().recordingsLoadIncomplete());
    // This has to come before the comparison below, which reads the markers and so decodes them.
    EXPECT_FALSE(stored(a).verseMarkers.isDecoded());
    EXPECT_EQ(stored(a), first);
    flush();
    EXPECT_EQ(profile.preferences().findRow(takesKey, passage, b), row);
}

// When the key holds plain text instead of rows, the text comes back as the first row and stays
// there beside the takes added later, so whatever it was can still be recovered.
TEST_F(TakeStorage, TextInPlaceOfTheRowsIsNotOverwritten) {
    profile.preferences().setString(takesKey, u"not a list"_s);
    restart();
    addTake(a);
    restart();
    EXPECT_EQ(idsOf(takes().recordingsFor(passage)), "a");
    EXPECT_EQ(profile.preferences().rows(takesKey).front().json, "not a list");
}

// A take whose audio is away for one start is back with it, even after other writes; one that
// names no audio goes.
TEST_F(TakeStorage, LoadLeavesOutTakesWithoutAudioAndTheWorseOfTwoWithOneId) {
    // Writes the row directly, past the take store, so the group may differ from the take's own
    // passage and two rows may hold the same id in different groups.
    const auto put = [this](const QString& group, const Take& take) {
        profile.preferences().putRow(takesKey, {group, take.id, toJsonBytes(take.toJson())});
    };
    const Take away = newTake(a);
    const QString aside = away.filePath + u".aside"_s;
    ASSERT_TRUE(QFile::rename(away.filePath, aside));
    put(passage, away);
    Take silent = newTake(c);
    silent.filePath.clear();
    put(passage, silent);
    Take twin = newTake(b);
    // A path with a backslash must still be matched to recordings/b.m4a; if it were not, both
    // twins would count as takes without audio and b would not load.
    twin.filePath = uR"(recordings\b.m4a)"_s;
    twin.deletedAt = clock.now();
    put(passage, twin);
    twin.deletedAt.reset();
    put(u"elsewhere"_s, twin);
    restart();

    EXPECT_FALSE(takes().recordingsLoadIncomplete());
    EXPECT_EQ(idsOf(takes().takesInProject(context.activeId)), "b");
    EXPECT_EQ(idsOf(takes().recordingsFor(u"elsewhere"_s)), "b");
    // Loading alone deletes no rows: the take that is away, the silent one and both twins are
    // still there. Removing b takes both of its rows, and the silent take's row goes too, which
    // leaves just the row of the take whose audio is away.
    EXPECT_EQ(profile.preferences().rows(takesKey).size(), 4U);
    takes().removeRecording(b);
    flush();
    EXPECT_EQ(profile.preferences().rows(takesKey).size(), 1U);

    ASSERT_TRUE(QFile::rename(aside, away.filePath));
    restart();
    EXPECT_EQ(stored(a), away);
}

// A take kept aside while its audio is away still names that audio: should the file come back
// while the application runs, a sweep of what no record names must leave it.
TEST_F(TakeStorage, TheAudioOfATakeKeptAsideCountsAsNamed) {
    const Take away = addTake(a);
    flush();
    const QString aside = away.filePath + u".aside"_s;
    ASSERT_TRUE(QFile::rename(away.filePath, aside));
    restart();
    // The take must be out of the list first, or the checks below would pass through an ordinary
    // loaded take. The file then returns without a restart, so it is the row kept aside that has
    // to protect it.
    ASSERT_TRUE(takes().recordingsFor(passage).isEmpty());
    ASSERT_TRUE(QFile::rename(aside, away.filePath));
    EXPECT_TRUE(core().media().isAudioFileReferenced(away.filePath));
    EXPECT_TRUE(core().media().audioReferencePredicate()(away.filePath));
    EXPECT_TRUE(core().media().mustKeepAudioWithin(QFileInfo(away.filePath).path()));
}

// A record stays in its row when the row has another name, and a record that comes later never
// takes the name of a row that holds another.
TEST_F(TakeStorage, ARowNamedLikeAnotherRecordKeepsItAndTheNewRecordGetsAFreeName) {
    const auto rowIds = [this] {
        QStringList ids;
        for (const PreferenceRow& row : profile.preferences().rows(takesKey)) {
            ids.append(row.id);
        }
        return ids.join(u' ').toStdString();
    };
    // The row is called b but holds the record with id a, so the row's name and the record's id
    // disagree from the start.
    profile.preferences().putRow(takesKey, {passage, b, toJsonBytes(newTake(a).toJson())});
    restart();
    addTake(b);
    takes().renameRecording(a, u"Renamed"_s);
    flush();
    // Record a keeps row b through its rename, and the new take b, finding that name in use, is
    // stored as "b+".
    EXPECT_EQ(rowIds(), "b b+");

    restart();
    EXPECT_EQ(idsOf(takes().recordingsFor(passage)), "a b");
    EXPECT_EQ(stored(a).label, u"Renamed"_s);
    takes().removeRecording(a);
    takes().renameRecording(b, u"Kept"_s);
    flush();
    // Removing a frees the name b, but take b stays in the row it already has; moving it would
    // mean a second row or a lost one.
    EXPECT_EQ(rowIds(), "b+");
    restart();
    EXPECT_EQ(idsOf(takes().recordingsFor(passage)), "b");
    EXPECT_EQ(stored(b).label, u"Kept"_s);
}

// A typed label is kept on one line, and one that shows nothing is no label.
TEST_F(TakeStorage, KeepsARenamedTakesLabelAsATypedName) {
    addTake(a);
    // The line separator in the first case becomes a space, and the control character and outer
    // spaces go. The second holds just characters that show nothing, such as a zero-width space
    // and direction marks, so the label is cleared.
    const std::pair<QString, std::optional<QString>> cases[] = {
        {u" Morning\u2028take\u0007 "_s, u"Morning take"_s},
        {u"\u200B\u2066 \u200F"_s, std::nullopt},
        {u"  "_s, std::nullopt},
    };
    for (const auto& [typed, kept] : cases) {
        // Setting a visible label first makes the empty cases meaningful: the null result then
        // shows that the old label was removed, not that there never was one.
        takes().renameRecording(a, u"Before"_s);
        takes().renameRecording(a, typed);
        EXPECT_EQ(stored(a).label, kept) << typed.toStdString();
    }
}

// A take is found by its own passage also where it is filed under another.
TEST_F(TakeStorage, ATakeFiledUnderAnotherPassageIsFoundByItsOwn) {
    const auto put = [this](const QString& group, const Take& take) {
        profile.preferences().putRow(takesKey, {group, take.id, toJsonBytes(take.toJson())});
    };
    const QString other = u"passage-2"_s;
    put(other, newTake(a));
    put(passage, newTake(b, other));
    put(passage, newTake(c));
    restart();

    // Take a is filed under the other passage but belongs to this one, and b is the reverse, so
    // the two changed are a and c. Counting by the group of the row would have touched b and
    // missed a.
    EXPECT_EQ(takes().restampCountsTowardProgress(passage, false), 2);
    EXPECT_FALSE(stored(a).countsTowardProgress);
    EXPECT_TRUE(stored(b).countsTowardProgress);
    EXPECT_FALSE(stored(c).countsTowardProgress);
    takes().removeRecording(a);
    EXPECT_EQ(takes().restampCountsTowardProgress(passage, true), 1);
    EXPECT_EQ(takes().restampCountsTowardProgress(other, false), 1);
}

// A passage keeps the place of its first take while any take is filed under it, and takes a new
// one when it comes back.
TEST_F(TakeStorage, APassageKeepsItsPlaceWhileItHoldsATake) {
    const auto inStoreOrder = [this] { return idsOf(takes().takesInProject(context.activeId)); };
    const auto elsewhere = [](Take& take) { take.pericopeId = u"passage-2"_s; };
    addTake(a);
    addTake(b, elsewhere);
    addTake(c);
    // Takes are listed passage by passage, and the passages in the order of their first take. That
    // puts c, added last, before b.
    EXPECT_EQ(inStoreOrder(), "a c b");
    takes().removeRecording(a);
    EXPECT_EQ(inStoreOrder(), "c b");
    restart();
    EXPECT_EQ(inStoreOrder(), "c b");
    addTake(a);
    takes().removeRecording(c);
    EXPECT_EQ(inStoreOrder(), "a b");
    // With c gone already, this empties the first passage and it loses its place. When c is added
    // the passage returns behind the other one, hence "b c".
    takes().removeRecording(a);
    addTake(c);
    EXPECT_EQ(inStoreOrder(), "b c");
}

TEST_F(TakeStorage, ALongListLoadsInOrderWithItsTwinsAndDamageAnywhere) {
    QStringList expected;
    for (int number = 0; number < 700; ++number) {
        expected.append(addTake(QString::number(number)).id);
    }
    const auto put = [this](const QString& group, const Take& take) {
        profile.preferences().putRow(takesKey, {group, take.id, toJsonBytes(take.toJson())});
    };
    // The first take's better twin is read long after it.
    Take first = stored(u"0"_s);
    first.deletedAt = clock.now();
    put(passage, first);
    first.deletedAt.reset();
    put(u"elsewhere"_s, first);
    profile.preferences().putRow(takesKey, {passage, u"500"_s, R"({"id":"500")"});
    restart();

    expected.removeOne(u"0"_s);
    expected.removeOne(u"500"_s);
    // Of the 700 takes, 698 remain here in the order they were added: 0 has moved to its better
    // twin's group and 500 has a row cut short.
    EXPECT_EQ(idsOf(takes().recordingsFor(passage)), expected.join(u' ').toStdString());
    EXPECT_EQ(idsOf(takes().recordingsFor(u"elsewhere"_s)), "0");
    EXPECT_TRUE(takes().recordingsLoadIncomplete());
}

// Two takes of one id that hold audio of their own are two recordings: the worse keeps its work
// under an id of its own, whichever is read first. A twin of the same audio is only a copy.
TEST_F(TakeStorage, TwinsOfOneIdWithAudioOfTheirOwnAreBothKept) {
    const auto put = [this](const QString& group, const Take& take) {
        profile.preferences().putRow(takesKey, {group, take.id, toJsonBytes(take.toJson())});
    };
    Take worse = newTake(a);
    worse.label = u"Morning"_s;
    Take better = worse;
    better.filePath = file(u"a-again.m4a"_s);
    // Both twins of a are live, so the later creation time decides and the one made an hour
    // afterwards keeps the id.
    better.createdAt = worse.createdAt + std::chrono::hours(1);
    // It names the same audio as the better twin, so it holds no recording of its own and is
    // dropped. Take b tests the other rule: a live twin beats a deleted one.
    Take copy = better;
    copy.createdAt = worse.createdAt;
    put(passage, worse);
    put(u"elsewhere"_s, better);
    put(u"third"_s, copy);
    Take laterWorse = newTake(b);
    laterWorse.deletedAt = clock.now();
    Take earlierBetter = laterWorse;
    earlierBetter.filePath = file(u"b-again.m4a"_s);
    earlierBetter.deletedAt.reset();
    put(u"elsewhere"_s, earlierBetter);
    put(passage, laterWorse);
    restart();

    // Looks a twin up by its audio, since its id is no longer known. It then puts the old id back
    // on a copy to show that nothing but the id changed, and returns the new one. The early return
    // is needed because a failed EXPECT does not stop the function.
    const auto keptAs = [this](const Take& twin) {
        const TakeList filed = takes().takesInProject(context.activeId);
        const auto kept = std::ranges::find(filed, twin.filePath, &Take::filePath);
        EXPECT_NE(kept, filed.end()) << twin.filePath.toStdString();
        if (kept == filed.end()) {
            return QString();
        }
        Take renamed = *kept;
        renamed.id = twin.id;
        EXPECT_EQ(renamed, twin);
        EXPECT_NE(kept->id, twin.id);
        return kept->id;
    };
    EXPECT_EQ(stored(a), better);
    EXPECT_EQ(stored(b), earlierBetter);
    const QString worseId = keptAs(worse);
    const QString laterWorseId = keptAs(laterWorse);
    EXPECT_TRUE(takes().recordingsFor(u"third"_s).isEmpty());
    EXPECT_TRUE(core().media().isAudioFileReferenced(worse.filePath));
    flush();
    // Two rows for a and two for b; the row of the mere copy is gone.
    EXPECT_EQ(profile.preferences().rows(takesKey).size(), 4U);

    restart();
    // The new id must be stored with the take. If each load made another one, anything that refers
    // to the take by its id would lose it at the next start.
    EXPECT_EQ(keptAs(worse), worseId);
    EXPECT_EQ(keptAs(laterWorse), laterWorseId);
    EXPECT_EQ(takes().takesInProject(context.activeId).size(), 4);
}

// The stored current takes lose the entry of a take that goes, and are kept whole when any of
// them cannot be read.
TEST_F(TakeStorage, ACurrentTakeIsForgottenWhenItGoes) {
    const QString key = u"current_recording_ids"_s;
    // In the first case the entry for a goes and the one for b stays. In the second the number 5
    // is no take id, so the whole text is left alone, including the entry for a.
    const std::pair<QString, QString> cases[] = {
        {uR"({"passage-1":"a","passage-2":"b"})"_s, uR"({"passage-2":"b"})"_s},
        {uR"({"passage-1":"a","passage-2":5})"_s, uR"({"passage-1":"a","passage-2":5})"_s},
        {u"not JSON"_s, u"not JSON"_s},
    };
    for (const auto& [before, after] : cases) {
        for (const bool softly : {true, false}) {
            addTake(a);
            profile.preferences().setString(key, before);
            restart();
            if (softly) {
                takes().softDeleteRecording(a);
                takes().restoreRecording(a);
            }
            takes().removeRecording(a);
            flush();
            EXPECT_EQ(profile.preferences().getString(key), after) << before << softly;
        }
    }
}

TEST_F(TakeStorage, AudioThatCannotBeLookedForIsNotLost) {
    const Take take = addTake(a);
    const QString aside = take.filePath + u".aside"_s;
    ASSERT_TRUE(QFile::rename(take.filePath, aside));
    // A link to itself fails like a bad disk does, whatever the user's rights.
    ASSERT_TRUE(QFile::link(take.filePath, take.filePath));
    restart();
    // Failing to look for a file is different from finding it missing. The load counts as
    // incomplete, and the row of a must survive the write of b so that the take returns once its
    // audio can be reached.
    EXPECT_TRUE(takes().recordingsLoadIncomplete());
    addTake(b);

    ASSERT_TRUE(QFile::remove(take.filePath));
    ASSERT_TRUE(QFile::rename(aside, take.filePath));
    restart();
    EXPECT_EQ(idsOf(takes().recordingsFor(passage)), "a b");
}

TEST_F(TakeStorage, AudioGoesOnlyOnceItsRemovalIsDurable) {
    const Take take = addTake(a);
    const Take shared = addTake(b);
    // The path is spelled differently but leads to b's file. Comparing paths as plain text would
    // miss this and delete audio that c still uses.
    addTake(c, [&](Take& twin) { twin.filePath = profile.supportPath(u"recordings/./b.m4a"_s); });
    flush();

    profile.disk().setFailing(true);
    EXPECT_THROW(await(core().runWithBatchedRecordingUpdates([this] {
                     takes().removeRecording(a);
                     takes().removeRecording(b);
                 })),
                 SaveException);
    // Lets work that is already queued run, so a deletion started too early would show in the next
    // check.
    test::drainEvents();
    EXPECT_TRUE(QFile::exists(take.filePath));
    EXPECT_TRUE(core().media().mustKeepAudioFile(take.filePath));

    profile.disk().setFailing(false);
    // No further edit or flush is made here: once the disk works again, the pending save has to be
    // repeated unprompted and the deletion has to follow it.
    EXPECT_TRUE(test::waitUntil([&] { return !QFile::exists(take.filePath); }));
    EXPECT_TRUE(QFile::exists(shared.filePath));
    restart();
    EXPECT_EQ(idsOf(takes().recordingsFor(passage)), "c");
}

// The quit's flush waits for the search of the links among the takes' files before it deletes,
// and copies of long takes may hold the prompt workers for seconds meanwhile.
TEST_F(TakeStorage, AFlushDeletesWhatWentWhileCopiesAndLongWorkFillTheirWorkers) {
    const Take take = addTake(a);
    const Take kept = addTake(b);
    flush();
    const test::BusyPromptWork copies;
    const test::BusyLongWork longWork;
    // If the workers were not really full, the flush below would succeed without proving anything.
    ASSERT_TRUE(copies.isFilled() && longWork.isFilled());
    takes().removeRecording(a);
    flush();
    // Checked straight after flush with no waiting, as the application may exit as soon as flush
    // returns.
    EXPECT_FALSE(QFile::exists(take.filePath));
    EXPECT_TRUE(QFile::exists(kept.filePath));
}

TEST_F(TakeStorage, ALargeProjectsAudioGoesOverSeveralTurns) {
    for (int number = 0; number < 300; ++number) {
        addTake(QString::number(number));
    }
    takes().removeProjectTakes(context.activeId);
    EXPECT_TRUE(
        test::waitUntil([this] { return QDir(profile.supportPath(u"recordings"_s)).isEmpty(); }));
}

// The store references must outlive the coroutine, while the take and the promise are passed by
// value and so live in its frame across the suspension. The inner batch ends before the pause, and
// must neither save nor notify while the outer one is open.
QCoro::Task<int> replaceSlowly(StoreCore& core, TakeStore& takes, Take edited, Promise<> resume) {
    co_await core.runWithBatchedCommentUpdates([&takes] { takes.removeRecording(a); });
    co_await resume.task();
    takes.addRecording(edited);
    co_return 7;
}

TEST_F(TakeStorage, ABatchEndsWithOneNotificationOneSaveAndThenItsDeletions) {
    const Take old = addTake(a);
    flush();
    notifications.clear();
    profile.disk().resetCounts();

    const Promise<> resume;
    auto batch = core().runWithBatchedRecordingUpdates(
        [&] { return replaceSlowly(core(), takes(), newTake(b), resume); });
    core().notify(Topic::tab);
    test::drainEvents();
    // A topic raised outside the batch is delivered at once and by itself; the takes topic waits
    // until the batch ends.
    EXPECT_EQ(notifications, QList<Topics>{Topic::tab});
    EXPECT_FALSE(profile.preferences().hasPendingWrites());
    EXPECT_TRUE(QFile::exists(old.filePath));

    resume.resolve();
    EXPECT_EQ(await(std::move(batch)), 7);
    EXPECT_EQ(notifications, (QList<Topics>{Topic::tab, Topic::takes}));
    // The removal of a and the addition of b share one commit, so a crash cannot leave the project
    // with neither take or with both. The old file is deleted by the time the await returns.
    EXPECT_EQ(profile.disk().counts().commits, 1);
    EXPECT_FALSE(QFile::exists(old.filePath));
}

TEST_F(TakeStorage, ABatchThatFailsStillSavesWhatItDid) {
    EXPECT_THROW(await(core().runWithBatchedRecordingUpdates([this] {
                     addTake(a);
                     throw std::logic_error("interrupted");
                 })),
                 std::logic_error);
    // There is no flush here, so the row must have been saved before the exception reached the
    // caller.
    EXPECT_EQ(profile.disk().counts().rowsWritten, 1);
    EXPECT_EQ(notifications.size(), 1);
}

TEST_F(TakeStorage, FlushingBeforeExitIncludesARunningBatch) {
    // Still open when flush is called, so a flush that waited for the batch to end, or skipped it,
    // would lose the take at exit.
    const StoreCore::Batch batch(core());
    addTake(a);
    flush();
    EXPECT_EQ(profile.disk().counts().rowsWritten, 1);
}

TEST_F(TakeStorage, KnowsTheFoldersAndKeyTermsThatHoldAudio) {
    const Take take = addTake(a);
    const QString termAudio = profile.supportPath(u"terms/t.m4a"_s);
    MediaIndex& media = core().media();
    // This source names a file no take has, and also the take's own file. The second is why the
    // audio survives at the end, after the take itself was removed.
    media.addAudioSource([&] { return QStringList{termAudio, take.filePath}; });
    EXPECT_TRUE(media.isAudioReferencedWithin(profile.supportPath(u"recordings/"_s)));
    EXPECT_TRUE(media.isAudioReferencedWithin(profile.supportPath(u"terms"_s)));
    EXPECT_FALSE(media.isAudioReferencedWithin(profile.supportPath(u"med"_s)));
    // A file does not lie within itself; the question is about folders.
    EXPECT_FALSE(media.isAudioReferencedWithin(take.filePath));
    EXPECT_FALSE(media.isImageFileReferenced(take.filePath));
    EXPECT_TRUE(media.audioReferencePredicate()(termAudio));

    takes().removeRecording(a);
    flush();
    EXPECT_TRUE(QFile::exists(take.filePath));
}

// A sweep asks about many folders in a row, so the answer must follow the takes that come and go
// between its questions.
TEST_F(TakeStorage, AFolderHoldsAudioExactlyWhileATakeInItIsKept) {
    const MediaIndex& media = core().media();
    const QString session = profile.supportPath(u"recordings/session"_s);
    // The name starts with that of the session folder, so a comparison of bare prefixes would
    // wrongly find the neighbour's audio inside session.
    const QString neighbour = profile.supportPath(u"recordings/session2"_s);
    const auto inFolder = [](const QString& folder) {
        return [folder](Take& take) { take.filePath = folder + u"/final_output.m4a"_s; };
    };
    addTake(a, inFolder(neighbour));
    EXPECT_FALSE(media.isAudioReferencedWithin(session));

    addTake(b, inFolder(session));
    addTake(c, inFolder(session));
    EXPECT_TRUE(media.isAudioReferencedWithin(session));
    takes().removeRecording(b);
    EXPECT_TRUE(media.isAudioReferencedWithin(session)) << "c names the same file";
    takes().removeRecording(c);
    EXPECT_FALSE(media.isAudioReferencedWithin(session));
    EXPECT_TRUE(media.isAudioReferencedWithin(neighbour));
    EXPECT_TRUE(media.isAudioReferencedWithin(profile.supportPath(u"recordings"_s)));
}

TEST_F(TakeStorage, ACopyHasItsOwnAudioOrIsNotMade) {
    const Take theirs = addTake(a, [](Take& take) {
        take.authorFingerprint = u"other"_s;
        take.sourceRecordingId = u"source"_s;
    });
    const Take copy = await(takes().copyRecordingToMine(theirs));
    EXPECT_EQ(copy.filePath, profile.supportPath(u"recordings/"_s + copy.id + u".m4a"_s));
    EXPECT_TRUE(takes().isOwnRecording(copy));
    EXPECT_FALSE(copy.sourceRecordingId);

    QFile::remove(theirs.filePath);
    EXPECT_THROW(await(takes().copyRecordingToMine(theirs)), FileError);
    Take withoutPath = theirs;
    withoutPath.filePath.clear();
    EXPECT_THROW(await(takes().copyRecordingToMine(withoutPath)), FileError);
    restart();
    // Only the copy is left: the source lost its audio and is not loaded, and the two failed
    // attempts left no record. The journal is empty too, so failures clear their notes as
    // successes do.
    EXPECT_EQ(idsOf(takes().currentRecordings()), copy.id.toStdString());
    EXPECT_FALSE(profile.preferences().containsKey(takeCopyJournalKey));
}

// A take of hundreds of MB is copied beside the pool that painting waits for, and behind no long
// work.
TEST_F(TakeStorage, ACopyIsMadeWhileOtherWorkFillsTheWorkers) {
    const Take theirs = addTake(a, [](Take& take) { take.authorFingerprint = u"other"_s; });
    // Temporary files of a write in progress are left out, so the count rises by one only when the
    // copy stands under its final name.
    const auto wholeFiles = [folder = QFileInfo(theirs.filePath).path()] {
        const QStringList names = QDir(folder).entryList(QDir::Files);
        return std::ranges::count_if(
            names, [](const QString& name) { return !isDurableWriteTemporary(name); });
    };
    const auto before = wholeFiles();
    const auto copied = [&] { return wholeFiles() == before + 1; };
    const Take copy = test::awaitBesideBusyLanes<Take>(
        [&] { return takes().copyRecordingToMine(theirs); }, copied);
    EXPECT_EQ(readFile(copy.filePath), readFile(theirs.filePath));
}

// The copy's file is whole on the disk, and the kill comes before its record is.
TEST_F(TakeStorage, TheFileOfACopyCutShortBeforeItsRecordGoesAtTheNextStart) {
    const Take theirs = addTake(a, [](Take& take) { take.authorFingerprint = u"other"_s; });
    flush();
    std::optional<test::BusyPromptWork> busy(std::in_place);
    ASSERT_TRUE(busy->isFilled());
    auto copying = takes().copyRecordingToMine(theirs);
    // The full workers hold up the copying, so what has been written by now is the note that
    // announces it. Making the disk fail from here on keeps that note but stops the record from
    // being stored.
    ASSERT_TRUE(test::waitUntil([&] { return !profile.preferences().hasPendingWrites(); }));
    profile.disk().setFailing(true);
    busy.reset();
    const Take copy = await(std::move(copying));
    ASSERT_TRUE(QFile::exists(copy.filePath));

    restart();
    EXPECT_FALSE(takes().recordingById(copy.id));
    EXPECT_TRUE(test::waitUntil([&] { return !QFile::exists(copy.filePath); }));
    EXPECT_TRUE(QFile::exists(theirs.filePath));
    restart();
    EXPECT_FALSE(profile.preferences().containsKey(takeCopyJournalKey)) << "settled";
}

TEST_F(TakeStorage, ANoteOfACopyDeletesNothingButWhatTheCopyWouldHaveMade) {
    const QString id = newUuid();
    const QString copy = file(id + u".m4a"_s);
    // A leftover of an unfinished write: the copy's name with a further suffix. It has to go
    // together with the copy.
    const QString unfinished = file(id + u".m4a.Ab12Cd"_s);
    // A note as a damaged or hostile file may hold it, and what it names.
    const std::pair<QString, QString> refused[] = {
        {u"final_output.m4a"_s, file(u"final_output.m4a"_s)},
        {u"*"_s, file(u"*.m4a"_s)},
        {id, file(id + u"-other.m4a"_s)},
        {id, test::makeFile(profile.outsidePath(id + u".m4a"_s))},
    };
    for (const auto& [takeId, path] : refused) {
        ASSERT_TRUE(
            await(noteTakeCopyBegun(profile.preferences(), {.takeId = takeId, .filePath = path})));
    }
    ASSERT_TRUE(await(noteTakeCopyBegun(profile.preferences(), {.takeId = id, .filePath = copy})));
    restart();
    EXPECT_TRUE(test::waitUntil([&] { return !QFile::exists(copy); }));
    EXPECT_FALSE(QFile::exists(unfinished));
    for (const auto& [takeId, path] : refused) {
        EXPECT_TRUE(QFile::exists(path)) << qPrintable(path);
    }
}

TEST_F(TakeStorage, ALongNoteOfCopiesSettlesAtOnce) {
    // As a damaged or hand-edited file may hold it: the start must not take its square.
    constexpr int notes = 100'000;
    std::string text = "[";
    for (int note = 0; note < notes; ++note) {
        text += (note == 0 ? "{\"takeId\":\"" : ",{\"takeId\":\"") + newUuid().toStdString() +
                "\",\"filePath\":\"\"}";
    }
    text += "]";
    profile.preferences().setString(takeCopyJournalKey, QString::fromStdString(text));
    flush();
    // Reading the note is the measure, so that a slow machine is slow in both.
    QElapsedTimer timer;
    timer.start();
    ASSERT_EQ(unfinishedTakeCopies(profile.preferences()).size(), notes);
    // restart() returns the time taken so far and begins anew, so the second measurement covers
    // loading, settling and flushing. If reading took 50 ms, all of that has to finish in under
    // 400 ms.
    const qint64 reading = timer.restart();
    restart();
    flush();
    EXPECT_FALSE(profile.preferences().containsKey(takeCopyJournalKey));
    EXPECT_LT(timer.elapsed(), 8 * reading) << "reading the note took " << reading << " ms";
}

} // namespace
} // namespace orvel
