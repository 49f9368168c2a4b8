#include "views/trust/names_in_text.h"

#include "l10n/display_text.h"
#include "utils/text.h"

namespace orvel {
namespace {

/// A name comes from the other person's code. One that closed the isolate around it could turn
/// the rest of the sentence around, as the question whether to replace someone's keys.
QString setApart(QString name) {
    name.removeIf(isDirectionalFormatting);
    return isolated(name);
}

} // namespace

QString memberNameInText(const TrustMember& member) {
    return nameInText(member.displayName, member.fingerprint);
}

QString nameInText(const QString& name, const QString& fingerprint) {
    return setApart(name.isEmpty() ? fingerprint : name);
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
