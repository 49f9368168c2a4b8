#pragma once

#include "utils/task.h"

#include <QString>

#include <optional>

namespace orvel {

class NotesTextCache;
class OtnContentService;
class TranslationNotesService;

/// Keeps both notes readers on the content languages of the interface language: a reader on
/// another language loads again in its own (or, once loaded, only changes its order), and the
/// notes texts start a new scope for the passage and the interface language. Gives whether any
/// reader was asked to change, once all of them have.
[[nodiscard]] QCoro::Task<bool>
ensureNotesServiceLanguages(OtnContentService& translatorNotes,
                            TranslationNotesService& translationNotes, NotesTextCache& texts,
                            QString uiLocale, std::optional<QString> indexReference);

} // namespace orvel
