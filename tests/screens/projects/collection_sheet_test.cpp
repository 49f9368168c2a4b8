/*
 * Drives the collection and project selector sheets through a whole test app, by the words on
 * screen, and then checks what the collection store holds. Each test first fills the project and
 * collection stores, then opens a sheet over them, so the sheet starts from that data. Clicks and
 * typing go to the sheet, and its result is read back from the store, in most cases after waiting
 * for the change to arrive. Projects from the builder have the id "id-" followed by their name,
 * which is how the expected member lists are written.
 */
#include "app/main_window.h"
#include "providers/projects/collection_store.h"
#include "providers/projects/project_store.h"
#include "providers/settings/settings_store.h"
#include "screens/projects/collection_sheet.h"
#include "screens/projects/project_selector_sheet.h"
#include "services/projects/collection_form.h"
#include "support/app/test_app.h"
#include "support/records/builders.h"
#include "support/thread_clock.h"
#include "support/ui/accessible_controls.h"
#include "support/waiting.h"
#include "utils/text.h"
#include "views/kit/controls/button.h"
#include "views/kit/controls/label.h"
#include "views/kit/controls/text_field.h"
#include "views/kit/controls/toggles.h"

#include <QApplication>
#include <gtest/gtest.h>

namespace orvel {
namespace {

using test::namedProject;
using test::TestApp;

// A whole organisation's projects would take a second to show, one row each.
TEST(CollectionSheet, MakesRowsOnlyForTheProjectsInView) {
    TestApp app({.install = test::Install::withIdentity});
    for (int number = 0; number < 300; ++number) {
        app.state().projects().putProject(namedProject(u"Project %1"_s.arg(number)));
    }
    showCollectionSheet(app.context().projects);
    app->settle();
    // Without this check the limit below would also pass for a sheet that made no rows at all.
    EXPECT_TRUE(app->shows(u"Project 0"_s));
    // One row for each project would give 300, so a count under 100 shows that rows out of view
    // were not made.
    EXPECT_LT(app.window().findChildren<CheckRow*>().size(), 100);
}

// Follows one sheet after another over the same store: a first collection is created, then edited
// unchanged, then copied. The later steps rely on the collection left by the earlier ones.
TEST(CollectionSheet, NeedsTwoOfOneTypeAndWarnsOfATwin) {
    TestApp app({.install = test::Install::withIdentity});
    for (const Project& project : {namedProject(u"Hill"_s), namedProject(u"River"_s),
                                   namedProject(u"Water"_s, ProjectType::health),
                                   namedProject(u"Shared"_s, ProjectType::resource)}) {
        app.state().projects().putProject(project);
    }
    CollectionStore& collections = app.state().collections();
    showCollectionSheet(app.context().projects);
    app->type(u"All"_s);
    EXPECT_FALSE(app->shows(u"Shared"_s));
    app->click(u"River"_s);
    EXPECT_TRUE(app->shows(u"Different type — can't mix"_s));
    // River has already set the type, so this click on a health project adds nothing. The count
    // stays at one and the sheet still asks for two.
    app->click(u"Water"_s);
    EXPECT_TRUE(app->shows(u"Choose at least 2 projects"_s));
    app->click(u"Hill"_s);
    app->click(u"Create collection"_s);
    // On an empty list, value(0) gives a default Collection, so a failed creation shows up as a
    // mismatch below and not as a crash.
    const Collection first = collections.collections().value(0);
    // Members are stored in the order they were clicked, River before Hill, not in the order they
    // were put in the store.
    EXPECT_EQ(first.projectIds, (QStringList{u"id-River"_s, u"id-Hill"_s}));
    EXPECT_EQ(first.projectType, ProjectType::ancient);

    // A collection holds the same projects as itself, so the search for twins must leave out the
    // one being edited.
    showCollectionSheet(app.context().projects, first);
    app->click(u"Save"_s);
    EXPECT_FALSE(app->shows(u"Same projects"_s));

    showCollectionSheet(app.context().projects);
    app->type(u"Twin"_s);
    // Clicked in the opposite order to the first collection: Hill, River against River, Hill still
    // counts as a twin, so order plays no part in the comparison.
    app->click(u"Hill"_s);
    app->click(u"River"_s);
    app->click(u"Create collection"_s);
    // Cancel answers only the warning. Nothing is stored, and the form keeps its name and choices,
    // so the same button can be clicked again.
    app->click(u"Cancel"_s);
    EXPECT_EQ(collections.collections().size(), 1);
    app->click(u"Create collection"_s);
    app->click(u"Create anyway"_s);
    EXPECT_TRUE(test::waitUntil([&] { return collections.collections().size() == 2; }));
}

// A member in the bin is not shown, but comes back with its project; one deleted for good goes.
// The collection then shows what another shows, which makes it a twin.
TEST(CollectionSheet, AnEditKeepsAMemberThatIsInTheBin) {
    TestApp app({.install = test::Install::withIdentity});
    for (const QString& name : {u"Hill"_s, u"River"_s, u"Lake"_s, u"Gone"_s}) {
        app.state().projects().putProject(namedProject(name));
    }
    CollectionStore& collections = app.state().collections();
    collections.createCollection({.id = u"pair"_s,
                                  .name = u"Pair"_s,
                                  .projectIds = {u"id-River"_s, u"id-Hill"_s},
                                  .projectType = ProjectType::ancient});
    collections.createCollection(
        {.id = u"c"_s,
         .name = u"Teams"_s,
         .projectIds = {u"id-Hill"_s, u"id-Lake"_s, u"id-Gone"_s, u"id-River"_s},
         .projectType = ProjectType::ancient});
    app.state().projects().softDeleteProject(u"id-Lake"_s);
    app.state().deleteProject(u"id-Gone"_s);

    showCollectionSheet(app.context().projects, *collections.collectionById(u"c"_s));
    EXPECT_FALSE(app->shows(u"Lake"_s));
    app->fill(app->find(app.l10n().collectionNameLabel()), u"Our teams"_s);
    app->click(u"Save"_s);
    // With Lake and Gone out of sight, "Teams" shows Hill and River, the same two as "Pair", so
    // the save needs this second answer.
    app->click(u"Create anyway"_s);
    // An assertion that ends the test, since the members read next would still be the old ones if
    // the save had not arrived.
    ASSERT_TRUE(test::waitUntil(
        [&] { return collections.collectionById(u"c"_s)->name == u"Our teams"_s; }));
    // From Hill, Lake, Gone, River only Gone is dropped. Lake keeps its place between the two
    // members that were shown.
    EXPECT_EQ(collections.collectionById(u"c"_s)->projectIds,
              (QStringList{u"id-Hill"_s, u"id-Lake"_s, u"id-River"_s}));

    app.state().projects().restoreProject(u"id-Lake"_s);
    EXPECT_EQ(collections.projectsInCollection(u"c"_s).size(), 3);
}

// Once the members are all of another type, one in the bin would mix the types when it came back.
TEST(CollectionSheet, AnEditOfTheTypeLeavesAMemberInTheBinOfTheOldType) {
    TestApp app({.install = test::Install::withIdentity});
    for (const Project& project :
         {namedProject(u"Hill"_s), namedProject(u"River"_s), namedProject(u"Lake"_s),
          namedProject(u"Water"_s, ProjectType::health),
          namedProject(u"Well"_s, ProjectType::health)}) {
        app.state().projects().putProject(project);
    }
    CollectionStore& collections = app.state().collections();
    collections.createCollection({.id = u"c"_s,
                                  .name = u"Teams"_s,
                                  .projectIds = {u"id-Hill"_s, u"id-Lake"_s, u"id-River"_s},
                                  .projectType = ProjectType::ancient});
    app.state().projects().softDeleteProject(u"id-Lake"_s);

    showCollectionSheet(app.context().projects, *collections.collectionById(u"c"_s));
    // The order matters: the first two clicks untick Hill and River, which frees the type, and
    // only then can the health projects Water and Well be ticked.
    for (const QString& name : {u"Hill"_s, u"River"_s, u"Water"_s, u"Well"_s}) {
        app->click(name);
    }
    app->click(u"Save"_s);
    ASSERT_TRUE(test::waitUntil(
        [&] { return collections.collectionById(u"c"_s)->projectType == ProjectType::health; }));
    EXPECT_EQ(collections.collectionById(u"c"_s)->projectIds,
              (QStringList{u"id-Water"_s, u"id-Well"_s}));
}

// A name from elsewhere may carry line breaks, bells, spaces and marks of direction.
TEST(CollectionSheet, ShowsAStoredNameOnOneLineAndEachBadgeWithTheFirstLetterThatShows) {
    TestApp app;
    // The id is built from the raw name, so the member ids below must repeat the same invisible
    // characters to match.
    app.state().projects().putProject(namedProject(u" \u202Eriver"_s));
    app.state().projects().putProject(namedProject(u"\u0007hill"_s));
    app.state().projects().putProject(namedProject(u"\u200F\u200B\u200Dwell"_s));
    CollectionStore& collections = app.state().collections();
    collections.createCollection({.id = u"c"_s,
                                  .name = u"All\nteams\u0007"_s,
                                  .projectIds = {u"id- \u202Eriver"_s, u"id-\u0007hill"_s}});
    showCollectionSheet(app.context().projects, *collections.collectionById(u"c"_s));
    // The line break becomes a space, so the words stay apart, while the bell at the end vanishes.
    EXPECT_EQ(app->find<TextField>().text(), u"All teams"_s);
    EXPECT_TRUE(app->shows(u"R"_s));
    EXPECT_TRUE(app->shows(u"H"_s));
    // Well is not a member, but the sheet lists it as a project to choose, so its badge is shown
    // too.
    EXPECT_TRUE(app->shows(u"W"_s));
}

/// The projects Hill and River, and the collection "c" called `name` that lists `members`.
CollectionStore& collectionOverHillAndRiver(TestApp& app, const QString& name,
                                            const QStringList& members) {
    app.state().projects().putProject(namedProject(u"Hill"_s));
    app.state().projects().putProject(namedProject(u"River"_s));
    CollectionStore& collections = app.state().collections();
    collections.createCollection({.id = u"c"_s, .name = name, .projectIds = members});
    // The store belongs to the app, so the reference holds only while the caller's app lives.
    return collections;
}

// A damaged row may name a member twice: it is still one member.
TEST(CollectionSheet, CountsAProjectNamedTwiceAsOneMember) {
    TestApp app;
    CollectionStore& collections =
        collectionOverHillAndRiver(app, u"Twice"_s, {u"id-Hill"_s, u"id-Hill"_s});
    showProjectSelectorSheet(app.context().projects);
    EXPECT_TRUE(app->shows(u"1 project"_s));

    showCollectionSheet(app.context().projects, *collections.collectionById(u"c"_s));
    EXPECT_TRUE(app->shows(u"Choose at least 2 projects"_s));
    // Two entries for Hill make one member, which is below the minimum of two, so the edit can't
    // be saved until River is added.
    EXPECT_FALSE(app->find(u"Save"_s).isEnabled());
    app->click(u"River"_s);
    app->click(u"Save"_s);
    EXPECT_TRUE(test::waitUntil([&] {
        return collections.collectionById(u"c"_s)->projectIds ==
               QStringList({u"id-Hill"_s, u"id-River"_s});
    }));
}

// The collection may go while its sheet is open: saving changes nothing, and says so.
TEST(CollectionSheet, SaysThatAnEditOfACollectionDeletedMeanwhileWasNotSaved) {
    TestApp app;
    CollectionStore& collections =
        collectionOverHillAndRiver(app, u"Both"_s, {u"id-Hill"_s, u"id-River"_s});
    // The returned value is kept because the test reads the sheet's result at the end.
    auto sheet = showCollectionSheet(app.context().projects, *collections.collectionById(u"c"_s));
    collections.deleteCollection(u"c"_s);
    app->click(u"Save"_s);
    EXPECT_TRUE(
        test::waitUntil([&] { return app.snackBarText() == app.l10n().collectionGoneNotSaved(); }));
    // The failed save leaves the sheet open, and the empty store shows that the collection was not
    // created again.
    EXPECT_TRUE(app->shows(app.l10n().editCollection()));
    EXPECT_TRUE(collections.collections().isEmpty());
    // The sheet has to be closed before its result is awaited. Leaving it this way gives no
    // collection, hence nullopt.
    app->goBack();
    EXPECT_EQ(test::await(std::move(sheet)), std::nullopt);
}

} // namespace
} // namespace orvel
