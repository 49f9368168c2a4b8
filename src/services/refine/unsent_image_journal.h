#pragma once

#include "platform/preferences/work_journal.h"

#include <QDir>
#include <QStringList>

#include <functional>
#include <optional>

namespace orvel {

inline constexpr QLatin1StringView unsentImageJournalKey("unsent_comment_images");

/// The pictures that were attached to a comment and not yet let go. A picture is stored as soon as
/// it is picked, before the comment that names it is sent, so a run that ends without sending would
/// otherwise leave its file behind with no record to name it.
class UnsentImageJournal {
public:
    /// `folder` is asked for whenever the journal needs it: the profile may be away meanwhile,
    /// when it throws, and the journal then leaves its pictures as they are.
    UnsentImageJournal(WorkJournal journal, std::function<QString()> folder);

    /// Named until the next start has looked at it, whether sent or not.
    void note(const QString& path);
    /// Its file has been deleted.
    void forget(const QString& path);
    /// Deletes the noted files of earlier runs that no record names, leaving those of `inHand`.
    void sweep(const std::function<bool(const QString&)>& isReferenced, const QStringList& inHand);

private:
    [[nodiscard]] std::optional<QDir> folder() const;
    void write();

    WorkJournal _journal;
    std::function<QString()> _folder;
    QStringList _names;
};

} // namespace orvel
