#pragma once

#include "providers/key_term_files/project_key_term_draft.h"
#include "utils/task.h"

#include <QObject>
#include <QSet>

#include <functional>
#include <memory>

namespace orvel {

class OrvelAppState;

/// The files of one open term editor: its draft and its recordings. On destruction it deletes the
/// recordings that no stored term or draft names; until then none is swept away.
/// A draft that cannot be read or cleared is passed over in silence.
class UnsavedTermWork final : public QObject {
public:
    UnsavedTermWork(OrvelAppState& state, QString projectId);
    ~UnsavedTermWork() override;

    void addRecording(const QString& path) { _scratchPaths.insert(path); }
    [[nodiscard]] bool hasRecordings() const { return !_scratchPaths.isEmpty(); }
    /// Whether the file is a recording of this editor that no draft holds: it goes with the editor
    /// unless a stored term names it.
    [[nodiscard]] bool isLoose(const QString& path) const { return _scratchPaths.contains(path); }
    /// Whether the stored draft names the file.
    [[nodiscard]] bool isDrafted(const QString& path) const {
        return _draft && _draft->audioPaths().contains(path);
    }
    /// Whether the file is a recording of this editor, loose or held by its draft.
    [[nodiscard]] bool isUnsaved(const QString& path) const {
        return isLoose(path) || isDrafted(path);
    }

    [[nodiscard]] bool holdsDraft() const { return _draft.has_value(); }
    /// Reads the term's draft, and hands it to `apply`, which answers whether it took it. A draft
    /// that arrives after `settle` is stale, and is cleared instead.
    QCoro::Task<> restoreDraft(QString termId,
                               std::function<bool(const ProjectKeyTermDraft&)> apply);
    /// False when the disk refused it.
    [[nodiscard]] QCoro::Task<bool> writeDraft(ProjectKeyTermDraft draft);
    /// The work was saved or given up: its draft goes.
    QCoro::Task<> settle();
    /// The term was saved: the draft goes, and so does one stored for the term that this editor
    /// left alone because the user had begun to change the term before it was read. Offered later,
    /// it would put back what the save replaced.
    QCoro::Task<> settleSaved(QString termId);

private:
    void hold(std::optional<ProjectKeyTermDraft> draft);

    OrvelAppState& _state;
    QString _projectId;
    QSet<QString> _scratchPaths;
    /// Those that a draft held at some time, which its file on disk may still name.
    QSet<QString> _onceDrafted;
    /// The stored draft, once this editor has written or restored it.
    std::optional<ProjectKeyTermDraft> _draft;
    /// Shared with a restore that may outlast the editor.
    std::shared_ptr<bool> _settled = std::make_shared<bool>(false);
};

} // namespace orvel
