#include "services/backup/backend/safe_text.h"

#include "utils/pattern.h"
#include "utils/text.h"

#include <QUrlQuery>

#include <algorithm>

namespace orvel {
namespace {

constexpr qsizetype shownTextLength = 320;

const QString secretNames = QStringLiteral("access_token|refresh_token|token|apikey|api_key|"
                                           "authorization");

} // namespace

QString redactSecrets(const QString& text) {
    // A value may run to the end of the text, where only the start of an answer was read.
    static const Pattern member(
        QStringLiteral("(\"(?:%1)\"\\s*:\\s*)\"(?:[^\"\\\\]|\\\\.)*(?:\"|\\\\?$)").arg(secretNames),
        {.ignoreCase = true});
    // Its value may stand in quotes, escaped where the pair is text within text.
    static const Pattern pair(
        QStringLiteral("(\\b(?:%1)=(?:\\\\?\")?)[^&\\s\"}\\\\]*").arg(secretNames),
        {.ignoreCase = true});
    // A request's headers echoed back ("Authorization: Bearer …", "apikey: …"), and a bearer
    // token in any other words. A log or an error prints headers as an object of its language
    // does, its names and values in either kind of quotes ({ apikey: "…" }, {'apikey': '…'}),
    // and an answer may hold them as text within text, their quotes escaped.
    static const Pattern header(
        QStringLiteral("(\\b(?:%1)\\\\?['\"]?\\s*:\\s*\\\\?['\"]?(?:(?:bearer|basic)\\s+)?)"
                       "[^&\\s\"',}\\\\]+")
            .arg(secretNames),
        {.ignoreCase = true});
    // What follows "bearer" in a pair such as "token_type=bearer expires_in=3600" is another pair,
    // no token.
    static const Pattern bearer(
        QStringLiteral("(\\bbearer\\s+)(?![a-z_]+=[^=\\s])[^&\\s\"',}\\\\]+"),
        {.ignoreCase = true});
    const auto keepName = [](const Pattern::Match& match) {
        return match.captured(1) + QStringLiteral("\"<redacted>\"");
    };
    const auto keepPairName = [](const Pattern::Match& match) {
        return match.captured(1) + QStringLiteral("<redacted>");
    };
    QString safe = bearer.replaceAll(member.replaceAll(text, keepName), keepPairName);
    return header.replaceAll(pair.replaceAll(safe, keepPairName), keepPairName);
}

QString safeResponseBody(const QString& body) {
    static const Pattern space(QStringLiteral("\\s+"));
    QString safe = redactSecrets(space.replaceAll(body, u" ").trimmed());
    if (safe.isEmpty()) {
        return QStringLiteral("<empty>");
    }
    return shortBackendText(safe);
}

QString shortBackendText(const QString& text) {
    return text.size() > shownTextLength
               ? truncateText(text, shownTextLength) + QStringLiteral("...")
               : text;
}

QString safeAddress(const QUrl& url) {
    QString text = url.scheme() + QStringLiteral("://") + url.host();
    if (url.port() != -1) {
        text += u':' + QString::number(url.port());
    }
    text += url.path();
    if (url.hasQuery()) {
        QStringList names;
        for (const auto& [name, value] : QUrlQuery(url).queryItems()) {
            names.append(name);
        }
        std::sort(names.begin(), names.end());
        text += u'?' + names.join(u'&');
    }
    return text;
}

QString authSummary(const QList<std::pair<QByteArray, QByteArray>>& headers) {
    bool apiKey = false;
    QString scheme = QStringLiteral("no");
    for (const auto& [name, value] : headers) {
        if (name.compare("apikey", Qt::CaseInsensitive) == 0) {
            apiKey = true;
        } else if (name.compare("authorization", Qt::CaseInsensitive) == 0) {
            scheme = QString::fromLatin1(value.trimmed().split(' ').value(0));
        }
    }
    return QStringLiteral("apikey=%1 authorization=%2").arg(apiKey ? "yes" : "no", scheme);
}

} // namespace orvel
