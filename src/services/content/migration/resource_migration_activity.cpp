/*
 * Keeps the progress and the cancel wish of one move and emits `changed` whenever they are set.
 * Progress that arrives before `begin` or after `end` is dropped, so a late report cannot alter a
 * finished move.
 */
#include "services/content/migration/resource_migration_activity.h"

namespace orvel {

void ResourceMigrationActivity::begin() {
    _running = true;
    _copiedBytes = _totalBytes = _verifiedBytes = _verifyTotalBytes = 0;
    _verifying = _cancelRequested = false;
    emit changed();
}

void ResourceMigrationActivity::updateCopy(qint64 copied, qint64 total) {
    if (_running) {
        _copiedBytes = copied;
        _totalBytes = total;
        _verifying = false;
        emit changed();
    }
}

void ResourceMigrationActivity::beginVerify(qint64 total) {
    updateVerify(0, total);
}

void ResourceMigrationActivity::updateVerify(qint64 verified, qint64 total) {
    if (_running) {
        _verifying = true;
        _verifiedBytes = verified;
        _verifyTotalBytes = total;
        emit changed();
    }
}

void ResourceMigrationActivity::end() {
    // The byte counts keep their last values; the next `begin` zeroes them.
    _running = _verifying = _cancelRequested = false;
    emit changed();
}

void ResourceMigrationActivity::requestCancel() {
    _cancelRequested = true;
    emit changed();
}

} // namespace orvel
