#include "app/cloud_backup_automation.h"

#include "platform/preferences/preference_store.h"
#include "providers/orvel_app_state.h"
#include "providers/projects/project_store.h"
#include "services/backup/backup_state_service.h"
#include "services/backup/upload_queue_service.h"
#include "services/security/identity_service.h"
#include "utils/async.h"
#include "views/context/app_lifecycle.h"

namespace orvel {

CloudBackupAutomation::CloudBackupAutomation(Dependencies dependencies)
    : _dependencies(std::move(dependencies)) {
    connect(&_dependencies.state, &OrvelAppState::changed, this,
            &CloudBackupAutomation::scheduleChangedProjects);
    connect(&_dependencies.lifecycle, &AppLifecycle::resumed, this, [this] {
        if (_service) {
            _service->drainNow();
        }
    });
}

CloudBackupAutomation::~CloudBackupAutomation() {
    stop();
}

void CloudBackupAutomation::start() {
    stop();
    if (_dependencies.config.isConfigured()) {
        launch(build(++_generation));
    }
}

void CloudBackupAutomation::stop() {
    ++_generation;
    if (_service) {
        _service->dispose();
        _retired.push_back(std::move(_service));
    }
    std::erase_if(_retired, [](const auto& service) { return !service->isRunning(); });
}

QCoro::Task<> CloudBackupAutomation::build(int generation) {
    IdentityService& identity = _dependencies.shared.identity;
    co_await guarded(this, identity.initialize());
    if (generation != _generation || !identity.identity()) {
        co_return;
    }
    ManagedCloudBackupShared& shared = _dependencies.shared;
    shared.states.ensureInitialized();
    shared.queue.ensureInitialized();
    OrvelAppState& state = _dependencies.state;
    _service = ManagedCloudBackupAutoBackupService::fromCloudConfig(
        _dependencies.config, *_dependencies.session,
        cloudBackupAccessorsOf(state, _dependencies.preferences), shared,
        {.states = shared.states,
         .queue = shared.queue,
         .connectivity = _dependencies.connectivity,
         .network = _dependencies.network,
         .clock = shared.clock},
        {.extraAuthorities = _dependencies.extraAuthorities});
    _fingerprints = state.cloudBackupContentFingerprintsByProjectId();
    _service->scheduleUnsentBackups(state.projects().projects());
    _service->drainNow();
}

void CloudBackupAutomation::scheduleChangedProjects() {
    if (!_service) {
        return;
    }
    // The fingerprints are revision counters, so a notification that changed only what is shown
    // (a tab, a passage, the language, a recording starting) schedules nothing by itself. One that
    // changed a project as well schedules it at once: a take that arrives as its recording ends
    // must not wait for some later change, which may never come before the application ends.
    const QHash<QString, QString> current =
        _dependencies.state.cloudBackupContentFingerprintsByProjectId();
    for (const Project& project : _dependencies.state.projects().projects()) {
        const auto now = current.constFind(project.id);
        if (now != current.cend() && _fingerprints.value(project.id) != *now) {
            _service->scheduleProjectBackup(project);
        }
    }
    _fingerprints = current;
}

} // namespace orvel
