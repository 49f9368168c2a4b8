// screenshots FOLDER [SCENE...]: writes a picture of every screen, or of the scenes whose names
// begin as given.

#include "screenshots/scene.h"
#include "screenshots/team_work.h"
#include "support/test_environment.h"
#include "utils/files.h"

#include <QApplication>
#include <QDir>
#include <QThreadPool>

#include <clocale>
#include <iostream>

namespace orvel::test {

Scene::Scene(const char* sceneName, Walk sceneWalk, TestAppOptions appOptions)
    : name(sceneName), walk(sceneWalk), options(std::move(appOptions)) {
    all().push_back(this);
}

std::vector<const Scene*>& Scene::all() {
    static std::vector<const Scene*> scenes;
    return scenes;
}

namespace {

void play(const Scene& scene, const QString& language, const QDir& folder) {
    TestAppOptions options = scene.options;
    options.language = language;
    TestApp app(options);
    // Like the computer's own recogniser, it hears English alone: in other languages the
    // fields offer typing only.
    app.speech.dictation.englishOnly = true;
    if (options.install == Install::withProject) {
        nameProject(app);
    }
    scene.walk(app, Shoot([&](const QString& name, const std::function<void()>& arrange) {
                   const auto save = [&](QStringView shape, int width, int height) {
                       app->resize(width, height);
                       if (arrange) {
                           arrange();
                       }
                       // Pictures are decoded on the pool.
                       QThreadPool::globalInstance()->waitForDone();
                       app->saveScreenshot(
                           folder.filePath(u"%1-%2-%3.png"_s.arg(name, language, shape)));
                   };
                   // Wide comes last, so that the walk goes on in the window's usual size.
                   save(u"narrow", 360, 560);
                   save(u"wide", 1100, 760);
               }));
}

bool isWanted(const Scene& scene, const QStringList& beginnings) {
    return beginnings.isEmpty() || std::ranges::any_of(beginnings, [&](const QString& beginning) {
               return QLatin1StringView(scene.name).startsWith(beginning);
           });
}

int playAll(const QString& folder, const QStringList& wanted) {
    ensureFolder(folder);
    int failures = 0;
    for (const Scene* scene : Scene::all()) {
        if (!isWanted(*scene, wanted)) {
            continue;
        }
        for (const QString& language : {u"en"_s, u"ar"_s}) {
            try {
                play(*scene, language, QDir(folder));
            } catch (const std::exception& error) {
                std::cerr << scene->name << " in " << qPrintable(language) << ": " << error.what()
                          << '\n';
                ++failures;
            }
        }
    }
    return failures == 0 ? 0 : 1;
}

} // namespace
} // namespace orvel::test

int main(int argc, char** argv) {
    const orvel::test::TestEnvironment environment(argc, argv);
    const QApplication application(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    const QStringList arguments = QApplication::arguments();
    if (arguments.size() < 2) {
        std::cerr << "usage: screenshots FOLDER [SCENE...]\n";
        return 2;
    }
    return orvel::test::playAll(arguments[1], arguments.mid(2));
}
