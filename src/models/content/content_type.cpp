/*
 * Translates between content kinds and their text codes, in both directions, through one shared
 * constant table.
 */
#include "models/content/content_type.h"

#include "utils/enum_codes.h"

namespace orvel {
namespace {

// The texts stand in the order of the enumerators, ending with the empty one of `unknown`.
constexpr auto codes =
    enumCodes<ContentType>(u"bible_text", u"study_guide", u"translator_notes", u"key_terms",
                           u"glossary", u"dictionary", u"translation_words", u"translation_notes",
                           u"images", u"videos", u"source_recordings", u"video", u"");

} // namespace

QString codeOf(ContentType type) {
    return codes.codeOf(type);
}

ContentType contentTypeFromCode(QStringView code) {
    return codes.find(code).value_or(ContentType::unknown);
}

} // namespace orvel
