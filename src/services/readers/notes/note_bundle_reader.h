#pragma once

#include "services/readers/loading/content_bundle_reader.h"

#include <QHash>

#include <functional>

namespace orvel {

struct ContentBundleScanMessage;

/// Reads, for every installed language in scan order, the "notes.json" of each book folder whose
/// manifest has `contentType`; a later book of a language and number replaces an earlier one.
/// `readBook` turns a file and its folder's language into the book's sendable form, and throws for
/// a book of the wrong shape, which is then skipped.
[[nodiscard]] Json scanNoteBundles(
    const ContentBundleScanMessage& message, ParsedBundleFolders& folders, QStringView contentType,
    const std::function<std::pair<QString, Json>(const Json& file, const QString& language)>&
        readBook);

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

    void setLoadedLanguages(QStringList languages);
    /// Lower is more preferred; a language that is not loaded comes after all that are.
    [[nodiscard]] int languagePriority(const QString& language) const;
    /// Called after the language order changed.
    virtual void languageOrderChanged() {}

private:
    QStringList _loadedLanguages;
    QHash<QString, int> _languageRank;
};

} // namespace orvel
