/*
 * Drives the section of study guides in a test app: its headers by language, the source of each
 * step's sound, downloads, pins, long lists, titles and keyboard focus. The section asks the
 * fixture's callbacks about playback, cached files and voices, and the user's presses come back as
 * strings in intents. Nothing really plays: a test sets the state it wants and calls
 * refreshPlayback() or setConditions(). Cards are made as rows are listed, so a test reaches them
 * through card(), which waits.
 */
#include "app/app_scope.h"
#include "services/speech/speech_services.h"
#include "support/app/test_app.h"
#include "support/thread_clock.h"
#include "support/waiting.h"
#include "views/audio_cards/transport_buttons.h"
#include "views/kit/controls/button.h"
#include "views/kit/controls/label.h"
#include "views/kit/controls/section_header.h"
#include "views/kit/input/focus_order.h"
#include "views/kit/layout/scroll_column.h"
#include "views/kit/lists/keyed_column.h"
#include "views/kit/lists/listing_tail.h"
#include "views/reference_cards/step_card.h"
#include "views/reference_cards/step_download_ring.h"
#include "views/understand/credit_line.h"
#include "views/understand/study_guide_section.h"

#include <QApplication>
#include <algorithm>
#include <gtest/gtest.h>
#include <numeric>

namespace orvel {
namespace {

using namespace std::chrono_literals;

bool showsButton(const QWidget& card, const QString& tooltip) {
    const auto buttons = card.findChildren<Pressable*>();
    // Visibility is asked relative to the card, so a button counts even when the card itself is
    // scrolled out of view.
    return std::ranges::any_of(buttons, [&](Pressable* button) {
        return button->isVisibleTo(&card) && button->toolTip() == tooltip;
    });
}

// Recordings belong to steps by their place in the list, so a list shorter than the steps leaves
// the later ones without audio. Zero steps make a passage that has nothing to list.
FiaPericope guide(const QString& language, const QString& id, const QString& reference, int steps,
                  QStringList audio = {}) {
    FiaPericope pericope{.id = id,
                         .language = language,
                         .title = u"Genesis "_s + reference,
                         .indexReference = reference,
                         .audioMp3 = std::move(audio)};
    for (int step = 0; step < steps; ++step) {
        // The shown title counts from one while keys count from zero: the card "eng:g:0" is titled
        // "Step 1".
        pericope.textSteps.append({.title = u"Step %1"_s.arg(step + 1),
                                   .html = u"<p>Listen to step %1. Then tell it.</p>"_s.arg(step)});
    }
    return pericope;
}

class StudyGuideSectionTest : public testing::Test {
protected:
    StudyGuideSectionTest() {
        auto* scroll = new ScrollColumn({}, {section});
        app.show(scroll);
        section->setConditions(conditions);
    }

    [[nodiscard]] QStringList headerTitles() const {
        QStringList titles;
        for (auto* header : section->findChildren<SectionHeader*>()) {
            // A header can exist without being shown, so hidden ones are left out.
            if (header->isVisibleTo(section)) {
                titles.append(header->accessibleName());
            }
        }
        return titles;
    }

    [[nodiscard]] bool hasCredit() const {
        const auto credits = section->findChildren<CreditLine*>();
        return std::ranges::any_of(credits,
                                   [&](CreditLine* line) { return line->isVisibleTo(section); });
    }

    /// Cards are made as they come into view.
    [[nodiscard]] static StepCard& cardOf(const StudyGuideSection& of, const QString& key) {
        EXPECT_TRUE(test::waitUntil([&] { return of.cardFor(key) != nullptr; }))
            << key.toStdString();
        return *of.cardFor(key);
    }

    // Looks in the fixture's section; a test that builds a section of its own calls cardOf() with
    // it.
    [[nodiscard]] StepCard& card(const QString& key) const { return cardOf(*section, key); }

    test::TestApp app;
    UnderstandConditions conditions{.uiLanguage = u"en"_s};
    // Addresses that count as downloaded. A change here, or to the members below, is seen once the
    // section asks again.
    QSet<QString> cached;
    bool voices = true;
    QHash<QString, StepPlayback> playback;
    // Key of the step being read aloud; empty means that none is, as no step has an empty key.
    QString live;
    /// Notes the presses that the tests look for, and ignores the rest.
    struct Presses final : StudyGuideSectionActions {
        void playStep(const StepAudio& step) override { intents.append(u"play "_s + step.key); }
        void seekStepBy(const StepAudio&, int) override {}
        void seekStep(const StepAudio&, std::chrono::milliseconds) override {}
        void selectStepRange(const QString&, qint64, qint64, qint64) override {}
        void clearStepRange(const QString&) override {}
        void cycleSpeed() override {}
        void toggleReadAloud(const InlineText& text) override {
            intents.append(u"read "_s + text.key);
        }
        void readFromSentence(const InlineText&, int) override {}
        void beforeReadAloud() override {}
        // The co_return makes this a coroutine that finishes without doing anything.
        QCoro::Task<> cycleSpeechRate() override { co_return; }
        void changeVoice(std::function<void()>) override {}
        void toggleStudyGuideText() override {}
        void toggleStepExpanded(const QString&, const QString&) override {}
        void openFocus(const QString&) override {}
        void downloadStepAudio(const QString& key, const QString&) override {
            intents.append(u"more "_s + key);
        }
        void cancelStepDownload(const QString& key) override { intents.append(u"cancel "_s + key); }
        void togglePin(const ReferenceAudio&) override {}
        void openKeyTerm(const QString&, const std::optional<FiaKeyTerm>&, bool) override {}

        QStringList intents;
    };

    Presses presses;
    QStringList& intents = presses.intents;
    // Built last, since it takes presses and its callbacks read the members above at each call. A
    // step that no test has set up answers with a default StepPlayback: playback[key] adds one to
    // the hash, while value() returns one and leaves the hash as it is.
    StudyGuideSection* section = new StudyGuideSection(
        app.context().ui, app.context().speech.sharedRuntimeInstance(),
        app.context().content.guides,
        {.cards = {.viewState = [this](const QString& key) { return playback[key].view; },
                   .readAloud =
                       [this](const QString& key, const QString&) {
                           return InlineReadingState{.active = key == live, .playing = key == live};
                       },
                   .isLiveReadAloud = [this](const QString& key,
                                             const QString&) { return key == live; },
                   .hasVoice = [this](const QString&) { return voices; }},
         .playback = [this](const QString& key) { return playback.value(key); },
         .isCached = [this](const QString& url) { return cached.contains(url); }},
        presses);
};

TEST_F(StudyGuideSectionTest, EachLanguageHasItsHeaderAndTheCreditFollowsTheOpenOnes) {
    // Handed over out of order on purpose: French comes before English, and e2 before e1, whose
    // range is the earlier one. The fourth guide has no steps and must take no key.
    section->setPericopes({guide(u"fra"_s, u"f1"_s, u"01001001-01001005"_s, 1),
                           guide(u"eng"_s, u"e2"_s, u"01002001-01002003"_s, 1),
                           guide(u"eng"_s, u"e1"_s, u"01001001-01001005"_s, 2),
                           guide(u"eng"_s, u"empty"_s, u"01003001-01003002"_s, 0)});
    app->settle();
    const QString guides = app.l10n().fiaGuides();
    EXPECT_EQ(headerTitles(), (QStringList{guides + u" · English"_s, guides + u" · Français"_s}));
    // Two English passages show their references, in order of their ranges; French has one.
    EXPECT_EQ(section->cardKeys(),
              (QStringList{u"eng:e1:0"_s, u"eng:e1:1"_s, u"eng:e2:0"_s, u"fra:f1:0"_s}));
    EXPECT_TRUE(app->shows(u"01001001-01001005"_s));
    EXPECT_TRUE(app->shows(u"01002001-01002003"_s));
    EXPECT_FALSE(app->shows(u"01003001-01003002"_s)) << "a passage without steps shows nothing";
    EXPECT_TRUE(hasCredit());

    // Folds every language in turn. With no open guide left there are no keys, and the credit goes
    // too.
    for (auto* header : section->findChildren<SectionHeader*>()) {
        app->click(*header);
    }
    EXPECT_TRUE(section->cardKeys().isEmpty());
    EXPECT_FALSE(hasCredit());
    // One open language is enough to bring the credit back.
    app->click(*section->findChildren<SectionHeader*>().first());
    EXPECT_TRUE(hasCredit());

    section->setPericopes({guide(u"eng"_s, u"e1"_s, u"01001001-01001005"_s, 1)});
    app->settle();
    // With a single language the header drops the language's name.
    EXPECT_EQ(headerTitles(), QStringList{guides});
}

TEST_F(StudyGuideSectionTest, AStepPlaysItsRecordingOrIsReadAloudAsTheSourceRulesSay) {
    const QString remote = u"https://guides.example/step1.mp3"_s;
    // Four steps but two recordings: steps 0 and 1 can be played, 2 and 3 can only be read aloud.
    section->setPericopes({guide(u"eng"_s, u"g"_s, u"01001001-01001005"_s, 4,
                                 {remote, u"https://guides.example/step2.mp3"_s})});
    app->settle();
    EXPECT_TRUE(card(u"eng:g:0"_s).content().hasAudio);
    EXPECT_FALSE(card(u"eng:g:2"_s).content().hasAudio);
    EXPECT_TRUE(card(u"eng:g:2"_s).content().spokenText.has_value());

    // Without a voice a step without audio shows its text only.
    voices = false;
    section->refreshPlayback();
    EXPECT_FALSE(card(u"eng:g:3"_s).content().hasAudio);
    EXPECT_TRUE(card(u"eng:g:3"_s).state().showText);

    voices = true;
    // Offline, a recording that is not cached cannot be played, so step 0 loses its audio until
    // its address is in the cache.
    conditions.online = false;
    section->setConditions(conditions);
    EXPECT_FALSE(card(u"eng:g:0"_s).content().hasAudio);
    cached.insert(remote);
    section->refreshPlayback();
    EXPECT_TRUE(card(u"eng:g:0"_s).content().hasAudio);

    // A step being read stays read aloud though its recording can now be played.
    live = u"eng:g:1"_s;
    // Until this line step 1 had no recording to play offline, so it is being read when the file
    // becomes available. Switching the source then would break off the reading.
    cached.insert(u"https://guides.example/step2.mp3"_s);
    section->refreshPlayback();
    EXPECT_FALSE(card(u"eng:g:1"_s).content().hasAudio);
    EXPECT_TRUE(card(u"eng:g:1"_s).state().isPlaying);
    // Once the reading has ended, the next refresh may turn to the recording.
    live.clear();
    section->refreshPlayback();
    EXPECT_TRUE(card(u"eng:g:1"_s).content().hasAudio);
}

TEST_F(StudyGuideSectionTest, ThePlayerMayDecideWhichStepsAreReadAloud) {
    // This section gets readsAloud besides the usual callbacks. Both recordings count as cached,
    // so only that rule can tell the steps apart: the address with a leading slash is read aloud,
    // the https one is played.
    auto* decided = new StudyGuideSection(
        app.context().ui, app.context().speech.sharedRuntimeInstance(),
        app.context().content.guides,
        {.cards = {.hasVoice = [](const QString&) { return true; }},
         .isCached = [](const QString&) { return true; },
         .readsAloud = [](const StepAudio& step) { return step.audioUrl.startsWith(u'/'); }},
        presses);
    app.show(decided);
    decided->setPericopes({guide(u"eng"_s, u"g"_s, u"01001001-01001005"_s, 2,
                                 {u"https://guides.example/a.mp3"_s, u"/etc/passwd"_s})});
    app->settle();
    EXPECT_TRUE(cardOf(*decided, u"eng:g:0"_s).content().hasAudio);
    EXPECT_FALSE(cardOf(*decided, u"eng:g:1"_s).content().hasAudio);
}

TEST_F(StudyGuideSectionTest, CardsStayAliveAndOnlyThePlayingOneMoves) {
    const FiaPericope pericope =
        guide(u"eng"_s, u"g"_s, u"01001001-01001005"_s, 2,
              {u"https://guides.example/a.mp3"_s, u"https://guides.example/b.mp3"_s});
    section->setPericopes({pericope});
    app->settle();
    // Kept to show that neither a refresh nor the same guide set again replaces the card.
    StepCard* first = &card(u"eng:g:0"_s);
    app->click(*first->findChild<AudioButton*>());
    EXPECT_EQ(intents, QStringList{u"play eng:g:0"_s});
    // The press above was only noted, so the test itself puts the step into the playing state.
    playback[u"eng:g:0"_s].view = {
        .playerState = PlayerState::playing, .position = 2s, .duration = 60s, .isExpanded = true};
    section->refreshPlayback();
    section->setPericopes({pericope});
    EXPECT_EQ(section->cardFor(u"eng:g:0"_s), first);
    EXPECT_TRUE(first->state().isExpanded);

    section->setPosition(u"eng:g:0"_s, 5s);
    // Step 1 is idle: a position sent to it is dropped, and it stays at 0 s.
    section->setPosition(u"eng:g:1"_s, 7s);
    EXPECT_EQ(first->state().position, 5s);
    EXPECT_EQ(card(u"eng:g:1"_s).state().position, 0s);
}

TEST_F(StudyGuideSectionTest, DownloadIsOfferedOnlyForARemoteUncachedRecordingAndCancels) {
    // Step 1's entry is a path on the disk and not a web address, so there is nothing to download
    // for it.
    section->setPericopes({guide(u"eng"_s, u"g"_s, u"01001001-01001005"_s, 2,
                                 {u"https://guides.example/a.mp3"_s, u"/etc/passwd"_s})});
    app->settle();
    app->click(app.l10n().moreActions());
    app->click(app.l10n().downloadForOfflineTooltip());
    EXPECT_EQ(intents, QStringList{u"more eng:g:0"_s});
    EXPECT_FALSE(showsButton(card(u"eng:g:1"_s), app.l10n().moreActions()));

    // Stands in for the download that the press asked for. At this point the card shows a ring,
    // and pressing the ring cancels.
    playback[u"eng:g:0"_s] = {.isDownloading = true, .downloadProgress = 0.5};
    section->refreshPlayback();
    app->settle();
    app->click(*card(u"eng:g:0"_s).findChild<StepDownloadRing*>());
    EXPECT_EQ(intents.last(), u"cancel eng:g:0"_s);
}

TEST_F(StudyGuideSectionTest, AGuideOfThousandsOfStepsListsItsRowsAsTheyScrollIntoView) {
    const FiaPericope pericope = guide(u"eng"_s, u"long"_s, u"01001001-01001005"_s, 2000);
    section->setPericopes({pericope});
    app->settle();
    const KeyedColumn& rows = *section->findChild<KeyedColumn*>();
    // The keys cover all 2000 steps at once, while the column holds only the rows made so far; the
    // two counts differ until the end is reached.
    EXPECT_EQ(section->cardKeys().size(), 2000);
    EXPECT_EQ(section->cardKeys().last(), u"eng:long:1999"_s);
    EXPECT_LT(rows.keys().size(), 100);
    // The credit stands after the last step, so it has to wait until the list is complete.
    EXPECT_FALSE(hasCredit());

    // The rows listed stay, and more follow whenever the end of the list shows.
    StepCard* first = &card(u"eng:long:0"_s);
    ScrollColumn* scroll = nullptr;
    // The constructor keeps no pointer to the column, so it is looked up among the section's
    // parents.
    for (QWidget* parent = section->parentWidget(); parent && !scroll;
         parent = parent->parentWidget()) {
        scroll = qobject_cast<ScrollColumn*>(parent);
    }
    ASSERT_NE(scroll, nullptr);
    EXPECT_TRUE(test::waitUntil(
        [&] {
            // Scrolled again at each try, because every batch of new rows moves the end further
            // down.
            scroll->scrollToEnd();
            return section->cardFor(u"eng:long:1999"_s) != nullptr;
        },
        60s));
    EXPECT_TRUE(hasCredit());
    EXPECT_EQ(section->cardFor(u"eng:long:0"_s), first);

    // The same guide again keeps what it has listed; another starts at the top.
    section->setPericopes({pericope});
    EXPECT_NE(section->cardFor(u"eng:long:1999"_s), nullptr);
    // A guide with another id must not inherit the long list: it starts again with fewer than 100
    // rows.
    section->setPericopes({guide(u"eng"_s, u"other"_s, u"01002001-01002005"_s, 2000)});
    app->settle();
    EXPECT_LT(rows.keys().size(), 100);
}

TEST_F(StudyGuideSectionTest, ABundlesGiantTitlesTakeAtMostTwoLines) {
    FiaPericope giant = guide(u"eng"_s, u"giant"_s, u"01001001-01001005"_s, 1);
    // A run of 3000 letters without a space offers no place to wrap between words.
    giant.title = u"Genesis 1:1-5 "_s + QString(3000, u'W');
    // Six characters 400,000 times over make a title of 2.4 million characters.
    giant.textSteps[0].title = u"Teach "_s.repeated(400'000);
    // References show only when a language has more than one passage, hence the second, ordinary
    // guide.
    section->setPericopes({giant, guide(u"eng"_s, u"next"_s, u"01002001-01002003"_s, 1)});
    app->settle();
    // Only the wait inside card() is wanted here, so that the row exists before the labels are
    // searched.
    std::ignore = card(u"eng:giant:0"_s);
    app->settle();
    int giantLabels = 0;
    for (const Label* label : section->findChildren<Label*>()) {
        // The step's title is cut below 1000 characters before it reaches its label, so this
        // filter leaves just the passage's reference.
        if (!label->isVisibleTo(section) || label->text().size() < 1000) {
            continue;
        }
        ++giantLabels;
        // Gives the height of one line in the same style at the same width, so the limit holds
        // whatever the font.
        const Label oneLine({.text = u"W"_s, .style = label->textStyle()});
        EXPECT_TRUE(label->isElided()) << label->text().left(20).toStdString();
        EXPECT_LE(label->height(), 2 * oneLine.heightForWidth(label->width()));
    }
    EXPECT_EQ(giantLabels, 1) << "the passage's reference";
    // A step's title of megabytes shows as its start: measured whole, it held the window.
    const auto labels = section->findChildren<Label*>();
    const auto step = std::ranges::find_if(
        labels, [](const Label* label) { return label->text().startsWith(u"Teach Teach"_s); });
    ASSERT_NE(step, labels.end());
    EXPECT_LT((*step)->text().size(), 1'000);
}

// Installed content is written elsewhere: an override in a title, closed or not, turns no
// passage or step around.
TEST_F(StudyGuideSectionTest, TitlesShowWithoutTheirOverrides) {
    FiaPericope odd = guide(u"eng"_s, u"odd"_s, u"01001001-01001005"_s, 1);
    // This override is never closed, and it stands between the book's name and the reference. The
    // name must still be recognised and dropped, leaving "1:1-5".
    odd.title = u"Genesis \u202E1:1-5"_s;
    // Here the override is closed. Both marks go and the letters keep their stored order, so
    // "netsil" is shown as it was written.
    odd.textSteps[0].title = u"\u202Enetsil\u202C well"_s;
    section->setPericopes({odd, guide(u"eng"_s, u"next"_s, u"01002001-01002003"_s, 1)});
    app->settle();
    std::ignore = card(u"eng:odd:0"_s);
    app->settle();
    QStringList shown;
    for (const Label* label : section->findChildren<Label*>()) {
        if (label->isVisibleTo(section)) {
            shown.append(label->text());
        }
    }
    EXPECT_TRUE(shown.contains(u"1:1-5"_s)) << shown.join(u'|').toStdString();
    EXPECT_TRUE(shown.contains(u"netsil well"_s)) << shown.join(u'|').toStdString();
}

TEST_F(StudyGuideSectionTest, TensOfThousandsOfPassagesAreListedWithoutHoldingTheWindow) {
    constexpr int count = 20'000;
    const auto passages = [](const QString& id) {
        QList<FiaPericope> pericopes;
        for (int index = 0; index < count; ++index) {
            // Verses run from 001 to 999 and then repeat, so many passages share a range: index 1
            // and index 1000 both give 01001002. Both places of %1 are filled by the one arg()
            // call.
            const QString reference = u"01001%1-01001%1"_s.arg(index % 999 + 1, 3, 10, QChar(u'0'));
            // Every third passage is French, beginning with index 0. Verse 001 falls on indexes 0,
            // 999, 1998 and so on, all multiples of three, so the earliest English passage is
            // index 1 with verse 002.
            pericopes.append(guide(index % 3 == 0 ? u"fra"_s : u"eng"_s,
                                   id + QString::number(index), reference, 3));
        }
        return pericopes;
    };
    const KeyedColumn& rows = *section->findChild<KeyedColumn*>();
    // The second round replaces a full list by passages that are all different, which is the
    // costly case.
    for (const QString& id : {u"first"_s, u"others"_s}) {
        SCOPED_TRACE(id.toStdString());
        const QList<FiaPericope> pericopes = passages(id);
        // Started after the passages are made, so that only setPericopes() is measured.
        const test::ThreadClock took;
        section->setPericopes(pericopes);
        // Told from the ones shown by comparing each with each, other passages held the window
        // for seconds.
        EXPECT_LT(took.elapsed(), 1000);
        EXPECT_LT(rows.keys().size(), 100);
        EXPECT_EQ(section->cardKeys().size(), count * 3);
        // English first, then by the passages' ranges, in their own order where those are equal.
        EXPECT_EQ(section->cardKeys().first(), u"eng:"_s + id + u"1:0"_s);
    }
}

TEST_F(StudyGuideSectionTest, TheKeyboardReachesEveryStepOfALongGuideBothWays) {
    // Steps that have not scrolled into view yet, nor been listed, are each a stop on the way:
    // Tab goes down from the first step, and Shift+Tab from it round to the last and up. Among
    // short passages, the first row listed after a turn is a reference, which takes no focus.
    const auto oneLong = [](const QString& id) {
        // Five more steps than two turns can list, so the way to the last one needs a further
        // turn.
        return QList{
            guide(u"eng"_s, u"long-"_s + id, u"01001001-01001005"_s, rowsListedPerTurn * 2 + 5)};
    };
    const auto shortOnes = [](const QString& id) {
        QList<FiaPericope> pericopes{guide(u"eng"_s, u"short-"_s + id, u"01001001-01001001"_s, 2)};
        for (int verse = 2; verse <= rowsListedPerTurn * 2; ++verse) {
            const QString reference = u"01001%1-01001%1"_s.arg(verse, 3, 10, QChar(u'0'));
            pericopes.append(guide(u"eng"_s, id + QString::number(verse), reference, 1));
        }
        return pericopes;
    };
    // Wrapped in std::function because two lambdas have different types and could not share one
    // list.
    for (const auto& guides : {std::function(oneLong), std::function(shortOnes)}) {
        for (const bool forward : {true, false}) {
            SCOPED_TRACE(forward ? "Tab" : "Shift+Tab");
            // Each direction gets a guide with a new id, so the way back does not find the rows
            // that the way down has listed.
            section->setPericopes(guides(forward ? u"down"_s : u"up"_s));
            const QStringList keys = section->cardKeys();
            SCOPED_TRACE(keys.size());
            // Gives the place in keys of the step whose card holds the focus, or -1 when the focus
            // is elsewhere, as on a header. Steps without a card yet are passed over.
            const auto stepOfFocus = [&]() -> qsizetype {
                const QWidget* focused = QApplication::focusWidget();
                for (qsizetype at = 0; focused && at < keys.size(); ++at) {
                    if (const StepCard* card = section->cardFor(keys.at(at));
                        card && card->isAncestorOf(focused)) {
                        return at;
                    }
                }
                return -1;
            };
            focusStops(card(keys.first())).first()->setFocus(Qt::TabFocusReason);
            QList<qsizetype> reached{0};
            // A card may have several stops, so a step may take more than one press. The limit of
            // 20 presses a step ends the loop if the focus gets stuck.
            for (qsizetype press = 0; press < keys.size() * 20 && reached.size() < keys.size();
                 ++press) {
                app->press(Qt::Key_Tab, forward ? Qt::NoModifier : Qt::ShiftModifier);
                // Moving within one card adds nothing; a step is noted when the focus enters it
                // from another.
                if (const qsizetype now = stepOfFocus(); now >= 0 && now != reached.last()) {
                    reached.append(now);
                }
            }
            QList<qsizetype> expected(keys.size());
            std::iota(expected.begin(), expected.end(), 0);
            if (!forward) {
                // The start stays in front and the rest is turned round: for four steps 0, 1, 2, 3
                // becomes 0, 3, 2, 1.
                std::reverse(expected.begin() + 1, expected.end());
            }
            EXPECT_EQ(reached, expected);
        }
    }
}

TEST_F(StudyGuideSectionTest, PinnedOnlyShowsThePinnedStepsAlone) {
    const FiaPericope pericope = guide(u"eng"_s, u"g"_s, u"01001001-01001005"_s, 4);
    // With nothing pinned yet the section counts as empty, although both guides have steps.
    section->setPinnedOnly(true);
    section->setPericopes({pericope, guide(u"eng"_s, u"other"_s, u"01002001-01002005"_s, 2)});
    app->settle();
    EXPECT_TRUE(section->isEmpty());
    conditions.pinnedKeys = {fiaStepReference(pericope, 2).key()};
    section->setConditions(conditions);
    // The step keeps the number it has in its guide; it is not counted anew among the pinned ones.
    EXPECT_EQ(section->cardKeys(), QStringList{u"eng:g:2"_s});
    EXPECT_TRUE(card(u"eng:g:2"_s).state().isPinned);
}

TEST(StudyGuideTitles, KeepOnlyTheReferenceOfALatinBookName) {
    // The leading number of "1 Samuel" belongs to the name and is not taken for a chapter, and a
    // name may have several words. A title in another script, or one without a reference, stays
    // whole.
    const std::pair<QString, QString> cases[] = {
        {u"Genesis 1:1-5"_s, u"1:1-5"_s},   {u"1 Samuel 3:1-10"_s, u"3:1-10"_s},
        {u"Song of Songs 2:1"_s, u"2:1"_s}, {u"Бытие 1:1-5"_s, u"Бытие 1:1-5"_s},
        {u"Genesis"_s, u"Genesis"_s},
    };
    for (const auto& [title, reference] : cases) {
        EXPECT_EQ(StudyGuideSection::referencePartOfTitle(title), reference) << title.toStdString();
    }
    // The two-letter "fr" of the interface has to match the guides' "fra", which then comes first;
    // eng and spa follow.
    EXPECT_EQ(StudyGuideSection::languagesInUiOrder({u"spa"_s, u"fra"_s, u"eng"_s}, u"fr"_s),
              (QStringList{u"fra"_s, u"eng"_s, u"spa"_s}));
}

} // namespace
} // namespace orvel
