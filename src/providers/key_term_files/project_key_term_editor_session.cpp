/*
 * Gathers the recordings of the open editors, reading their sets anew at each call.
 */
#include "providers/key_term_files/project_key_term_editor_session.h"

#include "utils/text.h"

namespace orvel {

void ProjectKeyTermEditorSession::open(const QSet<QString>& scratchPaths) {
    // Sets are told apart by address, not content, so one `close` undoes repeated opens.
    if (!_editors.contains(&scratchPaths)) {
        _editors.append(&scratchPaths);
    }
}

void ProjectKeyTermEditorSession::close(const QSet<QString>& scratchPaths) {
    _editors.removeOne(&scratchPaths);
}

QStringList ProjectKeyTermEditorSession::scratchPaths() const {
    QStringList paths;
    for (const QSet<QString>* editor : _editors) {
        paths += editor->values();
    }
    paths.removeIf(isBlank);
    return paths;
}

} // namespace orvel
