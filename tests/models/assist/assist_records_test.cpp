/*
 * Checks how the assistant's records are cleaned, read from JSON, written back and turned into
 * text for a prompt. Most cases read a small JSON text or fill a record by hand, then compare the
 * whole result, so a default or left-out key counts as much as a value that is present. Reading
 * follows two policies: some odd values fall back to a default, others raise JsonError, and the
 * tests fix which is which. The prompt tests go from verse markers to labelled text and then to a
 * composed prompt with a length limit.
 */
#include "models/assist/compliance_report.h"
#include "models/assist/helper_chat_request.h"
#include "models/assist/passage_explanation.h"
#include "models/assist/recording_prompt.h"
#include "support/records/builders.h"

#include <gtest/gtest.h>

namespace orvel {
namespace {

using test::json;

TEST(TranslationBriefs, TheFingerprintFollowsCleanedContentAndScoreOnly) {
    // Blank entries are cleaned away before hashing, so this brief counts as one with no content.
    // The digest is spelled out because the next check calls the same hash on both sides and would
    // not notice a change of the hash itself.
    TranslationBrief brief = {.stakeholders = {u" "_s}, .targetAudience = u"\n"_s};
    EXPECT_EQ(brief.contentFingerprint(), u"9303d746b4331d08b9b4e78a7664b4c237051d1f");

    brief = {.stakeholders = {u" Élders/\"a\"\tb "_s},
             .styleRegister = u"口语"_s,
             .completenessScore = 33};
    // The hashed text is a compact JSON array in a fixed order: stakeholders, audience,
    // philosophy, key terms, register, adaptations, score. Empty fields keep their places, outer
    // spaces go, quotes and tabs are escaped, and slashes and non-ASCII letters stay as they are.
    // Changing any of this changes the fingerprint of a brief whose content is the same.
    EXPECT_EQ(brief.contentFingerprint(),
              CachedComplianceReport::fingerprintOf(
                  u"[[\"Élders/\\\"a\\\"\\tb\"],\"\",\"\",[],\"口语\",[],33]"_s));
    EXPECT_EQ(brief.estimateCompleteness(), 33);
}

TEST(TranslationBriefs, AreCleanedOnReading) {
    // In a list, the number and the blank entries are dropped and " a " is trimmed, which leaves
    // one term. A text where the stakeholder list belongs does not make the read fail.
    const auto brief = TranslationBrief::fromJson(json(R"({"keyTerms":[" a ","",5," "],
        "stakeholders":"none","targetAudience":" all ","translationPhilosophy":" "})"));
    EXPECT_EQ(brief.keyTerms, QStringList{u"a"_s});
    EXPECT_EQ(brief.targetAudience, u"all");
    // An audience and a key term together do not reach the minimum.
    EXPECT_FALSE(brief.hasMinimalContent());
    // A fraction is refused rather than rounded, while whole numbers out of range are pulled to
    // the nearest end, as the table below shows.
    EXPECT_THROW(std::ignore = TranslationBrief::fromJson(json(R"({"completenessScore":1.5})")),
                 JsonError);
    // A percentage, whatever a file or the assistant says.
    const std::pair<const char*, int> scores[] = {
        {R"({"completenessScore":67})", 67},          {R"({"completenessScore":100})", 100},
        {R"({"completenessScore":250})", 100},        {R"({"completenessScore":-4})", 0},
        {R"({"completenessScore":9000000000})", 100},
    };
    for (const auto& [text, score] : scores) {
        EXPECT_EQ(TranslationBrief::fromJson(json(text)).completenessScore, score) << text;
    }
}

TEST(TranslationBriefs, WriteOnlyTheKeysThatHoldSomething) {
    const Timestamp time = test::at("2025-03-07T09:05:00");
    const TranslationBrief empty = {.createdAt = time, .updatedAt = time};
    // Blank and null entries, and a later update time, must leave the fingerprint equal to that of
    // the empty brief.
    const TranslationBrief padded = {.stakeholders = {u" "_s, QString()},
                                     .targetAudience = u"  "_s,
                                     .keyTerms = {u"\t"_s},
                                     .createdAt = time,
                                     .updatedAt = test::at("2026-01-01T00:00:00")};
    // The score is written even at 0, as are both times; empty texts and lists leave no key
    // behind.
    const Json written = json(
        R"({"completenessScore":0,"createdAt":"2025-03-07T09:05:00.000","updatedAt":"2025-03-07T09:05:00.000"})");
    EXPECT_EQ(empty.toJson(), written);
    EXPECT_EQ(padded.contentFingerprint(), empty.contentFingerprint());
    EXPECT_NE(empty.copyWith(1).contentFingerprint(), empty.contentFingerprint());

    const BriefVersion version = {.createdAt = time, .brief = empty};
    EXPECT_EQ(version.toJson(), json(R"({"versionNumber":1,"createdAt":"2025-03-07T09:05:00.000",
        "brief":{"completenessScore":0,"createdAt":"2025-03-07T09:05:00.000",
        "updatedAt":"2025-03-07T09:05:00.000"}})"));
    EXPECT_EQ(BriefVersion::fromJson(version.toJson()), version);
    const BriefDraftSession session = {.updatedAt = time};
    // An empty history is still written as a list, unlike the empty lists of a brief.
    EXPECT_EQ(session.toJson(), json(R"({"history":[],"updatedAt":"2025-03-07T09:05:00.000"})"));
    EXPECT_EQ(BriefDraftSession::fromJson(session.toJson()), session);
}

TEST(TranslationBriefs, EstimateCompletenessFromTheFilledFields) {
    // The estimate is the share of six fields that are filled, rounded to the nearest percent: 1
    // of 6 is 16.7 and gives 17, 2 of 6 is 33.3 and gives 33. The stored score of 90 has no say in
    // it.
    const std::pair<TranslationBrief, int> cases[] = {
        {{}, 0},
        {{.keyTerms = {u"grace"_s}, .styleRegister = u"Spoken"_s, .completenessScore = 90}, 33},
        {{.stakeholders = {u"a"_s},
          .targetAudience = u"b"_s,
          .translationPhilosophy = u"c"_s,
          .keyTerms = {u"d"_s},
          .styleRegister = u"e"_s,
          .culturalAdaptations = {u"f"_s}},
         100},
        {{.targetAudience = u"b"_s, .translationPhilosophy = u"c"_s}, 33},
        {{.stakeholders = {u"a"_s}}, 17},
    };
    for (const auto& [brief, percent] : cases) {
        EXPECT_EQ(brief.estimateCompleteness(), percent) << brief.toJson().dump();
    }
}

TEST(AssistRecords, OddValuesTakeTheirDefaults) {
    // The text "true" does not set a flag, and the capitalised "Major" is read like a finding with
    // no severity at all.
    EXPECT_EQ(CachedComplianceReport::fromJson(json(
                  R"({"report":{"enrichmentDegraded":"true","findings":[{"severity":"Major"}]}})")),
              (CachedComplianceReport{.report = {.findings = {ComplianceFinding()}}}));
    // An unknown role becomes the user here, but the assistant in a helper chat turn, as checked
    // below.
    EXPECT_EQ(BriefTurn::fromJson(json(R"({"role":"system"})")).role, BriefTurnRole::user);
    EXPECT_EQ(ProgressSummaryCacheEntry::fromJson(json(R"({"flags":["a",1,"b"]})")).flags.size(),
              2);

    // An empty conversation id and a missing turn id are both replaced on reading, so later code
    // can rely on having them.
    auto thread =
        HelperChatThread::fromJson(json(R"({"conversationId":"","turns":[{"role":"User"}]})"));
    EXPECT_FALSE(thread.conversationId.isEmpty());
    EXPECT_FALSE(thread.turns[0].id.isEmpty());
    EXPECT_EQ(thread.turns[0].role, HelperTurnRole::assistant);

    // Taken before the audio is set, to show that voice audio stays in memory and never reaches
    // the written thread.
    const Json stored = thread.toJson();
    thread.turns[0].voiceAudioBase64 = u"AAAA"_s;
    EXPECT_EQ(thread.toJson(), stored);

    // Deleting one of two turns that share an id would take both.
    const auto copied = HelperChatThread::fromJson(
        json(R"({"turns":[{"id":"k","text":"a"},{"id":"k","text":"b"},{"id":"k","text":"c"}]})"));
    // The first turn keeps the shared id; the later ones are given new ids.
    EXPECT_EQ(copied.turns[0].id, u"k");
    const QSet<QString> ids{copied.turns[0].id, copied.turns[1].id, copied.turns[2].id};
    EXPECT_EQ(ids.size(), 3);
}

TEST(AssistRecords, AnswersWriteTheirFlagsOnlyWhenSetAndRefuseWrongTypes) {
    // The written text is compared, not the parsed value, so the order of the keys is checked too.
    EXPECT_EQ(toJsonText(ComplianceReport().toJson()), uR"({"overallNote":"","findings":[]})");
    EXPECT_EQ(toJsonText(ComplianceReport{.sourceTextIsStandIn = true}.toJson()),
              uR"({"overallNote":"","findings":[],"sourceTextIsStandIn":true})");
    EXPECT_EQ(toJsonText(CachedPassageExplanation().toJson()),
              uR"({"result":{"summary":"","keyTermNotes":[],"culturalNotes":[]},)"
              uR"("briefFingerprint":"","language":"en"})");
    EXPECT_EQ(CachedPassageExplanation::fromJson(json(R"({"result":null})")),
              CachedPassageExplanation());

    // A wrong type for a record, a list item or a plain text is an error, in contrast to the odd
    // flag and severity that are read as defaults.
    const char* wrongReports[] = {R"({"report":[]})", R"({"report":{"findings":[1]}})",
                                  R"({"report":{"overallNote":5}})", R"({"language":1})"};
    for (const char* text : wrongReports) {
        EXPECT_THROW(std::ignore = CachedComplianceReport::fromJson(json(text)), JsonError) << text;
    }
    const char* wrongExplanations[] = {R"({"result":"none"})", R"({"result":{"keyTermNotes":[1]}})",
                                       R"({"result":{"summary":[]}})"};
    for (const char* text : wrongExplanations) {
        EXPECT_THROW(std::ignore = CachedPassageExplanation::fromJson(json(text)), JsonError)
            << text;
    }
}

TEST(HelperChat, SendsTheBriefOnlyOnRequestAndNeverItsStakeholders) {
    // The brief is filled in from the start, so its absence from the first output is due to the
    // switch alone. The blank passage reference is left out as well.
    HelperChatRequest request = {
        .conversationId = u"c"_s,
        .brief = TranslationBrief{.stakeholders = {u"Amina"_s},
                                  .targetAudience = u" all "_s,
                                  .keyTerms = {u"grace"_s}},
        .passageReference = u" "_s,
    };
    EXPECT_EQ(toJsonText(request.toJson()),
              uR"({"conversationId":"c","message":"","messageType":"text",)"
              uR"("includeBriefContext":false})");

    request.includeBriefContext = request.opening = true;
    request.language = u"fr"_s;
    request.passageReference = u" Mark 1 "_s;
    // With the switch on, the brief goes out trimmed and without stakeholders, score or times.
    EXPECT_EQ(
        toJsonText(request.toJson()),
        uR"({"conversationId":"c","message":"","messageType":"text",)"
        uR"("includeBriefContext":true,"opening":true,"language":"fr",)"
        uR"("passageReference":"Mark 1","brief":{"targetAudience":"all","keyTerms":["grace"]}})");
}

TEST(HelperChat, ReadsAnswers) {
    EXPECT_EQ(HelperChatResult::fromJson(json(R"({"responses":["a","b"]})")).text(), u"a\n\nb");
    // A number is not accepted in place of a boolean here.
    EXPECT_THROW(std::ignore = HelperChatResult::fromJson(json(R"({"hasQueuedIntents":1})")),
                 JsonError);
}

TEST(RecordingPrompts, LabelTheVersesInTheOrderTheyAreSpoken) {
    // The markers are out of order on purpose, and the third verse holds only spaces.
    const QList<TranslationVerseMarker> markers = {
        {.verseStart = 2, .positionMs = 5000, .backTranslation = u"b"_s},
        {.verseStart = 3, .positionMs = 7000, .backTranslation = u"   "_s},
        {.verseStart = 1, .verseEnd = 1, .positionMs = 0, .backTranslation = u"  a "_s},
        {.verseStart = 1004, .verseEnd = 1005, .positionMs = 9000, .backTranslation = u"c"_s},
    };
    // Verse numbers from 1001 carry their chapter in the thousands: 1004 is 1 × 1000 + 4 and reads
    // 1:4. An end equal to the start gives a single number, and a marker with blank text gives no
    // line.
    EXPECT_EQ(labelledRecordingText(markers), u"1: a\n2: b\n1:4–1:5: c");
    EXPECT_EQ(labelledRecordingText({markers[1]}), u"");
    // Blank text yields the default result, with no prompt and no mark for being too long.
    EXPECT_EQ(composeRecordingPrompt(HelperRecordingPrompt::check, u" \n"_s),
              HelperRecordingPromptResult{});
}

TEST(RecordingPrompts, ComposeUpToTheLimitAndNoFurther) {
    const QString read = *composeRecordingPrompt(HelperRecordingPrompt::read, u" x "_s).text;
    const QString check = *composeRecordingPrompt(HelperRecordingPrompt::check, u"x"_s).text;
    EXPECT_TRUE(read.startsWith(u"Give a mechanical, word-by-word rendering of this recording's"));
    EXPECT_TRUE(read.endsWith(u"Do not assess quality.\n\nx"));
    EXPECT_TRUE(check.contains(u"use that rendering — do not redo it."));
    EXPECT_TRUE(check.endsWith(u"the team did not write.\n\nx"));

    // The prompt for "x" holds one character of content, so its size less 1 is the length of the
    // fixed wording, and the rest of the limit is room for text.
    const qsizetype room = helperPromptMaxLength - (read.size() - 1);
    const QString fits(room, u'w');
    EXPECT_EQ(composeRecordingPrompt(HelperRecordingPrompt::read, fits).text->size(),
              helperPromptMaxLength);
    // One character more and no prompt is given at all; the text is not cut to fit.
    EXPECT_EQ(composeRecordingPrompt(HelperRecordingPrompt::read, fits + u'w'),
              HelperRecordingPromptResult{.tooLong = true});
}

} // namespace
} // namespace orvel
