/*
 * Brings both readers of notes to the interface language. Each reader has its own rule for the
 * language it uses, so either may need a load while the other stays as it is, and the result tells
 * whether at least one did.
 */
#include "services/understand/notes_languages.h"

#include "models/content_text/notes_text_cache.h"
#include "services/readers/notes/otn_content_service.h"
#include "services/readers/notes/translation_notes_service.h"

#include <vector>

namespace orvel {
namespace {

/// Loads a reader that has nothing yet; one that has loaded takes the language as its order.
QCoro::Task<> followLanguage(NoteBundleReader& reader, QString language) {
    if (reader.isLoaded()) {
        co_await reader.initialize(std::move(language));
    } else {
        co_await reader.refresh(std::move(language));
    }
}

} // namespace

// The readers and the text cache are held by reference across the waits, so they must outlive the
// returned task.
QCoro::Task<bool> ensureNotesServiceLanguages(OtnContentService& translatorNotes,
                                              TranslationNotesService& translationNotes,
                                              NotesTextCache& texts, QString uiLocale,
                                              std::optional<QString> indexReference) {
    const QString otnTarget = OtnContentService::otnLanguageFor(uiLocale);
    const QString notesTarget = TranslationNotesService::translationNotesLanguageFor(uiLocale);
    const bool otnMoves = translatorNotes.language() != otnTarget;
    const bool notesMove = translationNotes.language() != notesTarget;
    // Leaves before the cache is touched, so that a repeated call in the same language keeps its
    // scope.
    if (!otnMoves && !notesMove) {
        co_return false;
    }
    texts.beginScope(
        {.indexReference = indexReference.value_or(QString()), .uiLanguage = uiLocale});
    // Both start at once; each ends in its own time.
    std::vector<QCoro::Task<>> loads;
    if (otnMoves) {
        loads.push_back(followLanguage(translatorNotes, otnTarget));
    }
    if (notesMove) {
        loads.push_back(followLanguage(translationNotes, notesTarget));
    }
    // Waiting in turn costs no extra time, as the loads are already running: 2 s and 3 s end after
    // about 3 s, not 5.
    for (auto& load : loads) {
        co_await std::move(load);
    }
    co_return true;
}

} // namespace orvel
