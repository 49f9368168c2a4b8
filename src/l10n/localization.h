#pragma once

#include "l10n/app_localizations.h"

#include <QObject>

#include <memory>

class QTranslator;

namespace orvel {

/// The interface language in use. Views read their texts from it and set them again on changed().
/// While it lives, Qt's own texts (text-field menus, file dialogs) follow the same language, or
/// are English where Qt has none.
class Localization : public QObject {
    Q_OBJECT

public:
    /// Starts in English.
    explicit Localization(QObject* parent = nullptr);
    ~Localization() override;

    /// The reference stays valid, and follows every change of language.
    [[nodiscard]] const AppLocalizations& l10n() const { return _l10n; }
    [[nodiscard]] const AppLocalizations* operator->() const { return &_l10n; }
    /// The interface language tag, such as "en" or "zh_Hant".
    [[nodiscard]] QString language() const { return _l10n.localeName(); }
    [[nodiscard]] Qt::LayoutDirection layoutDirection() const { return _l10n.layoutDirection(); }

    /// A tag that names no interface language gives English.
    void setLanguage(const QString& tag);

signals:
    void changed();

private:
    void installQtTexts();

    AppLocalizations _l10n;
    std::unique_ptr<QTranslator> _qtTexts;
};

} // namespace orvel
