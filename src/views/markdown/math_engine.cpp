/*
 * Runs the bundled typesetter inside a QJSEngine and turns TeX into an SVG with its measures. A
 * request made before the engine is ready is parked in `_waiting`, and the engine is created on
 * demand. The script's start promise reports back through `MathStartup` as a queued call, which
 * releases the parked request to `run`. A generation number, raised at each start and each
 * discard, makes reports from an earlier engine harmless. Scripts run without `_engineLock`; it
 * guards only the engine pointer, which `interrupt` reads from another thread.
 */
#include "views/markdown/math_engine.h"

#include "utils/literals.h"

#include <QFile>
#include <QJSEngine>
#include <QLoggingCategory>
#include <QMutexLocker>

namespace orvel {
namespace {

Q_LOGGING_CATEGORY(lcMath, "orvel.math")

/// What the script needs before the typesetter: its settings. Packages that reach for files,
/// define macros for later formulas or turn errors into drawings are left out, so that a formula
/// always comes out the same and bad TeX is an error.
constexpr auto settings = uR"js(
var MathJax = {
    startup: {typeset: false},
    tex: {
        packages: {'[-]': ['autoload', 'require', 'newcommand', 'noundefined', 'noerrors', 'html',
                           'setoptions']},
        formatError: function (jax, error) { throw error; }
    },
    svg: {fontCache: 'none'}
};
)js";

/// What it needs after: word of the end of its start, and one call that typesets.
constexpr auto entry = uR"js(
MathJax.startup.promise.then(function () { startup.started(); },
                             function (error) { startup.failed(String(error)); });

function typeset(tex, display) {
    try {
        MathJax.texReset();
        var adaptor = MathJax.startup.adaptor;
        var svg = adaptor.firstChild(MathJax.tex2svg(tex, {display: display}));
        var box = adaptor.getAttribute(svg, 'viewBox').split(' ').map(Number);
        var ex = 1000 * MathJax.startup.output.font.params.x_height;
        return {svg: adaptor.outerHTML(svg), width: box[2] / ex, height: box[3] / ex,
                depth: (box[3] + box[1]) / ex};
    } catch (error) {
        return {error: String(error && error.message || error)};
    }
}
)js";

/// The script compiler warns of each variable that the bundled typesetter uses before declaring.
void quietScriptCompiler() {
    // Static, so that an engine started after a discard does not install the filter again, which
    // would make `next` this very lambda and have it call itself without end.
    static const QLoggingCategory::CategoryFilter next =
        QLoggingCategory::installFilter([](QLoggingCategory* category) {
            // Null while `installFilter` first runs the lambda over the categories already
            // registered, since it has not returned yet.
            if (next) {
                next(category);
            }
            // Comes after the earlier filter, whose rules could otherwise turn the warnings back
            // on.
            if (qstrcmp(category->categoryName(), "qt.qml.compiler") == 0) {
                category->setEnabled(QtWarningMsg, false);
            }
        });
}

} // namespace

/// Tells the engine from the script that the typesetter has started.
class MathStartup : public QObject {
    Q_OBJECT

public:
    MathStartup(MathEngine& engine, int generation) : _engine(engine), _generation(generation) {}

    // Queued, so that the first formula is not typeset from inside the script's own callback.
    Q_INVOKABLE void started() {
        QMetaObject::invokeMethod(&_engine, "onStarted", Qt::QueuedConnection,
                                  Q_ARG(int, _generation));
    }
    Q_INVOKABLE void failed(const QString& reason) {
        QMetaObject::invokeMethod(&_engine, "onStartFailed", Qt::QueuedConnection,
                                  Q_ARG(QString, reason), Q_ARG(int, _generation));
    }

private:
    MathEngine& _engine;
    int _generation;
};

MathEngine::MathEngine() = default;

// Defaulted here, where `QJSEngine` is a complete type, as `unique_ptr` needs to delete it.
MathEngine::~MathEngine() = default;

void MathEngine::typeset(const QString& tex, MathLayout layout, Begun begun, Done done) {
    if (_started) {
        begun();
        done(run(tex, layout));
        return;
    }
    // Kept before `start`, which can fail at once and then hands this request its error, without
    // `begun`.
    _waiting =
        Request{.tex = tex, .layout = layout, .begun = std::move(begun), .done = std::move(done)};
    if (!_engine) {
        start();
    }
}

void MathEngine::interrupt() {
    {
        // Held so that `discard` cannot delete the engine between the check and the flag.
        const QMutexLocker lock(&_engineLock);
        if (_engine) {
            _engine->setInterrupted(true);
        }
    }
    // From another thread this is queued, and runs once the interrupted script has returned to the
    // event loop.
    QMetaObject::invokeMethod(this, [this] { discard(); });
}

void MathEngine::start() {
    QFile bundle(u":/mathjax/tex-svg.js"_s);
    if (!bundle.open(QIODevice::ReadOnly)) {
        onStartFailed(u"The typesetter is not built in"_s, _generation);
        return;
    }
    quietScriptCompiler();
    {
        // Released before any script is evaluated, or `interrupt` would block until the script it
        // should stop had ended.
        const QMutexLocker lock(&_engineLock);
        _engine = std::make_unique<QJSEngine>();
    }
    // Nothing but the console is given: no files, no network, no timers.
    _engine->installExtensions(QJSEngine::ConsoleExtension);
    // The first engine gets 1, its discard makes the count 2 and the next engine gets 3, so a late
    // `onStarted(1)` is ignored.
    auto* startup = new MathStartup(*this, ++_generation);
    QJSEngine::setObjectOwnership(startup, QJSEngine::JavaScriptOwnership);
    _engine->globalObject().setProperty(u"startup"_s, _engine->newQObject(startup));
    for (const auto& [name, script] :
         {std::pair{u"settings"_s, QStringView(settings).toString()},
          std::pair{u"tex-svg.js"_s, QString::fromUtf8(bundle.readAll())},
          std::pair{u"entry"_s, QStringView(entry).toString()}}) {
        const QJSValue result = _engine->evaluate(script, name);
        if (result.isError() || _engine->hasError()) {
            onStartFailed(result.toString(), _generation);
            return;
        }
    }
}

void MathEngine::onStarted(int generation) {
    if (generation != _generation || !_engine) {
        return;
    }
    _started = true;
    // Emptied before the callbacks run, so that a request they make is not overwritten or lost.
    if (auto request = std::exchange(_waiting, std::nullopt)) {
        request->begun();
        request->done(run(request->tex, request->layout));
    }
}

void MathEngine::onStartFailed(const QString& reason, int generation) {
    if (generation != _generation) {
        return;
    }
    qCWarning(lcMath, "The typesetter did not start: %s", qUtf8Printable(reason));
    // Taken out first, because `discard` drops whatever is waiting and `done` would never hear of
    // the failure.
    auto request = std::exchange(_waiting, std::nullopt);
    discard();
    if (request) {
        request->done({.error = reason});
    }
}

void MathEngine::discard() {
    ++_generation;
    _waiting.reset();
    _started = false;
    const QMutexLocker lock(&_engineLock);
    _engine.reset();
}

MathOutcome MathEngine::run(const QString& tex, MathLayout layout) {
    const QJSValue result = _engine->globalObject()
                                .property(u"typeset"_s)
                                .call({QJSValue(tex), QJSValue(layout == MathLayout::Display)});
    // An error value means the call itself was cut short, as by an interrupt; bad TeX comes back
    // as an ordinary object with `error` and no `svg`.
    if (result.isError() || !result.property(u"svg"_s).isString()) {
        const QString error =
            result.isError() ? result.toString() : result.property(u"error"_s).toString();
        return {.error = error.isEmpty() ? u"The formula could not be typeset"_s : error};
    }
    // With an x height of 0.5 an ex is 500 units, so the view box `0 -750 1500 1000` gives width
    // 3, height 2 and depth (1000 - 750) / 500 = 0.5.
    return {.graphic = MathGraphic{.svg = result.property(u"svg"_s).toString().toUtf8(),
                                   .width = result.property(u"width"_s).toNumber(),
                                   .height = result.property(u"height"_s).toNumber(),
                                   .depth = result.property(u"depth"_s).toNumber()}};
}

} // namespace orvel

#include "math_engine.moc"
