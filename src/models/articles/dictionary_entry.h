#pragma once

#include "utils/json_fwd.h"

#include <QList>
#include <QString>

// The articles of installed dictionaries and translation words. A key of the wrong JSON type
// fails the read of the whole file with `JsonError`; the ids read in text form accept any value.

namespace orvel {

/// A passage an article is about, as 8-digit verse keys.
struct DictionaryPassageAssociation {
    QString startRef;
    QString startRefUsfm;
    QString endRef;
    QString endRefUsfm;

    /// Whether both bounds are integers and the span meets `start`..`end`.
    [[nodiscard]] bool overlapsRange(qint64 start, qint64 end) const;

    [[nodiscard]] static DictionaryPassageAssociation fromJson(const Json& json);
    [[nodiscard]] Json toJson() const;
    bool operator==(const DictionaryPassageAssociation&) const = default;
};

/// A link to another resource, carried as it is.
struct DictionaryResourceAssociation {
    qint64 referenceId = 0;
    qint64 contentId = 0;
    QString resourceCode;
    QString label;
    QString language;

    [[nodiscard]] static DictionaryResourceAssociation fromJson(const Json& json);
    [[nodiscard]] Json toJson() const;
    bool operator==(const DictionaryResourceAssociation&) const = default;
};

[[nodiscard]] size_t qHash(const DictionaryResourceAssociation& association, size_t seed = 0);

struct DictionaryEntry {
    qint64 contentId = 0;
    qint64 referenceId = 0;
    QString version;
    QString title;
    /// Identifies the article within its language, regardless of case.
    QString indexReference;
    QString language;
    QString content;
    QList<DictionaryPassageAssociation> passage;
    QList<DictionaryResourceAssociation> resource;

    [[nodiscard]] bool hasContent() const { return !content.isEmpty(); }
    /// "language:indexreference", lower-cased reference.
    [[nodiscard]] QString entryKey() const;

    [[nodiscard]] static DictionaryEntry fromJson(const Json& json);
    [[nodiscard]] Json toJson() const;
    bool operator==(const DictionaryEntry&) const = default;
};

} // namespace orvel
