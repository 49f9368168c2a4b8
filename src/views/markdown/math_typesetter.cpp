#include "views/markdown/math_typesetter.h"

#include "utils/async.h"
#include "utils/literals.h"
#include "views/markdown/math_engine.h"

#include <QCoreApplication>

namespace orvel {
namespace {

QString keyOf(const QString& tex, MathLayout layout) {
    return (layout == MathLayout::Display ? u'D' : u'I') + tex;
}

} // namespace

MathTypesetter::MathTypesetter(const Options& options)
    : _options(options), _engine(new MathEngine), _outcomes(options.cacheSize) {
    _thread.setObjectName(u"Typesetter"_s);
    _engine->moveToThread(&_thread);
}

MathTypesetter::~MathTypesetter() {
    // Events may no longer reach the thread while the application itself goes, but a request to
    // quit does; once it has ended, its objects may go from here.
    _engine->interrupt();
    _thread.quit();
    _thread.wait();
    delete _engine;
}

MathTypesetter& MathTypesetter::forApplication() {
    static constexpr auto name = "orvel-math-typesetter";
    QCoreApplication* application = QCoreApplication::instance();
    auto* shared = application->findChild<MathTypesetter*>(name, Qt::FindDirectChildrenOnly);
    if (!shared) {
        shared = new MathTypesetter;
        shared->setObjectName(name);
        shared->setParent(application);
    }
    return *shared;
}

std::optional<MathOutcome> MathTypesetter::known(const QString& tex, MathLayout layout) const {
    if (const MathOutcome* outcome = _outcomes.object(keyOf(tex, layout))) {
        return *outcome;
    }
    return std::nullopt;
}

QCoro::Task<MathOutcome> MathTypesetter::typeset(QString tex, MathLayout layout) {
    if (auto outcome = known(tex, layout)) {
        co_return std::move(*outcome);
    }
    const QString key = keyOf(tex, layout);
    if (const auto running = _running.constFind(key); running != _running.cend()) {
        co_return co_await running->task();
    }
    const Promise<MathOutcome> outcome;
    _running.insert(key, outcome);
    MathOutcome result;
    bool lasting = true;
    try {
        result = co_await runInTurn(tex, layout);
    } catch (const TimeoutError&) {
        // A busy machine may manage it another time.
        result.error = u"Typesetting took too long"_s;
        lasting = false;
    } catch (...) {
        // Those who wait for the same formula hear of it as this caller does.
        outcome.reject(std::current_exception());
        _running.remove(key);
        throw;
    }
    if (lasting) {
        _outcomes.insert(key, new MathOutcome(result));
    }
    _running.remove(key);
    outcome.resolve(result);
    co_return result;
}

QCoro::Task<MathOutcome> MathTypesetter::runInTurn(QString tex, MathLayout layout) {
    const auto turn = co_await _turns.next();
    if (!_thread.isRunning()) {
        _thread.start();
    }
    const Promise<> begun;
    const Promise<MathOutcome> done;
    QMetaObject::invokeMethod(_engine, [engine = _engine, tex, layout, begun, done] {
        engine->typeset(
            tex, layout, [begun] { begun.resolve(); },
            [begun, done](MathOutcome outcome) {
                // An engine that fails to start answers without beginning.
                begun.resolve();
                done.resolve(outcome);
            });
    });
    try {
        co_await withTimeout(begun.task(), _options.startLimit);
        co_return co_await withTimeout(done.task(), _options.formulaLimit);
    } catch (const TimeoutError&) {
        _engine->interrupt();
        throw;
    }
}

} // namespace orvel
