#pragma once

#include "models/content/catalog_entry.h"
#include "services/system/work_before_quit.h"
#include "utils/task.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSet>

#include <exception>
#include <functional>
#include <memory>
#include <optional>

namespace orvel {

class AppFolders;
class Clock;
class ContentBundleService;
class DeliveryView;
class DesktopQuitBarrier;
class FileDelivery;
class FileDialogs;
struct GlossaryImportPlan;
class Localization;
class OrvelAppState;
class TermAudioFolders;

/// What the glossary's transfers are made of.
struct GlossaryTransferServices {
    OrvelAppState& state;
    const Localization& localization;
    const Clock& clock;
    const AppFolders& folders;
    FileDialogs& fileDialogs;
    FileDelivery& fileDelivery;
    const TermAudioFolders& termAudioFolders;
    /// Installs glossary files and finds installed glossaries.
    std::function<std::shared_ptr<ContentBundleService>()> makeBundles;
};

/// What the transfers ask of the page that offers them.
class GlossaryTransferView {
public:
    virtual ~GlossaryTransferView() = default;

    /// Whether the page still shows: a transfer whose page closed ends quietly.
    [[nodiscard]] virtual bool isShown() const = 0;
    /// Where the shared file is handed to the user.
    [[nodiscard]] virtual std::shared_ptr<DeliveryView> deliveryView() = 0;
    virtual void say(const QString& text) = 0;
    /// Says why an import failed; `error` may be empty.
    virtual void showImportFailure(const std::exception_ptr& error) = 0;
    /// The same in words, for a report that the caller shows.
    [[nodiscard]] virtual QString importFailureText(const std::exception_ptr& error) const = 0;
};

/// Sharing the active project's glossary as a file, and adding the terms of a glossary file or of
/// an installed glossary to it. One operation runs at a time; an operation whose view closed ends
/// quietly, and an import lands only in the project that was active when it began.
class GlossaryTransfer final : public QObject {
    Q_OBJECT

public:
    GlossaryTransfer(GlossaryTransferServices services, GlossaryTransferView& view,
                     QObject* parent);
    ~GlossaryTransfer() override;

    [[nodiscard]] bool isBusy() const { return _busy; }

    QCoro::Task<> exportGlossary();
    QCoro::Task<> importFile();
    /// The report to show, if any.
    QCoro::Task<std::optional<QString>> applyCatalogGlossary(CatalogEntry entry);

    /// For an exit request: while terms are being added, the end waits until they are on the
    /// disk, and this says true.
    [[nodiscard]] bool holdExit(DesktopQuitBarrier& barrier) { return _imports.holdExit(barrier); }

signals:
    void busyChanged();

private:
    /// Keeps the transfer busy while it lives, and outlives a transfer that ends first.
    class BusyTurn {
    public:
        explicit BusyTurn(GlossaryTransfer& transfer);
        ~BusyTurn();
        BusyTurn(const BusyTurn&) = delete;
        BusyTurn& operator=(const BusyTurn&) = delete;

    private:
        QPointer<GlossaryTransfer> _transfer;
    };

    /// Whether the project that was active when an operation began still is, and still exists.
    [[nodiscard]] bool isStillActive(const QString& projectId) const;
    /// Adds the terms of the installed glossary to the project, and gives the report to show.
    [[nodiscard]] QCoro::Task<std::optional<QString>> importMessage(QString folder,
                                                                    QString projectId);
    /// The report of an import that reached the disk, counting what refused imports added.
    [[nodiscard]] QString durableReport(const GlossaryImportPlan& plan, const QString& folder,
                                        const QString& projectId);
    [[nodiscard]] std::optional<QString> localSourceAudio(const QString& audioRef) const;
    [[nodiscard]] QCoro::Task<> exportSteps();
    [[nodiscard]] QCoro::Task<> importSteps(QString projectId);
    void setBusy(bool busy);

    GlossaryTransferServices _services;
    GlossaryTransferView& _view;
    std::shared_ptr<ContentBundleService> _bundles;
    WorkBeforeQuit _imports;
    /// The ids of the terms that imports added to the glossary but could not get onto the disk, by
    /// the folder they came from: a later import finds them already there, yet they only now
    /// arrive.
    QString _unwrittenProjectId;
    QHash<QString, QSet<QString>> _unwrittenAdded;
    bool _busy = false;
};

} // namespace orvel
