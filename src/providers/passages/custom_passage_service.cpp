#include "providers/passages/custom_passage_service.h"

namespace orvel {
namespace {

using Rows = PassageRows<CustomPassage>;

QString keyOfScope(const QString& scope) {
    return scope.isEmpty() ? u"custom_passages"_s : u"custom_passages_%1"_s.arg(scope);
}

} // namespace

CustomPassageService::CustomPassageService(PreferenceStore& preferences)
    : _preferences(preferences) {}

void CustomPassageService::load(const QString& scope) {
    if (_scope == scope) {
        return;
    }
    _scope = scope;
    _rows.reset();
    if (!_preferences.containsKey(key()) && _preferences.containsKey(keyOfScope({}))) {
        Rows(_preferences, keyOfScope({})).moveTo(key());
    }
    read();
}

QList<CustomPassage> CustomPassageService::passages() const {
    return _scope ? rows().passages() : QList<CustomPassage>();
}

void CustomPassageService::add(const CustomPassage& passage) {
    // An import adds many in a row, and an append needs no fresh list: one that another writer
    // changed stays out of step with the store, and is read again when it is next used.
    if (!_rows) {
        read();
    }
    try {
        _rows->append(passage);
    } catch (const PreferenceTypeException&) {
        // The list is stored as one text again; read, it becomes rows.
        rows().append(passage);
    }
}

void CustomPassageService::update(const CustomPassage& passage) {
    rows().replace(passage);
}

void CustomPassageService::remove(const QString& id) {
    rows().removeIf([&](const CustomPassage& passage) { return passage.id == id; });
}

void CustomPassageService::upsertPassages(const QList<CustomPassage>& passages) {
    Rows& stored = rows();
    for (const auto& passage : passages) {
        if (!passage.deletedAt) {
            stored.upsert(passage);
        }
    }
}

void CustomPassageService::moveActiveBefore(const std::optional<QString>& anchorId,
                                            const QString& movedId) {
    rows().moveBefore(anchorId, movedId);
}

void CustomPassageService::clearScope(PreferenceStore& preferences, const QString& scope) {
    if (!scope.isEmpty()) {
        preferences.remove(keyOfScope(scope));
    }
}

QString CustomPassageService::key() const {
    return keyOfScope(_scope.value_or(QString()));
}

void CustomPassageService::read() const {
    _rows.emplace(_preferences, key());
    _rows->removeIf([](const CustomPassage& passage) { return passage.deletedAt.has_value(); });
}

Rows& CustomPassageService::rows() const {
    if (!_rows || !_rows->isCurrent()) {
        read();
    }
    return *_rows;
}

} // namespace orvel
