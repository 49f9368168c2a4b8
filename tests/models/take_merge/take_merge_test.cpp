/*
 * Checks what happens to a received take from the first filter to the stored result: which edits a
 * sender may make, which local copy the take belongs to, and what the merge by source id or by id
 * keeps. Most tests patch a base take with a few fields and compare whole takes, so a field
 * changed by accident fails as well. The same pair is often merged once as the author and once as
 * someone else, because the rules differ for one's own take. A random test checks that repeating a
 * merge changes nothing, and the last one checks the stamps that local edits leave for later
 * merges to compare.
 */
#include "models/take_merge/helper_text.h"
#include "models/take_merge/take_edits.h"
#include "models/take_merge/take_matching.h"
#include "models/take_merge/take_merge.h"
#include "take_patch.h"

#include <gtest/gtest.h>

#include <random>

namespace orvel {
namespace {

using Take = TranslationRecording;
using test::takeWith;

// The patches spell these two words out as text, as in 'labelUpdatedBy':'author', so the values
// here must stay the same as there.
const QString author = u"author"_s;
const QString other = u"other"_s;

TEST(TakeAuthorisation, OnlyTheAuthorsEditsPass) {
    const Take local = takeWith("'label':'ours','checksum':'c1'");
    const TakeSender stranger{other};
    const TakeSender trusted{.signerFingerprint = other, .acceptPerTakeAuthors = true};
    const TakeSender backTranslator{other, BundleType::backTranslation};
    const std::string markers = "'verseMarkers':[{'verseStart':1,'positionMs':0}],";
    const std::string text = "'btUpdatedBy':'helper','btEditCount':1";
    // A sender without a fingerprint and the author may change anything here. A stranger gets
    // through with status and term marks only, and naming the author as editor doesn't help. With
    // acceptPerTakeAuthors that name does count, group by group; for verse texts it is the
    // markers' editor that decides, so a back translation by 'helper' passes under markers
    // credited to 'author'. A back translation bundle may bring markers and texts, but no label or
    // audio.
    const struct {
        TakeSender sender;
        std::string edit;
        bool passes;
    } cases[] = {
        {{}, "'label':'x'", true},
        {{author}, "'label':'x','checksum':'c2'", true},
        {stranger, "'label':'x','labelUpdatedBy':'author'", false},
        {stranger, "'labelEditCount':9", false},
        {stranger, "'indexReference':'B','referenceUpdatedAt':@1", false},
        {stranger, markers + text, false},
        {stranger, "'txUpdatedAt':@1", false},
        {stranger, "'checksum':'c2','filePath':'/new','durationMs':1,'sourceExportedAt':@1", false},
        {stranger, "'checksum':null,'filePath':'/new'", false},
        {stranger, "'status':'affirmed','termMarks':[{'termId':'t','positionMs':1}]", true},
        {trusted, "'label':'x','labelUpdatedBy':'author'", true},
        {trusted, "'label':'x','labelUpdatedBy':'other'", false},
        {trusted, markers + text + ",'verseMarkersUpdatedBy':'author'", true},
        {trusted, markers + text + ",'verseMarkersUpdatedBy':'helper'", false},
        {trusted, "'checksum':'c2','sourceExportedBy':'author'", true},
        {trusted, "'checksum':'c2','sourceExportedBy':'other'", false},
        {backTranslator, markers + text, true},
        {backTranslator, "'label':null,'checksum':'c2'", false},
    };
    for (const auto& [sender, edit, passes] : cases) {
        // The edit is laid over the local take, so the two differ in nothing but the edit. Each
        // refused row touches refused groups only, which is why the expected result is the whole
        // local take.
        const Take incoming = takeWith(edit, local);
        EXPECT_EQ(withoutUnauthorizedTakeEdits(local, incoming, sender), passes ? incoming : local)
            << edit;
    }
}

TEST(TakeMerge, DecidesWhoseAudioStays) {
    // The two replaced outcomes both switch to the incoming file. They differ in whether the merge
    // reports the old local file as displaced.
    enum class Audio { kept, replacedAndDeleted, replacedButLeft };
    const std::string local = "'filePath':'/old','checksum':'c1','createdAt':@2,";
    const std::string newAudio = "'filePath':'/new','checksum':'c2',";
    // The local take was created at @2 and exported at @5. On one's own take an export at @6 wins
    // although the audio was created earlier, and one at @4 loses although it was created later.
    // Without an incoming export time the creation time decides. On someone else's take an older
    // creation still replaces the audio, but the old file is left. A missing incoming file, or an
    // equal checksum, keeps the local audio.
    const struct {
        QString me;
        std::string incoming;
        AudioFileFacts files;
        Audio audio;
    } cases[] = {
        {author, "'createdAt':@3", {}, Audio::replacedAndDeleted},
        {author, "'createdAt':@1", {}, Audio::kept},
        {author, "'createdAt':@1,'sourceExportedAt':@6", {}, Audio::replacedAndDeleted},
        {author, "'createdAt':@3,'sourceExportedAt':@4", {}, Audio::kept},
        {author, "'createdAt':@3,'authorFingerprint':'other'", {}, Audio::kept},
        {author, "'createdAt':@3", {.localFileHoldsIncomingAudio = true}, Audio::kept},
        {author, "'createdAt':@3", {.incomingFileExists = false}, Audio::kept},
        {other, "'createdAt':@3", {}, Audio::replacedAndDeleted},
        {other, "'createdAt':@1", {}, Audio::replacedButLeft},
        {other, "'createdAt':@3,'checksum':'c1'", {}, Audio::kept},
        {other, "'createdAt':@3,'sourceExportedAt':@4", {}, Audio::kept},
        {other, "'createdAt':@3", {.incomingFileExists = false}, Audio::kept},
    };
    for (const auto& [me, fields, files, audio] : cases) {
        SCOPED_TRACE(me.toStdString() + ' ' + fields);
        const Take incoming = takeWith(newAudio + fields);
        const auto merge =
            mergeTakeBySourceId(takeWith(local + "'sourceExportedAt':@5"), incoming, me, files);
        const bool replaced = audio != Audio::kept;
        EXPECT_EQ(merge.take.filePath, replaced ? u"/new"_s : u"/old"_s);
        EXPECT_EQ(merge.displacesLocalAudio, audio == Audio::replacedAndDeleted);
        EXPECT_EQ(merge.countsAsUpdate, replaced);
        // No incoming row uses the local @2, so equal times prove that the creation time was taken
        // over. That happens only when one's own audio is replaced; on someone else's take the
        // local time stays.
        EXPECT_EQ(merge.take.createdAt == incoming.createdAt, replaced && me == author);
    }
}

TEST(TakeMerge, ReportsOnlyChangesThatMatterToTheUser) {
    const Take local = takeWith("'checksum':'c'");
    const Take exported = takeWith("'sourceExportedAt':@1", local);
    // On someone else's take a new export time is stored without being counted as an update. On
    // one's own take the same incoming copy changes nothing.
    const auto quiet = mergeTakeBySourceId(local, exported, other);
    EXPECT_EQ(quiet.take, exported);
    EXPECT_FALSE(quiet.countsAsUpdate);
    EXPECT_EQ(mergeTakeBySourceId(local, exported, author).take, local);

    const Take deleted = takeWith("'deletedAt':@1", local);
    // Merging by source id brings a deleted take back, whoever is importing, and counts it as an
    // update. The merge by id below keeps the deletion.
    for (const QString& me : {author, other}) {
        const auto merge = mergeTakeBySourceId(deleted, local, me);
        EXPECT_EQ(merge.take, local);
        EXPECT_TRUE(merge.countsAsUpdate);
    }
    EXPECT_EQ(mergeTakeById(deleted, local, author), deleted);
}

// One copy is ahead on some groups and behind on others, with equal clocks on a third, and each
// group must go its own way: a label won by count, a status kept by count although its change is
// later, markers kept in place on equal times while a new verse joins, a text emptied by the
// winner that stays, a text stamp without an editor that loses.
TEST(TakeMerge, EachGroupGoesItsOwnWay) {
    const Take local = takeWith(
        "'checksum':'c','label':'L','labelEditCount':2,'labelUpdatedAt':@5,'labelUpdatedBy':'"
        "author',"
        "'status':'refined','statusEditCount':4,'statusChangedAt':@1,'statusChangedBy':'author',"
        "'indexReference':'A','verseMarkersEditCount':3,'verseMarkersUpdatedAt':@2,"
        "'verseMarkers':[{'verseStart':1,'positionMs':100,'backTranslation':'ours',"
        "'transcription':'t1'},{'verseStart':2,'positionMs':200}],'verseMarkersUpdatedBy':'author',"
        "'btEditCount':1,'btUpdatedAt':@2,'btUpdatedBy':'author',"
        "'txEditCount':1,'txUpdatedAt':@2,'txUpdatedBy':'author',"
        "'sourceExportedAt':@3,'sourceExportedBy':'author','sourceExportedEditCount':1");
    // Starts from the local take, so each field not named here is equal on both sides. The marker
    // count 3 and time @2 therefore tie, which keeps verse 1 at 100 instead of 900 while verse 3
    // still joins.
    const Take incoming = takeWith(
        "'label':'X','labelEditCount':3,'labelUpdatedAt':@1,'labelUpdatedBy':'helper',"
        "'status':'affirmed','statusEditCount':3,'statusChangedAt':@6,'statusChangedBy':'helper',"
        "'indexReference':'B','verseMarkersUpdatedBy':'helper',"
        "'verseMarkers':[{'verseStart':1,'positionMs':900,'transcription':'t2'},"
        "{'verseStart':3,'positionMs':300,'backTranslation':'new3'}],"
        "'btEditCount':2,'btUpdatedAt':@1,'btUpdatedBy':'helper','txUpdatedAt':@4,'txUpdatedBy':"
        "null,"
        "'sourceExportedBy':'helper'",
        local);
    // The back translation wins by count 2 over 1, but the incoming verse 1 has no text, so 'ours'
    // stays and only 'new3' arrives. Verse 2 is missing from the incoming list and is kept. The
    // status isn't listed because count 3 loses to 4. The trailing comma lets each case add its
    // own credits.
    const std::string merged =
        "'label':'X','labelEditCount':3,'labelUpdatedAt':@1,'labelUpdatedBy':'helper',"
        "'indexReference':'B','verseMarkers':[{'verseStart':1,'positionMs':100,"
        "'backTranslation':'ours','transcription':'t1'},{'verseStart':2,'positionMs':200},"
        "{'verseStart':3,'positionMs':300,'backTranslation':'new3'}],"
        "'btEditCount':2,'btUpdatedAt':@1,'btUpdatedBy':'helper',";
    // One's own take credits the markers back to oneself, and only the author's exports count on
    // it; on someone else's take the helper keeps both credits.
    const struct {
        QString me;
        std::string bySourceId, byId;
    } cases[] = {
        {author, merged + "'verseMarkersUpdatedBy':'author'",
         merged + "'verseMarkersUpdatedBy':'author'"},
        {other, merged + "'verseMarkersUpdatedBy':'helper','sourceExportedBy':'helper'",
         merged + "'verseMarkersUpdatedBy':'helper'"},
    };
    for (const auto& [me, bySourceId, byId] : cases) {
        SCOPED_TRACE(me.toStdString());
        const auto merge = mergeTakeBySourceId(local, incoming, me);
        EXPECT_EQ(merge.take, takeWith(bySourceId, local));
        EXPECT_TRUE(merge.countsAsUpdate);
        EXPECT_EQ(mergeTakeById(local, incoming, me), takeWith(byId, local));
    }
}

// Which changes are written, and which of them the import counts as an update, on one's own take
// and on someone else's.
TEST(TakeMerge, CountsAnUpdateOnlyForWhatTheUserSees) {
    const Take local = takeWith("'checksum':'c','sourceExportedAt':@2,'sourceExportedEditCount':1,"
                                "'verseMarkersUpdatedAt':@2,'verseMarkersUpdatedBy':'author'");
    // Each incoming take is the local one with a single patch, so a row shows the effect of that
    // change alone. The progress flag and the export count are written on either take but count as
    // an update only on one's own. A new marker editor at an equal time is the reverse: written
    // and counted on someone else's take, ignored on one's own. A label stamp counts even though
    // the label is the same.
    const struct {
        QString me;
        std::string incoming;
        bool written, update;
    } cases[] = {
        {other, "'countsTowardProgress':false", true, false},
        {author, "'countsTowardProgress':false", true, true},
        {other, "'sourceExportedEditCount':2", true, false},
        {author, "'sourceExportedEditCount':2", true, true},
        {author, "'sourceExportedAt':@3,'sourceExportedBy':'author'", false, false},
        {other, "'verseMarkersUpdatedBy':'helper'", true, true},
        {author, "'verseMarkersUpdatedBy':'helper'", false, false},
        {author, "'status':'affirmed','statusChangedAt':@3,'statusChangedBy':'helper'", true, true},
        {other, "'labelUpdatedAt':@3,'labelUpdatedBy':'helper'", true, true},
        {other, "'verseMarkersUpdatedAt':@1,'verseMarkersUpdatedBy':'helper'", false, false},
    };
    for (const auto& [me, incoming, written, update] : cases) {
        SCOPED_TRACE(me.toStdString() + ' ' + incoming);
        const auto merge = mergeTakeBySourceId(local, takeWith(incoming, local), me);
        // The two results are checked separately, because a change can be stored without being
        // counted.
        EXPECT_EQ(merge.take != local, written);
        EXPECT_EQ(merge.countsAsUpdate, update);
    }
}

// The helper worked on the old audio, where the markers had more edits than the author's new take
// has yet: the helper's texts and new verse come over, and the author's own verses stay.
TEST(HelperText, KeepsTheOwnTakesVersesWhenTheHelpersMarkersWin) {
    const Take own =
        takeWith("'id':'own','durationMs':9000,'verseMarkersEditCount':1,'verseMarkers':["
                 "{'verseStart':1,'positionMs':1000},{'verseStart':3,'positionMs':5000,"
                 "'backTranslation':'mine'}]");
    const Take helpers = takeWith(
        "'authorFingerprint':'helper','btEditCount':1,'btUpdatedAt':@1,'btUpdatedBy':'helper',"
        "'verseMarkersEditCount':4,'verseMarkersUpdatedBy':'helper','verseMarkers':["
        "{'verseStart':1,'positionMs':300,'backTranslation':'one'},"
        "{'verseStart':2,'positionMs':600,'backTranslation':'two'}]");
    const auto helped = withHelperText(own, helpers, author);
    ASSERT_TRUE(helped);
    // Verse 2 goes halfway between the own verses at 1000 and 5000, to 3000; the helper's 600
    // belongs to other audio. Verse 1 takes the text 'one' but keeps its own position, and verse 3
    // stays though the helper has no such verse.
    const QList<TranslationVerseMarker> expected{
        {.verseStart = 1, .positionMs = 1000, .backTranslation = u"one"_s},
        {.verseStart = 2, .positionMs = 3000, .backTranslation = u"two"_s},
        {.verseStart = 3, .positionMs = 5000, .backTranslation = u"mine"_s}};
    EXPECT_EQ(helped->verseMarkers, expected);
    // The helper's higher count is taken over while the credit for the markers remains with the
    // author.
    EXPECT_EQ(helped->verseMarkersEditCount, 4);
    EXPECT_EQ(helped->verseMarkersUpdatedBy, author);
    // With nothing left to bring over the result is empty, so a caller can tell that the take
    // needs no change.
    EXPECT_EQ(withHelperText(*helped, helpers, author), std::nullopt);
}

// What the stored row says of its audio must hold for the file that it keeps.
TEST(TakeMerge, AnIdMergeDescribesTheAudioOfTheFileItKeeps) {
    const std::string known =
        "'filePath':'/lost','checksum':'c1','fileSizeBytes':10,'durationMs':7";
    const std::string unknown =
        "'filePath':'/lost','checksum':null,'fileSizeBytes':0,'durationMs':0";
    const std::string figuresKnown =
        "'filePath':'/new','checksum':'c2','fileSizeBytes':20,'durationMs':9";
    const std::string figuresUnknown =
        "'filePath':'/new','checksum':null,'fileSizeBytes':0,'durationMs':0";
    // The flag chooses the path, and checksum and size must come from that same side, even when
    // they are unknown there. The length alone falls back on the other side when the kept one has
    // 0: 7 in the third case and 9 in the last.
    const struct {
        std::string local;
        std::string incoming;
        bool useIncomingFile;
        QString path;
        QString checksum;
        qint64 size;
        qint64 length;
    } cases[] = {
        {known, figuresKnown, true, u"/new"_s, u"c2"_s, 20, 9},
        {unknown, figuresKnown, true, u"/new"_s, u"c2"_s, 20, 9},
        // Nothing is known of the kept file but its place: what was known of the lost one is not
        // taken for it, except a length, which is shown and no merge trusts.
        {known, figuresUnknown, true, u"/new"_s, QString(), 0, 7},
        {known, figuresKnown, false, u"/lost"_s, u"c1"_s, 10, 7},
        {unknown, figuresKnown, false, u"/lost"_s, QString(), 0, 9},
    };
    for (const auto& [local, incoming, useIncomingFile, path, checksum, size, length] : cases) {
        SCOPED_TRACE(local + " | " + incoming + (useIncomingFile ? " | incoming file" : ""));
        const Take merged =
            mergeTakeById(takeWith(local), takeWith(incoming), author, useIncomingFile);
        EXPECT_EQ(merged.filePath, path);
        EXPECT_EQ(merged.checksum, checksum);
        EXPECT_EQ(merged.fileSizeBytes, size);
        EXPECT_EQ(merged.durationMs, length);
    }
}

// Draws each field from two to four values, so that equal texts, equal counts and equal times come
// up often; wide ranges would hardly ever reach the tie rules. The draws share one generator, so
// adding or moving one changes all the takes that follow.
Take randomTake(std::mt19937& random) {
    // Returns a copy, as the array behind the list lives only until the end of the calling
    // expression.
    const auto pick = [&random]<typename T>(std::initializer_list<T> choices) {
        return choices.begin()[random() % choices.size()];
    };
    // One of three times, an hour apart, which makes earlier, equal and later all likely.
    const auto time = [&] { return test::recordTime() + std::chrono::hours(random() % 3); };
    const auto word = [&] { return pick({QString(), u"a"_s, u"b"_s}); };
    Take take = test::makeTake();
    take.authorFingerprint = pick({author, other});
    take.createdAt = time();
    take.checksum = word();
    // The path follows from the checksum, so two takes with the same checksum also name the same
    // file and never contradict each other.
    take.filePath = u"/audio/"_s + take.checksum;
    take.label = pick({std::optional<QString>(), {u"a"_s}, {u"b"_s}});
    take.indexReference = word();
    take.status = pick({RecordingStatus::draft, RecordingStatus::refined});
    take.stage = pick({std::optional<int>(), {1}, {2}});
    take.verseMarkers = test::makeMarkers(pick({0, 1, 3}), pick({1, 2}), pick({100, 200}));
    for (TranslationVerseMarker& marker : take.verseMarkers) {
        marker.backTranslation = word();
        marker.transcription = word();
    }
    take.termMarks = {{pick({u"a"_s, u"b"_s}), pick({1, 2})}};
    take.termMarksEditCount = pick({absentEditCount, 0, 1});
    // The stamp parts are drawn independently, so a group may have a time without an editor or a
    // count without a time. The merge has to settle those mixtures too.
    for (const StampFields group : {statusStamp, backTranslationStamp, transcriptionStamp,
                                    labelStamp, referenceStamp, markerStamp, exportStamp}) {
        group.set(take, {pick({std::optional<Timestamp>(), {time()}}),
                         pick({QString(), author, other}), pick({absentEditCount, 0, 1, 2})});
    }
    return take;
}

TEST(TakeMerge, MergingTheSameTakeAgainChangesNothing) {
    // The fixed seed repeats the same pairs on each run, and the round number printed on failure
    // finds the pair again.
    std::mt19937 random(1);
    for (int round = 0; round < 4000; ++round) {
        const Take local = randomTake(random);
        const Take incoming = randomTake(random);

        const Take byId = mergeTakeById(local, incoming, author);
        // The second merge meets its own result as the local take. A rule that let an equal stamp
        // win in one direction only, or took a value without its stamp, could show up here as a
        // take that keeps changing with each import.
        ASSERT_EQ(mergeTakeById(byId, incoming, author), byId) << round;

        const Take bySource = mergeTakeBySourceId(local, incoming, author).take;
        const auto again = mergeTakeBySourceId(bySource, incoming, author);
        ASSERT_EQ(again.take, bySource) << round;
        // Importing the same bundle twice must also report no update the second time, even if the
        // first import made one.
        ASSERT_FALSE(again.countsAsUpdate) << round;
    }
}

TEST(TakeMatching, FindsTheCopyAnIncomingTakeBelongsTo) {
    const Take own = takeWith("'id':'own','createdAt':@1,'checksum':'c'");
    const Take older = takeWith("'id':'older','createdAt':@2,'authorFingerprint':'x'");
    const Take newer = takeWith("'id':'newer','createdAt':@3,'authorFingerprint':'y'");
    const std::array all{&newer, &older, &own};
    // An equal id goes before an equal author, and an author's own copy before the rest. For an
    // unknown author the earlier foreign copy, @2, is chosen though the one from @3 is listed
    // first. One's own take is found for a stranger's only through the checksum, and no longer
    // when the purpose is 'source'.
    const std::pair<const char*, const Take*> cases[] = {
        {"'id':'newer','authorFingerprint':'x'", &newer},
        {"'authorFingerprint':'y'", &newer},
        {"'authorFingerprint':'z'", &older},
        {"'authorFingerprint':'z','checksum':'c'", &own},
        {"'authorFingerprint':'z','checksum':'c','purpose':'source'", &older},
        {"'authorFingerprint':'author'", &own},
    };
    for (const auto& [incoming, match] : cases) {
        EXPECT_EQ(bestSourceIdMatch(all, takeWith(incoming), author), match) << incoming;
    }
    // With only one's own take to choose from and no equal checksum there is no match. The results
    // are compared as pointers, so a match must be one of the pointers passed in, not a copy.
    EXPECT_EQ(bestSourceIdMatch(std::array{&own}, takeWith("'authorFingerprint':'z'"), author),
              nullptr);
}

TEST(TakeEdits, StampWhatChanged) {
    const Take take = takeWith("'verseMarkers':[{'verseStart':1,'positionMs':0}]");
    // The editor's time is the one written as @3 in the expected patches below.
    const Editor editor{u"me"_s, test::at("2025-03-01T03:00:00Z")};
    // The markers are copied from the result before comparing, so these checks cover the stamps
    // and the other fields but not the marker lists.
    const auto expect = [&take](const Take& edited, const char* changes) {
        Take expected = takeWith(changes, take);
        expected.verseMarkers = edited.verseMarkers;
        EXPECT_EQ(edited, expected) << changes;
    };
    const TranslationVerseMarker moved{.verseStart = 1, .positionMs = 5};
    const TranslationVerseMarker written{.verseStart = 1, .backTranslation = u"text"_s};

    // Only the text differs from the stored marker, and withMarkers stamps a change of timing, not
    // of text. The move to position 5 in the next check is stamped and counted.
    expect(withMarkers(take, {written}, editor), "");
    expect(withMarkers(take, {moved}, editor),
           "'verseMarkersUpdatedAt':@3,'verseMarkersUpdatedBy':'me','verseMarkersEditCount':1");
    // Both texts are flagged as edited, but only the back translation raises a count here; the
    // transcription gets a time and an editor.
    expect(withVerseText(take, {{written}, true, true}, editor),
           "'btUpdatedAt':@3,'btUpdatedBy':'me','btEditCount':1,'verseMarkersUpdatedBy':'me',"
           "'txUpdatedAt':@3,'txUpdatedBy':'me'");
    // A name of nothing but a space leaves time and editor unset, yet the edit is still counted,
    // so a later merge can see it by the count.
    expect(withVerseText(take, {.markers = {written}, .backTranslationEdited = true, .by = u" "_s},
                         editor),
           "'btEditCount':1");
    // Saving the same label again renews time and editor but leaves the count alone, so it can't
    // win over a copy with more real edits.
    expect(withLabel(take, take.label, editor), "'labelUpdatedAt':@3,'labelUpdatedBy':'me'");
}

} // namespace
} // namespace orvel
