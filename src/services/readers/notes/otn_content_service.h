#pragma once

#include "models/notes/otn_records.h"
#include "services/readers/notes/note_bundle_reader.h"
#include "utils/ordered_map.h"

#include <QHash>

namespace orvel {

struct ContentBundleScanMessage;

/// The worker's scan of every installed translator-notes bundle: the books read, in the order of
/// their keys, and the languages that have any, most preferred first.
[[nodiscard]] Json otnContentBundleScan(const ContentBundleScanMessage& message,
                                        ParsedBundleFolders& folders);

/// The translator notes of every installed content language, by verse. The requested language
/// only orders them. Creating it loads nothing.
class OtnContentService : public NoteBundleReader {
public:
    explicit OtnContentService(ContentBundleReaderDependencies dependencies);

    /// Every interface language reads the English notes.
    [[nodiscard]] static QString otnLanguageFor(const QString& interfaceLanguage);

    /// The notes on the verses of "start-end", most preferred language first, then by verse.
    [[nodiscard]] QList<OtnNote> findNotesForPassage(const QString& indexReference) const;

protected:
    [[nodiscard]] std::any publish(std::any built) override;

private:
    struct VerseNote {
        qint64 verse = 0;
        OtnNote note;
    };
    struct Index {
        /// Under "language verse".
        OrderedMap<QString, OtnNote> notesByKey;
        /// Book number to its notes by verse key as written, so that a passage looks only at its
        /// books; it puts its few notes in the order of the languages, and a change of language
        /// sorts nothing.
        QHash<qint64, QList<VerseNote>> notesByBook;
    };

    [[nodiscard]] static std::any build(std::optional<Json> sendable, const QString&);

    Index _index;
};

} // namespace orvel
