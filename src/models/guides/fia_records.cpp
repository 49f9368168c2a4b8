/*
 * Converts study guide records from JSON and back. A book reads its passages, and each passage
 * reads its steps, maps, images and videos, through one helper that calls the element type's own
 * reader; writing takes the same path in reverse. Each pair of functions must use the same keys,
 * or a written record loses that field when it is read again. Some values change form on the way,
 * such as the content id, which is written as text even if it was read as a number.
 */
#include "models/guides/fia_records.h"

#include "utils/json.h"
#include "utils/json_record.h"
#include "utils/literals.h"

namespace orvel {
namespace {

// Serves any record whose fromJson needs nothing but the element. Steps don't fit, as they also
// need their position.
template <typename T>
QList<T> readObjects(const JsonReader& reader, JsonReader::Key key) {
    QList<T> items;
    for (const Json& item : jsonItems(reader.array(key))) {
        items.append(T::fromJson(item));
    }
    return items;
}

template <typename T>
Json writeObjects(const QList<T>& items) {
    // Starting from an explicit array writes an empty list as [] and not as null.
    Json list = Json::array();
    for (const T& item : items) {
        list.push_back(item.toJson());
    }
    return list;
}

} // namespace

FiaStep FiaStep::fromJson(const Json& json, int position) {
    const JsonReader reader(json);
    // The position serves only the fallback title: the second step without one becomes "Step 2".
    // Writing then stores it like any other title, so it no longer follows the step's place.
    return {.title = reader.get<QString>("title", u"Step "_s + QString::number(position)),
            .html = reader.get<QString>("html")};
}

Json FiaStep::toJson() const {
    return JsonWriter().set("title", title).set("html", html).take();
}

FiaMediaItem FiaMediaItem::fromJson(const Json& json) {
    const JsonReader reader(json);
    return {.title = reader.get<QString>("title"), .imageUrl = reader.get<QString>("image_url")};
}

Json FiaMediaItem::toJson() const {
    return JsonWriter().set("title", title).set("image_url", imageUrl).take();
}

FiaVideoItem FiaVideoItem::fromJson(const Json& json) {
    const JsonReader reader(json);
    // Designated initializers must follow the order in which the fields are declared, here and in
    // the other readers.
    return {.title = reader.get<QString>("title"),
            .thumbnailUrl = reader.get<QString>("thumbnail_url"),
            .videoUrl = reader.get<QString>("video_url"),
            .durationSeconds = reader.get<qint64>("duration_seconds")};
}

// The duration is written as a number, while the other three fields are text.
Json FiaVideoItem::toJson() const {
    return JsonWriter()
        .set("title", title)
        .set("thumbnail_url", thumbnailUrl)
        .set("video_url", videoUrl)
        .set("duration_seconds", durationSeconds)
        .take();
}

QString fiaMediaKindText(FiaMediaKind kind) {
    // Any kind other than images gives the text for videos, so a new kind would need its own case
    // here.
    return kind == FiaMediaKind::images ? u"FiaMediaKind.images"_s : u"FiaMediaKind.videos"_s;
}

FiaKeyTerm FiaKeyTerm::fromJson(const Json& json) {
    const JsonReader reader(json);
    return {.name = reader.get<QString>("name"),
            .language = reader.get<QString>("language"),
            .definitionHtml = reader.get<QString>("definition_html"),
            .audioMp3 = reader.get<QString>("audio_mp3"),
            .termId = reader.get<QString>("tid")};
}

// An empty term id is left out altogether, whereas the other fields are written even when empty.
Json FiaKeyTerm::toJson() const {
    return JsonWriter()
        .set("name", name)
        .set("language", language)
        .set("definition_html", definitionHtml)
        .set("audio_mp3", audioMp3)
        .setIfNotEmpty("tid", termId)
        .take();
}

FiaPericope FiaPericope::fromJson(const Json& json) {
    const JsonReader reader(json);
    FiaPericope pericope;
    reader.read("id", pericope.id);
    reader.read("language", pericope.language);
    // Upstream writes the content id as a number or as text; both are kept as text.
    if (const Json& contentId = reader.raw("content_id"); contentId.is_string()) {
        // Text is decoded rather than dumped, as dumping a JSON string would put quotation marks
        // into the id.
        pericope.contentId = decodeJson<QString>(contentId);
    } else if (!contentId.is_null()) {
        // A number such as 42 is kept as "42". When the id is null, neither branch runs and the
        // field keeps its default.
        pericope.contentId = toJsonText(contentId);
    }
    reader.read("reference_id", pericope.referenceId);
    reader.read("title", pericope.title);
    reader.read("index_reference", pericope.indexReference);
    pericope.license = reader.lenient<QString>("license");
    reader.read("version", pericope.version);
    // The two bounds sit in a nested object in the JSON but directly in the record; toJson nests
    // them again.
    const JsonReader passage = reader.object("passage");
    passage.read("start_usfm", pericope.startUsfm);
    passage.read("end_usfm", pericope.endUsfm);
    reader.read("audio_mp3", pericope.audioMp3);
    const auto& steps = jsonItems(reader.array("text_steps"));
    // Counts by index because each step needs its number, which starts at 1 and not at 0.
    for (std::size_t index = 0; index < steps.size(); ++index) {
        pericope.textSteps.append(FiaStep::fromJson(steps[index], static_cast<int>(index) + 1));
    }
    // Key terms are plain names in a passage, not FiaKeyTerm objects, so they need no element
    // reader.
    reader.read("key_terms", pericope.keyTerms);
    pericope.maps = readObjects<FiaMediaItem>(reader, "maps");
    pericope.images = readObjects<FiaMediaItem>(reader, "images");
    pericope.videos = readObjects<FiaVideoItem>(reader, "videos");
    return pericope;
}

// The nested passage object is built by a writer of its own and set as one value. Lists are
// written in their order, which the steps rely on for their numbering.
Json FiaPericope::toJson() const {
    return JsonWriter()
        .set("id", id)
        .set("language", language)
        .set("content_id", contentId)
        .set("reference_id", referenceId)
        .set("title", title)
        .set("index_reference", indexReference)
        .set("license", license)
        .set("version", version)
        .set("passage", JsonWriter().set("start_usfm", startUsfm).set("end_usfm", endUsfm).take())
        .set("audio_mp3", audioMp3)
        .set("text_steps", writeObjects(textSteps))
        .set("key_terms", keyTerms)
        .set("maps", writeObjects(maps))
        .set("images", writeObjects(images))
        .set("videos", writeObjects(videos))
        .take();
}

FiaBookContent FiaBookContent::fromJson(const Json& json) {
    const JsonReader reader(json);
    return {.language = reader.get<QString>("language"),
            .bookNumber = reader.get<qint64>("book_number"),
            .bookCode = reader.get<QString>("book_code"),
            .bookName = reader.get<QString>("book_name"),
            .pericopes = readObjects<FiaPericope>(reader, "pericopes")};
}

// Writes every passage in full inside the book, so the result can be read back without any other
// record.
Json FiaBookContent::toJson() const {
    return JsonWriter()
        .set("language", language)
        .set("book_number", bookNumber)
        .set("book_code", bookCode)
        .set("book_name", bookName)
        .set("pericopes", writeObjects(pericopes))
        .take();
}

} // namespace orvel
