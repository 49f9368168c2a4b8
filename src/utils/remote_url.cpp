#include "utils/remote_url.h"

#include "utils/literals.h"
#include "utils/text.h"

#include <algorithm>

namespace orvel {

std::optional<QString> normalizedRemoteHttpUrl(QStringView text) {
    const QString trimmed = trim(text);
    for (const auto& scheme : {u"https://"_s, u"http://"_s}) {
        if (trimmed.left(scheme.size()).toLower() == scheme) {
            return scheme + trimmed.mid(scheme.size());
        }
    }
    return std::nullopt;
}

bool isRemoteHttpUrl(QStringView text) {
    return normalizedRemoteHttpUrl(text).has_value();
}

QStringList onlyRemoteHttpUrls(const QStringList& texts) {
    QStringList urls;
    for (const auto& text : texts) {
        if (const auto url = normalizedRemoteHttpUrl(text)) {
            urls.append(*url);
        }
    }
    urls.removeDuplicates();
    return urls;
}

bool isInBundleRelativePath(QStringView text) {
    const QString path = trim(text);
    // A colon marks a scheme, a drive ("D:x") or an alternate data stream ("a:stream"); a control
    // character, NUL above all, names no file that a bundle could hold.
    if (path.isEmpty() || path.startsWith(u'/') || path.contains(u':') || path.contains(u'\\') ||
        std::ranges::any_of(path,
                            [](QChar unit) { return unit.category() == QChar::Other_Control; })) {
        return false;
    }
    const QStringList parts = path.split(u'/');
    return !parts.contains(u"."_s) && !parts.contains(u".."_s);
}

} // namespace orvel
