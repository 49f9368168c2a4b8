/*
 * Checks how reference players choose, open, play and announce their cards. Two plain tests cover
 * the choice of card and the sentence lookup; the others mostly share a fixture that readies
 * speech, installs references and shows a gallery of players. A test takes its player from there,
 * changes it through a click, an action or new options, lets the app settle, and reads the result
 * from the widgets, the controller or the accessibility tree. Playing and opening finish later
 * than the call that asks for them, so those states are awaited before anything that depends on
 * them is read.
 */
#include "app/app_scope.h"
#include "models/spoken_text/sentences.h"
#include "providers/settings/settings_store.h"
#include "services/recording/recording_services.h"
#include "services/reference_playback/saved_reference_states.h"
#include "services/speech/speech_services.h"
#include "services/system/connectivity_provider.h"
#include "support/app/test_app.h"
#include "support/reference_cards/reference_card_gallery.h"
#include "support/ui/accessible_controls.h"
#include "support/waiting.h"
#include "utils/text.h"
#include "views/audio_cards/audio_controls.h"
#include "views/audio_cards/transport_buttons.h"
#include "views/audio_cards/verse_text_list.h"
#include "views/kit/controls/button.h"
#include "views/kit/controls/label.h"
#include "views/kit/controls/list_row.h"
#include "views/kit/overlays/sheet.h"
#include "views/reference_cards/scripture_card.h"
#include "views/reference_cards/step_card.h"
#include "views/reference_player/notes_reference_card.h"
#include "views/reference_player/source_pill_badge.h"
#include "views/reference_player/step_reference_card.h"
#include "views/speech/speed_chip.h"

#include <QAccessible>
#include <QApplication>
#include <gtest/gtest.h>

namespace orvel {
namespace {

using namespace std::chrono_literals;
using test::await;
using test::waitUntil;

// A kind alone does not decide the card: scripture without a passage, a step without its content
// and a note with only blank text fall back to the minimal card. Recordings and sources get the
// recording card even with nothing else filled in.
TEST(ReferenceCardChoice, EachReferenceGetsTheCardItCanFill) {
    const ScripturePassage passage{.reference = u"Mark 1:1"_s};
    const struct {
        ReferenceAudio reference;
        ReferenceCardKind kind;
    } cases[] = {
        {{.type = ReferenceKind::scripture, .passage = passage}, ReferenceCardKind::scripture},
        {{.type = ReferenceKind::scripture}, ReferenceCardKind::minimal},
        {{.type = ReferenceKind::fiaStep, .step = FiaStep{.title = u"Listen"_s}},
         ReferenceCardKind::step},
        {{.type = ReferenceKind::fiaStep}, ReferenceCardKind::minimal},
        {{.type = ReferenceKind::otn, .speakableText = u"A note."_s}, ReferenceCardKind::notes},
        {{.type = ReferenceKind::translationNotes, .speakableText = u" \n "_s},
         ReferenceCardKind::minimal},
        {{.type = ReferenceKind::assist, .speakableText = u"Why."_s}, ReferenceCardKind::notes},
        {{.type = ReferenceKind::recording}, ReferenceCardKind::recording},
        {{.type = ReferenceKind::source}, ReferenceCardKind::recording},
    };
    for (const auto& c : cases) {
        // The message names the kind of reference, because the loop runs all cases through this
        // one line.
        EXPECT_EQ(referenceCardKindFor(c.reference), c.kind)
            << codeOf(c.reference.type).toStdString();
    }
}

// The spoken text has three sentences: 0 is "First one here.", 1 is the run of "Long" up to
// "end.", and 2 is "Last." A blank block and a block that is not found both fall back to sentence
// 0. The last block is longer than 150 characters and differs from the spoken text only after
// them, so its first 96 characters still match at the start of sentence 1.
TEST(BlockSentence, ATappedBlockReadsFromTheSentenceThatHoldsIt) {
    const QString spoken = u"First one here. "_s + u"Long "_s.repeated(30) + u"end. Last."_s;
    const struct {
        QString block;
        int sentence;
    } cases[] = {
        {u"  "_s, 0},
        {u"Last."_s, 2},
        {u"Nowhere at all."_s, 0},
        // Only its first 96 characters are in the spoken text.
        {u"Long "_s.repeated(30) + u"but told otherwise."_s, 1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(sentenceIndexForBlockText(spoken, c.block), c.sentence) << c.block.toStdString();
    }
}

// A gallery of players in an app that does not ask for real sound. Speech and the text settings
// are prepared before the gallery is built, so its cards start out with them.
class PlayerCards : public testing::Test {
protected:
    PlayerCards() {
        const AppScope& scope = app.context();
        EXPECT_TRUE(await(scope.speech.sharedRuntimeInstance().initialize(u"en-US"_s)));
        for (const auto type : {PlaybackTextContentType::recording, PlaybackTextContentType::otn}) {
            scope.state.settings().setShowPlaybackText(type, true);
        }
        references = test::installFixtureReferences(scope.preferences, scope.folders,
                                                    scope.contentTerms.endUserTerms,
                                                    app.profile.supportPath(u"content_bundles"_s));
        gallery = &app.show(new test::ReferenceCardGallery(
            {.terms = scope.contentTerms,
             .clock = scope.clock,
             .tts = scope.speech.sharedRuntimeInstance(),
             .network = app.network,
             .bundlesFolder = app.profile.supportPath(u"content_bundles"_s)},
            references));
        app->settle();
    }

    // Finds the first child of a type that is not hidden inside the player. It gives null both
    // when no such child exists and when the ones that exist are hidden, so a test can ask what a
    // card shows without knowing how it hides it.
    template <typename T>
    T* shown(const ReferenceAudioPlayer& player) const {
        for (T* child : player.findChildren<T*>()) {
            if (child->isVisibleTo(&player)) {
                return child;
            }
        }
        return nullptr;
    }

    test::TestApp app;
    test::FixtureReferences references;
    test::ReferenceCardGallery* gallery = nullptr;
};

TEST_F(PlayerCards, ATakeWithVerseTextsOpensByItsHeaderAndShowsThemOnlyThen) {
    ReferenceAudioPlayer& take = gallery->playerOf(references.take);
    EXPECT_EQ(shown<VerseTextList>(take), nullptr);
    EXPECT_EQ(shown<AudioControls>(take), nullptr);

    app->click(*take.findChild<Tappable*>(), QPoint(300, 20));
    ASSERT_TRUE(waitUntil([&] { return take.controller().states().isExpanded(); }));
    app->settle();
    EXPECT_NE(shown<VerseTextList>(take), nullptr);

    // A source take has markers but no texts: its header opens nothing.
    ReferenceAudioPlayer& source = gallery->playerOf(references.source);
    app->click(*source.findChild<Tappable*>(), QPoint(300, 20));
    // Nothing will change if the header rightly does nothing, so there is no state to wait for.
    // Settling first gives a wrong opening the chance to happen before the check.
    app->settle();
    EXPECT_FALSE(source.controller().states().isExpanded());
}

TEST_F(PlayerCards, PlayOpensACollapsedTakeOnceAndNeverAPlainRecording) {
    ReferenceAudioPlayer& take = gallery->playerOf(references.take);
    AudioButton* play = shown<AudioButton>(take);
    ASSERT_NE(play, nullptr);
    app->click(*play);
    ASSERT_TRUE(waitUntil([&] { return take.controller().states().isExpanded(); }));
    ASSERT_TRUE(
        waitUntil([&] { return take.controller().playhead().state() == PlayerState::playing; }));
    app->settle();
    EXPECT_NE(shown<AudioControls>(take), nullptr);

    // Collapsing it pauses it first.
    take.toggleExpanded();
    ASSERT_TRUE(waitUntil([&] { return !take.controller().states().isExpanded(); }));
    // Read at once, without a wait, so a pause that only followed the collapse would fail here.
    EXPECT_NE(take.controller().playhead().state(), PlayerState::playing);

    ReferenceAudioPlayer& plain = gallery->playerOf(references.audioOnly);
    app->click(*shown<AudioButton>(plain));
    ASSERT_TRUE(
        waitUntil([&] { return plain.controller().playhead().state() == PlayerState::playing; }));
    app->settle();
    EXPECT_FALSE(plain.controller().states().isExpanded());
    await(plain.controller().transport().stop());
}

// The keyboard stays on the card when its player closes at the end of the take: it would
// otherwise fall on whatever comes next, as the recorder's button beside the card does.
TEST_F(PlayerCards, AKeyThatEndsATakeLeavesTheFocusOnItsCard) {
    // Uses the source reference, whose header opens nothing: its controls appear by playing and go
    // away by stopping.
    ReferenceAudioPlayer& take = gallery->playerOf(references.source);
    AudioButton* play = shown<AudioButton>(take);
    ASSERT_NE(play, nullptr);
    app->click(*play);
    ASSERT_TRUE(
        waitUntil([&] { return take.controller().playhead().state() == PlayerState::playing; }));
    app->settle();
    AudioControls* controls = shown<AudioControls>(take);
    ASSERT_NE(controls, nullptr);
    AudioSeekButton* forward = nullptr;
    // Keeps the last visible seek button. The focus has to be on a control that disappears with
    // the others, or the test would prove nothing about where it goes.
    for (AudioSeekButton* button : controls->findChildren<AudioSeekButton*>()) {
        if (button->isVisibleTo(controls)) {
            forward = button;
        }
    }
    ASSERT_NE(forward, nullptr);
    forward->setFocus(Qt::TabFocusReason);

    await(take.controller().transport().stop());
    app->settle();
    // If the controls were still shown, the focus would have had no reason to move, and the next
    // check would say nothing.
    ASSERT_EQ(shown<AudioControls>(take), nullptr);
    EXPECT_EQ(QApplication::focusWidget(), play);
}

TEST_F(PlayerCards, ANoteIsReadAloudFromTheCollapsedCardAndOpensItself) {
    ReferenceAudioPlayer& note = gallery->playerOf(references.note);
    IconButton* listen = nullptr;
    for (IconButton* button : note.findChildren<IconButton*>()) {
        // The button is found by its translated tooltip, the same text that a user reads, and only
        // if the collapsed card shows it.
        if (button->isVisibleTo(&note) && button->toolTip() == app.l10n().ttsListen()) {
            listen = button;
        }
    }
    ASSERT_NE(listen, nullptr);
    app->click(*listen);
    ASSERT_TRUE(waitUntil([&] { return note.controller().states().isExpanded(); }));
    TtsService& tts = app.context().speech.sharedRuntimeInstance();
    ASSERT_TRUE(waitUntil([&] { return tts.isPlaying(); }));
    // The spoken text is the note without its outer blanks. The reading state is looked up by that
    // same text, so an untrimmed string might not be recognised as the one being read.
    EXPECT_EQ(tts.currentText(), references.note.speakableText.trimmed());
    EXPECT_TRUE(note.controller().inlineReading().viewState(tts.currentText()).playing);
    await(tts.stop());
}

// The option to fill the pane may only matter while the card is open. The resting height is taken
// first, and the same card is then measured closed and open with the option set.
TEST_F(PlayerCards, AClosedNoteThatFillsItsPaneHasNoBandUnderItsHeader) {
    ReferenceAudioPlayer& note = gallery->playerOf(references.note);
    ASSERT_FALSE(note.controller().states().isExpanded());
    const int resting = note.card()->height();
    // Starts from a copy of the current options, because setOptions takes the whole set: anything
    // left out would go back to its default.
    ReferenceAudioPlayerOptions filling = note.options();
    filling.fillsAvailableHeight = true;
    note.setOptions(filling);
    app->settle();
    EXPECT_EQ(note.card()->height(), resting);

    // Open, it still takes the pane's free height for its text.
    note.toggleExpanded();
    ASSERT_TRUE(waitUntil([&] { return note.controller().states().isExpanded(); }));
    app->settle();
    EXPECT_GT(note.card()->height(), resting);
}

// One player is given references of other kinds in turn. The card is asked for again after each
// change, since the player replaces it when the kind differs, and both the reported kind and the
// real widget type are checked.
TEST_F(PlayerCards, AnotherKindOfReferenceGetsACardOfItsKind) {
    ReferenceAudioPlayer& player = gallery->playerOf(references.take);
    player.setOptions(
        {.player = {.reference = references.note, .hostTabIndex = tabIndex::understand}});
    app->settle();
    EXPECT_EQ(player.cardKind(), ReferenceCardKind::notes);
    EXPECT_NE(qobject_cast<NotesReferenceCard*>(player.card()), nullptr);
    player.setOptions(
        {.player = {.reference = references.recordedStep, .hostTabIndex = tabIndex::understand}});
    app->settle();
    EXPECT_EQ(player.cardKind(), ReferenceCardKind::step);
    EXPECT_NE(qobject_cast<StepReferenceCard*>(player.card()), nullptr);
}

TEST_F(PlayerCards, ASourcePillTakesTheWholeFreeWidthOfItsHeader) {
    ReferenceAudioPlayer& player = gallery->playerOf(references.source);
    // A label that needs more than half of the row but fits in the whole of it.
    SourcePillBadge probe;
    QString label = u"Hausa"_s;
    // Lengthens the label until the pill wants at least six tenths of the player's width. With a
    // player 600 wide it stops at 360 or just above, and the check below then demands less than
    // 440, which leaves 160 for the rest of the row. Both can hold only in a player wider than
    // 400.
    while (probe.sizeHint().width() < player.width() * 6 / 10) {
        label += u" source"_s;
        probe.setLabel(label);
    }
    ASSERT_LT(probe.sizeHint().width(), player.width() - 160);
    ReferenceAudioPlayerOptions options = player.options();
    options.player.reference.badgeLabel = label;
    player.setOptions(std::move(options));
    app->settle();
    auto* badge = shown<SourcePillBadge>(player);
    ASSERT_NE(badge, nullptr);
    // A pill held to half of the row would be narrower than the probe, which has the same label
    // and no row to share.
    EXPECT_GE(badge->width(), probe.sizeHint().width());
}

/// The texts of the card that a reader sees: its labels and its source pill.
QStringList shownTexts(const ReferenceAudioPlayer& player) {
    QStringList shown;
    for (const Label* label : player.findChildren<Label*>()) {
        // Empty labels are left out, so that joined failure messages list only what can be read.
        if (label->isVisibleTo(&player) && !label->text().isEmpty()) {
            shown.append(label->text());
        }
    }
    for (const SourcePillBadge* pill : player.findChildren<SourcePillBadge*>()) {
        // A pill gives its text through its accessible name here, and pills come after all labels
        // whatever their place on the card.
        if (pill->isVisibleTo(&player)) {
            shown.append(pill->accessibleName());
        }
    }
    return shown;
}

// Runs once for each card style. The new names arrive while the reference plays, and they must
// replace the old ones without stopping it.
TEST_F(PlayerCards, ARenamedReferenceIsShownByItsNewNameAndPlaysOn) {
    for (const bool stepCardStyle : {true, false}) {
        ReferenceAudioPlayer& player = gallery->playerOf(references.source, stepCardStyle);
        player.runPlayAction();
        ASSERT_TRUE(waitUntil([&] { return player.playerState() == PlayerState::playing; }));
        ReferenceAudioPlayerOptions options = player.options();
        options.player.reference.subtitle = u"Mark 1:1–8 · read by Amina"_s;
        options.player.reference.badgeLabel = u"Hausa team"_s;
        player.setOptions(std::move(options));
        app->settle();
        const QStringList shown = shownTexts(player);
        // The shown subtitle differs from the one that was set: the verse numbers stand between
        // U+2068 and U+2069, which isolate their direction from the text around them. A search for
        // the plain string would fail.
        EXPECT_TRUE(shown.contains(u"Mark \u20681:1–8\u2069 · read by Amina"_s))
            << shown.join(u'|').toStdString();
        EXPECT_TRUE(shown.contains(u"Hausa team"_s)) << shown.join(u'|').toStdString();
        EXPECT_EQ(player.playerState(), PlayerState::playing);
        // Each round ends paused, so the second style has to be started by its own action.
        player.togglePlayPause();
        ASSERT_TRUE(waitUntil([&] { return player.playerState() == PlayerState::paused; }));
    }
}

TEST_F(PlayerCards, NamesFromElsewhereShowOnOneLineWithoutControlCharactersOrOverrides) {
    // A take or project name in a received bundle may hold anything, as an override that would
    // draw it backwards.
    const QString hostile = u"\u202EHau\u0001sa\tsource\nof\u2028Musa\u202C"_s;
    // Tabs and line feeds count as control characters, while U+2028 has a category of its own and
    // needs its own check. Directional marks are format characters, which neither category covers.
    const auto hasNoControls = [](const QString& text) {
        return std::ranges::none_of(text, [](QChar character) {
            return character.category() == QChar::Other_Control ||
                   character.category() == QChar::Separator_Line ||
                   isDirectionalFormatting(character);
        });
    };
    // The flag is the card style passed to the gallery. The note is tried in one style only.
    const std::pair<const ReferenceAudio*, bool> cards[] = {
        {&references.take, true},    {&references.take, false},     {&references.source, true},
        {&references.source, false}, {&references.audioOnly, true}, {&references.audioOnly, false},
        {&references.note, true}};
    for (const auto& [reference, stepCardStyle] : cards) {
        ReferenceAudioPlayer& player = gallery->playerOf(*reference, stepCardStyle);
        ReferenceAudioPlayerOptions options = player.options();
        options.player.reference.label = hostile;
        options.player.reference.subtitle = hostile;
        // Only sources are given the hostile badge; the label and the subtitle are set on all of
        // them.
        if (reference->isSource()) {
            options.player.reference.badgeLabel = hostile;
        }
        player.setOptions(std::move(options));
        app->settle();
        const QStringList shown = shownTexts(player);
        const QString trace = reference->key() + u' ' + shown.join(u'|');
        // The override, its closing mark and U+0001 vanish without a gap, so "Hau" and "sa" join
        // into "Hausa". The tab, the line feed and U+2028 each become a space. The list is
        // searched for a whole text, so a name with anything left over does not match.
        EXPECT_TRUE(shown.contains(u"Hausa source of Musa"_s)) << trace.toStdString();
        EXPECT_TRUE(std::ranges::all_of(shown, hasNoControls)) << trace.toStdString();
    }
}

/// The rows of the voice sheet that is showing, by title, and whether each is the chosen one.
QList<std::pair<QString, bool>> voiceRows(const test::TestApp& app) {
    QList<std::pair<QString, bool>> rows;
    for (const ListRow* row : app->find<Sheet>().findChildren<ListRow*>()) {
        // A row without a selected state counts as not chosen.
        rows.append({row->title().text(), row->selectedState().value_or(false)});
    }
    return rows;
}

// The rounds build on each other and must keep their order: the first picks Brian, and the second
// expects to find Brian marked before it goes back to the system's voice. The rows show a display
// name, while the service and the settings hold the voice's own name, as "Brian" and "test.Brian".
TEST_F(PlayerCards, TheVoiceSheetListsTheLocalesVoicesAndRemembersTheChoice) {
    ReferenceAudioPlayer& note = gallery->playerOf(references.note);
    TtsService& tts = app.context().speech.sharedRuntimeInstance();
    SettingsStore& settings = app.context().state.settings();
    // A voice chosen, then the system's again: each is marked as chosen the next time.
    const struct {
        QList<std::pair<QString, bool>> rows;
        QString choice;
        QString stored;
    } rounds[] = {
        {{{u"System default"_s, true}, {u"Alice"_s, false}, {u"Brian"_s, false}},
         u"Brian"_s,
         u"test.Brian"_s},
        {{{u"System default"_s, false}, {u"Alice"_s, false}, {u"Brian"_s, true}},
         u"System default"_s,
         {}},
    };
    for (const auto& round : rounds) {
        note.showVoicePicker();
        // The player's own sheet opens without a drag handle, and a reader hears what it is for.
        EXPECT_EQ(app->find<Sheet>().dismissHeader(), nullptr);
        EXPECT_EQ(app->find<Sheet>().accessibleName(), app.l10n().ttsChangeVoice());
        EXPECT_EQ(voiceRows(app), round.rows);
        app->click(round.choice);
        // The sheet has to be gone before the next round, which looks up the open sheet and must
        // not find this one.
        ASSERT_TRUE(waitUntil([&] { return app->all<Sheet>().isEmpty(); }));
        // The system's voice is the absence of a selected voice, which is compared as an empty
        // name.
        EXPECT_EQ(tts.selectedVoice() ? tts.selectedVoice()->name : QString(), round.stored);
        EXPECT_EQ(settings.ttsVoiceName(), round.stored);
    }
}

// A header that opens its card takes the keyboard focus and is announced as expandable. The source
// has no texts to open, so its header must be neither, or a reader would be offered an action that
// does nothing.
TEST_F(PlayerCards, AReaderHearsWhetherAHeaderOpensItsCard) {
    const struct {
        const ReferenceAudio& reference;
        bool opens;
    } cases[] = {{references.note, true}, {references.take, true}, {references.source, false}};
    for (const auto& c : cases) {
        ReferenceAudioPlayer& player = gallery->playerOf(c.reference);
        auto* header = player.findChild<Tappable*>();
        ASSERT_NE(header, nullptr);
        // An accessible state is a snapshot, so it is queried anew at each use; a stored one would
        // not show the card opening.
        const auto state = [header] {
            return QAccessible::queryAccessibleInterface(header)->state();
        };
        EXPECT_EQ(header->focusPolicy() != Qt::NoFocus, c.opens) << c.reference.label.toStdString();
        // The members of the state are one-bit fields, and the cast makes both sides of the
        // comparison a bool.
        EXPECT_EQ(bool(state().expandable), c.opens) << c.reference.label.toStdString();
        if (c.opens) {
            EXPECT_TRUE(state().collapsed);
            player.toggleExpanded();
            ASSERT_TRUE(waitUntil([&] { return state().expanded; }));
            EXPECT_FALSE(state().collapsed);
        }
    }
}

// Goes through references that are read aloud and references that are played as audio, and reads
// each player's accessibility tree once playing and once paused, because its controls can differ
// between the two. The trace names the reference that failed.
TEST_F(PlayerCards, EveryControlOfAnOpenCardIsNamedAndReachedWhileItPlays) {
    for (const ReferenceAudio* reference :
         {&references.scripture, &references.recordedStep, &references.readStep, &references.note,
          &references.take, &references.source, &references.audioOnly}) {
        SCOPED_TRACE(reference->key().toStdString());
        ReferenceAudioPlayer& player = gallery->playerOf(*reference);
        // As the card's own play button does.
        const auto play = [&player, reference] {
            // References read by the voice need their text for the action, while the others play
            // through the common one. Either action works as a toggle, which is why the second
            // call below pauses.
            if (ReferenceSourceRule::usesInlineTts(*reference)) {
                player.runInlinePlayAction(ReferenceSourceRule::inlineTtsTextFor(*reference));
            } else {
                player.runPlayAction();
            }
        };
        play();
        ASSERT_TRUE(waitUntil([&] { return player.playerState() == PlayerState::playing; }));
        app->settle();
        EXPECT_EQ(test::readAccessibly(player).faults, QStringList());
        play();
        ASSERT_TRUE(waitUntil([&] { return player.playerState() == PlayerState::paused; }));
        app->settle();
        EXPECT_EQ(test::readAccessibly(player).faults, QStringList());
    }
}

// Reading a step aloud marks its card as playing, then paused, while its text stays the one made
// when the card opened: a long step's text is costly to make again at every sentence.
TEST_F(PlayerCards, AStepReadAloudMarksItsReadingWithoutMakingItsTextAgain) {
    // Follows one reading through two sentences and a pause. The text buffers are compared by
    // address at every stage, because equal text at a new address would mean that it had been made
    // again.
    ReferenceAudioPlayer& player = gallery->playerOf(references.readStep);
    ReferenceAudio twoSentences = references.readStep;
    // Changes a copy, so the fixture's own reference keeps its text. Two sentences are needed to
    // see the reading move on from the first.
    twoSentences.step->html = u"<p>The well is deep. The village draws its water there.</p>"_s;
    player.setOptions(
        {.player = {.reference = twoSentences, .hostTabIndex = tabIndex::understand}});
    player.toggleExpanded();
    app->settle();
    auto* card = player.findChild<StepCard*>();
    ASSERT_NE(card, nullptr);
    // Both texts are optional and are dereferenced below, so the test stops here if either is
    // absent.
    ASSERT_TRUE(card->content().spokenText && card->content().displayText);
    // This copy shares its buffer with the card's text and keeps it alive, so the address cannot
    // be reused for a new text during the test.
    const QString text = *card->content().spokenText;
    const QChar* spoken = text.constData();
    const QChar* shown = card->content().displayText->constData();
    const auto expectTextKept = [&] {
        EXPECT_EQ(card->content().spokenText->constData(), spoken);
        EXPECT_EQ(card->content().displayText->constData(), shown);
    };
    TtsService& tts = app.context().speech.sharedRuntimeInstance();
    player.runInlinePlayAction(text);
    ASSERT_TRUE(waitUntil([&] { return player.playerState() == PlayerState::playing; }));
    app->settle();
    EXPECT_TRUE(tts.isPlaying());
    EXPECT_TRUE(card->state().isPlaying);
    EXPECT_EQ(tts.currentText(), text);
    expectTextKept();

    // Moves the scripted voice to a word of the second sentence, "The village draws its water
    // there.", so the sentence index goes from 0 to 1.
    app.speech.engine->reach(u"village"_s);
    ASSERT_TRUE(waitUntil([&] { return tts.currentSentenceIndex() == 1; }));
    app->settle();
    EXPECT_TRUE(card->state().isPlaying);
    expectTextKept();

    // The same action with the same text pauses the reading. A paused card stays active, which
    // sets it apart from one that is not being read.
    player.runInlinePlayAction(text);
    ASSERT_TRUE(waitUntil([&] { return card->state().isPaused; }));
    EXPECT_TRUE(card->state().isActive);
    EXPECT_FALSE(card->state().isPlaying);
    expectTextKept();
    await(tts.stop());
}

// The text is replaced while the card is closed and already built, then the reading is started
// from the card's own button. What is spoken must be the new text, not the one the card was made
// with.
TEST_F(PlayerCards, AStepReadAloudFromItsHeaderReadsItsTextAsItStandsNow) {
    ReferenceAudioPlayer& player = gallery->playerOf(references.readStep);
    auto* card = player.findChild<StepCard*>();
    ASSERT_NE(card, nullptr);
    const QString before = card->content().spokenText.value_or(QString());
    ReferenceAudio rewritten = references.readStep;
    rewritten.step->html = u"<p>The well is deep.</p>"_s;
    player.setOptions({.player = {.reference = rewritten, .hostTabIndex = tabIndex::understand}});
    app->settle();
    // A reference of the same kind keeps its card. The pointer taken before the change is used
    // below, so this has to hold before it is used.
    ASSERT_EQ(player.findChild<StepCard*>(), card);
    ASSERT_NE(card->content().spokenText, before);

    QWidget* listen = nullptr;
    for (QWidget* control : card->findChildren<QWidget*>()) {
        if (control->isVisibleTo(card) && control->toolTip() == app.l10n().ttsListen()) {
            listen = control;
        }
    }
    ASSERT_NE(listen, nullptr);
    app->click(*listen);
    TtsService& tts = app.context().speech.sharedRuntimeInstance();
    ASSERT_TRUE(waitUntil([&] { return tts.isPlaying(); }));
    // Compared with the card's text as it is now, which the check above has shown to differ from
    // the first one.
    EXPECT_EQ(tts.currentText(), card->content().spokenText);
    await(tts.stop());
}

// The pill is wanted less than 200 wide in a row of 400, so one end of the row is filled and the
// other is empty. Columns 4 and 395 mirror each other, as 399 - 4 = 395, and the two directions
// swap them.
TEST(SourcePill, SitsAtTheStartOfItsRowInEitherDirection) {
    const struct {
        Qt::LayoutDirection direction;
        int filledX;
        int emptyX;
    } cases[] = {{Qt::LeftToRight, 4, 395}, {Qt::RightToLeft, 395, 4}};
    for (const auto& c : cases) {
        SourcePillBadge badge(Qt::darkGreen);
        badge.setLabel(u"Hausa"_s);
        badge.setLayoutDirection(c.direction);
        badge.resize(400, badge.sizeHint().height());
        ASSERT_LT(badge.sizeHint().width(), 200);
        QImage picture(badge.size(), QImage::Format_ARGB32_Premultiplied);
        picture.fill(Qt::transparent);
        // Leaves out the window background, which render draws by default. It could fill the whole
        // picture and make the empty end look painted.
        badge.render(&picture, {}, {}, QWidget::DrawChildren);
        const int middle = picture.height() / 2;
        EXPECT_GT(picture.pixelColor(c.filledX, middle).alpha(), 0) << c.direction;
        EXPECT_EQ(picture.pixelColor(c.emptyX, middle).alpha(), 0) << c.direction;
    }
}

/// The texts that a reader meets below `node`, in the order of the tree.
QStringList staticTextsBelow(QAccessibleInterface& node) {
    QStringList texts;
    for (const test::ShownNode& shown : test::shownNodesBelow(node)) {
        // Other roles, such as buttons, have names too, but only static text counts as something
        // read in passing.
        if (shown.node->role() == QAccessible::StaticText) {
            texts.append(shown.node->text(QAccessible::Name));
        }
    }
    return texts;
}

TEST_F(PlayerCards, AReaderHearsWhoseSourceItIsFromItsPill) {
    ReferenceAudioPlayer& player = gallery->playerOf(references.source);
    // Walks the accessibility tree again at each call, so the second check sees the changed label.
    const auto texts = [&player] {
        return staticTextsBelow(*QAccessible::queryAccessibleInterface(&player));
    };
    const QString label = references.source.badgeLabel;
    // An empty label would make the search below meaningless.
    ASSERT_FALSE(label.isEmpty());
    EXPECT_TRUE(texts().contains(label)) << texts().join(u" | "_s).toStdString();

    // It follows its label.
    shown<SourcePillBadge>(player)->setLabel(u"Lakeside"_s);
    EXPECT_TRUE(texts().contains(u"Lakeside"_s)) << texts().join(u" | "_s).toStdString();
}

/// Streams every address, as when nothing of it is on the device.
class StreamedSources final : public ReferenceAudioSources {
public:
    [[nodiscard]] bool isCached(const QString&) const override { return false; }
    [[nodiscard]] AudioSource audioSource(const QString& address) override {
        return AudioSource::url(address);
    }
};

TEST_F(PlayerCards, AfterADeadStreamThePassageCardShowsTheReadingNotTheAudio) {
    const AppScope& scope = app.context();
    scope.state.settings().setPlaybackRate(1.0);
    // The two rates differ on purpose: a card that shows 1.5 takes its speed from the reading, and
    // one that shows 1.0 from the audio.
    scope.state.settings().setTtsSpeechRate(1.5);
    ConnectivityProvider connectivity{app.network};
    connectivity.initialize();
    StreamedSources sources;
    SavedReferenceStates saved;
    auto& player = app.show(new ReferenceAudioPlayer(
        app.context().ui, scope.clock,
        {{scope.contentTerms.playback, scope.speech.sharedRuntimeInstance(), scope.state,
          connectivity, sources, scope.translate.recorder.recording.ffmpeg},
         saved},
        {.player = {.reference = references.scripture, .hostTabIndex = tabIndex::understand}}));
    auto& card = *player.findChild<ScriptureCard*>();
    // The passage must start out as audio. If it were read aloud from the beginning, the change
    // that this test waits for would never be seen.
    ASSERT_FALSE(player.controller().sourceRule().scriptureShouldUseTts(references.scripture));
    EXPECT_FALSE(card.content().readAloud);

    player.runPlayAction();
    // The scripted stream never moves: after its start limit the passage is read aloud.
    ASSERT_TRUE(waitUntil([&] { return player.controller().isScriptureTtsMode(); }));
    app->settle();
    EXPECT_TRUE(card.content().readAloud);
    EXPECT_EQ(card.state().speed, 1.5);
    EXPECT_TRUE(card.content().playbackMarkers.has_value());
    // Its controls follow: the speed is now the reading's.
    app->click(*card.findChild<SpeedChip*>());
    // Only the reading's rate may move. The audio's rate is checked after the change has arrived,
    // so a click that altered both would be caught.
    EXPECT_TRUE(waitUntil([&] { return scope.state.settings().ttsSpeechRate() != 1.5; }));
    EXPECT_EQ(scope.state.settings().playbackRate(), 1.0);
    await(player.controller().transport().stop());
}

} // namespace
} // namespace orvel
