#pragma once

#include "models/articles/dictionary_entry.h"
#include "models/content/content_type.h"
#include "services/readers/loading/content_bundle_reader.h"

#include <QHash>

#include <cstdint>
#include <vector>

namespace orvel {

/// The worker's scan of every installed bundle of the content type that the message names.
[[nodiscard]] Json dictionaryContentBundleScan(const ContentBundleScanMessage& message,
                                               ParsedBundleFolders& folders);

/// The articles of every installed bundle of one content type, in every language, by title, by
/// book and by id. Creating it loads nothing.
class DictionaryContentService : public ContentBundleReader {
public:
    explicit DictionaryContentService(ContentBundleReaderDependencies dependencies,
                                      ContentType contentType = ContentType::dictionary);

    [[nodiscard]] ContentType contentType() const { return _contentType; }

    /// Loads once; later calls end at once.
    [[nodiscard]] QCoro::Task<> initialize();
    /// Loads again, and once more when that load left the content in doubt.
    [[nodiscard]] QCoro::Task<> refresh();
    [[nodiscard]] bool needsReload() const { return needsReloadWith(std::nullopt); }

    /// Every article, by title regardless of case.
    [[nodiscard]] const QList<DictionaryEntry>& entries() const { return _index.entries; }
    /// The source names of the bundles that gave articles, sorted.
    [[nodiscard]] QStringList provenance() const;
    /// The first article by title with that id, of `language` when one is given; none for 0.
    [[nodiscard]] std::optional<DictionaryEntry>
    lookupByContentId(qint64 id, const std::optional<QString>& language = std::nullopt) const;
    [[nodiscard]] std::optional<DictionaryEntry>
    lookupByReferenceId(qint64 id, const std::optional<QString>& language = std::nullopt) const;
    /// The articles about a passage "start-end", by title.
    [[nodiscard]] QList<DictionaryEntry> findEntriesForPassage(const QString& indexReference) const;

protected:
    [[nodiscard]] std::any publish(std::any built) override;

private:
    /// A passage link whose bounds are integers, read once at load rather than at every query.
    struct PassageSpan {
        qint64 start = 0;
        qint64 end = 0;
        /// The article's place in `entries`.
        qsizetype place = 0;
    };

    struct Index {
        QList<DictionaryEntry> entries;
        QHash<QString, DictionaryEntry> entriesByKey;
        /// The passage links of every article, in the order of `entries`.
        std::vector<PassageSpan> spans;
        /// Book number to the places in `spans` of the links that touch it, so in title order.
        /// Four bytes a place: a library that spans every book files each link 66 times, and no
        /// memory holds four billion links.
        QHash<qint64, std::vector<std::uint32_t>> spansByBook;
        /// Each id to the places in `entries` of the articles that carry it, in load order: an
        /// article's links are looked up one by one as it is shown.
        QHash<qint64, QList<qsizetype>> entriesByContentId;
        QHash<qint64, QList<qsizetype>> entriesByReferenceId;
        QStringList provenance;
    };

    [[nodiscard]] static std::any build(std::optional<Json> sendable, const QString&);
    static void indexByBook(const DictionaryEntry& entry, qsizetype place, Index& index);

    [[nodiscard]] std::optional<DictionaryEntry>
    lookupByIntId(qint64 id, const QHash<qint64, QList<qsizetype>>& places,
                  const std::optional<QString>& language) const;

    ContentType _contentType;
    Index _index;
};

/// The reader of the translation-words articles.
class TranslationWordsContentService : public DictionaryContentService {
public:
    explicit TranslationWordsContentService(ContentBundleReaderDependencies dependencies)
        : DictionaryContentService(dependencies, ContentType::translationWords) {}
};

} // namespace orvel
