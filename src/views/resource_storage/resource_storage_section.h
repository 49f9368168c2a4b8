#pragma once

#include "services/content/migration/resource_storage_location.h"
#include "services/content/migration/resource_storage_move.h"
#include "views/kit/ui.h"

#include <QPointer>
#include <QScopeGuard>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

namespace orvel {

class AppLocalizations;
class FlexLayout;
class Label;
class ProgressBar;

/// What the storage section is given: the places, the running move of the content, and the
/// pieces of a move that only the application can make.
struct ResourceStorageContext {
    ResourceMigrationActivity& activity;
    std::function<std::unique_ptr<ResourceStorageLocationService>()> makeLocation;
    /// Resolves a move that a crash cut short.
    std::function<QCoro::Task<>()> recoverInterruptedMove;
    ResourceStorageMove::MakeMigration makeMigration;
};

/// The notice after a move; none when it says nothing, as after a stop.
[[nodiscard]] std::optional<QString> migrationNoticeFor(const AppLocalizations& l10n,
                                                        const ResourceMigrationOutcome& outcome);

/// Where downloaded resources live, how much room each place has, and the moves between them.
/// Recordings never move: they stay in the application's own folder.
class ResourceStorageSection : public QWidget {
    Q_OBJECT

public:
    ResourceStorageSection(Ui ui, ResourceStorageContext context);
    ~ResourceStorageSection() override;

    [[nodiscard]] bool isMigrating() const { return _migrating; }
    /// Whether the places or their sizes are being read.
    [[nodiscard]] bool isLoading() const { return *_readsInFlight > 0; }

signals:
    /// A move started or ended, here or elsewhere.
    void migratingChanged(bool migrating);

private:
    [[nodiscard]] QCoro::Task<> loadSnapshot();
    [[nodiscard]] QCoro::Task<> attachConsumedBytes(ResourceStorageSnapshot snapshot,
                                                    int generation);
    [[nodiscard]] QCoro::Task<> selectCandidate(ResourceStorageCandidate candidate);
    [[nodiscard]] QCoro::Task<> moveTo(ResourceStorageCandidate target);
    [[nodiscard]] QCoro::Task<> pickDesktopLocation();
    void revealContentFolder();
    void showStorageUnavailableMessage();
    void onMigrationActivity();
    void setMigrating(bool migrating);
    /// Busy until the guard goes, and drawn so at once and again after.
    [[nodiscard]] QScopeGuard<std::function<void()>> markBusy();
    [[nodiscard]] bool controlsBusy() const;
    [[nodiscard]] QString formatBytes(std::optional<qint64> bytes) const;
    void rebuild();
    void returnKeyboard(int triesLeft);
    // The parts of the section, top to bottom.
    void addContent();
    void addHeading();
    void addPlaces(const ResourceStorageSnapshot& snapshot,
                   const ResourceStorageCandidate& selected);
    void addCandidateTile(const ResourceStorageCandidate& candidate);
    void addProgress();
    /// Brings the figures of the running move up to date in place.
    void showProgress();
    void addNotice();
    void addMoveActions(const ResourceStorageSnapshot& snapshot,
                        const ResourceStorageCandidate& selected);
    void addDesktopActions();

    Ui _ui;
    ResourceStorageContext _context;
    FlexLayout* _column = nullptr;
    /// Shared with the work under way, which may outlive the section.
    std::shared_ptr<ResourceStorageLocationService> _service;
    std::optional<ResourceStorageSnapshot> _snapshot;
    /// Shared with the move under way, which may outlive the section.
    std::shared_ptr<ResourceStorageMove> _move;
    bool _loading = true;
    bool _busy = false;
    bool _migrating = false;
    /// The parts of the progress that change while a move runs.
    struct {
        QPointer<Label> phase;
        QPointer<ProgressBar> bar;
        QPointer<Label> text;
        QPointer<QWidget> stop;
    } _progress;
    qint64 _copiedBytes = 0;
    qint64 _totalBytes = 0;
    /// The control that had the keyboard before a rebuild took it away, by its name.
    std::optional<QString> _keyboardReturnsTo;
    std::optional<QString> _notice;
    bool _noticeSucceeded = false;
    /// Whether readers have yet to hear the notice: once, as it first shows.
    bool _noticeUnheard = false;
    int _loadGeneration = 0;
    /// Shared with the reads, which may end after the section.
    std::shared_ptr<int> _readsInFlight = std::make_shared<int>(0);
};

} // namespace orvel
