/*
 * Decides, from what the user has chosen so far, the security level, the takes and the circle of
 * an export. The functions keep no state: the choices come in as arguments, and a circle goes back
 * as a copy.
 */
#include "services/share/export_rules.h"

#include "models/identity/trust_recipients.h"

namespace orvel {

SecurityLevel defaultExportSecurity(bool hasIdentity) {
    return hasIdentity ? SecurityLevel::signedOnly : SecurityLevel::open;
}

SecurityLevel applyBundleTypeToSecurity(std::optional<BundleType> type, SecurityLevel security,
                                        bool hasIdentity) {
    if (!type) {
        return defaultExportSecurity(hasIdentity);
    }
    if (*type == BundleType::sync && security != SecurityLevel::trusted) {
        return SecurityLevel::trusted;
    }
    // Undoes the level that sync forces: once sync has raised it to trusted, a switch to delivery
    // gives signedOnly with an identity and open without, while a switch to contribute keeps
    // trusted.
    if ((*type == BundleType::delivery || *type == BundleType::resources) &&
        security == SecurityLevel::trusted) {
        return defaultExportSecurity(hasIdentity);
    }
    return security;
}

ExportTakeRule ExportTakeRule::of(ExportFormat format, std::optional<BundleType> type) {
    // Both flags stay false for another format or an unset type, so allows lets every take
    // through.
    if (format != ExportFormat::bundle || !type) {
        return {};
    }
    return {.affirmedOnly = *type == BundleType::delivery || *type == BundleType::resources,
            .ownWorkOnly = *type == BundleType::contribute};
}

bool ExportTakeRule::allows(const TranslationRecording& take,
                            const std::function<bool(const TranslationRecording&)>& isOwn) const {
    if (affirmedOnly) {
        return take.status == RecordingStatus::affirmed;
    }
    return !ownWorkOnly || isOwn(take);
}

std::optional<TrustCircle> firstCircleReachingAPeer(const QList<TrustCircle>& circles,
                                                    const DeviceIdentity& identity) {
    for (const TrustCircle& circle : circles) {
        if (circleHasUsablePeer(circle, identity)) {
            return circle;
        }
    }
    return std::nullopt;
}

std::optional<TrustCircle> circleAfterAdding(std::optional<TrustCircle> current,
                                             const QList<TrustCircle>& circles,
                                             const std::optional<TrustMember>& added,
                                             const DeviceIdentity& identity) {
    if (!added || (current && circleHasUsablePeer(*current, identity))) {
        return current;
    }
    for (const TrustCircle& circle : circles) {
        // Holding the new member is not enough: a circle without a usable peer is passed over, and
        // the search falls back to the first circle that has one.
        if (circle.hasMember(added->fingerprint) && circleHasUsablePeer(circle, identity)) {
            return circle;
        }
    }
    return firstCircleReachingAPeer(circles, identity);
}

} // namespace orvel
