/*
 * Exercises the key term sheet as a user meets it: the layout of its name, its height, its audio,
 * its fallbacks and its order for screen readers. The fixture joins a TestApp to an AudioRig whose
 * scripted player stands in for the sound device, and open() builds a sheet from the fixture's
 * fields and shows it. Tests therefore set `context`, `occurrences` and `playable` first, then
 * open, act, and wait for the state they expect. Checks that must hold in both reading directions
 * are shared functions, called from an English-language and an Arabic fixture with a callback that
 * opens the sheet.
 */
#include "app/app_scope.h"
#include "providers/orvel_app_state.h"
#include "providers/settings/settings_store.h"
#include "services/playback/playback_audio_engine.h"
#include "services/speech/speech_services.h"
#include "support/app/test_app.h"
#include "support/audio/audio_rig.h"
#include "support/audio/scripted_player.h"
#include "support/ui/accessible_controls.h"
#include "support/waiting.h"
#include "utils/literals.h"
#include "utils/promise.h"
#include "views/audio_cards/card_buttons.h"
#include "views/content_entry/key_terms_download_gate.h"
#include "views/kit/controls/label.h"
#include "views/kit/controls/selectable_region.h"
#include "views/kit/overlays/paged_sheet.h"
#include "views/understand_terms/key_term_sheet.h"

#include <QTextBlock>
#include <QTextLayout>
#include <gtest/gtest.h>

namespace orvel {
namespace {

using namespace std::chrono_literals;

const QString termAudio = u"https://media.example/terms/grace.mp3"_s;

// The name is given twice, once in the entry and once on the page itself. A page with only the
// second, as for Shiloh below, stands for a term that has no entry.
KeyTermPage withAudio(const QString& name) {
    return {.enriched = FiaKeyTerm{.name = name,
                                   .language = u"eng"_s,
                                   .definitionHtml = u"<p>Favour that is not earned.</p>"_s,
                                   .audioMp3 = termAudio},
            .name = name};
}

/// The user's choice of showing a term's text, as the test sets it.
class ChosenTextReading final : public TermSheetReading {
public:
    // Keeps a reference and not a copy, so a test can change its own bool between two sheets and
    // the next call of showsText() sees the new value.
    explicit ChosenTextReading(const bool& shows) : _shows(shows) {}

    [[nodiscard]] std::optional<bool> showsText() const override { return _shows; }

private:
    const bool& _shows;
};

class KeyTermSheetTest : public testing::Test {
protected:
    explicit KeyTermSheetTest(test::TestAppOptions options = {}) : app(std::move(options)) {}

    // Shows a new sheet and returns once the app has settled, so callers can measure it at once.
    // The callbacks read the fixture's fields each time they are called, which means that a later
    // change to `playable`, `rate` or `occurrences` reaches a sheet that is already open.
    FiaKeyTermSheet& open(QList<KeyTermPage> terms, bool installed = true, int index = 0) {
        auto* sheet = new FiaKeyTermSheet(
            app.context().ui, context,
            {.terms = std::move(terms),
             .initialIndex = index,
             .keyTermsInstalled = installed,
             .audio = {.engine = engine(),
                       .audioSource = [this](const QString& address) -> std::optional<AudioSource> {
                           // An empty result tells the sheet that this address may not be played,
                           // which is how a test brings on the fallback.
                           if (!playable) {
                               return std::nullopt;
                           }
                           return AudioSource::url(address);
                       },
                       .playbackRate = [this] { return rate; },
                       .storePlaybackRate = [this](double next) { rate = next; }},
             .occurrences = [this](const QString&, const QString&) { return occurrences; }});
        app.context().ui.sheets.show(sheet);
        app->settle();
        return *sheet;
    }

    [[nodiscard]] std::unique_ptr<PlaybackAudioEngine> engine() const {
        auto made = rig.playback().createEngine();
        // Ten seconds leave room around the range of 3 to 6 seconds that a test selects, so a
        // pause at 6 comes from the range and not from the end of the audio.
        player().setDuration(10s);
        return made;
    }

    [[nodiscard]] test::ScriptedPlayer& player() const {
        // The cast is not checked at run time: it holds only while the rig's device hands out a
        // ScriptedPlayer.
        return static_cast<test::ScriptedPlayer&>(*rig.devices().player());
    }

    // Mutable so that the const helpers engine() and player() get it as a non-const object. It
    // stands before `app`, and so is destroyed after it.
    mutable test::AudioRig rig;
    test::TestApp app;
    bool playable = true;
    // Not 1, so that a test can tell a rate that was passed on to the player from a plain default.
    double rate = 1.25;
    QStringList occurrences;
    // Its initializer reads `app` and `rig`, so it has to be declared after both of them.
    TermSheetContext context{.tts = app.context().speech.sharedRuntimeInstance(),
                             .coordinator = rig.playback().coordinator(),
                             .hostOwnerId = u"understand:shared:1"_s};
};

// The same fixture with the app in Arabic, so that the shared checks also run in a language
// written from right to left.
class ArabicKeyTermSheetTest : public KeyTermSheetTest {
protected:
    ArabicKeyTermSheetTest() : KeyTermSheetTest({.language = u"ar"_s}) {}
};

/// Whether every line of `text` after the first starts after a space.
bool breaksOnlyBetweenWords(const OrvelSelectableRegion& text) {
    for (QTextBlock block = text.document()->begin(); block.isValid(); block = block.next()) {
        const QTextLayout& layout = *block.layout();
        // Starts at 1 because no break comes before the first line of a block.
        for (int index = 1; index < layout.lineCount(); ++index) {
            const int start = layout.lineAt(index).textStart();
            // The start of a line counts from the start of its block. If "the kingdom of heaven"
            // breaks after "kingdom ", the next line starts at 12 and character 11 is a space,
            // which passes; "messenger" broken at 5 has an "e" at 4, which fails. A start of 0 is
            // tested first because there is no character before it to look at.
            if (start == 0 || !block.text().at(start - 1).isSpace()) {
                return false;
            }
        }
    }
    return true;
}

/// A name is broken only between its words, at any width; where it has room it stays beside its
/// badge.
void expectNamesKeepTheirWords(test::TestApp& app,
                               const std::function<FiaKeyTermSheet&(QList<KeyTermPage>)>& open) {
    // Name, window width, and whether the name must stand beside the badge. At 360 the flag is
    // false, which only leaves the position unchecked: the name may move below the badge there but
    // does not have to.
    const std::tuple<QString, int, bool> cases[] = {
        {u"messenger"_s, 360, false},
        {u"messenger"_s, 1100, true},
        {u"the kingdom of heaven"_s, 360, false},
        {u"the kingdom of heaven"_s, 1100, true},
    };
    for (const auto& [name, width, besideBadge] : cases) {
        app->resize(width, 760);
        FiaKeyTermSheet& sheet = open({withAudio(name), withAudio(u"grace"_s)});
        app->settle();
        const auto regions = sheet.findChildren<OrvelSelectableRegion*>();
        const auto title = std::ranges::find_if(regions, [&](const OrvelSelectableRegion* region) {
            // The sheet has other selectable regions, so the title is found by its full text. This
            // works only for names short enough to be shown uncut.
            return region->toPlainText() == name;
        });
        ASSERT_NE(title, regions.end()) << name.toStdString();
        EXPECT_TRUE(breaksOnlyBetweenWords(**title)) << name.toStdString() << " at " << width;
        if (besideBadge) {
            const QWidget& badge = *sheet.findChild<StepBadge*>();
            // Both boxes are mapped to the sheet, as positions within two different parents could
            // not be compared.
            const QRect badgeBox(badge.mapTo(&sheet, QPoint()), badge.size());
            const QRect nameBox((*title)->mapTo(&sheet, QPoint()), (*title)->size());
            // True when the two share some height. A name from 20 to 60 and a badge from 24 to 48
            // overlap; a name that starts at 56, below that badge, does not.
            EXPECT_TRUE(nameBox.top() < badgeBox.bottom() && badgeBox.top() < nameBox.bottom())
                << name.toStdString() << " at " << width;
        }
        // Dismissed and settled before the next width is set, so that each case has its own sheet,
        // laid out from the start.
        sheet.dismiss();
        app->settle();
    }
}

TEST_F(KeyTermSheetTest, ANameBreaksOnlyBetweenItsWords) {
    expectNamesKeepTheirWords(app, [this](QList<KeyTermPage> terms) -> FiaKeyTermSheet& {
        return open(std::move(terms));
    });
}

TEST_F(ArabicKeyTermSheetTest, ANameBreaksOnlyBetweenItsWords) {
    expectNamesKeepTheirWords(app, [this](QList<KeyTermPage> terms) -> FiaKeyTermSheet& {
        return open(std::move(terms));
    });
}

TEST_F(KeyTermSheetTest, ANameOfThousandsOfLettersLeavesRoomForTheTerm) {
    app->resize(360, 560);
    // No spaces, so there is no place between words where this name could be broken.
    const QString giant(5000, u'K');
    FiaKeyTermSheet& sheet = open({withAudio(giant)});
    const auto regions = sheet.findChildren<OrvelSelectableRegion*>();
    const auto title = std::ranges::find_if(regions, [](const OrvelSelectableRegion* region) {
        // Looks for the start of the name only, because the title is expected to be cut and would
        // not equal `giant`.
        return region->toPlainText().startsWith(u"KKK"_s);
    });
    ASSERT_NE(title, regions.end());
    EXPECT_LT((*title)->toPlainText().size(), 200);
    EXPECT_TRUE((*title)->toPlainText().endsWith(u'\u2026'));
    // Few letters are not enough by themselves: in a window 360 wide they can still wrap to many
    // lines, so the height is limited as well.
    EXPECT_LT((*title)->height(), sheet.height() / 3);
    // The name's own words are kept whole.
    FiaKeyTermSheet& named = open({withAudio(u"the kingdom of heaven"_s)});
    EXPECT_EQ(named.accessibleName(), u"the kingdom of heaven"_s);
}

TEST_F(KeyTermSheetTest, PlaysARangeFromItsStartAndPausesAtItsEnd) {
    FiaKeyTermSheet& sheet = open({withAudio(u"grace"_s)});
    ASSERT_TRUE(sheet.hasAudio());
    sheet.togglePlay();
    ASSERT_TRUE(test::waitUntil([&] { return sheet.playerState() == PlayerState::playing; }));
    // The rate comes from the fixture's `rate` through the playbackRate callback.
    EXPECT_EQ(player().rate(), 1.25);
    EXPECT_TRUE(rig.playback().coordinator().isOwner(sheet.playbackOwnerId()));
    player().advanceTo(1s);
    app->settle();

    // Less than 100 ms selects nothing.
    sheet.selectAudioTimeRange(2000, 2050);
    app->settle();
    EXPECT_FALSE(sheet.selectedRange());
    // Given backwards, the two ends are put in order, so 6000 and 3000 become the range from 3000
    // to 6000. These are milliseconds, while the player is driven in seconds.
    sheet.selectAudioTimeRange(6000, 3000);
    ASSERT_EQ(sheet.selectedRange(), (std::pair<qint64, qint64>{3000, 6000}));
    sheet.togglePlay(); // pauses
    ASSERT_TRUE(test::waitUntil([&] { return sheet.playerState() == PlayerState::paused; }));
    sheet.togglePlay();
    ASSERT_TRUE(test::waitUntil([&] { return sheet.playerState() == PlayerState::playing; }));
    // The player had been advanced to 1 s before the range was chosen, so 3 s shows that playing
    // again jumps to the start of the range instead of resuming.
    EXPECT_EQ(player().position(), 3s);
    player().advanceTo(6s);
    ASSERT_TRUE(test::waitUntil([&] { return sheet.playerState() == PlayerState::paused; }));
    // Reaching the end of the range also gives up the playback, so that nothing is left marked as
    // playing.
    EXPECT_FALSE(rig.playback().coordinator().isOwner(sheet.playbackOwnerId()));

    // A seek forgets the range.
    sheet.seekRelative(5);
    EXPECT_FALSE(sheet.selectedRange());
}

TEST_F(KeyTermSheetTest, AnotherPlayerPausesTheTerm) {
    FiaKeyTermSheet& sheet = open({withAudio(u"grace"_s)});
    sheet.togglePlay();
    ASSERT_TRUE(test::waitUntil([&] { return sheet.playerState() == PlayerState::playing; }));
    // This id is the `hostOwnerId` of the context: the sheet has to give way even to the host it
    // was opened with.
    rig.playback().coordinator().activate(u"understand:shared:1"_s);
    EXPECT_TRUE(test::waitUntil([&] { return sheet.playerState() == PlayerState::paused; }));
}

TEST_F(KeyTermSheetTest, LeavingTheStudyTabPausesTheTerm) {
    // The tab is set, and the state put in `context`, before the sheet opens. The later switch to
    // the translate tab is then a real change that the sheet can notice while it plays.
    app.state().settings().setTabIndex(tabIndex::understand);
    context.state = &app.state();
    FiaKeyTermSheet& sheet = open({withAudio(u"grace"_s)});
    sheet.togglePlay();
    ASSERT_TRUE(test::waitUntil([&] { return sheet.playerState() == PlayerState::playing; }));
    app.state().settings().setTabIndex(tabIndex::translate);
    EXPECT_TRUE(test::waitUntil([&] { return sheet.playerState() == PlayerState::paused; }));
    EXPECT_FALSE(rig.playback().coordinator().activeOwnerId());
}

TEST_F(KeyTermSheetTest, TakesMostOfTheWindowOnlyWhileItsTextOrPassagesShow) {
    bool showText = true;
    context.reading = std::make_shared<ChosenTextReading>(showText);
    occurrences = {u"41001001-41001003"_s};
    // Settles first, so that the height is measured after the sheet has finished changing. The
    // result is a share of the whole: 540 shown out of 600 gives 0.9.
    const auto share = [&](const FiaKeyTermSheet& sheet) {
        app->settle();
        return double(sheet.shownHeight()) / sheet.height();
    };
    FiaKeyTermSheet& shown = open({withAudio(u"grace"_s)});
    EXPECT_NEAR(share(shown), 0.9, 0.01);
    shown.dismiss();
    app->settle();

    // The first sheet has been dismissed by now, so the new value matters only to the one opened
    // next.
    showText = false;
    FiaKeyTermSheet& hidden = open({withAudio(u"grace"_s)});
    EXPECT_LT(share(hidden), 0.6);
    // `occurrences` holds one passage, so the control to click carries the text for a count of 1.
    // Opening the passages brings the share back to 0.9 although the text stays hidden.
    app->click(app.l10n().projectKeyTermPassageCount(1));
    EXPECT_NEAR(share(hidden), 0.9, 0.01);
}

TEST_F(KeyTermSheetTest, WithItsTextHiddenItsOpenPassagesFollowItsControls) {
    bool showText = false;
    context.reading = std::make_shared<ChosenTextReading>(showText);
    occurrences = {u"41001001-41001003"_s};
    FiaKeyTermSheet& sheet = open({withAudio(u"grace"_s)});
    app->click(app.l10n().projectKeyTermPassageCount(1));
    app->settle();
    const auto* header = sheet.findChild<QWidget*>(u"term-occurrence-header"_s);
    ASSERT_TRUE(header && header->isVisibleTo(&sheet));

    // The room that the sheet takes goes to the list, not to a gap above it.
    const int headerTop = header->mapTo(&sheet, QPoint()).y();
    // Becomes the lowest bottom edge found above the header. If nothing is found it stays 0, and
    // the gap is then measured from the top of the sheet.
    int above = 0;
    for (const QWidget* widget : sheet.findChildren<QWidget*>()) {
        // Ancestors of the header enclose it and its descendants are part of it, so neither says
        // anything about the gap. Hidden widgets take up no visible room.
        if (!widget->isVisibleTo(&sheet) || widget->isAncestorOf(header) ||
            header->isAncestorOf(widget) || widget == header) {
            continue;
        }
        const int bottom = widget->mapTo(&sheet, QPoint(0, widget->height())).y();
        // Widgets beside or below the header are left out. With bottoms at 40 and 212 and a header
        // at 220, `above` ends as 212 and the gap is 8, within the 16 allowed.
        if (bottom <= headerTop) {
            above = std::max(above, bottom);
        }
    }
    EXPECT_LE(headerTop - above, 16);
}

TEST_F(KeyTermSheetTest, AudioThatMayNotPlayFallsBackAndIsTriedAgainOnReturn) {
    playable = false;
    FiaKeyTermSheet& sheet = open({withAudio(u"grace"_s), withAudio(u"faith"_s)});
    sheet.togglePlay();
    // No voice is installed, so the user is told why nothing plays.
    ASSERT_TRUE(test::waitUntil([&] { return !app.snackBarText().isEmpty(); }));
    EXPECT_FALSE(sheet.hasAudio());
    EXPECT_FALSE(rig.playback().coordinator().activeOwnerId());
    // Each move is awaited, so the first page has really been left before the sheet returns to it.
    test::await(sheet.pages().goToPage(1));
    test::await(sheet.pages().goToPage(0));
    // `playable` is still false, so the audio has not begun to work in the meantime. The sheet
    // offers it again because the earlier failure is not kept across the page changes.
    EXPECT_TRUE(sheet.hasAudio());
}

TEST_F(KeyTermSheetTest, ATermWithoutAnEntrySaysWhyItHasNoDefinition) {
    const auto shows = [](const QWidget& root, auto* widget) { return widget->isVisibleTo(&root); };
    for (const bool installed : {true, false}) {
        // With the key terms installed the sheet says that there is no definition; without them it
        // offers the download instead. The two must not show together.
        FiaKeyTermSheet& sheet = open({{.name = u"Shiloh"_s}}, installed);
        EXPECT_FALSE(sheet.hasAudio());
        EXPECT_FALSE(sheet.hasDefinition());
        const auto labels = sheet.findChildren<Label*>();
        const bool says = std::ranges::any_of(labels, [&](Label* label) {
            // findChildren() also returns hidden labels, so a match on the text alone would not
            // prove that the user sees it.
            return label->text() == app.l10n().definitionNotAvailable() && shows(sheet, label);
        });
        EXPECT_EQ(says, installed);
        EXPECT_EQ(shows(sheet, sheet.findChild<KeyTermsDownloadGate*>()), !installed);
        sheet.dismiss();
        app->settle();
    }
}

TEST_F(KeyTermSheetTest, AStartLeftBehindByAPageChangeNeverPlaysOnTheNextPage) {
    FiaKeyTermSheet& sheet = open({withAudio(u"grace"_s), withAudio(u"faith"_s)});
    // Holds the player back until `slowEngine` is resolved, so the start requested next is still
    // pending when the page changes.
    const Promise<> slowEngine = player().stall();
    sheet.togglePlay();
    // A QCoro task runs as soon as it is called, so the page change is under way before the player
    // is released. Awaiting it here instead would let the change finish before the late start
    // could cross it.
    QCoro::Task<> paging = sheet.pages().goToPage(1);
    slowEngine.resolve();
    test::await(std::move(paging));
    app->settle();
    EXPECT_EQ(sheet.playerState(), PlayerState::stopped)
        << player().calls().join(u' ').toStdString();
    // The player is checked apart from the sheet, which could report stopped while the sound went
    // on.
    EXPECT_NE(player().state(), PlayerState::playing) << player().calls().join(u' ').toStdString();
    EXPECT_FALSE(rig.playback().coordinator().activeOwnerId());
}

/// What a screen reader and the keyboard find wrong in `sheet` as it shows now.
QStringList readingFaults(test::TestApp& app, FiaKeyTermSheet& sheet) {
    app->settle();
    const test::AccessibleReading found = test::readAccessibly(sheet);
    // The keyboard check is given the controls that the first reading found reachable. An empty
    // list means that neither found a fault.
    return found.faults + test::tabbingFaults(app.driver(), sheet, found.reachable);
}

/// Every control of the sheet has a name and comes in reading order: idle, playing with its
/// passages open, and for a term without a definition.
void expectEveryControlIsNamedAndReached(test::TestApp& app,
                                         const std::function<FiaKeyTermSheet&(bool)>& open) {
    FiaKeyTermSheet& sheet = open(true);
    EXPECT_EQ(readingFaults(app, sheet), QStringList()) << "idle";
    sheet.togglePlay();
    ASSERT_TRUE(test::waitUntil([&] { return sheet.playerState() == PlayerState::playing; }));
    // Needs exactly one entry in `occurrences`, which callers set before they open the sheet.
    app->click(app.l10n().projectKeyTermPassageCount(1));
    EXPECT_EQ(readingFaults(app, sheet), QStringList()) << "playing";
    sheet.dismiss();
    app->settle();
    EXPECT_EQ(readingFaults(app, open(false)), QStringList()) << "without a definition";
}

TEST_F(KeyTermSheetTest, AReaderFindsEveryControlNamedAndInOrder) {
    occurrences = {u"41001001-41001003"_s};
    expectEveryControlIsNamedAndReached(app, [this](bool defined) -> FiaKeyTermSheet& {
        // The undefined term is opened as not installed, so this pass also covers the download
        // gate.
        return defined ? open({withAudio(u"grace"_s), withAudio(u"faith"_s)})
                       : open({{.name = u"Shiloh"_s}}, false);
    });
}

TEST_F(ArabicKeyTermSheetTest, AReaderFindsEveryControlNamedAndInOrder) {
    occurrences = {u"41001001-41001003"_s};
    expectEveryControlIsNamedAndReached(app, [this](bool defined) -> FiaKeyTermSheet& {
        return defined ? open({withAudio(u"grace"_s), withAudio(u"faith"_s)})
                       : open({{.name = u"Shiloh"_s}}, false);
    });
}

} // namespace
} // namespace orvel
