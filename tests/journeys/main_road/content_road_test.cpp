/*
 * Drives the app from a new project through downloading content, studying, recording, key terms
 * and comments, then restarts it and checks what was kept. `ContentRoad` adds the steps that need
 * a catalogue to those it inherits from `Road`, and one parameterised test runs them in a fixed
 * order, since a later step uses what an earlier one left: the pinned Bible, the guide's terms,
 * the take. Steps wait on the interface or on a controller before they go on. The catalogue's
 * server is shared by the runs, while the app belongs to a single run.
 */
#include "journeys/main_road/road.h"
#include "providers/comments/comment_store.h"
#include "providers/takes/take_store.h"
#include "screens/get_content/content_list.h"
#include "screens/get_content/content_rows.h"
#include "screens/get_content/get_content_screen.h"
#include "scripture/book_names.h"
#include "services/get_content/get_content_controller.h"
#include "services/key_terms/active_glossary.h"
#include "support/content/content_site.h"
#include "views/reference_cards/scripture_card.h"

#include <QCoreApplication>

namespace orvel::test {
namespace {

const QString bibleEntry = u"ofxbible-eng-41"_s;
const QString guideEntry = u"ofxguide-eng-41"_s;

/// The content catalogue of every road, on a real web server.
const ContentSite& site() {
    // Built on first use and then kept until the process ends, so the host stays the same for the
    // roads that follow.
    static const ContentSite served;
    return served;
}

/// A team's first day with content: it downloads a Bible with its audio and a study guide,
/// studies a passage, records it with the Bible beside the recorder, and talks the take over.
class ContentRoad : public Road {
protected:
    // The argument is evaluated before `Road` builds its `app` member, so the version is already
    // set when the app is made.
    ContentRoad() : Road(withCatalogue()) {}
    ~ContentRoad() override { QCoreApplication::setApplicationVersion({}); }

    /// Which entries of the catalogue show depends on the running version.
    static TestAppOptions withCatalogue() {
        QCoreApplication::setApplicationVersion(u"1.0.0"_s);
        return {.catalogHost = site().host(), .trustsTestServers = true};
    }

    /// Puts the list's current row on `row`, by the keys a person would press.
    void moveTo(ListView& list, int row) {
        tabTo(list);
        // With row 2 current and row 5 wanted, Down is pressed three times. A list without a
        // current row gives -1, so the walk starts with Down.
        while (list.currentIndex().row() != row) {
            const int current = list.currentIndex().row();
            app->press(current < row ? Qt::Key_Down : Qt::Key_Up);
            // A key that changes nothing would make the loop endless. `FAIL` returns from this
            // method only, so callers wrap it in `ASSERT_NO_FATAL_FAILURE`.
            if (list.currentIndex().row() == current) {
                FAIL() << "the keys cannot reach row " << row;
            }
        }
    }

    // Filters the list by the book's name and opens the row below the book. `book` must not be 1:
    // the first book's disappearance is the sign that the filter has worked.
    void chooseFirstChapterOf(int book) {
        const QString name = localizedBookName(book, l10n().localeName());
        ASSERT_TRUE(app->waitFor(localizedBookName(1, l10n().localeName())));
        write(name);
        // Row 1 belongs to the wanted book only after the filter has been applied; choosing sooner
        // could open another row.
        ASSERT_TRUE(app->waitForGone(localizedBookName(1, l10n().localeName())));
        auto& list = app->find<ListView>();
        if (byKeyboard()) {
            ASSERT_NO_FATAL_FAILURE(moveTo(list, 1));
            app->press(Qt::Key_Return);
        } else {
            app->click(*list.viewport(), list.rowRect(list.model()->index(1, 0)).center());
        }
    }

    // Gives the row of the entry's book, or -1 when the list does not show it. The kind is checked
    // as well as the id, so a row of another kind with the same id is passed over.
    [[nodiscard]] static int rowOf(const GetContentScreen& page, const QString& entryId) {
        const QList<ContentRow>& rows = page.list().rows();
        for (int at = 0; at < rows.size(); ++at) {
            if (rows.at(at).kind == ContentRowKind::book && rows.at(at).entryId == entryId) {
                return at;
            }
        }
        return -1;
    }

    // Presses the button of one part of an entry, its text or its audio, and waits until that part
    // is done. The entry must already be listed.
    void download(GetContentScreen& page, const QString& entryId, ContentRowZone zone) {
        const int row = rowOf(page, entryId);
        ASSERT_GE(row, 0) << entryId.toStdString();
        ListView& view = page.list().view();
        const QModelIndex index = view.model()->index(row, 0);
        if (byKeyboard()) {
            ASSERT_NO_FATAL_FAILURE(moveTo(view, row));
            QList<RowZone> zones = view.zonesOf(index);
            // Only buttons are counted as stops for the arrow keys.
            zones.removeIf([](const RowZone& found) { return !found.isButton; });
            // Sorts the buttons in reading order; negating x turns the order round for a
            // right-to-left list.
            std::ranges::sort(zones, {}, [&](const RowZone& found) {
                return view.isRightToLeft() ? -found.rect.x() : found.rect.x();
            });
            const auto at = std::ranges::find(zones, static_cast<int>(zone), &RowZone::id);
            ASSERT_NE(at, zones.end());
            // The first press goes from the row to its first button, hence `<=`. With buttons at x
            // 300 and 340, the one at 340 takes two presses of Right, but in Arabic a single press
            // of Left.
            for (auto step = zones.begin(); step <= at; ++step) {
                app->press(view.isRightToLeft() ? Qt::Key_Left : Qt::Key_Right);
            }
            app->press(Qt::Key_Return);
        } else {
            // The zones are clicked by their place in the viewport, so the row has to be in view
            // and settled first.
            view.scrollTo(index);
            app->settle();
            for (const RowZone& found : view.zonesOf(index)) {
                if (found.id == static_cast<int>(zone)) {
                    app->click(*view.viewport(), found.rect.center());
                }
            }
        }
        ASSERT_TRUE(waitUntil([&] {
            // The row is looked up again at each poll, because the list may change while the
            // download runs.
            const ContentRow& shown = page.list().rows().at(rowOf(page, entryId));
            const std::optional<Affordance>& part =
                zone == ContentRowZone::audio ? shown.audio : shown.text;
            return part && part->state == AffordanceState::done;
        })) << entryId.toStdString();
    }

    void getContent() {
        use(l10n().noResourcesDownload());
        auto& page = app->find<GetContentScreen>();
        // Waits for both flags, so that the selected book and the rows are not read halfway
        // through a load.
        ASSERT_TRUE(waitUntil(
            [&] { return !page.controller().isLoading() && !page.controller().isRefreshing(); }));
        EXPECT_EQ(page.controller().selectedBook(), 41) << "on the passage's book";
        if (GetParam().language != u"en") {
            // Nothing is in the interface's language: the page offers the one that has the book.
            use(u"content-language-recovery-eng"_s);
            // The rows for the newly chosen language arrive later, and `download` does not wait
            // for its row.
            ASSERT_TRUE(waitUntil([&] { return rowOf(page, bibleEntry) >= 0; }));
        }
        ASSERT_NO_FATAL_FAILURE(download(page, bibleEntry, ContentRowZone::audio));
        ASSERT_NO_FATAL_FAILURE(download(page, guideEntry, ContentRowZone::text));
        app->goBack();
        ASSERT_TRUE(app->waitForGone(u"content-search"_s));
    }

    void studyAndPin() {
        ASSERT_TRUE(app->waitFor(l10n().referenceBibles()));
        // The Bible's card is the first to play, and its recording reaches the speakers.
        Listener speakers;
        use(l10n().playTooltip());
        ASSERT_TRUE(waitUntil([&] { return speakers.hasHeardSound(); }));
        use(l10n().pauseTooltip());
        use(l10n().pinForRecording());
        // The label turns to its opposite once the pin has taken effect.
        ASSERT_TRUE(app->waitFor(l10n().unpinFromRecording()));
    }

    /// Gives how long the speech lasted.
    std::chrono::milliseconds recordBesideTheBible() {
        use(l10n().navTranslate());
        use(l10n().newRecording());
        EXPECT_TRUE(waitUntil([&] { return !app->all<ScriptureCard>().isEmpty(); }))
            << "the pinned Bible is beside the recorder";
        // Stays zero if the recording fails before the voice is reached.
        std::chrono::milliseconds spoken{};
        recordVerse(l10n().newRecording(), u"1"_s, [&] {
            spoken = say(u"This is where the good news begins, the words of the messenger."_s);
        });
        use(l10n().sendTooltip());
        EXPECT_TRUE(app->waitFor(l10n().contributorYou()));
        return spoken;
    }

    void seedKeyTermsFromTheGuide() {
        use(l10n().projectKeyTermsTitle());
        use(l10n().projectKeyTermAdd());
        auto& list = app->find<ListView>();
        int row = -1;
        // `row` is captured by reference, so when the wait succeeds it still holds the matching
        // row for the choice below.
        ASSERT_TRUE(waitUntil([&] {
            for (row = 0; row < list.model()->rowCount(); ++row) {
                if (list.model()->index(row, 0).data().toString().startsWith(u"messenger")) {
                    return true;
                }
            }
            return false;
        })) << "the guide offers its terms: "
            << app->visibleTexts().join(u'|').toStdString();
        if (byKeyboard()) {
            ASSERT_NO_FATAL_FAILURE(moveTo(list, row));
            app->press(Qt::Key_Space);
        } else {
            app->click(*list.viewport(), list.rowRect(list.model()->index(row, 0)).center());
        }
        // The count is part of the button's name, so finding it also shows that exactly one term
        // is chosen.
        use(l10n().projectKeyTermSeedAdd(1));
        EXPECT_TRUE(app->waitFor(l10n().projectKeyTermSeedAddedCount(1)));
        app->goBack();
    }

    void talkItOver() {
        use(l10n().navRefine());
        EXPECT_TRUE(waitUntil([&] { return !app->all<ScriptureCard>().isEmpty(); }))
            << "Refine shows what is pinned";
        write(u"Say messenger more slowly"_s);
        use(l10n().sendTooltip());
        ASSERT_TRUE(app->waitFor(u"Say messenger more slowly"_s));
    }
};

TEST_P(ContentRoad, ContentFromTheCatalogueStudiedRecordedAndTalkedOver) {
    ASSERT_NO_FATAL_FAILURE(setUpProject());
    ASSERT_NO_FATAL_FAILURE(chooseFirstChapterOf(41));
    ASSERT_TRUE(app->waitFor(l10n().noResourcesTitle()));
    ASSERT_NO_FATAL_FAILURE(getContent());
    ASSERT_NO_FATAL_FAILURE(studyAndPin());
    const std::chrono::milliseconds spoken = recordBesideTheBible();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_NO_FATAL_FAILURE(backTranslate(u"This is the start of the good news"_s));
    ASSERT_NO_FATAL_FAILURE(seedKeyTermsFromTheGuide());
    ASSERT_NO_FATAL_FAILURE(talkItOver());
    // The app must have ended before it is started again; what is checked from here on has
    // outlived the restart.
    app.requestClose();
    ASSERT_TRUE(waitUntil([&] { return app.hasEnded(); }));
    app.restart();

    EXPECT_TRUE(app->waitFor(u"Say messenger more slowly"_s));
    EXPECT_TRUE(waitUntil([&] { return !app->all<ScriptureCard>().isEmpty(); }))
        << "the pin outlives the restart";
    const QList<ProjectKeyTerm> terms = sortedActiveKeyTerms(app.state());
    // Stops the test before `front` is called on an empty list.
    ASSERT_EQ(terms.size(), 1);
    EXPECT_EQ(terms.front().term.label, u"messenger"_s);
    EXPECT_FALSE(terms.front().sources.isEmpty()) << "the term keeps the guide as its source";
    const auto takes = app.state().takes().currentRecordings();
    ASSERT_EQ(takes.size(), 1);
    const TranslationRecording& take = takes.front();
    ASSERT_EQ(take.verseMarkers.size(), 1);
    EXPECT_EQ(take.verseMarkers[0].backTranslation, u"This is the start of the good news"_s);
    // The speech is all there, though the microphone may add a little silence around it.
    const Sound recorded = audiblePart(decodeAudioFile(take.filePath));
    // Speech of 4000 ms must leave at least 3700 ms of audible sound in the take.
    EXPECT_GE(lengthOf(recorded), spoken - 300ms);
    EXPECT_EQ(app.state().comments().refineCommentsFor(take.id).size(), 1);
}

// The names become part of the test names, so they hold only letters. The Arabic keyboard run
// covers the reversed arrow order in `download`.
INSTANTIATE_TEST_SUITE_P(
    Ways, ContentRoad,
    testing::Values(Way{"ByMouse", u"en"_s, {1100, 760}},
                    Way{"InArabicAndNarrow", u"ar"_s, {420, 760}},
                    Way{"ByKeyboard", u"en"_s, {1100, 760}, true},
                    Way{"InArabicNarrowByKeyboard", u"ar"_s, {420, 760}, true}),
    testing::PrintToStringParamName());

} // namespace
} // namespace orvel::test
