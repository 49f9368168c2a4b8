#include "views/trust/names_in_text.h"

#include "l10n/display_text.h"

namespace orvel {

QString memberNameInText(const TrustMember& member) {
    return nameInText(member.displayName, member.fingerprint);
}

QString nameInText(const QString& name, const QString& fingerprint) {
    return isolated(name.isEmpty() ? fingerprint : name);
}

QString circleNamesInText(const QStringList& names, const QString& separator) {
    QStringList shown;
    shown.reserve(names.size());
    for (const QString& name : names) {
        shown.append(isolated(name));
    }
    return shown.join(separator);
}

} // namespace orvel
