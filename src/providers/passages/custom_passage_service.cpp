#include "providers/passages/custom_passage_service.h"

#include "providers/passages/passage_rows.h"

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
    if (!_preferences.containsKey(key()) && _preferences.containsKey(keyOfScope({}))) {
        Rows(_preferences, keyOfScope({})).moveTo(key());
    }
    Rows(_preferences, key()).removeIf([](const CustomPassage& passage) {
        return passage.deletedAt.has_value();
    });
}

QList<CustomPassage> CustomPassageService::passages() const {
    return _scope ? Rows(_preferences, key()).passages() : QList<CustomPassage>();
}

void CustomPassageService::add(const CustomPassage& passage) {
    Rows::appendTo(_preferences, key(), passage);
}

void CustomPassageService::update(const CustomPassage& passage) {
    Rows(_preferences, key()).replace(passage);
}

void CustomPassageService::remove(const QString& id) {
    Rows(_preferences, key()).removeIf([&](const CustomPassage& passage) {
        return passage.id == id;
    });
}

void CustomPassageService::upsertPassages(const QList<CustomPassage>& passages) {
    Rows rows(_preferences, key());
    for (const auto& passage : passages) {
        if (!passage.deletedAt) {
            rows.upsert(passage);
        }
    }
}

void CustomPassageService::moveActiveBefore(const std::optional<QString>& anchorId,
                                            const QString& movedId) {
    Rows(_preferences, key()).moveBefore(anchorId, movedId);
}

void CustomPassageService::clearScope(PreferenceStore& preferences, const QString& scope) {
    if (!scope.isEmpty()) {
        preferences.remove(keyOfScope(scope));
    }
}

QString CustomPassageService::key() const {
    return keyOfScope(_scope.value_or(QString()));
}

} // namespace orvel
