/*
 * Drives the sheet that seeds a project's glossary from installed content through a whole test
 * application. Bundles are imported or written to the profile, the sheet is shown over them, and
 * its list model, buttons, snack bars and the terms that end up in the app's state are checked.
 * Rows arrive some time after the list itself, so the helpers first wait for a titled row and then
 * tap it. Showing the sheet gives a task that ends with the sheet, which is why tests close it, by
 * Back or by a successful add, before they await that task.
 */
#include "app/app_scope.h"
#include "app/main_window.h"
#include "models/key_terms/key_term_query.h"
#include "providers/identities/identity_store.h"
#include "providers/key_terms/key_term_store.h"
#include "providers/orvel_app_state.h"
#include "providers/projects/project_store.h"
#include "services/content/install/content_bundle_service.h"
#include "services/key_terms/active_glossary.h"
#include "services/key_terms/glossary_archive.h"
#include "services/key_terms/key_term_seeding.h"
#include "services/key_terms/resource_seeding.h"
#include "services/system/desktop_quit_barrier.h"
#include "support/app/test_app.h"
#include "support/content/fixture_content.h"
#include "support/platform/scripted_disk.h"
#include "support/records/builders.h"
#include "support/waiting.h"
#include "utils/async.h"
#include "utils/files.h"
#include "utils/literals.h"
#include "views/key_terms/key_terms_context.h"
#include "views/key_terms/project_key_term_seed_sheet.h"
#include "views/kit/controls/button.h"
#include "views/kit/controls/text_field.h"
#include "views/kit/lists/list_view.h"
#include "views/kit/overlays/sheet.h"
#include "views/kit/overlays/snack_bar.h"
#include "views/kit/theme/text_block.h"

#include <QAccessible>
#include <QTemporaryDir>
#include <QTest>
#include <QTextLayout>
#include <gtest/gtest.h>

namespace orvel {
namespace {

// The service is taken by value so that the coroutine's own frame keeps it alive until the listing
// has come back. A reference could outlive the caller's pointer while the task is suspended.
QCoro::Task<QList<CatalogEntry>> installedEntries(std::shared_ptr<ContentBundleService> bundles) {
    co_return co_await bundles->listInstalledEntries(false);
}

/// The content service once the fixture bundles `ids` are installed; none when one was refused.
std::shared_ptr<ContentBundleService> installedFixtures(const test::TestApp& app,
                                                        const QStringList& ids) {
    std::shared_ptr<ContentBundleService> bundles = app.context().keyTerms.makeBundles();
    // Imports run one after another, and the first refusal ends the loop with null. An empty list
    // of ids imports nothing and still gives the service.
    for (const QString& id : ids) {
        if (!test::await(bundles->importContentBundle(test::fixtureBundle(id)))) {
            return nullptr;
        }
    }
    return bundles;
}

/// Shows the open project's seed sheet over what `bundles` lists as installed.
QCoro::Task<> showSeedSheet(const test::TestApp& app,
                            std::shared_ptr<ContentBundleService> bundles) {
    // The callback captures the service by value, since it may be called after this function has
    // returned. The project id is read once, now, so a project made active later does not change
    // which one the sheet was opened for.
    return showProjectKeyTermSeedSheet(
        app.context().keyTerms,
        {.listInstalledEntries = [bundles] { return installedEntries(bundles); },
         .projectId = app.state().projects().activeProjectId()});
}

// Covers the empty state of the sheet and the two ways on from it: the download button and the
// first row.
TEST(ProjectKeyTermSeedSheet, WithNothingInstalledOffersAHandMadeTermAndTheDownload) {
    test::TestApp app;
    const QString projectId = app.state().projects().activeProjectId();
    bool listed = false;
    auto shown = showProjectKeyTermSeedSheet(
        app.context().keyTerms,
        {.listInstalledEntries = [&listed]() -> QCoro::Task<QList<CatalogEntry>> {
             // The one entry listed is Bible text, which gives no terms, so the sheet still says
             // that there are no resources. The flag shows that the listing had been asked by the
             // time that message was up.
             listed = true;
             co_return QList<CatalogEntry>{
                 {.id = u"bible"_s, .contentType = ContentType::bibleText}};
         },
         .projectId = projectId});
    ASSERT_TRUE(
        test::waitUntil([&] { return app->shows(app.l10n().projectKeyTermSeedNoResources()); }));
    EXPECT_TRUE(listed);
    auto* download = app.window().findChild<Button*>(u"projectKeyTermDownloadResources"_s);
    ASSERT_TRUE(download);
    EXPECT_TRUE(download->isVisibleTo(&app.window()));

    // The first row adds a term by hand: the sheet gives way to the editor.
    auto* list = app.window().findChild<ListView*>(u"projectKeyTermSeedList"_s);
    ASSERT_TRUE(list);
    EXPECT_EQ(list->model()->index(0, 0).data().toString(), app.l10n().projectKeyTermAdd());
    emit list->rowTapped(list->model()->index(0, 0));
    // The seed sheet may be deleted or only hidden when the editor comes, and the guarded pointer
    // allows for both. A sheet that still shows after that is the editor.
    QPointer<ListView> seedList(list);
    ASSERT_TRUE(test::waitUntil([&] {
        return (!seedList || !seedList->isVisibleTo(&app.window())) &&
               app.context().ui.sheets.isShowing();
    }));
    app->goBack();
    app->settle();
}

/// The rows of the seed list, each as a screen reader names it.
QStringList rowNames(const ListView& list) {
    QStringList names;
    for (int row = 0; row < list.model()->rowCount(); ++row) {
        // The default role's text holds the title and, where there is one, the detail after the
        // language's comma. Callers that want the title alone cut at the first comma.
        names.append(list.model()->index(row, 0).data().toString());
    }
    return names;
}

// Compares the whole part before the first ", ", so "River" finds "River, ..." but not a longer
// word that starts the same. It therefore suits only languages that use this comma. The index is
// invalid when no row fits, and should be looked up again after the rows change.
QModelIndex rowOf(const ListView& list, const QString& title) {
    for (int row = 0; row < list.model()->rowCount(); ++row) {
        const QModelIndex index = list.model()->index(row, 0);
        if (index.data().toString().section(u", "_s, 0, 0) == title) {
            return index;
        }
    }
    return {};
}

/// The seed sheet's list once it shows the row titled `title`; null when it does not come.
ListView* seedListShowing(const test::TestApp& app, const QString& title) {
    auto* list = app.window().findChild<ListView*>(u"projectKeyTermSeedList"_s);
    // Only the rows are waited for: the list itself must already exist, so the sheet has to be
    // shown before this is called.
    if (!list || !test::waitUntil([&] { return rowOf(*list, title).isValid(); })) {
        return nullptr;
    }
    return list;
}

// Returns void because ASSERT_TRUE needs it. A missing row fails the test but leaves only this
// helper, and the caller runs on.
void tapRow(const test::TestApp& app, ListView& list, const QString& title) {
    const QModelIndex index = rowOf(list, title);
    ASSERT_TRUE(index.isValid()) << title.toStdString();
    // A row outside the viewport has its rectangle outside it too, and the click would miss.
    // Scrolling comes first for that reason.
    list.scrollTo(index);
    app->click(*list.viewport(), list.visualRect(index).center());
}

/// Shows the open project's seed sheet over the installed dictionary, with "River" ticked: its
/// list, or none where the sheet did not show it.
ListView* showRiverTicked(const test::TestApp& app, std::optional<QCoro::Task<>>& shown) {
    const auto bundles = installedFixtures(app, {u"ofxdict-eng-0"_s});
    if (!bundles) {
        return nullptr;
    }
    // The task goes into the caller's optional so that it outlives this helper and can be awaited
    // at the end of the test. It is set even when the row does not come and null is returned.
    shown.emplace(showSeedSheet(app, bundles));
    auto* list = seedListShowing(app, u"River"_s);
    if (list) {
        tapRow(app, *list, u"River"_s);
    }
    return list;
}

TEST(ProjectKeyTermSeedSheet, AddsTheTickedTermsOfTheInstalledContentWithTheirPassages) {
    test::TestApp app;
    const auto bundles = installedFixtures(app, {u"ofxguide-eng-41"_s, u"ofxdict-eng-0"_s});
    ASSERT_TRUE(bundles);
    const auto open = [&] { return showSeedSheet(app, bundles); };
    auto shown = open();
    // Waits for the title that is expected last, so that the comparison below does not run on a
    // list that is still filling.
    auto* list = seedListShowing(app, u"repent"_s);
    ASSERT_TRUE(list);
    QStringList titles;
    for (const QString& name : rowNames(*list)) {
        titles.append(name.section(u", "_s, 0, 0));
    }
    // The dictionary's articles come before the guide's terms.
    EXPECT_EQ(titles, (QStringList{app.l10n().projectKeyTermAdd(), u"Desert"_s, u"River"_s,
                                   u"Roof"_s, u"messenger"_s, u"repent"_s}));

    // A tick made while a filter hides other rows stays once it is cleared.
    auto* filter = list->parentWidget()->findChild<TextField*>();
    ASSERT_TRUE(filter);
    // The leading space and the capitals must not matter: " RIV" still finds "River". Two rows are
    // left because the row for adding by hand stays beside the one match.
    app->fill(*filter, u" RIV"_s);
    EXPECT_EQ(rowNames(*list).size(), 2) << rowNames(*list).join(u" | "_s).toStdString();
    tapRow(app, *list, u"River"_s);
    // A screen reader hears the tick that is drawn.
    EXPECT_EQ(rowOf(*list, u"River"_s).data(Qt::CheckStateRole), QVariant(Qt::Checked));
    app->fill(*filter, {});
    // Roof was not tapped, so it is unticked but does have a check state. The row for adding by
    // hand has none at all, hence the invalid value expected of it.
    EXPECT_EQ(rowOf(*list, u"Roof"_s).data(Qt::CheckStateRole), QVariant(Qt::Unchecked));
    EXPECT_FALSE(list->model()->index(0, 0).data(Qt::CheckStateRole).isValid()) << "adding by hand";
    tapRow(app, *list, u"messenger"_s);
    // The button's text carries the number of ticks, so finding it with 2 shows that the tick made
    // under the filter is counted along with the later one. A successful add closes the sheet, so
    // the task can be awaited without going back.
    app->click(app.l10n().projectKeyTermSeedAdd(2));
    ASSERT_TRUE(app->waitFor(app.l10n().projectKeyTermSeedAddedCount(2)));
    test::await(std::move(shown));

    const QList<ProjectKeyTerm> terms = sortedActiveKeyTerms(app.state());
    const auto river = findProjectKeyTermByLabel(terms, u"River"_s);
    const auto messenger = findProjectKeyTermByLabel(terms, u"messenger"_s);
    ASSERT_TRUE(river && messenger);
    EXPECT_EQ(terms.size(), 2);
    // A range holds its first and last reference. Comparing them shows that a term brings its
    // passages along from its source, not just its word.
    EXPECT_EQ(river->passageRefs, (QList{TermPassageRange{41001004, 41001005}}));
    EXPECT_EQ(messenger->passageRefs, (QList{TermPassageRange{41001001, 41001008}}));
    EXPECT_FALSE(messenger->term.audioRef.isEmpty()) << "the guide's recording of the term";

    // What is in the glossary now can no longer be ticked.
    auto again = open();
    list = seedListShowing(app, u"River"_s);
    ASSERT_TRUE(list);
    const QModelIndex added = rowOf(*list, u"River"_s);
    EXPECT_TRUE(added.data().toString().endsWith(app.l10n().projectKeyTermSeedAlreadyAdded()));
    EXPECT_FALSE(added.flags().testFlag(Qt::ItemIsEnabled));
    // The row is still a valid index, so the tap is carried out, but a disabled row must not take
    // it. The button is then found by its text for 0 ticks and cannot be pressed.
    tapRow(app, *list, u"River"_s);
    auto* add = app->tryFind(app.l10n().projectKeyTermSeedAdd(0));
    ASSERT_TRUE(add);
    EXPECT_FALSE(add->isEnabled());
    // Nothing was added this time, so the sheet does not close by itself and must be left before
    // its task is awaited.
    app->goBack();
    test::await(std::move(again));
}

TEST(ProjectKeyTermSeedSheet, StaysOpenWithItsTicksWhenTheDiskRefusesTheTerms) {
    test::TestApp app;
    std::optional<QCoro::Task<>> shown;
    auto* list = showRiverTicked(app, shown);
    ASSERT_TRUE(list);

    // Pressed again while the disk still refuses, the terms that the first press could not write
    // are not reported as already in the glossary.
    const QPointer<ListView> stays(list);
    app.profile.disk().setFailing(true);
    for (int press = 1; press <= 2; ++press) {
        // Cleared before each press, or the message left by the first would satisfy the wait for
        // the second.
        app.context().ui.snackBars.clear();
        app->click(app.l10n().projectKeyTermSeedAdd(1));
        EXPECT_TRUE(test::waitUntil([&] {
            return app.snackBarText() == app.l10n().projectKeyTermSaveFailed();
        })) << press;
        ASSERT_TRUE(stays && stays->isVisibleTo(&app.window())) << press;
    }
    // The disk has to work again before the last press. Until then the tick and the button's count
    // of 1 must have survived both refusals.
    app.profile.disk().setFailing(false);
    EXPECT_EQ(rowOf(*list, u"River"_s).data(Qt::CheckStateRole), QVariant(Qt::Checked));
    EXPECT_TRUE(app->find(app.l10n().projectKeyTermSeedAdd(1)).isEnabled());

    // Once the disk takes them, the summary counts the term that the refused presses added.
    app.context().ui.snackBars.clear();
    app->click(app.l10n().projectKeyTermSeedAdd(1));
    test::await(std::move(*shown));
    EXPECT_EQ(app.snackBarText(), app.l10n().projectKeyTermSeedAddedCount(1));
}

TEST(ProjectKeyTermSeedSheet, ATickedTermAddedAnotherWayMeanwhileIsNoLongerTicked) {
    test::TestApp app;
    std::optional<QCoro::Task<>> shown;
    auto* list = showRiverTicked(app, shown);
    ASSERT_TRUE(list);
    ASSERT_TRUE(app->tryFind(app.l10n().projectKeyTermSeedAdd(1)));

    // Loads the same candidates that the sheet offers, so that the term can be made here without
    // touching the sheet.
    const QList<ProjectKeyTermSeedCandidate> candidates =
        test::await(loadSeedCandidates(app.context().keyTerms.content));
    const auto river = std::ranges::find_if(
        candidates, [](const auto& candidate) { return candidate.label() == u"River"; });
    ASSERT_NE(river, candidates.end());
    // The outcome is built from the glossary as it stands and saved straight to the store. The
    // open sheet can learn of it only by following the app's state.
    const ProjectKeyTermSeedOutcome added = seedProjectKeyTerm(
        *river, activeKeyTerms(app.state()), u"elsewhere"_s, app.context().keyTerms.clock.nowUtc());
    app.state().keyTerms().saveProjectKeyTerm(added.term, app.state().projects().activeProjectId());

    ASSERT_TRUE(test::waitUntil([&] {
        return rowOf(*list, u"River"_s)
            .data()
            .toString()
            .endsWith(app.l10n().projectKeyTermSeedAlreadyAdded());
    }));
    EXPECT_EQ(rowOf(*list, u"River"_s).data(Qt::CheckStateRole), QVariant(Qt::Unchecked));
    // The count in the button's text falls from 1 to 0 together with the tick, and with nothing
    // left to add the button is disabled.
    auto* add = app->tryFind(app.l10n().projectKeyTermSeedAdd(0));
    ASSERT_TRUE(add);
    EXPECT_FALSE(add->isEnabled());
    app->goBack();
    test::await(std::move(*shown));
}

TEST(ProjectKeyTermSeedSheet, OffersAHandMadeTermOnceTheProjectTurnsOutToBeOurs) {
    test::TestApp app;
    Project project = *app.state().projects().activeProject();
    // With this bundle type and another creator's fingerprint, the local user may not edit the
    // glossary. The assertion below holds that precondition, without which the missing row would
    // prove nothing.
    project.bundleType = BundleType::refine;
    project.creatorFingerprint = u"creator"_s;
    app.state().projects().updateProject(project);
    ASSERT_FALSE(mayEditActiveGlossary(app.state()));

    auto shown = showSeedSheet(app, installedFixtures(app, {}));
    ASSERT_TRUE(
        test::waitUntil([&] { return app->shows(app.l10n().projectKeyTermSeedNoResources()); }));
    auto* list = app.window().findChild<ListView*>(u"projectKeyTermSeedList"_s);
    ASSERT_TRUE(list);
    // The sheet still opens without the right to edit; only the row for adding by hand is left
    // out.
    EXPECT_FALSE(rowNames(*list).contains(app.l10n().projectKeyTermAdd()));

    // Taking the creator's fingerprint as the local one makes the project editable while the sheet
    // is open, and the row must come without reopening it. value(0) gives an empty string for an
    // empty list, so the wait is also sound before any row exists.
    app.state().identities().setLocalFingerprint(project.creatorFingerprint);
    EXPECT_TRUE(test::waitUntil(
        [&] { return rowNames(*list).value(0) == app.l10n().projectKeyTermAdd(); }));
    app->goBack();
    test::await(std::move(shown));
}

TEST(ProjectKeyTermSeedSheet, AddsToTheGlossaryAsItIsOnceTheTermsAreMade) {
    test::TestApp app;
    const QString projectId = app.state().projects().activeProjectId();
    std::optional<QCoro::Task<>> shown;
    ASSERT_TRUE(showRiverTicked(app, shown));

    // The terms are made on a worker: a project chosen meanwhile takes none of them.
    // Pressed without waiting, so that the change below comes before the worker's answer.
    const auto press = [&] {
        // The button is looked up on each press by its text for one tick, so a press also fails if
        // the tick was lost in between.
        QTest::mouseClick(&app->find(app.l10n().projectKeyTermSeedAdd(1)), Qt::LeftButton);
    };
    press();
    // Creating a project makes it the active one, so by the time the worker answers, the active
    // project is no longer the one that the sheet was opened for.
    app.state().projects().createProject(test::makeProject(u"other"_s));
    EXPECT_TRUE(test::waitUntil(
        [&] { return app.snackBarText() == app.l10n().projectKeyTermSaveFailed(); }));
    // Checked twice: here for the new project, which is active now, and below for the first one
    // once it is active again. Neither may have received the term.
    EXPECT_TRUE(activeKeyTerms(app.state()).isEmpty());
    // The refused save left the sheet open with River ticked, so the second press needs only the
    // first project to be active again.
    app.state().projects().setActiveProject(projectId);
    EXPECT_TRUE(activeKeyTerms(app.state()).isEmpty());

    // A term of the same word saved meanwhile gains the source, and no second term is made.
    press();
    // Saved between the press and the worker's answer, without any source. "river" and "River"
    // count as the same word, so the seeding has to attach to this term: its id stays "hand" and
    // its sources go from 0 to 1.
    app.state().keyTerms().saveProjectKeyTerm({.id = u"hand"_s, .term = {.label = u"river"_s}},
                                              projectId);
    ASSERT_TRUE(app->waitFor(app.l10n().projectKeyTermSeedAttachedCount(1)));
    test::await(std::move(*shown));
    const QList<ProjectKeyTerm> terms = activeKeyTerms(app.state());
    ASSERT_EQ(terms.size(), 1);
    EXPECT_EQ(terms.at(0).id, u"hand"_s);
    EXPECT_EQ(terms.at(0).sources.size(), 1);
}

TEST(ProjectKeyTermSeedSheet, AQuitWhileTheTermsAreMadeWaitsForThemToReachTheDisk) {
    // Declared outside the block so that the folder outlives the first app, which is gone before
    // the second one opens the same profile.
    const QTemporaryDir base;
    {
        test::TestApp app{{.profileBase = base.path()}};
        std::optional<QCoro::Task<>> shown;
        ASSERT_TRUE(showRiverTicked(app, shown));
        // Asked before a worker has made the term, the end waits for it.
        QTest::mouseClick(&app->find(app.l10n().projectKeyTermSeedAdd(1)), Qt::LeftButton);
        // Asked right after the press, with no wait in between. The barrier must already hold at
        // this point, or the app could end before the term is written.
        app.requestClose();
        EXPECT_TRUE(app.context().quitBarrier.isHolding());
        ASSERT_TRUE(test::waitUntil([&] { return app.hasEnded(); }));
        EXPECT_TRUE(findProjectKeyTermByLabel(activeKeyTerms(app.state()), u"River"_s));
        // The task is finished here, while the app that its sheet belongs to still exists.
        test::await(std::move(*shown));
    }
    // This app imports and seeds nothing itself, so a River found in it can only have come from
    // what the first one wrote.
    test::TestApp app{{.install = test::Install::empty, .profileBase = base.path()}};
    // Records are read asynchronously. Without this wait, an empty glossary might only mean that
    // the reading was not done.
    test::await(app.state().allRecordsRead());
    EXPECT_TRUE(findProjectKeyTermByLabel(activeKeyTerms(app.state()), u"River"_s));
}

TEST(ProjectKeyTermSeedSheet, TellsAReaderARowsTitleAndDetailApartWithTheLanguagesOwnComma) {
    const std::pair<QString, QString> cases[] = {{u"en"_s, u", "_s}, {u"ar"_s, u"، "_s}};
    for (const auto& [language, comma] : cases) {
        test::TestApp app({.language = language});
        const auto bundles = installedFixtures(app, {u"ofxdict-eng-0"_s});
        ASSERT_TRUE(bundles);
        auto shown = showSeedSheet(app, bundles);
        auto* list = app.window().findChild<ListView*>(u"projectKeyTermSeedList"_s);
        ASSERT_TRUE(list);
        // The list exists as soon as the sheet is shown, before its rows, and takes the sheet's
        // title as its accessible name.
        EXPECT_EQ(QAccessible::queryAccessibleInterface(list)->text(QAccessible::Name),
                  app.l10n().projectKeyTermSeedTitle());
        // Finds the row by its first letters, as rowOf cuts at ", " and would not find the title
        // in the Arabic case.
        const auto desert = [&] {
            const QStringList names = rowNames(*list);
            const auto found = std::ranges::find_if(
                names, [](const QString& name) { return name.startsWith(u"Desert"_s); });
            return found == names.end() ? QString() : *found;
        };
        ASSERT_TRUE(test::waitUntil([&] { return !desert().isEmpty(); })) << language.toStdString();
        EXPECT_TRUE(desert().startsWith(u"Desert"_s + comma)) << desert().toStdString();
        // Something must follow the comma: "Desert" has 6 characters and either separator 2, so a
        // name of 8 would have no detail.
        EXPECT_GT(desert().size(), u"Desert"_s.size() + comma.size());
        app->goBack();
        test::await(std::move(shown));
    }
}

// Installed content is written elsewhere: a word that overrides its direction, or runs to a
// megabyte, shows as its letters read and only as far as a row could show it.
TEST(ProjectKeyTermSeedSheet, ShowsTheWordsAndNamesOfInstalledContentWithoutTheirOverrides) {
    test::TestApp app;
    // These files are written straight into the profile's content folder instead of being
    // imported, so the service meets them as content that is already installed.
    const QString folder = app.profile.supportPath(u"content_bundles/ofxdict/eng/9"_s);
    test::makeFile(folder + u"/manifest.json"_s,
                   R"({"contentType": "dictionary", "derivedFrom": "Source"})");
    const QString entry = uR"({"title": "%1", "language": "%2", "content_id": 7,
        "associations": {"passage": [{"start_ref": "01001001", "end_ref": "01001002"}]}})"_s;
    // The doubled backslash leaves a JSON escape in the file, and the override character appears
    // only when the file is parsed. The second title is "Long " 200,000 times over, which makes
    // 1,000,000 characters.
    test::makeFile(folder + u"/entries.json"_s,
                   (uR"({"entries": [)"_s + entry.arg(u"\\u202Erevir"_s, u"\\u202Eeng"_s) + u',' +
                    entry.arg(u"Long "_s.repeated(200'000), u"eng"_s) + u"]}"_s)
                       .toUtf8());
    const auto bundles = app.context().keyTerms.makeBundles();
    // The second source is a glossary whose own name starts with the override. That name shows in
    // the detail of a row, so the check covers details as well as titles.
    const QString file = app.profile.outsidePath(u"lake.orvel"_s);
    writeFileDurably(file, *encodeGlossaryArchive(
                               {}, glossaryManifestForProject(u"d1"_s, u"eng"_s, u"\u202Eekal"_s),
                               {{.termId = u"e1"_s, .term = {.label = u"Ark"_s}}}));
    ASSERT_TRUE(test::await(bundles->importContentBundle(file)));

    auto shown = showSeedSheet(app, bundles);
    ListView* list = seedListShowing(app, u"revir"_s);
    ASSERT_TRUE(list);
    const QStringList names = rowNames(*list);
    // One row must satisfy everything at once: the word, its language and no override character.
    // The comma after "revir" also shows that nothing stands between the title and the separator.
    for (const QString& word : {u"revir, "_s, u"ekal"_s}) {
        EXPECT_TRUE(std::ranges::any_of(names,
                                        [&](const QString& name) {
                                            return name.contains(word) && name.contains(u"eng"_s) &&
                                                   !name.contains(QChar(0x202E));
                                        }))
            << word.toStdString() << ": " << names.join(u'|').toStdString();
    }
    // Picks the longest name by its size. It must still start as the long title does, yet stay
    // below 3,000 of its 1,000,000 characters.
    const auto longest = std::ranges::max(names, {}, &QString::size);
    EXPECT_TRUE(longest.startsWith(u"Long Long"_s));
    EXPECT_LT(longest.size(), 3'000);
    app->goBack();
    test::await(std::move(shown));
}

} // namespace
} // namespace orvel

namespace orvel {
namespace {

/// Where the cursor before the character at `at` stands on a line laid out as a row's title is.
qreal cursorX(const QString& text, int at) {
    // Uses the font and the paragraph direction of a row's title, as both decide where a letter
    // lands. Only comparisons between positions in the same text mean anything.
    QTextLayout layout(text, type::bodyLarge.font());
    QTextOption option;
    option.setTextDirection(paragraphDirection(text, Qt::LeftToRight));
    layout.setTextOption(option);
    // Lines can be created only between beginLayout and endLayout.
    layout.beginLayout();
    QTextLine line = layout.createLine();
    // Wide enough to keep a label on a single line; a position past a line break could not be
    // measured on this one.
    line.setLineWidth(10'000);
    layout.endLayout();
    return line.cursorToX(at);
}

// A glossary's name comes from whoever made the file, in any direction.
TEST(ProjectKeyTermSeedSheet, AnInstalledGlossaryNamedInTheOtherDirectionKeepsItsLanguageAfter) {
    test::TestApp app;
    const auto bundles = app.context().keyTerms.makeBundles();
    const QString file = app.profile.outsidePath(u"lake.orvel"_s);
    const ExportedGlossaryTerm ark{.termId = u"e1"_s, .term = {.label = u"Ark"_s}};
    writeFileDurably(
        file, *encodeGlossaryArchive(
                  {}, glossaryManifestForProject(u"d1"_s, u"arb"_s, u"فريق البحيرة"_s), {ark}));
    ASSERT_TRUE(test::await(bundles->importContentBundle(file)));
    auto shown = showSeedSheet(app, bundles);
    auto* list = app.window().findChild<ListView*>(u"projectKeyTermSeedList"_s);
    ASSERT_TRUE(list);
    QString label;
    // The sheet fills its list later, so the label is taken again on each try until a row names
    // the language.
    ASSERT_TRUE(test::waitUntil([&] {
        const QStringList names = rowNames(*list);
        const auto found = std::ranges::find_if(
            names, [](const QString& name) { return name.contains(u"arb"_s); });
        label = found == names.end() ? QString() : *found;
        return !label.isEmpty();
    }));
    const int name = int(label.indexOf(u"فريق"_s));
    const int language = int(label.indexOf(u"arb"_s));
    // The name is 12 characters long, 4 and a space and 7, so name + 12 is the cursor after its
    // last letter. Written right to left, its start lies to the right of its end; the larger of
    // the two is its right edge whichever way it runs, and the language must begin beyond that.
    EXPECT_LT(std::max(cursorX(label, name), cursorX(label, name + 12)), cursorX(label, language));
    app->goBack();
    test::await(std::move(shown));
}

} // namespace
} // namespace orvel
