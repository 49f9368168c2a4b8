#pragma once

#include "utils/promise.h"

#include <QString>

#include <functional>
#include <optional>

class QObject;

namespace orvel {

/// The one load of a reader under way. A caller for the key of that load joins it, any other
/// starts a load that supersedes it; every caller waits until the newest load has ended, so that
/// it sees what that load published, and a load's failure reaches those who wait for it.
class JoinedLoads {
public:
    /// `owner` holds this and outlives every load it starts.
    explicit JoinedLoads(const QObject& owner) : _owner(owner) {}

    /// Joins the load under way for `key`, else starts `start()`.
    [[nodiscard]] QCoro::Task<> join(const QString& key,
                                     const std::function<QCoro::Task<>()>& start);
    /// Forgets the load under way, so that the next `join` starts afresh.
    void forget();
    [[nodiscard]] const std::optional<QString>& keyInFlight() const { return _key; }

private:
    struct Load {
        quint64 id = 0;
        Promise<> done;
    };

    [[nodiscard]] QCoro::Task<> run(Load load, QCoro::Task<> task);
    [[nodiscard]] QCoro::Task<> followingSupersession(Load load);

    const QObject& _owner;
    std::optional<Load> _current;
    std::optional<QString> _key;
    quint64 _lastId = 0;
};

} // namespace orvel
