/*
 * Opens the sheet on which a take's stage and status are picked and checks its answer, its
 * keyboard handling and the layout of its labels. showRecordingStatusSheet gives back a pending
 * answer; the test then clicks or presses keys in the window, and test::await yields the Pick, or
 * nothing after a back. The await has to come after the input, since the answer exists only once
 * the user has decided. The two layout tests call placeStatusSegment without a window, and the
 * last test skips the sheet and hands picks straight to applyRecordingWorkflowPick.
 */
#include "support/ui/accessible_controls.h"
#include "views/passages/recording_status_sheet.h"

#include "l10n/app_localizations.h"
#include "l10n/interface_language.h"
#include "models/projects/stage_labels.h"
#include "providers/comments/comment_store.h"
#include "providers/orvel_app_state.h"
#include "providers/projects/project_store.h"
#include "providers/takes/take_store.h"
#include "support/records/builders.h"
#include "support/state/test_install.h"
#include "support/ui/test_window.h"
#include "support/waiting.h"
#include "views/kit/theme/text_block.h"
#include "views/kit/theme/text_style.h"
#include "views/passages/stage_tile.h"

#include <QAccessible>
#include <QApplication>
#include <gtest/gtest.h>

namespace orvel {
namespace {

using enum RecordingStatus;
using Pick = RecordingWorkflowPick;
using test::focusedName;

// Stages are numbered from one, so stage 2 is "Peer" and a Pick with stage 3 means "Elders".
const ProjectStageList threeStages{
    .mode = StageListMode::custom, .count = 3, .names = {u"Team"_s, u"Peer"_s, u"Elders"_s}};

// With an empty stage list there is no Save step: the click on a status closes the sheet with it.
// The pick then carries no stage, although the take was opened with stage 2.
TEST(RecordingStatusSheet, WithoutStagesTheFirstTapDecides) {
    test::TestWindow window;
    auto pick = showRecordingStatusSheet(window.ui(), draft, 2, {});
    // A reader hears which of the statuses is the take's.
    QStringList selected;
    // Selected names are gathered in a list, so the check below fails on none or on two selected
    // statuses as well as on the wrong one.
    for (const QString& status : {u"Draft"_s, u"Refined"_s, u"Affirmed"_s}) {
        const QAccessible::State state =
            QAccessible::queryAccessibleInterface(&window.find(status))->state();
        EXPECT_TRUE(state.selectable) << status.toStdString();
        if (state.selected) {
            selected.append(status);
        }
    }
    EXPECT_EQ(selected, QStringList{u"Draft"_s});
    window.click(u"Affirmed"_s);
    EXPECT_EQ(test::await(std::move(pick)), (Pick{affirmed, {}}));
}

// By the keyboard alone: the sheet opens on the take's status, and the arrows walk the others
// without leaving the list.
TEST(RecordingStatusSheet, TheArrowsWalkTheStatusesFromTheTakesOwn) {
    test::TestWindow window;
    auto pick = showRecordingStatusSheet(window.ui(), refined, {}, {});
    // Focus reaches the sheet some time after it is asked for, and an arrow pressed before that
    // would not start from Refined.
    ASSERT_TRUE(test::waitUntil([&] { return focusedName() == u"Refined"_s; }))
        << focusedName().toStdString();
    // Each key goes on from where the last one ended. The second Down stays on Affirmed, because
    // the list stops at its end instead of wrapping round to Draft.
    for (const auto& [key, expected] :
         {std::pair(Qt::Key_Down, u"Affirmed"_s), std::pair(Qt::Key_Down, u"Affirmed"_s),
          std::pair(Qt::Key_Up, u"Refined"_s), std::pair(Qt::Key_Up, u"Draft"_s)}) {
        window.press(key);
        EXPECT_EQ(focusedName(), expected);
    }
    window.press(Qt::Key_Return);
    EXPECT_EQ(test::await(std::move(pick)), (Pick{draft, {}}));
}

// The stages and the statuses are each a row of choices: the arrows move along them, the way
// the text reads, as well as Tab.
TEST(RecordingStatusSheet, TheArrowsMoveAlongTheStagesAndTheStatuses) {
    // The same walk runs in both directions. "on" is the key that goes forward in reading order:
    // Right when text runs left to right, Left when it runs right to left.
    for (const bool rightToLeft : {false, true}) {
        test::TestWindow window;
        if (rightToLeft) {
            window.window.setLayoutDirection(Qt::RightToLeft);
        }
        auto pick = showRecordingStatusSheet(window.ui(), refined, 2, threeStages);
        const auto focused = [] { return QApplication::focusWidget(); };
        QWidget* const team = &window.find(u"stage-tile-semantics-1"_s);
        QWidget* const peer = &window.find(u"stage-tile-semantics-2"_s);
        QWidget* const elders = &window.find(u"stage-tile-semantics-3"_s);
        ASSERT_TRUE(test::waitUntil([&] { return focused() == peer; }));
        const Qt::Key on = rightToLeft ? Qt::Key_Left : Qt::Key_Right;
        const Qt::Key back = rightToLeft ? Qt::Key_Right : Qt::Key_Left;
        // From Peer the walk goes to Elders, stays there at the end of the row, returns to Peer,
        // then Team, and End jumps over Peer to Elders.
        for (const auto& [key, expected] :
             {std::pair(on, elders), std::pair(on, elders), std::pair(back, peer),
              std::pair(back, team), std::pair(Qt::Key_End, elders)}) {
            window.press(key);
            EXPECT_EQ(focused(), expected) << rightToLeft;
        }
        // Return picks the focused stage, Elders, but does not close the sheet: with stages, the
        // answer waits for Save.
        window.press(Qt::Key_Return);

        window.find(u"Refined"_s).setFocus(Qt::TabFocusReason);
        window.press(on);
        window.press(Qt::Key_Space);
        window.click(u"Save"_s);
        EXPECT_EQ(test::await(std::move(pick)), (Pick{affirmed, 3})) << rightToLeft;
    }
}

// The take is affirmed at stage 2. Moving it to stage 3 alone drops the status to draft, while a
// status tapped first survives the move. The third case taps Affirmed, which the take already has,
// and that still counts as a choice.
TEST(RecordingStatusSheet, AnotherStageStartsOverAsADraftUnlessAStatusWasChosen) {
    const std::pair<QStringList, Pick> cases[] = {
        {{u"Elders"_s}, {draft, 3}},
        {{u"Refined"_s, u"Elders"_s}, {refined, 3}},
        {{u"Affirmed"_s, u"Team"_s}, {affirmed, 1}},
    };
    for (const auto& [taps, expected] : cases) {
        test::TestWindow window;
        auto pick = showRecordingStatusSheet(window.ui(), affirmed, 2, threeStages);
        // Going to Team and back to stage 2 must bring back the take's own stage and status.
        // Nothing differs then, so Save is off, and the taps of the case start from a clean sheet.
        window.click(u"Team"_s);
        window.click(u"stage-tile-semantics-2"_s);
        EXPECT_FALSE(window.find(u"Save"_s).isEnabled());
        for (const QString& tap : taps) {
            window.click(tap);
        }
        window.click(u"Save"_s);
        EXPECT_EQ(test::await(std::move(pick)), expected);
    }
}

// The sheet's three segments share the narrowest window, less its margins.
TEST(RecordingStatusSheet, EveryLanguagesStatusNamesShowWholeInTheNarrowestWindow) {
    // 360 less two margins of 16 leaves 328, and a third of that, in whole pixels, is 109.
    const QRect segment(0, 0, (360 - 2 * 16) / 3, 48);
    const TextStyle bold = type::labelLarge.sized(13).weighted(700);
    for (const InterfaceLanguage& language : interfaceLanguages()) {
        const AppLocalizations l10n = l10nForUiLanguage(language.tag.toString());
        for (const RecordingStatus status : {draft, refined, affirmed}) {
            const QString name = localizedStatusLabel(l10n, status);
            // The name is measured on one line with no limit on its width, so this is the room it
            // would like, not the room it gets. The text is then laid out in the label's real
            // width to see whether it had to be cut.
            const QSize size(textWidth(name, bold), textHeight(name, bold, unboundedWidth, 1));
            const StatusSegmentPlaces places =
                placeStatusSegment(segment, size, language.direction);
            const TextBlock shown({{name, bold}}, places.label.width(), {}, language.direction);
            EXPECT_FALSE(shown.isElided()) << name.toStdString();
            EXPECT_TRUE(segment.contains(places.icon) && segment.contains(places.label))
                << name.toStdString();
            EXPECT_FALSE(places.icon.intersects(places.label)) << name.toStdString();
        }
    }
}

// A name of 40 leaves plenty of a 108 wide segment, so the icon fits beside it on the same centre
// line, to its left or, in right-to-left text, to its right.
TEST(RecordingStatusSheet, AShortStatusNameStandsBesideItsIconOnTheReadingSide) {
    const QRect segment(0, 0, 108, 48);
    const QSize name(40, 18);
    const StatusSegmentPlaces leftToRight = placeStatusSegment(segment, name, Qt::LeftToRight);
    EXPECT_EQ(leftToRight.icon.center().y(), leftToRight.label.center().y());
    EXPECT_LT(leftToRight.icon.right(), leftToRight.label.left());
    const StatusSegmentPlaces rightToLeft = placeStatusSegment(segment, name, Qt::RightToLeft);
    EXPECT_GT(rightToLeft.icon.left(), rightToLeft.label.right());
}

// Stage 5 does not exist in a list of three. No stage is selected in its place, so there is no
// status heading and nothing to save, and going back gives no answer.
TEST(RecordingStatusSheet, AStageThatIsGoneStartsUnselected) {
    test::TestWindow window;
    auto pick = showRecordingStatusSheet(window.ui(), refined, 5, threeStages);
    EXPECT_FALSE(window.find(u"Save"_s).isEnabled());
    EXPECT_TRUE(window.all<StageStatusHeading>().isEmpty());
    window.goBack();
    EXPECT_EQ(test::await(std::move(pick)), std::nullopt);
}

// The name holds U+0007 in its middle and U+001B at its end. The tooltip and the heading's
// accessible name must both drop them and join the rest to "Elders".
TEST(RecordingStatusSheet, StageNamesShowWithoutControlCharacters) {
    test::TestWindow window;
    auto pick = showRecordingStatusSheet(
        window.ui(), refined, 1,
        {.mode = StageListMode::custom, .count = 1, .names = {u"Eld\u0007ers\u001B"_s}});
    EXPECT_EQ(window.find<StageTile>().toolTip(), u"Elders"_s);
    EXPECT_EQ(window.find<StageStatusHeading>().accessibleName(), u"Elders"_s);
    window.goBack();
    EXPECT_EQ(test::await(std::move(pick)), std::nullopt);
}

TEST(RecordingStatusSheet, OnlyARealChangeLeavesAComment) {
    test::TestInstall install;
    Project project = test::makeProject();
    project.stages = threeStages;
    install->projects().createProject(project);
    const TranslationRecording take = install.addTake(test::makeTake());

    // The first pick leaves the take as it is, the second names a stage beyond the project's
    // three, and neither may leave a comment. Only the third changes something, so one comment is
    // expected after three calls.
    for (const Pick& pick : {Pick{draft, 1}, Pick{draft, 4}, Pick{refined, 2}}) {
        applyRecordingWorkflowPick(install.state(), {}, pick, take);
    }
    const auto comments = install->comments().refineCommentsFor(take.id);
    ASSERT_EQ(comments.size(), 1);
    // The comment records the new stage by number and name, then the new status.
    EXPECT_EQ(comments.front().text, u"→ 2 Peer · Refined"_s);
    EXPECT_EQ(install->takes().recordingById(take.id)->stage, 2);
}

} // namespace
} // namespace orvel
