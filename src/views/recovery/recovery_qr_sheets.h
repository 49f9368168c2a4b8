#pragma once

#include "models/identity/recovery_payload.h"
#include "utils/task.h"
#include "views/kit/ui.h"

#include <QPointer>

namespace orvel {

class FileDelivery;
class IdentityService;
class Sheet;

struct RecoveryQrDeps {
    Ui ui;
    FileDelivery& delivery;
};

/// Shows the identity's recovery code as a QR code, to copy or share. Ends when the sheet closes.
[[nodiscard]] QCoro::Task<> showRecoveryQrSheet(RecoveryQrDeps deps, QString fingerprint,
                                                RecoveryPayload payload);

/// Takes a pasted or typed recovery code: the sheet finishes with its `RecoveryPayload`.
Sheet& openRecoveryQrImportSheet(const Ui& ui);
/// Ends with the payload of that sheet, or none when the sheet was closed.
[[nodiscard]] QCoro::Task<std::optional<RecoveryPayload>> showRecoveryQrImportSheet(Ui ui);

/// The backup sheet's "Show recovery QR": the code of the loaded identity, or a message when there
/// is none or its seeds cannot be read. `sheet` is the backup sheet, which may close meanwhile.
[[nodiscard]] QCoro::Task<> showRecoveryQr(RecoveryQrDeps deps, IdentityService& identity,
                                           QPointer<QWidget> sheet);

} // namespace orvel
