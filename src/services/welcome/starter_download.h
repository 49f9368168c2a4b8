#pragma once

#include "utils/task.h"

#include <QHash>
#include <QObject>
#include <QStringList>

#include <functional>
#include <optional>

namespace orvel {

class BibleService;
class ContentCacheProvider;
class FiaContentService;
class Localization;
class NetworkMonitor;

/// What the starter download works with; any of the content services may be missing, and then
/// nothing is offered.
struct StarterDownloadServices {
    ContentCacheProvider* cache = nullptr;
    BibleService* bible = nullptr;
    FiaContentService* guides = nullptr;
    NetworkMonitor* network = nullptr;
};

/// About 2 MB a file, never shown as 0 and never more than five digits.
[[nodiscard]] int estimateStarterSizeMb(qint64 fileCount);

/// The last step of a first run in the hidden mode: the remote audio of every passage that the
/// installed Bible and guides know, offered book by book and downloaded into the media cache in
/// one batch, with its progress, a cancel, and the outcome spoken.
class StarterDownload : public QObject {
    Q_OBJECT

public:
    /// The task id of the batch, under which the cache reports its progress.
    static constexpr QStringView taskId = u"onboarding:all";

    StarterDownload(StarterDownloadServices services, const Localization& localization,
                    std::function<void(const QString&)> speak);

    /// Checks the connection and collects the books; false when there is nothing to offer.
    [[nodiscard]] QCoro::Task<bool> prepare(QString uiLanguage);

    [[nodiscard]] bool isPreparing() const { return _isPreparing; }
    [[nodiscard]] bool isDownloading() const { return _isDownloading; }
    [[nodiscard]] bool isFinished() const { return _downloadFinished; }
    [[nodiscard]] bool isBusy() const { return _isPreparing || _isDownloading; }
    /// A cancel was asked for, and the files already on their way are still coming in.
    [[nodiscard]] bool isCancelling() const { return _isDownloading && _cancelled; }
    /// The offered books in canonical order.
    [[nodiscard]] QStringList books() const;
    [[nodiscard]] int fileCount(const QString& book) const {
        return int(_bookUrls.value(book).size());
    }
    [[nodiscard]] bool isSelected(const QString& book) const {
        return _selectedBooks.contains(book);
    }
    [[nodiscard]] const QStringList& selectedBooks() const { return _selectedBooks; }
    [[nodiscard]] bool allSelected() const;
    /// The selected books' addresses in the order they were selected; a shared one once a book.
    [[nodiscard]] QStringList selectedUrls() const;
    [[nodiscard]] int downloadedCount() const { return _downloadedCount; }
    [[nodiscard]] int failedCount() const { return _failedCount; }
    [[nodiscard]] std::optional<double> progress() const;

    void setSelected(const QString& book, bool selected);
    /// Deselects all once all are selected, else adds the missing ones after the others.
    void toggleAll();
    [[nodiscard]] QCoro::Task<> startDownload();
    void cancelDownload();
    /// Says again what was last said.
    void replayPrompt();

signals:
    void changed();

private:
    void collectPerBookUrls();
    void say(const QString& text);
    [[nodiscard]] QString entryPrompt() const;

    StarterDownloadServices _services;
    const Localization& _localization;
    std::function<void(const QString&)> _speak;
    bool _isPreparing = false;
    bool _contentReady = false;
    bool _isDownloading = false;
    bool _downloadFinished = false;
    bool _cancelled = false;
    int _downloadedCount = 0;
    int _failedCount = 0;
    /// Books in order of first appearance.
    QStringList _bookOrder;
    QHash<QString, QStringList> _bookUrls;
    QStringList _selectedBooks;
    QString _lastSpoken;
};

} // namespace orvel
