/*
 * Turns a draft into JSON and back, and derives the name of the file that holds it. Reading is
 * lenient about the texts, paths and durations but insists on both ids, since they say whose draft
 * it is.
 */
#include "providers/key_term_files/project_key_term_draft.h"

#include "models/key_terms/lenient_number.h"
#include "utils/base64.h"
#include "utils/hash.h"
#include "utils/json_record.h"
#include "utils/literals.h"
#include "utils/text.h"

namespace orvel {
namespace {

constexpr auto jsonEnding = ".json"_L1;
/// What a file system takes, less the ending that a durable write gives its temporary file.
constexpr qsizetype longestDraftName = 255 - 7;

} // namespace

// Gives an empty list when neither side has a recording.
QStringList ProjectKeyTermDraft::audioPaths() const {
    QStringList paths{translationAudioPath, remarkAudioPath};
    paths.removeIf(isBlank);
    return paths;
}

Json ProjectKeyTermDraft::toJson() const {
    // The three texts are written even when empty, while blank paths and zero durations are left
    // out.
    return JsonWriter()
        .set("projectId", projectId)
        .set("termId", termId)
        .set("sourceText", sourceText)
        .set("translationText", translationText)
        .set("remarkText", remarkText)
        .setIf(!isBlank(translationAudioPath), "translationAudioPath", translationAudioPath)
        .setIf(!isBlank(remarkAudioPath), "remarkAudioPath", remarkAudioPath)
        .setUnless("translationAudioDurationMs", translationAudioDurationMs, 0)
        .setUnless("remarkAudioDurationMs", remarkAudioDurationMs, 0)
        .take();
}

std::optional<ProjectKeyTermDraft> ProjectKeyTermDraft::tryParse(const Json& json) {
    const auto reader = JsonReader::orEmpty(json);
    // A duration that gives no integer becomes 0, so it does not cost the user the typed text.
    const auto duration = [&reader](std::string_view key) {
        return truncatedInteger(reader.raw(key)).value_or(0);
    };
    ProjectKeyTermDraft draft{
        .projectId = reader.lenient<QString>("projectId"),
        .termId = reader.lenient<QString>("termId"),
        .sourceText = reader.lenient<QString>("sourceText"),
        .translationText = reader.lenient<QString>("translationText"),
        .remarkText = reader.lenient<QString>("remarkText"),
        .translationAudioPath = reader.lenient<QString>("translationAudioPath"),
        .remarkAudioPath = reader.lenient<QString>("remarkAudioPath"),
        .translationAudioDurationMs = duration("translationAudioDurationMs"),
        .remarkAudioDurationMs = duration("remarkAudioDurationMs"),
    };
    if (draft.projectId.isEmpty() || draft.termId.isEmpty()) {
        return std::nullopt;
    }
    return draft;
}

QString projectKeyTermDraftMarkerName(const QString& projectId, const QString& termId) {
    const auto encoded = [](const QByteArray& bytes) {
        // The encoding's alphabet has no dot, so the dot between the parts cannot be mistaken for
        // part of an id. Ids `a` and `b` give `YQ.Yg.json`.
        return encodeBase64Url(bytes).remove(u'=');
    };
    const QString name = encoded(projectId.toUtf8()) + u'.' + encoded(termId.toUtf8());
    // The limit is 248, so the two parts and their dot may take 243. Two ids of 90 bytes encode to
    // 120 characters each and fit with 246 in all; two of 93 bytes would need 254 and get the
    // digest.
    if (name.size() + jsonEnding.size() <= longestDraftName) {
        return name + jsonEnding;
    }
    // A single part, which no pair of encoded ids gives; the draft inside names its ids.
    return encoded(sha256(name.toUtf8())) + jsonEnding;
}

} // namespace orvel
