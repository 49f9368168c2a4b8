#pragma once

#include "models/passages/pericope.h"
#include "models/passages/scripture_passage.h"
#include "models/references/bible_translation_info.h"
#include "scripture/usfm_line_data.h"
#include "utils/json_fwd.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QString>

#include <optional>

// The installed Bible text, as read from its bundles: one translation per publisher and
// language, one "book.json" per book. Reading is a plain function of the folder tree, so that it
// runs on a worker; composing a passage is a plain function of what was read.

namespace orvel {

/// One verse of a chapter, or a bridge of several.
struct BibleVerse {
    int number = 0;
    /// The last verse of a bridge.
    std::optional<int> endNumber;
    QString text;
    /// Seconds in the chapter's audio.
    std::optional<double> start;
    std::optional<double> end;

    [[nodiscard]] int lastNumber() const { return endNumber.value_or(number); }
    /// Times before the file's start, or beyond a day's recording, are no times of a chapter.
    [[nodiscard]] bool isTimed() const {
        constexpr double longestChapterSeconds = 24.0 * 60 * 60;
        return start && end && *start >= 0 && *end >= *start && *end <= longestChapterSeconds;
    }

    bool operator==(const BibleVerse&) const = default;
};

struct BibleChapter {
    int number = 0;
    /// Empty when the chapter has no audio.
    QString audioUrl;
    /// Sorted by verse number.
    QList<BibleVerse> verses;
    QList<UsfmLineData> lines;

    bool operator==(const BibleChapter&) const = default;
};

struct BibleBook {
    int bookNumber = 0;
    QString bookCode;
    QString bookName;
    QString license;
    /// By chapter number.
    QMap<int, BibleChapter> chapters;

    bool operator==(const BibleBook&) const = default;
};

struct BibleTranslation {
    BibleTranslationInfo info;
    /// By book number.
    QMap<int, BibleBook> books;

    [[nodiscard]] bool isAppOnly() const;

    bool operator==(const BibleTranslation&) const = default;
};

/// Reads a "book.json". Throws `JsonError` when it is no object of that form or its book number
/// is not 1 to 66.
[[nodiscard]] BibleBook readBibleBook(const Json& json);

/// What one installed bundle folder gave, with the fingerprint of its files when it was read.
struct BibleBundleRead {
    QString fingerprint;
    /// Of the translation the bundle belongs to.
    BibleTranslationInfo info;
    /// None for a bundle of another content type.
    std::optional<BibleBook> book;
};

/// By bundle folder.
using BibleBundleCache = QHash<QString, BibleBundleRead>;

struct BibleScan {
    /// By id, the lower-cased publisher.
    QMap<QString, BibleTranslation> translations;
    /// Every bundle folder that was read, for the next scan.
    BibleBundleCache bundles;
    /// The folders read afresh rather than taken from the previous scan.
    QStringList parsedFolders;
};

/// Every "bible_text" bundle below a "content_bundles" folder, one translation per lower-cased
/// publisher. A folder whose files have not changed since `previous` read it is not read again.
/// A bundle that cannot be read is skipped with a log line.
[[nodiscard]] BibleScan scanBibleBundles(const QString& contentRoot,
                                         const BibleBundleCache& previous = {});

/// Whether a licence lets the text leave the device: trimmed and lower-cased, one of the open
/// licences.
[[nodiscard]] bool isOpenBibleLicense(const QString& license);

/// The passage of an index reference in one translation, or none when it holds no verse of it.
/// A passage partly covered gives what is there. Its reference names the book as the translation
/// does, and a book the translation leaves unnamed as unknown in the interface language.
[[nodiscard]] std::optional<ScripturePassage>
composeBiblePassage(const BibleTranslation& translation, const QString& indexReference,
                    const QString& uiLanguage = QStringLiteral("en"));

/// The sections that the headings of the translation's books open, from a heading to the verse
/// before the next one, in book and verse order. Their ids are "bsb-" and the two padded bounds.
[[nodiscard]] QList<Pericope> bibleSections(const BibleTranslation& translation);

} // namespace orvel
