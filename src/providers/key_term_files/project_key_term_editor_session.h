#pragma once

#include <QSet>
#include <QStringList>

namespace orvel {

/// Knows the open key term editors, whose recordings no term or draft may name yet.
class ProjectKeyTermEditorSession {
public:
    /// The set stays the editor's, and must live until `close`.
    void open(const QSet<QString>& scratchPaths);
    void close(const QSet<QString>& scratchPaths);

    [[nodiscard]] bool isActive() const { return !_editors.isEmpty(); }
    [[nodiscard]] QStringList scratchPaths() const;

private:
    QList<const QSet<QString>*> _editors;
};

} // namespace orvel
