#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUrl>

#include <utility>

// Texts that may reach a log, a stored error or a message, made so that no token leaks.

namespace orvel {

/// Replaces the values of token-like JSON members and query pairs with "<redacted>".
[[nodiscard]] QString redactSecrets(const QString& text);
/// White space collapsed, trimmed, redacted, "<empty>" when nothing is left, and cut as
/// `shortBackendText` cuts.
[[nodiscard]] QString safeResponseBody(const QString& body);
/// At most the first 320 characters of a text that the backend wrote, and "..." where it went on:
/// what a message shows, or a state or a queue entry keeps, of the backend's words.
[[nodiscard]] QString shortBackendText(const QString& text);
/// Scheme, host, port and path, and the names of the query parameters without their values.
[[nodiscard]] QString safeAddress(const QUrl& url);
/// Whether an API key and which kind of authorization go with a request, never their values.
[[nodiscard]] QString authSummary(const QList<std::pair<QByteArray, QByteArray>>& headers);

} // namespace orvel
