/*
 * Drives the study tab of a whole application over unpacked fixture bundles and checks what a
 * reader sees and can do: cards, focus view, keyboard, reading aloud, key terms and articles. The
 * first fixture class installs the Bible, guide and translator notes, selects Mark 1:1–8 and waits
 * until the frame's content holds them; the second adds the dictionary on top of that. Tests then
 * act through clicks, key presses or the stores, and poll with waitUntil because loads and layout
 * finish later in the event loop. Bundles must be on disk and the disk generation bumped before a
 * reload is asked for.
 */
#include "understand_tab_fixture.h"

#include "models/key_terms/key_term_query.h"
#include "providers/selection/reference_audio_store.h"
#include "providers/settings/settings_store.h"
#include "screens/understand/understand_screen.h"
#include "screens/understand/understand_sections.h"
#include "screens/understand/understand_view.h"
#include "services/key_terms/active_glossary.h"
#include "services/readers/bible/bible_service.h"
#include "services/reference_playback/understand_playback_controller.h"
#include "support/content/fixture_content.h"
#include "support/waiting.h"
#include "views/audio_cards/verse_marker_progress.h"
#include "views/content_views/expanded_content.h"
#include "views/kit/controls/info_bars.h"
#include "views/kit/layout/elevated_card.h"
#include "views/kit/overlays/immersive_sheet.h"
#include "views/kit/overlays/paged_sheet.h"
#include "views/reference_cards/scripture_card.h"
#include "views/reference_cards/step_card.h"
#include "views/speech/sentence_text.h"
#include "views/understand/notes_section.h"
#include "views/understand/scripture_section.h"
#include "views/understand/study_guide_media_section.h"
#include "views/understand/study_guide_section.h"
#include "views/understand_terms/article_section.h"
#include "views/understand_terms/article_sheet.h"
#include "views/understand_terms/key_term_section.h"
#include "views/understand_terms/key_term_sheet.h"
#include <QApplication>

#include <gtest/gtest.h>

namespace orvel {
namespace {

/// Mark 1:1–8 in an ancient-text project, with the fixture Bible, guide and translator notes.
class UnderstandContent : public UnderstandTab {
protected:
    // The order matters: the files land on disk, the generation is bumped, the project becomes an
    // ancient-text one, the passage is chosen, and then the reload is launched. By the time a test
    // body starts, one Bible passage, a guide and translator notes are in the frame's content.
    UnderstandContent() {
        // The fixture's media addresses lead nowhere; offline, nothing reaches for them.
        app.network.setKinds({ConnectionKind::none});
        const QString bundles = app.profile.supportPath(u"content_bundles"_s);
        for (const auto& [id, folder] : {std::pair{u"ofxbible-eng-41"_s, u"ofxbible"_s},
                                         {u"ofxguide-eng-41"_s, u"ofxguide"_s},
                                         {u"ofxotn-eng-41"_s, u"ofxotn"_s}}) {
            // The target path repeats what the bundle id holds: ofxbible-eng-41 goes to
            // content_bundles/ofxbible/eng/41, which is publisher, language and book number.
            extractBundle(test::fixtureBundle(id), bundles + u'/' + folder + u"/eng/41"_s);
        }
        // Files written straight to disk announce nothing by themselves. The new generation is
        // what tells the readers that their earlier look at the folders is out of date.
        app.context().resourceStorage.bumpContentBundlesDiskGeneration();
        makeAncient();
        choose(test::makePericope(u"mark"_s, markOpening));
        launch(frame().reloadServices());
        // EXPECT is used because a fatal assertion returns from its function, which a constructor
        // does not allow. A failed wait is therefore reported, and the test body still runs.
        EXPECT_TRUE(test::waitUntil([&] {
            const UnderstandPassageContent& content = frame().content();
            return content.biblePassages.size() == 1 && !content.guidePericopes.isEmpty() &&
                   !content.translatorNoteGroups.isEmpty();
        }));
        app->settle();
    }

    // Looked up afresh on each call and dereferenced without a check, so the section has to exist
    // already; the wait in the constructor sees to the content it shows.
    ScriptureSection& scripture() const {
        return *app->find<UnderstandScreen>().view().findChild<ScriptureSection*>();
    }
    // Takes the first Bible passage, so the content must hold at least one. The constructor waits
    // for exactly one.
    QString scriptureKey() const {
        return scripturePassageKey(frame().content().biblePassages.front());
    }
};

TEST_F(UnderstandContent, CardsLiveThroughChangesAndRegisterAsReferences) {
    ASSERT_EQ(scripture().cardKeys(), QStringList{scriptureKey()});
    // Kept as a bare pointer on purpose: its address is compared at the end to tell an updated
    // card from a rebuilt one.
    const ScriptureCard* card = scripture().cardFor(scriptureKey());
    ASSERT_TRUE(card);

    // The type codes are gathered as text so that a failure can print what was registered instead
    // of a bare false.
    QStringList types;
    for (const ReferenceAudio& reference :
         app.state().referenceAudio().availableReferenceAudios()) {
        types.append(codeOf(reference.type));
    }
    EXPECT_TRUE(types.contains(u"scripture"_s) && types.contains(u"fiaStep"_s) &&
                types.contains(u"otn"_s))
        << types.join(u',').toStdString();

    // Two kinds of change pass over the cards: a new source recording, and the Bible section
    // folding and unfolding. Toggling twice puts the section back as it was, so the card is
    // expected under the same key.
    addSource(u"rec_50"_s);
    frame().toggleBiblesCollapsed();
    frame().toggleBiblesCollapsed();
    app->settle();
    EXPECT_EQ(scripture().cardFor(scriptureKey()), card) << "updated in place, not made again";
}

// A click leaves the keyboard in the card it pressed, whose speaker makes way for the player.
TEST_F(UnderstandContent, TheKeyboardGoesOnFromTheCardWhosePlayWasClicked) {
    // Pairs a step card with the listen button inside it. Buttons are recognised by their
    // accessible name and by being visible and focusable, so hidden parts and plain labels are
    // passed over.
    QList<QPair<StepCard*, QWidget*>> speakers;
    for (StepCard* step : app->all<StepCard>()) {
        for (QWidget* part : step->findChildren<QWidget*>()) {
            if (part->isVisible() && part->focusPolicy() != Qt::NoFocus &&
                part->accessibleName() == app.l10n().ttsListen()) {
                speakers.append({step, part});
            }
        }
    }
    // Two are needed: one that the keyboard reaches first, and another that is clicked, so that
    // focus has to move from one card to the other.
    ASSERT_GE(speakers.size(), 2);
    // Tab is pressed until focus arrives, with 80 presses as the bound that keeps a broken focus
    // chain from looping forever.
    for (int stop = 0; stop < 80 && !speakers[0].second->hasFocus(); ++stop) {
        app->press(Qt::Key_Tab);
    }
    ASSERT_TRUE(speakers[0].second->hasFocus()) << "the keyboard reaches the first speaker";
    // The second speaker is clicked while the first holds the focus. Had the click left the
    // keyboard alone, focus would still be in the wrong card and the check below would fail.
    const auto [clicked, speaker] = speakers[1];
    app->click(*speaker);
    app->settle();
    // Asks about the card and not the speaker, since the speaker gives way to the player after the
    // click. Focus on a hidden widget does not count, for key presses would go nowhere visible.
    const auto focusInClicked = [clicked] {
        const QWidget* focused = QApplication::focusWidget();
        return focused && focused->isVisible() && clicked->isAncestorOf(focused);
    };
    EXPECT_TRUE(focusInClicked()) << QApplication::focusWidget()->metaObject()->className();
    app->press(Qt::Key_Tab);
    EXPECT_TRUE(focusInClicked()) << "Tab goes on within the card, not from the app bar";
}

TEST_F(UnderstandContent, ANoteReadAloudEndsWithTheWindowEvenWhenTheVoiceNeverAnswers) {
    // The fake voice leaves stop and pause unanswered from here on, so leaving the tab and closing
    // the window cannot depend on a reply from it.
    app.speech.speech.stalling = {u"stop"_s, u"pause"_s};
    app->click(app.l10n().ttsListen());
    // Closing before something is spoken would prove nothing, so the test first waits until the
    // voice has been handed text.
    ASSERT_TRUE(test::waitUntil([&] { return !app.speech.speech.spoken.isEmpty(); }));
    // Leaving the tab comes first, and closing follows while the request to the voice may still be
    // open. The application must reach its end all the same.
    app.state().settings().setTabIndex(tabIndex::translate);
    app->settle();
    app.requestClose();
    EXPECT_TRUE(test::waitUntil([&] { return app.hasEnded(); }));
}

TEST_F(UnderstandContent, TheRefinePanelShowsOnlyWhatIsPinned) {
    // Pins the Bible passage as a whole reference; no second argument is given for the pin. The
    // guide and the notes stay unpinned, which is what the panel is measured against.
    const ReferenceAudio bible =
        scripturePin(frame().content().biblePassages.front(), std::nullopt);
    app.state().referenceAudio().togglePinReferenceAudio(bible);
    // A second view over the same services as the tab, differing in its options. It has a frame of
    // its own, so its content is awaited separately from that of the tab.
    auto& panel = app.show(
        new UnderstandView(app.context().understand, UnderstandViewOptions::refinePanel()));
    ASSERT_TRUE(test::waitUntil([&] { return panel.frame().content().biblePassages.size() == 1; }));
    const UnderstandPassageContent& shown = panel.frame().content();
    EXPECT_TRUE(shown.guidePericopes.isEmpty());
    EXPECT_TRUE(shown.translatorNoteGroups.isEmpty());
    // Equality rather than contains: the list may hold nothing beside the Bibles, not even a
    // header for an empty group.
    EXPECT_EQ(shown.sections, QList{UnderstandSection::bibles});
}

TEST_F(UnderstandContent, AScriptureCardOpensInTheFocusViewAndABibleCollapsesForEveryPassage) {
    frame().enterFocus(scriptureKey());
    ASSERT_TRUE(test::waitUntil([&] { return !app->all<ImmersiveSheetLayer>().isEmpty(); }));
    app->goBack();
    // Leaving the focus view is awaited through the frame's key, so the collapse that follows acts
    // on the ordinary list.
    ASSERT_TRUE(test::waitUntil([&] { return !frame().focusKey(); }));

    frame().toggleBiblesCollapsed();
    // A shorter stretch of the same opening, verses 1 to 4, under another id. The new id lets the
    // wait below tell the new content from the old, which has a Bible passage as well.
    choose(test::makePericope(u"mark-2"_s, u"41001001-41001004"_s));
    ASSERT_TRUE(test::waitUntil([&] { return frame().content().pericope.id == u"mark-2"; }));
    EXPECT_TRUE(scripture().isCollapsed());
}

// With its text hidden a focused card keeps to its header and controls; with it, it fills the view.
TEST_F(UnderstandContent, AFocusedCardFillsTheViewOnlyWithItsTextShown) {
    const UnderstandView& view = app->find<UnderstandScreen>().view();
    // Pairs a card of each kind with the setting that shows or hides its text. value(0) gives an
    // empty string for an empty list, which the assertion in the loop then reports instead of
    // reading past the end.
    const struct {
        QString key;
        PlaybackTextContentType type;
    } cases[] = {
        {scriptureKey(), PlaybackTextContentType::scripture},
        {view.findChild<StudyGuideSection*>()->cardKeys().value(0), PlaybackTextContentType::fia},
        {view.findChild<NotesSection*>()->cardKeys().value(0), PlaybackTextContentType::otn},
    };
    SettingsStore& settings = app.state().settings();
    for (const auto& c : cases) {
        ASSERT_FALSE(c.key.isEmpty());
        // Settings outlive a single case, so the text is toggled just when it is showing. That
        // makes hidden the starting point whatever the default is.
        if (settings.showPlaybackText(c.type)) {
            settings.toggleShowPlaybackText(c.type);
        }
        frame().enterFocus(c.key);
        const ImmersiveSheetLayer* sheet = nullptr;
        const ElevatedCard* card = nullptr;
        // Sheet and card are looked up again on each poll, because they appear after enterFocus()
        // returns. A height above zero shows that the sheet has been laid out, without which the
        // comparisons below would mean nothing.
        ASSERT_TRUE(test::waitUntil([&] {
            const auto sheets = app->all<ImmersiveSheetLayer>();
            sheet = sheets.isEmpty() ? nullptr : sheets.front();
            card = sheet ? sheet->findChild<ElevatedCard*>() : nullptr;
            return card != nullptr && card->isVisible() && sheet->height() > 0;
        })) << c.key.toStdString();
        // The bounds leave a gap between the two states. For a sheet 800 high, a card without text
        // must be lower than 400 and one with text higher than 600.
        EXPECT_TRUE(test::waitUntil([&] { return card->height() < sheet->height() / 2; }))
            << c.key.toStdString() << ": " << card->height() << " of " << sheet->height();
        settings.toggleShowPlaybackText(c.type);
        EXPECT_TRUE(test::waitUntil([&] { return card->height() > sheet->height() * 3 / 4; }))
            << c.key.toStdString() << ": " << card->height() << " of " << sheet->height();
        app->goBack();
        // The old sheet has to be gone before the next case, which would otherwise find it at the
        // front and measure the wrong card.
        ASSERT_TRUE(test::waitUntil([&] { return app->all<ImmersiveSheetLayer>().isEmpty(); }));
    }
}

// The verse labels of a scripture card take the keyboard: one for Tab, arrows between them.
TEST_F(UnderstandContent, TheKeyboardPicksAVerseRangeOnAScriptureCardAndClearsIt) {
    // Held by reference, so later reads see the live selection as the keys change it.
    const ScriptureRangeSelection& picked = app->find<UnderstandScreen>()
                                                .view()
                                                .findChild<UnderstandSections*>()
                                                ->playback()
                                                .scriptureSelection();
    frame().enterFocus(scriptureKey());
    ASSERT_TRUE(test::waitUntil([&] { return !app->all<ImmersiveSheetLayer>().isEmpty(); }));
    VerseMarkerProgress* track = nullptr;
    ASSERT_TRUE(test::waitUntil([&] {
        // The scripture card may show in several places, so a visible track is taken; if more than
        // one qualifies, the last found wins. Three markers are the least that a range reaching
        // two steps back from the end needs.
        for (auto* shown : app->all<VerseMarkerProgress>()) {
            track = shown->isVisible() && shown->track().markers.size() >= 3 ? shown : track;
        }
        return track != nullptr;
    }));
    // Flattens the selection into a tuple that gtest can compare. With no selection all three
    // parts are -1, which keeps that case apart from a finished range, where the anchor alone is
    // empty.
    const auto verses = [&] {
        const auto& selection = picked.selection();
        return selection
                   ? std::tuple(selection->firstVerse, selection->lastVerse, selection->anchor)
                   : std::tuple(std::optional<int>(-1), std::optional<int>(-1),
                                std::optional<int>(-1));
    };
    // Focus starts on the track itself, and one Tab moves it on to the verse labels. End then goes
    // to the last verse, from which the range is built backwards.
    track->setFocus(Qt::TabFocusReason);
    app->press(Qt::Key_Tab);
    app->press(Qt::Key_End);
    // Shift+F10 opens the range at the current verse and, pressed again, closes it two verses
    // earlier. With 9 markers the last index is 8, so the result runs from 6 to 8 and the anchor
    // is empty.
    app->press(Qt::Key_F10, Qt::ShiftModifier);
    app->press(Qt::Key_Left);
    app->press(Qt::Key_Left);
    app->press(Qt::Key_F10, Qt::ShiftModifier);
    const int last = static_cast<int>(track->track().markers.size()) - 1;
    EXPECT_EQ(verses(), std::tuple(std::optional(last - 2), std::optional(last), std::nullopt));
    // Enter on a verse inside the range lets it go, as a tap on it does.
    app->press(Qt::Key_Return);
    EXPECT_FALSE(picked.selection());

    // A range just opened at the first verse has that verse as both ends and as its anchor, hence
    // three zeros. It is left open so that Escape has something to clear.
    app->press(Qt::Key_Home);
    app->press(Qt::Key_F10, Qt::ShiftModifier);
    EXPECT_EQ(verses(), std::tuple(std::optional(0), std::optional(0), std::optional(0)));
    // Escape works from the inside out: the first press drops the range, the second closes the
    // focus view.
    app->press(Qt::Key_Escape);
    EXPECT_FALSE(picked.selection());
    EXPECT_TRUE(frame().focusKey()) << "Escape cleared the range, and left the focus view open";
    app->press(Qt::Key_Escape);
    EXPECT_TRUE(test::waitUntil([&] { return !frame().focusKey(); }));
}

TEST_F(UnderstandContent, TheHeaderNamesTheReferenceOnceWhenTheTitleShowsNothing) {
    struct Case {
        QString title;
        qsizetype linesShown;
    };
    // Direction marks, an isolate and a zero-width space: the title holds nothing that shows.
    const QList<Case> cases{{u"\u200E\u2068\u200B\u2069"_s, 1}, {u"John's preaching"_s, 2}};
    auto& header = *app->find<UnderstandScreen>().view().findChild<PassageInfoBar*>();
    for (const auto& [title, linesShown] : cases) {
        // The line count doubles as part of the id, giving mark-1 and mark-2. Different ids are
        // what the wait below relies on to see the passage change.
        Pericope passage =
            test::makePericope(u"mark-"_s + QString::number(linesShown), markOpening);
        passage.title = title;
        choose(passage);
        ASSERT_TRUE(test::waitUntil([&] { return frame().content().pericope.id == passage.id; }));
        app->settle();
        QStringList shown;
        // isHidden() asks whether the label itself was hidden, regardless of its parents, so the
        // count does not depend on the header being on screen.
        for (const Label* line : header.findChildren<Label*>()) {
            if (!line->isHidden()) {
                shown.append(line->text());
            }
        }
        EXPECT_EQ(shown.size(), linesShown) << shown.join(u" | "_s).toStdString();
        // removeDuplicates() returns how many entries it dropped, so zero means no line repeats
        // another. It alters the list, which is why the size is checked first.
        EXPECT_EQ(shown.removeDuplicates(), 0);
    }
}

TEST_F(UnderstandContent, ReloadsAskedForWhileOneRunsJoinIt) {
    const BibleService& bible = app.context().content.bible;
    // The fixture has read bundles already, so the test counts from here and looks at the
    // difference.
    const qint64 read = bible.bundlesRead();
    // Unpacked beside the installed one under another book folder, so the next load finds exactly
    // one bundle it has not read.
    extractBundle(test::fixtureBundle(u"ofxbible-eng-41"_s),
                  app.profile.supportPath(u"content_bundles/ofxbible/eng/42"_s));
    app.context().resourceStorage.bumpContentBundlesDiskGeneration();
    // None of the four calls is awaited, so the later ones are made while the first may still be
    // running.
    for (int call = 0; call < 4; ++call) {
        launch(frame().reloadServices());
    }
    // Not loading could also be true before the first load has begun, so the wait asks for a read
    // as well.
    ASSERT_TRUE(
        test::waitUntil([&] { return !frame().isLoading() && bible.bundlesRead() > read; }));
    // Gives a load that was queued instead of joined the chance to run and spoil the count.
    app->settle();
    EXPECT_EQ(bible.bundlesRead() - read, 1) << "one load read the new bundle";
}

/// With the fixture dictionary as well.
class UnderstandTerms : public UnderstandContent {
protected:
    // Runs after the base constructor, with the passage chosen and its other content loaded. The
    // dictionary therefore arrives as a later install, through the same unpack, bump and reload.
    UnderstandTerms() {
        extractBundle(test::fixtureBundle(u"ofxdict-eng-0"_s),
                      app.profile.supportPath(u"content_bundles/ofxdict/eng/0"_s));
        app.context().resourceStorage.bumpContentBundlesDiskGeneration();
        launch(frame().reloadServices());
        EXPECT_TRUE(
            test::waitUntil([&] { return !frame().content().dictionaryEntries.isEmpty(); }));
        app->settle();
    }

    // Finds a section by its type; the index tells apart several of one type, in the order
    // findChildren() gives them. The index must be within that list.
    template <typename Section>
    Section& section(int index = 0) const {
        return *app->find<UnderstandScreen>().view().findChildren<Section*>().at(index);
    }
};

TEST_F(UnderstandTerms, KeyTermsAndArticlesFollowTheNotesAndOpenInTheirSheets) {
    using enum UnderstandSection;
    const QList<UnderstandSection>& sections = frame().content().sections;
    ASSERT_TRUE(sections.contains(keyTerms) && sections.contains(dictionary));
    EXPECT_FALSE(sections.contains(translationWords)) << "none is installed";
    const auto& terms = section<KeyTermSection>();
    const auto& dictionaryArticles = section<ArticleSection>(1);
    const auto& notes = section<NotesSection>();
    ASSERT_TRUE(terms.isVisible() && dictionaryArticles.isVisible());
    // Positions are relative to the parent widget. The four comparisons chain into one order:
    // notes, key terms, dictionary, guide media.
    EXPECT_LT(notes.y(), terms.y());
    EXPECT_LT(terms.y(), dictionaryArticles.y());
    EXPECT_LT(dictionaryArticles.y(), section<StudyGuideMediaSection>().y());

    app->click(u"repent"_s);
    auto& termSheet = app->find<FiaKeyTermSheet>();
    EXPECT_EQ(termSheet.currentTerm().name, u"repent"_s);
    // Either a next page exists or the sheet stands on its second page. A sheet with a single page
    // meets neither, so this shows that the terms can be leafed through.
    EXPECT_TRUE(termSheet.pages().canGoNext() || termSheet.pages().pageIndex() == 1);
    app->click(app.l10n().projectKeyTermSeedAdd(1));
    ASSERT_TRUE(app->waitFor(app.l10n().projectKeyTermSeedAlreadyAdded()));
    // The changed button is not proof enough; the term must also be found by its label among the
    // project's active terms.
    EXPECT_TRUE(findProjectKeyTermByLabel(sortedActiveKeyTerms(app.state()), u"repent"_s));
    app->goBack();
    ASSERT_TRUE(test::waitUntil([&] { return app->all<FiaKeyTermSheet>().isEmpty(); }));

    // Every language of articles starts folded.
    EXPECT_FALSE(app->shows(u"River"_s));
    // The heading is made of the article kind and the language. Clicking it unfolds the list,
    // without which there is no River to click.
    app->click(articleSectionTitle(app.l10n(), ArticleKind::dictionary) + u" · English"_s);
    app->click(u"River"_s);
    auto& articleSheet = app->find<DictionaryEntrySheet>();
    EXPECT_EQ(articleSheet.currentArticle().title, u"River"_s);

    // A passage it is about opens on the study tab.
    app->click(app.l10n().projectKeyTermPassageCount(1));
    app->click(u"Mark 1:4–5"_s);
    ASSERT_TRUE(test::waitUntil([&] { return app->all<DictionaryEntrySheet>().isEmpty(); }));
    EXPECT_EQ(app.state().settings().currentTabIndex(), tabIndex::understand);
    ASSERT_TRUE(app.state().selection().selectedPericope());
    // The link's verses become the new selection: Mark 1:4–5 is book 41, chapter 001, verses 004
    // to 005.
    EXPECT_EQ(app.state().selection().selectedPericope()->indexReference, u"41001004-41001005"_s);
}

TEST_F(UnderstandTerms, AnArticleOnTheStudyTabOffersTheTabsVoices) {
    // A machine without voices would have nothing to offer, so the voices are checked first to
    // keep that apart from a missing button.
    ASSERT_FALSE(app.context().understand.referencePlayer.core.tts.voices().isEmpty());
    app->click(articleSectionTitle(app.l10n(), ArticleKind::dictionary) + u" · English"_s);
    app->click(u"River"_s);
    ASSERT_TRUE(test::waitUntil([&] { return !app->all<DictionaryEntrySheet>().isEmpty(); }));
    app->settle();
    app->click(app.l10n().ttsChangeVoice());
    EXPECT_TRUE(app->waitFor(app.l10n().systemVoice()));
}

TEST_F(UnderstandTerms, AKeyTermLinkedInAStepOpensItsSheet) {
    const QStringList steps = section<StudyGuideSection>().cardKeys();
    ASSERT_FALSE(steps.isEmpty());
    // The link is part of the step's text, so the text has to be showing before the card is
    // opened.
    if (!app.state().settings().showPlaybackText(PlaybackTextContentType::fia)) {
        app.state().settings().toggleShowPlaybackText(PlaybackTextContentType::fia);
    }
    auto& sections = *app->find<UnderstandScreen>().view().findChild<UnderstandSections*>();
    // The step is expanded and awaited before the focus view opens, so that its blocks are there
    // to be searched.
    test::await(sections.playback().focus().toggleExpanded(steps.last()));
    frame().enterFocus(steps.last());
    ASSERT_TRUE(test::waitUntil([&] { return !app->all<ExpandedContent>().isEmpty(); }));
    app->settle();
    SentenceText* text = nullptr;
    int offset = 0;
    // Walks the spans of each text block while adding up their lengths, which turns a span into a
    // character offset. After "The " (4 characters) the span "messenger" starts at 4. The word
    // counts just when it carries a tap handler.
    for (const ExpandedContent* content : app->all<ExpandedContent>()) {
        for (int block = 0; block < content->blocks().blockCount(); ++block) {
            SentenceText* view = content->blocks().blockView(block);
            int at = 0;
            for (const SentenceSpan& span : view->spans()) {
                if (span.text == u"messenger" && span.onTap) {
                    text = view;
                    offset = at;
                }
                at += int(span.text.size());
            }
        }
    }
    ASSERT_TRUE(text) << "the step links its key term";
    // Clicks the third letter of the word, at offset 4 + 2 = 6 in that example, which lies well
    // inside the link and not on its edge.
    app->click(*text, text->characterRect(offset + 2).center());
    auto& sheet = app->find<FiaKeyTermSheet>();
    EXPECT_EQ(sheet.currentTerm().name, u"messenger"_s);
    EXPECT_TRUE(sheet.hasDefinition());
}

} // namespace
} // namespace orvel
