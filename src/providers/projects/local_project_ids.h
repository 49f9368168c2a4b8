#pragma once

#include <QStringList>

#include <functional>

namespace orvel {

class StoreCore;

/// The ids of the projects that were created on this install, oldest first.
class LocalProjectIds {
public:
    explicit LocalProjectIds(StoreCore& core);

    void load();
    void clear() { _ids.clear(); }

    [[nodiscard]] const QStringList& ids() const { return _ids; }

    void remember(const QString& id);
    void forget(const QString& id);
    void forgetIf(const std::function<bool(const QString& id)>& test);

private:
    void save();

    StoreCore& _core;
    QStringList _ids;
};

} // namespace orvel
