#pragma once

#include "models/content/catalog_entry.h"
#include "utils/task.h"

#include <QObject>
#include <QScopeGuard>

#include <chrono>
#include <exception>
#include <functional>
#include <memory>

namespace orvel {

struct ContentEngineContext;
class AudioDownloads;

enum class LocalImportOutcome {
    imported,
    /// The name does not end with the bundle extension.
    invalidFile,
    /// App-only content, and the content terms are not accepted.
    declined,
    failed,
};

struct LocalImportReport {
    LocalImportOutcome outcome = LocalImportOutcome::failed;
    /// What made it fail, when something did.
    std::exception_ptr error;
    /// Resources of a pack left out because they may be used only in the application.
    int strippedAppOnly = 0;
};

/// Content that travels without internet: bundle and resource-pack files picked from a card, a
/// drive or a message are installed one after another under a busy dialog, and installed entries
/// are written into one resource pack to hand on. An import and an export never run together.
class ContentTransfers : public QObject, public std::enable_shared_from_this<ContentTransfers> {
    Q_OBJECT

public:
    ContentTransfers(std::shared_ptr<const ContentEngineContext> context,
                     std::shared_ptr<AudioDownloads> audio);
    ~ContentTransfers() override;

    /// On this screen or another: an import and an export exclude each other everywhere.
    [[nodiscard]] bool isImporting() const;
    [[nodiscard]] bool isExporting() const;
    [[nodiscard]] bool isBusy() const { return isImporting() || isExporting(); }

    /// Asks for files, imports them and reports.
    [[nodiscard]] QCoro::Task<> pickAndImport();
    /// Imports the picked files and reports, as after the picker.
    [[nodiscard]] QCoro::Task<> importFiles(QStringList paths);
    [[nodiscard]] QCoro::Task<LocalImportReport> importLocalBundle(QString path);
    [[nodiscard]] QCoro::Task<LocalImportReport> importResourcePack(QString path);
    /// The pause after a file, so that the window draws between large ones.
    [[nodiscard]] static std::chrono::milliseconds yieldDelayFor(const QString& path);

    /// Writes the on-device entries into a resource pack and delivers it.
    [[nodiscard]] QCoro::Task<> exportEntries(QList<CatalogEntry> entries, QString label);
    /// Makes the download-links page of `entries`, written right to left when asked, then writes
    /// it under the name that `label` gives and delivers it.
    [[nodiscard]] QCoro::Task<> deliverDownloadLinks(QList<CatalogEntry> entries, bool rightToLeft,
                                                     QString label);
    /// The distinct language name and "-resources", else "resources".
    [[nodiscard]] static QString exportLabelFor(const QList<CatalogEntry>& entries);

signals:
    /// Whether an import or an export runs changed.
    void changed();

private:
    [[nodiscard]] QCoro::Task<> runImports(QStringList paths);
    [[nodiscard]] QCoro::Task<> runExport(QList<CatalogEntry> entries, QString label);
    /// Marks an import as running until the guard goes, when the gesture that began it ends too.
    [[nodiscard]] QScopeGuard<std::function<void()>> beginImport();
    void setImporting(bool importing);
    void setExporting(bool exporting);

    std::shared_ptr<const ContentEngineContext> _context;
    std::shared_ptr<AudioDownloads> _audio;
};

} // namespace orvel
