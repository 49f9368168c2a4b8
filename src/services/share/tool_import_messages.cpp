#include "services/share/tool_import_messages.h"

#include "l10n/app_localizations.h"
#include "l10n/display_text.h"

#include <QStringList>

namespace orvel {
std::optional<QString> alreadyImportedLocationMessage(const AppLocalizations& l10n,
                                                      const QList<Project>& projects) {
    if (projects.isEmpty()) {
        return std::nullopt;
    }
    // A project may be named by another install, on many lines or at any length: the message
    // names each on one line, as far as a name is shown beside other text.
    if (projects.size() == 1) {
        const Project& project = projects.first();
        const QString name = isolatedName(project.name);
        return project.isDeleted() ? l10n.importAlreadyOnDeviceInTrash(name)
                                   : l10n.importAlreadyOnDevice(name);
    }
    QStringList names;
    for (const Project& project : projects) {
        names.append(isolatedName(project.name));
    }
    return l10n.importAlreadyInProjects(names.join(l10n.listSeparator()));
}

QString importAskedForNewProjectMessage(bool askedForNewProject, bool createdAndKept,
                                        const QString& base,
                                        const std::optional<QString>& location) {
    if (!askedForNewProject || createdAndKept || !location) {
        return base;
    }
    return base.isEmpty() ? *location : base + u' ' + *location;
}

} // namespace orvel
