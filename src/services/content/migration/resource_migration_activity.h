/*
 * Holds the state of a move as plain values behind getters, with one signal for all of them. The
 * signal carries no values, so a listener reads the getters again each time it fires.
 */
#pragma once

#include <QObject>

namespace orvel {

/// The running move, which the storage settings and the app information sheet follow. One per
/// install.
class ResourceMigrationActivity : public QObject {
    Q_OBJECT

public:
    [[nodiscard]] bool running() const { return _running; }
    [[nodiscard]] qint64 copiedBytes() const { return _copiedBytes; }
    [[nodiscard]] qint64 totalBytes() const { return _totalBytes; }
    // Tells which pair of counts is moving: the copy's while false, the check's while true.
    // `updateCopy` clears it and `updateVerify` sets it.
    [[nodiscard]] bool verifying() const { return _verifying; }
    [[nodiscard]] qint64 verifiedBytes() const { return _verifiedBytes; }
    [[nodiscard]] qint64 verifyTotalBytes() const { return _verifyTotalBytes; }
    [[nodiscard]] bool cancelRequested() const { return _cancelRequested; }

    void begin();
    void updateCopy(qint64 copied, qint64 total);
    void beginVerify(qint64 total);
    void updateVerify(qint64 verified, qint64 total);
    void end();
    void requestCancel();

signals:
    void changed();

private:
    bool _running = false;
    qint64 _copiedBytes = 0;
    qint64 _totalBytes = 0;
    bool _verifying = false;
    qint64 _verifiedBytes = 0;
    qint64 _verifyTotalBytes = 0;
    bool _cancelRequested = false;
};

} // namespace orvel
