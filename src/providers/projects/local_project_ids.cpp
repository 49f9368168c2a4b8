#include "providers/projects/local_project_ids.h"

#include "providers/store/store_core.h"
#include "providers/store/stored_value.h"
#include "utils/literals.h"

namespace orvel {
namespace {

const auto localIdsKey = u"locally_created_project_ids"_s;

} // namespace

LocalProjectIds::LocalProjectIds(StoreCore& core) : _core(core) {}

void LocalProjectIds::load() {
    _ids += storedValue<QStringList>(_core, localIdsKey).value_or(QStringList());
    _ids.removeAll(QString());
    _ids.removeDuplicates();
}

void LocalProjectIds::remember(const QString& id) {
    if (!id.isEmpty() && !_ids.contains(id)) {
        _ids.append(id);
        save();
    }
}

void LocalProjectIds::forget(const QString& id) {
    if (_ids.removeOne(id)) {
        save();
    }
}

void LocalProjectIds::forgetIf(const std::function<bool(const QString&)>& test) {
    if (_ids.removeIf(test) > 0) {
        save();
    }
}

void LocalProjectIds::save() {
    saveValue(_core, localIdsKey, _ids);
    _core.notify(Topic::projects);
}

} // namespace orvel
