/*
 * Changes the interface language in a fixed order: the new texts are stored, Qt's own translator
 * is replaced, and only then is changed() emitted, so listeners already read the new state.
 */
#include "l10n/localization.h"

#include "l10n/interface_language.h"
#include "utils/literals.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace orvel {

Localization::Localization(QObject* parent) : QObject(parent) {}

Localization::~Localization() = default;

void Localization::setLanguage(const QString& tag) {
    const AppLocalizations next = l10nForUiLanguage(tag);
    // Tags that resolve to equal texts cause neither a reload nor a signal.
    if (next == _l10n) {
        return;
    }
    _l10n = next;
    installQtTexts();
    emit changed();
}

void Localization::installQtTexts() {
    // The old translator uninstalls itself as it is destroyed.
    _qtTexts = std::make_unique<QTranslator>();
    const QString file = u"qtbase_"_s + _l10n.language().qtLocale.toString();
    if (_qtTexts->load(file, QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        QCoreApplication::installTranslator(_qtTexts.get());
    }
}

} // namespace orvel
