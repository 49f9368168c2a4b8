#include "screenshots/team_work.h"

#include "providers/projects/project_store.h"
#include "support/images/photos.h"
#include "support/passages/sample_passages.h"
#include "support/records/builders.h"

namespace orvel::test {

void nameProject(TestApp& app) {
    Project project = *app.state().projects().activeProject();
    project.name = u"Lakeside stories"_s;
    app.state().projects().updateProject(project);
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

QString makeDrawing(const TestApp& app, const QString& name) {
    const QImage whole = QImage(u":/assets/images/welcome.svg"_s).scaledToWidth(900);
    return makeFile(app.profile.outsidePath(name),
                    encodePicture(whole.copy(0, whole.height() - 720, 900, 680), "png"));
}

} // namespace orvel::test
