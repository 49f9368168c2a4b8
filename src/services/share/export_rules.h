#pragma once

#include "models/identity/device_identity.h"
#include "models/identity/trust_circle.h"
#include "services/share/export_config.h"

#include <functional>

// The sharing rules that the export options apply as the user chooses.

namespace orvel {

/// `signed` with an identity, else `open`.
[[nodiscard]] SecurityLevel defaultExportSecurity(bool hasIdentity);

/// A sync bundle is always encrypted, and a delivery or resources bundle never is.
[[nodiscard]] SecurityLevel applyBundleTypeToSecurity(std::optional<BundleType> type,
                                                      SecurityLevel security, bool hasIdentity);

/// Which of a scope's takes a bundle may carry.
struct ExportTakeRule {
    bool affirmedOnly = false;
    bool ownWorkOnly = false;

    [[nodiscard]] static ExportTakeRule of(ExportFormat format, std::optional<BundleType> type);
    [[nodiscard]] bool allows(const TranslationRecording& take,
                              const std::function<bool(const TranslationRecording&)>& isOwn) const;
};

/// The circle that a bundle goes to at first: the first that reaches a peer.
[[nodiscard]] std::optional<TrustCircle> firstCircleReachingAPeer(const QList<TrustCircle>& circles,
                                                                  const DeviceIdentity& identity);

/// The circle that a bundle goes to once `added` joined one: `current` while it reaches a peer or
/// nobody was added; else the first circle that holds the new member and reaches a peer, else the
/// first that reaches one.
[[nodiscard]] std::optional<TrustCircle> circleAfterAdding(std::optional<TrustCircle> current,
                                                           const QList<TrustCircle>& circles,
                                                           const std::optional<TrustMember>& added,
                                                           const DeviceIdentity& identity);

} // namespace orvel
