#pragma once

#include "models/identity/trust_circle.h"

#include <QStringList>

namespace orvel {

/// A name from another person's code as it shows on a line of its own, as `plainName` gives it:
/// on one line, cut to the length shown, and without the marks that embed or override a direction,
/// which could draw one name as another.
[[nodiscard]] QString shownName(const QString& name);
/// A person's name as a sentence names them. It is set apart from the sentence, whose direction a
/// name in another script would otherwise take over, and a code that carried no name is named by
/// its fingerprint.
[[nodiscard]] QString memberNameInText(const TrustMember& member);
/// A name set apart from the sentence around it, the fingerprint where it is empty.
[[nodiscard]] QString nameInText(const QString& name, const QString& fingerprint = {});
/// Circle names joined by `separator`, each set apart from the sentence.
[[nodiscard]] QString circleNamesInText(const QStringList& names, const QString& separator);

} // namespace orvel
