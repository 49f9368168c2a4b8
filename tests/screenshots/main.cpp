// screenshots [--languages=en,ar] [--scale=1] [--sizes=WxH,...] [--probe] FOLDER [SCENE...]: writes
// a picture of every screen, or of the scenes whose names begin as given, in each of the interface
// languages and at the scale of the screen given. A scale other than 1 is named in the pictures, as
// "choose-en-wide@2x.png". Sizes, when given, take the place of narrow and wide, and name the
// pictures by their size, as "choose-en-800x600.png"; a walk goes on at the last of them, and some
// walks point at a timeline that a window narrower than the usual one scrolls, so end with a wide
// one. With --probe, each picture is followed on the output by what the layout probe finds cut or
// overflowing in it.

#include "app/main_window.h"
#include "screenshots/layout_probe.h"
#include "screenshots/scene.h"
#include "screenshots/team_work.h"
#include "support/test_environment.h"
#include "support/waiting.h"
#include "utils/clock.h"
#include "utils/files.h"
#include "utils/process_end.h"
#include "views/context/stage_tab.h"
#include "views/kit/controls/progress.h"
#include "views/kit/overlays/snack_bar.h"

#include <QAbstractAnimation>
#include <QApplication>
#include <QBasicTimer>
#include <QDir>
#include <QSize>
#include <QThreadPool>
#include <QTimer>

#include <chrono>
#include <clocale>
#include <iostream>
#include <numeric>
#include <optional>
#include <string_view>

namespace orvel::test {

Scene::Scene(const char* sceneName, Walk sceneWalk, TestAppOptions appOptions)
    : name(sceneName), walk(sceneWalk), options(std::move(appOptions)) {
    all().push_back(this);
}

Scene::Scene(const char* sceneName, Walk sceneWalk, MakeOptions makeAppOptions)
    : name(sceneName), walk(sceneWalk), makeOptions(makeAppOptions) {
    all().push_back(this);
}

std::vector<const Scene*>& Scene::all() {
    static std::vector<const Scene*> scenes;
    return scenes;
}

namespace {

/// A size of the window to picture, under the name that its pictures carry.
struct WindowShape {
    QString name;
    QSize size;
};

/// Narrow comes first and wide last, so that the walk goes on in the window's usual size.
const QList<WindowShape> standardShapes{{u"narrow"_s, {360, 560}}, {u"wide"_s, {1100, 760}}};

/// What to picture, as the command line asks.
struct Request {
    QStringList languages{u"en"_s, u"ar"_s};
    QString scale = u"1"_s;
    QList<WindowShape> shapes = standardShapes;
    /// Whether to say, beside each picture, what the layout probe finds in it.
    bool probes = false;
    QString folder;
    QStringList scenes;
};

constexpr std::string_view languagesOption = "--languages=";
constexpr int settleRounds = 4;
constexpr std::string_view scaleOption = "--scale=";
constexpr std::string_view sizesOption = "--sizes=";
constexpr std::string_view probeOption = "--probe";
/// The window works down to this size, and no screen is that large.
constexpr QSize smallestShape{360, 560};
constexpr QSize largestShape{3840, 2160};
/// What every storage place has free, in place of the disk's own space, which others change.
constexpr qint64 sceneFreeBytes = 48'400'000'000;
/// Gives each new project of a scene the same colour in every run.
constexpr quint32 sceneProjectColorSeed = 1;

/// The clock of a scene that brings none of its own. It starts at the same moment in every run, so
/// that the dates and times that the pictures show are the same each time, and then runs at the
/// computer's pace. The moment lies before any file that a run writes, so nothing is swept as old.
class SceneClock final : public Clock {
public:
    [[nodiscard]] Timestamp now() const override {
        const auto elapsed = std::chrono::duration_cast<std::chrono::microseconds>(
            std::chrono::steady_clock::now() - _started);
        return Timestamp::fromMicroseconds(startMicroseconds + elapsed.count(),
                                           Timestamp::Zone::local);
    }

private:
    /// 2026-03-02 09:41 UTC.
    static constexpr qint64 startMicroseconds = 1'772'444'460'000'000;

    std::chrono::steady_clock::time_point _started = std::chrono::steady_clock::now();
};

/// Moves Qt's animations on, at each frame, by a span that holds a whole number of cycles of every
/// endless animation the window has (pulses of 1.7 s and 2 s, a shimmer of 1.2 s, the loop of a
/// spinner's clock): a picture finds each of them at the start of its cycle however long the scene
/// took, and an animation with an end, such as a held button's ring, ends at the next frame. It is
/// never stopped once started, so that the time it gives never picks up the computer's pace between
/// two runs of animations.
class WholeCycleAnimationDriver final : public QAnimationDriver {
public:
    [[nodiscard]] qint64 elapsed() const override { return _elapsed; }

protected:
    void start() override {
        QAnimationDriver::start();
        _frames.start(int(frameInterval.count()), this);
    }
    // Qt gives the first animation after a quiet spell all the time counted so far as its first
    // step, in a number that holds less than 25 days: counting again from nothing whenever Qt would
    // stop keeps that step a whole number of spans, which a long run would otherwise overflow.
    void stop() override { _elapsed = 0; }
    void timerEvent(QTimerEvent*) override {
        _elapsed += span.count();
        advance();
    }

private:
    static constexpr std::chrono::milliseconds pulses{102'000};
    static constexpr std::chrono::milliseconds span{
        std::lcm(pulses.count(), SpinnerClock::loop.count())};
    static constexpr std::chrono::milliseconds frameInterval{16};

    qint64 _elapsed = 0;
    QBasicTimer _frames;
};

/// Keeps every snack bar for as long as it lives, which is while the pictures of one moment are
/// taken. A bar goes after seconds of the computer's own time, which a busy computer may spend on
/// the work that the bar announces the end of before the pictures of both sizes are taken.
class SnackBarHold final : public QObject {
public:
    SnackBarHold() { QCoreApplication::instance()->installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        return event->type() == QEvent::Timer && qobject_cast<QTimer*>(watched) &&
               qobject_cast<SnackBarHost*>(watched->parent());
    }
};

/// The sizes of a list such as "800x600,1920x1080", or none when one of them makes no sense.
std::optional<QList<WindowShape>> shapesOf(QStringView list) {
    QList<WindowShape> shapes;
    for (const QStringView item : list.split(u',', Qt::SkipEmptyParts)) {
        const QList<QStringView> sides = item.split(u'x');
        bool widthIsNumber = false;
        bool heightIsNumber = false;
        const QSize size(sides.value(0).toInt(&widthIsNumber),
                         sides.value(1).toInt(&heightIsNumber));
        const bool fits =
            size.expandedTo(smallestShape) == size && size.boundedTo(largestShape) == size;
        if (sides.size() != 2 || !widthIsNumber || !heightIsNumber || !fits) {
            return std::nullopt;
        }
        shapes.append({item.toString(), size});
    }
    if (shapes.isEmpty()) {
        return std::nullopt;
    }
    return shapes;
}

/// The request that the arguments make, or none when they make no sense.
std::optional<Request> requestOf(const QStringList& arguments) {
    Request request;
    QStringList rest;
    for (const QString& argument : arguments.mid(1)) {
        if (argument.startsWith(QLatin1StringView(languagesOption))) {
            request.languages =
                argument.sliced(qsizetype(languagesOption.size())).split(u',', Qt::SkipEmptyParts);
        } else if (argument.startsWith(QLatin1StringView(sizesOption))) {
            auto shapes = shapesOf(QStringView(argument).sliced(qsizetype(sizesOption.size())));
            if (!shapes) {
                return std::nullopt;
            }
            request.shapes = std::move(*shapes);
        } else if (argument == QLatin1StringView(probeOption)) {
            request.probes = true;
        } else if (argument.startsWith(QLatin1StringView(scaleOption))) {
            request.scale = argument.sliced(qsizetype(scaleOption.size()));
        } else {
            rest.append(argument);
        }
    }
    bool isNumber = false;
    const double scale = request.scale.toDouble(&isNumber);
    if (rest.isEmpty() || request.languages.isEmpty() || !isNumber || scale < 1 || scale > 4) {
        return std::nullopt;
    }
    request.folder = rest.takeFirst();
    request.scenes = rest;
    return request;
}

/// The scale must be known before the application starts, as the screen takes it from then on.
void setScaleFromArguments(int argc, char** argv) {
    for (int index = 1; index < argc; ++index) {
        if (const std::string_view argument = argv[index]; argument.starts_with(scaleOption)) {
            const std::string_view scale = argument.substr(scaleOption.size());
            qputenv("QT_SCALE_FACTOR", QByteArray(scale.data(), qsizetype(scale.size())));
        }
    }
}

/// A picture shows no pointer, so nothing in it may look hovered where the last click left it.
void forgetPointer() {
    for (QWidget* window : QApplication::topLevelWidgets()) {
        for (QWidget* widget : window->findChildren<QWidget*>()) {
            if (widget->testAttribute(Qt::WA_UnderMouse)) {
                widget->setAttribute(Qt::WA_UnderMouse, false);
                widget->update();
            }
        }
    }
}

/// Whether the tab in view is loading what a change asks of it, as the passages of another
/// project, with an app bar that shows only the project and the language meanwhile. A tab under a
/// page takes in changes only once it shows again.
bool isTabLoading(const TestApp& app) {
    const QList<StageTab*> tabs = app.window().findChildren<StageTab*>();
    return std::ranges::any_of(tabs, [](const StageTab* tab) {
        return tab->isCurrent() && tab->isVisible() && tab->header() == TabHeader::loading;
    });
}

/// Lets the window come to rest as a person would see it.
void settleForPicture(const TestApp& app) {
    // A change of size reaches nested layouts a turn or two after it is made, which the window
    // does long before anyone looks.
    const auto settle = [&app] {
        for (int round = 0; round < settleRounds; ++round) {
            app->settle();
        }
    };
    // Pictures are decoded on the pool.
    QThreadPool::globalInstance()->waitForDone();
    settle();
    // A scene that changes the project goes on at once, while the tab in view loads what the
    // change asks for.
    if (isTabLoading(app)) {
        if (!waitUntil([&app] { return !isTabLoading(app); })) {
            throw std::runtime_error("The tab in view never loaded");
        }
        settle();
    }
}

/// The ending that names the scale in each picture's name.
QString scaleSuffix(const Request& request) {
    return request.scale.toDouble() == 1 ? QString() : u"@%1x"_s.arg(request.scale);
}

void play(const Scene& scene, const QString& language, const Request& request, const QDir& folder) {
    TestAppOptions options = scene.makeOptions ? scene.makeOptions() : scene.options;
    options.language = language;
    options.fixedIdentity = true;
    if (!options.projectColorSeed) {
        options.projectColorSeed = sceneProjectColorSeed;
    }
    if (!options.freeBytes) {
        options.freeBytes = sceneFreeBytes;
    }
    const SceneClock clock;
    if (!options.clock) {
        options.clock = &clock;
    }
    TestApp app(options);
    // Like the computer's own recogniser, it hears English alone: in other languages the
    // fields offer typing only.
    app.speech.dictation.englishOnly = true;
    // And like the computer's own voices, it reads these languages too, but not Hausa, Bislama or
    // Lao.
    app.speech.speech.voices->append({{u"test.Hira"_s, u"hi-IN"_s, {}},
                                      {u"test.Ines"_s, u"id-ID"_s, {}},
                                      {u"test.Elena"_s, u"es-ES"_s, {}},
                                      {u"test.Paulo"_s, u"pt-BR"_s, {}},
                                      {u"test.Mei"_s, u"zh-CN"_s, {}}});
    if (options.install == Install::withProject) {
        nameProject(app);
    }
    scene.walk(app, Shoot([&](const QString& name, const std::function<void()>& arrange) {
                   const SnackBarHold hold;
                   for (const WindowShape& shape : request.shapes) {
                       app->resize(shape.size.width(), shape.size.height());
                       if (arrange) {
                           arrange();
                       }
                       settleForPicture(app);
                       forgetPointer();
                       const QString picture = u"%1-%2-%3%4.png"_s.arg(name, language, shape.name,
                                                                       scaleSuffix(request));
                       app->saveScreenshot(folder.filePath(picture));
                       if (request.probes) {
                           for (const QString& finding : probeLayout(app.window())) {
                               std::cout << qPrintable(picture) << ": " << qPrintable(finding)
                                         << '\n';
                           }
                       }
                   }
               }));
}

bool isWanted(const Scene& scene, const QStringList& beginnings) {
    return beginnings.isEmpty() || std::ranges::any_of(beginnings, [&](const QString& beginning) {
               return QLatin1StringView(scene.name).startsWith(beginning);
           });
}

int playAll(const Request& request) {
    ensureFolder(request.folder);
    int failures = 0;
    for (const Scene* scene : Scene::all()) {
        if (!isWanted(*scene, request.scenes)) {
            continue;
        }
        for (const QString& language : request.languages) {
            try {
                play(*scene, language, request, QDir(request.folder));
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
    orvel::endProcess([&] {
        const orvel::test::TestEnvironment environment(argc, argv);
        orvel::test::setScaleFromArguments(argc, argv);
        const QApplication application(argc, argv);
        // A caret that blinks would be in one picture and not in the next.
        QApplication::setCursorFlashTime(0);
        orvel::test::WholeCycleAnimationDriver animations;
        animations.install();
        std::setlocale(LC_NUMERIC, "C");
        const auto request = orvel::test::requestOf(QApplication::arguments());
        if (!request) {
            std::cerr
                << "usage: screenshots [--languages=en,ar] [--scale=1] [--sizes=WxH,...] [--probe] "
                   "FOLDER [SCENE...]\n";
            return 2;
        }
        return orvel::test::playAll(*request);
    }());
}
