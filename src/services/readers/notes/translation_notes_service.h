#pragma once

#include "models/notes/translation_note_records.h"
#include "services/readers/notes/note_bundle_reader.h"
#include "utils/ordered_map.h"

namespace orvel {

[[nodiscard]] Json translationNotesContentBundleScan(const ContentBundleScanMessage& message,
                                                     ParsedBundleFolders& folders);

/// The translation notes of every installed content language, by book. The requested language
/// only orders them. Creating it loads nothing.
class TranslationNotesService : public NoteBundleReader {
public:
    explicit TranslationNotesService(ContentBundleReaderDependencies dependencies);

    /// "zh_Hant" gives "zht", "ar" gives "arb"; a language without notes gives "eng".
    [[nodiscard]] static QString translationNotesLanguageFor(const QString& interfaceLanguage);

    /// The notes overlapping a passage of one book, most preferred language first, then by where
    /// they start and end.
    [[nodiscard]] QList<TranslationNote> findNotesForPassage(const QString& indexReference) const;

protected:
    void publish(const std::optional<Json>& sendable, const QString& language) override;
    void publishPrepared(std::any prepared, const QString& language) override;
    void languageOrderChanged() override;

private:
    struct Index {
        OrderedMap<QString, TranslationNote> notesByKey;
        QHash<qint64, QList<TranslationNote>> notesByBook;
        QStringList loadedLanguages;
    };

    [[nodiscard]] static Index buildIndex(const std::optional<Json>& sendable);
    void adopt(Index index);

    /// Under "language reference#contentId".
    OrderedMap<QString, TranslationNote> _notesByKey;
    /// In canonical order.
    QHash<qint64, QList<TranslationNote>> _notesByBook;
};

} // namespace orvel
