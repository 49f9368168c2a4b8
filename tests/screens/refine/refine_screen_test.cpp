/*
 * Runs the Refine tab inside a whole application, from the header and the track to the composer,
 * the comment thread, voice notes and read-only collections. The fixture owns the application;
 * tests put data in through its stores or act on it by clicks and keys, then check both the
 * widgets and the stored comments. Much of the interface changes after the event that caused it,
 * so checks wait or settle before they look. The later tests follow long threads, whose bubbles
 * are made in groups and let go again, so there a bubble's identity, focus and playback matter as
 * much as its text.
 */
#include "app/app_navigator.h"
#include "app/main_window.h"
#include "l10n/app_localizations.h"
#include "l10n/pericope_labels.h"
#include "l10n/ui_locale.h"
#include "providers/comments/comment_store.h"
#include "providers/projects/collection_store.h"
#include "providers/selection/selection_store.h"
#include "providers/settings/settings_store.h"
#include "providers/takes/take_store.h"
#include "screens/refine/comment_bubble.h"
#include "screens/refine/composer_bar.h"
#include "screens/refine/quotable_text.h"
#include "screens/refine/refine_screen.h"
#include "screens/refine/status_button.h"
#include "support/audio/sound.h"
#include "support/refine/refine_stage.h"
#include "support/ui/selectable_text.h"
#include "support/ui/stepped_animation_timer.h"
#include "support/ui/test_window.h"
#include "views/audio_cards/transport_buttons.h"
#include "views/images/image_pager.h"
#include "views/images/image_thumbnail.h"
#include "views/kit/controls/button.h"
#include "views/kit/controls/label.h"
#include "views/kit/controls/pressable.h"
#include "views/kit/controls/text_field.h"
#include "views/kit/layout/flex_layout.h"
#include "views/kit/layout/scroll_column.h"
#include "views/kit/overlays/snack_bar.h"
#include "views/kit/theme/motion.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QPointer>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>

#include <functional>

#include <gtest/gtest.h>

namespace orvel::test {
namespace {

using namespace std::chrono_literals;

// GoogleTest makes a new fixture for each test, so comments, takes and settings do not carry over.
// Buttons are found by their names in l10n; a test that changes the language has to look up its
// own AppLocalizations, since this one stays as it was built.
class RefineScreenTest : public testing::Test {
protected:
    // Found anew at each call instead of being kept, so a test may open another take in between
    // without holding on to a widget that has gone.
    RefineTrack& track() { return app->find<RefineTrack>(); }
    // Climbs from the widget that shows the text to the bubble around it. The text must be inside
    // a bubble: the climb has no other end, and a text in the composer or the header would run it
    // past the top of the window.
    CommentBubble* bubbleShowing(const QString& text) {
        QWidget* widget = &app->find(text);
        while (qobject_cast<CommentBubble*>(widget) == nullptr) {
            widget = widget->parentWidget();
        }
        return static_cast<CommentBubble*>(widget);
    }
    /// The scrolling page that holds `widget`.
    static ScrollColumn& pageOf(QWidget* widget) {
        // Has the same precondition as the climb to a bubble: the widget must lie inside a
        // scrolling page.
        while (qobject_cast<ScrollColumn*>(widget) == nullptr) {
            widget = widget->parentWidget();
        }
        return static_cast<ScrollColumn&>(*widget);
    }
    /// Scrolls the page to its end a screen at a time, as someone reading it, and calls `seen`
    /// after each screen.
    void readToEnd(ScrollColumn& page, const std::function<void()>& seen = {}) {
        QScrollBar* bar = page.verticalScrollBar();
        // The maximum is read again on each turn, because bubbles made or let go on the way can
        // change the page's length. The bar holds its value within its range, so the last step
        // lands on the end and the loop stops.
        while (bar->value() < bar->maximum()) {
            bar->setValue(bar->value() + page.viewport()->height());
            app->settle();
            if (seen) {
                seen();
            }
        }
    }
    // True for the take's player and for a voice note's alike. A test that must tell them apart
    // asks the screen's own player or counts the playing ones.
    bool isPlaying() {
        return std::ranges::any_of(app.audio.players(), [](const ScriptedPlayer* player) {
            return player->state() == PlayerState::playing;
        });
    }

    /// A comment written `after` the take was recorded.
    RefineComment commentAt(const QString& id, std::chrono::seconds after) {
        RefineComment comment = makeComment(id);
        // The time decides the comment's place in the thread, so a test can put one before,
        // between or after others whatever the order in which they are added.
        comment.createdAt = recordTime() + after;
        return comment;
    }

    /// Gives a thread of `count` comments "c0" on, `apart` from each other, and plays the voice
    /// note of the one numbered `noted`; gives its bubble, or none when it does not play.
    CommentBubble* playingNoteIn(int count, std::chrono::seconds apart, int noted) {
        {
            // The inner block ends the batch before the wait below, which needs the comments on
            // screen.
            const auto batch = app.state().batch();
            for (int number = 0; number < count; ++number) {
                RefineComment comment = commentAt(u"c"_s + QString::number(number), number * apart);
                // One comment gets a voice note, a tone of 2 s, and its stated length of 2000 ms
                // agrees with the file.
                if (number == noted) {
                    comment.audioPath =
                        writeAudioFile(app.profile.outsidePath(u"note.wav"_s), tone(440, 2s));
                    comment.audioDurationMs = 2000;
                }
                app.state().comments().addRefineComment(comment);
            }
        }
        const QString text = u"Text of c"_s + QString::number(noted);
        // Gives nullptr instead of failing here, so the caller's ASSERT_TRUE ends the test before
        // it uses the bubble.
        if (!app->waitFor(text)) {
            return nullptr;
        }
        CommentBubble* playing = bubbleShowing(text);
        app->click(*playing->findChild<TransportButton*>());
        return waitUntil([&] { return isPlaying(); }) ? playing : nullptr;
    }

    /// Comments "Comment 0" on, as a received bundle brings them: at once.
    void addNumberedComments(int count) {
        // The batch lasts until the function returns, so callers wait for the bubbles afterwards
        // and not within it.
        const auto batch = app.state().batch();
        for (int number = 0; number < count; ++number) {
            RefineComment comment = makeComment(u"c"_s + QString::number(number));
            comment.text = u"Comment "_s + QString::number(number);
            app.state().comments().addRefineComment(comment);
        }
    }

    void attach(const QString& source, const QStringList& files) {
        // The answer has to be in place before the menu entry is clicked, because that click asks
        // for the files.
        app.fileDialogs.filesToPick = {files};
        app->click(l10n.moreActions());
        app->click(source);
    }

    // Gives whether the track took the event. An unaccepted one is what a surrounding page would
    // get to scroll with, so false here means that the page has its turn. The event is sent
    // directly, without the queue, so the answer is known on return.
    bool turnWheel(QPoint at, int notches, Qt::KeyboardModifiers keys = {}) {
        // Qt counts a usual wheel notch as 120 units, so one notch is {0, 120} and two are {0,
        // 240}. Positive turns zoom in when Control is held.
        QWheelEvent event(at, track().mapToGlobal(at), {}, {0, 120 * notches}, Qt::NoButton, keys,
                          Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(&track(), &event);
        return event.isAccepted();
    }

    /// The take's own buttons have the same names as the recorder's.
    void clickInBar(const QString& name) {
        for (auto* button : app->find<ComposerBar>().findChildren<IconButton*>()) {
            // Hidden buttons stay children of the bar and may have the wanted name, so visibility
            // is part of the match.
            if (button->isVisible() && button->toolTip() == name) {
                return app->click(*button);
            }
        }
        // Records a failure but does not stop the test; the steps after it still run.
        ADD_FAILURE() << name.toStdString();
    }

    TestApp app;
    const AppLocalizations l10n;
};

// The two callbacks let the helper change what is shown while it checks that no line is cut off.
// With each text the quote moves to its first half, so the place where bold turns to plain shifts
// too, and with it where the lines break.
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

// Follows the tab from its empty state to a usable one: the hint to choose a passage, the hint to
// record first, then the thread of the take. Nothing opens the take by hand, so the focus on rec_1
// must come from its being added.
TEST_F(RefineScreenTest, LeadsFromNoPassageToThePreferredTake) {
    app.state().settings().setTabIndex(tabIndex::refine);
    EXPECT_TRUE(app->waitFor(l10n.refineChooseHint()));
    app.state().selection().selectPericope(makePericope());
    EXPECT_TRUE(app->waitFor(l10n.refineRecordFirst()));

    app.addTake(makeTake());
    EXPECT_TRUE(app->waitFor(l10n.noCommentsYet()));
    EXPECT_EQ(app.state().takes().focus().refineRecording()->id, u"rec_1"_s);
    // The take made here has no text to expand and nothing to step through, so the controls for
    // both stay away.
    EXPECT_FALSE(app->shows(l10n.expandText()));
    EXPECT_FALSE(app->shows(l10n.nextVerse()) || app->shows(l10n.nextSection()));
}

TEST_F(RefineScreenTest, TwoLongPressesSelectVersesAndATapInsideClearsThem) {
    openInRefine(app);
    // Presses at the place of a time on the track, then waits for the chip that names the
    // selection.
    const auto hold = [&](qint64 ms, const QString& expected) {
        app->longPress(track(), pointAt(track(), ms));
        EXPECT_TRUE(app->waitFor(expected));
    };
    // The verses run from 0, 5 and 12 s to the end at 20 s. The first press takes verse 3; the
    // second, in verse 2, stretches the selection over both; the third does not stretch it further
    // but begins again with verse 1.
    hold(14'000, u"from 0:12 to 0:20"_s);
    hold(7000, u"v. 2–3"_s);
    hold(2000, u"from 0:00 to 0:05"_s);

    app->click(track(), pointAt(track(), 3000));
    EXPECT_TRUE(app->waitForGone(u"v. 1"_s));
    // The tap at 3 s falls inside the selection of 0 to 5 s and clears it. It must not also start
    // the verse, as a tap on an unselected verse does.
    EXPECT_FALSE(isPlaying());
}

TEST_F(RefineScreenTest, TheWheelZoomsAboutThePointerAndLeavesThePageItsTurn) {
    openInRefine(app);
    const QPoint pointer = pointAt(track(), 10'000);
    // The take fits the view at first, so a plain notch has nowhere to scroll and is left to the
    // page.
    EXPECT_FALSE(turnWheel(pointer, -1));

    for (int turn = 0; turn < 4; ++turn) {
        turnWheel(pointer, 1, Qt::ControlModifier);
    }
    const double zoomed = track().zoom();
    for (int turn = 0; turn < 2; ++turn) {
        // The time under the pointer is read before the notch and compared after it. Equal within
        // 15 ms, it shows that the zoom is centred on the pointer and not on an edge of the track.
        const qint64 under = track().msAt(pointer.x());
        turnWheel(pointer, 1, Qt::ControlModifier);
        EXPECT_NEAR(track().msAt(pointer.x()), under, 15);
    }
    // The factor is 1.18 for a notch, and notches multiply: two make 1.18 * 1.18, about 1.39.
    EXPECT_DOUBLE_EQ(track().zoom(), zoomed * 1.18 * 1.18);

    const qint64 leftEdge = track().msAt(0);
    // Now that a part of the take is out of view, the same plain notch is accepted and moves the
    // left edge to a later time.
    EXPECT_TRUE(turnWheel(pointer, -1));
    EXPECT_GT(track().msAt(0), leftEdge);

    app->click(l10n.zoomToFitTooltip());
    // Fitted again, the take's end at 20'000 ms lies on the right edge, give or take a pixel.
    EXPECT_NEAR(track().viewXOf(20'000), track().width(), 1);
}

TEST_F(RefineScreenTest, ShiftAndTheArrowsSelectFromThePlayheadEitherWay) {
    openInRefine(app);
    // Keys go to the focused widget, so the track needs the keyboard before the arrows can move
    // its playhead.
    track().setFocus(Qt::TabFocusReason);
    for (int second = 0; second < 10; ++second) {
        app->press(Qt::Key_Right);
    }
    // The playhead stands at 10 s after ten presses and is the fixed end of the selection. The
    // other end moves by a second: 9, 8, 9, then back to 10, where the selection is empty, and
    // from there to 11, 12 and 11. The playhead itself may not move meanwhile.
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
            // An empty chip stands for no selection; the chip of the step before, 0:09 to 0:10, is
            // the one that must go.
            EXPECT_TRUE(app->waitForGone(u"from 0:09 to 0:10"_s));
        } else {
            EXPECT_TRUE(app->waitFor(chip)) << chip.toStdString();
        }
    }
}

TEST_F(RefineScreenTest, APinchZoomsAndItsEndIsNoTap) {
    openInRefine(app);
    const std::unique_ptr<QPointingDevice> screen(QTest::createTouchDevice());
    QWidget* view = &track();
    // Makes a new sequence at each call, which sends its points as one event when the temporary
    // ends. A finger that does not move is still listed as stationary, or the event would not hold
    // both.
    const auto touch = [&] { return QTest::touchEvent(view, screen.get()); };
    touch().press(0, {200, 20}).press(1, {300, 20});
    touch().stationary(0).move(1, {400, 20});
    touch().stationary(0).release(1, {400, 20});
    touch().release(0, {200, 20});
    app->settle();

    // Spread from 100 to 200 pixels, the fingers double the zoom from its opening value of 40.
    EXPECT_DOUBLE_EQ(track().zoom(), 80);
    // The fingers lift one after the other, and the last one leaves a single point on the track,
    // which must not count as a tap that plays.
    EXPECT_FALSE(isPlaying());
}

TEST_F(RefineScreenTest, AnotherTakeStartsAfresh) {
    openInRefine(app);
    app.state().comments().addRefineComment(makeComment());
    app->click(l10n.replyTooltip());
    app->click(l10n.zoomIn());
    app->click(l10n.expandText());
    // The drag goes backwards, yet its selection runs from the earlier time to the later, 0:02 to
    // 0:04.
    app->drag(track(), pointAt(track(), 4000), pointAt(track(), 2000));
    app->click(l10n.playTooltip());
    ASSERT_TRUE(isPlaying());

    openInRefine(app, makeTakeWithVerses(u"rec_2"_s));
    EXPECT_FALSE(isPlaying());
    // 40 is the zoom a take opens with, so the step of zooming in was not carried over.
    EXPECT_EQ(track().zoom(), 40);
    EXPECT_TRUE(app->shows(l10n.expandText()));
    EXPECT_FALSE(app->shows(u"from 0:02 to 0:04"_s));
    // The text is gone in both places where it could be: the first take's bubble, and the quote
    // above the composer of the reply that was begun.
    EXPECT_FALSE(app->shows(u"Text of comment-1"_s));
}

TEST_F(RefineScreenTest, TheTakesFactsKeepTheirOwnDirectionsInArabic) {
    // The language is set before the take is opened. The fixture's l10n does not follow it, so the
    // Arabic texts are looked up below.
    app.state().settings().setUiLanguage(u"ar"_s);
    TranslationRecording take = makeTakeWithVerses();
    take.label = u"Mine"_s;
    openInRefine(app, take);
    const AppLocalizations arabic = lookupAppLocalizations(Locale("ar"));
    const QStringList texts = app->visibleTexts();
    // Name, date and comment count share one text, found here by the take's name. Each part stands
    // between U+2068, which opens an isolate with the direction of its own first strong letter,
    // and U+2069, which closes it.
    const auto subtitle =
        std::ranges::find_if(texts, [](const QString& text) { return text.contains(u"Mine"_s); });
    ASSERT_NE(subtitle, texts.end());
    // A Latin name beside the date would otherwise carry the date's day number to its side.
    EXPECT_TRUE(subtitle->startsWith(u"\u2068Mine\u2069  ·  \u2068"_s)) << subtitle->toStdString();
    EXPECT_TRUE(subtitle->endsWith(u"\u2068"_s + arabic.commentCount(0) + u"\u2069"_s))
        << subtitle->toStdString();
}

// Names from another install may hold anything: the header shows a take's name and its passage's
// title on one line, a name of which nothing would show as the take's number, and such a title as
// the passage's verses.
TEST_F(RefineScreenTest, TheHeaderShowsNamesOnOneLineAndWhatTellsThemApartWhenNothingShows) {
    struct Case {
        QString name;
        QString title;
        QString shownName;
        QString shownTitle;
    };
    // An expectation left out means that the fallback must show. The first name is blank and the
    // second has nothing visible in it, so both takes go by number. In the third case U+0001 and
    // U+0007 disappear, while the tab, the line breaks and the line separator each become a space.
    const Case cases[] = {{.name = u"  "_s, .title = u"Light"_s, .shownTitle = u"Light"_s},
                          {.name = u"\u0001\u200e\t"_s, .title = u"\u2028 "_s},
                          {.name = u"Hau\u0001sa\tintro\nof\u2028Musa"_s,
                           .title = u"The\nWord\u0007"_s,
                           .shownName = u"Hausa intro of Musa"_s,
                           .shownTitle = u"The Word"_s}};
    int number = 0;
    for (const Case& shown : cases) {
        TranslationRecording made = makeTakeWithVerses(u"rec_%1"_s.arg(++number));
        made.label = shown.name;
        // The take is used as addTake gives it back, since the number expected below is read from
        // its orderIndex: index 0 is shown as recording 1.
        const TranslationRecording take = app.addTake(made);
        Pericope passage = makePericope(take.pericopeId, take.indexReference);
        passage.title = shown.title;
        app.state().selection().selectPericope(passage);
        app.navigator().openInRefine(take);
        app->settle();
        const QString name = u"\u2068"_s +
                             (shown.shownName.isEmpty() ? l10n.recordingNumber(take.orderIndex + 1)
                                                        : shown.shownName) +
                             u"\u2069"_s;
        const QString title =
            shown.shownTitle.isEmpty()
                ? formatPericopeBookReference(passage.book, l10n, passage.reference)
                : shown.shownTitle;
        const QStringList texts = app->visibleTexts();
        EXPECT_TRUE(std::ranges::any_of(
            texts, [&](const QString& text) { return text.startsWith(name + u"  ·  "_s); }))
            << shown.name.toStdString() << ": " << texts.join(u" | "_s).toStdString();
        EXPECT_TRUE(texts.contains(title))
            << shown.title.toStdString() << ": " << texts.join(u" | "_s).toStdString();
    }
}

TEST_F(RefineScreenTest, AnImportedAuthorsNameShowsOnOneLine) {
    openInRefine(app);
    RefineComment comment = makeComment(u"imported"_s);
    comment.authorIsImported = true;
    // With no fingerprint the author is told as unknown. A later test leaves the fingerprint as
    // makeComment gives it and expects "Not verified" instead.
    comment.authorFingerprint.clear();
    comment.authorName = u"Ami\nna\u0007"_s;
    app.state().comments().addRefineComment(comment);
    ASSERT_TRUE(app->waitFor(u"Text of imported"_s));
    const QStringList texts = app->visibleTexts();
    EXPECT_TRUE(texts.contains(u"Ami na  "_s + l10n.unknownAuthor()))
        << texts.filter(l10n.unknownAuthor()).join(u" | "_s).toStdString();
}

TEST_F(RefineScreenTest, TheHeardVerseShowsWhilePlayingAndCanBeQuotedOnceTheTabWasLeft) {
    openInRefine(app);
    const QString line = u"2 Light was with God from the start."_s;
    // 5200 ms lies just inside verse 2, which starts at 5000; the tap plays that verse.
    app->click(track(), pointAt(track(), 5200));
    EXPECT_TRUE(app->waitFor(line));
    // During playback the verse is a plain text, not one to select from.
    EXPECT_TRUE(app->all<QuotableText>().isEmpty());

    app->click(l10n.navTranslate());
    app->click(l10n.navRefine());
    EXPECT_FALSE(isPlaying());
    // Leaving the tab stopped the sound, so the verse is now in a QuotableText. Selecting it is
    // enough to put the words, in quotation marks, into the composer.
    app->find<QuotableText>().selectAll();
    EXPECT_TRUE(app->waitFor(u'"' + line + u'"'));
}

TEST_F(RefineScreenTest, AVersePlayedAloneStaysTheShownVerseOnceItHasEnded) {
    openInRefine(app);
    app->click(track(), pointAt(track(), 5200));
    ASSERT_TRUE(waitUntil([&] { return isPlaying(); }));
    // Its end is where the next verse starts, and the player stops a little past it.
    for (ScriptedPlayer* player : app.audio.players()) {
        // Players that are not playing are left alone; the one that is gets moved 10 ms past the
        // end of verse 2 at 12'000 ms.
        if (player->state() == PlayerState::playing) {
            player->advanceTo(12'010ms);
        }
    }
    ASSERT_TRUE(waitUntil([&] { return !isPlaying(); }));
    ASSERT_TRUE(waitUntil([&] { return app->all<QuotableText>().size() == 1; }));
    // Going by the position alone, 12'010 ms would give verse 3. The verse that was played must
    // stay, so that it can be quoted.
    EXPECT_EQ(app->find<QuotableText>().toPlainText(), u"2 Light was with God from the start."_s);
}

TEST_F(RefineScreenTest, AReplyQuotesWhatItAnswersAndBlankTextSendsNothing) {
    openInRefine(app);
    app.state().comments().addRefineComment(makeComment());
    app->click(l10n.replyTooltip());
    app->type(u"  "_s);
    app->press(Qt::Key_Return);
    // The two spaces were refused: the one comment is the one being answered. The refusal must
    // also leave the reply as it was, because the quote is checked on the next send.
    EXPECT_EQ(commentsOn(app).size(), 1);

    app->fill(app->find<TextField>(), u" Agreed "_s);
    app->press(Qt::Key_Return);
    const RefineComment reply = commentsOn(app).last();
    // The spaces around the text are cut off before it is stored.
    EXPECT_EQ(reply.text, u"Agreed"_s);
    EXPECT_EQ(reply.textReference, u"Text of comment-1"_s);
    EXPECT_EQ(reply.authorName, u"Amina"_s);
    EXPECT_TRUE(app->find<TextField>().text().isEmpty());
    // With its text gone, the composer offers the microphone again in the place of sending.
    EXPECT_TRUE(app->shows(l10n.recordVoiceNote()));
}

TEST_F(RefineScreenTest, OnlyPicturesThatWereSentKeepTheirFiles) {
    openInRefine(app);
    const auto stored = [&] {
        return QDir(app.profile.supportPath(u"comment_images"_s)).entryList(QDir::Files).size();
    };
    const QStringList pictures{makePictureFile(app, u"a.png"_s), makePictureFile(app, u"b.png"_s)};
    attach(l10n.uploadImage(), pictures);
    app->click(l10n.removeImage());
    app->click(l10n.sendTooltip());
    EXPECT_EQ(commentsOn(app).value(0).images.size(), 1);

    attach(l10n.uploadImage(), pictures);
    ASSERT_TRUE(app->waitFor(l10n.removeImage()));
    // The sent picture has one file and the two waiting in the composer have theirs. The picture
    // removed before sending has already lost its own, or this would be four.
    EXPECT_EQ(stored(), 3);
    app.save();
    app.stop();
    // Stopping the application drops what the composer still held, files included, and leaves the
    // one that a stored comment refers to.
    EXPECT_EQ(stored(), 1);
}

TEST_F(RefineScreenTest, APickedFileThatHoldsNoPictureIsToldAndTheOthersAreKept) {
    openInRefine(app);
    const QString notAPicture = makeFile(app.profile.outsidePath(u"notes.png"_s), "GIF89a, no");
    // The first pick holds nothing usable. The second mixes the same bad file with a good one, to
    // show that one failure does not cost the rest.
    const QList<QStringList> picks{{notAPicture}, {notAPicture, makePictureFile(app, u"a.png"_s)}};
    for (const QStringList& files : picks) {
        attach(l10n.uploadImage(), files);
        EXPECT_TRUE(waitUntil([&] { return app.snackBarText() == l10n.importFailed(); }))
            << files.size();
        // Without this the second round could pass on the message left by the first.
        app.context().ui.snackBars.clear();
    }
    EXPECT_EQ(app->all<ImageThumbnail>().size(), 1);
}

TEST_F(RefineScreenTest, ASinglePictureIsCroppedFirstAndOpensFromItsBubble) {
    openInRefine(app);
    // A picture picked alone goes through the crop page first, whereas two at once land straight
    // in the composer, as the tests above rely on.
    attach(l10n.uploadImage(), {makePictureFile(app, u"a.png"_s)});
    ASSERT_TRUE(app->waitFor(l10n.cropImageTitle()));
    // Done takes no tap until the picture has been decoded.
    app->clickWhenReady(l10n.doneButton());
    app->click(l10n.sendTooltip());
    app->click(l10n.openImage());
    EXPECT_TRUE(app->find<ImagePager>().current() == commentsOn(app).value(0).images.value(0));
}

TEST_F(RefineScreenTest, APickedStatusIsStoredAndToldInTheThread) {
    const TranslationRecording take = openInRefine(app);
    app->click(app->find<StatusButton>());
    app->click(l10n.statusRefined());
    // The change of status is itself an entry in the thread, so the hint for an empty thread has
    // to go.
    EXPECT_TRUE(app->waitForGone(l10n.noCommentsYet()));
    // The take is read again by its id, because the copy from before the click still has the old
    // status.
    EXPECT_EQ(app.state().takes().recordingById(take.id)->status, RecordingStatus::refined);
}

TEST_F(RefineScreenTest, ImportedAudioGoesWithTheTypedTextAndPlaysOnThroughAReaction) {
    openInRefine(app);
    app->fill(app->find<TextField>(), u"Like this"_s);
    // A picture offered as audio cannot be imported. The typed text has to survive that failure,
    // as it is sent with the real recording further down.
    attach(l10n.uploadAudio(), {makePictureFile(app, u"a.png"_s)});
    EXPECT_TRUE(waitUntil([&] { return app.snackBarText() == l10n.importFailed(); }));
    app.context().ui.snackBars.clear();

    attach(l10n.uploadAudio(),
           {writeAudioFile(app.profile.outsidePath(u"a.wav"_s), tone(440, 2s))});
    ASSERT_TRUE(app->waitFor(l10n.continueRecording()));
    app->click(l10n.sendTooltip());
    const RefineComment comment = commentsOn(app).value(0);
    EXPECT_EQ(comment.text, u"Like this"_s);
    EXPECT_EQ(comment.audioDurationMs, 2000);

    const qsizetype playerCount = app.audio.players().size();
    // Playing the note takes one more player, which the count before and after shows.
    app->click(*app->find<CommentBubble>().findChild<TransportButton*>());
    EXPECT_EQ(app.audio.players().size(), playerCount + 1);
    app->click(l10n.addReactionTooltip());
    app->click(u"👍"_s);
    // The reaction changes the bubble while its note is sounding, and the sound must not break
    // off.
    EXPECT_TRUE(waitUntil([&] { return commentsOn(app).first().hasReactions(); }));
    EXPECT_TRUE(isPlaying());
    // A second click on the same reaction takes it back.
    app->click(u"👍"_s);
    EXPECT_FALSE(commentsOn(app).first().hasReactions());
}

TEST_F(RefineScreenTest, AnImportedNoteShowsItsLengthBeforeItIsPlayed) {
    openInRefine(app);
    // Two lengths in a row, so a length left over from the first note would be caught: 0:03 and
    // then 0:05. Discarding in between gives the composer back for the next import.
    for (const auto length : {3s, 5s}) {
        const QString name = u"%1.wav"_s.arg(length.count());
        attach(l10n.uploadAudio(),
               {writeAudioFile(app.profile.outsidePath(name), tone(440, length))});
        ASSERT_TRUE(app->waitFor(l10n.continueRecording()));
        EXPECT_TRUE(app->shows(u"0:0%1"_s.arg(length.count()))) << length.count();
        app->click(l10n.discardVoiceNote());
        ASSERT_TRUE(app->waitForGone(l10n.continueRecording()));
    }
}

TEST_F(RefineScreenTest, TheKeyboardStaysOnTheReactionButtonOnceAReactionIsChosen) {
    openInRefine(app);
    app.state().comments().addRefineComment(makeComment(u"comment-1"_s));
    app.state().comments().addRefineComment(makeComment(u"comment-2"_s));
    ASSERT_TRUE(waitUntil([&] { return app->all<CommentBubble>().size() == 2; }));
    // Held by reference across the reaction, so this bubble must live through it; its footer may
    // be replaced, but not the bubble. The second comment is there so that the keyboard could go
    // astray into another bubble, which isAncestorOf would notice.
    const CommentBubble& first = *app->all<CommentBubble>().first();
    const auto keyboardIsOnReactionButton = [&] {
        const QWidget* focused = QApplication::focusWidget();
        return focused && first.isAncestorOf(focused) &&
               focused->toolTip() == l10n.addReactionTooltip();
    };
    for (auto* button : first.findChildren<IconButton*>()) {
        if (button->toolTip() == l10n.addReactionTooltip()) {
            button->setFocus(Qt::TabFocusReason);
        }
    }
    ASSERT_TRUE(keyboardIsOnReactionButton());

    // Return opens the choice of reactions, Tab moves onto one of them, and the second Return
    // picks it.
    app->press(Qt::Key_Return);
    ASSERT_TRUE(app->waitFor(u"👍"_s));
    app->press(Qt::Key_Tab);
    app->press(Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return commentsOn(app).first().hasReactions(); }));
    // The footer is made anew with the reaction's chip in it.
    EXPECT_TRUE(waitUntil(keyboardIsOnReactionButton));
}

TEST_F(RefineScreenTest, AVoiceNoteLetsTheTakePlayOnUntilItsPreviewStarts) {
    openInRefine(app);
    const RefinePlayer& take = app->find<RefineScreen>().player();
    // Counts the players that sound at the moment, so that two at once can be told from one.
    const auto playerCount = [&] {
        return std::ranges::count(app.audio.players(), PlayerState::playing,
                                  &ScriptedPlayer::state);
    };
    app->click(l10n.playTooltip());
    ASSERT_TRUE(take.isPlaying());

    clickInBar(l10n.recordVoiceNote());
    ASSERT_TRUE(app->waitFor(l10n.sendVoiceNote()));
    app.audio.microphone()->speak(tone(440, 1s));
    // The take is still playing and has a pause button of the same name, which is why this one is
    // looked for in the bar. Pausing the recording must leave the take alone.
    clickInBar(l10n.pauseTooltip());
    EXPECT_TRUE(take.isPlaying());
    clickInBar(l10n.previewTooltip());
    ASSERT_TRUE(app->waitFor(l10n.continueRecording()));
    // Starting the preview pauses the take, so one player is left sounding.
    EXPECT_TRUE(waitUntil([&] { return take.isPaused() && playerCount() == 1; }));

    app->click(l10n.playTooltip());
    EXPECT_TRUE(take.isPlaying());
    // It works the other way too: the take starts again and the preview gives way, which keeps the
    // count at one.
    EXPECT_TRUE(waitUntil([&] { return playerCount() == 1; }));
}

// What the engine gives as the reason is English, but of the microphone the user hears in the
// language of the interface: whether it could not be opened, or stopped during a voice note.
TEST_F(RefineScreenTest, AVoiceNoteTellsTheMicrophonesTroubleInTheUsersLanguage) {
    app.state().settings().setUiLanguage(u"ar"_s);
    openInRefine(app);
    const AppLocalizations arabic = lookupAppLocalizations(Locale("ar"));
    app.audio.refuseMicrophone(MicrophoneException::Reason::noDevice);
    clickInBar(arabic.recordVoiceNote());
    EXPECT_TRUE(app->waitFor(arabic.recordingFailed(arabic.recordingFailedNoMicrophone())));
    // Removes the first message before the second trouble is caused.
    app.context().ui.snackBars.clear();

    // With nullopt the microphone opens again, so the next failure comes in the middle of a
    // recording.
    app.audio.refuseMicrophone(std::nullopt);
    clickInBar(arabic.recordVoiceNote());
    ASSERT_TRUE(app->waitFor(arabic.sendVoiceNote()));
    app.audio.microphone()->fail();
    EXPECT_TRUE(app->waitFor(arabic.recordingFailed(arabic.recordingFailedMicrophoneStopped())));
}

TEST_F(RefineScreenTest, AVoiceNoteIsRecordedPreviewedAndSentByKeysAlone) {
    openInRefine(app);
    const auto& bar = app->find<ComposerBar>();
    const auto keyboardIsOn = [&](const QString& tooltip) {
        const QWidget* focused = QApplication::focusWidget();
        return focused && bar.isAncestorOf(focused) && focused->toolTip() == tooltip;
    };
    for (auto* button : bar.findChildren<IconButton*>()) {
        if (button->isVisible() && button->toolTip() == l10n.recordVoiceNote()) {
            button->setFocus(Qt::TabFocusReason);
        }
    }
    // The test begins with the keyboard on the microphone button; from here on it uses keys alone.
    ASSERT_TRUE(keyboardIsOn(l10n.recordVoiceNote()));

    // Each button makes way for another, which the keyboard must meet in the bar: left to the
    // stage's navigation, the next space would leave the tab.
    app->press(Qt::Key_Space);
    ASSERT_TRUE(waitUntil([&] { return keyboardIsOn(l10n.pauseTooltip()); }));
    app.audio.microphone()->speak(tone(440, 1s));
    app->press(Qt::Key_Space);
    ASSERT_TRUE(waitUntil([&] { return keyboardIsOn(l10n.resumeTooltip()); }));
    // The way to the preview is one step back from the resume button.
    app->press(Qt::Key_Backtab, Qt::ShiftModifier);
    ASSERT_TRUE(keyboardIsOn(l10n.previewTooltip()));
    app->press(Qt::Key_Space);
    ASSERT_TRUE(app->waitFor(l10n.continueRecording()));
    // The button's name depends on whether the preview is sounding just then, so both names are
    // accepted.
    EXPECT_TRUE(waitUntil(
        [&] { return keyboardIsOn(l10n.pauseTooltip()) || keyboardIsOn(l10n.playTooltip()); }));

    // The number of steps is bounded: if the send button cannot be reached, the assertion below
    // fails instead of the loop going round for good.
    for (int step = 0; step < 4 && !keyboardIsOn(l10n.sendTooltip()); ++step) {
        app->press(Qt::Key_Tab);
    }
    ASSERT_TRUE(keyboardIsOn(l10n.sendTooltip()));
    app->press(Qt::Key_Space);
    ASSERT_TRUE(waitUntil([&] { return commentsOn(app).size() == 1; }));
    EXPECT_TRUE(commentsOn(app).front().isAudio());
    // After sending, the send button is gone and the keyboard must be back where the test began,
    // ready for another note.
    EXPECT_TRUE(waitUntil([&] { return keyboardIsOn(l10n.recordVoiceNote()); }));
}

TEST_F(RefineScreenTest, ABubbleNamesItsVersesAndItsChipPlaysOrSeeks) {
    openInRefine(app);
    const RefinePlayer& player = app->find<RefineScreen>().player();
    RefineComment range = makeComment();
    range.audioReferenceMs = 6000;
    range.audioReferenceEndMs = 14'000;
    range.audioReferenceVerseLabel = u"v. 2–3"_s;
    range.textReference = u"Light"_s;
    range.textReferenceVerseLabel = u"2"_s;
    RefineComment point = makeComment(u"comment-2"_s);
    point.audioReferenceMs = 3000;
    // As another install may have kept a range dragged backwards.
    RefineComment reversed = makeComment(u"comment-3"_s);
    reversed.audioReferenceMs = 12'000;
    reversed.audioReferenceEndMs = 4000;
    app.state().comments().addRefineComment(range);
    app.state().comments().addRefineComment(point);
    app.state().comments().addRefineComment(reversed);

    // What a screen reader says holds the verses that are shown.
    EXPECT_TRUE(app->waitFor(u"v. 2 Light"_s));
    // A comment on a single moment has no end to play to, so its chip moves the playhead to 3 s
    // and leaves the take silent.
    app->click(u"at 0:03"_s);
    EXPECT_FALSE(player.isPlaying());
    EXPECT_EQ(player.positionMs(), 3000);
    app->click(u"v. 2–3 from 0:06 to 0:14"_s);
    EXPECT_TRUE(player.isPlaying());
    // A chip with a range plays from the start of the range, here 6 s.
    EXPECT_EQ(player.positionMs(), 6000);
    app->click(u"from 0:04 to 0:12"_s);
    EXPECT_TRUE(player.isPlaying());
    // The ends stored as 12 s and 4 s are put in order, both in the chip's text and for playing,
    // which starts at 4 s.
    EXPECT_EQ(player.positionMs(), 4000);
}

// A thread of thousands opens with the bubbles that it shows and those of its newest comments;
// the others are made as they scroll into view, or as the keyboard reaches them.
TEST_F(RefineScreenTest, ALongThreadMakesItsBubblesAsTheyAreSeen) {
    openInRefine(app);
    constexpr int count = 300;
    addNumberedComments(count);
    ASSERT_TRUE(app->waitFor(u"Comment 299"_s));
    const auto made = [this] { return app->all<CommentBubble>().size(); };
    // Of 300 comments at most 75 may have a bubble at first. The first and the last comments are
    // among them, and those in the middle are not.
    EXPECT_LE(made(), count / 4);
    EXPECT_TRUE(app->shows(u"Comment 0"_s));
    EXPECT_FALSE(app->shows(u"Comment 150"_s));

    // Tab goes on from the first comments into those not made yet.
    bubbleShowing(u"Comment 31"_s)
        ->findChildren<IconButton*>()
        .last()
        ->setFocus(Qt::TabFocusReason);
    // Comment 31 is the 32nd and ends the first group. Tab from its last button leads into the
    // next one, which has to be made before it can take the keyboard.
    app->press(Qt::Key_Tab);
    EXPECT_TRUE(app->waitFor(u"Comment 40"_s));
    // Reaching the next group must not make the whole thread: fewer than 150 bubbles are allowed.
    EXPECT_LT(made(), count / 2);

    // A removal far down the thread reaches the bubbles that are made.
    app.state().comments().deleteRefineComment(u"rec_1"_s, u"c299"_s);
    EXPECT_TRUE(app->waitForGone(u"Comment 299"_s));
    EXPECT_TRUE(app->shows(u"Comment 298"_s));
}

// A comment added or removed before a bubble moves the bubble into the next group or the one
// before: it goes along as it is, and its voice note plays on.
TEST_F(RefineScreenTest, ABubbleKeepsPlayingAsCommentsComeAndGoBeforeIt) {
    openInRefine(app);
    // With 2 minutes between comments, c31 stands at 62 minutes as the 32nd, the last of its
    // group. One comment put in before it pushes it into the next.
    const QPointer<CommentBubble> playing = playingNoteIn(70, 2min, 31);
    ASSERT_TRUE(playing);
    QWidget* button = playing->findChild<TransportButton*>();
    button->setFocus(Qt::TabFocusReason);

    // At 1 minute it falls between c0 at 0 and c1 at 2 minutes, ahead of the playing bubble.
    app.state().comments().addRefineComment(commentAt(u"earlier"_s, 1min));
    ASSERT_TRUE(app->waitFor(u"Text of earlier"_s));
    // The same pointer, not just the same text, shows that the bubble was moved and not made anew.
    // A new one would have lost its player and the keyboard.
    EXPECT_EQ(bubbleShowing(u"Text of c31"_s), playing);
    app.state().comments().deleteRefineComment(u"rec_1"_s, u"earlier"_s);
    ASSERT_TRUE(app->waitForGone(u"Text of earlier"_s));
    EXPECT_EQ(bubbleShowing(u"Text of c31"_s), playing);
    EXPECT_TRUE(isPlaying());
    EXPECT_TRUE(button->hasFocus());
    EXPECT_TRUE(button->isVisible());
}

// Read through to its end, a long thread keeps the bubbles near what it shows, and those that
// hold the keyboard; scrolled back, it shows the first again.
TEST_F(RefineScreenTest, ALongThreadReadToItsEndLetsGoOfWhatIsFarBehind) {
    openInRefine(app);
    constexpr int count = 600;
    addNumberedComments(count);
    ASSERT_TRUE(app->waitFor(u"Comment 0"_s));
    QWidget* kept = bubbleShowing(u"Comment 0"_s)->findChildren<IconButton*>().last();
    // The keyboard is in the bubble of Comment 0, so that bubble's group has to be kept however
    // far the page is scrolled.
    kept->setFocus(Qt::TabFocusReason);
    // Comment 1 does not hold the keyboard itself; it is expected to stay because it shares the
    // group with the one that does. The QPointer turns null if the bubble is deleted.
    const QPointer<QWidget> keptBubble = bubbleShowing(u"Comment 1"_s);

    ScrollColumn& page = pageOf(keptBubble);
    QPointer<QWidget> farBubble;
    readToEnd(page, [&] {
        // Remembers the bubble of Comment 40 when it is first seen on the way down. It lies in the
        // second group, which nothing holds on to, so by the end the pointer must be null.
        if (!farBubble && app->shows(u"Comment 40"_s)) {
            farBubble = bubbleShowing(u"Comment 40"_s);
        }
    });
    ASSERT_TRUE(app->shows(u"Comment 599"_s));
    // Fewer than 200 of 600 bubbles may be left after the whole thread has been shown once.
    EXPECT_LT(app->all<CommentBubble>().size(), count / 3);
    EXPECT_TRUE(keptBubble);
    EXPECT_TRUE(kept->hasFocus());
    EXPECT_FALSE(farBubble) << "a bubble far behind is kept";

    QScrollBar* bar = page.verticalScrollBar();
    bar->setValue(0);
    // Goes down by half a screen at a time, since bubbles are made as they come near, and gives up
    // after ten steps.
    for (int step = 0; step < 10 && !app->shows(u"Comment 40"_s); ++step) {
        bar->setValue(bar->value() + page.viewport()->height() / 2);
        app->settle();
    }
    EXPECT_TRUE(app->shows(u"Comment 40"_s));
}

// A voice note whose bubble is let go far out of view stops. The keyboard, kept in the newest
// group while the thread is read to its end and back, goes on by Shift+Tab into the group before,
// which was let go meanwhile, and finds its last comment there.
TEST_F(RefineScreenTest, ANoteLetGoFarOutOfViewStopsAndTheKeyboardReachesWhatWasLetGo) {
    openInRefine(app);
    // The note is in c5, in the first group, while the keyboard goes to the newest. So nothing but
    // the note itself could keep the first group.
    const QPointer<CommentBubble> playing = playingNoteIn(600, 1min, 5);
    ASSERT_TRUE(playing);
    // The newest group holds the last 24 of 600.
    QWidget* kept = bubbleShowing(u"Text of c576"_s);
    // c576 is the first bubble of the newest group, as 600 - 24 = 576, so going back from it leads
    // out of the group.
    kept->setFocus(Qt::TabFocusReason);

    ScrollColumn& page = pageOf(kept);
    readToEnd(page);
    // The pointer turns null when the bubble is deleted, and the note's sound must end with it.
    ASSERT_TRUE(waitUntil([&] { return !playing; })) << "the note's bubble is kept";
    EXPECT_FALSE(isPlaying());
    page.verticalScrollBar()->setValue(0);
    ASSERT_TRUE(app->waitFor(u"Text of c0"_s));
    app->settle();
    // This has to hold for the rest to mean something: if c575 still had its bubble, Shift+Tab
    // would not need to make it.
    ASSERT_FALSE(app->shows(u"Text of c575"_s)) << "the group before the newest is kept";
    ASSERT_TRUE(kept->hasFocus());

    app->press(Qt::Key_Backtab, Qt::ShiftModifier);
    ASSERT_TRUE(app->waitFor(u"Text of c575"_s));
    const QWidget* focused = QApplication::focusWidget();
    ASSERT_NE(focused, nullptr);
    // The keyboard must land in the last comment of the remade group, the neighbour of c576, and
    // not in its first.
    EXPECT_TRUE(bubbleShowing(u"Text of c575"_s)->isAncestorOf(focused));
    EXPECT_FALSE(focused->visibleRegion().isEmpty()) << "the keyboard's place is out of view";
}

// Comments that a bundle brings one after another between two others fill the group that holds
// them until it is split in two: each shows in its place, and the bubble before them plays on.
TEST_F(RefineScreenTest, CommentsBroughtBetweenOthersShowInTheirPlaceAndLetABubblePlayOn) {
    openInRefine(app);
    const QPointer<CommentBubble> playing = playingNoteIn(40, 1h, 3);
    ASSERT_TRUE(playing);

    for (int number = 0; number < 40; ++number) {
        // The comments start at 3 h, the very time of c3, and go on by seconds, so they belong
        // after c3 and before c4 at 4 h. between0 ties with c3 and is expected after it.
        app.state().comments().importOrMergeRefineComment(
            commentAt(u"between"_s + QString::number(number), 3h + number * 1s));
        // Settling after each one lets the thread take them singly, so that the group grows step
        // by step instead of being laid out once.
        app->settle();
    }
    EXPECT_EQ(bubbleShowing(u"Text of c3"_s), playing);
    EXPECT_TRUE(isPlaying());
    ScrollColumn& page = pageOf(playing);
    const auto topOf = [this](const QString& text) {
        // Screen coordinates make bubbles of different groups comparable, whatever their parents
        // are.
        return bubbleShowing(text)->mapToGlobal(QPoint()).y();
    };
    const auto expectInOrder = [&](const QStringList& texts) {
        // Compares neighbours, which is enough for the order of the whole list.
        for (qsizetype place = 1; place < texts.size(); ++place) {
            EXPECT_LT(topOf(texts[place - 1]), topOf(texts[place])) << texts[place].toStdString();
        }
    };
    expectInOrder({u"Text of c2"_s, u"Text of c3"_s, u"Text of between0"_s, u"Text of between1"_s});
    // Where the group was split in two.
    page.reveal(*bubbleShowing(u"Text of between28"_s), 0.0, 0ms);
    ASSERT_TRUE(waitUntil([&] { return app->shows(u"Text of between30"_s); }));
    expectInOrder({u"Text of between28"_s, u"Text of between29"_s, u"Text of between30"_s});
    page.scrollToEnd();
    ASSERT_TRUE(waitUntil([&] { return app->shows(u"Text of c39"_s); }));
    // The last one brought in is followed by c4, which the insertion pushed down, and the thread
    // still ends with c39.
    expectInOrder({u"Text of between39"_s, u"Text of c4"_s, u"Text of c39"_s});
}

// Also in a thread long enough that the bubbles between its first and its newest are not made.
TEST_F(RefineScreenTest, ASentCommentIsScrolledIntoView) {
    openInRefine(app);
    {
        // In a block of its own, so the batch is over before the application settles with 80
        // comments.
        const auto batch = app.state().batch();
        for (int number = 0; number < 80; ++number) {
            app.state().comments().addRefineComment(makeComment(u"c"_s + QString::number(number)));
        }
    }
    app->settle();
    app->fill(app->find<TextField>(), u"The newest"_s);
    app->press(Qt::Key_Return);
    ASSERT_TRUE(app->waitFor(u"The newest"_s));
    EXPECT_TRUE(test::waitUntil([&] {
        // The text is looked up again at each try, because the thread may still be moving or
        // making bubbles while the test waits.
        const QWidget& newest = app->find(u"The newest"_s);
        const QWidget* page = &newest;
        while (qobject_cast<const ScrollColumn*>(page) == nullptr) {
            page = page->parentWidget();
        }
        const QWidget* viewport = static_cast<const ScrollColumn*>(page)->viewport();
        const QRect shown(newest.mapTo(viewport, QPoint()), newest.size());
        // The text must lie wholly inside the viewport; a part of it showing is not enough.
        return viewport->rect().contains(shown);
    }));
}

TEST_F(RefineScreenTest, TheThreadGlidesDownToASentCommentInThreeTenthsOfASecond) {
    openInRefine(app);
    addNumberedComments(20);
    app->settle();
    ScrollColumn& page = pageOf(&app->find(u"Comment 0"_s));
    // Starts from the top, so there is a way to glide.
    page.verticalScrollBar()->setValue(0);
    // Held from here, the glide moves only as the test moves it.
    test::SteppedAnimationTimer animations;
    // Motion is turned on after the thread stands at its top and the timer is held, so the glide
    // to the sent comment is what gets measured.
    setMotionEnabled(app.window(), true);
    app->fill(app->find<TextField>(), u"The newest"_s);
    app->press(Qt::Key_Return);
    ASSERT_TRUE(app->waitFor(u"The newest"_s));
    app->settle();
    test::expectGlideToTheEnd(animations, *page.verticalScrollBar(), 300ms);
}

TEST_F(RefineScreenTest, TextsTooLongToReadShowOnlyTheirBeginning) {
    TranslationRecording take = makeTakeWithVerses();
    // Verse 2 gets 30'000 characters and the comment below 2'400'000, both far beyond what is
    // shown.
    take.verseMarkers[1].backTranslation = u"Light "_s.repeated(5000);
    openInRefine(app, take);
    RefineComment comment = makeComment();
    comment.text = u"Light "_s.repeated(400'000);
    app.state().comments().addRefineComment(comment);
    app->click(l10n.expandText());
    ASSERT_TRUE(waitUntil([&] { return !app->all<CommentBubble>().isEmpty(); }));

    // All of each would be laid out whenever it is shown, while the window waits.
    QStringList shown;
    for (const Label* text : app->find<CommentBubble>().findChildren<Label*>()) {
        shown.append(text->text());
    }
    for (const QuotableText* text : app->all<QuotableText>()) {
        shown.append(text->toPlainText());
    }
    // The filter leaves the verse and the comment, and drops names, times and other short labels.
    shown = shown.filter(u"Light Light"_s);
    ASSERT_EQ(shown.size(), 2);
    for (const QString& text : shown) {
        // Leaves room for 10'000 characters, the ellipsis, and the verse number with its space.
        EXPECT_LE(text.size(), 10'003);
        EXPECT_TRUE(text.endsWith(QChar(0x2026))) << text.right(20).toStdString();
    }
    // Shortening is a matter of display; the stored comment keeps its full length.
    EXPECT_EQ(commentsOn(app).value(0).text, comment.text);
}

TEST_F(RefineScreenTest, ACommentIsTakenNoLongerThanItsBubbleShows) {
    openInRefine(app);
    const QString pasted = u"Light "_s.repeated(2000);
    app->fill(app->find<TextField>(), u"x"_s);
    // The single letter is selected so that the paste replaces it. This takes the way a user's
    // paste takes, where the limit has to hold.
    app->press(Qt::Key_A, Qt::ControlModifier);
    QGuiApplication::clipboard()->setText(pasted);
    app->press(Qt::Key_V, Qt::ControlModifier);
    app->press(Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return !app->all<CommentBubble>().isEmpty(); }));

    const QString sent = commentsOn(app).value(0).text;
    // Of 12'000 pasted characters 10'000 are kept: 1666 times "Light " and then "Ligh".
    EXPECT_TRUE(sent == pasted.left(10'000).trimmed());
    const QList<Label*> labels = app->find<CommentBubble>().findChildren<Label*>();
    EXPECT_TRUE(std::ranges::any_of(labels, [&](const Label* label) {
        // The bubble shows the sent text to its last letter, with no ellipsis, so the limit of the
        // composer fits that of the bubble.
        return label->text() == sent;
    })) << "the whole comment shows";
}

TEST_F(RefineScreenTest, AReactionListFromElsewhereShowsOnlyItsFirstChips) {
    openInRefine(app);
    RefineComment comment = makeComment();
    for (int reaction = 0; reaction < 2000; ++reaction) {
        comment.reactions.insert(QString::number(reaction), 1);
    }
    app.state().comments().addRefineComment(comment);
    ASSERT_TRUE(app->waitFor(u"0"_s));
    // Counted from 0, the chip "23" is the 24th and the last that shows; the chips keep the order
    // in which the reactions were inserted.
    EXPECT_TRUE(app->shows(u"23"_s));
    EXPECT_FALSE(app->shows(u"24"_s));
}

// A peer's reaction can be megabytes long: its start is shown, and the comment keeps it
// whole.
TEST_F(RefineScreenTest, AReactionFromElsewhereShowsOnlyItsStart) {
    openInRefine(app);
    RefineComment comment = makeComment();
    const QString reaction = u"👍"_s + u"x"_s.repeated(200'000);
    comment.reactions.insert(reaction, 1);
    app.state().comments().addRefineComment(comment);
    ASSERT_TRUE(waitUntil([&] { return !app->all<CommentBubble>().isEmpty(); }));

    const auto& bubble = app->find<CommentBubble>();
    const QList<Label*> labels = bubble.findChildren<Label*>();
    for (const Label* label : labels) {
        // Other labels in the bubble must not carry the long text either, so they are checked
        // along with the chip.
        EXPECT_LE(label->text().size(), 10'100) << label->text().left(20).toStdString();
    }
    const QList<Tappable*> chips = bubble.findChildren<Tappable*>();
    const auto chip = std::ranges::find_if(
        chips, [](const Tappable* each) { return each->accessibleName().startsWith(u"👍"_s); });
    ASSERT_NE(chip, chips.end());
    EXPECT_LE((*chip)->accessibleName().size(), 32);
    // The cut is made for display alone, and the key of the stored reaction is still the whole
    // text.
    EXPECT_EQ(commentsOn(app).value(0).reactions.keys(), QList{reaction});
}

TEST_F(RefineScreenTest, OthersCommentsAreNamedAndCannotBeRemoved) {
    openInRefine(app);
    RefineComment imported = makeComment();
    // Marking the comment as imported is enough for it to count as someone else's, although the
    // name is the one the user's own replies carry.
    imported.authorIsImported = true;
    app.state().comments().addRefineComment(imported);
    EXPECT_TRUE(app->waitFor(u"Amina  Not verified"_s));

    app->rightClick(u"Text of comment-1"_s);
    EXPECT_FALSE(app->shows(l10n.removeAction()));
}

TEST_F(RefineScreenTest, ACollectionIsReadOnly) {
    const TranslationRecording take = openInRefine(app);
    RefineComment comment = makeComment();
    comment.reactions.insert(u"✅"_s, 1);
    // Comment and reaction are stored before the collection is entered, since nothing can be
    // changed from then on.
    app.state().comments().addRefineComment(comment);
    app.state().collections().createCollection({.id = u"all"_s, .projectIds = {take.projectId}});
    app.navigator().enterCollectionView(u"all"_s);
    // The passage and the take are chosen again inside the collection view, so the thread below is
    // the one shown there.
    app.state().selection().selectPericope(makePericope(take.pericopeId, take.indexReference));
    app.navigator().openInRefine(take);

    app->rightClick(u"Text of comment-1"_s);
    EXPECT_FALSE(app->shows(l10n.removeAction()));
    EXPECT_FALSE(app->shows(l10n.recordVoiceNote()));
    app->click(app->find<StatusButton>());
    // Outside a collection a click on a reaction's chip could change it; here it must do nothing.
    app->click(u"✅"_s);
    app->click(l10n.addReactionTooltip());
    app->click(u"👍"_s);
    ASSERT_TRUE(app->waitForGone(u"👍"_s));
    app->settle();
    // A single comparison covers the attempts above: a new status would have added an entry to the
    // thread, and a reaction given or taken back would have changed the comment.
    EXPECT_EQ(commentsOn(app), QList{comment});
}

} // namespace
} // namespace orvel::test
