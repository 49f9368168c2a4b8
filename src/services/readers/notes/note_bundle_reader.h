#pragma once

#include "models/notes/note_book.h"
#include "services/readers/loading/content_bundle_reader.h"

#include <QHash>

#include <utility>

namespace orvel {

struct ContentBundleScanMessage;

/// Reads, for every installed language in scan order, the "notes.json" of each book folder whose
/// manifest has `contentType`, as a book of `Note`s; a later book of a language and number
/// replaces an earlier one, and a book of the wrong shape is skipped.
template <typename Note>
[[nodiscard]] Json scanNoteBundles(const ContentBundleScanMessage& message,
                                   ParsedBundleFolders& folders, QStringView contentType);

/// A reader of notes in every language, whose language only orders what it has loaded.
class NoteBundleReader : public ContentBundleReader {
public:
    /// The content language of the latest load.
    using ContentBundleReader::language;

    /// Loads when nothing is loaded; once loaded, a new language only reorders what is there.
    [[nodiscard]] QCoro::Task<> initialize(QString language);
    /// Loads again, joining a load under way.
    [[nodiscard]] QCoro::Task<> refresh(QString language);

    [[nodiscard]] const QStringList& loadedLanguages() const { return _loadedLanguages; }

protected:
    using ContentBundleReader::ContentBundleReader;

    /// The books and languages of a scan's answer; nothing for no answer. Throws `JsonError` for
    /// a malformed answer.
    template <typename Note>
    struct SentNotes {
        QList<NoteBook<Note>> books;
        QStringList loadedLanguages;
    };
    template <typename Note>
    [[nodiscard]] static SentNotes<Note> readSentNotes(std::optional<Json> sendable);

    /// What a reader builds of a scan's answer: its own index, and the languages that have notes,
    /// most preferred first.
    template <typename Index>
    struct BuiltNotes {
        Index index;
        QStringList loadedLanguages;
    };
    /// Keeps what was built: the index in `index`, the languages as the order of preference;
    /// gives back the index it replaced.
    template <typename Index>
    [[nodiscard]] Index publishNotes(std::any& built, Index& index) {
        auto notes = taken<BuiltNotes<Index>>(built);
        // The language may have been chosen again while the load ran: what is published follows
        // the latest choice.
        setLoadedLanguages(notes.loadedLanguages);
        return std::exchange(index, std::move(notes.index));
    }

    /// Lower is more preferred; a language that is not loaded comes after all that are.
    [[nodiscard]] int languagePriority(const QString& language) const;

private:
    /// Keeps `languages` in the order of preference of the current language.
    void setLoadedLanguages(const QStringList& languages);

    QStringList _loadedLanguages;
    QHash<QString, int> _languageRank;
};

} // namespace orvel
