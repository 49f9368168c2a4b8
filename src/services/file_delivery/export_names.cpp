/*
 * Reduces a requested name to a single file name, finds a free path for it and picks the name to
 * show afterwards. A free path is only found, not reserved, so callers that could ask for the same
 * name at once must take turns.
 */
#include "services/file_delivery/export_names.h"

#include "l10n/display_text.h"
#include "services/security/exported_file_registry.h"
#include "utils/literals.h"
#include "utils/text.h"

#include <QDir>

namespace orvel {
namespace {

constexpr int lastCopyNumber = 9999;

/// Splits at either separator: a requested name may come from another system.
QString lastPartOf(QString name) {
    // Empty parts are skipped, so "out\pack.orvel" gives "pack.orvel" and "out/" gives "out".
    return name.replace(u'\\', u'/').section(u'/', -1, -1, QString::SectionSkipEmpty);
}

bool hasDrivePrefix(const QString& name) {
    return name.size() >= 2 && name[1] == u':' && name[0].isLetter() && name[0].unicode() < 128;
}

// Known endings count as a whole: "pack.orvel.zip" has a stem of 4, so its second copy is
// "pack-2.orvel.zip". A name whose only dot comes first, like ".notes", is all stem.
qsizetype stemLength(const QString& name) {
    for (const auto ending :
         {".orvel.zip"_L1, ".orvel"_L1, ".orvel-backup"_L1, ".orvel-starter"_L1}) {
        if (name.endsWith(ending, Qt::CaseInsensitive)) {
            return name.size() - ending.size();
        }
    }
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot > 0 ? dot : name.size();
}

} // namespace

bool isPathTaken(const QString& path) {
    const QFileInfo entry(path);
    // QFileInfo::exists follows links and is false for one whose target is gone, hence the second
    // test.
    return entry.exists() || entry.isSymLink();
}

QString effectiveExportFileName(const QString& sourcePath, const QString& requestedName) {
    const QString name = lastPartOf(trim(requestedName));
    if (name.isEmpty() || name == "."_L1 || name == ".."_L1 || hasDrivePrefix(name)) {
        return QFileInfo(sourcePath).fileName();
    }
    return name;
}

QString uniqueExportPath(const QString& folder, const QString& fileName) {
    const QString stem = fileName.first(stemLength(fileName));
    const QString extension = fileName.sliced(stem.size());
    for (int number = 1; number <= lastCopyNumber; ++number) {
        // The first try is the bare name, so numbering starts at 2.
        const QString name =
            number == 1 ? fileName : stem + u'-' + QString::number(number) + extension;
        // A copy goes in through its working file, which must not be another's file either.
        if (const QString path = folder + u'/' + name;
            !isPathTaken(path) && !isPathTaken(exportWorkingPath(path))) {
            return QDir::cleanPath(path);
        }
    }
    throw NoFreeNameException(
        u"Could not uniquify %1 under %2"_s.arg(fileName, folder).toStdString());
}

QString savedExportDisplayName(const QString& stagingPath,
                               const std::optional<QString>& savedPath) {
    // A saved place with "://" is an address whose last part need not be a file name, so the
    // staged file's name is shown instead.
    const bool isFile = savedPath && !savedPath->isEmpty() && !savedPath->contains("://"_L1);
    return isolatedFileName(QFileInfo(isFile ? *savedPath : stagingPath).fileName());
}

} // namespace orvel
