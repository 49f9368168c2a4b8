/*
 * Exercises the take's side of the Refine tab: selecting verses on the track, zooming, moving the
 * playhead, playing, and the header and verse text shown with it. A test opens a take with
 * openInRefine, acts on the track at points that pointAt derives from milliseconds, and reads the
 * outcome from the visible texts, the track's zoom or the player's position. Sound comes from
 * scripted players, which the tests move forward or give a length by hand. The sample take's
 * verses start at 0, 5 and 12 seconds, and it ends at 20; many expected texts rest on these
 * numbers.
 */
#include "refine_screen_fixture.h"

#include "app/app_navigator.h"
#include "l10n/app_localizations.h"
#include "l10n/pericope_labels.h"
#include "l10n/ui_locale.h"
#include "providers/selection/selection_store.h"
#include "providers/settings/settings_store.h"
#include "providers/takes/take_store.h"
#include "screens/refine/quotable_text.h"
#include "screens/refine/refine_screen.h"
#include "support/refine/refine_stage.h"
#include "support/ui/selectable_text.h"
#include "support/ui/test_window.h"
#include "views/kit/layout/flex_layout.h"

#include <QTest>

#include <gtest/gtest.h>

namespace orvel::test {
namespace {

using namespace std::chrono_literals;

// The helper changes text, width and direction through the two callbacks. A new text also gets a
// quote over the first half of its characters, so bold and plain words meet inside it: of 11
// characters, the first 5 are quoted.
TEST(QuotableText, ShowsAllItsLinesAsItsTextQuoteWidthAndDirectionChange) {
    test::TestWindow window;
    auto* text = new QuotableText(u"3"_s, u"Light"_s);
    QWidget& host = window.show(boxed(column({.align = Align::Start}, {text})));
    test::expectShownWholeThroughChanges(
        window, host, *text,
        {.setText =
             [text](const QString& words) {
                 text->setText(u"3 "_s + words);
                 // The quoted words are set in bold, which can take another line.
                 text->restyle(
                     type::labelMedium, type::bodyLarge,
                     VerseQuote{.text = words.left(words.size() / 2), .verseLabel = u"3"_s});
             },
         .setDirection = [text](Qt::LayoutDirection way) { text->setTextDirection(way); }});
}

// Goes through the tab's states in order: no passage, a passage without a take, then a take. The
// take comes into focus by being added, without openInRefine. It gives nothing to expand or step
// through, so those buttons must be absent.
TEST_F(RefineScreenTest, LeadsFromNoPassageToThePreferredTake) {
    app.state().settings().setTabIndex(tabIndex::refine);
    EXPECT_TRUE(app->waitFor(l10n.refineChooseHint()));
    app.state().selection().selectPericope(makePericope());
    EXPECT_TRUE(app->waitFor(l10n.refineRecordFirst()));

    app.addTake(makeTake());
    EXPECT_TRUE(app->waitFor(l10n.noCommentsYet()));
    EXPECT_EQ(app.state().takes().focus().refineRecording()->id, u"rec_1"_s);
    EXPECT_FALSE(app->shows(l10n.expandText()));
    EXPECT_FALSE(app->shows(l10n.nextVerse()) || app->shows(l10n.nextSection()));
}

TEST_F(RefineScreenTest, TwoLongPressesSelectVersesAndATapInsideClearsThem) {
    openInRefine(app);
    const auto hold = [&](qint64 ms, const QString& expected) {
        app->longPress(track(), pointAt(track(), ms));
        EXPECT_TRUE(app->waitFor(expected));
    };
    // The press at 14 s selects verse 3, and the one at 7 s extends that to verses 2–3. With two
    // ends set, the third press starts over with the verse it hits, 0 to 5 s.
    hold(14'000, u"from 0:12 to 0:20"_s);
    hold(7000, u"v. 2–3"_s);
    hold(2000, u"from 0:00 to 0:05"_s);

    app->click(track(), pointAt(track(), 3000));
    EXPECT_TRUE(app->waitForGone(u"v. 1"_s));
    // Without a selection under it, a tap on the track starts a verse playing, so the tap that
    // clears must be used up by clearing.
    EXPECT_FALSE(isPlaying());
}

TEST_F(RefineScreenTest, TheWheelZoomsAboutThePointerAndLeavesThePageItsTurn) {
    openInRefine(app);
    const QPoint pointer = pointAt(track(), 10'000);
    // With the whole take in view there is nothing to scroll to, so the track leaves the plain
    // notch unaccepted for the page.
    EXPECT_FALSE(turnWheel(pointer, -1));

    for (int turn = 0; turn < 4; ++turn) {
        turnWheel(pointer, 1, Qt::ControlModifier);
    }
    const double zoomed = track().zoom();
    for (int turn = 0; turn < 2; ++turn) {
        const qint64 under = track().msAt(pointer.x());
        turnWheel(pointer, 1, Qt::ControlModifier);
        EXPECT_NEAR(track().msAt(pointer.x()), under, 15);
    }
    // A notch multiplies the zoom by 1.18, so two give about 1.39 times the zoom measured before
    // them.
    EXPECT_DOUBLE_EQ(track().zoom(), zoomed * 1.18 * 1.18);

    const qint64 leftEdge = track().msAt(0);
    EXPECT_TRUE(turnWheel(pointer, -1));
    EXPECT_GT(track().msAt(0), leftEdge);

    app->click(l10n.zoomToFitTooltip());
    EXPECT_NEAR(track().viewXOf(20'000), track().width(), 1);
}

TEST_F(RefineScreenTest, ShiftAndTheArrowsSelectFromThePlayheadEitherWay) {
    openInRefine(app);
    track().setFocus(Qt::TabFocusReason);
    for (int second = 0; second < 10; ++second) {
        app->press(Qt::Key_Right);
    }
    // Ten presses of Right put the playhead at 10 s, which stays the fixed end while Shift and an
    // arrow move the other by a second: 9, 8, 9, then 10, where nothing is selected, and on to 11,
    // 12 and 11 on the far side.
    const std::pair<Qt::Key, QString> steps[] = {
        {Qt::Key_Left, u"from 0:09 to 0:10"_s},  {Qt::Key_Left, u"from 0:08 to 0:10"_s},
        {Qt::Key_Right, u"from 0:09 to 0:10"_s}, {Qt::Key_Right, u""_s},
        {Qt::Key_Right, u"from 0:10 to 0:11"_s}, {Qt::Key_Right, u"from 0:10 to 0:12"_s},
        {Qt::Key_Left, u"from 0:10 to 0:11"_s},
    };
    for (const auto& [key, chip] : steps) {
        app->press(key, Qt::ShiftModifier);
        EXPECT_EQ(app->find<RefineScreen>().player().positionMs(), 10'000);
        if (chip.isEmpty()) {
            // The step before this one showed 0:09 to 0:10, so that is the chip that has to
            // vanish.
            EXPECT_TRUE(app->waitForGone(u"from 0:09 to 0:10"_s));
        } else {
            EXPECT_TRUE(app->waitFor(chip)) << chip.toStdString();
        }
    }
}

TEST_F(RefineScreenTest, HomeAndEndGoToTheEndsOfTheTake) {
    openInRefine(app);
    const RefinePlayer& player = app->find<RefineScreen>().player();
    track().setFocus(Qt::TabFocusReason);
    app->press(Qt::Key_Right);
    app->press(Qt::Key_End);
    EXPECT_EQ(player.positionMs(), player.durationMs());
    app->press(Qt::Key_Home);
    EXPECT_EQ(player.positionMs(), 0);
}

TEST_F(RefineScreenTest, APinchZoomsAndItsEndIsNoTap) {
    openInRefine(app);
    const std::unique_ptr<QPointingDevice> screen(QTest::createTouchDevice());
    QWidget* view = &track();
    const auto touch = [&] { return QTest::touchEvent(view, screen.get()); };
    // A touch sequence is sent when its temporary dies at the end of the statement, so each line
    // here is one event. The resting finger is named as stationary to stay part of it.
    touch().press(0, {200, 20}).press(1, {300, 20});
    touch().stationary(0).move(1, {400, 20});
    touch().stationary(0).release(1, {400, 20});
    touch().release(0, {200, 20});
    app->settle();

    // The fingers go from 100 to 200 pixels apart, which doubles the opening zoom of 40.
    EXPECT_DOUBLE_EQ(track().zoom(), 80);
    EXPECT_FALSE(isPlaying());
}

TEST_F(RefineScreenTest, AnotherTakeStartsAfresh) {
    openInRefine(app);
    app.state().comments().addRefineComment(makeComment());
    app->click(l10n.replyTooltip());
    app->click(l10n.zoomIn());
    app->click(l10n.expandText());
    // Dragged backwards, from 4 s to 2 s; the selection would read 0:02 to 0:04.
    app->drag(track(), pointAt(track(), 4000), pointAt(track(), 2000));
    app->click(l10n.playTooltip());
    ASSERT_TRUE(isPlaying());

    openInRefine(app, makeTakeWithVerses(u"rec_2"_s));
    EXPECT_FALSE(isPlaying());
    EXPECT_EQ(track().zoom(), 40);
    EXPECT_TRUE(app->shows(l10n.expandText()));
    EXPECT_FALSE(app->shows(u"from 0:02 to 0:04"_s));
    // This text would show in the first take's bubble and in the quote of the reply begun to it;
    // neither may carry over.
    EXPECT_FALSE(app->shows(u"Text of comment-1"_s));
}

TEST_F(RefineScreenTest, TheTakesFactsKeepTheirOwnDirectionsInArabic) {
    app.state().settings().setUiLanguage(u"ar"_s);
    TranslationRecording take = makeTakeWithVerses();
    take.label = u"Mine"_s;
    openInRefine(app, take);
    const AppLocalizations arabic = lookupAppLocalizations(Locale("ar"));
    const QStringList texts = app->visibleTexts();
    // One text joins name, date and comment count, so it is found by the name. U+2068 opens an
    // isolate that takes its direction from its own first strong letter, and U+2069 closes it.
    const auto subtitle =
        std::ranges::find_if(texts, [](const QString& text) { return text.contains(u"Mine"_s); });
    ASSERT_NE(subtitle, texts.end());
    // A Latin name beside the date would otherwise carry the date's day number to its side.
    EXPECT_TRUE(subtitle->startsWith(u"\u2068Mine\u2069  ·  \u2068"_s)) << subtitle->toStdString();
    EXPECT_TRUE(subtitle->endsWith(u"\u2068"_s + arabic.commentCount(0) + u"\u2069"_s))
        << subtitle->toStdString();
}

// Names from another install may hold anything: the header shows a take's name and its passage's
// title on one line, each set apart, a name of which nothing would show as the take's number, and
// such a title as the passage's verses.
TEST_F(RefineScreenTest, TheHeaderShowsNamesOnOneLineAndWhatTellsThemApartWhenNothingShows) {
    struct Case {
        QString name;
        QString title;
        QString shownName;
        QString shownTitle;
    };
    // A case without shownName or shownTitle expects the fallback. In the third, the control
    // characters vanish while tab, line break and line separator become spaces; in the last, the
    // direction override is dropped.
    const Case cases[] = {
        {.name = u"  "_s, .title = u"Light"_s, .shownTitle = u"Light"_s},
        {.name = u"\u0001\u200e\t"_s, .title = u"\u2028 "_s},
        {.name = u"Hau\u0001sa\tintro\nof\u2028Musa"_s,
         .title = u"The\nWord\u0007"_s,
         .shownName = u"Hausa intro of Musa"_s,
         .shownTitle = u"The Word"_s},
        {.title = u"\u202Ereversed Override0"_s, .shownTitle = u"reversed Override0"_s}};
    int number = 0;
    for (const Case& shown : cases) {
        TranslationRecording made = makeTakeWithVerses(u"rec_%1"_s.arg(++number));
        made.label = shown.name;
        const TranslationRecording take = app.addTake(made);
        Pericope passage = makePericope(take.pericopeId, take.indexReference);
        passage.title = shown.title;
        app.state().selection().selectPericope(passage);
        app.navigator().openInRefine(take);
        app->settle();
        // Each case adds one more take to the passage.
        const QString name =
            u"\u2068"_s +
            (shown.shownName.isEmpty() ? l10n.recordingNumber(number) : shown.shownName) +
            u"\u2069"_s;
        const QString title =
            shown.shownTitle.isEmpty()
                ? formatPericopeBookReference(passage.book, l10n, passage.reference)
                : u"\u2068"_s + shown.shownTitle + u"\u2069"_s;
        const QStringList texts = app->visibleTexts();
        EXPECT_TRUE(std::ranges::any_of(
            texts, [&](const QString& text) { return text.startsWith(name + u"  ·  "_s); }))
            << shown.name.toStdString() << ": " << texts.join(u" | "_s).toStdString();
        EXPECT_TRUE(texts.contains(title))
            << shown.title.toStdString() << ": " << texts.join(u" | "_s).toStdString();
    }
}

// The header names a take as the Translate tab's list does, also once an earlier take is deleted
// and the places the takes took when made no longer tell.
TEST_F(RefineScreenTest, TheHeaderNumbersATakeAsItsPassagesListDoes) {
    app.addTake(makeTakeWithVerses(u"rec_1"_s));
    TranslationRecording second = makeTakeWithVerses(u"rec_2"_s);
    // The take was made second, at index 1, but with rec_1 deleted it is first in the list and
    // must be called number 1, not 2.
    second.orderIndex = 1;
    app.state().takes().softDeleteRecording(u"rec_1"_s);
    openInRefine(app, second);
    const QString name = u"\u2068"_s + l10n.recordingNumber(1) + u"\u2069  ·  "_s;
    const QStringList texts = app->visibleTexts();
    EXPECT_TRUE(std::ranges::any_of(texts, [&](const QString& text) {
        return text.startsWith(name);
    })) << texts.join(u" | "_s).toStdString();
}

TEST_F(RefineScreenTest, TheHeardVerseShowsWhilePlayingAndCanBeQuotedOnceTheTabWasLeft) {
    openInRefine(app);
    const QString line = u"2 Light was with God from the start."_s;
    app->click(track(), pointAt(track(), 5200));
    EXPECT_TRUE(app->waitFor(line));
    // While it plays, the verse is shown in a plain text; the one that can be quoted from appears
    // once playback has stopped.
    EXPECT_TRUE(app->all<QuotableText>().isEmpty());

    app->click(l10n.navTranslate());
    app->click(l10n.navRefine());
    EXPECT_FALSE(isPlaying());
    app->find<QuotableText>().selectAll();
    EXPECT_TRUE(app->waitFor(u'"' + line + u'"'));
}

TEST_F(RefineScreenTest, AVersePlayedAloneStaysTheShownVerseOnceItHasEnded) {
    openInRefine(app);
    app->click(track(), pointAt(track(), 5200));
    ASSERT_TRUE(waitUntil([&] { return isPlaying(); }));
    // Its end is where the next verse starts, and the player stops a little past it.
    for (ScriptedPlayer* player : app.audio.players()) {
        if (player->state() == PlayerState::playing) {
            player->advanceTo(12'010ms);
        }
    }
    ASSERT_TRUE(waitUntil([&] { return !isPlaying(); }));
    // At 12'010 ms the position already lies in verse 3, so the shown verse has to come from what
    // was played and not from where the player stopped.
    ASSERT_TRUE(waitUntil([&] { return app->all<QuotableText>().size() == 1; }));
    EXPECT_EQ(app->find<QuotableText>().toPlainText(), u"2 Light was with God from the start."_s);
}

TEST_F(RefineScreenTest, TheTrackEndsAtTheLengthTheTakesCardShows) {
    // The file plays some milliseconds shorter than it was recorded, across a whole second.
    TranslationRecording take = makeTakeWithVerses();
    take.durationMs = 3002;
    take.verseMarkers = {};
    openInRefine(app, take);
    for (ScriptedPlayer* player : app.audio.players()) {
        player->setDuration(2996ms);
    }
    app->click(l10n.playTooltip());
    ASSERT_TRUE(isPlaying());
    app->settle();
    EXPECT_TRUE(app->shows(take.durationFormatted()));
    // 2996 ms cut to whole seconds would read 0:02, beside a card that says 0:03 for 3002 ms.
    EXPECT_FALSE(app->shows(u"0:02"_s));
}

} // namespace
} // namespace orvel::test
