#include "refine_screen_fixture.h"

#include "app/app_navigator.h"
#include "models/formats/time_format.h"
#include "providers/projects/collection_store.h"
#include "providers/selection/selection_store.h"
#include "providers/takes/take_store.h"
#include "screens/refine/comment_bubble.h"
#include "screens/refine/context_chip.h"
#include "screens/refine/quotable_text.h"
#include "screens/refine/refine_screen.h"
#include "screens/refine/shown_text.h"
#include "screens/refine/status_button.h"
#include "screens/refine/verse_item.h"
#include "support/app/day_turn_check.h"
#include "support/audio/sound.h"
#include "support/manual_clock.h"
#include "support/refine/refine_stage.h"
#include "support/ui/accessible_controls.h"
#include "support/ui/text_line.h"
#include "views/kit/controls/button.h"
#include "views/kit/controls/label.h"
#include "views/kit/controls/pressable.h"
#include "views/kit/controls/text_field.h"

#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>

#include <limits>

#include <gtest/gtest.h>

namespace orvel::test {
namespace {

TEST_F(RefineScreenTest, AnImportedAuthorsNameShowsOnOneLineAndTurnsNothingAround) {
    struct Case {
        QString name;
        QString shown;
    };
    const Case cases[] = {
        {u"Ami\nna\u0007"_s, u"Ami na  "_s + l10n.unknownAuthor()},
        // An override that the name leaves open would turn "Not verified" around.
        {u"\u202EAmina"_s, u"Amina  "_s + l10n.unknownAuthor()},
        {u"\u202E\u200F"_s, l10n.unknownAuthor()},
    };
    openInRefine(app);
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name.toStdString());
        RefineComment comment = makeComment(u"imported"_s);
        comment.authorIsImported = true;
        comment.authorFingerprint.clear();
        comment.authorName = each.name;
        app.state().comments().deleteRefineComment(comment.recordingId, comment.id);
        app.state().comments().addRefineComment(comment);
        ASSERT_TRUE(app->waitFor(u"Text of imported"_s));
        app->settle();
        const QStringList texts = app->visibleTexts();
        EXPECT_TRUE(texts.contains(each.shown))
            << texts.filter(l10n.unknownAuthor()).join(u" | "_s).toStdString();
    }
}

// Another install's comment may name its author and its verses at any length: each bubble would
// lay all of it out while the window waits.
TEST_F(RefineScreenTest, AnImportedAuthorsNameAndVerseLabelsShowOnlyTheirStart) {
    openInRefine(app);
    const QString huge = u"Amina "_s.repeated(200'000);
    RefineComment comment = makeComment(u"imported"_s);
    comment.authorIsImported = true;
    comment.authorFingerprint.clear();
    comment.authorName = huge;
    comment.textReference = u"In the beginning"_s;
    comment.textReferenceVerseLabel = huge;
    comment.audioReferenceMs = 1000;
    comment.audioReferenceVerseLabel = huge;
    app.state().comments().addRefineComment(comment);
    ASSERT_TRUE(app->waitFor(u"Text of imported"_s));

    QStringList named;
    for (const Label* text : app->find<CommentBubble>().findChildren<Label*>()) {
        if (text->text().contains(u"Amina Amina"_s)) {
            named.append(text->text());
        }
    }
    EXPECT_EQ(named.size(), 3);
    for (const QString& text : std::as_const(named)) {
        EXPECT_LT(text.size(), 200) << text.left(40).toStdString();
    }
    EXPECT_EQ(commentsOn(app).constFirst().authorName, huge);
}

// Its verse labels show on one line, and no override turns them or its words around: stored as
// it came, "\u202Eenil" would show as "line".
TEST_F(RefineScreenTest, ACommentsTextAndQuoteKeepTheirLinesButNoControlCharacterOrOverride) {
    openInRefine(app);
    RefineComment comment = makeComment(u"imported"_s);
    comment.text = u"First\u0007 \u202Eenil\u202C\r\nSecond\u001b"_s;
    comment.textReference = u"In the\t\u202Egninnigeb\u0000"_s;
    comment.textReferenceVerseLabel = u"\u202E4\n5\u0007"_s;
    comment.audioReferenceMs = 1000;
    comment.audioReferenceVerseLabel = u"\u202E2\u2013\r\n3"_s;
    app.state().comments().addRefineComment(comment);
    ASSERT_TRUE(app->waitFor(u"First enil\nSecond"_s));
    EXPECT_TRUE(app->shows(u"In the gninnigeb"_s));
    EXPECT_EQ(commentsOn(app).constFirst().text, comment.text);
    EXPECT_TRUE(app->shows(l10n.versePrefix(u"4 5"_s)));
    EXPECT_TRUE(app->shows(u"2\u2013  3"_s));
}

// Stored as the composer wrote it, a range of verses is set apart only as it shows: in a
// right-to-left line "2–3" would read "3–2".
TEST_F(RefineScreenTest, SetsApartTheVersesOfACommentsStretch) {
    openInRefine(app);
    RefineComment comment = makeComment(u"ranged"_s);
    comment.audioReferenceMs = 1000;
    comment.audioReferenceEndMs = 4000;
    comment.audioReferenceVerseLabel = l10n.versePrefix(u"2–3"_s);
    comment.textReference = u"Light"_s;
    comment.textReferenceVerseLabel = u"4–5"_s;
    app.state().comments().addRefineComment(comment);
    ASSERT_TRUE(app->waitFor(u"Text of ranged"_s));
    EXPECT_TRUE(app->shows(l10n.versePrefix(u"\u20682–3\u2069"_s)));
    EXPECT_TRUE(app->shows(l10n.versePrefix(u"\u20684–5\u2069"_s)));
}

TEST_F(RefineScreenTest, AReplyQuotesWhatItAnswersAndBlankTextSendsNothing) {
    openInRefine(app);
    app.state().comments().addRefineComment(makeComment());
    app->click(l10n.replyTooltip());
    app->type(u"  "_s);
    app->press(Qt::Key_Return);
    EXPECT_EQ(commentsOn(app).size(), 1);

    app->fill(app->find<TextField>(), u" Agreed "_s);
    app->press(Qt::Key_Return);
    const RefineComment reply = commentsOn(app).last();
    EXPECT_EQ(reply.text, u"Agreed"_s);
    EXPECT_EQ(reply.textReference, u"Text of comment-1"_s);
    EXPECT_EQ(reply.authorName, u"Amina"_s);
    EXPECT_TRUE(app->find<TextField>().text().isEmpty());
    EXPECT_TRUE(app->shows(l10n.recordVoiceNote()));
}

// The composer's bands show what a comment from another install says as its bubble shows it.
TEST_F(RefineScreenTest, TheComposerQuotesAReceivedCommentAsItsBubbleShowsIt) {
    openInRefine(app);
    RefineComment comment = makeComment(u"received"_s);
    comment.text = u"Light\u0007 "_s.repeated(100'000);
    comment.textReference = u"In the\nbeginning"_s;
    comment.textReferenceVerseLabel = u"\u202E12\u202C"_s;
    app.state().comments().addRefineComment(comment);
    ASSERT_TRUE(app->waitFor(l10n.versePrefix(u"12"_s)));
    app->click(l10n.versePrefix(u"12"_s));
    app->click(l10n.replyTooltip());

    QStringList shown;
    for (const ContextChip* chip : app->all<ContextChip>()) {
        for (const Label* text : chip->findChildren<Label*>()) {
            shown.append(text->text());
        }
    }
    EXPECT_TRUE(shown.contains(l10n.versePrefix(u"12"_s))) << shown.join(u'|').toStdString();
    EXPECT_TRUE(shown.contains(u"\"In the beginning\""_s)) << shown.join(u'|').toStdString();
    const QStringList replies = shown.filter(u"Light Light"_s);
    ASSERT_EQ(replies.size(), 1);
    EXPECT_LE(replies.first().size(), longestShownText + 1);
    EXPECT_FALSE(replies.first().contains(u'\u0007'));
}

TEST_F(RefineScreenTest, APickedStatusIsStoredAndToldInTheThread) {
    const TranslationRecording take = openInRefine(app);
    app->click(app->find<StatusButton>());
    app->click(l10n.statusRefined());
    EXPECT_TRUE(app->waitForGone(l10n.noCommentsYet()));
    EXPECT_EQ(app.state().takes().recordingById(take.id)->status, RecordingStatus::refined);
}

TEST_F(RefineScreenTest, TheKeyboardStaysOnTheReactionButtonOnceAReactionIsChosen) {
    openInRefine(app);
    app.state().comments().addRefineComment(makeComment(u"comment-1"_s));
    app.state().comments().addRefineComment(makeComment(u"comment-2"_s));
    ASSERT_TRUE(waitUntil([&] { return app->all<CommentBubble>().size() == 2; }));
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

    app->press(Qt::Key_Return);
    ASSERT_TRUE(app->waitFor(u"👍"_s));
    app->press(Qt::Key_Tab);
    app->press(Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return commentsOn(app).first().hasReactions(); }));
    // The footer is made anew with the reaction's chip in it.
    EXPECT_TRUE(waitUntil(keyboardIsOnReactionButton));
}

// The chip of a removed reaction goes, and in a bubble held to the start the next one moves in
// under the pointer.
TEST_F(RefineScreenTest, ADoubleClickOnAReactionTakesAwayThatOneAlone) {
    openInRefine(app);
    RefineComment comment = makeComment();
    comment.authorFingerprint = u"another-fingerprint"_s;
    comment.reactions.insert(u"👍"_s, 1);
    comment.reactions.insert(u"👂"_s, 1);
    app.state().comments().addRefineComment(comment);
    ASSERT_TRUE(app->waitFor(u"👍"_s));
    app->doubleClick(app->find(u"👍"_s), [&] { ASSERT_TRUE(app->waitForGone(u"👍"_s)); });
    EXPECT_EQ(commentsOn(app).value(0).reactions.keys(), QStringList{u"👂"_s});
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
    app->click(u"at 0:03"_s);
    EXPECT_FALSE(player.isPlaying());
    EXPECT_EQ(player.positionMs(), 3000);
    app->click(u"v. 2–3 from 0:06 to 0:14"_s);
    EXPECT_TRUE(player.isPlaying());
    EXPECT_EQ(player.positionMs(), 6000);
    app->click(u"from 0:04 to 0:12"_s);
    EXPECT_TRUE(player.isPlaying());
    EXPECT_EQ(player.positionMs(), 4000);
}

// A comment from another install, or on a take since made shorter, may name times past the take's
// end (of 0:20 here): its chip shows what the take holds of them, and the comment keeps its times.
TEST_F(RefineScreenTest, AChipShowsNoTimePastTheTakesEnd) {
    struct Case {
        qint64 startMs;
        std::optional<qint64> endMs;
        QString shown;
    };
    const Case cases[] = {
        {15'000, std::numeric_limits<qint64>::max(), u"from 0:15 to 0:20"_s},
        {-5000, 4000, u"from 0:00 to 0:04"_s},
        {std::numeric_limits<qint64>::max(), std::nullopt, u"at 0:20"_s},
        {25'000, 90'000, u"at 0:20"_s},
    };
    openInRefine(app);
    for (const Case& each : cases) {
        SCOPED_TRACE(each.shown.toStdString());
        RefineComment comment = makeComment();
        comment.audioReferenceMs = each.startMs;
        comment.audioReferenceEndMs = each.endMs;
        app.state().comments().deleteRefineComment(comment.recordingId, comment.id);
        app.state().comments().addRefineComment(comment);
        EXPECT_TRUE(app->waitFor(each.shown));
        EXPECT_EQ(commentsOn(app).value(0).audioReferenceEndMs, each.endMs);
    }
    // A tap goes where the chip says, rather than playing a stretch that the take does not hold.
    app->click(u"at 0:20"_s);
    const RefinePlayer& player = app->find<RefineScreen>().player();
    EXPECT_FALSE(player.isPlaying());
    EXPECT_EQ(player.positionMs(), 20'000);
}

// A reader hears what a comment says, not the first text inside it, such as its chip's times or
// its voice note's length.
TEST_F(RefineScreenTest, ABubbleIsNamedByWhatItSays) {
    openInRefine(app);
    RefineComment ranged = makeComment();
    ranged.audioReferenceMs = 6000;
    ranged.audioReferenceEndMs = 14'000;
    RefineComment note = makeComment(u"comment-2"_s);
    note.text.clear();
    note.audioPath = writeAudioFile(app.profile.outsidePath(u"note.wav"_s), tone(440, 1s));
    note.audioDurationMs = 1000;
    app.state().comments().addRefineComment(ranged);
    app.state().comments().addRefineComment(note);
    ASSERT_TRUE(waitUntil([&] { return app->all<CommentBubble>().size() == 2; }));

    QStringList names;
    for (CommentBubble* bubble : app->all<CommentBubble>()) {
        names.append(accessibleNameOf(bubble));
    }
    names.sort();
    EXPECT_EQ(names, QStringList({u"Text of comment-1"_s, l10n.voiceMessage()}));
}

TEST_F(RefineScreenTest, TextsTooLongToReadShowOnlyTheirBeginning) {
    TranslationRecording take = makeTakeWithVerses();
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
    shown = shown.filter(u"Light Light"_s);
    ASSERT_EQ(shown.size(), 2);
    for (const QString& text : shown) {
        EXPECT_LE(text.size(), 10'003);
        EXPECT_TRUE(text.endsWith(QChar(0x2026))) << text.right(20).toStdString();
    }
    EXPECT_EQ(commentsOn(app).value(0).text, comment.text);
}

// Each verse of the list is made as it scrolls into view, so a take of thousands opens its texts
// at once, and a comment's quote still brings its far verse into view. The text shown keeps one
// line feed for each line break, such as another system's carriage return and line feed, and a
// quote taken across one still finds its verse.
TEST_F(RefineScreenTest, TheTextsOfThousandsOfVersesOpenAtOnceAndAQuoteReachesItsFarVerse) {
    TranslationRecording take = makeTakeWithVerses();
    take.verseMarkers = makeMarkers(3000, 1, 6);
    for (TranslationVerseMarker& marker : take.verseMarkers) {
        const QString between = marker.verseStart == 150 ? u"\r\n"_s : u" "_s;
        marker.backTranslation = u"Words of verse"_s + between + QString::number(marker.verseStart);
    }
    openInRefine(app, take);
    struct Case {
        QString quote;
        QString label;
        QString shown;
    };
    const QList<Case> cases = {{u"words of verse 900"_s, u"900"_s, u"900 Words of verse 900"_s},
                               {u"verse\n150"_s, u"150"_s, u"150 Words of verse\n150"_s}};
    for (const Case& quoted : cases) {
        RefineComment comment = makeComment(u"comment-"_s + quoted.label);
        comment.textReference = quoted.quote;
        comment.textReferenceVerseLabel = quoted.label;
        app.state().comments().addRefineComment(comment);
    }

    app->click(l10n.expandText());
    app->settle();
    EXPECT_LT(app->all<VerseItem>().size(), 50);
    app->click(l10n.collapseText());

    for (const auto& [quote, label, shown] : cases) {
        SCOPED_TRACE(label.toStdString());
        app->click(quote);
        ASSERT_TRUE(app->waitFor(l10n.collapseText()));
        app->settle();
        const QList<QuotableText*> texts = app->all<QuotableText>();
        const auto text = std::ranges::find(texts, shown, &QuotableText::toPlainText);
        ASSERT_NE(text, texts.end());
        EXPECT_FALSE((*text)->visibleRegion().isEmpty());
        EXPECT_LT(app->all<VerseItem>().size(), 50);
    }
}

// A take's texts come from other installs, and so do the quotes of them: no override turns a verse
// around, and a quote that holds the override its verse held still finds its words.
TEST_F(RefineScreenTest, TextsAndQuotesFromElsewhereShowWithoutTheirOverrides) {
    TranslationRecording take = makeTakeWithVerses();
    take.verseMarkers[1].backTranslation = u"The \u202Edrow\u202C was with God"_s;
    take.verseMarkers[1].transcription = u"\u2067\u202Eevil"_s;
    const TranslationRecording stored = openInRefine(app, take);
    RefineComment comment = makeComment();
    comment.textReference = u"\u202Edrow"_s;
    comment.textReferenceVerseLabel = u"2"_s;
    app.state().comments().addRefineComment(comment);

    app->click(u"drow"_s);
    ASSERT_TRUE(app->waitFor(l10n.collapseText()));
    app->settle();
    QStringList shown;
    QString highlighted;
    for (const QuotableText* text : app->all<QuotableText>()) {
        shown.append(text->toPlainText());
        highlighted += text->highlightedWords();
    }
    EXPECT_TRUE(shown.contains(u"2 The drow was with God"_s)) << shown.join(u'|').toStdString();
    EXPECT_TRUE(shown.contains(u"2 evil"_s)) << shown.join(u'|').toStdString();
    EXPECT_EQ(highlighted, u"drow"_s);
    EXPECT_EQ(app.state().takes().recordingById(stored.id)->verseMarkers[1].backTranslation,
              take.verseMarkers[1].backTranslation);
}

// A line of Arabic takes the dash of a range of verses before it as its own: "3–4" would read
// "4–3". The range is set apart, and a quote of the line still lights its own words.
TEST_F(RefineScreenTest, ARangeOfVersesKeepsItsOrderBeforeARightToLeftTextAndItsQuote) {
    TranslationRecording take = makeTakeWithVerses();
    take.verseMarkers[2].verseEnd = 4;
    openInRefine(app, take);
    const QString quote = u"كل شيء"_s;
    RefineComment comment = makeComment();
    comment.textReference = quote;
    comment.textReferenceVerseLabel = u"3–4"_s;
    app.state().comments().addRefineComment(comment);

    app->click(quote);
    ASSERT_TRUE(app->waitFor(l10n.collapseText()));
    app->settle();
    const QList<QuotableText*> texts = app->all<QuotableText>();
    const auto text = std::ranges::find_if(
        texts, [&](const QuotableText* each) { return each->toPlainText().contains(quote); });
    ASSERT_NE(text, texts.end());
    const QString shown = (*text)->toPlainText();
    EXPECT_LT(test::cursorXOnLine(shown, shown.indexOf(u'3') + 1, Qt::RightToLeft),
              test::cursorXOnLine(shown, shown.indexOf(u'4'), Qt::RightToLeft))
        << shown.toStdString();
    EXPECT_EQ((*text)->highlightedWords(), quote);
    // The words lit are those of the quote, not two letters before them.
    QTextCursor lit((*text)->document());
    for (const qsizetype at : {shown.indexOf(quote), shown.indexOf(quote) + quote.size() - 1}) {
        lit.setPosition(static_cast<int>(at) + 1);
        EXPECT_TRUE(lit.charFormat().background().style() != Qt::NoBrush) << at;
    }
    lit.setPosition(static_cast<int>(shown.indexOf(quote)));
    EXPECT_EQ(lit.charFormat().background().style(), Qt::NoBrush);
}

// A window left open overnight tells yesterday's comment by its date, though nothing else changed.
TEST(RefineScreen, TellsACommentsTimeAgainWhenTheDayTurns) {
    const RefineComment comment = makeComment();
    ManualClock clock(lastMomentOfTheDayOf(comment.createdAt));
    TestApp app({.clock = &clock});
    openInRefine(app);
    app.state().comments().addRefineComment(comment);
    expectToldAgainWhenTheDayTurns(app, clock, [&] {
        return u"  ·  "_s + formatTimestamp(comment.createdAt, clock.now(), app.l10n());
    });
}

TEST_F(RefineScreenTest, ACommentIsTakenNoLongerThanItsBubbleShows) {
    openInRefine(app);
    const QString pasted = u"Light "_s.repeated(2000);
    app->fill(app->find<TextField>(), u"x"_s);
    app->press(Qt::Key_A, Qt::ControlModifier);
    QGuiApplication::clipboard()->setText(pasted);
    app->press(Qt::Key_V, Qt::ControlModifier);
    app->press(Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return !app->all<CommentBubble>().isEmpty(); }));

    const QString sent = commentsOn(app).value(0).text;
    EXPECT_TRUE(sent == pasted.left(10'000).trimmed());
    const QList<Label*> labels = app->find<CommentBubble>().findChildren<Label*>();
    EXPECT_TRUE(std::ranges::any_of(labels, [&](const Label* label) {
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
    EXPECT_TRUE(app->shows(u"23"_s));
    EXPECT_FALSE(app->shows(u"24"_s));
}

// A peer's reaction can be megabytes long, and hold an override: its start is shown without it,
// and the comment keeps it whole.
TEST_F(RefineScreenTest, AReactionFromElsewhereShowsOnlyItsStartAndNoOverride) {
    openInRefine(app);
    RefineComment comment = makeComment();
    const QString reaction = u"\u202E👍"_s + u"x"_s.repeated(200'000);
    comment.reactions.insert(reaction, 1);
    app.state().comments().addRefineComment(comment);
    ASSERT_TRUE(waitUntil([&] { return !app->all<CommentBubble>().isEmpty(); }));

    const auto& bubble = app->find<CommentBubble>();
    const QList<Label*> labels = bubble.findChildren<Label*>();
    for (const Label* label : labels) {
        EXPECT_LE(label->text().size(), 10'100) << label->text().left(20).toStdString();
    }
    const QList<Tappable*> chips = bubble.findChildren<Tappable*>();
    const auto chip = std::ranges::find_if(
        chips, [](const Tappable* each) { return each->accessibleName().startsWith(u"👍"_s); });
    ASSERT_NE(chip, chips.end());
    EXPECT_LE((*chip)->accessibleName().size(), 32);
    EXPECT_EQ(commentsOn(app).value(0).reactions.keys(), QList{reaction});
}

// A peer's note may claim any length: the bubble shows no more than a recording can run, and the
// comment keeps what it claims.
TEST_F(RefineScreenTest, AVoiceNoteFromElsewhereShowsNoLongerThanARecordingRuns) {
    openInRefine(app);
    RefineComment comment = makeComment();
    comment.audioPath = writeAudioFile(app.profile.outsidePath(u"note.wav"_s), tone(440, 1s));
    comment.audioDurationMs = std::numeric_limits<qint64>::max();
    app.state().comments().addRefineComment(comment);
    ASSERT_TRUE(waitUntil([&] { return !app->all<CommentBubble>().isEmpty(); }));

    EXPECT_TRUE(app->shows(u"60000:00"_s));
    EXPECT_EQ(commentsOn(app).value(0).audioDurationMs, comment.audioDurationMs);
}

// In a narrow window a long author name gives way before the time, which tells comments apart:
// in Hausa the time takes half of a bubble's footer.
TEST(RefineComments, ATimeStaysWholeBesideALongAuthorName) {
    TestApp app({.language = u"ha"_s});
    openInRefine(app);
    app->resize(360, 560);
    RefineComment imported = makeComment(u"long-name"_s);
    imported.authorIsImported = true;
    imported.authorFingerprint.clear();
    imported.authorName = u"Abdulrahman Oluwaseun Nwachukwu-Adeyemi"_s;
    app.state().comments().addRefineComment(imported);
    ASSERT_TRUE(app->waitFor(u"Text of long-name"_s));
    app->settle();

    const Label* author = nullptr;
    const Label* time = nullptr;
    for (const Label* label : app->find<CommentBubble>().findChildren<Label*>()) {
        author = label->text().startsWith(imported.authorName) ? label : author;
        time = label->text().startsWith(u"  \u00B7  "_s) ? label : time;
    }
    ASSERT_NE(author, nullptr);
    ASSERT_NE(time, nullptr);
    EXPECT_TRUE(author->isElided());
    EXPECT_FALSE(time->isElided()) << time->text().toStdString();
}

TEST_F(RefineScreenTest, OthersCommentsAreNamedAndCannotBeRemoved) {
    openInRefine(app);
    RefineComment imported = makeComment();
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
    app.state().comments().addRefineComment(comment);
    app.state().collections().createCollection({.id = u"all"_s, .projectIds = {take.projectId}});
    app.navigator().enterCollectionView(u"all"_s);
    app.state().selection().selectPericope(makePericope(take.pericopeId, take.indexReference));
    app.navigator().openInRefine(take);

    app->rightClick(u"Text of comment-1"_s);
    EXPECT_FALSE(app->shows(l10n.removeAction()));
    EXPECT_FALSE(app->shows(l10n.recordVoiceNote()));
    app->click(app->find<StatusButton>());
    app->click(u"✅"_s);
    app->click(l10n.addReactionTooltip());
    app->click(u"👍"_s);
    ASSERT_TRUE(app->waitForGone(u"👍"_s));
    app->settle();
    EXPECT_EQ(commentsOn(app), QList{comment});
}

} // namespace
} // namespace orvel::test
