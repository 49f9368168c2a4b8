#pragma once

#include "utils/task.h"

#include <QLatin1StringView>
#include <QList>
#include <QString>
#include <QStringList>

// A copy of a take gets an audio file of its own before its record is stored, so a kill between
// the two would leave a file that nothing names. The copy is noted before its file is written, the
// note goes with the record, and a start that finds a note whose take never landed deletes what
// that copy left.

namespace orvel {

class PreferenceStore;

/// The take that a copy makes, and the audio file that it writes for it.
struct TakeCopyNote {
    QString takeId;
    QString filePath;

    bool operator==(const TakeCopyNote&) const = default;
};

inline constexpr QLatin1StringView takeCopyJournalKey("unfinished_take_copies");

/// The copies that have begun and not ended. A damaged note reads as none.
[[nodiscard]] QList<TakeCopyNote> unfinishedTakeCopies(const PreferenceStore& preferences);
/// Before the copy's file is written. True once the note is durable.
[[nodiscard]] QCoro::Task<bool> noteTakeCopyBegun(PreferenceStore& preferences, TakeCopyNote copy);
/// Once the copy's record is stored, or the copy failed. Queued behind every write before it.
void noteTakeCopiesEnded(PreferenceStore& preferences, const QStringList& takeIds);

/// What a copy cut short left: its file, and the temporary file that it is written through where
/// the system gives that a name. Nothing for a note that names a path outside `supportFolder`, or
/// through a link, or a file that is not named after its take. Blocks.
[[nodiscard]] QStringList filesLeftByTakeCopy(const TakeCopyNote& copy,
                                              const QString& supportFolder);

} // namespace orvel
