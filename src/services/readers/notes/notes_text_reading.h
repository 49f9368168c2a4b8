#pragma once

#include "models/content_text/notes_text_cache.h"

#include "utils/task.h"

#include <QList>
#include <QStringList>

namespace orvel {

/// Longer markup is read apart from the window's thread, in a turn of its own.
constexpr qsizetype longestNotesReadInPlace = 64 * 1024;

/// The markup of a note whose text is still to be found, and how it is read.
struct NotesTextRequest {
    QString html;
    NotesTextOptions options;
};

/// Whether the text of `html` is to be read apart from the window's thread: it is long, and
/// neither known nor to be kept.
[[nodiscard]] bool readsApart(const NotesTextCache& texts, const QString& html,
                              const NotesTextOptions& options);

/// The texts of `requests`, in their order, found apart from the window's thread.
[[nodiscard]] QCoro::Task<QStringList> notesTextsOffThread(QList<NotesTextRequest> requests);

} // namespace orvel
