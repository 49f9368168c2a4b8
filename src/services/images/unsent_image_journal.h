#pragma once

#include "platform/preferences/work_journal.h"
#include "utils/task.h"
#include "utils/uuid.h"

#include <QDir>
#include <QStringList>

#include <functional>
#include <optional>

namespace orvel {

inline constexpr QLatin1StringView unsentImageJournalKey("unsent_comment_images");

/// The pictures that were stored for a comment or a passage and not yet looked at by a later start.
/// A picture is stored as soon as it is picked, before the comment or the passage's list names it,
/// so a run that ends between the two would otherwise leave its file behind with no record to name
/// it.
class UnsentImageJournal {
public:
    /// A picture noted in one run, and what that run was.
    struct Entry {
        QString name;
        QString run;
    };

    /// `run` is the run in which `note` notes a picture, and whose pictures `sweep` leaves alone; a
    /// journal made without one begins a run of its own, as the one journal of an install does at
    /// its start. `folder` is asked for whenever the journal needs it: the profile may be away
    /// meanwhile, when it throws, and the journal then leaves its pictures as they are.
    UnsentImageJournal(WorkJournal journal, std::function<QString()> folder,
                       QString run = newUuid());

    /// Named until the next start has looked at it, whether sent or not. Done once the note is on
    /// the disk, or the disk refused it: the picture's file is written after it.
    [[nodiscard]] QCoro::Task<> note(QString path);
    /// Its file has been deleted.
    void forget(const QString& path);
    /// Deletes the files that earlier runs noted and no record names, leaving those of `inHand`.
    void sweep(const std::function<bool(const QString&)>& isReferenced, const QStringList& inHand);

private:
    [[nodiscard]] std::optional<QDir> folder() const;
    [[nodiscard]] QList<Entry> entries() const;
    void write(const QList<Entry>& entries);

    WorkJournal _journal;
    std::function<QString()> _folder;
    QString _run;
};

} // namespace orvel
