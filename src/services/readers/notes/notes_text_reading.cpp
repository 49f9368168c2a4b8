/*
 * Picks out the markup to convert on a worker, and converts a batch there.
 */
#include "services/readers/notes/notes_text_reading.h"

#include "utils/async.h"

namespace orvel {

bool readsApart(const NotesTextCache& texts, const QString& html, const NotesTextOptions& options) {
    // Size is tested first, so short markup costs no lookup.
    return html.size() > longestNotesReadInPlace && !texts.isFull() && !texts.holds(html, options);
}

QCoro::Task<QStringList> notesTextsOffThread(QList<NotesTextRequest> requests) {
    co_return co_await offThread([requests = std::move(requests)] {
        QStringList texts;
        for (const NotesTextRequest& request : requests) {
            // Appended for each request, so that texts and requests pair by index.
            texts.append(NotesTextCache::convert(request.html, request.options));
        }
        return texts;
    });
}

} // namespace orvel
