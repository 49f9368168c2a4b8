#pragma once

#include "views/markdown/math_graphic.h"

#include <QMutex>
#include <QObject>

#include <functional>
#include <memory>
#include <optional>

class QJSEngine;

namespace orvel {

/// The script engine that typesets: TeX in, SVG out. It lives on a thread of its own and starts
/// there on the first request; `interrupt` alone may be called from another thread.
class MathEngine : public QObject {
    Q_OBJECT

public:
    using Begun = std::function<void()>;
    using Done = std::function<void(MathOutcome)>;

    MathEngine();
    ~MathEngine() override;

    /// Typesets once the engine has started, calling `begun` as it sets out and `done` with what
    /// came of it. One request at a time.
    void typeset(const QString& tex, MathLayout layout, Begun begun, Done done);

    /// Ends whatever script runs and the engine with it, dropping a request that waits for it to
    /// start. The next request starts a new engine.
    void interrupt();

private:
    struct Request {
        QString tex;
        MathLayout layout;
        Begun begun;
        Done done;
    };

    void start();
    Q_INVOKABLE void onStarted(int generation);
    Q_INVOKABLE void onStartFailed(const QString& reason, int generation);
    void discard();
    [[nodiscard]] MathOutcome run(const QString& tex, MathLayout layout);

    QMutex _engineLock;
    std::unique_ptr<QJSEngine> _engine;
    // Tells a late word from an engine that was discarded from one of its successor.
    int _generation = 0;
    bool _started = false;
    std::optional<Request> _waiting;
};

} // namespace orvel
