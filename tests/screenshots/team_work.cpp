/*
 * Prepares the shared situation that scenes picture: a named project, an identity, passages, study
 * content on disk and a drawing to upload. The functions returning a project or a passage touch no
 * store, so the caller still has to add or select what it gets. The others act at once on the
 * app's stores or on files, and are called before the step that needs their result.
 */
#include "screenshots/team_work.h"

#include "providers/projects/project_store.h"
#include "providers/settings/settings_store.h"
#include "services/resource_root/resource_storage_state.h"
#include "services/security/identity_service.h"
#include "support/content/fixture_content.h"
#include "support/images/photos.h"
#include "support/passages/sample_passages.h"
#include "support/records/builders.h"
#include "support/waiting.h"

namespace orvel::test {

void nameProject(TestApp& app) {
    // A project must be active, as the result is dereferenced at once. The name is changed on a
    // copy and reaches the store through `updateProject`.
    Project project = *app.state().projects().activeProject();
    project.name = u"Lakeside stories"_s;
    app.state().projects().updateProject(project);
}

void giveOwnIdentity(TestApp& app) {
    IdentityService& identity = app.context().identity;
    if (identity.identity()) {
        return;
    }
    const bool arabic = app.state().settings().uiLanguage() == u"ar";
    std::ignore = await(identity.createIdentity(arabic ? u"أمينة يوسف"_s : u"Amina Yusuf"_s,
                                                arabic ? u"ar"_s : u"en"_s));
}

Project teamBible(const QString& id, const QString& name) {
    Project project = makeScriptureProject(id);
    project.name = name;
    return project;
}

Pericope passageOnLove() {
    Pericope passage = makePericope();
    passage.title = u"God loves the world"_s;
    return passage;
}

Pericope markOpening() {
    // The index reference packs book, chapter and verse: `41001008` is book 41, chapter 001, verse
    // 008, the end of the 1:1–8 set below.
    Pericope passage = makePericope(u"mark-1"_s, u"41001001-41001008"_s);
    passage.book = u"Mark"_s;
    passage.reference = u"1:1–8"_s;
    passage.title = u"John prepares the way"_s;
    return passage;
}

void installStudyContent(TestApp& app) {
    // For `ofxbible` this unpacks `ofxbible-eng-41` into `content_bundles/ofxbible/eng/41`.
    for (const QString& publisher : {u"ofxbible"_s, u"ofxguide"_s, u"ofxotn"_s, u"ofxtn"_s}) {
        extractFixtureBundle(
            publisher + u"-eng-41"_s,
            app.profile.supportPath(u"content_bundles/%1/eng/41"_s.arg(publisher)));
    }
    // Comes after the loop, so that the new generation stands for the four bundles together.
    app.context().resourceStorage.bumpContentBundlesDiskGeneration();
}

QString makeDrawing(const TestApp& app, const QString& name) {
    // The cut starts 720 pixels above the bottom and is 680 high, so it leaves off the lowest 40
    // pixels.
    const QImage whole = QImage(u":/assets/images/welcome.svg"_s).scaledToWidth(900);
    return makeFile(app.profile.outsidePath(name),
                    encodePicture(whole.copy(0, whole.height() - 720, 900, 680), "png"));
}

} // namespace orvel::test
