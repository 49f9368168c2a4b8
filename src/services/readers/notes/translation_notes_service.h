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
    [[nodiscard]] std::any publish(std::any built) override;

private:
    struct Index {
        /// Under "language reference#contentId".
        OrderedMap<QString, TranslationNote> notesByKey;
        /// Book number to its notes by where they start and end. A passage puts its few notes in
        /// the order of the languages, so that a change of language sorts nothing.
        QHash<qint64, QList<TranslationNote>> notesByBook;
    };

    [[nodiscard]] static std::any build(std::optional<Json> sendable, const QString&);

    Index _index;
};

} // namespace orvel
