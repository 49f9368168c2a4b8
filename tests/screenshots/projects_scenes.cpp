/*
 * Pictures the sheets for choosing, editing and creating projects, the coverage of passages, and
 * names that are hard to lay out. The walks put projects and collections straight into the stores
 * and then open the sheets over them, clicking by name, id or localized label. Sheets lie over one
 * another, so each goBack takes away the top one and uncovers what the next click needs. Some
 * later steps use state left by earlier ones, such as the active project, so their order matters.
 */
#include "app/app_navigator.h"
#include "providers/identities/identity_store.h"
#include "providers/projects/collection_store.h"
#include "providers/projects/project_store.h"
#include "screenshots/scene.h"
#include "support/records/builders.h"
#include "views/context/navigator.h"
#include "views/coverage/passage_coverage_view.h"
#include "views/kit/overlays/snack_bar.h"

namespace orvel::test {
namespace {

// The name serves as the id too, so the walks can pass a name wherever a store wants an id. Two
// projects of one name would therefore share an id. The creator is the local identity, and a
// project without a bundle type has none set.
void addProject(TestApp& app, const QString& name, ProjectType type, int colorIndex,
                std::optional<BundleType> bundleType = {}) {
    app.state().projects().putProject(
        {.id = name,
         .name = name,
         .colorIndex = colorIndex,
         .projectType = type,
         .creatorFingerprint = app.state().identities().localFingerprint(),
         .bundleType = bundleType});
}

const Scene sheets("projects-sheets", [](TestApp& app, const Shoot& shoot) {
    const AppLocalizations& l10n = app.l10n();
    addProject(app, u"Hill team"_s, ProjectType::ancient, 2);
    addProject(app, u"River team"_s, ProjectType::ancient, 4, BundleType::sync);
    addProject(app, u"Clean water"_s, ProjectType::health, 6);
    addProject(app, u"Published Luke"_s, ProjectType::resource, 8);
    addProject(app, u"Old trial"_s, ProjectType::media, 10);
    // Has to come before the selector opens, as the button for deleting permanently that is
    // clicked below belongs to a deleted project.
    app.state().projects().softDeleteProject(u"Old trial"_s);
    app.state().collections().createCollection({.id = u"all"_s,
                                                .name = u"All teams"_s,
                                                .projectIds = {u"Hill team"_s, u"River team"_s},
                                                .projectType = ProjectType::ancient});
    app.navigator().enterCollectionView(u"all"_s);
    app.context().navigator.showProjectSelectorSheet();
    shoot(u"projects-selector"_s);

    app->click(l10n.deletePermanentlyTooltip());
    shoot(u"projects-delete"_s);
    // Leaves the question without confirming it, which brings back the selector for the next
    // steps.
    app->goBack();
    // The row is found by a name made of "collection-" and the id given above, so it is the same
    // in every language.
    app->rightClick(u"collection-all"_s);
    app->click(l10n.editAction());
    shoot(u"projects-collection"_s);
    app->goBack();
    // One sheet over another, as a rename over the list of projects.
    app->rightClick(u"Clean water"_s);
    app->click(l10n.editAction());
    shoot(u"projects-rename"_s);
    app->goBack();

    app->click(l10n.newProject());
    app->click(localizedLabel(ProjectType::literacy, l10n));
    shoot(u"projects-create"_s);
    app->fill(app->find(l10n.projectName()), u"Hill team 2"_s);
    // The disk fails for this one attempt. The name is filled in first, so that the attempt gets
    // as far as writing, and the sheet stays open for the steps on stages that follow.
    app.profile.disk().setFailing(true);
    app->click(l10n.createProject());
    // The failure is told some time after the click, so the picture waits for its message.
    std::ignore = app->waitFor(l10n.projectCreateFailed());
    shoot(u"projects-create-failed"_s);
    app.profile.disk().setFailing(false);
    // Takes the failure message away, which would otherwise still stand in the pictures of the
    // stages.
    app.context().ui.snackBars.clear();
    app->click(u"create-stages-row"_s);
    app->click(l10n.stageModeCommunity());
    shoot(u"projects-stages-community"_s);
    app->click(l10n.stageModeCustom());
    app->fill(app->find(u"stage-name-0"_s), u"First draft"_s);
    shoot(u"projects-stages-custom"_s);
});

const Scene coverage("projects-coverage", [](TestApp& app, const Shoot& shoot) {
    Project project = *app.state().projects().activeProject();
    // The count is given along with the mode, so the takes below can stand at stages up to 5.
    project.stages = {.mode = StageListMode::community, .count = communityStageCount};
    app.state().projects().updateProject(project);

    const std::tuple<QString, int, int> sections[] = {{u"The Word became flesh"_s, 1, 18},
                                                      {u"The testimony of John"_s, 19, 28},
                                                      {u"The Lamb of God"_s, 29, 34},
                                                      {u"The first disciples"_s, 35, 42},
                                                      {u"Philip and Nathanael"_s, 43, 51}};
    QList<Pericope> passages;
    // First and last verse are added to 43001000: verses 19 to 28 give "43001019-43001028" beside
    // the readable "1:19–28".
    for (const auto& [title, first, last] : sections) {
        passages.append({.id = title,
                         .book = u"John"_s,
                         .reference = u"1:%1–%2"_s.arg(first).arg(last),
                         .title = title,
                         .indexReference = u"%1-%2"_s.arg(43001000 + first).arg(43001000 + last)});
    }
    // Only the first four of the five passages get a take, so the last, verses 43 to 51, stays
    // without one.
    for (const int index : {0, 1, 2, 3}) {
        TranslationRecording take = makeTake(u"rec_%1"_s.arg(index), passages[index].id);
        // The fourth take stops at verse 38 of a passage that runs from 35 to 42, so it covers
        // four of its eight verses.
        take.indexReference = index == 3 ? u"43001035-43001038"_s : passages[index].indexReference;
        take.status = static_cast<RecordingStatus>(2 - index % 3);
        take.stage = 5 - index;
        app.addTake(take);
    }
    // The takes are stored before the view is made and given its passages, so the first picture
    // already has them.
    app.show(new PassageCoverageView(app.context(), [](const Pericope&) {}))
        .setPassages(passages, {project.id});
    app->click(app.l10n().coverageNotYet());
    shoot(u"coverage-status"_s);
    app->click(app.l10n().coverageLensStage());
    shoot(u"coverage-stage"_s);

    // Stage names as another install may have typed them: long, of the other direction, odd.
    QString longName;
    // Each round adds 17 characters, so the loop ends after 177 rounds with 3009.
    while (longName.size() < 3000) {
        longName += u"Consultant check "_s;
    }
    // Changes the project under the view that is already shown, so the picture also depends on the
    // view taking in the update. Five names match the count of five, and the takes keep their
    // stages. The fourth name is a lone direction mark, which shows nothing.
    project.stages = {.mode = StageListMode::custom,
                      .count = 5,
                      .names = {longName, u"مراجعة المجتمع 2"_s, u"Tab\there\u202Eover"_s,
                                u"\u200F"_s, u"Team فريق 3"_s}};
    app.state().projects().updateProject(project);
    shoot(u"coverage-stage-names"_s);
});

// Names as they may come in a bundle: very long, with control characters, right to left and mixed.
const Scene hostile("projects-hostile", [](TestApp& app, const Shoot& shoot) {
    const AppLocalizations& l10n = app.l10n();
    QString longName;
    // The number makes every word differ, so a cut shows where it fell. The loop ends after
    // "Riverside393 ", at 5012 characters, and the closing space is part of the id as well.
    for (int word = 0; longName.size() < 5000; ++word) {
        longName += u"Riverside%1 "_s.arg(word);
    }
    // The second name holds a null character, which the literal keeps because its length is known
    // when compiled, so the text after it belongs to the name. The walk picks names by their index
    // here, so a new one should go at the end.
    const QString names[] = {longName,
                             u"Tab\there\nnew line\u0007bell\u2028apart\u202Eoverride\u0000nul"_s,
                             u"فريق النهر الشمالي للترجمة الشفوية"_s,
                             u"Team فريق 42 (north) مختلط"_s, QString(300, u'W')};
    int index = 0;
    for (const QString& name : names) {
        addProject(app, name, ProjectType::ancient, index++);
    }
    // Forty more rows make the list long. The type goes round the first five values, while the
    // colour index runs on to 39.
    for (int more = 0; more < 40; ++more) {
        addProject(app, u"Village %1"_s.arg(more), static_cast<ProjectType>(more % 5), more);
    }
    app.state().projects().setActiveProject(longName);
    shoot(u"projects-hostile-bar"_s);
    app.context().navigator.showProjectSelectorSheet();
    shoot(u"projects-hostile-selector"_s);
    app->rightClick(longName);
    shoot(u"projects-hostile-actions"_s);
    app->click(l10n.editAction());
    shoot(u"projects-hostile-rename"_s);
    // Closes the rename alone, as the button for a new collection is on the selector beneath it.
    app->goBack();
    app->click(l10n.newCollection());
    app->click(names[2]);
    app->click(names[3]);
    shoot(u"projects-hostile-collection"_s);
    app->goBack();
    // The first goBack closes the collection and this one the selector, which is opened anew below
    // once the stores have changed.
    app->goBack();
    // Deletes the name of 300 letters without a space, so the next selector has to lay it out as a
    // deleted project.
    app.state().projects().softDeleteProject(names[4]);
    app.state().projects().setActiveProject(names[1]);
    app.context().navigator.showProjectSelectorSheet();
    shoot(u"projects-hostile-control"_s);
    app->goBack();
    // A name of marks of direction and zero-width joiners alone, which shows nothing.
    addProject(app, u"\u200F\u200D\u200B"_s, ProjectType::health, 6);
    // The project is chosen by its id, since its name offers nothing visible to click.
    app.state().projects().setActiveProject(u"\u200F\u200D\u200B"_s);
    app.context().navigator.showProjectSelectorSheet();
    shoot(u"projects-hostile-unnamed"_s);
    app->goBack();
    // Names of the other direction, with figures, beside the count of the others.
    addProject(app, u"فريق 1"_s, ProjectType::ancient, 1);
    addProject(app, u"فريق 2"_s, ProjectType::ancient, 2);
    app.state().collections().createCollection(
        {.id = u"mixed"_s,
         .name = u"فريق 3"_s,
         .projectIds = {u"فريق 1"_s, u"فريق 2"_s, names[3], names[0]},
         .projectType = ProjectType::ancient});
    // The collection mixes short names in the other direction with the mixed one and the longest,
    // so the bar has to fit all of these.
    app.navigator().enterCollectionView(u"mixed"_s);
    shoot(u"projects-hostile-collection-bar"_s);
});

} // namespace
} // namespace orvel::test
