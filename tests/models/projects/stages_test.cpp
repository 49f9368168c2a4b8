/*
 * Covers the list of workflow stages a project uses: reading and writing it, deciding which of two
 * copies is newer, the rules that tie takes to stages, and the names and colours shown. A list has
 * a mode, and the mode decides whether its count and names matter at all. Most checks are tables
 * that pair a list with its expected result.
 */
#include "l10n/app_localizations.h"
#include "l10n/display_text.h"
#include "models/projects/stage_labels.h"
#include "models/projects/stage_rules.h"
#include "support/records/builders.h"

#include <gtest/gtest.h>

namespace orvel {
namespace {

using namespace std::chrono_literals;
using enum StageListMode;

ProjectStageList read(std::string_view text) {
    return ProjectStageList::fromJson(test::json(text));
}

// One bad member discards the whole list instead of being mended, so a half-understood list is
// never taken for a choice. The limits show in the rows: counts run to 9, edit counts from 0 to
// 1,000,000, and ten names are too many.
TEST(StageList, AnythingMalformedIsUnset) {
    for (const char* text :
         {"null", "[]", R"({"mode":1})", R"({"mode":"Custom","count":2})", R"({"mode":"numbered"})",
          R"({"mode":"numbered","count":10})", R"({"mode":"numbered","count":3.5})",
          R"({"mode":"none","count":0,"editCount":1})", R"({"mode":"community","editCount":-1})",
          R"({"mode":"community","editCount":1000001})", R"({"mode":"community","names":[1]})",
          R"({"mode":"community","names":["","","","","","","","","",""]})",
          R"({"mode":"community","updatedAt":"soon"})", R"({"mode":"community","updatedAt":1})"}) {
        EXPECT_EQ(read(text), ProjectStageList()) << text;
    }
}

TEST(StageList, WritesOnlyWhatItsModeNeeds) {
    // Writing mends where reading refuses: a count of 12 is held at 9. Names go unless the mode is
    // custom, and a count goes where the mode fixes it or where it is 0 without a mode.
    const std::pair<ProjectStageList, QStringView> cases[] = {
        {{community, 4}, uR"({"mode":"community"})"},
        {{numbered, 12, {u" "_s}}, uR"({"mode":"numbered","count":9})"},
        {{numbered, 1}, uR"({"mode":"numbered","count":1})"},
        {{none, 4}, uR"({"mode":"none","count":4})"},
        {{none, 0}, uR"({"mode":"none"})"},
    };
    for (const auto& [list, text] : cases) {
        EXPECT_EQ(toJsonText(list.toJson()), text);
    }
    // The community list has six stages of its own, so even an unreadable count beside it does no
    // harm.
    EXPECT_EQ(read(R"({"mode":"community","count":"any"})"), (ProjectStageList{community, 6}));
    // Names are trimmed and filled up with empty ones until there is one for each stage.
    EXPECT_EQ((ProjectStageList{custom, 3, {u" a "_s, u"b"_s}}).normalized().names,
              (QStringList{u"a"_s, u"b"_s, {}}));
}

// An edit count does not depend on a device's clock, so it is asked first; time breaks a tie, and
// any time beats none. The same moment in another zone is not newer, and a count beyond the limit
// does not win although it is higher.
TEST(StageList, TheEditCountDecidesBeforeTheTime) {
    const Timestamp early = test::recordTime();
    const Timestamp late = early + 1s;
    const auto copy = [](int editCount, std::optional<Timestamp> time) {
        return ProjectStageList{.updatedAt = time, .editCount = editCount};
    };
    EXPECT_TRUE(copy(3, early).isNewerThan(copy(2, late)));
    EXPECT_TRUE(copy(2, late).isNewerThan(copy(2, early)));
    EXPECT_TRUE(copy(2, early).isNewerThan(copy(2, {})));
    EXPECT_FALSE(copy(2, early).isNewerThan(copy(2, early.toLocal())));
    EXPECT_FALSE(copy(2, {}).isNewerThan(copy(2, {})));
    EXPECT_FALSE(copy(1'000'001, late).isNewerThan(copy(2, early)));
    EXPECT_TRUE(copy(1, {}).isSpecified());
    EXPECT_FALSE(copy(0, {}).isSpecified());
}

TEST(StageList, ContentIsWhatTheUserSees) {
    // Count and names are compared as the mode uses them: 12 is held at 9 and a numbered list
    // ignores names. Custom names are compared as typed, so a trailing space is a difference.
    EXPECT_TRUE((ProjectStageList{numbered, 12, {u"a"_s}}).sameContent({numbered, 9}));
    EXPECT_TRUE((ProjectStageList{none, 3}).sameContent({}));
    EXPECT_FALSE((ProjectStageList{custom, 1, {u"a"_s}}).sameContent({custom, 1, {u"a "_s}}));
}

TEST(StageRules, NewTakesEnterAtTheStageThatLiveTranslationsReached) {
    const QList<TranslationRecording> takes = {
        {},
        {.stage = 5},
        {.deletedAt = test::recordTime(), .stage = 7},
        {.purpose = RecordingPurpose::source, .stage = 8},
    };
    // The deleted take at 7 and the source recording at 8 do not count, which leaves 5. A shorter
    // list then holds the result at its own last stage, 3.
    EXPECT_EQ(initialStageForNewTake({numbered, 9}, takes), 5);
    EXPECT_EQ(initialStageForNewTake({numbered, 3}, takes), 3);
    EXPECT_EQ(initialStageForNewTake({community}, {}), 1);
    EXPECT_EQ(initialStageForNewTake({}, takes), std::nullopt);

    // Shrinking looks further: the source recording at 8 counts here, or it would be left on a
    // stage that no longer exists.
    EXPECT_EQ(stageBlockingShrink(4, takes), 8);
    EXPECT_EQ(stageBlockingShrink(8, takes), std::nullopt);
    EXPECT_EQ(stageBlockingShrink({}, takes), std::nullopt);
}

TEST(StageLabels, AStageWithoutANameShowsItsNumber) {
    const ProjectStageList named = {custom, 2, {u" Home "_s, u" "_s}};
    // The last two columns are the text on screen and the text in the spreadsheet. A custom stage
    // without a usable name shows its number on screen but leaves the cell empty. Stage 0 is shown
    // as 1, and the names in a numbered list are ignored.
    const std::tuple<ProjectStageList, int, QStringView, QStringView> cases[] = {
        {{community}, 6, u"Review Board", u"Review Board"},
        {{community}, 7, u"7", u"7"},
        {{community}, 0, u"1", u"1"},
        {named, 1, u"Home", u"Home"},
        {named, 2, u"2", u""},
        {named, 3, u"3", u""},
        {{numbered, 2, named.names}, 1, u"1", u""},
        {{custom, 1, {u"\tLine\nbreak\u0007 "_s}}, 1, u"Line break", u"Line break"},
        // An override left open would turn the status after the name around.
        {{custom, 1, {u"\u202EPeer"_s}}, 1, u"Peer", u"Peer"},
        {{custom, 1, {u"\u2067\u200Fفريق\u2069"_s}}, 1, u"\u200Fفريق", u"\u200Fفريق"},
        // Marks of direction and zero-width spaces alone show nothing.
        {{custom, 1, {u"\u200F\u200B\u2066"_s}}, 1, u"1", u""},
    };
    const QString huge = u"Team "_s.repeated(200'000);
    const QString shown = localizedStageName(AppLocalizations(), {custom, 1, {huge}}, 1);
    // Shown wherever a take's stage is, a name from elsewhere is cut as every other is.
    EXPECT_LE(shown.size(), longestShownName + 1) << "with its ellipsis";
    EXPECT_TRUE(shown.startsWith(u"Team Team"_s));
    // The workbook keeps the name whole: a team may have typed it so.
    EXPECT_EQ(spreadsheetStageName({custom, 1, {huge}}, 1), huge.trimmed());
    for (const auto& [stages, stage, shown, spreadsheet] : cases) {
        EXPECT_EQ(localizedStageName(AppLocalizations(), stages, stage), shown);
        EXPECT_EQ(spreadsheetStageName(stages, stage), spreadsheet);
    }
    // Without a stage the name is left out as well. A name that equals the number is not repeated.
    EXPECT_EQ(workflowAuditText({}, u"Peer"_s, u"Draft"_s), u"→ Draft");
    EXPECT_EQ(workflowAuditText(2, u"2"_s, u"Draft"_s), u"→ 2 · Draft");
    EXPECT_EQ(workflowAuditText(2, u" Peer "_s, u"Draft"_s), u"→ 2 Peer · Draft");
    // The first letter with a direction decides, so the leading digit is passed over.
    EXPECT_EQ(stageNameDirection(u"2 فريق"), Qt::RightToLeft);
    EXPECT_EQ(stageNameDirection(u"Team 😀"), Qt::LeftToRight);
}

TEST(StageLabels, SlateColoursSpreadOverTheRamp) {
    // A lone stage has no steps to spread over, so it needs a colour of its own case. Stage 0 is
    // held at the start of the ramp, 2 of 3 falls halfway, and dark mode has its own ramp.
    EXPECT_EQ(stageSlateColor(1, 1), QColor(0x242A34));
    EXPECT_EQ(stageSlateColor(0, 9), QColor(0x8B93A1));
    EXPECT_EQ(stageSlateColor(2, 3), QColor(0x4E596A));
    EXPECT_EQ(stageSlateColor(2, 4, Brightness::dark), QColor(0x9AA3B2));
}

} // namespace
} // namespace orvel
