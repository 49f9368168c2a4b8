#include "app/app_navigator.h"
#include "providers/projects/project_store.h"
#include "providers/selection/selection_store.h"
#include "providers/settings/settings_store.h"
#include "providers/takes/take_store.h"
#include "screens/understand/understand_frame.h"
#include "screens/understand/understand_screen.h"
#include "screens/understand/understand_view.h"
#include "screenshots/scene.h"
#include "screenshots/team_work.h"
#include "support/records/builders.h"
#include "support/waiting.h"

namespace orvel::test {
namespace {

void studyAncientText(TestApp& app) {
    Project project = *app.state().projects().activeProject();
    project.projectType = ProjectType::ancient;
    app.state().projects().updateProject(project);
}

TranslationRecording addSource(TestApp& app, const QString& id, std::optional<QString> label,
                               const QString& indexReference = u"43003016-43003018"_s) {
    TranslationRecording take = makeTake(id);
    take.purpose = RecordingPurpose::source;
    take.status = RecordingStatus::affirmed;
    take.label = std::move(label);
    take.indexReference = indexReference;
    return app.addTake(take);
}

UnderstandFrame& frameOf(TestApp& app) {
    return app->find<UnderstandScreen>().view().frame();
}

const Scene emptyStates("understand-empty", [](TestApp& app, const Shoot& shoot) {
    app.state().settings().setTabIndex(tabIndex::understand);
    std::ignore = app->find(app.l10n().choosePassageFirst());
    shoot(u"understand-no-passage"_s);

    Pericope untitled = makePericope(u"untitled"_s, {});
    untitled.title = u"The lost coin"_s;
    app.state().selection().selectPericope(untitled);
    std::ignore = app->find(app.l10n().noContentAvailable(untitled.title));
    shoot(u"understand-no-content"_s);

    app.state().selection().selectPericope(passageOnLove());
    std::ignore = app->find(app.l10n().noResourcesTitle());
    shoot(u"understand-no-resources"_s);
    app.network.setKinds({ConnectionKind::none});
    waitUntil([&] { return !frameOf(app).isOnline(); });
    app->settle();
    shoot(u"understand-no-resources-offline"_s);
});

const Scene sources("understand-sources", [](TestApp& app, const Shoot& shoot) {
    studyAncientText(app);
    app.state().selection().selectPericope(passageOnLove());
    app.state().settings().setTabIndex(tabIndex::understand);
    addSource(app, u"rec_1"_s, u"Told by the elders"_s);
    addSource(app, u"rec_2"_s, std::nullopt, u"43003001-43003021"_s);
    const TranslationRecording gone = addSource(app, u"rec_3"_s, u"First try"_s);
    std::ignore = app.state().takes().softDeleteRecording(gone.id);
    std::ignore = app->find(app.l10n().restoreTooltip());
    shoot(u"understand-sources"_s);

    frameOf(app).toggleSourcesCollapsed();
    app->settle();
    shoot(u"understand-sources-collapsed"_s);
    frameOf(app).toggleSourcesCollapsed();

    frameOf(app).enterFocus(u"source:rec_1"_s);
    app->settle();
    shoot(u"understand-source-focus"_s);
    app->goBack();
    app->settle();

    app.state().settings().setTabIndex(tabIndex::refine);
    auto& panel = app.show(
        new UnderstandView(app.context().understand, UnderstandViewOptions::refinePanel()));
    waitUntil([&] { return !panel.frame().content().sources.isEmpty(); });
    app->settle();
    shoot(u"understand-refine-panel"_s);
});

} // namespace
} // namespace orvel::test
