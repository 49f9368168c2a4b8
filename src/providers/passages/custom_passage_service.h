#pragma once

#include "models/passages/custom_passage.h"
#include "providers/passages/passage_rows.h"

namespace orvel {

class PreferenceStore;

/// The passages that the users of one project defined. It keeps the list it read, and reads it
/// again when another service or an import has changed it, so all services of a scope see the
/// same. A change shows at once; `PreferenceStore::flush` says when it is durable.
class CustomPassageService {
public:
    explicit CustomPassageService(PreferenceStore& preferences);

    /// Turns to a project's passages, or with an empty scope to the global list. A project that has
    /// no list yet takes the global one over. Passages with a deletion time are dropped.
    void load(const QString& scope);

    /// In stored order; empty before the first `load`.
    [[nodiscard]] QList<CustomPassage> passages() const;

    void add(const CustomPassage& passage);
    /// Does nothing when no passage has its id.
    void update(const CustomPassage& passage);
    void remove(const QString& id);
    /// Replaces by id or appends. Passages with a deletion time are ignored.
    void upsertPassages(const QList<CustomPassage>& passages);
    /// Moves to the end when the anchor is absent or not stored.
    void moveActiveBefore(const std::optional<QString>& anchorId, const QString& movedId);

    /// Removes a project's passages. An empty scope leaves the global list alone.
    static void clearScope(PreferenceStore& preferences, const QString& scope);

private:
    [[nodiscard]] QString key() const;
    /// Drops the passages with a deletion time, also those that another writer stored since.
    void read() const;
    [[nodiscard]] PassageRows<CustomPassage>& rows() const;

    PreferenceStore& _preferences;
    std::optional<QString> _scope;
    mutable std::optional<PassageRows<CustomPassage>> _rows;
};

} // namespace orvel
