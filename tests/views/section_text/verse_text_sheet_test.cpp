/*
 * Works the section text sheet through the app and then checks the store for what was kept. Most
 * tests open it with markers, type into fields by row, save, wait for the sheet to close and
 * compare the stored markers. Others act on it from outside: through the chip strip's signals, a
 * scripted player, writes to the take store as a peer makes them, or the closing of the window.
 * Rows, saves and messages come with a delay, so such checks stand behind a wait.
 */
#include "verse_text_sheet_fixture.h"

#include "app/main_window.h"
#include "models/term_marks/term_mark_edits.h"
#include "providers/projects/project_store.h"
#include "providers/settings/settings_store.h"
#include "providers/takes/take_store.h"
#include "scripture/verse_text.h"
#include "support/app/test_app.h"
#include "support/records/builders.h"
#include "support/ui/text_line.h"
#include "support/ui/told_changes.h"
#include "support/waiting.h"
#include "support/window_beat.h"
#include "utils/files.h"
#include "utils/text.h"
#include "views/kit/controls/label.h"
#include "views/kit/controls/text_field.h"
#include "views/kit/layout/scroll_column.h"
#include "views/kit/overlays/sheet.h"
#include "views/kit/overlays/snack_bar.h"
#include "views/kit/theme/motion.h"
#include "views/section_text/section_row.h"
#include "views/section_text/verse_text_sheet.h"
#include "views/section_text/verse_text_term_chip_line.h"
#include "views/waveform/verse_chip_strip.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QScrollBar>
#include <QTextEdit>
#include <gtest/gtest.h>

namespace orvel {
namespace {

/// Posts `act` as `widget` comes to be disabled: it runs before anything posted later, such as
/// what a worker that starts then hands back.
class WhenDisabled : public QObject {
public:
    // The object must outlive the posted call: Qt drops a call queued on an object that is
    // destroyed.
    WhenDisabled(QWidget& widget, std::function<void()> act) : _act(std::move(act)) {
        widget.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // Qt sends this event for enabling as well, so the widget's state is looked at too. The
        // cast holds because the filter is installed on a QWidget only.
        if (event->type() == QEvent::EnabledChange &&
            !static_cast<QWidget*>(watched)->isEnabled() && _act) {
            // The exchange empties `_act`, so a second disabling posts nothing. The queued call
            // runs from the event loop, after the code that disabled the widget has returned.
            QMetaObject::invokeMethod(this, std::exchange(_act, {}), Qt::QueuedConnection);
        }
        // The widget still gets the event.
        return false;
    }

private:
    std::function<void()> _act;
};

/// The strip of verse chips, which shows only while verses are marked.
VerseChipStrip* verseChipStrip() {
    // Gives the first strip found in any top-level window, or null when there is none, so callers
    // check it before use.
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (auto* strip = window->findChild<VerseChipStrip*>()) {
            return strip;
        }
    }
    return nullptr;
}

// In Arabic the sentence would take the dash of the range removed as its own: "16–17" would read
// "17–16".
TEST(VerseTextSheet, TellsOfARemovedRangeOfVersesInOrderInARightToLeftSentence) {
    test::TestApp app({.language = u"ar"_s});
    TranslationRecording take = test::makeTake();
    take.verseMarkers = test::makeMarkers(2);
    take.verseMarkers[0].verseEnd = 17;
    // Only a marker that held words offers itself back.
    take.verseMarkers[0].backTranslation = u"God loved the world"_s;
    // The first marker now covers 16 to 17, so the second moves from 17 to 18 to keep them apart.
    take.verseMarkers[1].verseStart = 18;
    showVerseTextSheet(app.context().translate.sectionTexts, app.addTake(take), {});
    ASSERT_TRUE(app->waitFor(app.l10n().playAllTooltip()));
    // As the strip asks when its chip is held.
    VerseChipStrip* strip = verseChipStrip();
    ASSERT_NE(strip, nullptr);
    // The range is named by its first verse.
    emit strip->removeRequested(16);
    const QString removed = app.l10n().verseMarkerRemoved(u"16–17"_s);
    const Label* notice = nullptr;
    ASSERT_TRUE(test::waitUntil([&] {
        const auto labels = app->all<Label>();
        const auto found = std::ranges::find_if(labels, [&](const Label* label) {
            // The notice may hold invisible direction marks, which the plain sentence lacks; they
            // are left out only for the comparison.
            return withoutDirectionalFormatting(label->text()) == removed;
        });
        notice = found == labels.end() ? nullptr : *found;
        return notice != nullptr;
    }));
    // Kept with its invisible marks, since these decide where the digits land. For the range to
    // read "16–17", a place inside "16" must lie to the left of the start of "17", even in a
    // right-to-left line.
    const QString shown = notice->text();
    // Measured within the range: where it meets the sentence, a cursor has two places.
    EXPECT_LT(test::cursorXOnLine(shown, shown.indexOf(u"16"_s) + 1, Qt::RightToLeft),
              test::cursorXOnLine(shown, shown.indexOf(u"17"_s), Qt::RightToLeft))
        << shown.toStdString();
}

TEST_F(VerseTextSheetTest, SavesBothKindsAndRemembersTheLastOneShown) {
    open(test::makeMarkers(2));
    EXPECT_FALSE(app->find(u"Save"_s).isEnabled());
    app->fill(field(0), u"first "_s);
    // Return moves on to the next section's field, so "second" goes to verse 17 without a click.
    app->press(Qt::Key_Return);
    app->type(u"second"_s);
    app->click(u"Transcription"_s);
    app->fill(field(1), u"dos"_s);
    app->click(u"Save"_s);

    ASSERT_TRUE(isClosed());
    // The blank typed after "first" is not stored.
    EXPECT_EQ(stored().verseMarkers,
              (Markers{{16, {}, 0, u"first"_s}, {17, {}, 3000, u"second"_s, u"dos"_s}}));
    // A save counts once for each kind of text, however many sections changed: two back
    // translations were typed here and the count is 1.
    EXPECT_EQ(stored().btEditCount, 1);
    EXPECT_EQ(stored().txEditCount, 1);
    EXPECT_EQ(app.state().settings().defaultVerseTextType(), u"transcription"_s);
}

TEST_F(VerseTextSheetTest, AsksBeforeUnsavedTextOfAWholeTakeIsLost) {
    open({});
    EXPECT_TRUE(app->shows(u"No section markers"_s));
    app->fill(field(0), u"All of it"_s);
    app->goBack();
    app->click(u"Cancel"_s);
    EXPECT_EQ(field(0).text(), u"All of it"_s);

    // Closing the app raises the same question as going back. Saving from it closes the sheet, but
    // the app stays open.
    app.requestClose();
    app->click(u"Save"_s);
    ASSERT_TRUE(isClosed());
    EXPECT_FALSE(app.hasEnded());
    // A take without markers gets one when its text is saved, at verse 1 and 0 ms, to hold the
    // words.
    const Markers saved{{1, {}, 0, u"All of it"_s}};
    EXPECT_EQ(stored().verseMarkers, saved);

    open(saved);
    app->fill(field(0), u"Other words"_s);
    app->goBack();
    app->click(u"Discard"_s);
    ASSERT_TRUE(isClosed());
    EXPECT_EQ(stored().verseMarkers, saved);
}

TEST_F(VerseTextSheetTest, AShutdownKeepsUnsavedTextWithoutAsking) {
    open({{16, {}, 0, u"Before"_s}});
    app->fill(field(0), u"Typed before the shutdown"_s);

    // The test answers no question: one that was asked would keep the app open until the wait
    // below gave up.
    app.window().closeForShutdown();
    ASSERT_TRUE(test::waitUntil([this] { return app.hasEnded(); }));
    const Markers kept{{16, {}, 0, u"Typed before the shutdown"_s}};
    EXPECT_EQ(stored().verseMarkers, kept);
}

// A save's record is made on the pool: a window closed before it comes back must not take the
// texts with it.
TEST_F(VerseTextSheetTest, ClosingTheWindowWhileASaveRunsKeepsTheTexts) {
    open({{16, {}, 0, u"Before"_s}});
    app->fill(field(0), u"Saved as the window closed"_s);
    // The close comes once the save has begun, before its record can come back.
    const WhenDisabled closing(field(0), [this] { app.requestClose(); });
    app->click(u"Save"_s);
    ASSERT_TRUE(test::waitUntil([this] { return app.hasEnded(); }));
    const Markers kept{{16, {}, 0, u"Saved as the window closed"_s}};
    EXPECT_EQ(stored().verseMarkers, kept);
}

TEST_F(VerseTextSheetTest, ReadOnlyOffersNothingThatWrites) {
    open({{16, {}, 0, u"Theirs"_s}}, {.readOnly = true});
    app->click(field(0));
    app->type(u"mine"_s);
    EXPECT_EQ(field(0).text(), u"Theirs"_s);
    EXPECT_FALSE(app->shows(u"Save"_s));
    EXPECT_FALSE(app->shows(u"Voice typing"_s));
    app->click(u"More"_s);
    // Waiting for an item that must be there proves that the menu is open; otherwise the missing
    // import item could just mean that the menu had not come up yet.
    ASSERT_TRUE(app->waitFor(u"Export text"_s));
    EXPECT_FALSE(app->shows(u"Import text"_s));
}

// What cannot be changed here shows without the overrides that a text from another install may
// hold; what is typed into keeps every character.
TEST_F(VerseTextSheetTest, ATextThatCannotBeChangedShowsWithoutItsOverrides) {
    // U+202E makes "sriehT" read as "Theirs" until U+202C ends it. With both taken out, the
    // letters stand in their stored order.
    const QString theirs = u"\u202EsriehT\u202C own"_s;
    open({{16, {}, 0, theirs}}, {.readOnly = true});
    EXPECT_EQ(field(0).text(), u"sriehT own"_s);
    app->goBack();
    ASSERT_TRUE(isClosed());

    open({{16, {}, 0, theirs}});
    EXPECT_EQ(field(0).text(), theirs);
    // Going back asks nothing, so filling a field with such a text does not count as typing.
    app->goBack();
    ASSERT_TRUE(isClosed());
    // Five characters repeated for a quarter of the limit come to more than the limit: with a
    // limit of 1000 it would be 250 times 5, or 1250. Such a text is too long to edit, so it is
    // shown without its override although the sheet is not read-only.
    open({{16, {}, 0, u"\u202E"_s + u"word "_s.repeated(maxEditedVerseTextLength / 4)}});
    EXPECT_TRUE(field(0).text().startsWith(u"word word"_s))
        << field(0).text().left(9).toStdString();
    // Only what is shown loses the override; the store keeps it.
    EXPECT_EQ(stored().verseMarkers.at(0).backTranslation.front(), QChar(0x202E));
}

TEST_F(VerseTextSheetTest, ReadOnlyTextStartsWhereTheChipsUnderItDo) {
    open({{16, {}, 0, u"Theirs"_s}}, {.readOnly = true});
    auto& editor = *field(0).findChild<QTextEdit*>();
    const QRect first = editor.cursorRect(QTextCursor(editor.document()));
    // The chips start where the field does, 8 after the verse badge.
    const int textStart = editor.viewport()->mapTo(&field(0), first.topLeft()).x();
    EXPECT_LE(std::abs(textStart), 1) << textStart;
}

TEST_F(VerseTextSheetTest, ABackTranslatorPlacesMarkersWhileTyping) {
    // Set before the sheet opens. In such a project a take without markers has no field at all
    // until a verse chip places one.
    changeProject([](Project& project) { project.bundleType = BundleType::backTranslation; });
    open({});
    EXPECT_TRUE(app->all<TextField>().isEmpty());
    app->click(u"17"_s);
    app->fill(field(0), u"seven"_s);
    app->click(u"16"_s);
    // Placing 16 adds a row above the one being typed in. The keyboard stays with verse 17, so its
    // word is completed to "seventeen" and 16 stays empty.
    app->type(u"teen"_s);
    app->click(u"Save"_s);
    ASSERT_TRUE(isClosed());
    EXPECT_EQ(stored().verseMarkers, (Markers{{16, {}, 0}, {17, {}, 0, u"seventeen"_s}}));
}

TEST_F(VerseTextSheetTest, EverySectionOfALongTakeGetsItsRow) {
    open(test::makeMarkers(40));
    const auto fields = [this] { return app->find<Sheet>().findChildren<TextField*>(); };
    // The rows are not all there as the sheet opens, so the last field is taken only once 40
    // exist.
    ASSERT_TRUE(test::waitUntil([&] { return fields().size() == 40; }));
    app->fill(*fields().last(), u"last"_s);
    app->click(u"Save"_s);
    ASSERT_TRUE(isClosed());
    EXPECT_EQ(stored().verseMarkers.at(39).backTranslation, u"last"_s);
}

TEST_F(VerseTextSheetTest, ATakeOfThousandsOfSectionsOpensAndScrollsToEachEnd) {
    constexpr int sections = 20'000;
    open(test::makeMarkers(sections, 1, 0));
    QScrollBar& bar = *app->find<Sheet>().scroller()->verticalScrollBar();
    // Only some of the rows exist at a time, so an index into the fields says nothing about the
    // section. The verse's accessible name finds it, and null means that its row is not made at
    // present.
    const auto fieldOf = [this](int verse) -> TextField* {
        const QString name =
            app.l10n().verseChipName(TranslationVerseMarker{.verseStart = verse}.label());
        for (TextField* each : app->find<Sheet>().findChildren<TextField*>()) {
            if (each->findChild<QTextEdit*>()->accessibleName() == name) {
                return each;
            }
        }
        return nullptr;
    };
    app->fill(*fieldOf(1), u"first"_s);

    bar.setValue(bar.maximum());
    // Ends only when the last row is made and the view still stands at the very end.
    ASSERT_TRUE(test::waitUntil(
        [&] { return fieldOf(sections) != nullptr && bar.value() == bar.maximum(); }));
    app->fill(*fieldOf(sections), u"last"_s);
    // However long the take, only the rows near the view are kept: fewer than 100 of 20,000.
    EXPECT_LT(app->find<Sheet>().findChildren<TextField*>().size(), 100);

    bar.setValue(0);
    ASSERT_TRUE(test::waitUntil([&] { return fieldOf(1) != nullptr; }));
    // Typed text must outlast its row's scrolling out of view and back, and reach the store from
    // there.
    EXPECT_EQ(fieldOf(1)->text(), u"first"_s);
    app->click(u"Save"_s);
    ASSERT_TRUE(isClosed());
    EXPECT_EQ(stored().verseMarkers.first().backTranslation, u"first"_s);
    EXPECT_EQ(stored().verseMarkers.last().backTranslation, u"last"_s);
}

TEST_F(VerseTextSheetTest, ASectionChosenWhileTheFirstRowsAreStillBeingMadeIsShownAtOnce) {
    take.verseMarkers = test::makeMarkers(100);
    const Markers& markers = take.verseMarkers;
    // Shown without open(), whose wait would let the app go on making rows before a section is
    // chosen.
    showVerseTextSheet(app.context().translate.sectionTexts, app.addTake(take), {});
    VerseChipStrip* strip = verseChipStrip();
    ASSERT_NE(strip, nullptr);
    const auto rows = [strip] { return strip->window()->findChildren<SectionRow*>().size(); };
    const auto fieldMade = [&](int section) {
        const QString name = app.l10n().verseChipName(markers.at(section).label());
        const auto fields = strip->window()->findChildren<QTextEdit*>();
        return std::ranges::any_of(
            fields, [&](const QTextEdit* field) { return field->accessibleName() == name; });
    };
    // The first rows come a few at a time: this chooses sections among those not made yet, the
    // one that the rows around it would start at the top with, and one further down.
    ASSERT_TRUE(test::waitUntil([&] { return rows() > 0; }));
    // With at most 24 rows made, the indexes 0 to 23 are the only ones that may exist, so 24 is
    // the first that is surely missing.
    ASSERT_LE(rows(), 24);
    for (const int section : {24, 70}) {
        emit strip->verseTapped(markers.at(section).verseStart);
        // There is no wait between the signal and this check: the row has to be made while the tap
        // is being handled.
        EXPECT_TRUE(fieldMade(section)) << section;
    }
}

TEST_F(VerseTextSheetTest, ShowsItsRowsWhilePlaybackCrossesThousandsOfSections) {
    // A label track may set its sections a fraction of a millisecond apart.
    Markers markers;
    for (int index = 0; index < 9'999; ++index) {
        // Whole-number division puts two sections on one millisecond: the positions run 0, 1, 1,
        // 2, 2 and so on up to 4999, which the playback below covers.
        markers.append({.verseStart = index + 1, .positionMs = (index + 1) / 2});
    }
    take.durationMs = 60'000;
    open(markers);
    // The list glides to a section as it would on a desktop.
    setMotionEnabled(app.window(), true);
    app->click(u"Play all"_s);
    ASSERT_TRUE(test::waitUntil([this] {
        const test::ScriptedPlayer* player = app.audio.player();
        return player && player->state() == PlayerState::playing;
    }));
    const auto rowsInView = [this] {
        return std::ranges::count_if(
            app->find<Sheet>().findChildren<TextField*>(),
            [](const TextField* field) { return !field->visibleRegion().isEmpty(); });
    };
    // Each step of 100 ms crosses about 200 sections, far more than fit in the view. After each
    // one, at least one field must be visible, even with the list still gliding.
    for (int ms = 100; ms <= 5'000; ms += 100) {
        app.audio.player()->advanceTo(std::chrono::milliseconds(ms));
        app->settle();
        ASSERT_GT(rowsInView(), 0) << ms;
    }
}

// Each verse that playback reaches shows its row's activity anew, and its verse stays what it
// was: a reader hears the time go on, and no verse told again.
TEST_F(VerseTextSheetTest, TellsAReaderOnlyTheTimeWhilePlaybackCrossesTheSections) {
    if (!test::ToldChanges::canListen()) {
        GTEST_SKIP() << "this build cannot hear what readers are told";
    }
    take.durationMs = 20'000;
    open(test::makeMarkers(10));
    app->click(u"Play all"_s);
    ASSERT_TRUE(test::waitUntil([this] {
        const test::ScriptedPlayer* player = app.audio.player();
        return player && player->state() == PlayerState::playing;
    }));
    // Listening starts only once playback runs, so what is told on opening the sheet and pressing
    // play is left out.
    const test::ToldChanges told;
    // The sections are 3000 ms apart, so these steps enter two new ones, at 3000 and at 6000 ms.
    for (int ms = 500; ms <= 8'000; ms += 500) {
        app.audio.player()->advanceTo(std::chrono::milliseconds(ms));
        app->settle();
    }
    const QStringList names = told.names();
    // Without this the loop below would pass when nothing at all was heard.
    EXPECT_FALSE(names.isEmpty());
    for (const QString& name : names) {
        EXPECT_TRUE(name.endsWith(u" / 0:20"_s)) << name.toStdString();
    }
}

TEST_F(VerseTextSheetTest, CopiesAndSavesTheTextsOfTenThousandSectionsWithoutHoldingTheWindow) {
    constexpr int sections = 10'000;
    app->click(app.l10n().navTranslate());
    Markers markers = test::makeMarkers(sections, 1, 0);
    markers.last().backTranslation = u"last"_s;
    open(markers);
    app->fill(field(0), u"first"_s);
    app->settle();

    test::WindowBeat copying;
    EXPECT_EQ(choose({u"Copy text"_s}), u"Copied to clipboard"_s);
    copying.stop();
    // The limit is a share of the whole time and not a fixed figure, so it does not hang on the
    // machine's speed: of 400 ms in all, no pause may reach 200.
    EXPECT_LT(copying.longestPause(), copying.elapsed() / 2) << "of " << copying.elapsed() << " ms";
    const QString copied = QGuiApplication::clipboard()->text();
    EXPECT_TRUE(copied.startsWith(u"JHN 3:1\tfirst"_s) && copied.trimmed().endsWith(u"\tlast"_s))
        << copied.left(40).toStdString();

    test::WindowBeat beat;
    app->click(u"Save"_s);
    // What is typed now would not be saved.
    EXPECT_FALSE(field(0).isEnabled());
    ASSERT_TRUE(isClosed());
    beat.stop();
    EXPECT_LT(beat.longestPause(), beat.elapsed() / 2) << "of " << beat.elapsed() << " ms";
    EXPECT_EQ(stored().verseMarkers.size(), sections);
    EXPECT_EQ(stored().verseMarkers.first().backTranslation, u"first"_s);
    EXPECT_EQ(stored().btEditCount, 1);
}

TEST_F(VerseTextSheetTest, TheKeyboardAloneGoesThroughEverySectionOfALongTake) {
    constexpr int sections = 100;
    const Markers markers = test::makeMarkers(sections);
    open(markers);
    const QString last = app.l10n().verseChipName(markers.last().label());
    const auto focusedName = [] {
        const QWidget* focused = QApplication::focusWidget();
        return focused ? focused->accessibleName() : QString();
    };
    app->click(field(0));
    // Allows four stops for each section, 400 presses in all, so a focus that is caught somewhere
    // ends in a failed check and not in an endless loop.
    for (int press = 0; press < 4 * sections && focusedName() != last; ++press) {
        app->press(Qt::Key_Tab);
    }
    EXPECT_EQ(focusedName(), last);
}

TEST_F(VerseTextSheetTest, ATermChipWalksThroughItsMarksAndOpensTheFirst) {
    take.termMarks = {{u"t1"_s, 4000, u"grace"_s}, {u"t1"_s, 7000, u"grace"_s}};
    std::optional<TakeTermMark> opened;
    open(test::makeMarkers(2),
         {.onOpenTermMark = [&](const auto&, const TakeTermMark& mark) { opened = mark; }});
    // Each click goes to the next mark and from the last one round to the first: 4000, 7000, then
    // 4000 ms again. The chip's "2" is its number of marks.
    for (const QString& time : {u"0:04 / 0:10"_s, u"0:07 / 0:10"_s, u"0:04 / 0:10"_s}) {
        app->click(u"grace 2"_s);
        EXPECT_TRUE(app->shows(time)) << time.toStdString();
    }
    app->rightClick(u"grace 2"_s);
    EXPECT_EQ(opened, take.termMarks.first());
}

TEST_F(VerseTextSheetTest, ATermChipIsNamedAsTheShownKindOfTextNeedsIt) {
    KeyTermMap terms;
    terms.insert(
        u"love"_s,
        {.id = u"love"_s, .term = {.label = u" love "_s}, .translation = {.text = u"upendo"_s}});
    terms.insert(u"world"_s, {.id = u"world"_s, .term = {.label = u"world"_s}});
    // Three cases: a known term with a translation, a known term without one, and a term that is
    // not in the map and whose marks hold no word either.
    const QList<VerseTextTermChipGroup> groups{
        {u"love"_s, {{u"love"_s, 100, u"old word"_s}}},
        {u"world"_s, {{u"world"_s, 200}, {u"world"_s, 900}}},
        {u"gone"_s, {{u"gone"_s, 61'000}, {u"gone"_s, 62'000}, {u"gone"_s, 63'000}}}};
    VerseTextTermChipLine line(app.context().ui);
    const auto chips = [&line] {
        QStringList shown;
        for (const QAbstractButton* chip : line.findChildren<QAbstractButton*>()) {
            shown.append(chip->text());
        }
        return shown;
    };

    line.setGroups(groups, terms, false);
    // The known term's label is used, trimmed, and not the mark's own "old word". A count follows
    // only from two marks on, and a term without any word shows its count alone.
    EXPECT_EQ(chips(), (QStringList{u"love"_s, u"world 2"_s, u"3"_s}));
    // A bare count would tell a reader little, so the name puts the first mark's time before it:
    // 61,000 ms is 1:01.
    EXPECT_EQ(line.findChildren<QAbstractButton*>().last()->accessibleName(), u"1:01 3"_s);
    line.setGroups(groups, terms, true);
    // With the flag set the translation takes the label's place; "world" has none and falls back
    // to its label.
    EXPECT_EQ(chips(), (QStringList{u"upendo"_s, u"world 2"_s, u"3"_s}));
    // A label from another install whose override is never closed turns nothing after it around.
    VerseTextTermChipLine other(app.context().ui);
    // This term is not in the map, so the word comes from its first mark. An override left in it
    // would run on over the count and turn that around as well.
    other.setGroups({{u"odd"_s, {{u"odd"_s, 100, u"\u202Eevil"_s}, {u"odd"_s, 200}}}}, terms,
                    false);
    const auto* odd = other.findChild<QAbstractButton*>();
    ASSERT_NE(odd, nullptr);
    EXPECT_EQ(odd->text(), u"evil 2"_s);
    EXPECT_EQ(odd->accessibleName(), u"evil 2"_s);
    line.setGroups({}, terms, true);
    EXPECT_TRUE(line.isHidden());
}

// A peer's word of megabytes would be measured whole with every change of the line.
TEST_F(VerseTextSheetTest, ATermChipShowsAndSaysOnlyTheStartOfAHugeWord) {
    const QString huge = u"Neno "_s.repeated(200'000);
    KeyTermMap terms;
    terms.insert(u"love"_s,
                 {.id = u"love"_s, .term = {.label = u"love"_s}, .translation = {.text = huge}});
    VerseTextTermChipLine line(app.context().ui);
    // The huge word, a million characters, comes in by both ways: as a known term's translation
    // and as the own word of a mark whose term is unknown.
    line.setGroups({{u"love"_s, {{u"love"_s, 100}}}, {u"gone"_s, {{u"gone"_s, 200, huge}}}}, terms,
                   true);
    const QList<QAbstractButton*> chips = line.findChildren<QAbstractButton*>();
    ASSERT_EQ(chips.size(), 2);
    for (const QAbstractButton* chip : chips) {
        EXPECT_LE(chip->text().size(), longestShownTermWord + 1);
        EXPECT_TRUE(chip->text().startsWith(u"Neno Neno"_s));
        EXPECT_LE(chip->accessibleName().size(), longestShownTermWord + 1);
    }
}

TEST_F(VerseTextSheetTest, KeepsTypedTextWhenTheTakeChangesOrGoes) {
    open(test::makeMarkers(2));
    app->fill(field(1), u"typed"_s);
    // Verse 16 goes and 17 moves to 500 ms, so its row becomes the first. The typed text goes with
    // the verse, not with the row's index or the old position.
    app.state().takes().setRecordingMarkers(take.id, {{17, {}, 500}});
    ASSERT_TRUE(test::waitUntil([this] { return app->all<TextField>().size() == 1; }));
    EXPECT_EQ(field(0).text(), u"typed"_s);

    app.state().takes().permanentlyDeleteRecording(take.id);
    // By the keyboard alone, which must find the button where it was after a failed save.
    QWidget* const save = &app->find(u"Save"_s);
    app->click(field(0));
    for (int press = 0; press < 20 && QApplication::focusWidget() != save; ++press) {
        app->press(Qt::Key_Tab);
    }
    ASSERT_EQ(QApplication::focusWidget(), save);
    app->press(Qt::Key_Space);
    ASSERT_TRUE(test::waitUntil([this] { return !app.snackBarText().isEmpty(); }));
    EXPECT_EQ(app.snackBarText(), app.l10n().takeAudioMissing());
    // A save that fails leaves the sheet open with the text in it and the field ready for typing
    // again.
    EXPECT_EQ(field(0).text(), u"typed"_s);
    EXPECT_TRUE(field(0).isEnabled());
    EXPECT_EQ(QApplication::focusWidget(), save);
}

// A peer's text may come in while the sheet is open: it takes the place of every text that was
// not typed here, and what was typed here stays, to be saved over it.
TEST_F(VerseTextSheetTest, TakesTextsThatCameInMeanwhileUnlessTheyWereTypedHere) {
    open({{16, {}, 0, u"old"_s, u"uno"_s}, {17, {}, 3000, u"mine"_s, u"dos"_s}});
    Markers newer = stored().verseMarkers;
    newer[0].backTranslation = u"newer"_s;
    newer[1].transcription = u"tres"_s;
    // Holds `newer` by reference, so each call writes the markers as they stand by then.
    const auto peerWrites = [&] {
        ASSERT_TRUE(app.state().takes().setRecordingVerseText(
            take.id, {.markers = newer, .backTranslationEdited = true, .by = u"Peer"_s}));
    };
    peerWrites();
    ASSERT_TRUE(test::waitUntil([this] { return field(0).text() == u"newer"_s; }));
    // A text that came from outside is not an unsaved change, so there is nothing to save yet.
    EXPECT_FALSE(app->find(u"Save"_s).isEnabled());

    app->fill(field(1), u"typed"_s);
    newer[0].backTranslation = u"newest"_s;
    newer[1].backTranslation = u"theirs"_s;
    peerWrites();
    // Waits on the first row, which must change; the second must not, so it gives no sign that the
    // peer's text has come in.
    ASSERT_TRUE(test::waitUntil([this] { return field(0).text() == u"newest"_s; }));
    EXPECT_EQ(field(1).text(), u"typed"_s);
    // Taken after the peer's writes, so the comparison below shows what this save alone adds to
    // the counts.
    const TranslationRecording before = stored();
    app->click(u"Save"_s);

    ASSERT_TRUE(isClosed());
    // The typed back translation replaces the peer's "theirs", while the peer's "newest" and
    // "tres" stay, as those texts were not typed here.
    EXPECT_EQ(stored().verseMarkers,
              (Markers{{16, {}, 0, u"newest"_s, u"uno"_s}, {17, {}, 3000, u"typed"_s, u"tres"_s}}));
    EXPECT_EQ(stored().btEditCount, before.btEditCount + 1);
    EXPECT_EQ(stored().txEditCount, before.txEditCount);
}

// A peer's text for another section may come in between two words: the blank typed after the
// first must stay, and the keyboard with it.
TEST_F(VerseTextSheetTest, TypingGoesOnAcrossAPeersTextForAnotherSection) {
    open({{16, {}, 0, u"old"_s, u"uno"_s}, {17, {}, 3000, u"mine"_s, u"dos"_s}});
    app->fill(field(0), u"hello "_s);
    Markers newer = stored().verseMarkers;
    newer[1].backTranslation = u"theirs"_s;
    ASSERT_TRUE(app.state().takes().setRecordingVerseText(
        take.id, {.markers = newer, .backTranslationEdited = true, .by = u"Peer"_s}));
    // The peer's text must be in before the typing goes on, or the test would not cross it.
    ASSERT_TRUE(test::waitUntil([this] { return field(1).text() == u"theirs"_s; }));
    // Typed without a click first: the words reach the field only if it kept the keyboard, and
    // "hello world" comes out only if the blank was not trimmed.
    app->type(u"world"_s);
    EXPECT_EQ(field(0).text(), u"hello world"_s);
}

} // namespace
} // namespace orvel
