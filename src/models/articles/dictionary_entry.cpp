/*
 * Converts dictionary articles and their associations to and from JSON, and gives articles a key
 * and resource links a hash. An entry reads its scalar fields directly and its two lists from the
 * nested "associations" object, handing each item to the item type's own fromJson(). Writing
 * mirrors this through toJson(), so a key changed on one side must change on the other. Ids read
 * in text form are written back as numbers.
 */
#include "models/articles/dictionary_entry.h"

#include "utils/json.h"
#include "utils/json_record.h"
#include "utils/literals.h"
#include "utils/text.h"

#include <QHashFunctions>

#include <utility>

namespace orvel {
namespace {

/// The value's text form parsed as an integer: 12 and "12" give 12, 12.5 and "x" give 0.
qint64 textFormInteger(const Json& value) {
    // Unsigned values also count as integers, so they are told apart inside. One above the range
    // of qint64, such as 9223372036854775808, gives 0 instead of wrapping to a negative id.
    if (value.is_number_integer()) {
        if (value.is_number_unsigned()) {
            const auto unsignedValue = value.get<std::uint64_t>();
            return std::in_range<qint64>(unsignedValue) ? qint64(unsignedValue) : 0;
        }
        return value.get<qint64>();
    }
    // Fractions, booleans, null, lists and objects become an empty text, which fails to parse and
    // so ends as 0 without an error.
    const QString text = value.is_string() ? decodeJson<QString>(value) : QString();
    bool ok = false;
    const qint64 parsed = text.toLongLong(&ok);
    return ok ? parsed : 0;
}

template <typename T>
Json writeAll(const QList<T>& items) {
    // Starts as an array, because a default Json is null and an empty list must still be written
    // as [].
    Json list = Json::array();
    for (const T& item : items) {
        list.push_back(item.toJson());
    }
    return list;
}

// Keeps the order of the file. An error thrown by one item is not caught, so no partial list is
// returned.
template <typename T>
QList<T> readAll(const JsonReader& reader, JsonReader::Key key) {
    QList<T> items;
    for (const Json& item : jsonItems(reader.array(key))) {
        items.append(T::fromJson(item));
    }
    return items;
}

} // namespace

// Both ends are inclusive: 40005003 to 40005012 meets 40005012 to 40005020, as 40005003 <=
// 40005020 and 40005012 >= 40005012. A bound that does not parse gives false, so such a passage
// matches no range.
bool DictionaryPassageAssociation::overlapsRange(qint64 start, qint64 end) const {
    const auto from = parseInt64(startRef);
    const auto to = parseInt64(endRef);
    return from && to && *from <= end && *to >= start;
}

DictionaryPassageAssociation DictionaryPassageAssociation::fromJson(const Json& json) {
    const JsonReader reader(json);
    return {.startRef = reader.get<QString>("start_ref"),
            .startRefUsfm = reader.get<QString>("start_ref_usfm"),
            .endRef = reader.get<QString>("end_ref"),
            .endRefUsfm = reader.get<QString>("end_ref_usfm")};
}

Json DictionaryPassageAssociation::toJson() const {
    return JsonWriter()
        .set("start_ref", startRef)
        .set("start_ref_usfm", startRefUsfm)
        .set("end_ref", endRef)
        .set("end_ref_usfm", endRefUsfm)
        .take();
}

DictionaryResourceAssociation DictionaryResourceAssociation::fromJson(const Json& json) {
    const JsonReader reader(json);
    // Both ids are read leniently here: "12" and 12 give the same id, and an unusable value gives
    // 0, which can't be told from a stored 0.
    return {.referenceId = textFormInteger(reader.raw("reference_id")),
            .contentId = textFormInteger(reader.raw("content_id")),
            .resourceCode = reader.get<QString>("resource_code"),
            .label = reader.get<QString>("label"),
            .language = reader.get<QString>("language")};
}

Json DictionaryResourceAssociation::toJson() const {
    return JsonWriter()
        .set("reference_id", referenceId)
        .set("content_id", contentId)
        .set("resource_code", resourceCode)
        .set("label", label)
        .set("language", language)
        .take();
}

// Covers the same five fields that the defaulted equality compares. Equal links must hash alike,
// so a field left out of the comparison must be left out here too.
size_t qHash(const DictionaryResourceAssociation& association, size_t seed) {
    return qHashMulti(seed, association.referenceId, association.contentId,
                      association.resourceCode, association.label, association.language);
}

// Only the reference is lower-cased: "en" with "Abraham" gives "en:abraham". The language keeps
// its case, so "EN" would give a different key.
QString DictionaryEntry::entryKey() const {
    return language + u':' + indexReference.toLower();
}

DictionaryEntry DictionaryEntry::fromJson(const Json& json) {
    const JsonReader reader(json);
    const JsonReader associations = reader.object("associations");
    // Only content_id is read in text form. The entry's reference_id takes the typed read, unlike
    // the field of that name in a resource association.
    return {.contentId = textFormInteger(reader.raw("content_id")),
            .referenceId = reader.get<qint64>("reference_id"),
            .version = reader.get<QString>("version"),
            .title = reader.get<QString>("title"),
            .indexReference = reader.get<QString>("index_reference"),
            .language = reader.get<QString>("language"),
            .content = reader.get<QString>("content"),
            .passage = readAll<DictionaryPassageAssociation>(associations, "passage"),
            .resource = readAll<DictionaryResourceAssociation>(associations, "resource")};
}

// The "associations" object is written even when both lists are empty, and then holds two empty
// arrays.
Json DictionaryEntry::toJson() const {
    return JsonWriter()
        .set("content_id", contentId)
        .set("reference_id", referenceId)
        .set("version", version)
        .set("title", title)
        .set("index_reference", indexReference)
        .set("language", language)
        .set("content", content)
        .set("associations", JsonWriter()
                                 .set("passage", writeAll(passage))
                                 .set("resource", writeAll(resource))
                                 .take())
        .take();
}

} // namespace orvel
