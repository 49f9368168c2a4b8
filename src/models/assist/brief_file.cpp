/*
 * Wraps a brief in an object with a type and version for export, and on import unwraps it only if
 * both match, giving no result for every rejected text.
 */
#include "models/assist/brief_file.h"

#include "utils/json.h"

namespace orvel {

QString encodeBriefForExport(const TranslationBrief& brief) {
    Json file = Json::object();
    file["type"] = briefFileType;
    file["version"] = briefFileVersion;
    file["brief"] = brief.toJson();
    return toJsonText(file, JsonStyle::twoSpaces);
}

std::optional<TranslationBrief> decodeImportedBrief(QStringView text) {
    const std::optional<Json> file = tryParseJson(text);
    if (!file || !file->is_object()) {
        return std::nullopt;
    }
    const Json& type = jsonMember(*file, "type");
    const Json& version = jsonMember(*file, "version");
    const Json& content = jsonMember(*file, "brief");
    // Each type test stands before its get(), which would throw on another type outside the try
    // below. A version of 1.0 is refused, being no integer.
    if (!type.is_string() || type.get<std::string>() != briefFileType ||
        !version.is_number_integer() || version.get<std::int64_t>() != briefFileVersion ||
        !content.is_object()) {
        return std::nullopt;
    }
    // A field that the brief can't read throws, which counts as a rejected file.
    try {
        TranslationBrief brief = TranslationBrief::fromJson(content);
        if (!brief.hasAnyContent()) {
            return std::nullopt;
        }
        return brief;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

} // namespace orvel
