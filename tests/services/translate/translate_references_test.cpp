/*
 * Checks how reference audios are built from takes, sources, guide steps and scripture, and how
 * they are then merged, filtered and given their height. A ReferenceAudio is known by its key(),
 * made of its kind and source id, and references with the same key count as one. Many checks
 * therefore compare lists of keys first and look at labels and audio addresses afterwards. The
 * helpers at the top fill in minimal records, so that a case states only what matters to it.
 */
#include "services/translate/translate_references.h"

#include "l10n/app_localizations.h"
#include "utils/literals.h"

#include <gtest/gtest.h>

namespace orvel {
namespace {

ReferenceAudio reference(ReferenceKind type, QString id, QString label = {}) {
    ReferenceAudio made;
    made.type = type;
    made.sourceId = std::move(id);
    made.label = std::move(label);
    return made;
}

// Makes a take whose other values follow from its id or are fixed: "a" gets the file /takes/a.m4a,
// and the 65 seconds are the "1:05" in the expected labels.
TranslationRecording take(QString id, std::optional<QString> label = std::nullopt,
                          RecordingPurpose purpose = RecordingPurpose::translation) {
    TranslationRecording made;
    made.id = std::move(id);
    made.label = std::move(label);
    made.durationMs = 65'000;
    // Reads made.id because the parameter has already been moved from.
    made.filePath = u"/takes/"_s + made.id + u".m4a"_s;
    made.purpose = purpose;
    return made;
}

QStringList keys(const QList<ReferenceAudio>& references) {
    QStringList made;
    for (const ReferenceAudio& one : references) {
        made.append(one.key());
    }
    return made;
}

TEST(TranslateReferences, LeavesTheRecorderItsRoom) {
    // The columns are whether there is a selector, the available height and the expected cap. At a
    // height of 300 the selector costs 48, giving 155 instead of 203. A height of 500 meets the
    // upper limit of 240, and 100 leaves no room, which gives 0. An absent, infinite or NaN height
    // sets no bound of its own, so the cap is 240.
    const std::tuple<bool, std::optional<double>, int> cases[] = {
        {true, 500, 240},          {true, 300, 155},    {true, 100, 0},        {false, 300, 203},
        {true, std::nullopt, 240}, {true, qInf(), 240}, {false, qQNaN(), 240},
    };
    for (const auto& [selector, available, cap] : cases) {
        EXPECT_EQ(referenceHeightCapForStack(selector, available), cap)
            << selector << " " << available.value_or(-1);
    }
}

TEST(TranslateReferences, OffersPinnedReferencesOnceThenEveryTake) {
    ReferenceAudio registered = reference(ReferenceKind::scripture, u"bsb"_s, u"Registered"_s);
    ReferenceAudio composed = reference(ReferenceKind::scripture, u"bsb"_s, u"Composed"_s);
    const QList<ReferenceAudio> offered = {
        reference(ReferenceKind::recording, u"t1"_s),
        registered,
        reference(ReferenceKind::otn, u"eng:1"_s),
        reference(ReferenceKind::assist, u"a"_s),
        composed,
    };
    // Both scripture references have the key scripture:bsb. The later one wins but takes the place
    // of the earlier, so "Composed" stands second and not last.
    const QList<ReferenceAudio> deduped = dedupeReferenceAudios(offered);
    ASSERT_EQ(keys(deduped),
              (QStringList{u"recording:t1"_s, u"scripture:bsb"_s, u"otn:eng:1"_s, u"assist:a"_s}));
    EXPECT_EQ(deduped[1].label, u"Composed"_s);

    // The predicate refuses only otn. The recording moves behind the pinned references although it
    // was offered first.
    const auto pinned = [](const ReferenceAudio& one) { return one.type != ReferenceKind::otn; };
    EXPECT_EQ(keys(filterReferenceAudiosForTranslate(deduped, pinned)),
              (QStringList{u"scripture:bsb"_s, u"assist:a"_s, u"recording:t1"_s}));
    // Takes do not depend on the predicate: with nothing pinned, the recording still remains.
    const auto none = [](const ReferenceAudio&) { return false; };
    EXPECT_EQ(keys(filterReferenceAudiosForTranslate(deduped, none)),
              QStringList{u"recording:t1"_s});
}

// Each take has the number that the list of takes beside the references shows for it.
TEST(TranslateReferences, NamesTheOtherTakesAsTheirListDoesAndLeavesOutTheOneBeingEdited) {
    const AppLocalizations l10n;
    const TakeList takes = {take(u"a"_s), take(u"b"_s, u"Slow"_s), take(u"c"_s),
                            take(u"d"_s, {}, RecordingPurpose::source), take(u"e"_s),
                            // A name of nothing that shows, as from another install, is none.
                            take(u"f"_s, u"\u200B\u0007"_s),
                            // A name that overrides the direction, and never ends it.
                            take(u"g"_s, u"Late\u202E"_s)};
    // The edited take c is left out but keeps its number 3, while d, a source, is left out and
    // uses up none. That makes e Recording 4 and f Recording 5.
    const QList<ReferenceAudio> references = recordingReferenceAudios(takes, u"c"_s, l10n);
    QStringList labels;
    for (const ReferenceAudio& one : references) {
        labels.append(one.label);
    }
    EXPECT_EQ(labels,
              (QStringList{u"Recording 1 (1:05)"_s, u"Slow (1:05)"_s, u"Recording 4 (1:05)"_s,
                           u"Recording 5 (1:05)"_s, u"Late (1:05)"_s}));
    EXPECT_EQ(references.first().audioUrl, u"/takes/a.m4a"_s);
    EXPECT_TRUE(references.first().recording.has_value());
}

TEST(TranslateReferences, NamesASourceByWhatIsKnownOfIt) {
    const TranslationRecording labelled = take(u"s"_s, u"Elder Musa"_s);
    // The label joins the project name, the take's name and the passage. The badge shows the first
    // of these and the subtitle the other two.
    const ReferenceAudio full =
        sourceReferenceAudio(labelled, {u"Hausa Mark"_s, u"Mark 1:1–8"_s, u"Resources"_s});
    EXPECT_EQ(full.label, u"Hausa Mark · Elder Musa · Mark 1:1–8"_s);
    EXPECT_EQ(full.badgeLabel, u"Hausa Mark"_s);
    EXPECT_EQ(full.subtitle, u"Elder Musa · Mark 1:1–8"_s);
    EXPECT_EQ(full.key(), u"source:s"_s);

    // With no project, name or passage, the third text stands in for the label and the badge. It
    // is not used while a project name is known.
    const ReferenceAudio bare = sourceReferenceAudio(take(u"s"_s), {{}, {}, u"Resources"_s});
    EXPECT_EQ(bare.label, u"Resources"_s);
    EXPECT_EQ(bare.badgeLabel, u"Resources"_s);
    EXPECT_EQ(bare.subtitle, u""_s);

    // A blank name is dropped together with its separator, so no stray dot is left in the label or
    // the subtitle.
    const ReferenceAudio blank =
        sourceReferenceAudio(take(u"s"_s, u"  "_s), {u"Hausa Mark"_s, {}, u"Resources"_s});
    EXPECT_EQ(blank.label, u"Hausa Mark"_s);
    EXPECT_EQ(blank.subtitle, u""_s);

    // A name that overrides the direction, and never ends it, turns nothing beside it around.
    const ReferenceAudio overriding = sourceReferenceAudio(
        take(u"s"_s, u"\u202EElder"_s), {u"Hausa Mark"_s, u"Mark 1:1–8"_s, u"Resources"_s});
    EXPECT_EQ(overriding.label, u"Hausa Mark · Elder · Mark 1:1–8"_s);
    EXPECT_EQ(overriding.subtitle, u"Elder · Mark 1:1–8"_s);
    // So does the name of the project that it came from, which also names its chip.
    const ReferenceAudio fromProject =
        sourceReferenceAudio(labelled, {u"Hausa Mark\u202E"_s, u"Mark 1:1–8"_s, u"Resources"_s});
    EXPECT_EQ(fromProject.label, u"Hausa Mark · Elder Musa · Mark 1:1–8"_s);
    EXPECT_EQ(fromProject.chipLabel(), u"Hausa Mark · Elder Musa"_s);
    // Either name may run to megabytes in a bundle: the card and the chip show their start.
    const ReferenceAudio huge =
        sourceReferenceAudio(take(u"s"_s, u"Elder "_s.repeated(200'000)),
                             {u"Hausa "_s.repeated(200'000), u"Mark 1:1–8"_s, u"Resources"_s});
    // Each name has 1,200,000 characters, six repeated 200,000 times. Both are cut to their start,
    // and the passage after them must survive whole, so cutting the finished label at its end
    // would not do.
    EXPECT_LT(huge.label.size(), 400);
    EXPECT_TRUE(huge.label.startsWith(u"Hausa Hausa"_s));
    EXPECT_TRUE(huge.subtitle.startsWith(u"Elder Elder"_s));
    EXPECT_TRUE(huge.label.endsWith(u" · Mark 1:1–8"_s));
}

TEST(TranslateReferences, OffersEveryStepAndReadsAloudThoseWithoutRecordings) {
    FiaPericope guide;
    guide.id = u"mrk-1"_s;
    guide.language = u"eng"_s;
    guide.title = u"John the Baptist"_s;
    guide.textSteps = {{u"Hear"_s, {}}, {u"Picture"_s, {}}, {u"Look"_s, {}}};
    // Recordings belong to steps by position, and there is one fewer than there are steps: step 1
    // gets 2.mp3 and step 2 gets no address.
    guide.audioMp3 = {u"https://media.example/1.mp3"_s, u"https://media.example/2.mp3"_s};
    const QList<ReferenceAudio> steps = buildFiaReferenceAudios({guide});
    // The key holds the language, the guide's id and the step's index counted from 0, which keeps
    // the steps of one guide apart.
    ASSERT_EQ(keys(steps), (QStringList{u"fiaStep:eng:mrk-1:0"_s, u"fiaStep:eng:mrk-1:1"_s,
                                        u"fiaStep:eng:mrk-1:2"_s}));
    EXPECT_EQ(steps[1].label, u"John the Baptist — Picture"_s);
    EXPECT_EQ(steps[1].audioUrl, u"https://media.example/2.mp3"_s);
    EXPECT_EQ(steps[2].audioUrl, std::nullopt);
}

TEST(TranslateReferences, ScriptureIsKnownByItsTranslation) {
    ScripturePassage passage;
    passage.translation = u"BSB"_s;
    passage.audioSegments = {{u"/a/mrk_001.mp3"_s, 0, 4}};
    const ReferenceAudio named = buildScriptureReferenceAudio(
        passage, BibleTranslationInfo{
                     .id = u"BSB"_s, .name = u"Berean Standard Bible"_s, .language = u"eng"_s});
    // The key uses the translation's id in lower case, so "BSB" becomes "bsb".
    EXPECT_EQ(named.key(), u"scripture:bsb"_s);
    EXPECT_EQ(named.label, u"Berean Standard Bible"_s);
    EXPECT_EQ(named.audioUrl, u"/a/mrk_001.mp3"_s);
    EXPECT_EQ(named.contentLanguage, u"eng"_s);
    // With no segments there is no address to play, and with no translation info the label falls
    // back to the passage's own "BSB".
    passage.audioSegments.clear();
    const ReferenceAudio bare = buildScriptureReferenceAudio(passage, std::nullopt);
    EXPECT_EQ(bare.label, u"BSB"_s);
    EXPECT_EQ(bare.audioUrl, std::nullopt);
}

} // namespace
} // namespace orvel
