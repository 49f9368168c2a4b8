#include "services/tool_imports/extracted_files.h"

#include "models/tool_imports/wav_cue_markers.h"
#include "utils/async.h"
#include "utils/files.h"
#include "utils/literals.h"
#include "utils/text.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <array>

namespace orvel {
namespace {

constexpr int mostVariants = 1000;
/// A chunk name that every reader of a WAV passes over.
constexpr std::array<uchar, 4> passedOverChunk{'J', 'U', 'N', 'K'};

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

void hideWavCuesFromConversion(const QString& path) {
    // FFmpeg matches each label with its cue one by one: a take that lists a few hundred thousand
    // of them, in a few compressed megabytes, would hold its conversion for an hour. The verses
    // are read from the staged copy before it is converted, and the converted take keeps none.
    QFile file(path);
    const qint64 size = file.size();
    if (size < 12 || !file.open(QIODevice::ReadWrite)) {
        return;
    }
    uchar* mapped = file.map(0, size);
    if (!mapped) {
        return;
    }
    const QByteArrayView bytes(reinterpret_cast<const char*>(mapped), size);
    for (const qint64 offset : wavCueChunkOffsets(bytes)) {
        std::ranges::copy(passedOverChunk, mapped + offset);
    }
    file.unmap(mapped);
}

QCoro::Task<> deleteUnreferencedImportFile(QString path, PathTest isReferenced) {
    if (!isBlank(path) && !isReferenced(path)) {
        co_await offThread([path] { QFile::remove(path); });
    }
}

} // namespace orvel
