/*
 * Orders content language codes with a preferred part first and the remainder after it. Both
 * functions only arrange the codes that are present, so a requested or recent code that is not
 * available is left out.
 */
#include "models/content/content_languages.h"

#include "utils/literals.h"

#include <algorithm>

namespace orvel {

QStringList orderContentLanguages(const QSet<QString>& codes, const QString& requested) {
    const auto english = u"eng"_s;
    QStringList ordered;
    ordered.reserve(codes.size());
    if (codes.contains(requested)) {
        ordered.append(requested);
    }
    // A requested "eng" already stands first; without the first test it would be listed twice.
    if (requested != english && codes.contains(english)) {
        ordered.append(english);
    }
    QStringList rest;
    rest.reserve(codes.size());
    for (const QString& code : codes) {
        if (code != requested && code != english) {
            rest.append(code);
        }
    }
    // A QSet has no fixed iteration order, so only sorting makes the result repeatable.
    std::ranges::sort(rest);
    ordered.append(rest);
    return ordered;
}

QStringList orderContentLanguageCodes(const QStringList& available, const QStringList& recent) {
    QStringList ordered;
    ordered.reserve(available.size());
    QSet<QString> taken;
    for (const QString& code : recent) {
        if (available.contains(code) && !taken.contains(code)) {
            taken.insert(code);
            ordered.append(code);
        }
    }
    for (const QString& code : available) {
        if (!taken.contains(code)) {
            ordered.append(code);
        }
    }
    return ordered;
}

} // namespace orvel
