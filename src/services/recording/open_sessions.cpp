#include "services/recording/open_sessions.h"

#include "utils/text.h"

#include <QDir>
#include <QFileInfo>

namespace orvel {
namespace {

/// Markers name a folder as its engine did, so spelling it the same way is enough.
QString keyOf(const QString& folder) {
    return QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
}

} // namespace

OpenSessions::Hold OpenSessions::hold(const QString& folder) const {
    if (isBlank(folder)) {
        return nullptr;
    }
    const QString key = keyOf(folder);
    ++(*_holds)[key];
    const std::weak_ptr<QHash<QString, int>> holds = _holds;
    return Hold(nullptr, [holds, key](void*) {
        const auto alive = holds.lock();
        if (alive && --(*alive)[key] <= 0) {
            alive->remove(key);
        }
    });
}

bool OpenSessions::isOpen(const QString& folder) const {
    return !isBlank(folder) && _holds->contains(keyOf(folder));
}

} // namespace orvel
