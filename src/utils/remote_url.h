#pragma once

#include <QStringList>

#include <optional>

namespace orvel {

/// The trimmed text with its scheme in lower case, when that is "http://" or "https://".
[[nodiscard]] std::optional<QString> normalizedRemoteHttpUrl(QStringView text);
[[nodiscard]] bool isRemoteHttpUrl(QStringView text);
/// The normalised addresses among `texts`, in order and without duplicates.
[[nodiscard]] QStringList onlyRemoteHttpUrls(const QStringList& texts);

/// Whether the trimmed text is a path that stays inside a content bundle on every system.
[[nodiscard]] bool isInBundleRelativePath(QStringView text);

} // namespace orvel
