/*
 * Checks the small rules behind playing a reference: how its key is built and read, what its chip
 * shows, how the speed cycles, where a replay starts, which verse a position belongs to, and
 * whether to play a recording or read the text aloud. A key joins a kind's code and a source id
 * with a colon, and reading one must give back what building it put in. The verse functions share
 * a list of start times in milliseconds and the length of the take, and an index of -1 stands for
 * a stretch that is no verse.
 */
#include "models/references/audio_source_preference.h"
#include "models/references/playback_speed.h"
#include "models/references/reference_audio.h"
#include "models/references/verse_window.h"
#include "support/records/builders.h"

#include <gtest/gtest.h>

namespace orvel {
namespace {

using namespace std::chrono_literals;
using Window = std::optional<VerseWindow>;

TEST(ReferenceKeys, KeepTheColonsOfTheId) {
    // Only the first colon separates the kind; later ones, even a double one, belong to the source
    // id. The step index is read from the id's last part.
    const auto step = ReferenceAudio::fromKey(u"fiaStep:en::mrk-1:3"_s);
    ASSERT_TRUE(step);
    EXPECT_TRUE(step->isFiaStep());
    EXPECT_EQ(step->sourceId, u"en::mrk-1:3");
    EXPECT_EQ(step->fiaStepIndex(), 3);
    // A bare kind is accepted here and written back with its colon.
    EXPECT_EQ(ReferenceAudio::fromKey(u"assist"_s)->key(), u"assist:");
    EXPECT_EQ(ReferenceAudio::fromKey(u"otn:en:group"_s)->fiaStepIndex(), 0);
}

TEST(ReferenceKeys, KeepTheStoredCodeOfEveryKind) {
    // The code is not always the enumerator's name: translationNotes is written as qvtn. Changing
    // a code would leave keys already stored unreadable.
    const std::pair<ReferenceKind, QString> cases[] = {
        {ReferenceKind::scripture, u"scripture:bsb"_s},
        {ReferenceKind::fiaStep, u"fiaStep:bsb"_s},
        {ReferenceKind::otn, u"otn:bsb"_s},
        {ReferenceKind::translationNotes, u"qvtn:bsb"_s},
        {ReferenceKind::assist, u"assist:bsb"_s},
        {ReferenceKind::source, u"source:bsb"_s},
        {ReferenceKind::recording, u"recording:bsb"_s},
    };
    for (const auto& [kind, key] : cases) {
        EXPECT_EQ(referenceKey(kind, u"bsb"_s), key);
        const auto read = ReferenceAudio::fromKey(key);
        ASSERT_TRUE(read) << key.toStdString();
        EXPECT_EQ(read->type, kind);
    }
    // An unknown kind gives no reference, and the match is case sensitive.
    EXPECT_FALSE(ReferenceAudio::fromKey(u"lexicon:bsb"_s));
    EXPECT_FALSE(ReferenceAudio::fromKey(u"Scripture:bsb"_s));
}

TEST(ReferenceKeys, TellTheSourceIdOfAKeyOfTheKindAsked) {
    // The code must be followed by a colon. "source:" therefore has an empty id, which differs
    // from having none, while "source" and "sources:take-1" are not keys of this kind.
    const std::tuple<ReferenceKind, QString, std::optional<QString>> cases[] = {
        {ReferenceKind::source, u"source:take-1"_s, u"take-1"_s},
        {ReferenceKind::scripture, u"scripture:bsb:JHN 3:16"_s, u"bsb:JHN 3:16"_s},
        {ReferenceKind::source, u"source:"_s, u""_s},
        {ReferenceKind::source, u"source"_s, std::nullopt},
        {ReferenceKind::source, u"sources:take-1"_s, std::nullopt},
        {ReferenceKind::scripture, u"source:take-1"_s, std::nullopt},
    };
    for (const auto& [kind, key, sourceId] : cases) {
        EXPECT_EQ(sourceIdOfKey(kind, key), sourceId) << key.toStdString();
        EXPECT_EQ(isKeyOf(kind, key), sourceId.has_value()) << key.toStdString();
    }
    const QString card = scripturePassageKey({.translation = u"BSB"_s, .reference = u"JHN 3:16"_s});
    EXPECT_EQ(card, u"scripture:BSB:JHN 3:16") << "the translation code as stored";
    EXPECT_EQ(sourceIdOfKey(ReferenceKind::scripture, card), u"BSB:JHN 3:16");
}

TEST(ReferenceKeys, AStepHasTheRecordingItsPassageListsAndNoneForABlankEntry) {
    // Three steps share two audio entries. The first loses its leading space, the second is blank,
    // and the third step has no entry; both of the latter give no URL.
    const FiaPericope pericope{.id = u"mrk-1"_s,
                               .language = u"en"_s,
                               .audioMp3 = {u" https://example.org/0.mp3"_s, u" "_s},
                               .textSteps = {{}, {}, {}}};
    EXPECT_EQ(fiaStepReference(pericope, 0).audioUrl, u"https://example.org/0.mp3"_s);
    EXPECT_EQ(fiaStepReference(pericope, 1).audioUrl, std::nullopt);
    EXPECT_EQ(fiaStepReference(pericope, 2).audioUrl, std::nullopt);
}

TEST(ReferenceChips, ShowTheShortestTellingLabel) {
    // The same reference is changed step by step, so each expectation builds on the fields set
    // before it. Once the kind is scripture, the badge and the recording label no longer show: the
    // chip is the translation's abbreviation, or the source id when there is none, in capitals.
    ReferenceAudio reference = {
        .type = ReferenceKind::source, .sourceId = u"web"_s, .label = u"Long"_s};
    EXPECT_EQ(reference.chipLabel(), u"Long");
    reference.badgeLabel = u"Elders"_s;
    EXPECT_EQ(reference.chipLabel(), u"Elders");
    reference.recording = TranslationRecording{.label = u"Slow"_s};
    EXPECT_EQ(reference.chipLabel(), u"Elders · Slow");
    reference.type = ReferenceKind::scripture;
    EXPECT_EQ(reference.chipLabel(), u"WEB");
    reference.translationInfo = BibleTranslationInfo{.name = u"World English Bible"_s};
    EXPECT_EQ(reference.chipLabel(), u"WEB");
    reference.translationInfo = BibleTranslationInfo{.abbreviation = u"lsg"_s};
    EXPECT_EQ(reference.chipLabel(), u"LSG");
}

TEST(PlaybackSpeeds, CycleAndAreStoredEvenWhenNotApplied) {
    QStringList labels;
    double rate = 1.1;
    for (int press = 0; press < 6; ++press) {
        // The new rate is stored before applyIf is asked, and the condition reads that stored
        // value. The six presses store 1, 1.25, 1.5, 2, 0.75 and 1, and only 1.5 is left
        // unapplied. Were it not stored, the next press would offer 1.5 again and never reach 2. A
        // rate outside the cycle, such as 1.1, goes to 1.
        persistThenApplyRate(rate, {.persist = [&](double next) { rate = next; },
                                    .apply = [&](double next) { labels << formatSpeed(next); },
                                    .applyIf = [&] { return rate != 1.5; }});
    }
    EXPECT_EQ(labels.join(u' '), u"1x 1.25x 2x 0.75x 1x");
}

TEST(Replay, StartsOverAtTheEnd) {
    // The last 200 ms count as the end, so 9800 of 10,000 starts over and 9799 does not. In a take
    // of 150 ms that would cover every position, so there only the end itself starts over. A
    // length of 0 leaves the position as it is.
    EXPECT_EQ(replaySafeStartPosition(9800ms, 10s), 0ms);
    EXPECT_EQ(replaySafeStartPosition(9799ms, 10s), 9799ms);
    EXPECT_EQ(replaySafeStartPosition(150ms, 150ms), 0ms);
    EXPECT_EQ(replaySafeStartPosition(100ms, 150ms), 100ms);
    EXPECT_EQ(replaySafeStartPosition(100ms, 0ms), 100ms);
    // Lengths that a take from elsewhere may give, beyond what microseconds count.
    constexpr auto endless = std::chrono::milliseconds::max();
    EXPECT_EQ(replaySafeStartPosition(1000ms, endless), 1000ms);
    EXPECT_EQ(replaySafeStartPosition(endless, endless), 0ms);
}

TEST(VerseWindows, PreviousHereAndNext) {
    const QList<qint64> offsets = {1000, 4000, 6000};
    const Window leadIn = VerseWindow{-1, 0, 1000};
    const Window first = VerseWindow{0, 1000, 4000};
    const Window second = VerseWindow{1, 4000, 6000};
    const Window third = VerseWindow{2, 6000, 8000};
    // A row gives the position, then the previous, current and next windows. Up to 500 ms into a
    // verse, previous goes to the one before; later it restarts the current one, hence 4500
    // against 4501. A position in the lead-in counts as the first verse, and at 999, just short of
    // that verse, next already goes on to the second.
    const std::tuple<int, Window, Window, Window> cases[] = {
        {500, leadIn, first, first},    {999, leadIn, first, second}, {3999, first, first, second},
        {4000, first, second, third},   {4500, first, second, third}, {4501, second, second, third},
        {9000, third, third, Window()},
    };
    for (const auto& [position, previous, here, next] : cases) {
        SCOPED_TRACE(position);
        EXPECT_EQ(adjacentVerseWindowAtOffsets(offsets, position, 8000, -1), previous);
        EXPECT_EQ(verseWindowAtOffsets(offsets, position, 8000), here);
        EXPECT_EQ(adjacentVerseWindowAtOffsets(offsets, position, 8000, 1), next);
    }
    // With nothing before the first verse, previous gives that verse itself.
    EXPECT_EQ(adjacentVerseWindowAtOffsets({0}, 0, 50, -1), (VerseWindow{0, 0, 50}));
    // Verses marked at one moment are one stretch, which "previous" and "next" go past.
    const QList<qint64> oneMoment = {0, 4000, 4000, 6000};
    // Of the verses at 4000, only index 2 has a length, as the one before it ends where it starts.
    EXPECT_EQ(adjacentVerseWindowAtOffsets(oneMoment, 0, 8000, 1), (VerseWindow{2, 4000, 6000}));
    EXPECT_EQ(adjacentVerseWindowAtOffsets(oneMoment, 4000, 8000, -1), (VerseWindow{0, 0, 4000}));
    EXPECT_EQ(adjacentVerseWindowAtOffsets({1000, 1000, 4000}, 1000, 8000, -1),
              (VerseWindow{-1, 0, 1000}));
    EXPECT_FALSE(adjacentVerseWindowAtOffsets({}, 0, 8000, 1));
    // A verse marked at the very end has no stretch, and a playhead that stands there after the
    // take has played is still in the verse before it.
    const QList<qint64> endMarked = {0, 4000, 8000};
    // The playhead is 4000 ms into verse 1, so previous returns to that verse's own start.
    EXPECT_EQ(adjacentVerseWindowAtOffsets(endMarked, 8000, 8000, -1),
              (VerseWindow{1, 4000, 8000}));
    EXPECT_FALSE(adjacentVerseWindowAtOffsets(endMarked, 8000, 8000, 1));
    // The third verse starts at 6000, past a length of 5000, and so has no window.
    EXPECT_FALSE(verseWindowForIndex(offsets, 2, 5000));
    // The highlight stays on the last millisecond of its verse, as 4000 already belongs to the
    // next. With an index that names no verse, only the length limits it.
    EXPECT_EQ(clampHighlightMsToVerse(offsets, 4000, 8000, 0), 3999);
    EXPECT_EQ(clampHighlightMsToVerse(offsets, 9000, 8000, 7), 8000);
}

TEST(VerseWindows, AFreeRangeLastsAtLeastATenthOfASecond) {
    // The ends may come in either order and are held to the length before they are measured: 9950
    // to 12,000 shrinks to 50 ms and is refused.
    EXPECT_EQ(audioRangeWindow(5100, 5000, 10000), (VerseWindow{-1, 5000, 5100}));
    EXPECT_FALSE(audioRangeWindow(5000, 5099, 10000));
    EXPECT_FALSE(audioRangeWindow(9950, 12000, 10000));
}

TEST(AudioSource, TextIsReadAloudWhenTheRecordingIsOutOfReach) {
    using enum AudioSourcePreference;
    const QString url = u"https://example.org/a.mp3"_s;
    // No recording, or a preference for the voice, means reading aloud. A local or cached file
    // plays even offline, while a remote one needs a connection. On a metered connection the voice
    // replaces the download only if one is available and the recording is not preferred.
    const std::pair<AudioSourceConditions, bool> cases[] = {
        {{}, true},
        {{.audioUrl = u"/a.mp3"_s, .preference = alwaysTts}, true},
        {{.audioUrl = u"/a.mp3"_s, .online = false}, false},
        {{.audioUrl = url, .cached = true, .online = false}, false},
        {{.audioUrl = url, .online = false}, true},
        {{.audioUrl = url, .voiceAvailable = true}, false},
        {{.audioUrl = url, .unmetered = false, .voiceAvailable = true}, true},
        {{.audioUrl = url, .unmetered = false}, false},
        {{.audioUrl = url,
          .preference = prefersRecorded,
          .unmetered = false,
          .voiceAvailable = true},
         false},
    };
    for (int row = 0; const auto& [conditions, readAloud] : cases) {
        EXPECT_EQ(audioShouldUseTts(conditions), readAloud) << "row " << row;
        ++row;
    }
}

} // namespace
} // namespace orvel
