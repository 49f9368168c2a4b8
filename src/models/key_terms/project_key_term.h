#pragma once

#include "models/key_terms/term_passage_range.h"
#include "models/key_terms/term_source_pointer.h"
#include "utils/json_fwd.h"
#include "utils/ordered_map.h"
#include "utils/timestamp.h"

#include <QStringList>

#include <iosfwd>
#include <optional>

namespace orvel {

/// The word on the source side of a key term.
struct TermSourceSide {
    QString label{};
    /// A path or address of content audio; not a file that the term owns.
    QString audioRef{};
    UnknownFields unknownFields{};

    [[nodiscard]] bool hasLabel() const;
    [[nodiscard]] bool hasAudio() const;
    [[nodiscard]] bool isEmpty() const { return !hasLabel() && !hasAudio(); }

    [[nodiscard]] Json toJson() const;
    [[nodiscard]] static TermSourceSide fromJson(const Json& json);

    bool operator==(const TermSourceSide&) const = default;
};

/// The team's rendering of a key term, or its remark on it: written, recorded or both.
struct TermNote {
    QString text{};
    /// Absolute in memory; empty when there is no recording.
    QString audioPath{};
    qint64 audioDurationMs = 0;
    UnknownFields unknownFields{};

    [[nodiscard]] bool hasText() const;
    [[nodiscard]] bool hasAudio() const;
    [[nodiscard]] bool isEmpty() const { return !hasText() && !hasAudio(); }
    [[nodiscard]] bool isNotEmpty() const { return !isEmpty(); }
    [[nodiscard]] TermNote withoutAudio() const { return {text, {}, 0, unknownFields}; }

    [[nodiscard]] Json toJson() const;
    [[nodiscard]] static TermNote fromJson(const Json& json);

    bool operator==(const TermNote&) const = default;
};

/// The audio of a field that this version does not know, kept so that it travels on.
struct RetainedTermAudio {
    QString field{};
    QString path{};
    QString checksum{};

    [[nodiscard]] Json toJson() const;
    [[nodiscard]] static std::optional<RetainedTermAudio> tryParse(const Json& json);

    bool operator==(const RetainedTermAudio&) const = default;
};

/// One entry of a project's glossary. It keeps whatever it cannot read and writes it back, so that
/// older and newer installs can pass it between them without loss.
struct ProjectKeyTerm {
    QString id{};
    TermSourceSide term{};
    TermNote translation{};
    TermNote remark{};
    QList<TermSourcePointer> sources{};
    /// Seeded from the sources.
    QList<TermPassageRange> passageRefs{};
    /// Attached by the team.
    QList<TermPassageRange> handPassageRefs{};
    Timestamp createdAt = unknownTimestamp;
    Timestamp updatedAt = unknownTimestamp;
    std::optional<Timestamp> deletedAt{};
    PassageRefsWire passageRefsWire{};
    PassageRefsWire handPassageRefsWire{};
    QList<RetainedTermAudio> retainedAudio{};
    UnknownFields unknownFields{};

    /// Whether this is a tombstone. A change after the deletion makes the term live again.
    [[nodiscard]] bool isDeleted() const;
    [[nodiscard]] bool isTranslated() const { return translation.isNotEmpty(); }
    /// The rendering, or the source word while there is none.
    [[nodiscard]] QString displayLabel() const;
    [[nodiscard]] QList<TermPassageRange> applicablePassageRefs() const;

    [[nodiscard]] QStringList namedAudioPaths() const;
    /// The named paths of a live term; a tombstone owns nothing.
    [[nodiscard]] QStringList ownedAudioPaths() const;

    /// By label without regard to case, then by age, then by id.
    [[nodiscard]] static int compareForList(const ProjectKeyTerm& a, const ProjectKeyTerm& b);

    [[nodiscard]] Json toJson() const;
    /// A malformed field counts as missing. Throws `JsonError` unless `json` is an object.
    [[nodiscard]] static ProjectKeyTerm fromJson(const Json& json);

    bool operator==(const ProjectKeyTerm&) const = default;
};

/// For logs; leaves out what the team wrote.
std::ostream& operator<<(std::ostream& stream, const ProjectKeyTerm& term);

/// The second line shown for a term in the catalog and on chips.
enum class TermCatalogSubtitle { none, sourceWord, notYetTranslated };

/// The installed content that a seeded term comes from.
enum class ProjectKeyTermFeed { fiaKeyTerms, dictionary, translationWords };

/// What seeding did to the glossary.
enum class ProjectKeyTermSeedAction { created, sourceAttached, enriched, unchanged };

} // namespace orvel
