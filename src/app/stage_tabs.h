#pragma once

#include "l10n/app_localizations.h"
#include "views/kit/theme/icon.h"

#include <QList>

#include <optional>

namespace orvel {

class StageTab;
struct AppScope;

/// One stage of the shell.
struct StageTabSpec {
    /// One of `tabIndex`.
    int index = 0;
    Icon icon = Icon::None;
    Icon selectedIcon = Icon::None;
    QString (AppLocalizations::*label)() const = nullptr;
    bool inBackTranslationProjects = true;
    /// Whether the app bar has the key terms button.
    bool offersKeyTerms = true;
    StageTab* (*create)(const AppScope& app) = nullptr;
};

/// The stages, in the order of the navigation bar.
[[nodiscard]] QList<StageTabSpec> stageTabs();

/// The tab to show when `wanted` is asked for while `shown` is on the screen.
[[nodiscard]] std::optional<int> resolveTab(int wanted, std::optional<int> shown,
                                            const QList<int>& existing, const QList<int>& visible);

} // namespace orvel
