#include "app/app_scope.h"
#include "support/app/test_app.h"
#include "support/thread_clock.h"
#include "support/ui/accessible_controls.h"
#include "support/ui/selectable_text.h"
#include "support/ui/test_window.h"
#include "utils/clock.h"
#include "views/audio_cards/audio_controls.h"
#include "views/audio_cards/audio_progress.h"
#include "views/audio_cards/card_buttons.h"
#include "views/audio_cards/transport_buttons.h"
#include "views/kit/controls/label.h"
#include "views/reference_cards/copyright_sheet.h"
#include "views/reference_cards/passage_text.h"
#include "views/reference_cards/scripture_card.h"
#include "views/reference_cards/step_card.h"
#include "views/reference_cards/step_download_ring.h"
#include "views/reference_cards/translation_badge.h"
#include "views/reference_cards/usfm_passage_text.h"
#include "views/scripture_text/usfm_widget.h"

#include "support/waiting.h"
#include "views/kit/layout/scroll_column.h"
#include "views/kit/overlays/layer_stack.h"
#include "views/kit/theme/motion.h"
#include "views/speech/no_voice_button.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QTextBlock>

#include <gtest/gtest.h>

namespace orvel {
namespace {

using namespace std::chrono_literals;

template <typename T>
bool shows(const QWidget& card) {
    const auto children = card.findChildren<T*>();
    return std::ranges::any_of(children, [&](T* child) { return child->isVisibleTo(&card); });
}

bool showsButton(const QWidget& card, const QString& tooltip) {
    const auto buttons = card.findChildren<Pressable*>();
    return std::ranges::any_of(buttons, [&](Pressable* button) {
        return button->isVisibleTo(&card) && button->toolTip() == tooltip;
    });
}

TEST(CopyrightNotice, NamesTheRightsTheAddressAndTheLicence) {
    const struct {
        BibleTranslationInfo info;
        QString notice;
    } cases[] = {
        {{.name = u"Plain Bible"_s, .rightsNotice = u"© 2020 Plain Press"_s},
         u"© 2020 Plain Press"_s},
        {{.name = u"Plain Bible"_s,
          .license = u"CC BY 4.0"_s,
          .rightsNotice = u"Plain Bible, © 2020 Plain Press"_s,
          .source = u"https://plain.example"_s},
         u"© 2020 Plain Press\nhttps://plain.example\n\nCC BY 4.0"_s},
        {{.license = u"CC BY 4.0"_s, .licenseUrl = u"https://cc.example/by"_s},
         u"https://cc.example/by"_s},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.info.copyrightNotice(), c.notice) << c.info.rightsNotice.toStdString();
    }
}

TEST(CopyrightSheet, SaysWhatEachKindOfLicenceAllows) {
    test::TestApp app;
    const EndUserTermsContext& terms = app.context().contentTerms;
    const AppLocalizations& l10n = app.l10n();
    const struct {
        QString restriction;
        bool appOnly;
        bool referenceOnly;
    } cases[] = {{{}, false, false}, {u" appOnly "_s, true, false}, {u"nc"_s, false, true}};
    for (const auto& c : cases) {
        showCopyrightSheet(terms, {.name = u"Some Bible"_s, .usageRestriction = c.restriction});
        EXPECT_TRUE(app->waitFor(u"Some Bible"_s));
        EXPECT_EQ(app->shows(l10n.licenseAppOnlyTitle()), c.appOnly) << c.restriction.toStdString();
        EXPECT_EQ(app->shows(u"endUserTermsReread"_s), c.appOnly);
        EXPECT_EQ(app->shows(l10n.licenseReferenceOnlyTitle()), c.referenceOnly);
        EXPECT_EQ(app->shows(l10n.licenseNonCommercialNote()), c.referenceOnly);
        app->goBack();
        ASSERT_TRUE(app->waitForGone(u"Some Bible"_s));
    }
}

/// An older passage without paragraphs, with verses ten seconds apart.
ScripturePassage plainPassage(int verses, int wordsPerVerse) {
    ScripturePassage passage{.translation = u"bsb"_s};
    for (int verse = 1; verse <= verses; ++verse) {
        passage.verseMarkers.append(
            {verse, (verse - 1) * 10'000,
             QString::number(verse) + u" And so on, "_s.repeated(wordsPerVerse)});
        passage.text += passage.verseMarkers.last().text + u'\n';
    }
    return passage;
}

class Cards : public testing::Test {
protected:
    test::TestWindow w;
    SystemClock clock;
};

TEST_F(Cards, ABadgeWithoutAnActionDoesNotReact) {
    auto& badge = w.show(new TranslationBadge({.badgeText = u"BSB"_s}));
    EXPECT_FALSE(badge.isEnabled());
    int taps = 0;
    badge.setOnTapped([&] { ++taps; });
    w.click(badge);
    EXPECT_EQ(taps, 1);
}

TEST_F(Cards, ABadgeTellsAReaderWhichTranslationItNamesAndWhatItOpens) {
    auto& badge = w.show(new TranslationBadge({.badgeText = u"WIDEST"_s, .onTap = [] {}}));
    w.settle();
    QAccessibleInterface* node = QAccessible::queryAccessibleInterface(&badge);
    EXPECT_EQ(node->text(QAccessible::Name), u"WIDEST"_s);
    EXPECT_EQ(node->text(QAccessible::Description), w.l10n().copyrightInfoTooltip());
    badge.setBadgeText(u"BSB"_s);
    EXPECT_EQ(node->text(QAccessible::Name), u"BSB"_s);
}

// Installed content names its translation at any length: a long name is cut short in the badge,
// and the passage and the controls keep their place in a narrow card.
TEST_F(Cards, ABadgeOfAnyLengthLeavesTheHeaderItsPassageAndControls) {
    const QString name = u"ABCDEFGHIJKLMNOPQRSTUVWXYZ"_s.repeated(2);
    auto& card = w.show(new ScriptureCard(w.ui(), clock, [](const BibleTranslationInfo&) {}));
    card.setFixedWidth(360);
    card.setContent({.passage = {.reference = u"Mark 1:1–8"_s, .text = u"1 The start."_s},
                     .translationInfo = BibleTranslationInfo{.abbreviation = name}});
    card.setActions({.onPlayPause = [] {}, .onToggleExpanded = [] {}});
    card.setState({.duration = 5s});
    w.settle();
    const auto inside = [&](const QWidget* control) {
        return control->isVisibleTo(&card) &&
               card.rect().contains(QRect(control->mapTo(&card, QPoint()), control->size()));
    };
    EXPECT_TRUE(inside(card.findChild<ExpandCollapseButton*>()));
    EXPECT_TRUE(inside(card.findChild<AudioButton*>()));
    const auto labels = card.findChildren<Label*>();
    const auto reference = std::ranges::find(labels, u"Mark 1:1–8"_s, &Label::text);
    ASSERT_NE(reference, labels.end());
    EXPECT_TRUE(inside(*reference));
    EXPECT_GE((*reference)->width(), 72);
    auto* badge = card.findChild<TranslationBadge*>();
    EXPECT_TRUE(inside(badge));
    EXPECT_EQ(QAccessible::queryAccessibleInterface(badge)->text(QAccessible::Name), name);
}

TEST_F(Cards, TheExpandButtonTellsAReaderWhetherTheCardIsOpen) {
    auto& card = w.show(new StepCard(w.ui()));
    card.setContent({.step = {.title = u"Listen"_s, .html = u"<p>Hear it.</p>"_s}});
    card.setActions({.onToggleExpanded = [] {}});
    for (const bool open : {false, true, false}) {
        card.setState({.isExpanded = open});
        w.settle();
        const QAccessible::State state =
            QAccessible::queryAccessibleInterface(card.findChild<ExpandCollapseButton*>())->state();
        EXPECT_EQ(state.expanded, open);
        EXPECT_EQ(state.collapsed, !open);
    }
}

TEST_F(Cards, AStepTakesItsLookFromItsPlaceInTheGuide) {
    const struct {
        int index;
        QColor color;
        Icon icon;
    } cases[] = {{-1, colors::grey, Icon::Circle},
                 {0, colors::blue, Icon::Hearing},
                 {5, colors::blue, Icon::RecordVoiceOver},
                 {6, colors::grey, Icon::Circle}};
    for (const auto& c : cases) {
        EXPECT_EQ(StepCard::stepColorForIndex(c.index), c.color) << c.index;
        EXPECT_EQ(StepCard::stepIconForIndex(c.index), c.icon) << c.index;
    }
}

// The title keeps its own direction, but not at the far side of the header from its badge.
TEST_F(Cards, AStepsTitleStandsBesideItsBadgeInEveryInterfaceLanguage) {
    const struct {
        const char16_t* language;
        const char16_t* title;
        Qt::LayoutDirection direction;
    } cases[] = {{u"en", u"Listen", Qt::LeftToRight},
                 {u"ar", u"Listen", Qt::LeftToRight},
                 {u"en", u"\u0627\u0633\u062A\u0645\u0639", Qt::RightToLeft},
                 {u"ar", u"\u0627\u0633\u062A\u0645\u0639", Qt::RightToLeft}};
    for (const auto& c : cases) {
        w.localization.setLanguage(QString::fromUtf16(c.language));
        auto& card = w.show(new StepCard(w.ui()));
        card.setContent({.step = {.title = QString::fromUtf16(c.title)},
                         .stepIndex = 0,
                         .textDirection = c.direction});
        card.resize(600, card.sizeHint().height());
        w.settle();
        const QString title = QString::fromUtf16(c.title);
        const auto labels = card.findChildren<Label*>();
        const auto found =
            std::ranges::find_if(labels, [&](Label* l) { return l->text() == title; });
        ASSERT_NE(found, labels.end());
        const QImage image = (*found)->grab().toImage();
        int first = image.width();
        int last = -1;
        for (int x = 0; x < image.width(); ++x) {
            for (int y = 0; y < image.height(); ++y) {
                if (image.pixelColor(x, y).lightness() < 100) {
                    first = std::min(first, x);
                    last = std::max(last, x);
                }
            }
        }
        const bool atRight = w.l10n().layoutDirection() == Qt::RightToLeft;
        const int gap = atRight ? image.width() - 1 - last : first;
        EXPECT_LT(gap, 8) << QString::fromUtf16(c.language).toStdString() << " " << c.direction;
        delete &card;
    }
}

TEST_F(Cards, ARecordedStepPlaysFromItsHeaderUntilItIsOpenAndActive) {
    auto& card = w.show(new StepCard(w.ui()));
    int plays = 0;
    card.setContent(
        {.step = {.title = u"Listen"_s, .html = u"<p>Hear it.</p>"_s}, .hasAudio = true});
    w.settle();
    card.setActions({.onPlayPause = [&] { ++plays; }, .onMoreActions = [] {}});
    card.setState({.duration = 0ms});
    w.settle();
    EXPECT_TRUE(shows<AudioButton>(card));
    EXPECT_FALSE(shows<AudioControls>(card));

    card.setState({.isActive = true, .isPlaying = true, .duration = 0ms, .isExpanded = true});
    w.settle();
    EXPECT_FALSE(shows<AudioButton>(card));
    EXPECT_TRUE(shows<AudioControls>(card));
    // Without a known length there is no progress row, even when open.
    EXPECT_FALSE(shows<AudioProgress>(card));
    card.setState({.isActive = true, .isPlaying = true, .duration = 9s, .isExpanded = true});
    w.settle();
    EXPECT_TRUE(shows<AudioProgress>(card));

    card.setState({.isExpanded = false, .isDownloading = true});
    w.settle();
    EXPECT_TRUE(shows<StepDownloadRing>(card));
    EXPECT_FALSE(showsButton(card, w.l10n().moreActions()));
    card.setContent({.step = {.title = u"Listen"_s}, .hasAudio = true, .isImmersive = true});
    w.settle();
    EXPECT_FALSE(shows<StepDownloadRing>(card));
}

TEST_F(Cards, AStepReadAloudOffersItsSpeakerOnlyWhereNothingElseReadsIt) {
    auto* readAloud = new QWidget;
    auto& card = w.show(new StepCard(w.ui(), readAloud));
    int speaks = 0;
    card.setContent({.step = {.title = u"Picture it"_s, .html = u"<p>See it.</p>"_s}});
    w.settle();
    card.setActions({.onSpeak = [&] { ++speaks; }});
    card.setState({});
    w.settle();
    EXPECT_TRUE(showsButton(card, w.l10n().ttsListen()));
    w.click(w.find(w.l10n().ttsListen()));
    EXPECT_EQ(speaks, 1);

    card.setState({.isActive = true, .isPlaying = true});
    w.settle();
    EXPECT_TRUE(showsButton(card, w.l10n().pauseTooltip()));
    card.setState({.isActive = true, .isPlaying = true, .isExpanded = true});
    w.settle();
    EXPECT_FALSE(showsButton(card, w.l10n().pauseTooltip()));
    EXPECT_TRUE(readAloud->isVisibleTo(&card));
    card.setState({.isExpanded = true});
    w.settle();
    EXPECT_FALSE(showsButton(card, w.l10n().ttsListen()));
}

TEST_F(Cards, EveryKeyboardStopOfACardSaysWhatItDoes) {
    const auto expectNamedStops = [&](const QWidget& card) {
        w.settle();
        int stops = 0;
        for (const QWidget* child : card.findChildren<QWidget*>()) {
            if (child->isVisibleTo(&card) && (child->focusPolicy() & Qt::TabFocus)) {
                ++stops;
                EXPECT_FALSE(child->accessibleName().isEmpty())
                    << card.metaObject()->className() << ": a " << child->metaObject()->className();
            }
        }
        EXPECT_TRUE(showsButton(card, w.l10n().expandText())) << "the keyboard opens it";
        EXPECT_GE(stops, 2);
    };
    auto& scripture = w.show(new ScriptureCard(w.ui(), clock, {}));
    scripture.setContent({.passage = {.reference = u"Mark 1:1"_s, .text = u"1 The start."_s}});
    scripture.setActions({.onPlayPause = [] {}, .onToggleExpanded = [] {}});
    scripture.setState({.duration = 5s});
    expectNamedStops(scripture);

    auto& step = w.show(new StepCard(w.ui()));
    step.setContent(
        {.step = {.title = u"Listen"_s, .html = u"<p>Hear it.</p>"_s}, .hasAudio = true});
    step.setActions({.onPlayPause = [] {}, .onToggleExpanded = [] {}});
    step.setState({.duration = 5s});
    expectNamedStops(step);
}

// The header's play button goes as the card opens on its player.
TEST_F(Cards, TheKeyboardGoesOnFromTheHeadersPlayButtonToThePlayerItOpens) {
    auto* scripture = new ScriptureCard(w.ui(), clock, {});
    scripture->setContent(
        {.passage = {.reference = u"Mark 1:1"_s, .text = u"1 The start."_s}, .expandOnPlay = true});
    auto* step = new StepCard(w.ui());
    step->setContent({.step = {.title = u"Listen"_s, .html = u"<p>Hear it.</p>"_s},
                      .hasAudio = true,
                      .expandOnPlay = true});
    const auto playing = [] {
        return QApplication::focusWidget() &&
               QAccessible::queryAccessibleInterface(QApplication::focusWidget())
                       ->text(QAccessible::Name) == u"Pause"_s;
    };
    // As the controller answers: the state comes back after the press, on the next turn.
    const auto answer = [](auto* card, auto state) {
        return [card, state] {
            QMetaObject::invokeMethod(
                card, [card, state] { card->setState(state); }, Qt::QueuedConnection);
        };
    };
    scripture->setActions({.onPlayPause = answer(scripture, ScriptureCardState{
                                                                .isActive = true,
                                                                .isPlaying = true,
                                                                .duration = 5s,
                                                                .isExpanded = true,
                                                            })});
    scripture->setState({.duration = 5s});
    step->setActions({.onPlayPause = answer(step, StepCardState{.isActive = true,
                                                                .isPlaying = true,
                                                                .duration = 5s,
                                                                .isExpanded = true})});
    step->setState({.duration = 5s});
    for (QWidget* card : {static_cast<QWidget*>(scripture), static_cast<QWidget*>(step)}) {
        w.show(card);
        auto* play = card->findChild<AudioButton*>();
        ASSERT_TRUE(play && play->isVisibleTo(card)) << card->metaObject()->className();
        play->setFocus(Qt::TabFocusReason);
        w.press(Qt::Key_Space);
        EXPECT_TRUE(test::waitUntil(playing))
            << card->metaObject()->className() << " left it on "
            << test::describe(*QAccessible::queryAccessibleInterface(QApplication::focusWidget()))
                   .toStdString();
        EXPECT_TRUE(card->isAncestorOf(QApplication::focusWidget()));
    }
}

TEST_F(Cards, APassageWithoutTextSaysSoAndOneMarkerHasNoVerseButtons) {
    auto& card = w.show(new ScriptureCard(w.ui(), clock, {}));
    card.setContent({.passage = {.translation = u"bsb"_s,
                                 .reference = u"Mark 1:1"_s,
                                 .verseMarkers = {{1, 0, {}, {}}}}});
    w.settle();
    card.setActions({.onPreviousVerse = [] {}, .onNextVerse = [] {}, .onToggleExpanded = [] {}});
    card.setState({.duration = 5s, .isExpanded = true});
    w.settle();
    EXPECT_TRUE(w.shows(w.l10n().referenceAudioOnlyChapter()));
    EXPECT_FALSE(showsButton(card, w.l10n().previousVerse()));
    EXPECT_FALSE(showsButton(card, w.l10n().nextVerse()));
}

TEST_F(Cards, APassageWithNoVoiceOffersOnlyTheNoVoiceButton) {
    auto& card = w.show(new ScriptureCard(w.ui(), clock, {}));
    card.setContent({.passage = {.reference = u"John 1:1–5"_s, .text = u"1 In the beginning."_s},
                     .readAloud = true});
    w.settle();
    card.setActions({.onPlayPause = [] {}, .onToggleExpanded = [] {}});
    card.setState({.duration = 5s, .voiceMissing = true});
    w.settle();
    EXPECT_TRUE(shows<NoVoiceButton>(card));
    EXPECT_FALSE(showsButton(card, w.l10n().ttsListen()));

    card.setState({.duration = 5s, .isExpanded = true, .voiceMissing = true});
    w.settle();
    EXPECT_FALSE(shows<AudioProgress>(card));
    EXPECT_TRUE(shows<NoVoiceRow>(card));
}

TEST_F(Cards, APlainPassageScrollsItsPlayingVerseIntoViewByRows) {
    ScripturePassage passage = plainPassage(12, 40);
    passage.reference = u"Mark 1:1–12"_s;
    auto& card = w.show(new ScriptureCard(w.ui(), clock, {}));
    card.setContent({.passage = passage});
    card.setActions({.onToggleExpanded = [] {}});
    const ScriptureCardState playing{.isActive = true,
                                     .isPlaying = true,
                                     .duration = 120s,
                                     .isExpanded = true,
                                     .showText = true};
    card.setState(playing);
    w.settle();
    auto& scroll = *card.findChild<ScrollColumn*>();
    const int extent = scroll.verticalScrollBar()->maximum();
    ASSERT_GT(extent, 8 * 48);

    // Far away, the eighth verse (index 7) is jumped to; a near one is reached in a short glide.
    card.setPosition(75s);
    EXPECT_TRUE(test::waitUntil([&] { return scroll.verticalScrollBar()->value() == 7 * 48; }));
    card.setPosition(85s);
    EXPECT_TRUE(test::waitUntil([&] { return scroll.verticalScrollBar()->value() == 8 * 48; }));
}

TEST_F(Cards, APlainPassageHighlightsTheHeardVerseWhateverBreaksItsVersesHold) {
    PassageVerseList& list = w.show(new PassageVerseList(colors::scriptureAccent, false));
    list.setVerses({{1, 0, u"1 One\r\nline\u2029more"_s},
                    {2, 4000, u"2 Two\uFDD0framed\uFDD1"_s},
                    {3, 8000, u"3 Three."_s}},
                   Qt::LeftToRight);
    EXPECT_EQ(list.document()->blockCount(), 3);
    list.setActiveVerse(2);
    const auto weightOf = [&](const QString& words) {
        return list.document()->find(words).charFormat().fontWeight();
    };
    EXPECT_EQ(weightOf(u"Three"_s), QFont::DemiBold);
    EXPECT_EQ(weightOf(u"framed"_s), QFont::Normal);
    list.selectAll();
    list.copy();
    EXPECT_EQ(QGuiApplication::clipboard()->text(),
              u"1 One\nline\nmore\n2 Two\nframed\n\n3 Three."_s);
}

TEST_F(Cards, APlainPassageWithOtherTimesForTheSameVersesHighlightsOnlyTheHeardOne) {
    PassageVerseList& list = w.show(new PassageVerseList(colors::scriptureAccent, false));
    QList<VerseMarker> verses{
        {1, 0, u"1 One."_s}, {2, 4000, u"2 Two."_s}, {3, 8000, u"3 Three."_s}};
    list.setVerses(verses, Qt::LeftToRight);
    list.setActiveVerse(1);
    verses[2].offsetMs = 9000;
    list.setVerses(verses, Qt::LeftToRight);
    list.setActiveVerse(2);
    EXPECT_EQ(list.document()->find(u"Two"_s).charFormat().fontWeight(), QFont::Normal);
    EXPECT_EQ(list.document()->find(u"Three"_s).charFormat().fontWeight(), QFont::DemiBold);
}

TEST_F(Cards, APlainPassageIsLaidOutOnceWhileItPlaysWhateverItsLineEnds) {
    ScripturePassage passage = plainPassage(3, 4);
    passage.text.replace(u'\n', u"\r\n"_s);
    for (VerseMarker& verse : passage.verseMarkers) {
        verse.text.clear();
    }
    auto& card = w.show(new ScriptureCard(w.ui(), clock, {}));
    card.setContent({.passage = passage});
    card.setActions({.onToggleExpanded = [] {}});
    card.setState({.isActive = true, .isPlaying = true, .duration = 30s, .isExpanded = true});
    w.settle();
    auto& text = *card.findChild<ScripturePlainText*>();
    ASSERT_TRUE(text.isVisible());
    const int revision = text.document()->revision();
    for (const auto position : {1s, 2s, 12s}) {
        card.setPosition(position);
    }
    EXPECT_EQ(text.document()->revision(), revision);

    card.setContent({.passage = passage, .textDirection = Qt::RightToLeft});
    EXPECT_EQ(text.layoutDirection(), Qt::RightToLeft);
}

TEST_F(Cards, APlainPassageMovesItsHighlightFromVerseToVerseGently) {
    PassageVerseList& list = w.show(new PassageVerseList(colors::scriptureAccent, false));
    setMotionEnabled(*list.window(), true);
    list.setVerses({{1, 0, u"1 One."_s}, {2, 4000, u"2 Two."_s}, {3, 8000, u"3 Three."_s}},
                   Qt::LeftToRight);
    list.setActiveVerse(0);
    ASSERT_TRUE(test::waitUntil([&] { return list.highlightOf(0) == 1; }));
    list.setActiveVerse(1);
    EXPECT_GT(list.highlightOf(0), 0.5) << "the verse left behind fades out";
    EXPECT_LT(list.highlightOf(1), 0.5) << "the verse reached fades in";
    EXPECT_TRUE(
        test::waitUntil([&] { return list.highlightOf(0) == 0 && list.highlightOf(1) == 1; }));
    list.setActiveVerse(2);
    list.setActiveVerse(0);
    EXPECT_EQ(list.highlightOf(1), 0)
        << "a change that cuts another short leaves no row half shaded";
    EXPECT_TRUE(
        test::waitUntil([&] { return list.highlightOf(2) == 0 && list.highlightOf(0) == 1; }));
}

TEST_F(Cards, APlainPassageOfAWholeBookPlaysWithoutHoldingTheWindow) {
    const ScripturePassage passage = plainPassage(2500, 4);
    auto& card = w.show(new ScriptureCard(w.ui(), clock, {}));
    card.setContent({.passage = passage});
    card.setActions({.onToggleExpanded = [] {}});
    card.setState({.duration = 25'000s, .isExpanded = true});
    w.settle();
    const test::ThreadClock took;
    card.setState({.isActive = true, .isPlaying = true, .duration = 25'000s, .isExpanded = true});
    for (int verse = 0; verse < 5; ++verse) {
        card.setPosition(std::chrono::seconds(verse * 10 + 5));
    }
    w.settle();
    // A row of its own for each verse would take half a minute here.
    EXPECT_LT(took.elapsed(), 5000);
    EXPECT_EQ(card.findChild<PassageVerseList*>()->toPlainText().count(u'\n'), 2499);
}

// Each tick of playback hands the card its passage again: laid out anew each time, a whole book
// held the window for a fifth of a second at every tick.
TEST_F(Cards, AParagraphedPassageOfAWholeBookFollowsPlaybackInAMoment) {
    constexpr int verses = 2500;
    constexpr int psalm = 19'000'000;
    ScripturePassage passage = plainPassage(verses, 4);
    for (int verse = 1; verse <= verses; ++verse) {
        passage.verseMarkers[verse - 1].reference = psalm + verse;
        passage.usfmLines.append({.verseKey = psalm + verse,
                                  .format = u"p"_s,
                                  .text = u"And so on and so on, and so forth."_s});
    }
    auto& card = w.show(new ScriptureCard(w.ui(), clock, {}));
    card.setContent({.passage = passage});
    card.setActions({.onToggleExpanded = [] {}});
    card.setState({.isActive = true, .isPlaying = true, .duration = 25'000s, .isExpanded = true});
    w.settle();
    const test::ThreadClock took;
    for (int tick = 0; tick < 50; ++tick) {
        card.setPosition(std::chrono::milliseconds(5000 + tick * 100));
        w.settle();
    }
    card.setPosition(15s);
    w.settle();
    EXPECT_LT(took.elapsed(), 2000);
    const ScriptureSelectionController& playing = card.findChild<UsfmPassageText*>()->selection();
    EXPECT_EQ(playing.start(), scriptureWordId(psalm + 2, 0)) << "the second verse is heard";
}

TEST_F(Cards, APlainPassageOfAWholeBookMovesFromVerseToVerseInAMoment) {
    auto& card = w.show(new ScriptureCard(w.ui(), clock, {}));
    card.setContent({.passage = plainPassage(2500, 4)});
    card.setActions({.onToggleExpanded = [] {}});
    card.setState({.isActive = true, .isPlaying = true, .duration = 25'000s, .isExpanded = true});
    card.setPosition(5s);
    w.settle();
    const test::ThreadClock took;
    constexpr int changes = 10;
    for (int verse = 1; verse <= changes; ++verse) {
        card.setPosition(std::chrono::seconds(verse * 10 + 5));
        w.settle();
    }
    RecordProperty("msPerVerse", QString::number(took.elapsed() / changes).toStdString());
    // Laying the whole book out again took about half a second for each verse here.
    EXPECT_LT(took.elapsed(), changes * 100);
}

TEST_F(Cards, APlainPassageLaysEveryLineOutInTheEditionsDirection) {
    // A line may well start with a word in other letters, such as a name.
    const QList<VerseMarker> verses = {{1, 0, u"1 Jesus \u0628\u0643\u0649"_s},
                                       {2, 1000, u"2 \u0627\u0644\u0644\u0647 Elohim"_s}};
    const auto directions = [](const QTextDocument& document) {
        QList<Qt::LayoutDirection> each;
        for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
            each.append(block.textDirection());
        }
        return each;
    };
    auto* plain = new ScripturePlainText(false);
    auto* list = new PassageVerseList(colors::scriptureAccent, false);
    w.show(boxed(column({plain, list})));
    for (const auto direction : {Qt::RightToLeft, Qt::LeftToRight, Qt::RightToLeft}) {
        plain->setPassageText(verses[0].text + u'\n' + verses[1].text, direction);
        list->setVerses(verses, direction);
        list->setActiveVerse(1);
        const QList<Qt::LayoutDirection> expected(2, direction);
        EXPECT_EQ(directions(*plain->document()), expected) << direction;
        EXPECT_EQ(directions(*list->document()), expected) << direction;
    }
}

TEST_F(Cards, APlainPassageKeepsNoHistoryOfTheLooksItTakesAsItPlays) {
    auto& card = w.show(new ScriptureCard(w.ui(), clock, {}));
    card.setContent({.passage = plainPassage(200, 4)});
    card.setActions({.onToggleExpanded = [] {}});
    card.setState({.duration = 2'000s, .isExpanded = true});
    w.settle();
    card.setState({.isActive = true, .isPlaying = true, .duration = 2'000s, .isExpanded = true});
    for (int verse = 0; verse < 200; ++verse) {
        card.setPosition(std::chrono::seconds(verse * 10 + 5));
    }
    w.settle();
    // Nobody undoes a look of a text that cannot be edited: a history of them grows all along.
    for (const auto* text : card.findChildren<ScripturePlainText*>()) {
        EXPECT_EQ(text->document()->availableUndoSteps(), 0) << text->metaObject()->className();
    }
}

/// A numbered verse for each sentence of `text`.
QList<VerseMarker> versesOf(const QString& text) {
    QList<VerseMarker> verses;
    for (const QString& sentence : text.split(u". "_s, Qt::SkipEmptyParts)) {
        const int verse = int(verses.size()) + 1;
        verses.append({verse, verse * 1000, QString::number(verse) + u' ' + sentence});
    }
    return verses;
}

TEST_F(Cards, APassageTextShowsAllItsLinesAsItsTextWidthDirectionAndHeardVerseChange) {
    {
        auto* text = new ScripturePlainText(false);
        QWidget& host = w.show(boxed(column({.align = Align::Start}, {text})));
        test::expectShownWholeThroughChanges(
            w, host, *text,
            {.setText =
                 [text](const QString& words) {
                     text->setPassageText(words, text->layoutDirection());
                 },
             .setDirection =
                 [text](Qt::LayoutDirection way) {
                     text->setPassageText(text->toPlainText(), way);
                 }});
    }
    auto* list = new PassageVerseList(colors::scriptureAccent, false);
    QWidget& host = w.show(boxed(column({.align = Align::Start}, {list})));
    Qt::LayoutDirection direction = Qt::LeftToRight;
    QList<VerseMarker> verses;
    int heard = 0;
    test::expectShownWholeThroughChanges(
        w, host, *list,
        {.setText =
             [&](const QString& words) {
                 verses = versesOf(words);
                 list->setVerses(verses, direction);
                 // The heard verse is set in bold, which can take another line.
                 list->setActiveVerse(heard++ % int(verses.size()));
             },
         .setDirection =
             [&](Qt::LayoutDirection way) {
                 direction = way;
                 list->setVerses(verses, direction);
                 list->setActiveVerse(heard++ % int(verses.size()));
             }});
}

TEST_F(Cards, AFillingPassageGivesItsTextTheCardsWholeHeight) {
    auto& card = w.show(new ScriptureCard(w.ui(), clock, {}));
    const ScripturePassage passage{
        .translation = u"bsb"_s, .reference = u"Mark 1:1"_s, .text = u"1 The beginning."_s};
    card.setActions({.onToggleExpanded = [] {}});
    card.setState({.isExpanded = true, .showText = true});
    card.setContent({.passage = passage, .fillHeight = true});
    card.resize(600, 900);
    w.settle();
    auto& scroll = *card.findChild<ScrollColumn*>();
    ASSERT_GT(card.height(), 500);
    EXPECT_GT(scroll.height(), card.height() - 200);

    card.setContent({.passage = passage});
    w.settle();
    EXPECT_LE(scroll.height(), 200);
}

/// One verse of 300 characters whose last space before the 240th lies at 199.
ScripturePassage longVerse() {
    const QString words = u"abcd "_s.repeated(40) + u"x"_s.repeated(100);
    return {.translation = u"ofa"_s,
            .reference = u"John 1:1"_s,
            .text = u"1 "_s + words,
            .verseMarkers = {{1, 0, {}, 43001001}},
            .usfmLines = {{.verseKey = 43001001, .format = u"p"_s, .text = words}}};
}

TEST_F(Cards, CopiesOfAppOnlyWordsAreCutShortAndSaySo) {
    auto& card = w.show(new ScriptureCard(w.ui(), clock, {}));
    card.setContent({.passage = longVerse(),
                     .translationInfo = BibleTranslationInfo{.usageRestriction = u"appOnly"_s}});
    card.setActions({.onToggleExpanded = [] {}});
    card.setState({.isExpanded = true});
    w.settle();
    auto& view = w.find<UsfmWidget>();
    w.click(view, view.wordRect(scriptureWordId(43001001, 0))->center());
    w.click(view, view.wordRect(scriptureWordId(43001001, 40))->center());
    w.settle();
    EXPECT_TRUE(showsButton(card, w.l10n().copyButton()));

    card.findChild<UsfmPassageText*>()->copySelection();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), u"abcd "_s.repeated(40).trimmed());
    EXPECT_EQ(w.snackBarText(), w.l10n().copySpanLimited());
    w.settle();
    EXPECT_FALSE(showsButton(card, w.l10n().copyButton()));

    // Nothing selects all of it.
    card.findChild<UsfmPassageText*>()->selectAll();
    EXPECT_FALSE(card.findChild<UsfmPassageText*>()->selection().hasSelection());
}

TEST_F(Cards, SelectingAllCopiesThePassageAsItIsWritten) {
    auto& card = w.show(new ScriptureCard(w.ui(), clock, {}));
    card.setContent({.passage = longVerse()});
    card.setState({.isExpanded = true});
    w.settle();
    auto& text = *card.findChild<UsfmPassageText*>();
    text.selectAll();
    text.copySelection();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), longVerse().text);
    EXPECT_EQ(w.snackBarText(), w.l10n().copiedToClipboard());

    // While it plays, the verse being heard is highlighted and taps choose nothing.
    card.setState({.isActive = true, .isPlaying = true, .duration = 5s, .isExpanded = true});
    w.settle();
    EXPECT_TRUE(text.selection().hasSelection());
    EXPECT_FALSE(text.hasUserSelection());
    card.setState({.duration = 5s, .isExpanded = true});
    w.settle();
    EXPECT_FALSE(text.selection().hasSelection());
}

TEST_F(Cards, AReaderFindsThePassageByItsReferenceAndItsMenuIsNamedSo) {
    auto& card = w.show(new ScriptureCard(w.ui(), clock, {}));
    card.setContent({.passage = longVerse()});
    card.setState({.isExpanded = true});
    w.settle();
    QAccessibleInterface* text = nullptr;
    std::function<void(QAccessibleInterface&)> find = [&](QAccessibleInterface& node) {
        for (int index = 0; index < node.childCount() && !text; ++index) {
            QAccessibleInterface* child = node.child(index);
            if (child && child->textInterface()) {
                text = child;
            } else if (child) {
                find(*child);
            }
        }
    };
    find(*QAccessible::queryAccessibleInterface(&card));
    ASSERT_NE(text, nullptr) << "the passage is in the tree as text";
    EXPECT_EQ(text->role(), QAccessible::StaticText);
    EXPECT_EQ(text->text(QAccessible::Name), u"John 1:1"_s);
    EXPECT_TRUE(text->textInterface()->text(0, 100).contains(u"abcd abcd"_s));

    w.rightClick(w.find<UsfmWidget>());
    ASSERT_TRUE(w.waitFor(w.l10n().selectAll()));
    EXPECT_EQ(
        QAccessible::queryAccessibleInterface(w.window.layers().top())->text(QAccessible::Name),
        u"John 1:1"_s);
}

} // namespace
} // namespace orvel
