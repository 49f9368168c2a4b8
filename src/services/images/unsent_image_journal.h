#pragma once

#include "platform/preferences/work_journal.h"

#include <QStringList>

#include <functional>

namespace orvel {

inline constexpr QLatin1StringView unsentImageJournalKey("unsent_comment_images");

/// The pictures that were attached to a comment and not yet let go. A picture is stored as soon as
/// it is picked, before the comment that names it is sent, so a run that ends without sending would
/// otherwise leave its file behind with no record to name it.
class UnsentImageJournal {
public:
    UnsentImageJournal(WorkJournal journal, QString folder);

    /// Named until the next start has looked at it, whether sent or not.
    void note(const QString& path);
    /// Its file has been deleted.
    void forget(const QString& path);
    /// Deletes the files that earlier runs noted and no record names, leaving those of `inHand`.
    /// Once a run has swept, it deletes no more.
    void sweep(const std::function<bool(const QString&)>& isReferenced, const QStringList& inHand);

private:
    [[nodiscard]] QStringList names() const;
    void write(const QStringList& names);

    WorkJournal _journal;
    QString _folder;
    /// What the journal held before this run noted anything.
    QStringList _earlier;
};

} // namespace orvel
