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
    /// For the engine to start, which the first formula and the first after one that ran past its
    /// limit wait for.
    std::chrono::milliseconds startLimit = std::chrono::seconds(30);
    /// For one formula, once the engine has started. Ordinary formulas take milliseconds; one made
    /// of thousands of terms takes the engine many seconds, and holds up every formula behind it.
    std::chrono::milliseconds formulaLimit = std::chrono::seconds(2);
    /// Formulas whose outcome is kept.
    int cacheSize = 300;
};

/// Typesets TeX into drawings, one formula after another on a thread of its own, so that the
/// interface never waits for it. The engine starts on the first formula and stays warm; a formula
/// that runs past its limit ends it, and the next formula starts a new one. The limit counts from
/// the formula's own start, so that a formula waiting for the engine has its whole time. Outcomes,
/// errors included, are kept by formula and layout.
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
    TurnQueue _turns;
    QHash<QString, Promise<MathOutcome>> _running;
    mutable QCache<QString, MathOutcome> _outcomes;
};

} // namespace orvel
