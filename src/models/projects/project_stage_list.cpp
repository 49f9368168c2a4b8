/*
 * Holds the rules for a project's stage list: how many stages count, which of two copies is newer,
 * and what is stored. Reading accepts a list whole or gives the unset one, while `normalized`,
 * `effectiveCount` and `toJson` clamp a bad count instead. Copies are ordered by edit count first
 * and by time only on a tie.
 */
#include "models/projects/project_stage_list.h"

#include "models/takes/translation_recording.h"
#include "utils/enum_codes.h"
#include "utils/json_record.h"
#include "utils/literals.h"
#include "utils/text.h"

namespace orvel {
namespace {

constexpr auto modeCodes = enumCodes<StageListMode>(u"none", u"numbered", u"community", u"custom");

int legalCount(int count) {
    return std::clamp(count, 1, maxStageCount);
}

bool isCounted(StageListMode mode) {
    return mode == StageListMode::numbered || mode == StageListMode::custom;
}

int readCount(const JsonReader& in, StageListMode mode) {
    if (mode == StageListMode::community) {
        return communityStageCount;
    }
    // Numbered and custom lists mean nothing without a count, so a missing one throws, and
    // `fromJson` turns that into the unset list. Without stages, 1 stands in.
    return isCounted(mode) ? in.require<int>("count") : in.get<int>("count", 1);
}

ProjectStageList readStageList(const JsonReader& in) {
    const auto mode = stageListModeFromCode(in.get<QString>("mode"));
    if (!mode) {
        return {};
    }
    const ProjectStageList list = {
        .mode = *mode,
        .count = readCount(in, *mode),
        .names = in.get<QStringList>("names"),
        .updatedAt = in.optional<Timestamp>("updatedAt"),
        .editCount = in.get<int>("editCount"),
    };
    // A count outside the range is refused, not clamped: 0 differs from `legalCount(0)`, which is
    // 1, so the whole list is dropped.
    const bool legal = list.count == legalCount(list.count) && list.names.size() <= maxStageCount &&
                       isValidEditCount(list.editCount);
    return legal ? list : ProjectStageList();
}

} // namespace

QString codeOf(StageListMode mode) {
    return modeCodes.codeOf(mode);
}

std::optional<StageListMode> stageListModeFromCode(QStringView code) {
    return modeCodes.find(code);
}

int ProjectStageList::effectiveCount() const {
    if (isCounted(mode)) {
        return legalCount(count);
    }
    return mode == StageListMode::community ? communityStageCount : 0;
}

bool ProjectStageList::isUnset() const {
    return mode == StageListMode::none && !updatedAt && names.isEmpty() && editCount == 0;
}

bool ProjectStageList::isSpecified() const {
    // A list with mode none still counts as chosen once it has a time or an edit count.
    return isValidEditCount(editCount) &&
           (mode != StageListMode::none || updatedAt || editCount != 0);
}

bool ProjectStageList::isNewerThan(const ProjectStageList& other) const {
    // A copy with an invalid edit count never replaces another, however recent its time.
    if (!isValidEditCount(editCount)) {
        return false;
    }
    // Edit count 3 beats 2 even with an older time. On equal counts a missing time sorts before
    // any other, and equal times give false, so `other` stays.
    return editCount == other.editCount ? updatedAt > other.updatedAt : editCount > other.editCount;
}

bool ProjectStageList::sameContent(const ProjectStageList& other) const {
    // Names matter only in custom mode, since the other modes keep them without showing them.
    return mode == other.mode && effectiveCount() == other.effectiveCount() &&
           (mode != StageListMode::custom || names == other.names);
}

ProjectStageList ProjectStageList::normalized() const {
    ProjectStageList list = *this;
    list.count = mode == StageListMode::community ? communityStageCount : legalCount(count);
    if (mode == StageListMode::custom) {
        // The count must be legal by now, as it sets the length: surplus names are cut and missing
        // ones become empty.
        list.names.resize(list.count);
        for (QString& name : list.names) {
            name = trim(name);
        }
    }
    return list;
}

QString ProjectStageList::toString() const {
    return u"ProjectStageList(mode: %1, count: %2, names: [%3], updatedAt: %4, editCount: %5)"_s
        .arg(codeOf(mode), QString::number(count), names.join(u", "),
             updatedAt ? updatedAt->toIso8601() : u"null"_s, QString::number(editCount));
}

Json ProjectStageList::toJson() const {
    const int storedCount = legalCount(count);
    // Community has a fixed count, so none is written. Without stages, only a count other than the
    // reader's default of 1 is.
    const bool writesCount = isCounted(mode) || (mode == StageListMode::none && storedCount != 1);
    return JsonWriter()
        .set("mode", codeOf(mode))
        .setIf(writesCount, "count", storedCount)
        .setIf(!std::ranges::all_of(names, isBlank), "names", names)
        .setUtc("updatedAt", updatedAt)
        .setUnless("editCount", editCount, 0)
        .take();
}

ProjectStageList ProjectStageList::fromJson(const Json& json) {
    try {
        return readStageList(JsonReader::orEmpty(json));
    } catch (const JsonError&) {
        return {};
    }
}

} // namespace orvel
