#pragma once

#include "l10n/localization.h"

#include <functional>
#include <optional>

class QWidget;

namespace orvel {

class PageStack;
class SheetHost;
class SnackBarHost;

/// What a view reaches of the window around it. A handful of references: pass it by value.
struct Ui {
    Localization& localization;
    SheetHost& sheets;
    SnackBarHost& snackBars;
    PageStack& pages;

    [[nodiscard]] const AppLocalizations& l10n() const { return localization.l10n(); }

    /// Runs `setTexts` now and after each change of language, for as long as `owner` lives.
    void onLanguage(QObject* owner, std::function<void(const AppLocalizations&)> setTexts) const;

    /// Offers "back" to `handler` while `owner` is showing in the topmost page or sheet, before
    /// that page or sheet would close. The handler returns whether it took it.
    void onBack(QWidget* owner, std::function<bool()> handler) const;
};

/// For the kit's own controls, which are created without a `Ui`: that of the window they are in.
[[nodiscard]] std::optional<Ui> uiAround(const QWidget& widget);

/// Runs `shown` once, as `widget` is first shown.
void onceShown(QWidget* widget, std::function<void()> shown);

/// `Ui::onLanguage` for those controls, from the moment they are first shown.
void onLanguageOnceShown(QWidget* control, std::function<void(const AppLocalizations&)> setTexts);

} // namespace orvel
