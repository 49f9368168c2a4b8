#include "support/assist/assist_rig.h"

#include "platform/desktop/network_monitor.h"
#include "platform/preferences/preference_store.h"
#include "providers/projects/project_store.h"
#include "providers/settings/settings_store.h"
#include "services/assist/ai_service.h"
#include "services/backup/backend/cloud_config.h"
#include "services/readers/bible/bible_service.h"
#include "services/readers/guides/fia_content_service.h"
#include "services/resource_root/resource_storage_state.h"
#include "support/content/fixture_content.h"
#include "support/network/test_authority.h"
#include "support/records/builders.h"
#include "support/waiting.h"
#include "utils/json_codec.h"

namespace orvel::test {
TranslationBrief minimalBrief(const QString& audience) {
    return {.targetAudience = audience,
            .translationPhilosophy = u"Meaning first"_s,
            .keyTerms = {u"repent"_s},
            .completenessScore = 67,
            .createdAt = recordTime(),
            .updatedAt = recordTime()};
}

AssistRig::AssistRig(bool withGuide)
    : mark(makePericope(u"mark"_s, markOpening)), john(makePericope(u"john"_s, johnAppOnly)) {
    app.state().settings().setOrvelAssistEnabled(true);
    // The terms are accepted, so that the Bible of John may be shown: it still never leaves.
    app.context().preferences.setBool(u"local_limits_v1"_s, true);
    const QString bundles = app.profile.supportPath(u"content_bundles"_s);
    for (const auto& [id, folder] : {std::pair{u"ofxbible-eng-41"_s, u"ofxbible/eng/41"_s},
                                     {u"ofxlocked-eng-43"_s, u"ofxlocked/eng/43"_s},
                                     {u"ofxguide-eng-41"_s, u"ofxguide/eng/41"_s}}) {
        // Without the guide, the two Bible bundles are still extracted, as both of their ids begin
        // differently.
        if (withGuide || !id.startsWith(u"ofxguide")) {
            extractFixtureBundle(id, bundles + u'/' + folder);
        }
    }
    // The folders were written straight to disk while the application was running, so it has to be
    // told that they changed.
    app.context().resourceStorage.bumpContentBundlesDiskGeneration();
    ProjectStore& projects = app.state().projects();
    // There is an active project to copy because the rig starts the application with its default
    // install. The copy takes effect only through updateProject.
    Project project = *projects.activeProject();
    project.projectType = ProjectType::ancient;
    project.translationBrief = brief;
    projects.updateProject(project);
    Project other = makeProject(u"project-2"_s);
    other.projectType = ProjectType::ancient;
    other.translationBrief = brief;
    projects.putProject(other);
    app->settle();
}

AssistantFactory AssistRig::assistant() {
    // The factory captures the rig, so it must not be called after the rig is gone.
    return [this] { return std::make_unique<CloudAiClient>(session.client()); };
}

QList<Json> AssistRig::bodiesOf(const QString& operation) const {
    QList<Json> bodies;
    for (const BackendRequest& request : backend.requestsTo(u"ai-assist"_s)) {
        Json body = parseJson(request.body);
        // A body without an operation reads as an empty name, so it is passed over when a real
        // operation is asked for.
        if (body.value("operation", std::string()) == operation.toStdString()) {
            bodies.append(std::move(body));
        }
    }
    return bodies;
}

void AssistRig::goOffline() {
    app.network.setKinds({ConnectionKind::none});
    app->settle();
}

void AssistRig::goOnline() {
    app.network.setKinds({ConnectionKind::wifi});
    app->settle();
}

void AssistRig::switchProject(const QString& id) {
    app.state().projects().setActiveProject(id);
    app->settle();
}

} // namespace orvel::test
