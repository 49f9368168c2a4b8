#include "views/trust/names_in_text.h"

#include "l10n/display_text.h"

namespace orvel {
namespace {

/// A name that closed the isolate around it could turn the rest of the sentence around, as the
/// question whether to replace someone's keys.
QString setApart(const QString& name) {
    return isolated(shownName(name));
}

} // namespace

QString shownName(const QString& name) {
    return plainName(name);
}

QString memberNameInText(const TrustMember& member) {
    return nameInText(member.displayName, member.fingerprint);
}

QString nameInText(const QString& name, const QString& fingerprint) {
    const QString shown = shownName(name);
    return isolated(shown.isEmpty() ? shownName(fingerprint) : shown);
}

QString circleNamesInText(const QStringList& names, const QString& separator) {
    QStringList shown;
    shown.reserve(names.size());
    for (const QString& name : names) {
        shown.append(setApart(name));
    }
    return shown.join(separator);
}

} // namespace orvel
