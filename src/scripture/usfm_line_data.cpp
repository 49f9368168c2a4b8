/*
 * Packs one passage line into a JSON record under one-letter keys.
 */
#include "scripture/usfm_line_data.h"

#include "utils/json_record.h"

namespace orvel {

Json UsfmLineData::toJson() const {
    return JsonWriter().set("r", verseKey).set("f", format).set("t", text).take();
}

} // namespace orvel
