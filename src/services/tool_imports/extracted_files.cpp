#include "services/tool_imports/extracted_files.h"

#include "models/tool_imports/wav_cue_markers.h"
#include "utils/async.h"
#include "utils/files.h"
#include "utils/hash.h"
#include "utils/literals.h"
#include "utils/text.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <array>

namespace orvel {
namespace {

constexpr int mostVariants = 1000;
/// The longest file name that the file systems take, less room for what is added to a claimed
/// name: a variant's "_1000", and the writer's sibling that is renamed over it (".1a2b3c4d.part").
constexpr qsizetype longestClaimedNameBytes = 255 - 5 - 16;
/// Enough of a digest to keep apart two long names that begin alike.
constexpr qsizetype nameDigestUnits = 16;
/// An ending longer than this is taken as part of the name.
constexpr qsizetype longestKeptExtension = 8;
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

/// `path` with a file name that the file system takes. A name from a peer (an id, an archive's
/// entry) may be longer: it keeps its start and ending, with a digest of the whole between them.
QString withNameThatFits(const QString& path) {
    const qsizetype nameStart = path.lastIndexOf(u'/') + 1;
    const QStringView name = QStringView(path).sliced(nameStart);
    if (name.toUtf8().size() <= longestClaimedNameBytes) {
        return path;
    }
    const qsizetype dot = name.lastIndexOf(u'.');
    const bool keepsExtension = dot > 0 && name.size() - dot <= longestKeptExtension;
    const QStringView extension = keepsExtension ? name.sliced(dot) : QStringView();
    const QString tail = u'-' + sha256Hex(name).left(nameDigestUnits) + extension.toString();
    const QStringView stem = name.first(name.size() - extension.size());
    return path.first(nameStart) +
           truncateUtf8(stem, longestClaimedNameBytes - tail.toUtf8().size()) + tail;
}

} // namespace

QString pathThatDoesNotReplace(const QString& wanted, const QSet<QString>& claimed,
                               const PathTest& isTaken) {
    const QString normalised = withNameThatFits(QDir::cleanPath(wanted));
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
