#include "services/share/tool_import_messages.h"

#include "l10n/app_localizations.h"

#include <QStringList>

namespace orvel {
namespace {

/// A name in the other direction would otherwise swap places with the quotation marks around it.
QString bidiIsolated(const QString& name) {
    return QChar(0x2068) + name + QChar(0x2069);
}

} // namespace

std::optional<QString> alreadyImportedLocationMessage(const AppLocalizations& l10n,
                                                      const QList<Project>& projects) {
    if (projects.isEmpty()) {
        return std::nullopt;
    }
    if (projects.size() == 1) {
        const Project& project = projects.first();
        const QString name = bidiIsolated(project.name);
        return project.isDeleted() ? l10n.importAlreadyOnDeviceInTrash(name)
                                   : l10n.importAlreadyOnDevice(name);
    }
    QStringList names;
    for (const Project& project : projects) {
        names.append(bidiIsolated(project.name));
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
