#include "services/key_terms/unsaved_term_work.h"

#include "models/key_terms/key_term_audio_path.h"
#include "providers/key_terms/key_term_store.h"
#include "providers/orvel_app_state.h"
#include "utils/async.h"
#include "utils/stored_path.h"
#include "utils/text.h"

#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QThread>

namespace orvel {

namespace {

Q_LOGGING_CATEGORY(lcTermDrafts, "orvel.keyterms.drafts")

/// Deletes the files that neither a record nor a draft names. A draft file may have been edited by
/// hand to name any file; while one cannot be read, the files are left to the orphan sweep.
QCoro::Task<> deleteUnlessDrafted(OrvelAppState& state, QSet<QString> paths) {
    KeyTermStore& store = state.keyTerms();
    const ProjectKeyTermDraftIndex index = co_await guarded(&store, store.drafts().readAll());
    if (index.someUnreadable) {
        co_return;
    }
    QSet<QString> drafted;
    for (const ProjectKeyTermDraft& draft : index.drafts) {
        for (const QString& path : draft.audioPaths()) {
            drafted.insert(canonicalPath(path));
        }
    }
    QStringList doomed;
    for (const QString& path : std::as_const(paths)) {
        if (!drafted.contains(canonicalPath(path))) {
            doomed.append(path);
        }
    }
    state.deleteAudioIfUnreferenced(doomed);
}

/// The editor records only into the folder of key term audio itself, and never makes a link there.
bool mayBeOwnRecording(const QString& path, const QString& folder) {
    const QFileInfo file(path);
    return isAbsolutePath(path) && canonicalPath(file.absolutePath()) == canonicalPath(folder) &&
           !file.isSymLink();
}

/// A draft edited by hand to name a file elsewhere, or one reached through a link, loses that
/// audio, so that neither a discard nor the saved term takes the file.
ProjectKeyTermDraft withOwnRecordingsOnly(ProjectKeyTermDraft draft, const QString& folder) {
    const auto keepOwn = [&folder](QString& path, qint64& durationMs) {
        if (!isBlank(path) && !mayBeOwnRecording(path, folder)) {
            qCWarning(lcTermDrafts) << "A draft names audio outside the key term folder:" << path;
            path.clear();
            durationMs = 0;
        }
    };
    keepOwn(draft.translationAudioPath, draft.translationAudioDurationMs);
    keepOwn(draft.remarkAudioPath, draft.remarkAudioDurationMs);
    return draft;
}

} // namespace

UnsavedTermWork::UnsavedTermWork(OrvelAppState& state, QString projectId)
    : _state(state), _projectId(std::move(projectId)) {
    _state.keyTerms().editorSession().open(_scratchPaths);
}

UnsavedTermWork::~UnsavedTermWork() {
    _state.keyTerms().editorSession().close(_scratchPaths);
    if (_scratchPaths.isEmpty()) {
        return;
    }
    if (QThread::currentThread()->loopLevel() > 0) {
        launch(deleteUnlessDrafted(_state, _scratchPaths));
        return;
    }
    // As the application ends, no turn of the event loop is left to read the drafts or to run the
    // store's deletions. The recordings that no draft ever held go now; the others are left to the
    // orphan sweep, since a draft on disk may still name them.
    for (const QString& path : _scratchPaths - _onceDrafted) {
        if (!_state.mustKeepAudioFile(path)) {
            QFile::remove(path);
        }
    }
}

QCoro::Task<> UnsavedTermWork::restoreDraft(QString termId,
                                            std::function<bool(const ProjectKeyTermDraft&)> apply) {
    const QPointer alive(this);
    const auto settled = _settled;
    const QString projectId = _projectId;
    KeyTermStore& store = _state.keyTerms();

    const auto draft = (co_await guarded(&store, store.drafts().loadFor(projectId, termId))).draft;
    if (!draft || draft->projectId != projectId || draft->termId != termId) {
        co_return;
    }
    if (*settled) {
        co_await store.drafts().clear(projectId, termId);
        co_return;
    }
    if (!alive) {
        co_return;
    }
    const ProjectKeyTermDraft own =
        withOwnRecordingsOnly(*draft, projectKeyTermAudioDirectory(_state.supportFolder()));
    if (apply(own)) {
        hold(own);
    }
}

QCoro::Task<bool> UnsavedTermWork::writeDraft(ProjectKeyTermDraft draft) {
    // Held from the start, so that an editor that goes meanwhile leaves the draft its audio.
    const auto former = _draft;
    hold(draft);
    try {
        co_await guarded(this, _state.keyTerms().drafts().write(draft));
    } catch (const std::exception& error) {
        qCWarning(lcTermDrafts) << "The draft was not written:" << error.what();
        if (_draft == draft) {
            hold(former);
        }
        co_return false;
    }
    co_return true;
}

QCoro::Task<> UnsavedTermWork::settle() {
    *_settled = true;
    if (const auto draft = _draft) {
        hold(std::nullopt);
        co_await _state.keyTerms().drafts().clear(draft->projectId, draft->termId);
    }
}

QCoro::Task<> UnsavedTermWork::settleSaved(QString termId) {
    const bool isHeld = _draft && _draft->termId == termId;
    co_await settle();
    if (!isHeld) {
        co_await _state.keyTerms().drafts().clear(_projectId, termId);
    }
}

void UnsavedTermWork::hold(std::optional<ProjectKeyTermDraft> draft) {
    for (const QString& path : _draft ? _draft->audioPaths() : QStringList()) {
        _scratchPaths.insert(path);
        _onceDrafted.insert(path);
    }
    _draft = std::move(draft);
    for (const QString& path : _draft ? _draft->audioPaths() : QStringList()) {
        _scratchPaths.remove(path);
    }
}

} // namespace orvel
