/*
 * Tests the key term glossary from its list rows up to sharing, importing and seeding terms. The
 * row tests call glossaryRows directly on terms built in memory, while the screen tests open pages
 * in a TestApp, click or type, and then read the texts shown or the terms stored. Work on other
 * threads is caught up with by waitFor, waitUntil or await, so a check that something is absent
 * comes after a step that lets that work finish. Save and open dialogs are answered from scripted
 * lists, which a test fills before the click that uses them. Disk failures are switched on and off
 * through the test profile.
 */
#include "app/app_navigator.h"
#include "l10n/display_text.h"
#include "models/key_terms/key_term_query.h"
#include "providers/key_terms/key_term_store.h"
#include "providers/projects/collection_store.h"
#include "providers/projects/project_store.h"
#include "screens/key_terms/glossary_rows.h"
#include "screens/key_terms/glossary_transfer_dialogs.h"
#include "screens/key_terms/project_key_terms_header_button.h"
#include "services/content/install/content_bundle_service.h"
#include "services/key_terms/active_glossary.h"
#include "services/key_terms/glossary_archive.h"
#include "services/key_terms/key_term_seeding.h"
#include "services/readers/guides/fia_content_service.h"
#include "support/app/test_app.h"
#include "support/busy_pool.h"
#include "support/content/fixture_content.h"
#include "support/key_terms/term_builders.h"
#include "support/platform/folder_snapshot.h"
#include "support/platform/scripted_disk.h"
#include "support/platform/temp_profile.h"
#include "support/ui/accessible_controls.h"
#include "support/waiting.h"
#include "support/window_beat.h"
#include "utils/files.h"
#include "utils/uuid.h"
#include "utils/zip/zip_writer.h"
#include "views/context/navigator.h"
#include "views/key_terms/key_terms_context.h"
#include "views/key_terms/shown_text.h"
#include "views/kit/controls/floating_action_button.h"
#include "views/kit/controls/text_field.h"
#include "views/kit/layout/flex_layout.h"
#include "views/kit/lists/list_view.h"

#include <QAccessible>
#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QTest>

#include <stdexcept>

namespace orvel {
namespace {

// Row 0 is a heading whenever a group has a match, so a filter without a match gives an empty list
// rather than two bare headings. The untranslated group comes before the translated one.
TEST(GlossaryRows, HeadOnlyTheGroupsThatHaveAMatch) {
    ProjectKeyTerm faith = test::makeTerm(u"Faith"_s);
    faith.remark.text = u"Ask the elders"_s;
    const QList terms{faith, test::makeTerm(u"Grace"_s, u"Neema"_s),
                      test::makeTerm(u"Word"_s, u"Λόγος Éternel"_s)};
    // The title is the translation where there is one, and the source word otherwise. " GRA"
    // therefore lists "Neema": the space is dropped, case is ignored, and the match is in the
    // source word Grace. "elders" finds Faith through its remark, and the Greek and accented
    // filters show that case is ignored beyond ASCII.
    const std::pair<QString, QStringList> cases[] = {
        {{},
         {u"Not yet translated"_s, u"Faith"_s, u"Translated"_s, u"Neema"_s, u"Λόγος Éternel"_s}},
        {u" GRA"_s, {u"Translated"_s, u"Neema"_s}},
        {u"elders"_s, {u"Not yet translated"_s, u"Faith"_s}},
        {u"ΛΌΓ"_s, {u"Translated"_s, u"Λόγος Éternel"_s}},
        {u"éTER"_s, {u"Translated"_s, u"Λόγος Éternel"_s}},
        {u"zzz"_s, {}}};
    for (const auto& [filter, titles] : cases) {
        QStringList shown;
        for (const TermListRow& row :
             glossaryRows(terms, glossarySearchFields(terms), filter, {})) {
            // Headings and terms are collected alike, so the comparison also fixes where each
            // heading stands.
            shown.append(row.title);
        }
        EXPECT_EQ(shown, titles) << filter.toStdString();
    }
}

// Terms come from other installs too: an override in a word, closed or not, turns no row around.
TEST(GlossaryRows, ShowWordsFromElsewhereWithoutTheirOverrides) {
    // The first word opens a right-to-left override (U+202E) and leaves it open; the second closes
    // its own with U+202C. Both come out as the bare letters, in the order in which they are
    // stored.
    const ProjectKeyTerm peer = test::makeTerm(u"\u202Eecarg"_s, u"\u202Eameen\u202C"_s);
    const QList<TermListRow> rows = glossaryRows({peer}, glossarySearchFields({peer}), {}, {});
    // One heading and one term. The assertion stops the test here, as the lines below index row 1.
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[1].title, u"ameen"_s);
    EXPECT_EQ(rows[1].subtitle, u"ecarg"_s);
}

// A peer's word and rendering may run to megabytes: wrapped whole, a few of them held the list for
// seconds as it opened.
TEST(GlossaryRows, ShowOnlyTheStartOfWordsTooLongToRead) {
    // Five characters repeated 200,000 times make a word and a rendering of 1,000,000 characters
    // each.
    const ProjectKeyTerm peer =
        test::makeTerm(u"Word "_s.repeated(200'000), u"Neno "_s.repeated(200'000));
    const QList<TermListRow> rows = glossaryRows({peer}, glossarySearchFields({peer}), {}, {});
    ASSERT_EQ(rows.size(), 2);
    for (const QString& shown : {rows[1].title, rows[1].subtitle}) {
        // The cut keeps at most shownWordLength characters, and the ellipsis U+2026 comes on top,
        // hence the one extra.
        EXPECT_LE(shown.size(), shownWordLength + 1) << "with its ellipsis";
        EXPECT_TRUE(shown.endsWith(QChar(0x2026))) << shown.right(10).toStdString();
    }
    EXPECT_TRUE(rows[1].title.startsWith(u"Neno Neno"_s));
    EXPECT_TRUE(rows[1].subtitle.startsWith(u"Word Word"_s));
}

/// It is drawn as a crossed-out microphone, and screen readers need a word for it.
TEST(GlossaryRows, NameATermKnownOnlyByItsRecording) {
    // The term has neither a written source word nor a written translation, so the path of a
    // recording is all that tells it from an empty one. No file is made at that path: its presence
    // in the record is enough for the row.
    ProjectKeyTerm spoken = test::makeTerm({});
    spoken.id = u"spoken"_s;
    spoken.translation.audioPath = u"/support/project_key_terms/a.m4a"_s;
    const QList<TermListRow> rows = glossaryRows({spoken}, glossarySearchFields({spoken}), {}, {});
    ASSERT_EQ(rows.size(), 2);
    // The title stays empty for the drawing to stand in, while name() falls back to the status
    // word. That status shows too that a spoken translation counts as translated.
    EXPECT_TRUE(rows[1].title.isEmpty());
    EXPECT_EQ(rows[1].name(), u"Translated"_s);
}

// Runs once from left to right and once in Arabic, from right to left, as the add button and the
// rows may lie differently in each. The helper walks down the list by keyboard and returns the
// rows that ended up under the button, so an empty list is the pass.
TEST(KeyTermsScreen, TheKeyboardNeverStopsOnATermUnderTheAddButton) {
    for (const QString& language : {u"en"_s, u"ar"_s}) {
        SCOPED_TRACE(language.toStdString());
        test::TestApp app({.language = language});
        // The window is small so that sixteen terms do not fit, and rows have to scroll past the
        // button.
        app->resize(360, 560);
        QList<ProjectKeyTerm> terms;
        for (int term = 1; term <= 16; ++term) {
            terms.append(test::makeTerm(u"Word %1"_s.arg(term), u"Neno %1"_s.arg(term)));
        }
        test::addTerms(app.state(), terms);
        app.context().navigator.showProjectKeyTerms();
        // The last term must be listed before the walk begins, or the walk would end on a shorter
        // list.
        ASSERT_TRUE(app->waitFor(u"Neno 16"_s));
        EXPECT_EQ(test::rowsUnderAsTheKeyboardGoesDown(app.driver(), app->find<TermListView>(),
                                                       app->find<FloatingActionButton>().button()),
                  QList<int>());
    }
}

/// What the row shows under its title, a screen reader hears too.
TEST(KeyTermsScreen, AReaderHearsTheSourceWordAndPassagesUnderATerm) {
    test::TestApp app;
    ProjectKeyTerm grace = test::makeTerm(u"Grace"_s, u"Neema"_s);
    // Two ranges, the second of two verses. The description counts passages and not verses, so the
    // expected count is 2.
    grace.handPassageRefs = {{43003016, 43003016}, {45005001, 45005002}};
    test::addTerms(app.state(), {grace});
    app.context().navigator.showProjectKeyTerms();
    ASSERT_TRUE(app->waitFor(u"Neema"_s));
    auto& list = app->find<TermListView>();
    // Child 0 is the group's heading, so the term is child 1.
    QAccessibleInterface* row = QAccessible::queryAccessibleInterface(&list)->child(1);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->text(QAccessible::Name), u"Neema");
    // The source word is wrapped by isolated(), so that its direction does not disturb the comma
    // and the count that follow it. An expectation built from the plain word would not match.
    EXPECT_EQ(row->text(QAccessible::Description),
              isolated(u"Grace"_s) + u", "_s + app.l10n().projectKeyTermPassageCount(2));
}

/// A large glossary is sorted and listed on a worker, and shown in one step: an edit made while
/// the listing of the one before it is on its way is shown, and stays shown; a listing that a
/// newer one has overtaken is never shown.
TEST(KeyTermsScreen, AnEditMadeWhileALargeGlossaryIsListedIsNotLost) {
    test::TestApp app;
    // Large enough for the listing to go to a worker. The one-term glossary further down takes the
    // other path and is shown at once.
    constexpr int termCount = 2'500;
    QList<ProjectKeyTerm> terms;
    for (int term = 0; term < termCount; ++term) {
        terms.append(test::makeTerm(u"Word %1"_s.arg(term)));
    }
    test::addTerms(app.state(), terms);
    app.context().navigator.showProjectKeyTerms();
    // The same view is read to the end of the test, so a new listing has to change this list's
    // rows and not put another list in its place.
    const auto& list = app->find<TermListView>();
    const auto titles = [&list] {
        QStringList shown;
        for (int row = 0; row < list.model()->rowCount(); ++row) {
            shown.append(list.model()->index(row, 0).data().toString());
        }
        return shown;
    };
    // None of the 2,500 terms is translated, so there is one heading and 2,501 rows.
    ASSERT_TRUE(test::waitUntil([&] { return list.model()->rowCount() == termCount + 1; }));

    // Once the prompt workers have each taken a job given after the listings, those have ended;
    // then what they answered is shown, and what that handed on.
    const auto finishListings = [] {
        // The temporary lives until the end of the condition, so the workers are let go again
        // before the posted events are delivered.
        if (!test::BusyPromptWork().isFilled()) {
            return false;
        }
        test::deliverPostedEvents();
        test::deliverPostedEvents();
        return true;
    };
    // A save names its project, so the id is taken once and used for both edits of this glossary.
    const QString projectId = app.state().projects().activeProjectId();
    // A copy is taken, as saving changes the store that the pointer leads into. The term "Word 7"
    // is looked up by its lower-case form.
    ProjectKeyTerm edited = *liveKeyTerm(app.state(), u"word 7"_s);
    {
        // While this object lives the workers are occupied, so a listing asked for in this block
        // cannot be answered until the block ends.
        const test::BusyPromptWork held;
        ASSERT_TRUE(held.isFilled());
        edited.translation.text = u"Neema"_s;
        app.state().keyTerms().saveProjectKeyTerms({edited}, projectId);
        // Lets the screen hear of the change and ask for its listing. Without this the checks
        // below could pass merely because the screen knew nothing of the edit yet.
        test::deliverPostedEvents();
        // Its listing is on the way: the glossary shows as it was, whole.
        EXPECT_EQ(titles().size(), termCount + 1);
        EXPECT_FALSE(titles().contains(u"Neema"_s));
        EXPECT_TRUE(app->shows(app.l10n().projectKeyTermsProgress(0, termCount)));
    }
    // The second edit is saved without waiting for the listing of the first. Whichever of the two
    // listings ends last, the list has to settle on "Rehema".
    edited.translation.text = u"Rehema"_s;
    app.state().keyTerms().saveProjectKeyTerms({edited}, projectId);
    ASSERT_TRUE(test::waitUntil([&] { return titles().contains(u"Rehema"_s); }));
    // Seeing the new text once is not enough: an overtaken listing could still replace it. So the
    // workers are emptied first, and the same things are checked again.
    ASSERT_TRUE(finishListings());
    EXPECT_TRUE(titles().contains(u"Rehema"_s));
    EXPECT_FALSE(titles().contains(u"Neema"_s));
    // The edited term moved into a group of its own: 2,500 terms and two headings make 2,502 rows.
    EXPECT_EQ(titles().size(), termCount + 2) << "two headings";
    EXPECT_TRUE(app->shows(app.l10n().projectKeyTermsProgress(1, termCount)));

    // The older listing arrives after the newer one, which a small glossary shows at once.
    {
        const test::BusyPromptWork held;
        ASSERT_TRUE(held.isFilled());
        edited.translation.text = u"Upendo"_s;
        app.state().keyTerms().saveProjectKeyTerms({edited}, projectId);
        test::deliverPostedEvents();
        Project project = *app.state().projects().activeProject();
        // Replaces the whole glossary by one term while the listing with "Upendo" is still held
        // back.
        project.keyTerms = KeyTermMap({{u"grace"_s, test::makeTerm(u"Grace"_s)}});
        app.state().projects().updateProject(project);
        // This wait ends inside the block, with the workers still occupied, which shows that the
        // small glossary did not need them.
        ASSERT_TRUE(test::waitUntil([&] { return titles().contains(u"Grace"_s); }));
    }
    // Now the held listing of 2,500 terms is answered. It is older than what the list shows and
    // has to be dropped, or the rows would jump back to a glossary that the project no longer has.
    ASSERT_TRUE(finishListings());
    EXPECT_TRUE(titles().contains(u"Grace"_s));
    EXPECT_FALSE(titles().contains(u"Upendo"_s));
    EXPECT_EQ(titles().size(), 2) << "a heading and the term";
    EXPECT_TRUE(app->shows(app.l10n().projectKeyTermsProgress(0, 1)));
}

// The filter compares texts folded once after each change: a term that changes while it is typed
// is found by its new words, and by them alone.
TEST(KeyTermsScreen, TheFilterFollowsTermsThatChangeWhileItIsTyped) {
    // "NE" finds Neema at first. After the change it has to find Neno and not Huruma, and "RUM"
    // then has to find Huruma and not Neno, so neither old words nor old matches may linger.
    test::TestApp app;
    ProjectKeyTerm grace = test::makeTerm(u"Grace"_s, u"Neema"_s);
    test::addTerms(app.state(), {grace});
    app.context().navigator.showProjectKeyTerms();
    ASSERT_TRUE(app->waitFor(u"Neema"_s));
    auto* field = dynamic_cast<TextField&>(app->find(u"projectKeyTermsFilter"_s)).lineEdit();
    QTest::keyClicks(field, u"NE"_s);
    app->settle();

    grace.translation.text = u"Huruma"_s;
    // The field still holds "NE" here. Nothing is typed again, so it is the change of terms alone
    // that must run the filter anew.
    test::addTerms(app.state(), {grace, test::makeTerm(u"Word"_s, u"Neno"_s)});
    EXPECT_TRUE(app->waitFor(u"Neno"_s));
    EXPECT_FALSE(app->shows(u"Huruma"_s));
    // With the old text selected, the next keys replace it instead of adding to it.
    field->selectAll();
    QTest::keyClicks(field, u"RUM"_s);
    EXPECT_TRUE(app->waitFor(u"Huruma"_s));
    EXPECT_FALSE(app->shows(u"Neno"_s));
}

// A peer's glossary may hold megabytes of words and remarks, which the filter would fold and
// compare at each key.
TEST(KeyTermsScreen, TheFilterLooksThroughMegabytesOfTermsWhileTheWindowGoesOn) {
    // Each of the ten long terms has a word, a rendering and a remark of 700,000 characters, so
    // one pass of the filter goes through about 21 million characters.
    test::TestApp app;
    QList<ProjectKeyTerm> terms;
    for (int term = 0; term < 10; ++term) {
        ProjectKeyTerm huge = test::makeTerm(u"Word %1 "_s.arg(term).repeated(100'000),
                                             u"Neno %1 "_s.arg(term).repeated(100'000));
        huge.remark.text = u"Remark "_s.repeated(100'000);
        terms.append(huge);
    }
    // "EEM" occurs in Neema and in none of the repeated texts, so the long terms must go and this
    // one must stay.
    terms.append(test::makeTerm(u"Grace"_s, u"Neema"_s));
    test::addTerms(app.state(), terms);
    app.context().navigator.showProjectKeyTerms();
    ASSERT_TRUE(app->waitFor(u"Neema"_s));
    auto* field = dynamic_cast<TextField&>(app->find(u"projectKeyTermsFilter"_s)).lineEdit();

    // Started just before the first key, so that the pauses it measures belong to the filtering
    // and not to opening the page.
    test::WindowBeat beat;
    QTest::keyClicks(field, u"EEM"_s);
    const auto showsAPeersTerm = [&] {
        return std::ranges::any_of(app->visibleTexts(),
                                   [](const QString& text) { return text.startsWith(u"Neno"_s); });
    };
    // Straight after the keys the long terms are still listed: the key presses returned before the
    // filtering was done.
    EXPECT_TRUE(showsAPeersTerm());
    EXPECT_TRUE(test::waitUntil([&] { return !showsAPeersTerm(); }));
    // Removing the long rows costs time as well, so the events left are handled before the
    // measuring stops.
    test::drainEvents();
    beat.stop();
    EXPECT_TRUE(app->shows(u"Neema"_s));
    // The limit is a share of the whole time, so it holds on slow and fast machines alike. In a
    // run of 400 ms the window may stand still for less than 100 ms at a stretch.
    EXPECT_LT(beat.longestPause(), beat.elapsed() / 4) << "of " << beat.elapsed() << " ms";
}

// The project turns read-only while the page is open, so the page has to take its add button away
// by itself and not just leave it out when it opens.
TEST(KeyTermsScreen, ASharedProjectCanBeReadButNotChanged) {
    test::TestApp app;
    test::addTerms(app.state(), {test::makeTerm(u"Grace"_s, u"Neema"_s)});
    app.context().navigator.showProjectKeyTerms();
    ASSERT_TRUE(app->waitFor(app.l10n().projectKeyTermAdd()));

    test::makeActiveProjectReadOnly(app.state());
    EXPECT_TRUE(app->waitFor(app.l10n().projectKeyTermsReadOnly()));
    EXPECT_FALSE(app->shows(app.l10n().projectKeyTermAdd()));
    // Opens the term's own page, which still shows its source word but offers no field, no
    // recording and no save button.
    app->click(u"Neema"_s);
    ASSERT_TRUE(app->waitFor(u"Grace"_s));
    EXPECT_TRUE(app->all<TextField>().isEmpty());
    EXPECT_FALSE(app->shows(app.l10n().recordVoiceNote()));
    EXPECT_FALSE(app->shows(app.l10n().saveButton()));
    app->click(app.l10n().doneButton());
    // Back on the list, the progress line shows that looking at the term changed nothing.
    EXPECT_TRUE(app->waitFor(u"Translated 1 of 1"_s));
}

TEST(KeyTermsScreen, AnEmptyGlossaryLeadsItsEditorsToTheResources) {
    test::TestApp app;
    app.context().navigator.showProjectKeyTerms();
    ASSERT_TRUE(app->waitFor(app.l10n().projectKeyTermsEmpty()));
    // With no terms there is nothing to filter, so the filter field is missing too.
    EXPECT_TRUE(app->all<TextField>().isEmpty());
    app->click(app.l10n().projectKeyTermSeedTitle());
    // Nothing is installed in this app, so the page for adding terms from resources says just
    // that.
    EXPECT_TRUE(app->waitFor(app.l10n().projectKeyTermSeedNoResources()));
    app->goBack();

    // Someone who may not edit has no use for the way to the resources, so it goes as soon as the
    // project becomes read-only.
    test::makeActiveProjectReadOnly(app.state());
    EXPECT_TRUE(app->waitFor(app.l10n().projectKeyTermsReadOnly()));
    EXPECT_FALSE(app->shows(app.l10n().projectKeyTermSeedTitle()));
}

// Inside a collection there is no single project whose terms could be shown. The header button
// goes, and asking the navigator directly opens nothing either.
TEST(KeyTermsScreen, ACollectionHasNone) {
    test::TestApp app;
    auto* button = new ProjectKeyTermsHeaderButton(app.context());
    app.show(boxed(column({button})));
    app->click(*button);
    EXPECT_TRUE(app->waitFor(app.l10n().projectKeyTermsEmpty()));
    app->goBack();

    app.state().collections().createCollection({.id = u"all"_s, .projectIds = {u"project-1"_s}});
    app.navigator().enterCollectionView(u"all"_s);
    EXPECT_TRUE(app->waitForGone(u"projectKeyTermsHeader"_s));
    app.context().navigator.showProjectKeyTerms();
    // A page that opened late would be missed by a check made at once, so everything pending is
    // handled first.
    app->settle();
    EXPECT_FALSE(app->shows(app.l10n().projectKeyTermsEmpty()));
}

} // namespace
} // namespace orvel

namespace orvel {
namespace {

class GlossaryFiles : public testing::Test {
protected:
    /// Saves the archive that "Share terms" makes where the save dialog says, and sees that the
    /// temporary folder keeps no copy of it.
    QString shareTerms() {
        // The path lies outside the app's own folders, as the target of a user's save would.
        const QString archive = sender.profile.outsidePath(u"shared.orvel"_s);
        sender.fileDialogs.saveTargets = {archive};
        sender.context().navigator.showProjectKeyTerms();
        sender->click(sender->find(u"glossaryKebab"_s));
        sender->click(sender.l10n().glossaryShareTerms());
        sender->click(sender.l10n().exportDestinationSaveButton());
        // The archive is written after the click has returned, hence the wait. EXPECT is used
        // because an ASSERT cannot stand in a function that returns a value; callers check for the
        // empty path instead.
        EXPECT_TRUE(test::waitUntil([&] { return QFile::exists(archive); }));
        const auto staged = [this] {
            return test::filesBelow(sender.profile.folders().orvelTempDirectory(), u"*.orvel"_s);
        };
        // The staged copy is removed some time after the saved file appears, so this waits for it
        // too. On failure the names of the files left over are printed.
        EXPECT_TRUE(test::waitUntil([&] { return staged().isEmpty(); }))
            << staged().join(u' ').toStdString();
        return QFile::exists(archive) ? archive : QString();
    }

    // Two apps, each with its own profile and state, play the two teams. The archive is all that
    // passes between them.
    test::TestApp sender;
    test::TestApp receiver;
};

TEST_F(GlossaryFiles, TermsSharedByOneTeamArriveWithTheirRecordingAtAnother) {
    ProjectKeyTerm grace = test::makeTerm(u"Grace"_s, u"Neema"_s);
    // This recording lies in the app's support folder, below the installed content, and is packed
    // into the archive.
    grace.term.audioRef = test::makeFile(
        sender.profile.supportPath(u"content_bundles/ofxguide/eng/-1/audio/grace.mp3"_s),
        "grace sound");
    grace.handPassageRefs = {{43003016, 43003018}};
    ProjectKeyTerm secret = test::makeTerm(u"Secret"_s);
    // This one lies outside the app's folders. The term is shared, but its recording stays behind.
    secret.term.audioRef = test::makeFile(sender.profile.outsidePath(u"private.m4a"_s), "private");
    test::addTerms(sender.state(), {grace, secret});

    const QString archive = shareTerms();
    ASSERT_FALSE(archive.isEmpty());
    ASSERT_EQ(sender.fileDialogs.suggestedNames.size(), 1);
    EXPECT_TRUE(sender.fileDialogs.suggestedNames[0].endsWith(u"-eng-0.orvel"_s));
    const auto contents = decodeGlossaryArchiveFile(archive);
    ASSERT_TRUE(contents);
    ASSERT_EQ(contents->terms.size(), 2);
    for (const ExportedGlossaryTerm& exported : contents->terms) {
        // Compares two conditions, so it fails both when Grace lacks its recording and when Secret
        // carries one.
        EXPECT_EQ(exported.packedAudioName.isEmpty(), exported.term.label == u"Secret")
            << qPrintable(exported.term.label);
    }

    // Each inner list is the answer to one open dialog, so this scripts a single pick of a single
    // file.
    receiver.fileDialogs.filesToPick = {{archive}};
    receiver.context().navigator.showProjectKeyTerms();
    receiver->click(receiver->find(u"glossaryKebab"_s));
    receiver->click(receiver.l10n().glossaryAddFromFile());
    // Two terms were new and none was there already.
    ASSERT_TRUE(receiver->waitFor(receiver.l10n().glossaryImportReport(2, 0)));
    const auto arrived =
        findProjectKeyTermByLabel(sortedActiveKeyTerms(receiver.state()), u"grace"_s);
    ASSERT_TRUE(arrived);
    // The recording has a path of its own at the receiver, so the bytes are compared and not the
    // paths.
    EXPECT_EQ(readFile(arrived->term.audioRef), QByteArray("grace sound"));
    EXPECT_EQ(arrived->handPassageRefs, grace.handPassageRefs);
    // Grace was translated as "Neema" by the sender. The word, its recording and its passages
    // travel; the rendering does not, and the other team starts with its own.
    EXPECT_FALSE(arrived->isTranslated());

    // The same archive again: both terms are found to be there, so nothing is added twice.
    receiver.fileDialogs.filesToPick = {{archive}};
    receiver->click(receiver->find(u"glossaryKebab"_s));
    receiver->click(receiver.l10n().glossaryAddFromFile());
    EXPECT_TRUE(receiver->waitFor(receiver.l10n().projectKeyTermSeedNothingNew()));
}

// A word known only by a recording that cannot be read gives the other team nothing to hear.
TEST_F(GlossaryFiles, AGlossaryWithNothingToSendSaysSoAndWritesNoFile) {
    // The term is built with a label and then loses it, which leaves the recording as its one
    // content. No file is ever written at the path given.
    ProjectKeyTerm unheard = test::makeTerm(u"unheard"_s);
    unheard.term.label.clear();
    unheard.term.audioRef = sender.profile.outsidePath(u"gone.m4a"_s);
    test::addTerms(sender.state(), {unheard});
    // A target is ready although no dialog should open. If one did, its suggested name would be
    // recorded, and the check below would see it.
    sender.fileDialogs.saveTargets = {sender.profile.outsidePath(u"shared.orvel"_s)};
    sender.context().navigator.showProjectKeyTerms();
    sender->click(sender->find(u"glossaryKebab"_s));
    sender->click(sender.l10n().glossaryShareTerms());
    EXPECT_TRUE(sender->waitFor(sender.l10n().glossaryExportEmpty()));
    EXPECT_TRUE(sender.fileDialogs.suggestedNames.isEmpty());
    EXPECT_TRUE(
        test::filesBelow(sender.profile.folders().orvelTempDirectory(), u"*.orvel"_s).isEmpty());
    // The menu button is disabled while an archive is made, and it has to come back when there is
    // none to make.
    EXPECT_TRUE(sender->find(u"glossaryKebab"_s).isEnabled());
}

// The menu button is unavailable while the archive is made, and keeps the keyboard meanwhile.
TEST(ProjectKeyTermsScreen, TermsSharedByKeyboardLeaveTheKeyboardOnTheMenuButton) {
    test::TestApp sender;
    test::addTerms(sender.state(), {test::makeTerm(u"Grace"_s, u"Neema"_s)});
    const QString archive = sender.profile.outsidePath(u"shared.orvel"_s);
    sender.fileDialogs.saveTargets = {archive};
    sender.context().navigator.showProjectKeyTerms();
    QWidget& menu = sender->find(u"glossaryKebab"_s);
    // Opens the menu and picks the entry with keys alone, so that focus is on the menu button when
    // the export begins.
    ASSERT_TRUE(sender->chooseByKeyboard(menu, sender.l10n().glossaryShareTerms()));
    ASSERT_TRUE(sender->waitFor(sender.l10n().exportDestinationSaveButton()));
    sender->settle();
    // Focus is put on the save button as the Tab key would do it, so that Return presses that
    // button.
    sender->find(sender.l10n().exportDestinationSaveButton()).setFocus(Qt::TabFocusReason);
    sender->press(Qt::Key_Return);
    // The file may exist before the button is enabled again. Both are waited for, since where the
    // focus ends up is settled after that.
    ASSERT_TRUE(test::waitUntil([&] { return QFile::exists(archive) && menu.isEnabled(); }));
    sender->settle();
    const QWidget* focused = QApplication::focusWidget();
    // focusWidget() is null when nothing has the focus, so the message handles that case before it
    // asks for a class name.
    EXPECT_EQ(focused, &menu) << (focused ? focused->metaObject()->className() : "nothing");
}

// The three cases fail at different points. "notes.ORVEL" has an accepted ending, whatever its
// case, but its content is no archive; "a.png" is turned away with the message about the ending;
// an empty pick gives no file to read.
TEST_F(GlossaryFiles, AFileThatIsNoTermListChangesNothing) {
    const QString notes = test::makeFile(receiver.profile.outsidePath(u"notes.ORVEL"_s), "text");
    const QString picture = test::makeFile(receiver.profile.outsidePath(u"a.png"_s), "png");
    receiver.context().navigator.showProjectKeyTerms();
    const std::pair<QStringList, QString> cases[] = {
        {{notes}, receiver.l10n().glossaryNotATermList()},
        {{picture}, withFileEndingsIsolated(receiver.l10n().notAOrvelFile())},
        {{}, receiver.l10n().importFileNotOnDevice()}};
    for (const auto& [picked, message] : cases) {
        receiver.fileDialogs.filesToPick = {picked};
        receiver->click(receiver->find(u"glossaryKebab"_s));
        receiver->click(receiver.l10n().glossaryAddFromFile());
        EXPECT_TRUE(receiver->waitFor(message)) << qPrintable(message);
    }
    // Checked after all three attempts, so none of them may have left a term behind.
    EXPECT_TRUE(sortedActiveKeyTerms(receiver.state()).isEmpty());
}

} // namespace
} // namespace orvel

namespace orvel {
namespace {

// A guide for book 42 that names the key term "Messenger" and gives it one passage, 42007024 to
// 42007028. The test expects this range to reach the term of that name that the project already
// has.
QByteArray lukeGuide() {
    return R"({"language": "eng", "book_number": 42, "pericopes": [{"id": "eng:luk-7",
        "language": "eng", "index_reference": "42007024-42007028", "key_terms": ["Messenger"],
        "text_steps": [{"title": "Listen"}]}]})";
}

TEST(SeededTerms, ArriveWithTheGuidesPassagesAndRefreshWhenAnotherBookIsInstalled) {
    test::TestApp app;
    const KeyTermsContext& keyTerms = app.context().keyTerms;
    const auto bundles = keyTerms.makeBundles();
    ASSERT_TRUE(
        test::await(bundles->importContentBundle(test::fixtureBundle(u"ofxguide-eng-41"_s))));
    FiaContentService& guides = keyTerms.content.guides;
    // Reads the installed guides in again, so that books() and the lookup below see the one just
    // imported.
    test::await(guides.refresh(u"eng"_s));

    const auto candidates = seedCandidatesFromFiaBooks(
        guides.books(), [&guides](const QString& name, const QString& language) {
            return guides.lookupKeyTerm(name, language);
        });
    ASSERT_EQ(candidates.size(), 2);
    QList<ProjectKeyTerm> seeded;
    for (const ProjectKeyTermSeedCandidate& candidate : candidates) {
        // The terms made so far are handed to each further seeding, so that it can take them into
        // account; each term gets an id of its own.
        seeded.append(seedProjectKeyTerm(candidate, seeded, newUuid(), Timestamp()).term);
    }
    const TermPassageRange mark{41001001, 41001008};
    const TermPassageRange john{43001006, 43001008};
    EXPECT_EQ(seeded[0].term.label, u"messenger");
    EXPECT_EQ(seeded[0].passageRefs, QList{mark});
    // The seeded term points to its recording on the web and not to a file on disk.
    EXPECT_TRUE(seeded[0].term.audioRef.startsWith(u"https://"_s));
    // A passage that an earlier guide of John gave, which is no longer installed.
    seeded[0].passageRefs.append(john);
    app.state().keyTerms().saveProjectKeyTerms(seeded, app.state().projects().activeProjectId());

    const QString luke = app.profile.outsidePath(u"luke.zip"_s);
    writeFileDurably(luke,
                     buildZipInMemory({{u"manifest.json"_s,
                                        R"({"contentType":"study_guide","publisher":"ofxguide",
                                     "languageCode":"eng","bookNumber":42,"version":"1.0.0"})"},
                                       {u"book.json"_s, lukeGuide()}}));
    ASSERT_TRUE(test::await(bundles->importContentBundle(luke)));

    // The test does not refresh the guides itself after the second import, so the refresh button
    // has to work with the newly installed book as things stand.
    app.context().navigator.showProjectKeyTerms();
    app->click(u"messenger"_s);
    app->click(app->find(u"projectKeyTermRefreshPassages"_s));
    ASSERT_TRUE(app->waitFor(app.l10n().projectKeyTermPassagesUpdated()));
    const auto refreshed =
        findProjectKeyTermByLabel(sortedActiveKeyTerms(app.state()), u"messenger"_s);
    ASSERT_TRUE(refreshed);
    // The new passage of book 42 lands between those of 41 and 43. The last one stays although no
    // installed guide gives it: a refresh adds passages and does not take away those the term has.
    EXPECT_EQ(refreshed->passageRefs, (QList{mark, TermPassageRange{42007024, 42007028}, john}));

    // A second press finds the same passages, so it reports no change instead of another update.
    app->click(app->find(u"projectKeyTermRefreshPassages"_s));
    EXPECT_TRUE(app->waitFor(app.l10n().projectKeyTermPassagesUnchanged()));
}

} // namespace
} // namespace orvel

namespace orvel {
namespace {

/// Installs a glossary of `terms` as content, and names it as the catalogue does.
CatalogEntry installGlossary(test::TestApp& app, const QList<ExportedGlossaryTerm>& terms) {
    const QString file = app.profile.outsidePath(u"g.orvel"_s);
    writeFileDurably(
        file, *encodeGlossaryArchive({}, glossaryManifestForProject(u"d1"_s, u"eng"_s, {}), terms));
    const auto installed =
        test::await(app.context().keyTerms.makeBundles()->importContentBundle(file));
    // Throws because the function has to return an entry, and a test cannot go on without the
    // glossary. GoogleTest reports the exception as a failure.
    if (!installed) {
        throw std::runtime_error("The glossary was not installed.");
    }
    // Publisher and language are what the import needs here to find the installed glossary; the
    // other fields stay at their defaults.
    CatalogEntry entry;
    entry.publisher = installed->publisher;
    entry.languageCode = installed->languageCode;
    return entry;
}

/// A glossary transfer as a screen holds it, with the dialogs that it asks.
struct GlossaryTransferOnAView {
    explicit GlossaryTransferOnAView(const KeyTermsContext& keyTerms)
        : dialogs(keyTerms.ui, &view), transfer(keyTerms.glossaryTransfers, dialogs, &view) {}

    // The order of the members matters: the dialogs take the view, and the transfer takes both.
    // They are built from top to bottom and destroyed the other way round, so neither outlives
    // what it refers to.
    QWidget view;
    GlossaryTransferDialogs dialogs;
    GlossaryTransfer transfer;
};

TEST(CatalogGlossary, AddsTheTermsOfAnInstalledGlossaryOnce) {
    test::TestApp app;
    const KeyTermsContext& keyTerms = app.context().keyTerms;
    CatalogEntry entry = installGlossary(app, {{.termId = u"e1"_s, .term = {.label = u"Ark"_s}}});
    GlossaryTransferOnAView on(keyTerms);
    GlossaryTransfer& transfer = on.transfer;
    EXPECT_EQ(test::await(transfer.applyCatalogGlossary(entry)),
              app.l10n().glossaryImportReport(1, 0));
    // The second run finds Ark in the project and adds nothing, so the glossary still has one
    // term.
    EXPECT_EQ(test::await(transfer.applyCatalogGlossary(entry)),
              app.l10n().projectKeyTermSeedNothingNew());
    EXPECT_EQ(sortedActiveKeyTerms(app.state()).size(), 1);
    // Nothing is installed under this publisher. The import has to fail with a message and leave
    // the transfer ready for another run.
    entry.publisher = u"gmissing0"_s;
    EXPECT_EQ(test::await(transfer.applyCatalogGlossary(entry)), app.l10n().glossaryImportFailed());
    EXPECT_FALSE(transfer.isBusy());
}

/// An installed glossary of two terms, the second of which the project holds already.
CatalogEntry installArkAndDoveOverDove(test::TestApp& app) {
    // "Dove" in the glossary and "dove" in the project are the same term, as case is ignored. An
    // import therefore brings one new term, Ark, and finds one already there.
    CatalogEntry entry = installGlossary(app, {{.termId = u"e1"_s, .term = {.label = u"Ark"_s}},
                                               {.termId = u"e2"_s, .term = {.label = u"Dove"_s}}});
    test::addTerms(app.state(), {test::makeTerm(u"dove"_s)});
    return entry;
}

TEST(CatalogGlossary, CountsWhatTheDiskRefusedOnlyOnceItTakesIt) {
    test::TestApp app;
    const CatalogEntry entry = installArkAndDoveOverDove(app);
    GlossaryTransferOnAView on(app.context().keyTerms);
    // Set after the installation, which needs the disk itself.
    app.profile.disk().setFailing(true);
    // Imported again while the disk still refuses, the terms that the first import could not write
    // are not reported as already in the glossary.
    for (int attempt = 1; attempt <= 2; ++attempt) {
        EXPECT_EQ(test::await(on.transfer.applyCatalogGlossary(entry)),
                  app.l10n().glossaryImportFailed())
            << attempt;
    }
    // The retry that reaches the disk is the one that brings the new term in.
    app.profile.disk().setFailing(false);
    // Ark has been waiting in memory since the first attempt, but it counts as added now that it
    // is written. Dove was there before, so the report is one added and one already there.
    EXPECT_EQ(test::await(on.transfer.applyCatalogGlossary(entry)),
              app.l10n().glossaryImportReport(1, 1));
    EXPECT_EQ(test::await(on.transfer.applyCatalogGlossary(entry)),
              app.l10n().projectKeyTermSeedNothingNew());
}

TEST(CatalogGlossary, CountsNoWaitingTermThatWasDeletedBeforeTheDiskTookIt) {
    test::TestApp app;
    const CatalogEntry entry = installArkAndDoveOverDove(app);
    GlossaryTransferOnAView on(app.context().keyTerms);
    app.profile.disk().setFailing(true);
    ASSERT_EQ(test::await(on.transfer.applyCatalogGlossary(entry)),
              app.l10n().glossaryImportFailed());
    // The user sees the import fail, deletes the term it left, and imports again.
    for (const ProjectKeyTerm& term : sortedActiveKeyTerms(app.state())) {
        // The failed import left Ark in the list though not on disk. Deleting it must also take it
        // off the count of terms that wait to be written.
        if (term.term.label == u"Ark"_s) {
            app.state().keyTerms().deleteProjectKeyTerm(term.id,
                                                        app.state().projects().activeProjectId());
        }
    }
    app.profile.disk().setFailing(false);
    // Ark comes in afresh. A count that still held the deleted term would report two added here
    // instead of one.
    EXPECT_EQ(test::await(on.transfer.applyCatalogGlossary(entry)),
              app.l10n().glossaryImportReport(1, 1));
    EXPECT_EQ(sortedActiveKeyTerms(app.state()).size(), 2);
}

/// The glossary is read and matched away from the window; an edit made meanwhile must survive
/// the import's changed copy of the same term.
TEST(CatalogGlossary, KeepsAnEditMadeWhileTheGlossaryWasRead) {
    test::TestApp app;
    const KeyTermsContext& keyTerms = app.context().keyTerms;
    const ExportedGlossaryTerm ark{
        .termId = u"e1"_s, .term = {.label = u"Ark"_s}, .passageRefs = {{1006014, 1006016}}};
    const CatalogEntry entry = installGlossary(app, {ark});
    test::addTerms(app.state(), {test::makeTerm(u"ark"_s)});

    GlossaryTransferOnAView on(keyTerms);
    // The import is started but not yet awaited, so the edit below falls between its reading of
    // the glossary and its writing of the result.
    auto applied = on.transfer.applyCatalogGlossary(entry);
    ProjectKeyTerm edited = *liveKeyTerm(app.state(), u"ark"_s);
    edited.translation.text = u"Safina"_s;
    app.state().keyTerms().saveProjectKeyTerms({edited}, app.state().projects().activeProjectId());
    // Ark was in the project already, so no term counts as new, even though its passages are
    // added.
    EXPECT_EQ(test::await(std::move(applied)), app.l10n().projectKeyTermSeedNothingNew());

    const ProjectKeyTerm* arrived = liveKeyTerm(app.state(), u"ark"_s);
    ASSERT_TRUE(arrived);
    // Both changes are there: the rendering from the edit and the passages from the glossary.
    // Writing back the copy that the import had made earlier would have lost the rendering.
    EXPECT_EQ(arrived->translation.text, u"Safina");
    EXPECT_EQ(arrived->passageRefs, ark.passageRefs);
}

TEST(CatalogGlossary, TheAddSheetOffersAnInstalledGlossaryAndATermByHand) {
    test::TestApp app;
    installGlossary(app, {{.termId = u"e1"_s, .term = {.label = u"Ark"_s}}});

    app.context().navigator.showProjectKeyTerms();
    app->click(app.l10n().projectKeyTermAdd());
    ASSERT_TRUE(app->waitFor(app.l10n().glossaryAddFromInstalled()));
    auto& list = app->find<ListView>();
    // The installed glossaries follow their heading, so the heading is looked up by its text and
    // the row after it is clicked.
    int heading = -1;
    for (int row = 0; row < list.model()->rowCount(); ++row) {
        if (list.model()->index(row, 0).data().toString() ==
            app.l10n().glossaryAddFromInstalled()) {
            heading = row;
        }
    }
    // Without this, a heading that was not found would leave -1, and the click below would land on
    // row 0.
    ASSERT_GE(heading, 0);
    // The list draws its rows itself and has no widget for each, so the click goes to a point in
    // its viewport.
    app->click(*list.viewport(), list.rowRect(list.model()->index(heading + 1, 0)).center());
    ASSERT_TRUE(test::waitUntil(
        [&] { return app.snackBarText() == app.l10n().glossaryImportReport(1, 0); }));
    EXPECT_TRUE(findProjectKeyTermByLabel(sortedActiveKeyTerms(app.state()), u"Ark"_s));

    // The sheet stays open, and still leads to a term of the team's own.
    app->click(app.l10n().projectKeyTermAdd());
    EXPECT_TRUE(app->waitFor(app.l10n().projectKeyTermSourceSection()));
}

} // namespace
} // namespace orvel
