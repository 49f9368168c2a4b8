/*
 * Reads and writes the brief, the cached answers and the helper threads that live inside the
 * active project's own record. Queries copy a member out of that record through `field`; edits go
 * through `change`, which alters a copy of the project and hands it to the project store. No
 * project data is held here, so a result belongs to whichever project is active at the moment of
 * the call. Cached answers carry the fingerprint of the brief they were made from and are compared
 * with the present brief when read, so finalizing a new brief outdates them without erasing them.
 */
#include "providers/assist/assist_store.h"

#include "providers/projects/project_store.h"
#include "providers/settings/settings_store.h"
#include "providers/store/store_core.h"
#include "utils/uuid.h"

#include <limits>

namespace orvel {
namespace {

// For what is saved as the user types or talks: the view that does so needs no telling.
constexpr Topics quietly;

// Answers in several languages sit side by side under one id: "p1" in "en" is kept as "p1|en", in
// "fr" as "p1|fr".
QString assistCacheKey(const QString& id, const QString& language) {
    return id + u'|' + language;
}

// Gives the first match in the map's own order, as a copy, because callers pass a temporary map
// that is gone after the call.
template <typename Entry, typename Test>
std::optional<Entry> firstInOtherLanguage(const OrderedMap<QString, Entry>& cache,
                                          const QString& id, const QString& uiLanguage,
                                          Test isCurrent) {
    // A passage id may hold the separator itself, so a key that merely begins with the id may be
    // another passage's: only the key that the entry's own language makes is the id's.
    for (const auto& [key, entry] : cache) {
        // Looking for "a", the key "a|b|en" is passed over: its entry's language is "en", and "a"
        // with "en" makes "a|en". `isCurrent` is asked last, as it works out the brief's
        // fingerprint anew at each call.
        if (entry.language != uiLanguage && key == assistCacheKey(id, entry.language) &&
            isCurrent(entry)) {
            return entry;
        }
    }
    return std::nullopt;
}

} // namespace

AssistStore::AssistStore(StoreCore& core, ProjectStore& projects, const SettingsStore& settings)
    : _core(core), _projects(projects), _settings(settings) {}

// Copies one member out of the active project. Without a project it gives a default `T`, such as
// an empty optional, list or map, so callers need no null check of their own.
template <typename T>
T AssistStore::field(T Project::* member) const {
    const Project* project = _projects.activeProject();
    return project ? project->*member : T();
}

// Runs `edit` before returning, and not at all without an active project. Edits may therefore
// capture locals by reference and pass results out through them.
void AssistStore::change(const std::function<void(Project&)>& edit, Topics topics) {
    if (const Project* active = _projects.activeProject()) {
        Project project = *active;
        edit(project);
        // An empty set is passed on empty: adding `Topic::projects` to it would announce a save
        // that was meant to be quiet.
        _projects.updateProject(project, topics ? topics | Topic::projects : topics);
    }
}

bool AssistStore::assistConfigured(bool backendConfigured) const {
    return backendConfigured && _settings.orvelAssistEnabled() &&
           _projects.activeProjectType() == ProjectType::ancient;
}

std::optional<TranslationBrief> AssistStore::activeBrief() const {
    return field(&Project::translationBrief);
}

QString AssistStore::activeBriefFingerprint() const {
    const auto brief = activeBrief();
    return brief ? brief->contentFingerprint() : QString();
}

std::optional<BriefDraftSession> AssistStore::activeBriefDraft() const {
    return field(&Project::briefDraft);
}

QString AssistStore::activeBriefLanguage() const {
    return field(&Project::briefLanguage);
}

QList<BriefVersion> AssistStore::activeBriefVersions() const {
    return field(&Project::briefVersions);
}

// Taken from the last version in the list, not from the list's length, so versions must stay in
// the order they were appended. Zero means that there is none yet.
int AssistStore::activeBriefRevision() const {
    const auto versions = activeBriefVersions();
    return versions.isEmpty() ? 0 : versions.last().versionNumber;
}

bool AssistStore::hasMinimalBrief() const {
    const auto brief = activeBrief();
    return brief && brief->hasMinimalContent();
}

bool AssistStore::canEditActiveBrief() const {
    return _projects.mayEditAuthoredProject(_projects.activeProject());
}

// A brief whose language was not recorded does not count as foreign.
bool AssistStore::briefInOtherLanguage() const {
    const QString language = activeBriefLanguage();
    return activeBrief() && !language.isEmpty() && language != _settings.uiLanguage();
}

std::optional<TranslationBrief> AssistStore::briefTranslationForCurrentLanguage() const {
    const auto entry = field(&Project::briefTranslations).get(_settings.uiLanguage());
    // A translation of an earlier brief may still be stored; its fingerprint gives it away, and
    // `displayBrief` then falls back to the brief itself.
    if (!entry || entry->sourceFingerprint != activeBriefFingerprint()) {
        return std::nullopt;
    }
    return entry->brief;
}

std::optional<TranslationBrief> AssistStore::displayBrief() const {
    const auto translation = briefTranslationForCurrentLanguage();
    return translation ? translation : activeBrief();
}

bool AssistStore::finalizeBriefVersion(const TranslationBrief& brief,
                                       const QList<BriefTurn>& history, const QString& reason) {
    // The floor is tested on the brief handed in, not on the active one, and before any change, so
    // a refusal leaves the project as it was.
    if (!brief.hasMinimalContent() || !canEditActiveBrief()) {
        return false;
    }
    // A peer's project may carry any number; the last one that an int holds stays the last.
    const int last = activeBriefRevision();
    // No versions gives 1, and 3 gives 4. At the limit the number repeats, because adding one to
    // the largest int is undefined.
    const int next = last < std::numeric_limits<int>::max() ? last + 1 : last;
    change([&](Project& project) {
        // Set first, since the new version takes its creation time from it.
        project.updatedAt = _core.clock().now();
        project.briefVersions.append({.versionNumber = next,
                                      .createdAt = project.updatedAt,
                                      .reason = reason,
                                      .brief = brief,
                                      .history = history});
        // The active brief, its language and the end of the draft go in the same edit as the
        // version, so no update carries one without the others.
        project.translationBrief = brief;
        project.briefLanguage = _settings.uiLanguage();
        project.briefDraft.reset();
    });
    return true;
}

void AssistStore::saveBriefDraftSession(const BriefDraftSession& session) {
    change([&](Project& project) { project.briefDraft = session; }, quietly);
}

void AssistStore::discardBriefDraft() {
    change([](Project& project) { project.briefDraft.reset(); });
}

bool AssistStore::deleteBrief() {
    if (!canEditActiveBrief()) {
        return false;
    }
    change([](Project& project) {
        project.clearBrief();
        // The next brief starts again at version 1, which a conversation may have been sent
        // already: it has been sent none of the new one.
        for (const QString& key : project.helperThreads.keys()) {
            // Only the mark of what was sent is cleared; the conversation keeps its id.
            project.helperThreads.find(key)->lastSentBriefRevision.reset();
        }
    });
    return true;
}

void AssistStore::saveBriefTranslation(const QString& language,
                                       const CachedBriefTranslation& translation) {
    change([&](Project& project) { project.briefTranslations.insert(language, translation); });
}

void AssistStore::saveComplianceReport(const QString& takeId,
                                       const CachedComplianceReport& report) {
    change([&](Project& project) {
        // Keyed by the report's own language, not the interface's: `firstInOtherLanguage` rebuilds
        // the key from that field and would miss an entry stored otherwise.
        project.complianceReports.insert(assistCacheKey(takeId, report.language), report);
    });
}

std::optional<CachedComplianceReport>
AssistStore::cachedComplianceReport(const QString& takeId,
                                    const QString& backTranslationFingerprint) const {
    const auto entry = anyCachedComplianceReport(takeId);
    // Both fingerprints must match, so a change to either the brief or the back translation is
    // enough to outdate the report.
    const bool isCurrent = entry && entry->briefFingerprint == activeBriefFingerprint() &&
                           entry->backTranslationFingerprint == backTranslationFingerprint;
    return isCurrent ? entry : std::nullopt;
}

std::optional<CachedComplianceReport>
AssistStore::otherLanguageComplianceReport(const QString& takeId,
                                           const QString& backTranslationFingerprint) const {
    return firstInOtherLanguage(field(&Project::complianceReports), takeId, _settings.uiLanguage(),
                                [&](const CachedComplianceReport& entry) {
                                    return entry.briefFingerprint == activeBriefFingerprint() &&
                                           entry.backTranslationFingerprint ==
                                               backTranslationFingerprint;
                                });
}

std::optional<CachedComplianceReport>
AssistStore::anyCachedComplianceReport(const QString& takeId) const {
    return field(&Project::complianceReports).get(assistCacheKey(takeId, _settings.uiLanguage()));
}

void AssistStore::savePassageExplanation(const QString& pericopeId,
                                         const CachedPassageExplanation& explanation) {
    change([&](Project& project) {
        project.passageExplanations.insert(assistCacheKey(pericopeId, explanation.language),
                                           explanation);
    });
}

std::optional<CachedPassageExplanation>
AssistStore::cachedPassageExplanation(const QString& pericopeId) const {
    const auto entry = anyCachedPassageExplanation(pericopeId);
    // An explanation depends on the brief alone, so one fingerprint decides.
    return entry && entry->briefFingerprint == activeBriefFingerprint() ? entry : std::nullopt;
}

std::optional<CachedPassageExplanation>
AssistStore::otherLanguagePassageExplanation(const QString& pericopeId) const {
    return firstInOtherLanguage(field(&Project::passageExplanations), pericopeId,
                                _settings.uiLanguage(),
                                [this](const CachedPassageExplanation& entry) {
                                    return entry.briefFingerprint == activeBriefFingerprint();
                                });
}

std::optional<CachedPassageExplanation>
AssistStore::anyCachedPassageExplanation(const QString& pericopeId) const {
    return field(&Project::passageExplanations)
        .get(assistCacheKey(pericopeId, _settings.uiLanguage()));
}

std::optional<HelperChatThread> AssistStore::helperThread(const QString& key) const {
    return field(&Project::helperThreads).get(key);
}

std::optional<HelperChatThread> AssistStore::ensureHelperThread(const QString& key) {
    if (!helperThread(key)) {
        rotateHelperThread(key);
    }
    // Read again rather than assumed, so the result stays empty when there was no project to hold
    // a new thread.
    return helperThread(key);
}

std::optional<QString> AssistStore::rotateHelperThread(const QString& key) {
    std::optional<QString> conversationId;
    // The id is made inside the edit, so it stays empty when no project is active. The new thread
    // starts with nothing but its id.
    change([&](Project& project) {
        conversationId = newUuid();
        project.helperThreads.insert(key, {.conversationId = *conversationId});
    });
    return conversationId;
}

void AssistStore::saveHelperThread(const QString& key, const HelperChatThread& thread) {
    const auto stored = helperThread(key);
    // If a reply for conversation A arrives after the key was rotated to B, saving A would
    // overwrite B, so it is dropped. A key without a stored thread is not created here either.
    if (stored && stored->conversationId == thread.conversationId) {
        change([&](Project& project) { project.helperThreads.insert(key, thread); }, quietly);
    }
}

std::optional<ProgressSummaryCacheEntry> AssistStore::cachedProgressSummary() const {
    return field(&Project::progressSummary);
}

// A project holds one summary, and a new one replaces it. `cachedProgressSummary` gives it back
// without judging whether it is current.
void AssistStore::saveProgressSummary(const ProgressSummaryCacheEntry& entry) {
    change([&](Project& project) { project.progressSummary = entry; });
}

} // namespace orvel
