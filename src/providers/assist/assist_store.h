#pragma once

#include "models/projects/project.h"
#include "providers/store/topics.h"

#include <functional>

namespace orvel {

class ProjectStore;
class SettingsStore;
class StoreCore;

/// The active project's translation brief, and the assistant's answers that are kept with it.
/// Without an active project every query is empty and every change does nothing.
class AssistStore {
public:
    AssistStore(StoreCore& core, ProjectStore& projects, const SettingsStore& settings);

    /// Whether the build knows the assistant's backend. The application says so once, at its start.
    [[nodiscard]] bool isBackendConfigured() const { return _backendConfigured; }
    void setBackendConfigured(bool configured) { _backendConfigured = configured; }
    /// Whether the assistant can be offered for the active project: the backend is known, the
    /// user has turned the assistant on, and the project is of scripture.
    [[nodiscard]] bool assistConfigured() const { return assistConfigured(_backendConfigured); }
    [[nodiscard]] bool assistConfigured(bool backendConfigured) const;

    [[nodiscard]] std::optional<TranslationBrief> activeBrief() const;
    [[nodiscard]] QString activeBriefFingerprint() const;
    [[nodiscard]] std::optional<BriefDraftSession> activeBriefDraft() const;
    [[nodiscard]] QString activeBriefLanguage() const;
    [[nodiscard]] QList<BriefVersion> activeBriefVersions() const;
    [[nodiscard]] int activeBriefRevision() const;
    [[nodiscard]] bool hasMinimalBrief() const;
    [[nodiscard]] bool canEditActiveBrief() const;
    [[nodiscard]] bool briefInOtherLanguage() const;
    [[nodiscard]] std::optional<TranslationBrief> briefTranslationForCurrentLanguage() const;
    [[nodiscard]] std::optional<TranslationBrief> displayBrief() const;

    // The brief is the project's authored work: only those who may edit the project change it.

    /// Whether the brief became the next version; not when it is below the floor or the user
    /// may not edit the brief.
    bool finalizeBriefVersion(const TranslationBrief& brief, const QList<BriefTurn>& history = {},
                              const QString& reason = {});
    void saveBriefDraftSession(const BriefDraftSession& session);
    void discardBriefDraft();
    /// Whether the brief went; not when the user may not edit it.
    bool deleteBrief();
    void saveBriefTranslation(const QString& language, const CachedBriefTranslation& translation);

    // An answer is current while the brief, and the back translation that it assessed, are
    // unchanged. "Cached" is the current one in the interface language, "other language" a current
    // one in another, and "any" the one in the interface language, current or not.

    void saveComplianceReport(const QString& takeId, const CachedComplianceReport& report);
    [[nodiscard]] std::optional<CachedComplianceReport>
    cachedComplianceReport(const QString& takeId, const QString& backTranslationFingerprint) const;
    [[nodiscard]] std::optional<CachedComplianceReport>
    otherLanguageComplianceReport(const QString& takeId,
                                  const QString& backTranslationFingerprint) const;
    [[nodiscard]] std::optional<CachedComplianceReport>
    anyCachedComplianceReport(const QString& takeId) const;

    void savePassageExplanation(const QString& pericopeId,
                                const CachedPassageExplanation& explanation);
    [[nodiscard]] std::optional<CachedPassageExplanation>
    cachedPassageExplanation(const QString& pericopeId) const;
    [[nodiscard]] std::optional<CachedPassageExplanation>
    otherLanguagePassageExplanation(const QString& pericopeId) const;
    [[nodiscard]] std::optional<CachedPassageExplanation>
    anyCachedPassageExplanation(const QString& pericopeId) const;

    [[nodiscard]] std::optional<HelperChatThread> helperThread(const QString& key) const;
    std::optional<HelperChatThread> ensureHelperThread(const QString& key);
    /// Starts a fresh conversation under the key, and gives its id.
    std::optional<QString> rotateHelperThread(const QString& key);
    /// Does nothing when the conversation has been rotated meanwhile.
    void saveHelperThread(const QString& key, const HelperChatThread& thread);

    [[nodiscard]] std::optional<ProgressSummaryCacheEntry> cachedProgressSummary() const;
    void saveProgressSummary(const ProgressSummaryCacheEntry& entry);

private:
    template <typename T>
    [[nodiscard]] T field(T Project::* member) const;
    void change(const std::function<void(Project&)>& edit, Topics topics = Topic::assist);

    StoreCore& _core;
    ProjectStore& _projects;
    const SettingsStore& _settings;
    bool _backendConfigured = false;
};

} // namespace orvel
