#pragma once

#include "models/key_terms/key_term_map.h"
#include "models/projects/project.h"
#include "providers/key_term_files/project_key_term_draft_store.h"
#include "providers/key_term_files/project_key_term_editor_session.h"
#include "providers/key_terms/key_term_saving.h"

namespace orvel {

class ProjectStore;
class StoreCore;

/// The projects' glossaries, and the life of their recordings. Changes throw `KeyTermException`.
class KeyTermStore : public QObject {
public:
    KeyTermStore(StoreCore& core, ProjectStore& projects, const AppFolders& folders);

    /// Without the deleted ones, in stored order.
    [[nodiscard]] KeyTermMap activeProjectKeyTerms() const;

    /// Saves all of the terms or none.
    void saveProjectKeyTerms(const QList<ProjectKeyTerm>& terms, const QString& projectId,
                             KeyTermSaveOptions options = {});
    void saveProjectKeyTerm(const ProjectKeyTerm& term, const QString& projectId,
                            KeyTermSaveOptions options = {});
    /// The same for thousands of terms, whose stored form is made on a worker first. They are
    /// saved once it is made, unless the project changed meanwhile: then none is, and the answer
    /// is false. Throws as that would, before and after the wait.
    QCoro::Task<bool> saveProjectKeyTermsApart(QList<ProjectKeyTerm> terms, QString projectId,
                                               KeyTermSaveOptions options = {});
    /// Leaves a tombstone, so that the deletion travels to other installs.
    void deleteProjectKeyTerm(const QString& termId, const QString& projectId);

    [[nodiscard]] ProjectKeyTermDraftStore& drafts() { return _drafts; }
    [[nodiscard]] ProjectKeyTermEditorSession& editorSession() { return _editors; }

    /// Deletes the old recordings that no term, draft or editor names. Deletes nothing while any of
    /// those cannot be seen.
    QCoro::Task<> sweepProjectKeyTermAudioOrphans();

private:
    /// The project with the terms saved into it, and the recordings that they replace.
    struct TermSave {
        Project project;
        QStringList displaced;
    };

    /// The terms as they are saved over those of `glossary`, in the order given, and the
    /// recordings that they replace. Throws `KeyTermException`.
    struct SavedTerms {
        QList<ProjectKeyTerm> terms;
        QStringList displaced;
    };

    [[nodiscard]] Project keyTermProject(const QString& projectId) const;
    [[nodiscard]] static SavedTerms savedTerms(const QList<ProjectKeyTerm>& terms,
                                               const KeyTermMap& glossary,
                                               KeyTermSaveOptions options, Timestamp now);
    [[nodiscard]] static Project withTerms(Project project, const QList<ProjectKeyTerm>& saved);
    [[nodiscard]] TermSave withSavedTerms(const QList<ProjectKeyTerm>& terms,
                                          const QString& projectId, KeyTermSaveOptions options,
                                          Timestamp now) const;
    void commit(const TermSave& save);
    /// Copies of the glossaries that are still in their stored form.
    [[nodiscard]] QList<KeyTermMap> storedGlossaries() const;
    [[nodiscard]] bool maySweep() const;
    [[nodiscard]] QSet<QString> orphanPins(const QList<ProjectKeyTermDraft>& drafts) const;

    StoreCore& _core;
    ProjectStore& _projects;
    ProjectKeyTermDraftStore _drafts;
    ProjectKeyTermEditorSession _editors;
};

} // namespace orvel
