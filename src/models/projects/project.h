#pragma once

#include "models/assist/brief_history.h"
#include "models/assist/compliance_report.h"
#include "models/assist/helper_chat_thread.h"
#include "models/assist/passage_explanation.h"
#include "models/assist/progress_summary.h"
#include "models/bundles/bundle_type.h"
#include "models/key_terms/key_term_map.h"
#include "models/projects/project_stage_list.h"
#include "models/projects/project_type.h"
#include "utils/clock.h"
#include "utils/ordered_map.h"

namespace orvel {

class AppLocalizations;

/// One translation project, with all that travels with it: stages, glossary, translation brief and
/// the assistant's cached answers.
struct Project {
    QString id;
    QString name;
    QStringList bookCodes;
    int colorIndex = 0;
    ProjectType projectType = ProjectType::tradition;
    Timestamp createdAt = SystemClock().now();
    Timestamp updatedAt = createdAt;
    /// Set while the project is in the bin.
    std::optional<Timestamp> deletedAt;
    QString creatorFingerprint;
    /// Passage id to the id of the take published for it.
    OrderedMap<QString, QString> publishedRecordings;
    /// The kind of bundle that the project arrived in.
    std::optional<BundleType> bundleType;
    /// The review round that new comments carry.
    int currentRound = 0;

    /// The brief of the last version, when there are versions.
    std::optional<TranslationBrief> translationBrief;
    /// Oldest first.
    QList<BriefVersion> briefVersions;
    std::optional<BriefDraftSession> briefDraft;
    QString briefLanguage;
    /// By language code.
    OrderedMap<QString, CachedBriefTranslation> briefTranslations;

    /// By `refineThreadKey` or `studyThreadKey`.
    OrderedMap<QString, HelperChatThread> helperThreads;
    /// Both are keyed by the subject, "|" and a language code.
    OrderedMap<QString, CachedPassageExplanation> passageExplanations;
    OrderedMap<QString, CachedComplianceReport> complianceReports;
    std::optional<ProgressSummaryCacheEntry> progressSummary;

    KeyTermMap keyTerms;
    ProjectStageList stages;
    /// The highest edit count that the stage list has had.
    int stageListHighWater = 0;
    /// The starter that the project was made from.
    QString starterOriginId;
    UnknownFields unknownFields;

    [[nodiscard]] bool isDeleted() const { return deletedAt.has_value(); }
    [[nodiscard]] QColor color() const;

    /// Removes the brief with its versions, draft, language and translations.
    void clearBrief();

    [[nodiscard]] QString toString() const;

    [[nodiscard]] Json toJson() const;
    /// A malformed key term or stage list is dropped alone; any other wrong type throws.
    [[nodiscard]] static Project fromJson(const Json& json);

    bool operator==(const Project&) const = default;
};

/// A project's name as a tile, button or list shows it, wherever the name came from: `plainName`,
/// on one line, cut after a word past `longestShownName` units and without the embeddings and
/// overrides by which a name from a bundle could draw as another, its marks of direction kept, so
/// that a name typed right to left reads as typed; or "Unnamed project" when nothing of it would
/// show, as a name from another install of such marks alone.
[[nodiscard]] QString shownProjectName(const AppLocalizations& l10n, QStringView name);
/// The same, as a sentence names it: `isolatedName`, or "Unnamed project" set apart.
[[nodiscard]] QString projectNameInText(const AppLocalizations& l10n, QStringView name);

} // namespace orvel
