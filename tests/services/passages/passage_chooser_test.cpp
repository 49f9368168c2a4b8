/*
 * Exercises the passage chooser together with its catalogue, the division lists behind it and the
 * editor of custom passages, over a test install with real stores. Changes go into the stores or
 * the editor; the catalogue either loads anew, which takes turns of the event loop and pool
 * threads, or catches up with smaller changes when asked. The chooser then shows the chosen
 * division, narrowed by search and filter. Tests therefore wait for a load after a change of
 * language or project, and catch up after takes change.
 */
#include "services/passages/passage_chooser.h"

#include "providers/orvel_app_state.h"
#include "providers/projects/collection_store.h"
#include "providers/projects/project_store.h"
#include "providers/selection/selection_store.h"
#include "providers/settings/settings_store.h"
#include "providers/takes/take_store.h"
#include "scripture/book_names.h"
#include "services/passages/custom_passage_editor.h"
#include "services/passages/division_passage_service.h"
#include "services/passages/passage_catalog.h"
#include "services/passages/passage_opening.h"
#include "services/passages/passage_search.h"
#include "support/busy_pool.h"
#include "support/passages/sample_passages.h"
#include "support/records/builders.h"
#include "support/state/test_install.h"
#include "support/waiting.h"

#include <gtest/gtest.h>

#include <QThreadPool>

namespace orvel {
namespace {

using enum DivisionType;

QStringList titlesOf(const QList<Pericope>& passages) {
    QStringList titles;
    std::ranges::transform(passages, std::back_inserter(titles), &Pericope::title);
    return titles;
}

// Starts each test in a scripture project with the sample lists packaged and the first load
// finished.
class PassageChooserTest : public testing::Test {
protected:
    PassageChooserTest() {
        // The lists must be packaged before the project is made, because making it starts the load
        // that reads them.
        test::packageSampleLists(install);
        createProject(test::makeScriptureProject());
    }

    void createProject(const Project& project) {
        install->projects().createProject(project);
        waitForLoad();
    }

    // Relies on the change before it having already set the status to loading; otherwise the
    // earlier loaded status would end the wait at once.
    void waitForLoad() {
        ASSERT_TRUE(test::waitUntil(
            [this] { return chooser.catalog().status() == PassageCatalog::Status::loaded; }));
    }

    // Catches up first, so that takes or passages changed just before the call are included in
    // what is read.
    QStringList shown() {
        chooser.catalog().catchUp();
        return titlesOf(chooser.shownPassages());
    }

    // The title doubles as the id, so tests can find, update and remove a passage by its title.
    void addCustom(const QString& title, const QString& indexReference = {}) {
        editor.add({.id = title, .title = title, .indexReference = indexReference});
    }

    // Without an index reference, the passage id is all that ties the take to its passage.
    TranslationRecording addUnreferencedTake(const QString& id, const QString& passageId) {
        TranslationRecording take = test::makeTake(id, passageId, u"bible"_s);
        take.indexReference.clear();
        take.label = passageId;
        take.verseMarkers = test::makeMarkers(2);
        return install.addTake(take);
    }

    // Each member uses those above it: the chooser works on the install and the division service,
    // and the editor shares the chooser's catalogue, so an edit and the shown list meet in one
    // place.
    test::TestInstall install;
    DivisionPassageService divisions{install.assets()};
    PassageChooser chooser{install.state(), {install.preferences(), divisions}};
    CustomPassageEditor editor{install.state(), install.clock(), chooser.catalog()};
};

TEST_F(PassageChooserTest, AChangeOfLanguageLocalisesTheListsAndKeepsTheSearch) {
    EXPECT_EQ(chooser.division(), fia);
    chooser.chooseDivision(bsb);
    chooser.setSearchText(u"1:"_s);
    install->settings().setUiLanguage(u"es"_s);
    waitForLoad();

    // The search for "1:" still applies after the load. The first title has a Spanish form; the
    // second has none and stays in English.
    EXPECT_EQ(shown(), QStringList({u"El principio"_s, u"Light on the first day"_s}));
    EXPECT_EQ(chooser.catalog().passagesOf(fia).at(1).title, u"Génesis 2:4–25"_s);
    EXPECT_EQ(chooser.catalog().passagesOf(ewe).at(0).title, u"Rut 1:1–5"_s);
    const QList<Pericope> chapters = chooser.catalog().passagesOf(chapter);
    // The chapter division covers the whole Bible, 1189 chapters, and its book names follow the
    // interface language while ids and index references do not.
    ASSERT_EQ(chapters.size(), 1189);
    EXPECT_EQ(chapters.front(), (Pericope{.id = u"chapter-01001"_s,
                                          .book = u"Génesis"_s,
                                          .reference = u"1:1–31"_s,
                                          .indexReference = u"01001001-01001031"_s}));
}

// Without packaged lists there is nothing for own passages to give way to: they stay through
// every load, as a change of language and a fresh start bring.
TEST(PassageChooser, OwnPassagesOfAScriptureProjectWithoutPackagedListsStayThroughALoad) {
    test::TestInstall install;
    install->projects().createProject(test::makeScriptureProject());
    DivisionPassageService divisions{install.assets()};
    const auto loaded = [](const PassageChooser& chooser) {
        return test::waitUntil(
            [&] { return chooser.catalog().status() == PassageCatalog::Status::loaded; });
    };
    {
        PassageChooser chooser{install.state(), {install.preferences(), divisions}};
        ASSERT_TRUE(loaded(chooser));
        // With neither takes nor packaged lists, a scripture project begins in the chapter
        // division.
        EXPECT_EQ(chooser.division(), chapter);
        chooser.chooseDivision(custom);
        install->settings().setUiLanguage(u"es"_s);
        // The status changes within the call that sets the language, so the wait below really
        // covers the new load and not the one before.
        ASSERT_EQ(chooser.catalog().status(), PassageCatalog::Status::loading);
        ASSERT_TRUE(loaded(chooser));
        EXPECT_EQ(chooser.division(), custom);
    }
    // The first chooser is gone by now, so this one can know the choice only from what the install
    // has kept.
    const PassageChooser chooser{install.state(), {install.preferences(), divisions}};
    ASSERT_TRUE(loaded(chooser));
    EXPECT_EQ(chooser.division(), custom);
}

TEST(DivisionPassageService, ADamagedListIsEmptyAndDamagedTitlesAreIgnored) {
    test::TestInstall install;
    test::packageSampleLists(install);
    // The second entry has a number for an id. One bad entry empties the whole list, not just
    // itself.
    install.packageData(u"assets/fia_pericopes.json"_s, uR"([{"id": "a"}, {"id": 2}])"_s);
    // The first pair is sound, but the number in the second spoils the whole table, so the title
    // below stays in English.
    install.packageData(u"assets/bsb_titles_es.json"_s, uR"({"The beginning": "El", "b": 1})"_s);
    DivisionPassageService divisions(install.assets());

    EXPECT_TRUE(test::await(divisions.load(fia, u"en"_s)).isEmpty());
    EXPECT_EQ(test::await(divisions.load(bsb, u"es"_s)).at(1).title, u"The beginning"_s);
}

// The start makes the first screen's lists early; a catalogue made later must find them made,
// in the interface language, and take them in at once. Nothing is made for a scope without
// packaged divisions.
TEST(DivisionPassageService, ListsPreparedForAScopeAreThereWhenItsCatalogueLoadsThem) {
    for (const bool scripture : {true, false}) {
        test::TestInstall install;
        test::packageSampleLists(install);
        // Without packaged divisions the same steps must leave nothing prepared, so the second
        // round expects the opposite of the first.
        Project project = test::makeProject();
        project.projectType = scripture ? ProjectType::ancient : ProjectType::tradition;
        install->projects().createProject(project);
        install->settings().setUiLanguage(u"es"_s);
        DivisionPassageService divisions(install.assets());

        PassageCatalog::prepareDivisions(install.state(), divisions);
        // The pool must first finish the lists; the events drained next then deliver the results
        // to this thread. Checking between the two could find a list made but not yet handed over.
        ASSERT_TRUE(test::waitUntil(
            [] { return QThreadPool::globalInstance()->activeThreadCount() == 0; }));
        test::drainEvents();
        for (const DivisionType division : {fia, bsb, chapter, ewe}) {
            // A ready answer shows that the list was kept from the preparation, as no event has
            // been handled since the call. Lists are kept by language, so the English ones must
            // not be ready.
            EXPECT_EQ(divisions.load(division, u"es"_s).isReady(), scripture)
                << scripture << static_cast<int>(division);
            EXPECT_FALSE(divisions.load(division, u"en"_s).isReady());
        }
        // Nothing waits after construction: with all lists at hand the catalogue must be loaded at
        // once, and it must be so for a scope that has no lists, too.
        const PassageCatalog catalog(install.state(), install.preferences(), divisions);
        EXPECT_EQ(catalog.status(), PassageCatalog::Status::loaded) << scripture;
        EXPECT_EQ(catalog.passagesOf(bsb).isEmpty(), !scripture);
    }
}

TEST_F(PassageChooserTest, SearchesByReferenceAndThenByText) {
    chooser.chooseDivision(bsb);
    // Groups stand in the order of the Bible, though the list itself need not: the text search
    // below returns a passage from John before one from Genesis.
    EXPECT_EQ(groupByBook(chooser.shownPassages()).front().book, u"Genesis"_s);
    EXPECT_FALSE(chooser.isBookExpanded(u"Genesis"_s));

    // A verse finds the passage that contains it, a chapter finds those within it, and other text
    // matches any part of a title regardless of case.
    const std::pair<QString, QStringList> cases[] = {
        {u"Gen 1:4"_s, {u"Light on the first day"_s}},
        {u"John 3"_s, {u"A visit by night"_s}},
        {u"IGHT"_s, {u"A visit by night"_s, u"Light on the first day"_s}},
        {u"Gen 9"_s, {}},
    };
    for (const auto& [query, titles] : cases) {
        chooser.setSearchText(query);
        EXPECT_EQ(shown(), titles) << query.toStdString();
    }
    // A search opens the books, which were closed before it, even though the last query found
    // nothing.
    EXPECT_TRUE(chooser.isBookExpanded(u"Genesis"_s));
}

TEST_F(PassageChooserTest, FiltersByTakesWhereTheFilterCanBeSeen) {
    install.addTake(test::makeChapterTake(u"rec_1"_s, 1, 1));
    chooser.chooseDivision(chapter);
    // The first step of the filter leaves passages with takes, the next those without: 1189
    // chapters less the 2 recorded gives 1187.
    chooser.cycleFilter();
    EXPECT_EQ(shown().size(), 1);
    install.addTake(test::makeChapterTake(u"rec_2"_s, 1, 2));
    EXPECT_EQ(shown().size(), 2);
    chooser.cycleFilter();
    EXPECT_EQ(shown().size(), 1187);
    chooser.chooseDivision(project);
    // The filter is still set to passages without takes, but the project division does not apply
    // it, or nothing would be shown here.
    EXPECT_EQ(shown().size(), 2);
}

TEST_F(PassageChooserTest, TheProjectListFollowsATakeThatReplacesAnother) {
    install.addTake(test::makeChapterTake(u"rec_1"_s, 1, 1));
    chooser.chooseDivision(project);
    EXPECT_EQ(shown(), QStringList{u"Genesis 1:1–31"_s});

    // One take goes and another comes before the list is read, so their number is one both times.
    // Only looking at the takes themselves shows that the passage has changed.
    install->takes().softDeleteRecording(u"rec_1"_s);
    install.addTake(test::makeChapterTake(u"rec_2"_s, 1, 2));
    EXPECT_EQ(shown(), QStringList{u"Genesis 2:1–25"_s});

    install->takes().softDeleteRecording(u"rec_2"_s);
    // With its last take gone the project division has nothing to show, and the chooser falls back
    // to the first packaged list.
    chooser.catalog().catchUp();
    EXPECT_EQ(chooser.division(), fia);
}

TEST_F(PassageChooserTest, ATakeFiledWhileTheDivisionsAreMadeIsInTheProjectList) {
    // From this division a load that found no takes would end in fia, so ending in project proves
    // that the late take was counted.
    install->selection().setDivisionType(imported);
    {
        // Another language's divisions are made anew, and wait behind the pool's other work.
        const test::BusyPool busy;
        install->settings().setUiLanguage(u"es"_s);
        // Turns enough for the load to read the takes and wait for the workers.
        for (int turn = 0; turn < 10; ++turn) {
            test::drainEvents();
        }
        // Guards the point of the test: had the load already finished, the take would not be filed
        // in the middle of it.
        ASSERT_EQ(chooser.catalog().status(), PassageCatalog::Status::loading);
        install.addTake(test::makeChapterTake(u"rec_1"_s, 1, 1));
    }
    // The pool was freed at the end of the block above, so the load can now run to its end.
    waitForLoad();

    EXPECT_EQ(chooser.division(), project);
    EXPECT_EQ(titlesOf(chooser.catalog().passagesOf(project)), QStringList{u"Génesis 1:1–31"_s});
}

TEST_F(PassageChooserTest, AnotherProjectStartsAfreshEvenDuringALoad) {
    addCustom(u"Of the first"_s);
    chooser.setSearchText(u"first"_s);
    // Announced right before the switch, so that the new project arrives while the first one's
    // passages are still being read again.
    install->takes().imports().notifyContentImported();
    createProject(test::makeProject(u"stories"_s));
    // Gives anything left over from the first project's load its turn, which must not bring back
    // that project's passages.
    test::drainEvents();

    EXPECT_EQ(chooser.division(), custom);
    EXPECT_TRUE(chooser.searchText().isEmpty());
    EXPECT_TRUE(shown().isEmpty());
    EXPECT_TRUE(chooser.catalog().passagesOf(chapter).isEmpty());
}

TEST_F(PassageChooserTest, ACollectionMergesCustomPassagesAndFindsTakesByProject) {
    addCustom(u"Untitled"_s);
    addCustom(u"Kept"_s, u"43003016-43003018"_s);
    Project other = test::makeScriptureProject(u"other"_s);
    other.name = u"Hill dialect"_s;
    // From here on the second project is the active one, so the next two passages belong to it and
    // the two above to the first.
    createProject(other);
    addCustom(u"Same verses"_s, u"43003016-43003018"_s);
    addCustom(u"Earlier"_s, u"01001001-01001002"_s);
    install.addTake(test::makeChapterTake(u"rec_1"_s, 1, 1));
    install.addTake(test::makeChapterTake(u"rec_2"_s, 1, 2, other.id));

    install->collections().createCollection({.id = u"both"_s,
                                             .projectIds = {other.id, u"bible"_s},
                                             .projectType = ProjectType::ancient});
    install->collections().enterCollectionView(u"both"_s);
    waitForLoad();

    EXPECT_EQ(chooser.division(), project);
    // Passages are sorted by reference, and the one without a reference comes last. The two on the
    // same verses become one: "Kept" remains, although its project is named second in the
    // collection.
    EXPECT_EQ(titlesOf(chooser.catalog().passagesOf(custom)),
              QStringList({u"Earlier"_s, u"Kept"_s, u"Untitled"_s}));
    // No passage title has this word. It matches the name of the second project, in another case,
    // and so finds the take recorded there.
    chooser.setSearchText(u"hill"_s);
    ASSERT_EQ(chooser.shownRecentRecordings().size(), 1);
    EXPECT_EQ(chooser.shownRecentRecordings().at(0).recording.id, u"rec_2"_s);
}

// A project's record changes with every edit of its passages, which the summaries outlast; they
// follow one that changes whose takes they count.
TEST_F(PassageChooserTest, APassagesSummaryFollowsTheProjectsWhoseTakesItCounts) {
    createProject(test::makeScriptureProject(u"other"_s));
    install.addTake(test::makeChapterTake(u"rec_1"_s, 1, 1));
    install.addTake(test::makeChapterTake(u"rec_2"_s, 1, 1, u"other"_s));
    install->collections().createCollection({.id = u"both"_s,
                                             .projectIds = {u"other"_s, u"bible"_s},
                                             .projectType = ProjectType::ancient});
    install->collections().enterCollectionView(u"both"_s);
    waitForLoad();
    // This local hides the enumerator of the same name for the rest of the test.
    const Pericope chapter = test::makePericope(u"chapter-01001"_s, u"01001001-01001031"_s);
    ASSERT_EQ(chooser.summaries().of(chapter).takeCount, 2);

    // The collection itself is not edited. Its summary must still drop the takes of a project that
    // has been deleted, from 2 to 1.
    install->projects().softDeleteProject(u"bible"_s);
    EXPECT_TRUE(test::waitUntil([&] { return chooser.summaries().of(chapter).takeCount == 1; }));
}

TEST_F(PassageChooserTest, ABookCountsThePassagesWhoseRowsShowTakesOfThisProject) {
    install.addTake(test::makeChapterTake(u"rec_1"_s, 1, 1));
    // Recorded on the passage as the Project division lists it.
    TranslationRecording fromProjectList = test::makeChapterTake(u"rec_2"_s, 1, 2);
    // The id differs from the chapter's own, but the verses are the same. The take has to count in
    // both divisions, so matching by id alone would give 1 in the chapter list.
    fromProjectList.pericopeId = u"project-01002001-01002025"_s;
    install.addTake(fromProjectList);
    // Lies in the same book but in another project, so it must not raise the count to 3.
    install.addTake(test::makeChapterTake(u"rec_3"_s, 1, 3, u"other"_s));
    chooser.catalog().catchUp();

    for (const DivisionType division : {chapter, project}) {
        const QList<Pericope> genesis =
            groupByBook(chooser.catalog().passagesOf(division)).at(0).passages;
        EXPECT_EQ(chooser.summaries().countRecorded(genesis), 2) << codeOf(division);
    }
}

TEST_F(PassageChooserTest, CustomPassagesKeepTheirOrderNamesAndProgressFlags) {
    chooser.chooseDivision(custom);
    for (const QString& title : {u"A"_s, u"The  Flood"_s, u"C"_s}) {
        addCustom(title);
    }
    // Names are compared without regard to case, outer spaces or the number of inner spaces, so "
    // the flood" equals "The  Flood".
    EXPECT_TRUE(editor.hasDuplicateName({.id = u"new"_s, .title = u" the flood"_s}));
    // A passage is not a duplicate of itself; otherwise saving it under its old name would be
    // refused.
    EXPECT_FALSE(editor.hasDuplicateName(*editor.find(u"A"_s)));
    // The target is the place in the list after the move: A, Flood, C becomes Flood, C, A, and the
    // second move brings C to the front.
    editor.move(0, 2);
    editor.move(1, 0);
    EXPECT_EQ(shown(), QStringList({u"C"_s, u"The  Flood"_s, u"A"_s}));

    addUnreferencedTake(u"rec_1"_s, u"A"_s);
    // The flag has to reach the take already filed, and the part count has to reach the project
    // division, which lists the passage because of that take.
    editor.update({.id = u"A"_s, .title = u"A"_s, .partCount = 4, .countsTowardProgress = false});
    chooser.catalog().catchUp();
    EXPECT_FALSE(install->takes().recordingById(u"rec_1"_s)->countsTowardProgress);
    EXPECT_EQ(chooser.catalog().passagesOf(project).at(0).partCount, 4);
    install->projects().setActiveProject(u"bible"_s);
    // A take filed after the edit must get the passage's flag as well, not only those that were
    // there when it was made.
    addUnreferencedTake(u"rec_2"_s, u"A"_s);
    EXPECT_FALSE(install->takes().recordingById(u"rec_2"_s)->countsTowardProgress);

    chooser.setOrganizing(true);
    chooser.chooseDivision(chapter);
    // Organizing belongs to the custom division, and leaving that division ends it.
    EXPECT_FALSE(chooser.isOrganizing());
    chooser.chooseDivision(custom);
    chooser.setOrganizing(true);
    // Refused because takes are recorded on the passage; the other two have none and can go.
    EXPECT_FALSE(editor.remove(u"A"_s));
    EXPECT_TRUE(editor.remove(u"C"_s) && editor.remove(u"The  Flood"_s));
    // With a single passage left, organizing ends by itself.
    EXPECT_FALSE(chooser.isOrganizing());

    // A passage named by its book and reference has the name of one titled as it reads.
    install->settings().setUiLanguage(u"ar"_s);
    // The title spells out the Arabic book name. The candidate below has only an English book name
    // and a reference, so they match only if its name is built in the interface language.
    addCustom(localizedBookName(1, u"ar"_s) + u" 1:1-5"_s);
    EXPECT_TRUE(editor.hasDuplicateName(
        {.id = u"new"_s, .bookName = u"Genesis"_s, .reference = u"1:1-5"_s}));
}

TEST_F(PassageChooserTest, AnEditOfCustomPassagesReachesTheScreenOnceWithTheNewList) {
    chooser.chooseDivision(custom);
    for (const QString& title : {u"A"_s, u"B"_s, u"C"_s}) {
        addCustom(title);
    }
    // What a listener would see at the moment of the signal, kept so that a signal sent ahead of
    // the new list or the new stamp would show.
    struct Told {
        QStringList titles;
        Timestamp stamp;
    };
    QList<Told> told;
    QObject::connect(&chooser, &PassageChooser::changed, &chooser, [&] {
        told.append({titlesOf(chooser.catalog().passagesOf(custom)),
                     install->projects().activeProject()->updatedAt});
    });
    const struct {
        std::chrono::milliseconds wait;
        int from;
        int to;
        QStringList titles;
    } moves[] = {
        {.wait = 1s, .from = 0, .to = 2, .titles = {u"B"_s, u"C"_s, u"A"_s}},
        // Within the same millisecond the stamp changes nothing.
        {.wait = 0s, .from = 0, .to = 1, .titles = {u"C"_s, u"B"_s, u"A"_s}},
    };
    for (const auto& [wait, from, to, titles] : moves) {
        install.clock().advance(wait);
        // Advancing the clock may notify as well; only signals caused by the move are to be
        // counted.
        told.clear();
        editor.move(from, to);
        // The list and the project's stamp both change in one move, yet there may be only one
        // signal. In the second round the stamp stays the same, so the signal must come from the
        // new order alone.
        ASSERT_EQ(told.size(), 1) << wait.count();
        EXPECT_EQ(told[0].titles, titles);
        EXPECT_EQ(told[0].stamp, install.clock().now());
    }
    // Reads the passages from the project again, so the order is shown to have been saved and not
    // just displayed.
    chooser.catalog().refreshCustomPassages();
    EXPECT_EQ(titlesOf(chooser.catalog().passagesOf(custom)), moves[1].titles) << "as stored";
}

TEST_F(PassageChooserTest, TakesOfOwnPassagesShowUnderTheirTitlesUnlessNamedThemselves) {
    addCustom(u"The lost sheep"_s);
    editor.add({.id = u"The sower"_s,
                .title = u"The sower"_s,
                .bookName = u"Matthew"_s,
                .reference = u"13:1-9"_s});
    // The first take has no label and borrows its passage's title; the second keeps its own label
    // over that of "The sower".
    for (const auto& [id, passage, label] :
         {std::tuple(u"rec_1"_s, u"The lost sheep"_s, std::optional<QString>()),
          std::tuple(u"rec_2"_s, u"The sower"_s, std::optional(u"Seeds on the path"_s))}) {
        TranslationRecording take = test::makeTake(id, passage, u"bible"_s);
        take.indexReference.clear();
        take.label = label;
        install.addTake(take);
    }
    chooser.chooseDivision(project);
    const auto recentTitles = [this] {
        const RecentRows& rows = chooser.shownRecentRecordings();
        QStringList titles;
        for (int row = 0; row < rows.size(); ++row) {
            titles.append(rows.at(row).pericope.title);
        }
        return titles;
    };
    EXPECT_EQ(shown(), QStringList({u"The lost sheep"_s, u"Seeds on the path"_s}));
    EXPECT_EQ(recentTitles(), QStringList({u"The lost sheep"_s, u"Seeds on the path"_s}));
    // Whatever the take is named, its passage has the book and reference that heads it in Mine.
    const QList<Pericope> own = chooser.catalog().passagesOf(custom);
    const QList<Pericope> ofTakes = chooser.catalog().passagesOf(project);
    // Guards the indexing below, which walks both lists side by side.
    ASSERT_EQ(ofTakes.size(), own.size());
    for (qsizetype i = 0; i < own.size(); ++i) {
        EXPECT_EQ(ofTakes[i].id, own[i].id);
        EXPECT_EQ(ofTakes[i].book, own[i].book) << own[i].id.toStdString();
        EXPECT_EQ(ofTakes[i].reference, own[i].reference) << own[i].id.toStdString();
    }
    // A passage without a book name is placed under this heading.
    EXPECT_EQ(own[0].book, u"Custom"_s);

    editor.update({.id = u"The lost sheep"_s, .title = u"The one sheep"_s});
    // The new title shows at once for the take without a label, while the labelled one is left as
    // it is.
    EXPECT_EQ(shown(), QStringList({u"The one sheep"_s, u"Seeds on the path"_s}));
    EXPECT_EQ(recentTitles(), QStringList({u"The one sheep"_s, u"Seeds on the path"_s}));
}

// Its passage may go while a take lies deleted: the take brought back is still listed among the
// project's takes and the recent ones, and opens with the passage that lists it, though the title
// that its passage gave it went with the passage.
TEST(PassageChooser, ATakeRestoredAfterItsOwnPassageWentIsStillListed) {
    // Both kinds of tie are tried: by passage id alone, and with verses that the take carries
    // itself.
    for (const QString& indexReference : {QString(), u"43003016-43003018"_s}) {
        test::TestInstall install;
        test::packageSampleLists(install);
        DivisionPassageService divisions{install.assets()};
        PassageChooser chooser{install.state(), {install.preferences(), divisions}};
        CustomPassageEditor editor{install.state(), install.clock(), chooser.catalog()};
        install->projects().createProject(test::makeScriptureProject());
        ASSERT_TRUE(test::waitUntil(
            [&] { return chooser.catalog().status() == PassageCatalog::Status::loaded; }));
        editor.add(
            {.id = u"custom-1"_s, .title = u"The lost sheep"_s, .indexReference = indexReference});
        TranslationRecording take = test::makeTake(u"rec_1"_s, u"custom-1"_s, u"bible"_s);
        take.indexReference = indexReference;
        install.addTake(take);
        // The take has to go first, since a passage that still has takes cannot be removed.
        ASSERT_TRUE(install->takes().softDeleteRecording(take.id));
        ASSERT_TRUE(editor.remove(u"custom-1"_s));
        ASSERT_TRUE(install->takes().restoreRecording(take.id));

        chooser.chooseDivision(project);
        chooser.catalog().catchUp();
        const QList<Pericope> listed = chooser.shownPassages();
        ASSERT_EQ(listed.size(), 1) << indexReference.toStdString();
        // Which title stands in for the lost one is left open; only an empty row would be wrong.
        EXPECT_FALSE(listed[0].title.isEmpty());
        const RecentRows& rows = chooser.shownRecentRecordings();
        ASSERT_EQ(rows.size(), 1);
        EXPECT_EQ(rows.at(0).recording.id, take.id);
        // Selecting the very passage that was listed must lead back to the take, or the row would
        // open on nothing.
        install->selection().selectPericope(listed[0]);
        const TakeList opened = install->takes().currentRecordings();
        ASSERT_EQ(opened.size(), 1) << indexReference.toStdString();
        EXPECT_EQ(opened[0].id, take.id);
    }
}

TEST_F(PassageChooserTest, SavingTheEditOfAPassageThatHasGoneChangesNothing) {
    addCustom(u"Kept"_s);
    // The take is recorded on an id that no custom passage has, so an update that went by the id
    // alone would change its progress flag.
    const TranslationRecording take = addUnreferencedTake(u"rec_1"_s, u"Gone"_s);
    const Project before = *install->projects().activeProject();
    // Time moves on so that a project saved by mistake would get a stamp that differs from the
    // earlier one.
    install.clock().advance(std::chrono::hours(1));

    editor.update({.id = u"Gone"_s, .title = u"Gone"_s, .countsTowardProgress = false});

    EXPECT_EQ(install->takes().recordingById(take.id), take);
    EXPECT_EQ(install->projects().activeProject()->updatedAt, before.updatedAt);
    EXPECT_EQ(titlesOf(chooser.catalog().passagesOf(custom)), QStringList{u"Kept"_s});
}

TEST_F(PassageChooserTest, CorrectingAPassageWithoutAReferenceLeavesOtherSuchPassagesAlone) {
    addUnreferencedTake(u"rec_1"_s, u"Song"_s);
    const TranslationRecording other = addUnreferencedTake(u"rec_2"_s, u"Story"_s);
    // Neither take has a reference. Comparing references alone would treat the two empty ones as
    // equal and change both takes, so the id has to decide; the counts of 1 below confirm it.
    const Pericope song{.id = u"Song"_s};

    EXPECT_EQ(install->takes().updatePassageLabel(u"Hymn"_s, song), 1);
    // The same passage value is used again: the take still has no reference after the first call,
    // so it can still be found by id.
    EXPECT_EQ(install->takes().updatePassageReference(u"19023001-19023006"_s, song), 1);
    EXPECT_EQ(install->takes().recordingById(other.id), other);
}

TEST_F(PassageChooserTest, APassageOpensWhereWorkOnItGoesOn) {
    const Pericope genesis = chooser.catalog().passagesOf(chapter).front();
    // Selecting returns the tab and leaves it to the caller to switch, so each step sets the tab
    // and then reads it back.
    install->settings().setTabIndex(selectPassageForWork(install.state(), genesis));
    EXPECT_EQ(install->settings().currentTabIndex(), tabIndex::understand);

    install.addTake(test::makeChapterTake(u"rec_1"_s, 1, 1));
    install->settings().setTabIndex(selectPassageForWork(install.state(), genesis));
    EXPECT_EQ(install->settings().currentTabIndex(), tabIndex::translate);

    Project review = *install->projects().activeProject();
    // For this kind of project the take itself is opened as well: it becomes the recording in
    // focus for refining.
    review.bundleType = BundleType::refine;
    install->projects().updateProject(review);
    install->settings().setTabIndex(selectPassageForWork(install.state(), genesis));
    EXPECT_EQ(install->settings().currentTabIndex(), tabIndex::refine);
    EXPECT_EQ(install->takes().focus().refineRecording().value().id, u"rec_1"_s);
}

} // namespace
} // namespace orvel
