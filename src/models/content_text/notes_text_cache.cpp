/*
 * Converts note HTML to plain text and remembers the results under the HTML together with the
 * options that shape them. `beginScope` ties the stored texts to one passage and interface
 * language, and a different scope empties the store.
 */
#include "models/content_text/notes_text_cache.h"

#include "models/content_text/html_text.h"

namespace orvel {

NotesTextCache::Key NotesTextCache::keyOf(const QString& html, const NotesTextOptions& options) {
    // `cache` is left out of the key because it does not affect the text; a caller that has it off
    // still gets a remembered one.
    return {options.forSpeech, options.dropOriginalScripts, options.contentLanguage, html};
}

QString NotesTextCache::convert(const QString& html, const NotesTextOptions& options) {
    return htmlToPlainText(html, {.contentLanguage = options.contentLanguage,
                                  .dropOriginalScripts = options.dropOriginalScripts,
                                  .forSpeech = options.forSpeech});
}

QString NotesTextCache::notesPlainText(const QString& html, const NotesTextOptions& options) {
    const Key key = keyOf(html, options);
    if (const auto known = _texts.find(key); known != _texts.end()) {
        return known->second;
    }
    QString text = convert(html, options);
    if (options.cache && !isFull()) {
        _texts.emplace(key, text);
    }
    return text;
}

bool NotesTextCache::holds(const QString& html, const NotesTextOptions& options) const {
    return _texts.contains(keyOf(html, options));
}

void NotesTextCache::remember(const QString& html, const NotesTextOptions& options,
                              const QString& text) {
    if (options.cache && !isFull()) {
        // `emplace` leaves a text already stored under this key unchanged.
        _texts.emplace(keyOf(html, options), text);
    }
}

void NotesTextCache::beginScope(const NotesPassageScope& scope) {
    if (_scope != scope) {
        _scope = scope;
        _texts.clear();
    }
}

void NotesTextCache::invalidate() {
    // With no scope set, the next `beginScope` clears the texts even if it names the same passage.
    _scope.reset();
    _texts.clear();
}

} // namespace orvel
