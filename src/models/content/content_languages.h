#pragma once

#include <QSet>
#include <QStringList>

#include <utility>

// The orders in which content languages are offered and searched.

namespace orvel {

/// The requested code first when it is in `codes`, then "eng" when it is there and was not
/// requested, then the rest in ascending text order.
[[nodiscard]] QStringList orderContentLanguages(const QSet<QString>& codes,
                                                const QString& requested);

/// The recent codes that are available, each once and in recent order, then the other available
/// codes in their own order.
[[nodiscard]] QStringList orderContentLanguageCodes(const QStringList& available,
                                                    const QStringList& recent);

/// Brings a reader to a content language: a reader that has finished its first load is
/// initialised, which loads the language unless it is already the loaded one; otherwise it is
/// refreshed, which joins the load in progress or starts the first one. Gives what the chosen
/// action gives.
template <typename Initialize, typename Refresh>
auto syncSharedContentLanguage(bool firstLoadFinished, Initialize&& initialize, Refresh&& refresh) {
    return firstLoadFinished ? std::forward<Initialize>(initialize)()
                             : std::forward<Refresh>(refresh)();
}

} // namespace orvel
