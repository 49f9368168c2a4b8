/*
 * Drives the key term catalog, details, editor and mark group sheets and the passage list through
 * a running test app, and checks what a user sees, hears from a screen reader or finds stored. A
 * test first puts terms or takes into the app's state, then opens a sheet and waits for a text of
 * it before it clicks or types. Sheets that ask for a choice hand back a pending answer, which the
 * test awaits after a row is chosen or the sheet is dismissed. Several tests bring records as
 * another install might send them, with direction overrides, huge texts or impossible lengths, and
 * check that the display is cut or cleaned.
 */
#include "app/main_window.h"
#include "models/term_marks/term_mark_edits.h"
#include "models/term_marks/term_mark_live_session.h"
#include "models/term_occurrences/occurrence_outline.h"
#include "scripture/reference_format.h"
#include "services/key_terms/active_glossary.h"
#include "support/app/test_app.h"
#include "support/audio/sound.h"
#include "support/key_terms/term_builders.h"
#include "support/records/builders.h"
#include "support/ui/accessible_controls.h"
#include "utils/async.h"
#include "views/key_terms/project_key_term_catalog_sheet.h"
#include "views/key_terms/project_key_term_detail_sheet.h"
#include "views/key_terms/project_key_term_sheet.h"
#include "views/key_terms/shown_text.h"
#include "views/key_terms/term_list_view.h"
#include "views/key_terms/term_mark_group_sheet.h"
#include "views/key_terms/term_occurrence_group.h"
#include "views/kit/controls/button.h"
#include "views/kit/controls/label.h"
#include "views/kit/controls/list_row.h"
#include "views/kit/controls/text_field.h"
#include "views/kit/controls/toggles.h"
#include "views/kit/lists/listing_tail.h"
#include "views/kit/overlays/sheet.h"
#include "views/kit/overlays/snack_bar.h"

#include <QAccessible>
#include <QRegularExpression>

namespace orvel {
namespace {

using namespace std::chrono_literals;

// Gives a test an app that already holds two terms: one with a rendering, which lists show as
// "Neema", and one without, which they show by its own word, "Faith".
class KeyTermSheets : public testing::Test {
protected:
    // The body runs after all members are initialised, so the two terms declared further down are
    // ready to be added here.
    KeyTermSheets() { test::addTerms(app.state(), {grace, faith}); }

    // Reads the texts from the model and not from the screen, so rows scrolled out of view count
    // too, and so do headings. A list that is filled in batches gives just the rows made so far,
    // which is why the app settles first.
    QStringList rows() {
        app->settle();
        const QAbstractItemModel& model = *app->find<ListView>().model();
        QStringList texts;
        for (int row = 0; row < model.rowCount(); ++row) {
            texts.append(model.index(row, 0).data().toString());
        }
        return texts;
    }
    // A row's button is a zone of the list and no widget of its own, so the click goes to the
    // viewport at the centre of the row's first zone. The row must already be in the model and
    // have a zone, since at(0) is not guarded.
    void clickButtonOfRow(int row) {
        auto& list = app->find<ListView>();
        app->click(*list.viewport(), list.zonesOf(list.model()->index(row, 0)).at(0).rect.center());
    }

    test::TestApp app;
    const ProjectKeyTerm grace = test::makeTerm(u"Grace"_s, u"Neema"_s);
    const ProjectKeyTerm faith = test::makeTerm(u"Faith"_s);
};

TEST_F(KeyTermSheets, TheCatalogPutsThePassageFirstFiltersAndAnswers) {
    const PassageTermOption ofPassage = passageTermOptionFor(grace, {});
    // The file is really created, yet the notice expected below is the one for missing audio: what
    // counts is that the path lies outside the profile.
    const QString foreign = app.profile.outsidePath(u"private.m4a"_s);
    test::makeFile(foreign);
    // Grace is handed over twice, for the passage and among all terms. The rows below hold it
    // once, under the passage's heading, and Faith follows although it came first in the full
    // list.
    auto answer = showProjectKeyTermCatalog(app.context().keyTerms, {ofPassage},
                                            {passageTermOptionFor(faith, foreign), ofPassage}, {});
    EXPECT_EQ(rows(), (QStringList{u"This passage"_s, u"Neema"_s, u"Faith"_s}));
    // Row 0 is the heading and row 1 is Neema, so row 2 is Faith, the option with the outside
    // path.
    clickButtonOfRow(2);
    EXPECT_EQ(app.snackBarText(), app.l10n().projectKeyTermAudioMissing());

    QWidget& filter = app->find(u"term-catalog-filter"_s);
    app->fill(filter, u"FAI"_s);
    // Capitals make no difference to the filter, and the passage's heading goes when no term under
    // it matches.
    EXPECT_EQ(rows(), QStringList{u"Faith"_s});
    EXPECT_TRUE(app->find(u"term-catalog-title-slot"_s).isVisible());
    EXPECT_TRUE(app->find(u"term-catalog-filter-slot"_s).isAncestorOf(&filter));
    app->fill(filter, u"zzz"_s);
    EXPECT_TRUE(app->find(u"term-catalog-no-match"_s).isVisible());
    EXPECT_TRUE(app->shows(app.l10n().projectKeyTermSeedNoMatches()));
    app->click(u"term-catalog-clear-filter"_s);
    EXPECT_FALSE(app->shows(app.l10n().projectKeyTermSeedNoMatches()));
    EXPECT_TRUE(filter.hasFocus()) << "the keyboard goes back to the emptied filter";
    EXPECT_EQ(rows(), (QStringList{u"This passage"_s, u"Neema"_s, u"Faith"_s}));
    // Choosing a row by its rendering settles the answer with the term's id.
    app->click(u"Neema"_s);
    EXPECT_EQ(test::await(std::move(answer)), grace.id);
}

TEST_F(KeyTermSheets, AFlagGroupLeadsToTheChosenMarkAndItsOccurrences) {
    const auto take = app.addTake(test::makeMarkedTake(u"rec_1"_s, grace.id, {2000, 8000}));
    // The third mark is handed to the group but is not stored in the take, and its id belongs to
    // no term of the fixture, so its caption can come from the mark's own label alone.
    const auto marks = take.termMarks + QList<TakeTermMark>{{u"gone"_s, 8200, u"Mercy"_s}};
    QWidget& track = app.show(new QWidget);
    QList<qint64> seeks;
    // Opened twice: once to be dismissed, once to choose a mark. The callback notes the positions
    // that the track is asked to go to.
    const auto tapFlag = [&] {
        launch(openGroupedTermMark(app.context().keyTerms, &track, marks, take.indexReference,
                                   take.id, [&](qint64 position) { seeks.append(position); }));
    };
    tapFlag();
    EXPECT_TRUE(app->waitFor(u"Mercy"_s));
    app->goBack();
    EXPECT_FALSE(app.context().ui.sheets.isShowing());

    tapFlag();
    app->click(u"term-group-row-grace-8000"_s);
    ASSERT_TRUE(app->waitFor(u"Grace"_s));
    // Holds one position after two openings, so dismissing the first sheet moved nothing.
    EXPECT_EQ(seeks, QList<qint64>{8000});
    // The occurrences come from the stored take, with marks at 2000 and 8000 ms. The mark at 8200
    // ms, which was passed to the group alone, is not among them.
    EXPECT_EQ(rows(), (QStringList{u"John 3:16–18 · Recording 1 · 0:02"_s,
                                   u"John 3:16–18 · Recording 1 · 0:08"_s}));
    app->click(rows().back());
    // Playback starts 1.5 seconds ahead of the mark, so that its lead-in is heard: 8000 - 1500 =
    // 6500 ms.
    EXPECT_EQ(app.audio.player()->position(), 6500ms);
    app->goBack();
    // Leaving the sheet ends the sound. The player may be gone or merely not playing by then, and
    // either will do.
    EXPECT_TRUE(test::waitUntil([&] {
        return !app.audio.player() || app.audio.player()->state() != PlayerState::playing;
    }));
}

TEST_F(KeyTermSheets, AFlagGroupOfAViewThatWentAwayLeadsNowhere) {
    const auto take = app.addTake(test::makeMarkedTake(u"rec_1"_s, grace.id, {2000, 8000}));
    QWidget& track = app.show(new QWidget);
    QList<qint64> seeks;
    launch(openGroupedTermMark(app.context().keyTerms, &track, take.termMarks, take.indexReference,
                               take.id, [&](qint64 position) { seeks.append(position); }));
    // The row is looked up while the track still shows, so the click after the hiding goes to the
    // sheet that was opened for it.
    QWidget& row = app->find(u"term-group-row-grace-8000"_s);
    track.hide();
    app->click(row);
    app->settle();
    // The sheet still closes on the choice, but a hidden track gets no seek and no details open in
    // its place.
    EXPECT_TRUE(seeks.isEmpty());
    EXPECT_FALSE(app.context().ui.sheets.isShowing());
}

TEST_F(KeyTermSheets, AReaderTellsTheMarksOfAFlagGroupApartByTheirPlace) {
    auto chosen = showTermMarkGroupSheet(app.context().keyTerms,
                                         {{grace.id, 2000}, {grace.id, 2500}, {u"gone"_s, 8200}});
    const auto nameOf = [&](const QString& row) {
        return QAccessible::queryAccessibleInterface(&app->find(row))->text(QAccessible::Name);
    };
    EXPECT_EQ(nameOf(u"term-group-row-grace-2000"_s), u"Neema 0:02"_s);
    // Times are given in whole seconds, rounded down: 2500 ms reads as 0:02, not 0:03.
    EXPECT_EQ(nameOf(u"term-group-row-grace-2500"_s), u"Neema 0:02"_s);
    // With neither a known term nor a label on the mark, the name is the time alone, without a
    // leading space.
    EXPECT_EQ(nameOf(u"term-group-row-gone-8200"_s), u"0:08"_s);
    app->goBack();
    // Going back settles the answer as empty, so whoever awaits the choice is not left hanging.
    EXPECT_FALSE(test::await(std::move(chosen)));
}

TEST_F(KeyTermSheets, AFlagGroupOfThousandsMakesRowsAsTheKeyboardReachesThem) {
    QList<TakeTermMark> marks;
    for (qint64 position = 0; position < 2500; ++position) {
        // One mark a second, from 0 to 2,499,000 ms. The position is part of a row's object name,
        // which is how the last row is found below.
        marks.append({grace.id, position * 1000});
    }
    auto chosen = showTermMarkGroupSheet(app.context().keyTerms, marks);
    // Counts the row widgets that exist and not those in view. It settles the app first, so a list
    // that went on making rows unasked would show up in the first count.
    const auto made = [&] {
        app->settle();
        return app.window()
            .findChildren<ListRow*>(QRegularExpression(u"^term-group-row-"_s))
            .size();
    };
    // After opening, the first batch alone has been made, out of 2500 marks.
    EXPECT_EQ(made(), rowsListedPerTurn);

    // Shift+Tab from below the list comes to its last mark, as it would to a list of all.
    const QList<QWidget*> widgets = app.window().findChildren<QWidget*>();
    const auto tail = std::ranges::find_if(
        widgets, [](QWidget* widget) { return dynamic_cast<ListingTail*>(widget) != nullptr; });
    ASSERT_NE(tail, widgets.end());
    (*tail)->setFocus(Qt::BacktabFocusReason);
    const QString last = u"term-group-row-grace-2499000"_s;
    // The rows in between have to be made before the last one can take the focus, which may need
    // several turns of the event loop. Until then tryFind gives null.
    ASSERT_TRUE(test::waitUntil([&] {
        const QWidget* row = app->tryFind(last);
        return row && row->hasFocus();
    }));
    EXPECT_EQ(made(), marks.size());
    // Return acts on the focused row, so the answer shows that the focus stands on the mark at
    // 2,499,000 ms and not merely on some late row.
    app->press(Qt::Key_Return);
    EXPECT_EQ(test::await(std::move(chosen)), marks.back());
}

TEST_F(KeyTermSheets, AFlagGroupKeepsEachCaptionNextToItsBookmark) {
    // An Arabic rendering runs from right to left and would by itself settle at the far end of the
    // row, away from the bookmark.
    const ProjectKeyTerm peace = test::makeTerm(u"Peace"_s, u"سلام"_s);
    test::addTerms(app.state(), {peace});
    auto chosen =
        showTermMarkGroupSheet(app.context().keyTerms, {{grace.id, 2000}, {peace.id, 2500}});
    app->settle();
    // Where the ink of a caption lies, from the bookmark's side of the row.
    const auto inkFromStart = [&](const QString& row) {
        // The cast is unchecked: the name passed in must be that of a ListRow.
        Label& title = static_cast<ListRow&>(app->find(row)).title();
        const QImage image = title.grab().toImage();
        // Starts at the full width, so a title with no dark pixel gives a large distance and fails
        // the check, where 0 would have let an empty caption pass.
        int nearest = image.width();
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                // Takes pixels darker than middle grey as ink, which leaves out the background and
                // the faint edges of the letters.
                if (qGray(image.pixel(x, y)) < 128) {
                    nearest = std::min(nearest, x);
                }
            }
        }
        return nearest;
    };
    EXPECT_LT(inkFromStart(u"term-group-row-grace-2000"_s), 8);
    EXPECT_LT(inkFromStart(u"term-group-row-%1-2500"_s.arg(peace.id)), 8);
    app->goBack();
    EXPECT_FALSE(test::await(std::move(chosen)));
}

TEST_F(KeyTermSheets, TheDetailsFollowTheOpenRecorder) {
    const auto live = std::make_shared<TermSessionPublication>();
    // The mark that the sheet is opened for has no label, and its id is unknown here. The title
    // "Mercy" awaited below therefore has to come from the other mark of the same id.
    TermMarkLiveSession session{.termMarks = {{u"gone"_s, 1000}, {u"gone"_s, 4000, u"Mercy"_s}},
                                .rewriteInFlight = true};
    live->publish(session);
    // Plays the recorder's part: takes the mark out of the session and publishes the session anew.
    // The sheet's rows change through that publication.
    const auto remove = [&](const TakeTermMark& mark) {
        session.termMarks.removeOne(mark);
        live->publish(session);
    };
    showTakeTermMarkSheet(app.context().keyTerms, session.termMarks.front(),
                          {.liveSession = live, .onRemove = remove});
    EXPECT_TRUE(app->waitFor(u"Mercy"_s));
    EXPECT_FALSE(app->shows(app.l10n().editAction()));
    EXPECT_FALSE(app->shows(app.l10n().playAllTooltip()));

    // While a rewrite is in flight the removal is refused with a notice, and both marks stay in
    // the list.
    clickButtonOfRow(0);
    EXPECT_EQ(app.snackBarText(), app.l10n().takeRewriteSavingNotice());
    EXPECT_EQ(rows().size(), 2);
    app.context().ui.snackBars.clear();

    // Changing the local session does nothing by itself; the sheet learns of it when it is
    // published.
    session.rewriteInFlight = false;
    live->publish(session);
    clickButtonOfRow(0);
    // The same click now removes the mark at 1000 ms, which leaves the one at 4000 ms.
    EXPECT_EQ(rows(), QStringList{u"Recording 1 · 0:04"_s});
    // With the session gone the details have nothing left to follow, so their list leaves the
    // screen.
    live->clear();
    EXPECT_TRUE(app->waitForGone(u"termMarkOccurrenceList"_s));
}

// A mark's label from another install may hold an override that is never closed.
TEST_F(KeyTermSheets, TheDetailsShowAMarksLabelWithoutItsOverrides) {
    // Two overrides and an isolate, none of them closed. Left in, they could turn around the text
    // that follows them on the same line.
    const QString reversing = u"\u202E\u202Dmercy\u2067"_s;
    const TakeTermMark mark{u"gone"_s, 1000, reversing};
    showTakeTermMarkSheet(app.context().keyTerms, mark, {});
    ASSERT_TRUE(app->waitFor(u"mercy"_s));
    // Waiting for "mercy" finds one clean label; this loop makes sure that no other label still
    // carries the override.
    for (const Label* label : app->all<Label>()) {
        EXPECT_FALSE(label->text().contains(u'\u202E')) << label->text().toStdString();
    }
    // The flag painted on the track and the caption in the mark group make their texts apart from
    // the sheet, so they are checked as well.
    const TermFlagPaint paint = termFlagPaint(nullptr, reversing);
    EXPECT_EQ(paint.text, u"mercy"_s);
    EXPECT_EQ(termMarkGroupCaption(app.state(), mark).text, u"mercy"_s);
}

// A term may come from another install, and an override in its words, closed or not, must turn
// nothing around: its rendering and remark are shown without them, the remark on its own lines.
TEST_F(KeyTermSheets, TheDetailsShowATermsNotesWithoutTheirOverrides) {
    // The rendering closes its override and the remark below does not, so both cases are covered.
    ProjectKeyTerm peer = test::makeTerm(u"Peace"_s, u"\u202Eamaal\u202C"_s);
    peer.remark.text = u"Said by\n\u202Ethe elders"_s;
    test::addTerms(app.state(), {peer});
    showProjectKeyTermDetailSheet(app.context().keyTerms, peer, {});
    ASSERT_TRUE(app->waitFor(u"amaal"_s));
    QStringList texts;
    for (const Label* label : app->all<Label>()) {
        texts.append(label->text());
    }
    // The list is searched for whole texts, so a label with a control character left in it would
    // not match.
    EXPECT_TRUE(texts.contains(u"amaal"_s)) << texts.join(u'|').toStdString();
    EXPECT_TRUE(texts.contains(u"Said by\nthe elders"_s)) << texts.join(u'|').toStdString();
}

TEST_F(KeyTermSheets, TheEditorShowsTextsItCannotChangeWithoutTheirOverrides) {
    ProjectKeyTerm peer = test::makeTerm(u"\u202Eecarg"_s, u"\u202Eamaal\u202C"_s);
    peer.remark.text = u"Said by\n\u202Ethe elders"_s;
    test::addTerms(app.state(), {peer});
    // In a read-only project the editor shows its texts in labels instead of fields, and it is
    // those labels that are collected below.
    test::makeActiveProjectReadOnly(app.state());
    showProjectKeyTermSheet(app.context().keyTerms,
                            {.existing = *liveKeyTerm(app.state(), peer.id)});
    ASSERT_TRUE(app->waitFor(u"amaal"_s));
    QStringList texts;
    for (const Label* label : app->all<Label>()) {
        texts.append(label->text());
    }
    for (const QString& shown : {u"ecarg"_s, u"amaal"_s, u"Said by\nthe elders"_s}) {
        EXPECT_TRUE(texts.contains(shown)) << texts.join(u'|').toStdString();
    }
}

TEST_F(KeyTermSheets, TheCatalogShowsTermsWithoutTheirOverrides) {
    const ProjectKeyTerm peer = test::makeTerm(u"Peace"_s, u"\u202Eamaal"_s);
    test::addTerms(app.state(), {peer});
    auto answer =
        showProjectKeyTermCatalog(app.context().keyTerms, {}, {passageTermOptionFor(peer, {})}, {});
    EXPECT_TRUE(rows().contains(u"amaal"_s)) << rows().join(u'|').toStdString();
    // The row is found by its cleaned text, while the answer is the id of the unchanged term.
    app->click(u"amaal"_s);
    EXPECT_EQ(test::await(std::move(answer)), peer.id);
}

TEST_F(KeyTermSheets, TheCatalogShowsOnlyTheStartOfAPeersHugeWord) {
    // Five characters 200,000 times over, which makes a million.
    const QString huge = u"Neno "_s.repeated(200'000);
    const ProjectKeyTerm peer = test::makeTerm(huge, huge);
    test::addTerms(app.state(), {peer});
    PassageTermOption option = passageTermOptionFor(peer, {});
    option.sourceLabel = huge;
    option.subtitle = TermCatalogSubtitle::sourceWord;
    // Nothing is given for the passage, so there is no heading and row 0 is the term itself.
    auto answer = showProjectKeyTermCatalog(app.context().keyTerms, {}, {option}, {});
    app->settle();
    const QModelIndex row = app->find<ListView>().model()->index(0, 0);
    // The rendering is the row's text and the source word its description. Both are cut, since a
    // screen reader would otherwise be handed the million characters that the eye is spared.
    for (const int role : {int(Qt::DisplayRole), int(Qt::AccessibleDescriptionRole)}) {
        const QString text = row.data(role).toString();
        // The one character more is the ellipsis.
        EXPECT_EQ(text.size(), shownWordLength + 1) << role;
        EXPECT_TRUE(text.endsWith(u'…')) << role;
    }
    // Clicks the middle of the row, as its text is too long to look it up by.
    app->click(*app->find<ListView>().viewport(), app->find<ListView>().visualRect(row).center());
    EXPECT_EQ(test::await(std::move(answer)), peer.id);
}

TEST_F(KeyTermSheets, TheDetailsShowAnEditAndCloseWithTheDeletedTerm) {
    showProjectKeyTermDetailSheet(app.context().keyTerms, faith, {});
    // Faith has no rendering yet, so the details place it among the untranslated terms.
    EXPECT_TRUE(app->waitFor(app.l10n().projectKeyTermsGroupUntranslated()));
    app->click(app.l10n().editAction());
    app->fill(app->find(u"projectKeyTermRenderingField"_s), u"Imani"_s);
    app->press(Qt::Key_Return);
    // The edit action is back once Return has saved the rendering, and the editor is opened a
    // second time for the deletion.
    app->click(app.l10n().editAction());
    EXPECT_EQ(liveKeyTerm(app.state(), faith.id)->translation.text, u"Imani"_s);

    app->click(app.l10n().deleteAction());
    ASSERT_TRUE(app->waitFor(app.l10n().projectKeyTermDeleteTitle()));
    // The confirmation's button bears the same words as the action that asked for it, so the first
    // click must have brought up the question before this one is made.
    app->click(app.l10n().deleteAction());
    // No sheet at all may remain: the details below the editor have lost their term too.
    EXPECT_TRUE(test::waitUntil([&] { return !app.context().ui.sheets.isShowing(); }));
    EXPECT_EQ(liveKeyTerm(app.state(), faith.id), nullptr);
}

TEST_F(KeyTermSheets, TheDetailsShowOnlyTheStartOfAHugeText) {
    // As a peer may send them: each of the word, the rendering, the remark and the name of a
    // source a megabyte long, with direction marks between the words.
    const QString mercy = u"\u200Fرَحْمَة \u200E"_s.repeated(100'000);
    ProjectKeyTerm huge = test::makeTerm(mercy, mercy);
    huge.remark.text = mercy;
    huge.sources = {FiaTermSource{.language = u"eng"_s, .name = mercy}};
    test::addTerms(app.state(), {huge});
    showProjectKeyTermDetailSheet(app.context().keyTerms, huge, {});
    ASSERT_TRUE(app->waitFor(app.l10n().projectKeyTermSourcesSection()));
    // A source is shown as its type, a separator and its name, so its label does not begin with
    // the word as the others do.
    const QString source = app.l10n().keyTermsType() + u" · "_s;
    QList<qsizetype> lengths;
    for (const Label* label : app->all<Label>()) {
        const QString text = label->text();
        if (text.startsWith(mercy.first(20).trimmed()) || text.startsWith(source)) {
            EXPECT_TRUE(text.endsWith(u'…'));
            // Without the ellipsis and the source's prefix, what is left must be one unbroken
            // piece of the original: the text is cut at the end and altered nowhere else.
            EXPECT_TRUE(
                mercy.contains(text.chopped(1).mid(text.startsWith(source) ? source.size() : 0)));
            lengths.append(text.size());
        }
    }
    // The limits are 2,000 characters and, for the remark, 10,000, with one more for the ellipsis.
    // The source's prefix counts towards its limit, or its label would be longer than 2,001.
    EXPECT_EQ(lengths, (QList<qsizetype>{2'001, 2'001, 10'001, 2'001}));
}

TEST_F(KeyTermSheets, TheRecordButtonStaysUnderThePointerWhileItRecords) {
    showProjectKeyTermSheet(app.context().keyTerms, {});
    ASSERT_TRUE(app->waitFor(app.l10n().recordVoiceNote()));
    // Held by reference through all three states. The widget must stay the same one while its name
    // changes from record to stop to delete, or the clicks and positions below would refer to a
    // button that is gone.
    QWidget& button = app->find(app.l10n().recordVoiceNote());
    const auto place = [&] {
        // The layout has to come to rest first, or a position from the middle of a change would be
        // compared.
        app->settle();
        return button.mapToGlobal(button.rect().center());
    };
    const QPoint before = place();

    app->click(button);
    ASSERT_TRUE(app->waitFor(app.l10n().projectKeyTermStopRecording()));
    // Two seconds of tone give the recording some content, and the place is compared while it
    // still runs.
    app.audio.microphone()->speak(test::tone(440, 2s));
    EXPECT_EQ(place(), before);
    app->click(button);
    ASSERT_TRUE(app->waitFor(app.l10n().projectKeyTermDeleteAudio()));
    EXPECT_EQ(place(), before);
}

// In a narrow window the editor's Save button is as wide as its label needs and no wider, so that
// the row leaves the room to the texts of other languages.
TEST_F(KeyTermSheets, TheEditorsSaveButtonIsNoWiderThanItsLabel) {
    app->resize(360, 640);
    showProjectKeyTermSheet(app.context().keyTerms, {});
    ASSERT_TRUE(app->waitFor(app.l10n().saveButton()));
    app->settle();
    const QWidget& save = app->find(app.l10n().saveButton());
    // A twin of the Save button with the same text, icon and height, asked for its natural width.
    // It shares the parent so that it takes on the same font and style, and being on the stack it
    // leaves that parent before the app is torn down.
    Button label({.text = app.l10n().saveButton(), .icon = Icon::Check, .height = 56});
    label.setParent(save.parentWidget());
    EXPECT_EQ(save.width(), label.sizeHint().width());
}

// An app whose interface is in Arabic, so a reason left in the engine's English would not match
// the localised texts.
class KeyTermSheetsInArabic : public testing::Test {
protected:
    test::TestApp app{{.language = u"ar"_s}};
};

// What the engine gives as the reason is English, but of the microphone the user hears in the
// language of the interface: whether it could not be opened, or stopped during a recording.
TEST_F(KeyTermSheetsInArabic, TellTheMicrophonesTroubleInTheUsersLanguage) {
    const AppLocalizations& l10n = app.l10n();
    showProjectKeyTermSheet(app.context().keyTerms, {});
    ASSERT_TRUE(app->waitFor(l10n.recordVoiceNote()));
    // The first case: the microphone cannot be opened at all.
    app.audio.refuseMicrophone(MicrophoneException::Reason::noDevice);
    app->click(l10n.recordVoiceNote());
    EXPECT_TRUE(app->waitFor(l10n.recordingFailed(l10n.recordingFailedNoMicrophone())));
    // Clears the first message, so that it cannot be taken for the one of the second case.
    app.context().ui.snackBars.clear();

    // Lets the microphone open again, since the second case needs a recording under way before it
    // fails.
    app.audio.refuseMicrophone(std::nullopt);
    ASSERT_TRUE(app->waitFor(l10n.recordVoiceNote()));
    app->click(l10n.recordVoiceNote());
    ASSERT_TRUE(app->waitFor(l10n.projectKeyTermStopRecording()));
    app.audio.microphone()->fail();
    EXPECT_TRUE(app->waitFor(l10n.recordingFailed(l10n.recordingFailedMicrophoneStopped())));
}

// The two words share one hint, and the two notes their buttons' names: a reader tells them
// apart by the title of the section that each stands in.
TEST_F(KeyTermSheets, AReaderTellsTheEditorsFieldsAndRecordButtonsApart) {
    showProjectKeyTermSheet(app.context().keyTerms, {});
    ASSERT_TRUE(app->waitFor(app.l10n().recordVoiceNote()));
    const AppLocalizations& l10n = app.l10n();
    QStringList fields;
    QStringList recorders;
    for (QWidget* widget : app->all<QWidget>()) {
        QAccessibleInterface* node = QAccessible::queryAccessibleInterface(widget);
        // The fields are told by their role, the record buttons by the name they share. What
        // differs between the buttons is the description, so that is what is collected.
        if (node->role() == QAccessible::EditableText) {
            fields.append(node->text(QAccessible::Name));
        } else if (node->text(QAccessible::Name) == l10n.recordVoiceNote()) {
            recorders.append(node->text(QAccessible::Description));
        }
    }
    const QString rendering = l10n.projectKeyTermTranslationSection();
    const QString remark = l10n.projectKeyTermRemarkSection();
    // The order counts as well: source word, rendering, remark. The source word has no record
    // button, hence two recorders for three fields.
    EXPECT_EQ(fields, (QStringList{l10n.projectKeyTermSourceSection(), rendering, remark}));
    EXPECT_EQ(recorders, (QStringList{rendering, remark}));
}

TEST_F(KeyTermSheets, AReaderReachesAndNamesEveryControlOfTheEditor) {
    ProjectKeyTerm sourced = test::makeTerm(u"Shepherd"_s, u"Mchungaji"_s);
    sourced.sources = {FiaTermSource{u"en"_s, u"Shepherd"_s}};
    // The same range as the passage in view given further down, so the editor opens on a term that
    // already applies to it. A verse number holds the book, then three digits each for chapter and
    // verse: 43010011 is John 10:11.
    sourced.passageRefs = {{43010011, 43010018}};
    sourced.translation.audioPath = test::writeAudioFile(
        app.profile.supportPath(u"project_key_terms/shepherd.m4a"_s), test::tone(440, 1s));
    sourced.translation.audioDurationMs = 1000;
    test::addTerms(app.state(), {sourced});
    // Opens the editor, gathers what is wrong with it and closes it again, so that the next call
    // starts from a clean screen. The faults come back as texts, and a failed comparison prints
    // them.
    const auto faultsOf = [&](const KeyTermEditorOptions& options) {
        showProjectKeyTermSheet(app.context().keyTerms, options);
        EXPECT_TRUE(app->waitFor(app.l10n().projectKeyTermSourceSection()));
        app->settle();
        // The last sheet is the one just opened.
        QWidget& sheet = *app->all<Sheet>().back();
        const test::AccessibleReading found = test::readAccessibly(sheet);
        // The controls that a screen reader can reach are handed on to the check with the Tab key,
        // so both ways through the sheet are held against the same set.
        const QStringList faults =
            found.faults + test::tabbingFaults(app.driver(), sheet, found.reachable);
        app->goBack();
        app->settle();
        return faults;
    };
    const KeyTermEditorOptions opened{.existing = *liveKeyTerm(app.state(), sourced.id),
                                      .passageInView = u"43010011-43010018"_s};
    EXPECT_EQ(faultsOf({.passageInView = u"43003016-43003018"_s}), QStringList()) << "new";
    EXPECT_EQ(faultsOf(opened), QStringList()) << "sourced, with audio";
    // Done last, because the two cases before it need a project that can be edited.
    test::makeActiveProjectReadOnly(app.state());
    EXPECT_EQ(faultsOf(opened), QStringList()) << "read only";
}

// A peer's record may claim any length for a note: it is shown as no longer than a recording can
// run, and kept as it came.
TEST_F(KeyTermSheets, TheEditorShowsNoNoteLongerThanARecordingCanRun) {
    ProjectKeyTerm claimed = test::makeTerm(u"Shepherd"_s, u"Mchungaji"_s);
    claimed.translation.audioPath = test::writeAudioFile(
        app.profile.supportPath(u"project_key_terms/shepherd.m4a"_s), test::tone(440, 1s));
    // The file runs for one second, while the record claims the largest number that the field can
    // hold.
    claimed.translation.audioDurationMs = std::numeric_limits<qint64>::max();
    test::addTerms(app.state(), {claimed});
    showProjectKeyTermSheet(app.context().keyTerms,
                            {.existing = *liveKeyTerm(app.state(), claimed.id)});
    // 60,000 minutes, which is 1,000 hours, is the most that the editor shows.
    EXPECT_TRUE(app->waitFor(u"60000:00"_s));
    EXPECT_EQ(liveKeyTerm(app.state(), claimed.id)->translation.audioDurationMs,
              std::numeric_limits<qint64>::max());
}

// A peer's record may bring texts of any length, which would hold the window for as long as
// they take to lay out: the editor shows them cut, as it reads them out, and keeps them whole.
// A field would store the cut text at the first key pressed in it, so a text longer than the field
// holds is not put in one, and the editor says why it cannot be edited.
TEST_F(KeyTermSheets, TheEditorShowsAPeersOverlongTextsCutAndKeepsThemWhole) {
    ProjectKeyTerm claimed = test::makeTerm(u"Shepherd"_s, QString(100'000, u'm'));
    claimed.remark.text = QString(1'000'000, u'r');
    test::addTerms(app.state(), {claimed});
    const auto open = [&] {
        showProjectKeyTermSheet(app.context().keyTerms,
                                {.existing = *liveKeyTerm(app.state(), claimed.id)});
        EXPECT_TRUE(app->waitFor(app.l10n().projectKeyTermRemarkSection()));
        app->settle();
    };
    // Looks in labels and fields alike, because a text may stand in either. Texts are told apart
    // by their first letter, "m" for the rendering and "r" for the remark, and the result is 0 if
    // none begins with it.
    const auto longestShown = [&](QChar letter) {
        qsizetype longest = 0;
        for (const Label* label : app->all<Label>()) {
            if (label->text().startsWith(letter)) {
                longest = std::max(longest, label->text().size());
            }
        }
        for (const TextField* field : app->all<TextField>()) {
            if (field->text().startsWith(letter)) {
                longest = std::max(longest, field->text().size());
            }
        }
        return longest;
    };

    open();
    // Cut with an ellipsis.
    EXPECT_EQ(longestShown(u'm'), shownWordLength + 1);
    EXPECT_EQ(longestShown(u'r'), shownRemarkLength + 1);
    // A field may exist while it is hidden, so it is enough that no visible one holds a text of
    // the cut length or more.
    for (const TextField* field : app->all<TextField>()) {
        EXPECT_TRUE(field->text().size() < shownWordLength || !field->isVisible());
    }
    // Leaves out notices that are there but hidden, as for a text that fits its field.
    const auto notices = [&] {
        return std::ranges::count_if(app->all<Label>(), [&](const Label* label) {
            return label->isVisibleTo(label->window()) &&
                   label->text() == app.l10n().projectKeyTermTextTooLong();
        });
    };
    // One for the rendering and one for the remark; the word "Shepherd" fits its field and needs
    // none.
    EXPECT_EQ(notices(), 2);
    // Saves without any edit: the stored texts must not be replaced by the cut ones on screen.
    app->click(app.l10n().saveButton());
    ASSERT_TRUE(test::waitUntil([&] { return !app.context().ui.sheets.isShowing(); }));
    const ProjectKeyTerm* kept = liveKeyTerm(app.state(), claimed.id);
    EXPECT_EQ(kept->translation.text.size(), 100'000);
    EXPECT_EQ(kept->remark.text.size(), 1'000'000);

    test::makeActiveProjectReadOnly(app.state());
    open();
    EXPECT_EQ(longestShown(u'm'), shownWordLength + 1);
    EXPECT_EQ(longestShown(u'r'), shownRemarkLength + 1);
    // Where nothing can be edited, there is nothing to explain.
    EXPECT_EQ(notices(), 0);
}

// The term's own word may come as long from a peer: it cannot be edited, and a change to the
// rendering saves it whole.
TEST_F(KeyTermSheets, TheEditorKeepsAPeersOverlongWordWhileTheRenderingIsEdited) {
    ProjectKeyTerm claimed = test::makeTerm(QString(100'000, u's'), u"Mchungaji"_s);
    // Gives the term a short id of its own, whatever the builder made for a word of 100,000
    // letters.
    claimed.id = u"shepherd"_s;
    test::addTerms(app.state(), {claimed});
    showProjectKeyTermSheet(app.context().keyTerms,
                            {.existing = *liveKeyTerm(app.state(), claimed.id)});
    ASSERT_TRUE(app->waitFor(app.l10n().projectKeyTermRemarkSection()));
    app->settle();
    // Looked up through Qt by object name, which finds hidden widgets too. The field exists but
    // must not show.
    auto* source = app.window().findChild<TextField*>(u"projectKeyTermSourceField"_s);
    ASSERT_NE(source, nullptr);
    EXPECT_FALSE(source->isVisible());
    EXPECT_TRUE(app->waitFor(app.l10n().projectKeyTermTextTooLong()));

    auto* rendering = app.window().findChild<TextField*>(u"projectKeyTermRenderingField"_s);
    ASSERT_NE(rendering, nullptr);
    app->fill(*rendering, u"Mlinzi"_s);
    app->click(app.l10n().saveButton());
    ASSERT_TRUE(test::waitUntil([&] { return !app.context().ui.sheets.isShowing(); }));
    const ProjectKeyTerm* kept = liveKeyTerm(app.state(), claimed.id);
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept->translation.text, u"Mlinzi"_s);
    // The word went through a save while its field was hidden, and must come out with all of its
    // 100,000 letters.
    EXPECT_EQ(kept->term.label, claimed.term.label);
}

TEST_F(KeyTermSheets, TheEditorNamesEveryRangeOfThePassage) {
    showProjectKeyTermSheet(app.context().keyTerms,
                            {.passageInView = u"43003016-43003018;41001001-41001003"_s});
    // The ranges keep the order in which they were given, John before Mark, and are not sorted by
    // book.
    EXPECT_TRUE(app->waitFor(u"John 3:16–18; Mark 1:1–3"_s));
}

TEST_F(KeyTermSheets, TheEditorsPassageSwitchCutsItsSubtitleAfterTwoLines) {
    showProjectKeyTermSheet(app.context().keyTerms,
                            {.passageInView =
                                 u"43003016-43003018;41001001-41001003;40005003-40005012;"
                                 "45008028-45008039;49002008-49002010;62004007-62004021;"
                                 "19023001-19023006;23040028-23040031;42015011-42015032;"
                                 "46013001-46013013;58011001-58011006;66021001-66021005"_s});
    ASSERT_TRUE(app->waitFor(u"Applies to this passage"_s));
    // The width is that of the laid-out label, and the heights below are worked out for the same
    // width, or they could not be compared.
    const Label& subtitle = app->find<SwitchRow>().subtitle();
    const int width = subtitle.width();
    // Measures the same text in the same style under another line limit, where 0 stands for no
    // limit.
    const auto heightIn = [&](int lines) {
        return Label({.text = subtitle.text(), .style = subtitle.textStyle(), .maxLines = lines})
            .heightForWidth(width);
    };
    // Makes sure that the text needs more than two lines at this width. If it did not, the next
    // check would hold for an uncut subtitle too.
    ASSERT_GT(heightIn(0), heightIn(2)) << subtitle.text();
    EXPECT_EQ(subtitle.heightForWidth(width), heightIn(2));
}

TEST_F(KeyTermSheets, ThePassageListTakesItsShareOfTheWindowAsTheWindowChanges) {
    QStringList references;
    for (int verse = 10; verse < 22; ++verse) {
        // Verses 10 to 21 have two digits, so the pattern gives full eight-digit numbers such as
        // 43003010, and arg fills both places with the same verse.
        references.append(u"430030%1-430030%1"_s.arg(verse));
    }
    app->resize(1100, 560);
    app.show(new TermOccurrenceGroup(
        app.context().ui, {.references = references, .resolver = LocalReferenceResolver({}, {})}));
    app->click(u"12 passages"_s);
    auto& list = app->find<ListView>();
    // A share of 28 percent: 156.8 rounds to 157 at a height of 560, and at 900 it is 252. The
    // same list is measured twice, so it has to follow the resize while open.
    EXPECT_EQ(list.height(), qRound(560 * 0.28));
    app->resize(1100, 900);
    EXPECT_EQ(list.height(), qRound(900 * 0.28));
}

TEST_F(KeyTermSheets, ThePassageListPreviewsAndOpensOnlyWhatIsHere) {
    QStringList references;
    for (int verse = 10; verse < 22; ++verse) {
        references.append(u"430030%1-430030%1"_s.arg(verse));
    }
    QStringList opened;
    app.show(new TermOccurrenceGroup(
        app.context().ui,
        {.references = references,
         .resolver = LocalReferenceResolver({}, {test::makeTake()}),
         .onOpen = [&](const LocalReferenceHit& hit) { opened.append(hit.indexReference); }}));
    app->click(u"12 passages"_s);
    // A preview and not the whole list, which has 13 rows: 12 passages and the heading of their
    // book.
    EXPECT_EQ(rows().size(), 9);
    // The resolver knows a single take, and no Bible holds the verses. John 3:10 is not covered by
    // that take, so this click opens nothing, and the next one, on John 3:16, does.
    app->click(u"John 3:10"_s);
    app->click(u"John 3:16"_s);
    EXPECT_EQ(opened, QStringList{u"43003016-43003016"_s});

    app->click(u"Show all"_s);
    EXPECT_EQ(rows().size(), 13);
    EXPECT_FALSE(app->shows(u"Show all"_s));
    // Folding the list and opening it again brings back the preview, not the full list.
    app->click(u"12 passages"_s);
    app->click(u"12 passages"_s);
    EXPECT_EQ(rows().size(), 9);
}

// A common term occurs in thousands of passages, and each row looks up its verses: all of them at
// once would hold the window.
TEST_F(KeyTermSheets, ThePassageListMakesThousandsOfRowsABatchAtATime) {
    constexpr int passageCount = 4000;
    QStringList references;
    for (int index = 0; index < passageCount; ++index) {
        // Each of 40 books, in chapters of 20 verses.
        const int verse =
            1'001'001 + (index % 40) * 1'000'000 + (index / 40 / 20) * 1'000 + (index / 40) % 20;
        // Books below 10 would give seven digits, so the number is padded: 1001001 becomes
        // 01001001.
        references.append(u"%1-%1"_s.arg(verse, 8, 10, QChar(u'0')));
    }
    const auto outline = occurrenceOutline(references);
    // One row for a passage and one for the heading of each of the 40 books.
    ASSERT_EQ(outline.size(), passageCount + 40);
    int lookedUp = 0;
    app.show(new TermOccurrenceGroup(
        app.context().ui,
        {.references = references,
         // Each held by a Bible, so that the keyboard may choose it.
         .resolver = LocalReferenceResolver([](const QString&) { return true; }, {}),
         .verseText = [&lookedUp](const QString&) -> std::optional<QString> {
             ++lookedUp;
             return u"In the beginning"_s;
         },
         .fillsHeight = true}));
    app->click(app.l10n().projectKeyTermPassageCount(passageCount));
    app->settle();
    // Forgets the lookups made for the preview, so that the counts below belong to the full list.
    lookedUp = 0;
    app->click(u"Show all"_s);
    // Fewer than 1,000 of the 4,000 verses may have been looked up when the click returns.
    EXPECT_LT(lookedUp, passageCount / 4);
    // End, pressed while the rows are still being made, leads to the last of them all.
    auto& list = app->find<ListView>();
    const auto& model = *list.model();
    list.setFocus(Qt::TabFocusReason);
    // Makes sure that rows are still missing when End is pressed; with a full list the key would
    // prove nothing.
    ASSERT_LT(model.rowCount(), outline.size());
    app->press(Qt::Key_End);
    EXPECT_TRUE(test::waitUntil([&] { return model.rowCount() == outline.size(); }));
    // As many lookups as passages: headings need none, and no verse was looked up a second time on
    // the way to the end.
    EXPECT_EQ(lookedUp, passageCount);
    const QModelIndex last = model.index(model.rowCount() - 1, 0);
    EXPECT_EQ(last.data().toString(), formatIndexReference(outline.last().reference, u"en"_s));
    // Being current is not enough: the last row must also be scrolled into view, which may come a
    // turn later than the row itself.
    EXPECT_TRUE(test::waitUntil([&] {
        return list.currentIndex() == last && list.viewport()->rect().contains(list.rowRect(last));
    }));
}

TEST_F(KeyTermSheets, AReaderHearsWhatThePassageListHolds) {
    auto& group = app.show(new TermOccurrenceGroup(
        app.context().ui, {.references = {u"43003016-43003016"_s, u"43003017-43003017"_s},
                           .resolver = LocalReferenceResolver({}, {}),
                           .verseText = [](const QString& reference) -> std::optional<QString> {
                               if (reference.startsWith(u"43003016"_s)) {
                                   return u" For God so loved the world "_s;
                               }
                               return std::nullopt;
                           }}));
    QAccessibleInterface* list = nullptr;
    // Also sets the list that the loop below reads, so it has to be called before it. The
    // interface is queried anew on every call.
    const auto listName = [&] {
        app->settle();
        list = QAccessible::queryAccessibleInterface(&app->find(u"term-occurrence-list"_s));
        return list->text(QAccessible::Name);
    };
    app->click(u"2 passages"_s);
    EXPECT_EQ(listName(), u"2 passages"_s);
    // Under the book's heading, each passage with the verse text that shows under it.
    QStringList heard;
    // Child 0 is the heading of the book, so the passages begin at 1.
    for (int row = 1; row < list->childCount(); ++row) {
        heard.append(list->child(row)->text(QAccessible::Name) + u" | "_s +
                     list->child(row)->text(QAccessible::Description));
    }
    // The spaces around the verse text are trimmed, and a passage without a text has an empty
    // description.
    EXPECT_EQ(heard, (QStringList{u"John 3:16 | For God so loved the world"_s, u"John 3:17 | "_s}));
    // New references reach the list while it is open, and its name turns to the singular.
    group.setReferences({u"43003016-43003016"_s});
    EXPECT_EQ(listName(), u"1 passage"_s);
}

} // namespace
} // namespace orvel
