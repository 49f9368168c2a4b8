/*
 * Turns the JSON tables of an export into passages, in plan order, with their recorded versions
 * and stage, and into comments on those recordings. apmTableName and isApmTable tell whether an
 * archive entry is a table; parseApmExport looks the tables up by name and joins them by id.
 * Tables are read through apmRows, whose rows point into the JSON, so the tables have to stay
 * alive and unchanged until parsing ends. Bad or missing data costs a field or a row rather than
 * the whole import, except that an export without passage rows gives no result.
 */
#include "models/tool_imports/apm_export.h"

#include "models/tool_imports/exported_text.h"
#include "models/tool_imports/json_values.h"
#include "scripture/book_codes.h"
#include "scripture/verse_key.h"
#include "scripture/verse_text.h"
#include "utils/json.h"
#include "utils/literals.h"
#include "utils/pattern.h"
#include "utils/text.h"
#include "utils/zip/zip_reader.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace orvel {
namespace {

/// Cleaned and trimmed again, since what the cleaning takes out may have stood between spaces;
/// empty when nothing of it would show, as with direction marks alone, so that the passage is
/// named by its id rather than by a blank.
QString visibleTitle(QStringView text) {
    QString title = trim(exportedName(text));
    return hasVisibleText(title) ? title : QString();
}

/// One row of a table, pointing into it: a copy of every row would hold the tables twice.
struct ApmRow {
    // Trimmed, not empty, and unique among the rows of its table, since apmRows drops rows that
    // break this.
    QString id;
    /// An object.
    const Json* attributes = nullptr;
    /// An object.
    const Json* relationships = nullptr;

    /// The attribute as trimmed text; none when missing or empty.
    [[nodiscard]] std::optional<QString> str(std::string_view name) const;
    /// relationships[name]["data"]["id"] as trimmed text.
    [[nodiscard]] std::optional<QString> relatedId(std::string_view name) const;
};

QList<ApmRow> apmRows(const Json& table);

// Larger than any order number in practice, so that passages whose section is unknown sort behind
// the rest.
constexpr double unknownSectionOrder = std::numeric_limits<double>::max();
/// Hours of speech written out. A take keeps its transcription in its record, which each edit of
/// the take writes again: megabytes of it, from an export of a few kilobytes, would hold the
/// window at every edit.
constexpr qsizetype longestTranscription = 256 * 1024;
/// As far as an import takes a verse's text. A comment is written again, on the window's thread,
/// at each save of it, and a megabyte of it would hold the window every time.
constexpr qsizetype longestCommentText = maxImportedVerseTextLength;

std::optional<QString> trimmedText(const Json& value) {
    const auto text = jsonTextForm(value);
    if (!text) {
        return std::nullopt;
    }
    QString trimmed = trim(*text);
    // Blank text counts as missing, so a plan-id of two spaces sends sectionOrderOf on to the
    // relationship instead of to a plan with an empty id.
    return trimmed.isEmpty() ? std::nullopt : std::optional(std::move(trimmed));
}

std::optional<QString> ApmRow::str(std::string_view name) const {
    return trimmedText(jsonMember(*attributes, name));
}

std::optional<QString> ApmRow::relatedId(std::string_view name) const {
    const Json& relation = jsonMember(*relationships, name);
    // Each level has to be an object before the next lookup. A relation whose data is null or a
    // list of several ids therefore gives none.
    if (!relation.is_object()) {
        return std::nullopt;
    }
    const Json& data = jsonMember(relation, "data");
    if (!data.is_object()) {
        return std::nullopt;
    }
    return trimmedText(jsonMember(data, "id"));
}

// A table is either a bare list of rows or an object that holds the list under "data". apmRows and
// isApmTable share this, so that a table accepted by the one can be read by the other.
const Json& rowList(const Json& table) {
    return table.is_object() ? jsonMember(table, "data") : table;
}

QList<ApmRow> apmRows(const Json& table) {
    // Static, because rows keep its address after the function returns. It stands in for members
    // that are missing or not objects, so the pointers of a row made here are never null and
    // ApmRow can dereference them unchecked.
    static const Json noMembers = Json::object();
    const Json& list = rowList(table);
    QList<ApmRow> rows;
    if (!list.is_array()) {
        return rows;
    }
    QSet<QString> seen;
    for (const Json& item : list) {
        if (!item.is_object()) {
            continue;
        }
        const auto id = trimmedText(jsonMember(item, "id"));
        // The first row with an id wins. Without this a repeated passage or comment would be
        // listed twice, and a row without an id could not be joined to anything.
        if (!id || seen.contains(*id)) {
            continue;
        }
        seen.insert(*id);
        const Json& attributes = jsonMember(item, "attributes");
        const Json& relationships = jsonMember(item, "relationships");
        rows.append({.id = *id,
                     .attributes = attributes.is_object() ? &attributes : &noMembers,
                     .relationships = relationships.is_object() ? &relationships : &noMembers});
    }
    return rows;
}

/// A chapter or verse; 0 when missing or when no verse could have it.
int chapterOrVerse(const Json& value) {
    return looseJsonInt(value, 0, highestChapterOrVerse).value_or(0);
}

/// A list or object as it is, or a text holding one.
std::optional<Json> decodeJson(const Json& value) {
    if (value.is_array() || value.is_object()) {
        // This copies the list or object, so unlike an ApmRow the result does not point into the
        // table.
        return value;
    }
    if (value.is_string()) {
        const QString text = trim(value.get<QString>());
        if (!text.isEmpty()) {
            return tryParseJson(text, mostOutsideJsonValues);
        }
    }
    return std::nullopt;
}

std::optional<Timestamp> timeOf(const std::optional<QString>& text) {
    return text ? Timestamp::tryParse(*text) : std::nullopt;
}

// Takes a list of regions, or an object with the list under "regions", and either may be written
// as text. The regions keep their order, which matters because apmDiscussionAnchor uses the first.
QList<ApmRegion> decodeRegions(const Json& value) {
    auto decoded = decodeJson(value);
    if (decoded && decoded->is_object()) {
        decoded = jsonMember(*decoded, "regions");
    }
    QList<ApmRegion> regions;
    if (!decoded || !decoded->is_array()) {
        return regions;
    }
    for (const Json& item : *decoded) {
        if (!item.is_object()) {
            continue;
        }
        const auto start = looseJsonDouble(jsonMember(item, "start"));
        const auto end = looseJsonDouble(jsonMember(item, "end"));
        // Keeps only finite ranges that start at 0 or later and end after their start. 1.5 to 3
        // passes, while 2 to 2 and -1 to 4 are dropped and the regions around them stay.
        if (!start || !end || !std::isfinite(*start) || !std::isfinite(*end) || *start < 0 ||
            *end <= *start) {
            continue;
        }
        regions.append(
            {.start = *start,
             .end = *end,
             .label = trim(jsonTextForm(jsonMember(item, "label")).value_or(QString()))});
    }
    return regions;
}

qint64 roundedMs(double seconds) {
    // Just below 2^53, so a double holds every whole millisecond up to here exactly and the cast
    // stays within qint64; casting a double beyond that range is undefined behaviour. 1.2346 s
    // gives 1235 ms.
    constexpr double largestMs = 9.0e15;
    return qint64(std::clamp(std::round(seconds * 1000.0), -largestMs, largestMs));
}

// An absent table reads like an empty one, so the joins need no case of their own for it. The
// names asked for are in the lower-case form that apmTableName returns.
QList<ApmRow> rowsOf(const ApmTables& tables, const QString& name) {
    const auto table = tables.constFind(name);
    return table == tables.cend() ? QList<ApmRow>() : apmRows(*table);
}

// Sorts its own copy of the pointers, oldest change first. Changes without a readable date go last
// in table order, and as apmPassageStage reads from the end, they count as the latest.
QStringList trailStates(QList<const ApmRow*> changes) {
    std::stable_sort(changes.begin(), changes.end(), [](const ApmRow* a, const ApmRow* b) {
        const auto first = timeOf(a->str("date-created"));
        const auto second = timeOf(b->str("date-created"));
        if (first && second) {
            return *first < *second;
        }
        return first.has_value() && !second.has_value();
    });
    QStringList states;
    for (const ApmRow* change : changes) {
        // A change without a state leaves an empty string, which apmPassageStage skips.
        states.append(change->str("state").value_or(QString()));
    }
    return states;
}

QSet<QString> doneStepIds(const ApmTables& tables) {
    QSet<QString> ids;
    for (const ApmRow& step : rowsOf(tables, u"orgworkflowsteps"_s)) {
        // The name sits one level down: the attribute "tool" is an object, or a text holding one,
        // with a member also called "tool". The comparison below minds the case, so "done" counts
        // and "Done" does not.
        const auto tool = decodeJson(jsonMember(*step.attributes, "tool"));
        if (!tool || !tool->is_object()) {
            continue;
        }
        const Json& name = jsonMember(*tool, "tool");
        if (name.is_string() && trim(name.get<QString>()) == u"done") {
            ids.insert(step.id);
        }
    }
    return ids;
}

QList<ApmComment> joinComments(const ApmTables& tables, const QHash<QString, QString>& audioById) {
    QList<ApmComment> comments;
    const QList<ApmRow> discussionRows = rowsOf(tables, u"discussions"_s);
    if (discussionRows.isEmpty()) {
        return comments;
    }
    // Holds addresses of elements of discussionRows, which is const and outlives the map, so they
    // stay valid throughout the join.
    QHash<QString, const ApmRow*> discussions;
    for (const ApmRow& row : discussionRows) {
        discussions.insert(row.id, &row);
    }
    QHash<QString, QString> userNames;
    for (const ApmRow& user : rowsOf(tables, u"users"_s)) {
        if (const auto name = user.str("name")) {
            userNames.insert(user.id, exportedName(*name));
        }
    }
    const auto nameOf = [&userNames](const std::optional<QString>& userId) {
        return userId ? userNames.value(*userId) : QString();
    };
    for (const ApmRow& row : rowsOf(tables, u"comments"_s)) {
        const auto discussionId = row.str("discussion-id");
        const ApmRow* discussion = discussionId ? discussions.value(*discussionId) : nullptr;
        // A comment reaches its recording only through its discussion, so one whose discussion is
        // unknown, or names no media file, has nothing to hang on and is left out.
        if (!discussion) {
            continue;
        }
        const auto mediaFileId = discussion->str("mediafile-id");
        if (!mediaFileId) {
            continue;
        }
        ApmComment comment{
            .id = row.id,
            .mediaFileId = *mediaFileId,
            .text = truncateText(row.str("comment-text").value_or(QString()), longestCommentText),
            .createdAt = timeOf(row.str("date-created"))};
        // The media file named by the comment supplies the comment's own audio. It is not the
        // recording under discussion, which is mediaFileId and comes from the discussion.
        if (const auto ownMedia = row.str("mediafile-id")) {
            if (const auto url = audioById.constFind(*ownMedia); url != audioById.cend()) {
                comment.audioEntry = apmMediaEntryName(*url);
            }
        }
        comment.authorName = nameOf(row.str("creator-user-id"));
        // The name is empty both when the comment has no creator and when the users table does not
        // know them. In either case the creator of the discussion is used, who may be unknown as
        // well.
        if (comment.authorName.isEmpty()) {
            comment.authorName = nameOf(discussion->str("creator-user-id"));
        }
        comment.anchor = apmDiscussionAnchor(jsonMember(*discussion->attributes, "segments"),
                                             discussion->str("subject").value_or(QString()));
        comments.append(std::move(comment));
    }
    std::stable_sort(comments.begin(), comments.end(), [](const auto& a, const auto& b) {
        // Dated comments come first, oldest to newest, and undated ones follow. Comparing the
        // presence of a date before its value keeps the ordering consistent, as the sort requires,
        // and the id settles ties.
        if (a.createdAt.has_value() != b.createdAt.has_value()) {
            return a.createdAt.has_value();
        }
        if (a.createdAt && *a.createdAt != *b.createdAt) {
            return *a.createdAt < *b.createdAt;
        }
        return a.id < b.id;
    });
    return comments;
}

// A version that is missing or unreadable counts as 1. The audio address comes from the attached
// media file that has the same id as this row, and it is set only when there is one.
ApmMedia readMedia(const ApmRow& row, const QHash<QString, QString>& audioById) {
    ApmMedia media{
        .id = row.id,
        .version = looseJsonInt(jsonMember(*row.attributes, "version-number"),
                                std::numeric_limits<int>::min(), std::numeric_limits<int>::max())
                       .value_or(1),
        .transcription =
            truncateText(row.str("transcription").value_or(QString()), longestTranscription),
        .segments = decodeApmSegments(jsonMember(*row.attributes, "segments")),
        .createdAt = timeOf(row.str("date-created"))};
    if (const auto url = audioById.constFind(row.id); url != audioById.cend()) {
        media.audioUrl = *url;
    }
    return media;
}

/// The plans of the export's projects; every plan when it names no project.
QSet<QString> planIdsOf(const ApmTables& tables, const QList<ApmRow>& projects) {
    QSet<QString> projectIds;
    for (const ApmRow& project : projects) {
        projectIds.insert(project.id);
    }
    QSet<QString> planIds;
    for (const ApmRow& plan : rowsOf(tables, u"plans"_s)) {
        // A plan that names no project is looked up under an empty id, which no row can have, so
        // it is left out as soon as the export names a project.
        if (projectIds.isEmpty() ||
            projectIds.contains(plan.relatedId("project").value_or(QString()))) {
            planIds.insert(plan.id);
        }
    }
    return planIds;
}

/// The order number of each section of those plans.
QHash<QString, double> sectionOrderOf(const ApmTables& tables, const QSet<QString>& planIds) {
    QHash<QString, double> sectionOrder;
    for (const ApmRow& section : rowsOf(tables, u"sections"_s)) {
        const auto planId =
            section.str("plan-id") ? section.str("plan-id") : section.relatedId("plan");
        // An empty planIds means no filter, and that includes an export whose projects match no
        // plan. A section that names no plan is kept too.
        if (!planIds.isEmpty() && planId && !planIds.contains(*planId)) {
            continue;
        }
        // A section without a number gets 0 and so comes before those numbered from 1, whereas a
        // section missing from this map sends its passages to the end.
        sectionOrder.insert(
            section.id,
            looseJsonDouble(jsonMember(*section.attributes, "sequencenum")).value_or(0));
    }
    return sectionOrder;
}

QHash<QString, QString> audioUrlsById(const ApmTables& tables) {
    QHash<QString, QString> audioById;
    for (const ApmRow& file : rowsOf(tables, u"attachedmediafiles"_s)) {
        if (const auto url = file.str("audio-url")) {
            audioById.insert(file.id, *url);
        }
    }
    return audioById;
}

/// The recorded versions of each passage, newest first. Other artifacts are left out.
QHash<QString, QList<ApmMedia>> mediaByPassageOf(const ApmTables& tables,
                                                 const QHash<QString, QString>& audioById) {
    QHash<QString, QList<ApmMedia>> mediaByPassage;
    for (const ApmRow& row : rowsOf(tables, u"mediafiles"_s)) {
        // A null type is treated like an absent one. Any other value, even an empty text, marks
        // the row as another artifact.
        if (row.attributes->contains("artifact-type-id") &&
            !jsonMember(*row.attributes, "artifact-type-id").is_null()) {
            continue;
        }
        if (const auto passageId = row.str("passage-id")) {
            mediaByPassage[*passageId].append(readMedia(row, audioById));
        }
    }
    for (auto& media : mediaByPassage) {
        std::stable_sort(media.begin(), media.end(), [](const ApmMedia& a, const ApmMedia& b) {
            // Versions 1, 3 and 2 come out as 3, 2, 1. Equal versions follow their ids, so the
            // order does not depend on that of the rows.
            return a.version != b.version ? a.version > b.version : a.id < b.id;
        });
    }
    return mediaByPassage;
}

/// What the other tables tell of each passage.
struct PassageContext {
    QHash<QString, double> sectionOrder;
    QHash<QString, QList<ApmMedia>> mediaByPassage;
    /// The rows that `changesByPassage` points into.
    QList<ApmRow> changeRows;
    QSet<QString> doneSteps;

    // The pointers lead into changeRows, so the result may be used only while this context lives
    // and that list is unchanged. Changes that name no passage are skipped; the others stay in
    // table order until trailStates sorts them.
    [[nodiscard]] QHash<QString, QList<const ApmRow*>> changesByPassage() const {
        QHash<QString, QList<const ApmRow*>> changes;
        for (const ApmRow& change : changeRows) {
            if (const auto passageId = change.str("passage-id")) {
                changes[*passageId].append(&change);
            }
        }
        return changes;
    }
};

ApmPassage readPassage(const ApmRow& row, const PassageContext& context,
                       const QList<const ApmRow*>& changes) {
    const auto attribute = [&row](std::string_view name) {
        return chapterOrVerse(jsonMember(*row.attributes, name));
    };
    // Kept raw because the title and the earlier title are both judged from it. When something of
    // it shows, title is set and earlierTitle stays empty; when nothing does, title is empty and
    // earlierTitle takes the cleaned text.
    const QString rawTitle = row.str("title").value_or(QString());
    ApmPassage passage{
        .id = row.id,
        .book = exportedName(row.str("book").value_or(QString())).toUpper(),
        .startChapter = attribute("start-chapter"),
        .startVerse = attribute("start-verse"),
        .endChapter = attribute("end-chapter"),
        .endVerse = attribute("end-verse"),
        .title = visibleTitle(rawTitle),
        .earlierTitle = hasVisibleText(rawTitle) ? QString() : exportedName(rawTitle),
        .stage = apmPassageStage(trailStates(changes),
                                 apmDoneStepComplete(row.str("step-complete"), context.doneSteps)),
        .media = context.mediaByPassage.value(row.id)};
    // Looked up once the passage exists, because it needs the cleaned, upper-case code. Without a
    // book there is no number.
    passage.bookNumber =
        passage.book.isEmpty() ? std::nullopt : bookNumberFromUsfmCode(passage.book);
    return passage;
}

/// Every passage row, by its section's order, then its own, then its id.
QList<ApmPassage> passagesInPlanOrder(const QList<ApmRow>& rows, const PassageContext& context) {
    // Carries the sort keys beside the passage, so that they are read from the JSON once rather
    // than at each comparison, and are dropped afterwards.
    struct Placed {
        ApmPassage passage;
        double sectionOrder = 0;
        double ownOrder = 0;
    };
    const QHash<QString, QList<const ApmRow*>> changes = context.changesByPassage();
    QList<Placed> placed;
    for (const ApmRow& row : rows) {
        // The attribute wins over the relationship, the same preference that sectionOrderOf has
        // for plans.
        const auto sectionId =
            row.str("section-id") ? row.str("section-id") : row.relatedId("section");
        placed.append(
            {.passage = readPassage(row, context, changes.value(row.id)),
             .sectionOrder = sectionId ? context.sectionOrder.value(*sectionId, unknownSectionOrder)
                                       : unknownSectionOrder,
             .ownOrder = looseJsonDouble(jsonMember(*row.attributes, "sequencenum")).value_or(0)});
    }
    // A passage numbered 9 in section 1 comes before one numbered 1 in section 2. Passages of
    // unknown sections share one order value, so among themselves they go by their own number and
    // then by id.
    std::stable_sort(placed.begin(), placed.end(), [](const Placed& a, const Placed& b) {
        if (a.sectionOrder != b.sectionOrder) {
            return a.sectionOrder < b.sectionOrder;
        }
        if (a.ownOrder != b.ownOrder) {
            return a.ownOrder < b.ownOrder;
        }
        return a.passage.id < b.passage.id;
    });
    QList<ApmPassage> passages;
    passages.reserve(placed.size());
    for (Placed& entry : placed) {
        passages.append(std::move(entry.passage));
    }
    return passages;
}

} // namespace

QList<ApmSegmentLayer> decodeApmSegments(const Json& segments) {
    QList<ApmSegmentLayer> layers;
    const auto decoded = decodeJson(segments);
    if (!decoded || !decoded->is_array()) {
        return layers;
    }
    for (const Json& item : *decoded) {
        // Anything but an object is skipped, yet a layer without usable regions is still listed,
        // with an empty list. That is why apmDiscussionAnchor has to look past empty layers.
        if (item.is_object()) {
            layers.append({.name = jsonTextForm(jsonMember(item, "name")).value_or(QString()),
                           .regions = decodeRegions(jsonMember(item, "regionInfo"))});
        }
    }
    return layers;
}

bool apmDoneStepComplete(const std::optional<QString>& stepComplete,
                         const QSet<QString>& doneStepIds) {
    if (!stepComplete) {
        return false;
    }
    const auto json = tryParseJson(*stepComplete, mostOutsideJsonValues);
    if (!json || !json->is_object()) {
        return false;
    }
    const Json& completed = jsonMember(*json, "completed");
    if (!completed.is_array()) {
        return false;
    }
    return std::any_of(completed.begin(), completed.end(), [&doneStepIds](const Json& step) {
        // Only the JSON value true counts as complete; the number 1 or the text "true" does not.
        // One completed step whose id is among doneStepIds is enough.
        if (!step.is_object() || jsonMember(step, "complete") != Json(true)) {
            return false;
        }
        const auto id = jsonTextForm(jsonMember(step, "stepid"));
        return id && doneStepIds.contains(*id);
    });
}

// Reads the trail from its end and lets the first state that is not blank decide: "transcribed",
// "done", "" gives affirmed, while "done", "transcribed" gives refine. A state not listed here
// gives draft. The completed step is consulted only when the trail names no state, so it cannot
// override one.
ApmPassageStage apmPassageStage(const QStringList& trail, bool doneStepComplete) {
    for (auto state = trail.crbegin(); state != trail.crend(); ++state) {
        const QString name = trim(*state).toLower();
        if (name.isEmpty()) {
            continue;
        }
        if (name == u"done" || name == u"synced") {
            return ApmPassageStage::affirmed;
        }
        if (name == u"transcribed" || name == u"reviewing" || name == u"approved") {
            return ApmPassageStage::refine;
        }
        return ApmPassageStage::draft;
    }
    return doneStepComplete ? ApmPassageStage::affirmed : ApmPassageStage::draft;
}

std::optional<ApmAnchor> apmDiscussionAnchor(const Json& segments, const QString& subject) {
    // Both numbers need a decimal point. "1.5 - 3.25" gives 1500 to 3250 ms, while "1 - 3" does
    // not match, so a subject with a plain range of whole numbers is not taken for times.
    static const Pattern subjectAnchorPattern(uR"(^\s*(\d+\.\d+)\s*-\s*(\d+\.\d+)\s*$)");
    for (const ApmSegmentLayer& layer : decodeApmSegments(segments)) {
        if (!layer.regions.isEmpty()) {
            // The first region of the first layer that has one is the anchor, and the subject is
            // then not looked at. decodeRegions has already made sure that it ends after it
            // starts.
            const ApmRegion& region = layer.regions.front();
            return ApmAnchor{.startMs = roundedMs(region.start), .endMs = roundedMs(region.end)};
        }
    }
    const auto match = subjectAnchorPattern.firstMatch(subject);
    if (!match) {
        return std::nullopt;
    }
    const auto start = parseDouble(match->captured(1));
    const auto end = parseDouble(match->captured(2));
    if (!start || !end) {
        return std::nullopt;
    }
    ApmAnchor anchor{.startMs = roundedMs(*start), .endMs = roundedMs(*end)};
    // Compared after rounding, so that a range without a whole millisecond of length becomes a
    // single point: "12.0 - 12.0" and "12.0001 - 12.0002" both keep 12000 ms and no end. A
    // reversed range keeps its start in the same way.
    if (anchor.startMs >= *anchor.endMs) {
        anchor.endMs.reset();
    }
    return anchor;
}

std::optional<QString> apmMediaEntryName(const QString& url) {
    QString name = trim(url);
    if (name.isEmpty()) {
        return std::nullopt;
    }
    // Backslashes are replaced first, so that both styles of path lead to the same entry.
    // Afterwards the name has to lie in the media folder, with at least one character behind the
    // slash.
    name = posixEntryName(name.replace(u'\\', u'/'));
    constexpr QStringView folder = u"media/";
    if (!name.startsWith(folder) || name.size() == folder.size()) {
        return std::nullopt;
    }
    return name;
}

std::optional<ApmExport> parseApmExport(const ApmTables& tables) {
    const QList<ApmRow> passageRows = rowsOf(tables, u"passages"_s);
    if (passageRows.isEmpty()) {
        return std::nullopt;
    }
    ApmExport apm;
    const QList<ApmRow> projects = rowsOf(tables, u"projects"_s);
    if (!projects.isEmpty()) {
        // Names and id come from the first project alone. The passages are not narrowed by
        // project: the projects only decide which sections lend their order.
        apm.projectName = exportedName(projects.front().str("name").value_or(QString()));
        apm.languageName = exportedName(projects.front().str("language-name").value_or(QString()));
        apm.projectId = projects.front().id;
    }
    const QHash<QString, QString> audioById = audioUrlsById(tables);
    const PassageContext context{.sectionOrder =
                                     sectionOrderOf(tables, planIdsOf(tables, projects)),
                                 .mediaByPassage = mediaByPassageOf(tables, audioById),
                                 .changeRows = rowsOf(tables, u"passagestatechanges"_s),
                                 .doneSteps = doneStepIds(tables)};
    apm.passages = passagesInPlanOrder(passageRows, context);
    apm.comments = joinComments(tables, audioById);
    return apm;
}

QString apmProjectName(const ApmExport& apm) {
    const QString name = trim(apm.projectName);
    const QString language = trim(apm.languageName);
    if (name.isEmpty()) {
        return language;
    }
    // Avoids saying the same thing twice: the name "Luo" with the language "luo" gives "Luo",
    // while "Gospels" with "Luo" gives both, joined by a dash.
    if (language.isEmpty() || name.compare(language, Qt::CaseInsensitive) == 0) {
        return name;
    }
    return name + u" — "_s + language;
}

bool isApmTable(const Json& table) {
    return rowList(table).is_array();
}

std::optional<QString> apmTableName(const QString& posixEntryName) {
    const qsizetype slash = posixEntryName.indexOf(u'/');
    // The entry has to lie directly in the data folder: "data/plans.json" passes, "plans.json" and
    // "data/old/plans.json" do not. The folder has to be in lower case, but the extension may be
    // in any.
    if (slash < 0 || posixEntryName.first(slash) != u"data" ||
        posixEntryName.indexOf(u'/', slash + 1) >= 0) {
        return std::nullopt;
    }
    QString name = posixEntryName.mid(slash + 1);
    const qsizetype dot = name.lastIndexOf(u'.');
    if (dot < 0 || name.mid(dot).compare(u".json", Qt::CaseInsensitive) != 0) {
        return std::nullopt;
    }
    name = name.first(dot).toLower();
    // Cuts up to the first underscore only, so "data/A_Plans.json" gives "plans" and
    // "data/a_b_c.json" gives "b_c". A name without an underscore is kept whole.
    if (const qsizetype underscore = name.indexOf(u'_'); underscore >= 0) {
        name = name.mid(underscore + 1);
    }
    return name;
}

} // namespace orvel
