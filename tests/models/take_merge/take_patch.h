#pragma once

#include "support/records/builders.h"

#include <regex>

namespace orvel::test {

/// A take by "author" with some fields changed. These are written as the members of a JSON object
/// with single quotes, in which `@3` stands for a time (three o'clock) and null removes a field.
inline TranslationRecording takeWith(std::string fields, const TranslationRecording& base) {
    std::ranges::replace(fields, '\'', '"');
    fields = std::regex_replace(fields, std::regex("@([0-9])"), R"("2025-03-01T0$1:00:00.000Z")");
    Json record = base.toJson();
    record.merge_patch(json('{' + fields + '}'));
    return TranslationRecording::fromJson(record);
}

inline TranslationRecording takeWith(std::string fields) {
    TranslationRecording base = makeTake();
    base.authorFingerprint = u"author"_s;
    return takeWith(std::move(fields), base);
}

} // namespace orvel::test
