#pragma once

#include "models/guides/fia_records.h"
#include "models/passages/pericope.h"
#include "utils/json_fwd.h"
#include "utils/ordered_map.h"

#include <QHash>
#include <QStringList>

#include <optional>

// Turns the installed study-guide bundles of every content language into ready lookup indexes.
// The scan is a plain function of the folder tree that runs on a worker and answers with plain
// JSON, from which the interface thread rebuilds an equal result.

namespace orvel {

struct ContentBundleScanMessage;
class ParsedBundleFolders;

/// Which guide supplied a merged key term.
struct EmbeddedGuideKeyTermSource {
    QString version;
    qint64 bookNumber = 0;
};

/// A guide pericope under a book that its range touches, with the range's bounds.
struct FiaBookedPericope {
    qint64 start = 0;
    qint64 end = 0;
    /// In `FiaScan::pericopesByKey`.
    QString key;
};

/// The lists kept per language hold at most one entry of each language.
struct FiaScan {
    /// "language:number".
    OrderedMap<QString, FiaBookContent> booksByKey;
    QHash<qint64, QList<FiaBookContent>> booksByNumber;
    /// "language:id".
    OrderedMap<QString, FiaPericope> pericopesByKey;
    QHash<QString, QList<FiaPericope>> pericopesById;
    /// Under `fiaTermOccurrenceKey`: padded ranges such as "41001001-41001008", sorted.
    QHash<QString, QStringList> termOccurrences;
    /// "language:lower-case name".
    OrderedMap<QString, FiaKeyTerm> keyTermsByKey;
    QHash<QString, QList<FiaKeyTerm>> keyTermsByName;
    /// "language:term id".
    QHash<QString, FiaKeyTerm> keyTermsByTidKey;
    QHash<QString, QList<FiaKeyTerm>> keyTermsByTid;
    /// Languages with a language-wide key-terms file.
    QStringList keyTermsBundleLanguages;
    /// Media address as the guides give it, to the local file.
    OrderedMap<QString, QString> imageIndex;
    OrderedMap<QString, QString> videoIndex;
    QList<Pericope> allPericopes;
    /// Each book number that a guide's range touches (`fiaBookBuckets`) to its guides, and each
    /// index reference as written to the keys of its guides in `pericopesByKey`; derived, so never
    /// sent.
    QHash<qint64, QList<FiaBookedPericope>> pericopesByBook;
    QHash<QString, QStringList> pericopeKeysByReference;
    /// Languages with at least one guide, in scan order.
    QStringList loadedLanguages;
    QString fingerprint;
    std::optional<qint64> decodeIsolateIdentity;

    void storeBook(const FiaBookContent& book);
    void storeKeyTerm(const FiaKeyTerm& term);
    /// Orders `allPericopes` and builds `termOccurrences`, once every book is stored.
    void finish(const QString& requestedLanguage);

    [[nodiscard]] Json toSendable() const;
    /// Throws `JsonError` for a malformed map.
    [[nodiscard]] static FiaScan fromSendable(const Json& map, const QString& requestedLanguage);
};

/// A damaged bundle file only loses that bundle. The folders parsed before are taken again while
/// their files are unchanged.
[[nodiscard]] FiaScan scanFiaContentBundles(const QString& contentRoot,
                                            const QString& requestedLanguage,
                                            const QString& fingerprint,
                                            ParsedBundleFolders* parsedFolders = nullptr);
/// The worker's entry point.
[[nodiscard]] Json fiaContentBundleScan(const ContentBundleScanMessage& message,
                                        ParsedBundleFolders& folders);

/// The manifest's own licence, else the licence of the guides of the "FIA" publisher.
[[nodiscard]] QString resolveStudyGuideLicence(const Json& manifest);

/// A remote address, normalised, or a path inside the bundle folder; none for anything else, so
/// that a bundle can never point a reader at a file outside itself.
[[nodiscard]] std::optional<QString> resolveBundleMediaReference(const QString& bundleFolder,
                                                                 const QString& reference);

/// "t12" from ".../T12.mp3"; none where the file name does not start with a term id.
[[nodiscard]] std::optional<QString> tidFromAudioUrl(const QString& audioUrl);

/// The keys of `FiaScan::keyTermsByKey` and `FiaScan::keyTermsByTidKey`: "eng:light", "eng:t12".
[[nodiscard]] QString fiaKeyTermKey(const QString& language, const QString& name);
[[nodiscard]] QString fiaKeyTermTidKey(const QString& language, const QString& tid);

/// "eng:light".
[[nodiscard]] QString fiaTermOccurrenceKey(const QString& language, const QString& term);
[[nodiscard]] QHash<QString, QStringList>
invertFiaTermOccurrences(const QList<FiaPericope>& pericopes);

/// Position of `language` in `loadedLanguages`; else 0 for the preferred language, 1 for "eng",
/// and after every loaded language for the rest. Lower is more preferred.
[[nodiscard]] int fiaLanguagePriority(const QString& language, const QStringList& loadedLanguages,
                                      const QString& preferredLanguage);

/// Merges one guide's key terms into the language's: a newer guide version wins, and between
/// equal versions the higher book number.
void mergeEmbeddedGuideKeyTerms(qint64 bookNumber, const OrderedMap<QString, FiaKeyTerm>& terms,
                                const QString& version,
                                QHash<QString, EmbeddedGuideKeyTermSource>& sources,
                                OrderedMap<QString, FiaKeyTerm>& merged);

/// The book buckets from the start's to the end's; guides and queries are filed alike.
[[nodiscard]] std::pair<qint64, qint64> fiaBookBuckets(qint64 start, qint64 end);

/// The title without the book name that leads it; the whole title when nothing else is left.
[[nodiscard]] QString extractFiaReference(const QString& title, const QString& bookName);

} // namespace orvel
