#pragma once

#include "models/takes/translation_recording.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace orvel {
class Clock;
class SecureStore;
struct DeviceIdentity;
} // namespace orvel

namespace orvel::test {

/// Where the manifest of what the sealed bundle `bundle` holds lies, which only its recipient
/// could read inside it.
[[nodiscard]] QString contentsOfSealed(const QString& bundle);

/// The bundles that a second member of the translator's team has sent, in `outside`.
[[nodiscard]] QStringList foreignBundlesIn(const QString& outside);

/// Makes the work of a second member of the team as that member's own install exports it: a
/// project of its own with takes in passages it added, text and voice comments on them, and a
/// later bundle of the same project with a take recorded again, one take more and a further
/// comment, and that later work once more sealed for `receiver`. All are signed by the member, whom
/// it adds to a circle of the profile's `secrets` beside `receiver`, as the key exchange does. For
/// a new profile, before the window opens.
void makeForeignBundles(SecureStore& secrets, const Clock& clock, const DeviceIdentity& receiver,
                        const QString& outside);

/// A way in which a bundle of the team member's may lie, and whether the Share tab may take it.
struct BundleLie {
    QString kind;
    bool isTaken = false;
};

[[nodiscard]] QList<BundleLie> bundleLies();

/// The project of the lying bundle of `kind`, where the lie is not about the receiver's.
[[nodiscard]] QString lyingProjectOf(const QString& kind);

/// The team member's first bundle in `outside`, made to lie in the way `kind` names and signed
/// again, so that the signature is right and only the contents lie. Its takes and project are its
/// own, but where the lie is about the receiver's: then it claims the receiver's project, and
/// `receiversTake` as one by `receiver`.
[[nodiscard]] QString writeLyingBundle(const QString& outside, const QString& kind,
                                       const QString& receiver,
                                       const std::optional<TranslationRecording>& receiversTake);

} // namespace orvel::test
