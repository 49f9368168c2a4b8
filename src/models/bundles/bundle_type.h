#pragma once

#include <QColor>
#include <QString>

#include <optional>

namespace orvel {

/// What a sharing bundle is for, which fixes what it may carry and whether it is encrypted.
enum class BundleType {
    /// Asks for a review of the sender's takes.
    refine,
    /// Asks someone to write out what the takes say.
    backTranslation,
    /// Finished takes, which the receiver keeps as a resource project.
    resources,
    /// The sender's work for someone else's project.
    contribute,
    /// The whole project, for another translator or a backup.
    sync,
    /// Finished work for a publisher.
    delivery,
};

[[nodiscard]] QString codeOf(BundleType type);
/// Also reads the codes of older versions.
[[nodiscard]] std::optional<BundleType> bundleTypeFromCode(QStringView code);
[[nodiscard]] QColor colorOf(BundleType type);

[[nodiscard]] constexpr bool neverEncrypted(BundleType type) {
    return type == BundleType::resources || type == BundleType::delivery;
}

[[nodiscard]] constexpr bool alwaysEncrypted(BundleType type) {
    return type == BundleType::sync;
}

[[nodiscard]] constexpr bool supportsComments(BundleType type) {
    return type == BundleType::refine || type == BundleType::sync || type == BundleType::contribute;
}

/// How an exported bundle is protected. Messages show the number.
enum class SecurityLevel { open = 0, signedOnly = 1, trusted = 2 };

[[nodiscard]] constexpr bool isSigned(SecurityLevel level) {
    return level > SecurityLevel::open;
}

[[nodiscard]] constexpr bool isEncrypted(SecurityLevel level) {
    return level > SecurityLevel::signedOnly;
}

} // namespace orvel
