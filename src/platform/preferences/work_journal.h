#pragma once

#include "utils/json_fwd.h"
#include "utils/task.h"

#include <QString>

#include <optional>

namespace orvel {

class PreferenceStore;

/// A note, in the preference store, of work that a crash may cut short, so that the next start can
/// finish or undo what was begun. It is the JSON text of one value under its own key, which anyone
/// can read from outside; a damaged note reads as none. The store commits in order, so a note
/// cleared after the records that it guards leaves the disk only once they are on it.
class WorkJournal {
public:
    WorkJournal(PreferenceStore& preferences, QString key);

    [[nodiscard]] std::optional<Json> read() const;
    /// True once the note is durable; false when the disk refused it, which then stays pending.
    [[nodiscard]] QCoro::Task<bool> write(Json note) const;
    /// Queued behind every write before it.
    void clear() const;

private:
    PreferenceStore& _preferences;
    QString _key;
};

/// What `WorkJournal::read` gives, for a reader that only looks.
[[nodiscard]] std::optional<Json> readWorkJournal(const PreferenceStore& preferences,
                                                  const QString& key);

} // namespace orvel
