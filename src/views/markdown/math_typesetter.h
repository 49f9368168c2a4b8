#pragma once

#include "utils/task.h"
#include "utils/turn_queue.h"
#include "views/markdown/math_graphic.h"

#include <QCache>
#include <QHash>
#include <QObject>
#include <QThread>

#include <chrono>

namespace orvel {

class MathEngine;

struct MathTypesetterOptions {
    /// For the first formula, which starts the engine.
    std::chrono::milliseconds startLimit = std::chrono::seconds(30);
    std::chrono::milliseconds formulaLimit = std::chrono::seconds(5);
    /// Formulas whose outcome is kept.
    int cacheSize = 300;
};

/// Typesets TeX into drawings, one formula after another on a thread of its own, so that the
/// interface never waits for it. The engine starts on the first formula and stays warm; one that
/// runs past its limit is ended, and the next formula starts a new one. Outcomes, errors
/// included, are kept by formula and layout.
class MathTypesetter : public QObject {
    Q_OBJECT

public:
    using Options = MathTypesetterOptions;

    explicit MathTypesetter(const Options& options = {});
    ~MathTypesetter() override;

    /// The one that the application's views share, made on first use.
    [[nodiscard]] static MathTypesetter& forApplication();

    [[nodiscard]] QCoro::Task<MathOutcome> typeset(QString tex, MathLayout layout);
    /// What an earlier `typeset` gave, if it is still kept.
    [[nodiscard]] std::optional<MathOutcome> known(const QString& tex, MathLayout layout) const;

private:
    [[nodiscard]] QCoro::Task<MathOutcome> runInTurn(QString tex, MathLayout layout);

    Options _options;
    QThread _thread;
    MathEngine* _engine;
    bool _warm = false;
    TurnQueue _turns;
    QHash<QString, Promise<MathOutcome>> _running;
    mutable QCache<QString, MathOutcome> _outcomes;
};

} // namespace orvel
