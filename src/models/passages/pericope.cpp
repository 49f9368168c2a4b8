/*
 * Converts a passage to and from JSON and tells whether its title adds anything to its reference.
 */
#include "models/passages/pericope.h"

#include "utils/json_record.h"
#include "utils/literals.h"

namespace orvel {

// With book "Mark", the title "mark 1:40" does not count, as case is ignored, but "A Man Is
// Healed" does. An empty book is a prefix of every title, so the result is then false.
bool Pericope::hasSectionTitle() const {
    return !title.isEmpty() && !title.toLower().startsWith(book.toLower()) && title != reference;
}

QString Pericope::toString() const {
    return u"%1 %2: %3"_s.arg(book, reference, title);
}

Json Pericope::toJson() const {
    return JsonWriter()
        .set("id", id)
        .set("book", book)
        .set("reference", reference)
        .set("title", title)
        .set("index_reference", indexReference)
        .set("narrative", narrative)
        .setIfPresent("part_count", partCount)
        .take();
}

Pericope Pericope::fromJson(const Json& json) {
    const JsonReader in(json);
    return {
        .id = in.require<QString>("id"),
        .book = in.require<QString>("book"),
        .reference = in.require<QString>("reference"),
        .title = in.require<QString>("title"),
        .indexReference = in.get<QString>("index_reference"),
        .narrative = in.optional<QString>("narrative"),
        .partCount = in.optionalBoundedInt("part_count"),
    };
}

} // namespace orvel
