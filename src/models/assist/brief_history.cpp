/*
 * Stores the history of a brief as JSON: interview turns, saved versions, the unfinished session
 * and cached translations, and reads the assistant's interview result. The larger records hold
 * turns and briefs as nested values. Empty or absent optional parts are left out on writing, and
 * the readers accept their absence.
 */
#include "models/assist/brief_history.h"

#include "utils/enum_codes.h"
#include "utils/json_record.h"

namespace orvel {
namespace {

// These codes are stored in files. Renaming "assistant" would make turns saved earlier read back
// as the user's.
constexpr auto roleCodes = enumCodes<BriefTurnRole>(u"user", u"assistant");

} // namespace

QString codeOf(BriefTurnRole role) {
    return roleCodes.codeOf(role);
}

// An unknown or empty name gives the user's role instead of failing, so one odd turn doesn't cost
// the whole history.
BriefTurnRole briefTurnRoleFromName(QStringView name) {
    return roleCodes.find(name).value_or(BriefTurnRole::user);
}

Json BriefTurn::toJson() const {
    return JsonWriter().set("role", codeOf(role)).set("text", text).take();
}

BriefTurn BriefTurn::fromJson(const Json& json) {
    const JsonReader in(json);
    return {
        .role = briefTurnRoleFromName(in.get<QString>("role")),
        .text = in.get<QString>("text"),
    };
}

Json BriefVersion::toJson() const {
    return JsonWriter()
        .set("versionNumber", versionNumber)
        .set("createdAt", createdAt)
        .setIfNotEmpty("reason", reason)
        .set("brief", brief)
        .setIfNotEmpty("history", history)
        .take();
}

BriefVersion BriefVersion::fromJson(const Json& json) {
    const JsonReader in(json);
    // A version without a number counts as 1.
    return {
        .versionNumber = in.get<int>("versionNumber", 1),
        .createdAt = in.timeOrNow("createdAt"),
        .reason = in.get<QString>("reason"),
        .brief = in.get<TranslationBrief>("brief"),
        .history = in.get<QList<BriefTurn>>("history"),
    };
}

// partialBrief and draft are independent, and either key is written only when its value is
// present, so an absent brief stays distinct from an empty one after reading.
Json BriefDraftSession::toJson() const {
    return JsonWriter()
        .set("history", history)
        .setIfPresent("partialBrief", partialBrief)
        .setIfPresent("draft", draft)
        .set("updatedAt", updatedAt)
        .take();
}

BriefDraftSession BriefDraftSession::fromJson(const Json& json) {
    const JsonReader in(json);
    return {
        .history = in.get<QList<BriefTurn>>("history"),
        .partialBrief = in.optional<TranslationBrief>("partialBrief"),
        .draft = in.optional<TranslationBrief>("draft"),
        .updatedAt = in.timeOrNow("updatedAt"),
    };
}

// The fingerprint is stored beside the translated brief and carried unchanged; nothing here
// compares it with a source.
Json CachedBriefTranslation::toJson() const {
    return JsonWriter().set("brief", brief).set("sourceFingerprint", sourceFingerprint).take();
}

// isComplete and draft are read separately, so a complete result may still come without a draft,
// and callers must check for one.
BriefInterviewResult BriefInterviewResult::fromJson(const Json& json) {
    const JsonReader in(json);
    return {
        .assistantMessage = in.get<QString>("assistantMessage"),
        .isComplete = in.get<bool>("isComplete"),
        .draft = in.optional<TranslationBrief>("draft"),
    };
}

CachedBriefTranslation CachedBriefTranslation::fromJson(const Json& json) {
    const JsonReader in(json);
    return {
        .brief = in.get<TranslationBrief>("brief"),
        .sourceFingerprint = in.get<QString>("sourceFingerprint"),
    };
}

} // namespace orvel
