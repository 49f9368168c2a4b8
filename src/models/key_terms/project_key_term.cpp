/*
 * Converts glossary entries to and from JSON and answers what follows from their fields: whether a
 * term is deleted, what it is called, which passages apply and which audio it owns. Reading is
 * forgiving: a field that cannot be read takes its default, while unread times, passage elements
 * and unknown fields are set aside for `toJson` to write back. Deletion is not a flag but a
 * comparison of two times, and audio ownership depends on it.
 */
#include "models/key_terms/project_key_term.h"

#include "models/key_terms/lenient_number.h"
#include "utils/json_record.h"
#include "utils/text.h"

#include <ostream>

namespace orvel {
namespace {

std::optional<Timestamp> ifKnown(Timestamp time) {
    return time == unknownTimestamp ? std::nullopt : std::make_optional(time);
}

// A time that could not be read stays among the unknown fields, and so goes back out unchanged
// until the term has a time of its own.
UnknownFields unknownFieldsOf(const JsonReader& reader, const ProjectKeyTerm& term) {
    Json kept = reader.unknownFields().json();
    const std::pair<const char*, bool> times[] = {
        {"createdAt", term.createdAt != unknownTimestamp},
        {"updatedAt", term.updatedAt != unknownTimestamp},
        {"deletedAt", term.deletedAt.has_value()},
    };
    for (const auto& [key, wasRead] : times) {
        // A `createdAt` of "soon", say, leaves the term's time unknown, so the raw text is put
        // back under its key; an absent key adds nothing.
        if (!wasRead && reader.has(key)) {
            kept[key] = reader.raw(key);
        }
    }
    return UnknownFields(std::move(kept));
}

// A part without content is still written when it carries unknown fields, which would otherwise be
// lost with it.
template <typename Part>
bool isWorthWriting(const Part& part) {
    return !part.isEmpty() || !part.unknownFields.isEmpty();
}

} // namespace

bool TermSourceSide::hasLabel() const {
    return !isBlank(label);
}

bool TermSourceSide::hasAudio() const {
    return !isBlank(audioRef);
}

Json TermSourceSide::toJson() const {
    return JsonWriter()
        .setIfNotEmpty("label", trim(label))
        .setIfNotEmpty("audioRef", trim(audioRef))
        .addUnknownFields(unknownFields)
        .take();
}

TermSourceSide TermSourceSide::fromJson(const Json& json) {
    const auto reader = JsonReader::orEmpty(json);
    return {.label = reader.lenient<QString>("label"),
            .audioRef = reader.lenient<QString>("audioRef"),
            .unknownFields = reader.unknownFields()};
}

bool TermNote::hasText() const {
    return !isBlank(text);
}

bool TermNote::hasAudio() const {
    return !isBlank(audioPath);
}

Json TermNote::toJson() const {
    return JsonWriter()
        .setIfNotEmpty("text", trim(text))
        .setIfNotEmpty("audioPath", trim(audioPath))
        .setUnless("audioDurationMs", audioDurationMs, 0)
        .addUnknownFields(unknownFields)
        .take();
}

TermNote TermNote::fromJson(const Json& json) {
    const auto reader = JsonReader::orEmpty(json);
    // A duration of 1500.9 is cut to 1500; a value that is not a number gives 0, which `toJson`
    // leaves out.
    return {.text = reader.lenient<QString>("text"),
            .audioPath = reader.lenient<QString>("audioPath"),
            .audioDurationMs = truncatedInteger(reader.raw("audioDurationMs")).value_or(0),
            .unknownFields = reader.unknownFields()};
}

Json RetainedTermAudio::toJson() const {
    return JsonWriter()
        .set("field", field)
        .set("path", path)
        .setIfNotEmpty("checksum", checksum)
        .take();
}

std::optional<RetainedTermAudio> RetainedTermAudio::tryParse(const Json& json) {
    const auto reader = JsonReader::orEmpty(json);
    const auto field = reader.lenient<QString>("field");
    const auto path = reader.tryGet<QString>("path");
    if (field.isEmpty() || !path) {
        return std::nullopt;
    }
    return RetainedTermAudio{field, *path, reader.lenient<QString>("checksum")};
}

bool ProjectKeyTerm::isDeleted() const {
    // A tie counts as deleted: with `deletedAt` at 10:00, an `updatedAt` of 10:00 leaves a
    // tombstone and 10:01 a live term. An unknown `updatedAt` cannot undo the deletion.
    return deletedAt && (updatedAt == unknownTimestamp || updatedAt <= *deletedAt);
}

QString ProjectKeyTerm::displayLabel() const {
    // A translation that is only recorded makes the term translated, yet the source word is shown
    // because there is no text.
    return trim(translation.hasText() ? translation.text : term.label);
}

QList<TermPassageRange> ProjectKeyTerm::applicablePassageRefs() const {
    if (handPassageRefs.isEmpty()) {
        return passageRefs;
    }
    // Only a combination of both lists is sorted and freed of duplicates; a single list comes back
    // in its stored order.
    return passageRefs.isEmpty() ? handPassageRefs
                                 : normalizeTermPassageRanges(passageRefs + handPassageRefs);
}

QStringList ProjectKeyTerm::namedAudioPaths() const {
    // A tombstone still names its paths here, a path used twice is listed twice, and
    // `term.audioRef` is left out because the term does not own that file.
    QStringList paths{translation.audioPath, remark.audioPath};
    for (const RetainedTermAudio& audio : retainedAudio) {
        paths.append(audio.path);
    }
    paths.removeIf([](const QString& path) { return isBlank(path); });
    return paths;
}

QStringList ProjectKeyTerm::ownedAudioPaths() const {
    return isDeleted() ? QStringList() : namedAudioPaths();
}

// Unlike `sortedProjectKeyTerms`, this does not put untranslated terms first. "Grace" and "grace"
// tie on the label, so the earlier `createdAt` leads, and the id decides when the instants are
// equal too.
int ProjectKeyTerm::compareForList(const ProjectKeyTerm& a, const ProjectKeyTerm& b) {
    if (const int byLabel = a.displayLabel().toLower().compare(b.displayLabel().toLower())) {
        return byLabel;
    }
    if (!a.createdAt.isSameInstant(b.createdAt)) {
        return a.createdAt < b.createdAt ? -1 : 1;
    }
    return a.id.compare(b.id);
}

Json ProjectKeyTerm::toJson() const {
    return JsonWriter()
        .set("id", id)
        .setIf(isWorthWriting(term), "term", term)
        .setIf(isWorthWriting(translation), "translation", translation)
        .setIf(isWorthWriting(remark), "remark", remark)
        .setIfNotEmpty("sources", sources)
        .setIfNotEmpty("passageRefs", passageRefsWire.encode(passageRefs))
        .setIfNotEmpty("handPassageRefs", handPassageRefsWire.encode(handPassageRefs))
        .setUtc("createdAt", ifKnown(createdAt))
        .setUtc("updatedAt", ifKnown(updatedAt))
        .setUtc("deletedAt", deletedAt)
        .setIfNotEmpty("xUnknownAudio", retainedAudio)
        .addUnknownFields(unknownFields)
        .take();
}

ProjectKeyTerm ProjectKeyTerm::fromJson(const Json& json) {
    // The strict reader is for the entry itself; its nested parts use `orEmpty`, so a malformed
    // `term` or `remark` comes out empty instead of failing the whole entry.
    const JsonReader reader(json);
    ProjectKeyTerm term{
        .id = reader.lenient<QString>("id"),
        .term = TermSourceSide::fromJson(reader.raw("term")),
        .translation = TermNote::fromJson(reader.raw("translation")),
        .remark = TermNote::fromJson(reader.raw("remark")),
        .sources = reader.validItems<TermSourcePointer>("sources"),
        .passageRefs = readTermPassageRanges(reader.raw("passageRefs")),
        .handPassageRefs = readTermPassageRanges(reader.raw("handPassageRefs")),
        .createdAt = reader.lenient("createdAt", unknownTimestamp),
        .updatedAt = reader.lenient("updatedAt", unknownTimestamp),
        .deletedAt = reader.tryGet<Timestamp>("deletedAt"),
        .passageRefsWire = PassageRefsWire(reader.raw("passageRefs")),
        .handPassageRefsWire = PassageRefsWire(reader.raw("handPassageRefs")),
        .retainedAudio = reader.validItems<RetainedTermAudio>("xUnknownAudio"),
    };
    // This has to follow the parse, because the times in `term` decide which raw values are kept.
    term.unknownFields = unknownFieldsOf(reader, term);
    return term;
}

std::ostream& operator<<(std::ostream& stream, const ProjectKeyTerm& term) {
    return stream << "ProjectKeyTerm(id: " << term.id.toStdString()
                  << ", translated: " << (term.isTranslated() ? "true" : "false")
                  << ", sources: " << term.sources.size()
                  << ", passages: " << term.passageRefs.size() << ')';
}

} // namespace orvel
