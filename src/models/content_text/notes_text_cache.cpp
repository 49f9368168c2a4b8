#include "models/content_text/notes_text_cache.h"

#include "models/content_text/html_text.h"

namespace orvel {

QString NotesTextCache::notesPlainText(const QString& html, const NotesTextOptions& options) {
    const std::tuple key{options.forSpeech, options.dropOriginalScripts, options.contentLanguage,
                         html};
    if (const auto known = _texts.find(key); known != _texts.end()) {
        return known->second;
    }
    QString text = htmlToPlainText(html, {.contentLanguage = options.contentLanguage,
                                          .dropOriginalScripts = options.dropOriginalScripts,
                                          .forSpeech = options.forSpeech});
    if (options.cache && _texts.size() < capacity) {
        _texts.emplace(key, text);
    }
    return text;
}

void NotesTextCache::beginScope(const NotesPassageScope& scope) {
    if (_scope != scope) {
        _scope = scope;
        _texts.clear();
    }
}

void NotesTextCache::invalidate() {
    _scope.reset();
    _texts.clear();
}

} // namespace orvel
