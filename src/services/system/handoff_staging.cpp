#include "services/system/handoff_staging.h"

#include "platform/folders/app_folders.h"
#include "utils/async.h"
#include "utils/clock.h"
#include "utils/files.h"
#include "utils/folder_tree.h"
#include "utils/literals.h"
#include "utils/text.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>

#include <functional>
#include <optional>

namespace orvel {
namespace {

Q_LOGGING_CATEGORY(lcStaging, "orvel.staging")

constexpr auto handoffRetention = 4h;
constexpr int maxAllocationAttempts = 1000;

/// The time of staging that the entry's name gives, in microseconds since the epoch.
std::optional<qint64> timeInName(const QFileInfo& entry) {
    const QString name = entry.fileName();
    if (entry.isDir() && !entry.isSymLink()) {
        return parseInt64(name);
    }
    // A copy may have kept the modification time of its original.
    return name.startsWith(incomingCopyPrefix) ? parseInt64(name.section(u'_', 1, 1))
                                               : std::nullopt;
}

bool isStale(const QFileInfo& entry, Timestamp cutoff) {
    if (const auto microseconds = timeInName(entry)) {
        return Timestamp::fromMicroseconds(*microseconds) < cutoff;
    }
    const QDateTime modified = entry.lastModified();
    return modified.isValid() && Timestamp::fromDateTime(modified) < cutoff;
}

void sweep(const QString& parent, Timestamp cutoff, QLatin1StringView namePrefix = {}) {
    for (const auto& child : listFolder(parent)) {
        if (child.fileName().startsWith(namePrefix) && isStale(child, cutoff)) {
            deleteTreeQuietly(child.absoluteFilePath());
        }
    }
}

/// Whether the staging folder `entry` was made before `runStart` and holds no file that ends in
/// `finishedSuffix`: its export was cut short by a crash or a kill before it wrote its file, which
/// was then never handed over. Blocks.
bool isCutShort(const QFileInfo& entry, Timestamp runStart, QLatin1StringView finishedSuffix) {
    const auto made = timeInName(entry);
    if (!made || Timestamp::fromMicroseconds(*made) >= runStart) {
        return false;
    }
    try {
        return std::ranges::none_of(listFolder(entry.absoluteFilePath()),
                                    [finishedSuffix](const QFileInfo& file) {
                                        return file.fileName().endsWith(finishedSuffix);
                                    });
    } catch (const FileError&) {
        // What it holds is unknown: it goes with the sweep of the stale ones.
        return false;
    }
}

/// What `claim` makes of the first stamp from `now` on that it can claim: the time in
/// microseconds since the epoch, moved on by the fewest microseconds that make it free.
std::optional<QString> firstFreeStamp(Timestamp now,
                                      const std::function<std::optional<QString>(QString)>& claim) {
    for (int offset = 0; offset < maxAllocationAttempts; ++offset) {
        if (auto claimed = claim(QString::number(now.microsecondsSinceEpoch() + offset))) {
            return claimed;
        }
    }
    return std::nullopt;
}

} // namespace

Timestamp handoffRetentionCutoff(const Clock& clock) {
    return clock.now() - handoffRetention;
}

bool handoffInstantIsStale(Timestamp instant, const Clock& clock) {
    return instant < handoffRetentionCutoff(clock);
}

QCoro::Task<> sweepStaleHandoffStaging(const QString& parent, const Clock& clock) {
    return offThreadInBackground(
        [parent, cutoff = handoffRetentionCutoff(clock)] { sweep(parent, cutoff); });
}

QCoro::Task<> sweepStaleHandoffStagingAtStartup(const AppFolders& folders, const Clock& clock,
                                                Timestamp runStart) {
    return offThreadInBackground([folders, cutoff = handoffRetentionCutoff(clock), runStart] {
        try {
            const QDir temporary(folders.orvelTempDirectory());
            sweep(temporary.filePath(shareStagingName), cutoff);
            sweep(temporary.filePath(resourcePackStagingName), cutoff);
            // A pack that a kill cut short may run to gigabytes, which need not wait for hours.
            for (const QFileInfo& child : listFolder(temporary.filePath(resourcePackStagingName))) {
                if (isCutShort(child, runStart, resourcePackSuffix)) {
                    deleteTreeQuietly(child.absoluteFilePath());
                }
            }
            sweep(temporary.path(), cutoff, incomingCopyPrefix);
        } catch (const std::exception& error) {
            qCDebug(lcStaging) << "The sweep ended early:" << error.what();
        }
    });
}

QCoro::Task<QString> allocateRetainedStagingDirectory(const QString& parent, const Clock& clock) {
    return offThreadInBackground([parent, now = clock.now()] {
        sweep(parent, now - handoffRetention);
        ensureFolder(parent);
        const QDir folder(parent);
        if (const auto made = firstFreeStamp(now, [&](const QString& stamp) {
                return folder.mkdir(stamp) ? std::optional(folder.filePath(stamp)) : std::nullopt;
            })) {
            return *made;
        }
        throw FolderException("Could not allocate a staging directory");
    });
}

QString nameIncomingCopy(const QString& copy, const QString& name, Timestamp now) {
    const QDir folder = QFileInfo(copy).dir();
    const auto named = firstFreeStamp(now, [&](const QString& stamp) -> std::optional<QString> {
        const QString target = folder.filePath(incomingCopyPrefix + stamp + u'_' + name);
        return moveDurablyUnlessTaken(copy, target) ? std::optional(target) : std::nullopt;
    });
    if (!named) {
        throw FileError(copy, u"Every name near its time is taken"_s);
    }
    return *named;
}

} // namespace orvel
