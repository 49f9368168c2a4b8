#include "models/notes/otn_records.h"

#include "models/content/catalog_rules.h"
#include "utils/json.h"
#include "utils/json_record.h"
#include "utils/literals.h"
#include "utils/ordered_map.h"
#include "utils/pattern.h"

namespace orvel {
namespace {

/// The ASCII digits in double quotes that follow the first `attribute` from `from` on that has
/// them, and where they end.
std::optional<std::pair<QString, qsizetype>>
quotedNumberAfter(const QString& text, QStringView attribute, qsizetype from) {
    for (qsizetype at = text.indexOf(attribute, from); at >= 0;
         at = text.indexOf(attribute, at + 1)) {
        const qsizetype start = at + attribute.size();
        qsizetype end = start;
        while (end < text.size() && text[end] >= u'0' && text[end] <= u'9') {
            ++end;
        }
        if (end > start && end < text.size() && text[end] == u'"') {
            return std::pair{text.mid(start, end - start), end + 1};
        }
    }
    return std::nullopt;
}

// A plain scan rather than a pattern: a note may be megabytes long, and it is grouped on the
// window's thread whenever the list is shown.
QString sectionReference(const OtnNote& note) {
    const auto start = quotedNumberAfter(note.content, u"data-startVerseId=\"", 0);
    const auto end = start ? quotedNumberAfter(note.content, u"data-endVerseId=\"", start->second)
                           : std::nullopt;
    return end ? start->first + u'-' + end->first : note.indexReference;
}

QString rangeLabel(const QList<OtnNote>& notes) {
    const QString& first = notes.first().title;
    if (notes.size() == 1) {
        return first;
    }
    // "Mark 1:40" to "Mark 1:45" is Mark 1:40–45, but to "Mark 2:3" it is Mark 1:40–2:3: the
    // end alone would read as a range that runs backwards.
    // The chapter is optional: a title that ends in ":" and digits alone still names its verse.
    static const Pattern place(uR"((\d*):(\d+)$)");
    const auto end = place.firstMatch(notes.last().title);
    if (!end) {
        return first;
    }
    const auto start = place.firstMatch(first);
    const bool sameChapter =
        !start || end->capturedView(1).isEmpty() || start->captured(1) == end->captured(1);
    return first + u'\u2013' + (sameChapter ? end->captured(2) : end->captured(0));
}

QString combinedHtml(const QList<OtnNote>& notes) {
    static const Pattern sectionBlock(
        uR"re(<div\s+data-bnType="OpenTranslatorsNotesSection"[^>]*>[\s\S]*?</div>)re");
    QString html = notes.first().content;
    for (qsizetype index = 1; index < notes.size(); ++index) {
        html += sectionBlock.replaceAll(notes[index].content, QStringView());
    }
    return html;
}

} // namespace

OtnNote OtnNote::fromJson(const Json& json, const QString& defaultLanguage) {
    const JsonReader reader(json);
    OtnNote note{.contentId = upstreamInt(reader.raw("content_id")),
                 .referenceId = upstreamInt(reader.raw("reference_id")),
                 .version = reader.get<QString>("version"),
                 .title = reader.get<QString>("title"),
                 .indexReference = reader.get<QString>("index_reference"),
                 .language = reader.get<QString>("language"),
                 .content = reader.get<QString>("content")};
    if (note.language.isEmpty()) {
        note.language = defaultLanguage;
    }
    return note;
}

Json OtnNote::toJson() const {
    return JsonWriter()
        .set("content_id", contentId)
        .set("reference_id", referenceId)
        .set("version", version)
        .set("title", title)
        .set("index_reference", indexReference)
        .set("language", language)
        .set("content", content)
        .take();
}

QList<OtnNoteGroup> groupOtnNotesBySection(const QList<OtnNote>& notes) {
    OrderedMap<QString, OtnNoteGroup> groups;
    for (const OtnNote& note : notes) {
        const QString reference = sectionReference(note);
        OtnNoteGroup& group = groups[note.language + u' ' + reference];
        if (group.notes.isEmpty()) {
            group.reference = reference;
            group.language = note.language;
        }
        group.notes.append(note);
    }
    QList<OtnNoteGroup> result;
    result.reserve(groups.size());
    for (const auto& [key, group] : groups) {
        OtnNoteGroup finished = group;
        finished.label = rangeLabel(finished.notes);
        // Built once here, so that every view of the group shows the same text without work.
        finished.combinedHtml = combinedHtml(finished.notes);
        result.append(std::move(finished));
    }
    return result;
}

} // namespace orvel
