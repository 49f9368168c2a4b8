#pragma once

#include "utils/task.h"

#include <QHash>
#include <QObject>
#include <QSet>

#include <optional>

namespace orvel {

class ConnectivityProvider;
class ContentCacheProvider;
class ReferenceAudioSources;

/// Keeping a copy of a study step's remote audio for offline use, one download per step, each
/// under the step's source id as its task.
class StepAudioDownloads final : public QObject {
    Q_OBJECT

public:
    StepAudioDownloads(ContentCacheProvider& cache, ReferenceAudioSources& sources,
                       const ConnectivityProvider& connectivity, QObject* parent = nullptr);

    /// A web address without a copy, online, and no download of the step under way.
    [[nodiscard]] bool canDownload(const QString& key, const QString& audioUrl) const;
    [[nodiscard]] bool isDownloading(const QString& key) const;
    /// 0 to 1; none when no download of the step runs.
    [[nodiscard]] std::optional<double> progress(const QString& key) const;
    [[nodiscard]] QCoro::Task<> download(QString key, QString audioUrl);
    void cancel(const QString& key);

signals:
    /// A step's download started, moved on or ended.
    void downloadChanged(const QString& key);
    /// A download ended, whichever way.
    void downloadEnded();
    /// "N of M files failed"; not after a cancel.
    void downloadFailed(int failed, int total);

private:
    ContentCacheProvider& _cache;
    ReferenceAudioSources& _sources;
    const ConnectivityProvider& _connectivity;
    /// The address of each step whose audio is being downloaded.
    QHash<QString, QString> _running;
    QSet<QString> _cancelled;
};

} // namespace orvel
