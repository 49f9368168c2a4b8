/*
 * Stores and restores a project as JSON and prepares its name for display. Reading is strict for
 * the project's own plain fields but lenient for cached answers, which can be lost without harm.
 * The brief is read in a second step, because the current brief and its versions depend on each
 * other. Fields that the reader does not know are kept in the project and handed to the writer
 * again.
 */
#include "models/projects/project.h"

#include "l10n/app_localizations.h"
#include "l10n/display_text.h"
#include "models/key_terms/edit_count.h"
#include "models/projects/project_palette.h"
#include "utils/json_record.h"
#include "utils/literals.h"
#include "utils/text.h"

namespace orvel {
namespace {

template <typename Answer>
using ByKey = OrderedMap<QString, Answer>;

/// The assistant's answers are kept only to spare asking again, so one that no longer reads is
/// dropped alone: a damaged cache must never hide its project. An answer whose key names no
/// language can never be looked up, so it is dropped unread.
template <typename Answer>
ByKey<Answer> readCachedAnswers(const JsonReader& in, JsonReader::Key field) {
    ByKey<Answer> answers;
    const Json& stored = in.raw(field);
    // A field that is missing or not an object gives an empty cache instead of an error.
    if (!stored.is_object()) {
        return answers;
    }
    for (const auto& [key, value] : jsonMembers(stored)) {
        if (key.find('|') == std::string::npos) {
            continue;
        }
        // Decoding each entry by itself confines a failure to that entry; its neighbours are still
        // kept.
        if (auto answer = tryDecodeJson<Answer>(value)) {
            answers.insert(jsonText(key), std::move(*answer));
        }
    }
    return answers;
}

void readBrief(const JsonReader& in, Project& project) {
    project.translationBrief = in.optional<TranslationBrief>("translationBrief");
    if (auto versions = in.optional<QList<BriefVersion>>("briefVersions")) {
        project.briefVersions = std::move(*versions);
    } else if (const auto& brief = project.translationBrief) {
        // Stored before briefs had versions.
        project.briefVersions = {BriefVersion{.createdAt = brief->createdAt, .brief = *brief}};
    }
    // The last version wins over the brief stored beside it, so the two agree after loading: a
    // stored brief A with versions B and C gives C.
    if (!project.briefVersions.isEmpty()) {
        project.translationBrief = project.briefVersions.constLast().brief;
    }
}

} // namespace

QString shownProjectName(const AppLocalizations& l10n, QStringView name) {
    // Cut as every other name from elsewhere is: a project that a bundle made keeps the name it
    // brought, which may run to megabytes.
    QString line = plainName(name);
    // The test runs on the cleaned line, not on the raw name, since only what is left after
    // cleaning will be drawn.
    return hasVisibleText(line) ? line : l10n.unnamedProject();
}

QString projectNameInText(const AppLocalizations& l10n, QStringView name) {
    const QString shown = isolatedName(name);
    // The fallback is isolated too, so the sentence around it can treat both results alike.
    return shown.isEmpty() ? isolated(l10n.unnamedProject()) : shown;
}

QColor Project::color() const {
    // An index outside the palette shows the first colour, while `colorIndex` itself keeps its
    // stored value.
    return projectPaletteColor(colorIndex);
}

void Project::clearBrief() {
    // The brief and its versions must go together. If a version stayed behind, `readBrief` would
    // bring the brief back from it at the next load.
    translationBrief.reset();
    briefVersions.clear();
    briefDraft.reset();
    briefLanguage.clear();
    briefTranslations.clear();
}

QString Project::toString() const {
    return u"Project(id: %1, name: %2, bookCodes: [%3], colorIndex: %4, projectType: %5, "
           u"creatorFingerprint: %6)"_s.arg(id, name, bookCodes.join(u", "),
                                            QString::number(colorIndex), codeOf(projectType),
                                            creatorFingerprint);
}

Json Project::toJson() const {
    // The writer starts from the fields that `fromJson` did not know, so saving here does not lose
    // them. Many values are left out while empty or at their default, and the reader has to supply
    // the same default: tradition, for one, is not written, and `projectTypeFromCode` falls back
    // on it. A new field needs a line both here and in `fromJson`, and a default on which the two
    // agree.
    return JsonWriter(unknownFields)
        .set("id", id)
        .set("name", name)
        .set("bookCodes", bookCodes)
        .set("colorIndex", colorIndex)
        .setIf(projectType != ProjectType::tradition, "projectType", codeOf(projectType))
        .set("createdAt", createdAt)
        .set("updatedAt", updatedAt)
        .setIfPresent("deletedAt", deletedAt)
        .setIfNotEmpty("creatorFingerprint", creatorFingerprint)
        .setIfNotEmpty("publishedRecordings", publishedRecordings)
        .setIfNotEmpty("bundleType", bundleType ? codeOf(*bundleType) : QString())
        .setUnless("currentRound", currentRound, 0)
        .setIfPresent("translationBrief", translationBrief)
        .setIfNotEmpty("briefVersions", briefVersions)
        .setIfPresent("briefDraft", briefDraft)
        .setIfNotEmpty("briefLanguage", briefLanguage)
        .setIfNotEmpty("briefTranslations", briefTranslations)
        .setIfNotEmpty("helperThreads", helperThreads)
        .setIfNotEmpty("passageExplanations", passageExplanations)
        .setIfNotEmpty("complianceReports", complianceReports)
        .setIfPresent("progressSummary", progressSummary)
        .setIfNotEmpty("keyTerms", keyTerms)
        .setIf(!stages.isUnset(), "stages", stages)
        .setUnless("stageListHighWater", stageListHighWater, 0)
        .setIfNotEmpty("starterOriginId", starterOriginId)
        .take();
}

Project Project::fromJson(const Json& json) {
    const JsonReader in(json);
    // `translationBrief`, `briefVersions` and `unknownFields` are missing from this list because
    // the steps below fill them. Key terms and stages are passed on as raw JSON, so that their own
    // readers can deal with malformed content.
    Project project = {
        .id = in.get<QString>("id"),
        .name = in.get<QString>("name"),
        .bookCodes = in.get<QStringList>("bookCodes"),
        .colorIndex = in.boundedInt("colorIndex"),
        .projectType = projectTypeFromCode(in.get<QString>("projectType")),
        .createdAt = in.timeOrNow("createdAt"),
        .updatedAt = in.timeOrNow("updatedAt"),
        .deletedAt = in.timeIfValid("deletedAt"),
        .creatorFingerprint = in.get<QString>("creatorFingerprint"),
        .publishedRecordings = in.get<ByKey<QString>>("publishedRecordings"),
        .bundleType = bundleTypeFromCode(in.get<QString>("bundleType")),
        .currentRound = in.boundedInt("currentRound"),
        .briefDraft = in.optional<BriefDraftSession>("briefDraft"),
        .briefLanguage = in.get<QString>("briefLanguage"),
        .briefTranslations = in.validEntries<CachedBriefTranslation>("briefTranslations"),
        .helperThreads = in.validEntries<HelperChatThread>("helperThreads"),
        .passageExplanations =
            readCachedAnswers<CachedPassageExplanation>(in, "passageExplanations"),
        .complianceReports = readCachedAnswers<CachedComplianceReport>(in, "complianceReports"),
        .progressSummary = in.tryGet<ProgressSummaryCacheEntry>("progressSummary"),
        .keyTerms = keyTermsFromJson(in.raw("keyTerms")),
        .stages = ProjectStageList::fromJson(in.raw("stages")),
        .stageListHighWater = legalEditCount(in.lenient<int>("stageListHighWater")),
        .starterOriginId = in.get<QString>("starterOriginId"),
    };
    readBrief(in, project);
    // Without this, saving a project would erase whatever fields this reader does not recognise.
    project.unknownFields = in.unknownFields();
    return project;
}

} // namespace orvel
