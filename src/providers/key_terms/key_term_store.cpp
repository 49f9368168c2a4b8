/*
 * Saves and deletes the key terms of projects, and sweeps away recordings that nothing names any
 * more. A save merges the given terms with the glossary, puts them into a copy of the project and
 * commits that copy, after which the displaced recordings are offered for deletion. The variant
 * that works apart copies on a worker, so it must check afterwards whether the project changed
 * meanwhile. The sweep collects pins from the media index, deleted terms, drafts and editors, and
 * does nothing while an editor is open.
 */
#include "providers/key_terms/key_term_store.h"

#include "models/key_terms/key_term_audio_path.h"
#include "providers/key_term_files/key_term_orphan_sweep.h"
#include "providers/projects/project_store.h"
#include "providers/store/media_index.h"
#include "providers/store/store_core.h"
#include "utils/async.h"
#include "utils/literals.h"
#include "utils/stored_path.h"
#include "utils/text.h"

#include <QHash>

namespace orvel {
namespace {

// A younger file may belong to a recording that started after the pins were gathered.
constexpr auto orphanMinimumAge = 300s;

} // namespace

KeyTermStore::KeyTermStore(StoreCore& core, ProjectStore& projects, const AppFolders& folders)
    : _core(core), _projects(projects), _drafts(folders) {}

KeyTermMap KeyTermStore::activeProjectKeyTerms() const {
    const Project* project = _projects.activeProject();
    // Filters a copy, so the project itself keeps its deleted terms. Without an active project the
    // result is empty.
    KeyTermMap terms = project ? project->keyTerms : KeyTermMap();
    terms.removeIf([](const QString&, const ProjectKeyTerm& term) { return term.isDeleted(); });
    return terms;
}

void KeyTermStore::saveProjectKeyTerms(const QList<ProjectKeyTerm>& terms, const QString& projectId,
                                       KeyTermSaveOptions options) {
    // Runs even for an empty list, so a missing or read-only project is still refused.
    const TermSave save = withSavedTerms(terms, projectId, options, _core.clock().nowUtc());
    if (!terms.isEmpty()) {
        commit(save);
    }
}

QCoro::Task<bool> KeyTermStore::saveProjectKeyTermsApart(QList<ProjectKeyTerm> terms,
                                                         QString projectId,
                                                         KeyTermSaveOptions options) {
    const Timestamp now = _core.clock().nowUtc();
    // Read together with the project, before the first wait, so that a later comparison shows any
    // change made in between.
    const quint64 revision = _projects.revision(projectId);
    const Project project = keyTermProject(projectId);
    SavedTerms saved = savedTerms(terms, project.keyTerms, options, now);
    if (terms.isEmpty()) {
        co_return true;
    }
    co_await guarded(this, _projects.prepareKeyTermsToWrite(projectId, saved.terms));
    // A large glossary takes frames to copy, as putting the terms in does.
    TermSave save{.project = co_await guarded(this, offThreadPromptly([project, saved] {
                                                  return withTerms(project, saved.terms);
                                              })),
                  .displaced = std::move(saved.displaced)};
    // The project may have gone, or become read-only, meanwhile.
    (void)keyTermProject(projectId);
    // The commit writes a whole project, so an outdated copy would undo changes made during the
    // waits. If the revision went from 7 to 8 but the glossary is equal, the save is made again on
    // 8; if the glossary differs, nothing is written and the caller gets false.
    if (_projects.revision(projectId) != revision) {
        if (_projects.projectById(projectId)->keyTerms != project.keyTerms) {
            co_return false;
        }
        // Made again on the project as it is now, whose glossary is unchanged: the same terms.
        save = withSavedTerms(terms, projectId, options, now);
    }
    // No wait lies between the revision check and this commit, so the check still holds here.
    commit(save);
    co_return true;
}

// Does everything without a wait, on the project as it is at the call. `now` comes from the
// caller, so a save that is made again keeps its first time.
KeyTermStore::TermSave KeyTermStore::withSavedTerms(const QList<ProjectKeyTerm>& terms,
                                                    const QString& projectId,
                                                    KeyTermSaveOptions options,
                                                    Timestamp now) const {
    Project project = keyTermProject(projectId);
    SavedTerms saved = savedTerms(terms, project.keyTerms, options, now);
    return {.project = withTerms(std::move(project), saved.terms),
            .displaced = std::move(saved.displaced)};
}

KeyTermStore::SavedTerms KeyTermStore::savedTerms(const QList<ProjectKeyTerm>& terms,
                                                  const KeyTermMap& glossary,
                                                  KeyTermSaveOptions options, Timestamp now) {
    SavedTerms saved;
    saved.terms.reserve(terms.size());
    // A term given twice is saved over what the first made of it.
    QHash<QString, qsizetype> places;
    for (const ProjectKeyTerm& given : terms) {
        const auto place = places.constFind(given.id);
        // For given terms A, B, A the places are A at 0 and B at 1; the third is merged over
        // `saved.terms[0]`, and two terms come out.
        const ProjectKeyTerm* stored =
            place != places.cend() ? &saved.terms.at(*place) : glossary.find(given.id);
        if (stored) {
            // Takes in recordings that the new term may still use. `commit` leaves it to
            // `deleteFilesIfUnreferenced` to tell them apart.
            saved.displaced += stored->ownedAudioPaths();
        }
        // `stored` may point into `saved.terms`, so the merged term is finished before that list
        // is changed.
        ProjectKeyTerm term = savedKeyTerm(given, stored, options, now);
        if (place != places.cend()) {
            saved.terms[*place] = std::move(term);
        } else {
            places.insert(given.id, saved.terms.size());
            saved.terms.append(std::move(term));
        }
    }
    return saved;
}

Project KeyTermStore::withTerms(Project project, const QList<ProjectKeyTerm>& saved) {
    for (const ProjectKeyTerm& term : saved) {
        project.keyTerms.insert(term.id, term);
    }
    return project;
}

void KeyTermStore::commit(const TermSave& save) {
    // The project goes first, so that the old terms no longer name the displaced recordings when
    // their references are judged.
    _projects.updateProject(save.project);
    _core.deleteFilesIfUnreferenced(MediaKind::audio, save.displaced);
}

void KeyTermStore::saveProjectKeyTerm(const ProjectKeyTerm& term, const QString& projectId,
                                      KeyTermSaveOptions options) {
    saveProjectKeyTerms({term}, projectId, options);
}

// The term stays in the glossary with `deletedAt` set: `activeProjectKeyTerms` leaves it out, and
// a later save may bring it back.
void KeyTermStore::deleteProjectKeyTerm(const QString& termId, const QString& projectId) {
    Project project = keyTermProject(projectId);
    ProjectKeyTerm* term = project.keyTerms.find(termId);
    // A second deletion changes nothing, so the first time of deletion stands.
    if (!term || term->isDeleted()) {
        return;
    }
    const QStringList audio = term->ownedAudioPaths();
    // The last change may come from a computer whose clock is ahead of ours.
    const Timestamp now = _core.clock().nowUtc();
    // The deletion must be later than the last change. With `updatedAt` at 12:00:05.000 and our
    // clock at 12:00:00, it is set to 12:00:05.001; equal times also move on by 1 ms.
    term->deletedAt = now > term->updatedAt ? now : term->updatedAt + 1ms;
    _projects.updateProject(project);
    _core.deleteFilesIfUnreferenced(MediaKind::audio, audio);
}

QCoro::Task<> KeyTermStore::sweepProjectKeyTermAudioOrphans() {
    if (!maySweep()) {
        co_return;
    }
    // The pins read every glossary. Those still in their stored form are decoded on a worker first:
    // on the window's thread, a whole Bible's would hold it for a frame or more.
    if (QList<KeyTermMap> stored = storedGlossaries(); !stored.isEmpty()) {
        co_await guarded(this, offThreadInBackground([stored] {
                             for (const KeyTermMap& terms : stored) {
                                 (void)terms.map();
                             }
                         }));
    }
    const ProjectKeyTermDraftIndex index = co_await guarded(this, _drafts.readAll());
    // An unreadable draft may name a recording that would then have no pin, so the sweep is given
    // up. `maySweep` is asked again because an editor may have opened during the waits.
    if (index.someUnreadable || !maySweep()) {
        co_return;
    }
    // A record may name a file of the folder through a link, as a deletion of its own would judge.
    QSet<QString> pins = orphanPins(index.drafts);
    // Built before the call below, which moves `pins` away.
    MediaIndex::PathTest isNamed = MediaIndex::namingTest(pins);
    // At 12:05:00 only files last changed before 12:00:00 may go.
    co_await runProjectKeyTermOrphanSweep(projectKeyTermAudioDirectory(_core.supportFolder()),
                                          _core.clock().now() - orphanMinimumAge, std::move(pins),
                                          std::move(isNamed));
}

// The gate for every change to a glossary in this class: saves and deletions get their project
// here or an exception. The result is a copy, so edits to it count only once `updateProject` has
// it.
Project KeyTermStore::keyTermProject(const QString& projectId) const {
    using Reason = KeyTermException::Reason;
    const Project* project = _projects.projectById(projectId);
    if (!project) {
        throw KeyTermException(Reason::noProject, u"No project to hold a key term."_s);
    }
    if (!_projects.mayEditAuthoredProject(project)) {
        const QString type = project->bundleType ? codeOf(*project->bundleType) : u"none"_s;
        throw KeyTermException(
            Reason::readOnly,
            u"This project's key terms are read-only (bundleType: %1)."_s.arg(type));
    }
    return *project;
}

QList<KeyTermMap> KeyTermStore::storedGlossaries() const {
    QList<KeyTermMap> stored;
    // Deleted projects are included because `orphanPins` reads their glossaries as well.
    for (const Project& project : _projects.allProjectsIncludingDeleted()) {
        if (!project.keyTerms.isDecoded()) {
            stored.append(project.keyTerms);
        }
    }
    return stored;
}

// Records that are still unread could name recordings the pins would miss, and without a support
// folder there is no place to sweep.
bool KeyTermStore::maySweep() const {
    return !_editors.isActive() && !_core.media().hasUnreadRecords() &&
           !_core.supportFolder().isEmpty();
}

QSet<QString> KeyTermStore::orphanPins(const QList<ProjectKeyTermDraft>& drafts) const {
    QStringList paths = _editors.scratchPaths();
    for (const Project& project : _projects.allProjectsIncludingDeleted()) {
        for (const auto& [id, term] : project.keyTerms) {
            // Only deleted terms are added here, so a recording that one of them still names
            // survives the sweep.
            if (term.isDeleted()) {
                paths += term.namedAudioPaths();
            }
        }
    }
    for (const ProjectKeyTermDraft& draft : drafts) {
        paths += draft.audioPaths();
    }
    // Done before the paths are resolved, so that a blank one does not become a pin.
    paths.removeIf(isBlank);

    QSet<QString> pins = _core.media().referencedPathSet(MediaKind::audio);
    for (const QString& path : std::as_const(paths)) {
        // Each path is trimmed, resolved against the support folder and made canonical, so that
        // pins from drafts, editors and deleted terms share one form.
        pins.insert(canonicalPath(resolveKeyTermAudioPath(trim(path), _core.supportFolder())));
    }
    return pins;
}

} // namespace orvel
