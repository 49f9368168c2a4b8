#include "services/key_terms/unsaved_term_work.h"

#include "providers/key_terms/key_term_store.h"
#include "providers/orvel_app_state.h"
#include "utils/async.h"

#include <QLoggingCategory>

namespace orvel {

namespace {

Q_LOGGING_CATEGORY(lcTermDrafts, "orvel.keyterms.drafts")

} // namespace

UnsavedTermWork::UnsavedTermWork(OrvelAppState& state, QString projectId)
    : _state(state), _projectId(std::move(projectId)) {
    _state.keyTerms().editorSession().open(_scratchPaths);
}

UnsavedTermWork::~UnsavedTermWork() {
    _state.keyTerms().editorSession().close(_scratchPaths);
    if (!_scratchPaths.isEmpty()) {
        _state.deleteAudioIfUnreferenced(_scratchPaths.values());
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
    } else if (alive && apply(*draft)) {
        hold(draft);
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

void UnsavedTermWork::hold(std::optional<ProjectKeyTermDraft> draft) {
    for (const QString& path : _draft ? _draft->audioPaths() : QStringList()) {
        _scratchPaths.insert(path);
    }
    _draft = std::move(draft);
    for (const QString& path : _draft ? _draft->audioPaths() : QStringList()) {
        _scratchPaths.remove(path);
    }
}

} // namespace orvel
