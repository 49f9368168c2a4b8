/*
 * Checks the rules by which two copies of a take are merged group by group: label, reference,
 * status, verse markers with their texts, and the age of the audio. The field tests are tables run
 * through expectMerges, which merges an incoming take into a copy of the local one and compares
 * the whole take, so a change to an unnamed field fails too. In keep mode the edit count is
 * compared first and the time settles equal counts. The marker tests then check placing, identity
 * and running time on lists of markers.
 */
#include "models/take_merge/field_merge.h"
#include "models/take_merge/verse_marker_merge.h"
#include "support/growth.h"
#include "take_patch.h"

#include <gtest/gtest.h>

#include <limits>

namespace orvel {
namespace {

using Take = TranslationRecording;
using test::takeWith;

// The incoming take is built from these fields alone, not on top of the local take, so a field
// left out is absent there. The changes are laid over the local take, and an empty string means
// that the merge must leave it as it was.
struct Case {
    const char* incoming;
    /// What the merge changes in the local take.
    const char* changes;
};

void expectMerges(const std::function<void(Take&, const Take&)>& merge, const char* localFields,
                  std::initializer_list<Case> cases) {
    const Take local = takeWith(localFields);
    for (const auto& [incoming, changes] : cases) {
        // Each case starts from a fresh copy, so no row depends on the rows before it.
        Take merged = local;
        merge(merged, takeWith(incoming));
        EXPECT_EQ(merged, takeWith(changes, local)) << incoming;
    }
}

// Binds the mode so that a merge with three arguments fits the two that expectMerges passes. The
// captures are copies, since the returned function outlives this call.
auto inMode(void (*merge)(Take&, const Take&, MergeMode), MergeMode mode) {
    return [=](Take& take, const Take& incoming) { merge(take, incoming, mode); };
}

TEST(FieldMerge, Label) {
    // Count 5 beats 3 although its time is earlier, and count 4 clears the label because the
    // incoming take has none. With equal counts a different label needs a later time: none, or the
    // same @2, loses. A null count is no lower count, so there the time decides and the local
    // count of 3 stays. Parts of the stamp that the winner lacks keep their local value.
    expectMerges(
        mergeLabel, "'label':'ours','labelUpdatedAt':@2,'labelUpdatedBy':'a','labelEditCount':3",
        {
            {"'label':'x','labelUpdatedAt':@1,'labelEditCount':5",
             "'label':'x','labelUpdatedAt':@1,'labelEditCount':5"},
            {"'labelUpdatedBy':'b','labelEditCount':4",
             "'label':null,'labelUpdatedBy':'b','labelEditCount':4"},
            {"'label':'x','labelUpdatedAt':@3,'labelUpdatedBy':'b','labelEditCount':2", ""},
            {"'label':'ours','labelUpdatedAt':@3,'labelUpdatedBy':'b','labelEditCount':3",
             "'labelUpdatedBy':'b'"},
            {"'labelUpdatedAt':@3,'labelEditCount':3", ""},
            {"'label':'x','labelUpdatedBy':'b','labelEditCount':3", ""},
            {"'label':'x','labelUpdatedAt':@2,'labelUpdatedBy':'b','labelEditCount':3", ""},
            {"'label':'x','labelUpdatedAt':@3,'labelEditCount':null",
             "'label':'x','labelUpdatedAt':@3"},
        });
}

TEST(FieldMerge, Reference) {
    // Without a local time an unstamped reference replaces the local one, but a null reference
    // never clears it, even when its edit count is taken over.
    expectMerges(mergeReference, "'indexReference':'A'",
                 {
                     {"'indexReference':'B'", "'indexReference':'B'"},
                     {"'indexReference':null,'referenceEditCount':1", "'referenceEditCount':1"},
                     {"'indexReference':'A','referenceUpdatedAt':@1,'referenceUpdatedBy':'b'",
                      "'referenceUpdatedBy':'b'"},
                 });
    // Once the local reference has a time, only a later one wins; a missing or equal time loses.
    expectMerges(mergeReference, "'indexReference':'A','referenceUpdatedAt':@2",
                 {
                     {"'indexReference':'B'", ""},
                     {"'indexReference':'B','referenceUpdatedAt':@2", ""},
                     {"'indexReference':'B','referenceUpdatedAt':@3",
                      "'indexReference':'B','referenceUpdatedAt':@3"},
                 });
}

TEST(FieldMerge, Status) {
    const char* local =
        "'status':'refined','statusChangedAt':@2,'statusChangedBy':'a','statusEditCount':2";
    // With equal counts a later status needs an editor as well: the same @3 wins with 'b' and
    // loses without. For an unchanged status the stage alone is taken on an equal time, but not
    // from an earlier one.
    expectMerges(
        inMode(mergeStatus, MergeMode::keep), local,
        {
            {"'stage':4,'statusEditCount':3",
             "'status':null,'stage':4,'statusChangedBy':null,'statusEditCount':3"},
            {"'status':'affirmed','statusChangedAt':@3,'statusChangedBy':'b','statusEditCount':1",
             ""},
            {"'status':'affirmed','statusChangedAt':@3,'statusChangedBy':'b','statusEditCount':2",
             "'status':'affirmed','statusChangedAt':@3,'statusChangedBy':'b'"},
            {"'status':'affirmed','statusChangedAt':@3,'statusEditCount':2", ""},
            {"'status':'refined','stage':2,'statusChangedAt':@2,'statusChangedBy':'a',"
             "'statusEditCount':2",
             "'stage':2"},
            {"'status':'refined','stage':2,'statusChangedAt':@1,'statusChangedBy':'a',"
             "'statusEditCount':2",
             ""},
        });
    // Replace mode takes a status of equal count without an editor, and then clears the local time
    // and editor, so that the new status isn't credited to the old one. A lower count still loses.
    expectMerges(inMode(mergeStatus, MergeMode::replace), local,
                 {
                     {"'status':'affirmed','statusChangedAt':@3,'statusEditCount':2",
                      "'status':'affirmed','statusChangedAt':null,'statusChangedBy':null"},
                     {"'status':'refined','stage':3,'statusEditCount':null", "'stage':3"},
                     {"'status':'affirmed','statusEditCount':1", ""},
                 });
}

TEST(FieldMerge, MarkersAndTextsAreDecidedApart) {
    const char* local =
        "'verseMarkers':[{'verseStart':1,'positionMs':10,'backTranslation':'ours'}],"
        "'verseMarkersEditCount':2,'verseMarkersUpdatedAt':@2,'btUpdatedAt':@2";
    const std::string theirs =
        "'verseMarkers':[{'verseStart':2,'positionMs':50},"
        "{'verseStart':1,'positionMs':20,'backTranslation':'theirs','transcription':'new'}],";
    // Builds the expected list. The transcription is 'new' in every case, because the local marker
    // has none and an empty text is filled whichever side wins. Verse 1 comes first although the
    // incoming list starts with verse 2.
    const auto markers = [](int position, const std::string& text, bool withSecond) {
        return "'verseMarkers':[{'verseStart':1,'positionMs':" + std::to_string(position) +
               ",'backTranslation':'" + text + "','transcription':'new'}" +
               (withSecond ? ",{'verseStart':2,'positionMs':50}]" : "]");
    };
    // Three outcomes vary by themselves: position 10 or 20 follows the marker stamp, the back
    // translation follows its own stamp, and verse 2 joins unless the incoming markers have the
    // lower count in keep mode. In replace mode count 1 wins over 2 and is written as it is, so
    // the count can go down.
    const struct {
        MergeMode mode;
        std::string incoming, changes;
    } cases[] = {
        {MergeMode::keep, "'verseMarkersEditCount':1,'btUpdatedAt':@3", markers(10, "ours", false)},
        {MergeMode::keep, "'verseMarkersEditCount':1,'btUpdatedAt':@3,'btUpdatedBy':'b'",
         markers(10, "theirs", false) + ",'btUpdatedAt':@3,'btUpdatedBy':'b'"},
        {MergeMode::keep,
         "'verseMarkersEditCount':2,'verseMarkersUpdatedAt':@2,'verseMarkersUpdatedBy':'b'",
         markers(10, "ours", true) + ",'verseMarkersUpdatedBy':'b'"},
        {MergeMode::keep, "'verseMarkersEditCount':2,'verseMarkersUpdatedAt':@3",
         markers(20, "ours", true) + ",'verseMarkersUpdatedAt':@3"},
        {MergeMode::keep, "'verseMarkersEditCount':3,'btEditCount':1",
         markers(20, "theirs", true) + ",'verseMarkersEditCount':3,'btEditCount':1"},
        {MergeMode::replace, "'verseMarkersEditCount':1",
         markers(20, "ours", true) + ",'verseMarkersEditCount':1"},
    };
    for (const auto& [mode, incoming, changes] : cases) {
        // The joined string is a temporary that lives to the end of this full expression, so the
        // pointer in the case stays valid throughout the call. Storing the case in a variable
        // first would leave it dangling.
        expectMerges(inMode(mergeVerseText, mode), local,
                     {{(theirs + incoming).c_str(), changes.c_str()}});
    }
}

TEST(FieldMerge, AudioIsStaleByCountAndThenByExportTime) {
    const Take local = takeWith("'sourceExportedAt':@2,'sourceExportedEditCount':1");
    // A lower count is stale even when exported later. On equal counts only an earlier export is
    // stale, not an equal one, and a take with neither value isn't stale.
    const std::pair<const char*, bool> cases[] = {
        {"'sourceExportedAt':@1,'sourceExportedEditCount':2", false},
        {"'sourceExportedAt':@3,'sourceExportedEditCount':0", true},
        {"'sourceExportedAt':@1,'sourceExportedEditCount':1", true},
        {"'sourceExportedAt':@2,'sourceExportedEditCount':1", false},
        {"'sourceExportedEditCount':null", false},
    };
    for (const auto& [incoming, stale] : cases) {
        EXPECT_EQ(incomingAudioIsStale(local, takeWith(incoming)), stale) << incoming;
    }
}

TEST(VerseMarkerMerge, SpreadsNewVersesBetweenTheKnownOnes) {
    // Positions and lengths come from other installs, and may be as far apart as they can be.
    constexpr qint64 max = std::numeric_limits<qint64>::max();
    constexpr qint64 min = std::numeric_limits<qint64>::min();
    // Unknown verses share the gap evenly: from 8000 to the length 10000 is 2000 in three steps,
    // so 8666 and 9333. In a gap too narrow for that they may share a position but never pass the
    // next known one. Without a length they follow 1 ms apart, stopping at max.
    const struct {
        QList<std::pair<int, qint64>> own;
        int verses;
        qint64 durationMs;
        QList<qint64> positions;
    } cases[] = {
        {{{1, 1000}, {3, 5000}}, 3, 9000, {1000, 3000, 5000}},
        {{{1, 1000}, {5, 1002}}, 5, 9000, {1000, 1001, 1001, 1001, 1002}},
        {{{1, 1000}, {4, 1001}}, 4, 9000, {1000, 1001, 1001, 1001}},
        {{{1, 8000}}, 3, 10000, {8000, 8666, 9333}},
        {{{1, 8000}}, 3, 0, {8000, 8001, 8002}},
        {{{2, 600}}, 2, 9000, {300, 600}},
        {{{1, 0}}, 3, max, {0, max / 3, 6148914691236517204}},
        {{{1, min}, {3, max}}, 3, 0, {min, -1, max}},
        {{{1, max - 1}}, 3, 0, {max - 1, max, max}},
    };
    for (const auto& [known, verses, durationMs, positions] : cases) {
        QList<TranslationVerseMarker> own;
        for (const auto& [verse, position] : known) {
            own.append({.verseStart = verse, .positionMs = position});
        }
        QList<qint64> placed;
        std::ranges::transform(
            withoutForeignMarkerTiming(test::makeMarkers(verses, 1), own, durationMs),
            std::back_inserter(placed), &TranslationVerseMarker::positionMs);
        EXPECT_EQ(placed, positions);
    }
}

// Stored and received markers may give a single verse an end of its own: it is still that verse,
// and its texts and place must not be lost to, or doubled by, a copy that gives it none.
TEST(VerseMarkerMerge, AVerseWithItsOwnEndIsTheSameVerse) {
    const QList<TranslationVerseMarker> local{
        {.verseStart = 16, .verseEnd = 16, .positionMs = 40, .backTranslation = u"ours"_s}};
    const QList<TranslationVerseMarker> incoming{
        {.verseStart = 16, .positionMs = 90, .transcription = u"theirs"_s}};
    const struct {
        MarkerVerdicts verdicts;
        qint64 positionMs;
    } cases[] = {{{.timing = true}, 90}, {{.timing = false}, 40}};
    // Each side wrote a different text, so both must end up in the one marker whatever the
    // verdict; only the position follows the timing verdict.
    for (const auto& [verdicts, positionMs] : cases) {
        const auto merged = mergeVerseMarkers(local, incoming, verdicts);
        ASSERT_EQ(merged.size(), 1) << verdicts.timing;
        EXPECT_EQ(merged[0].backTranslation, u"ours"_s) << verdicts.timing;
        EXPECT_EQ(merged[0].transcription, u"theirs"_s) << verdicts.timing;
        EXPECT_EQ(merged[0].positionMs, positionMs) << verdicts.timing;
    }
    EXPECT_EQ(withoutForeignMarkerTiming(incoming, local, 9000)[0].positionMs, 40);
}

// A received take may carry thousands of markers in any order: merging them must not take the
// square of their number.
TEST(VerseMarkerMerge, ManyMarkersMergeInTimeAlongTheirNumber) {
    const auto merge = [](int count) {
        QList<TranslationVerseMarker> local;
        QList<TranslationVerseMarker> incoming;
        // Multiplying by a prime and taking the remainder scatters the verses without repeating
        // one, as long as the count isn't a multiple of that prime. For 1000 markers the local
        // verses are 0 to 999 and the incoming ones 500 to 1499, which merge into 1500.
        for (int place = 0; place < count; ++place) {
            local.append({.verseStart = (place * 7919) % count, .positionMs = place});
            incoming.append({.verseStart = (place * 104729) % count + count / 2,
                             .positionMs = place,
                             .backTranslation = u"text"_s});
        }
        QList<TranslationVerseMarker> merged;
        // Only the merge is timed; building the lists and checking the sizes stay outside the
        // measurement.
        const qint64 took =
            test::nanosecondsOf([&] { merged = mergeVerseMarkers(local, incoming, {}); });
        EXPECT_EQ(merged.size(), count + count / 2);
        EXPECT_EQ(withoutForeignMarkerTiming(merged, local, 1'000'000).size(), merged.size());
        return took;
    };
    test::expectTimeAlongTheCount("markers merged", merge);
}

} // namespace
} // namespace orvel
