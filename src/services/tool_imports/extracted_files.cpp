#include "services/tool_imports/extracted_files.h"

#include "utils/async.h"
#include "utils/files.h"
#include "utils/literals.h"
#include "utils/text.h"

#include <QDir>
#include <QFileInfo>

namespace orvel {
namespace {

constexpr int mostVariants = 1000;

QString numberedVariant(QString path, int number) {
    const qsizetype nameStart = path.lastIndexOf(u'/') + 1;
    const qsizetype dot = path.lastIndexOf(u'.');
    return path.insert(dot > nameStart ? dot : path.size(), u"_%1"_s.arg(number));
}

void createEmptyFile(const QString& path, bool mayReplace) {
    ensureFolder(QFileInfo(path).absolutePath());
    QFile file(path);
    const bool replaces = mayReplace && file.exists();
    if (!file.open(QIODevice::WriteOnly | (replaces ? QIODevice::Truncate : QIODevice::NewOnly))) {
        throw FileError(path, file.errorString());
    }
}

} // namespace

QString pathThatDoesNotReplace(const QString& wanted, const QSet<QString>& claimed,
                               const PathTest& isTaken) {
    const QString normalised = QDir::cleanPath(wanted);
    for (int number = 0; number <= mostVariants; ++number) {
        const QString path = number == 0 ? normalised : numberedVariant(normalised, number);
        if (!claimed.contains(path) && !(isTaken ? isTaken(path) : QFileInfo::exists(path))) {
            return path;
        }
    }
    throw NoFreePathError();
}

QString claimPathThatDoesNotReplace(const QString& wanted, QSet<QString>& claimed,
                                    const PathTest& isTaken) {
    QString candidate = pathThatDoesNotReplace(wanted, claimed, isTaken);
    for (int attempt = 0; attempt <= mostVariants; ++attempt) {
        try {
            createEmptyFile(candidate, isTaken != nullptr);
            claimed.insert(candidate);
            return candidate;
        } catch (const FileError&) {
            // If another writer was quicker, the next free path is a different one.
            const QString next = pathThatDoesNotReplace(wanted, claimed, isTaken);
            if (next == candidate) {
                throw;
            }
            candidate = next;
        }
    }
    throw NoFreePathError();
}

QCoro::Task<> deleteUnreferencedImportFile(QString path, PathTest isReferenced) {
    if (!isBlank(path) && !isReferenced(path)) {
        co_await offThread([path] { QFile::remove(path); });
    }
}

} // namespace orvel
