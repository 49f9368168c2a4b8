/*
 * Pairs each `PlaybackTextContentType` with its text code by position, so a change to the enum's
 * order needs the same change here.
 */
#include "models/references/playback_text_content_type.h"

#include "utils/enum_codes.h"

namespace orvel {
namespace {

constexpr auto codes = enumCodes<PlaybackTextContentType>(u"scripture", u"fia", u"otn", u"keyTerm",
                                                          u"dictionary", u"recording", u"assist");

} // namespace

QString codeOf(PlaybackTextContentType type) {
    return codes.codeOf(type);
}

} // namespace orvel
