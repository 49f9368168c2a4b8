#pragma once

#include <QHash>
#include <QString>

#include <memory>

namespace orvel {

/// The session folders that recording engines of this process have open. A marker that names one
/// of them belongs to a recording that is still going on, not to a take that a crash left behind,
/// however little its files hold yet.
///
/// A small value: its copies share one list, and a hold may outlive them all. Used on the
/// interface thread.
class OpenSessions {
public:
    /// The folder counts as open while the result lives. None for a blank folder.
    using Hold = std::shared_ptr<void>;

    [[nodiscard]] Hold hold(const QString& folder) const;
    [[nodiscard]] bool isOpen(const QString& folder) const;

private:
    std::shared_ptr<QHash<QString, int>> _holds = std::make_shared<QHash<QString, int>>();
};

} // namespace orvel
