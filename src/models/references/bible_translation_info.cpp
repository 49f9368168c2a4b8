#include "models/references/bible_translation_info.h"

#include "l10n/display_text.h"
#include "utils/literals.h"
#include "utils/pattern.h"

namespace orvel {

QString BibleTranslationInfo::displayTitleForUiLanguage(const QString& uiLanguage) const {
    const QString shown =
        translationDisplayNameForUiLanguage(language, name, nameLocal, uiLanguage);
    if (!shown.isEmpty()) {
        return shown;
    }
    return abbreviation.trimmed().isEmpty() ? id : abbreviation.trimmed();
}

QString BibleTranslationInfo::copyrightNotice() const {
    QString rights = rightsNotice;
    if (const QString ownName = name.trimmed(); !ownName.isEmpty()) {
        rights.remove(ownName, Qt::CaseInsensitive);
    }
    QStringList lines;
    // Taking the name out may leave the comma or dash that followed it.
    static const Pattern strayEdges(u"^[\\s,;:·–—-]+|[\\s,;:·–—-]+$");
    if (const QString text = strayEdges.replaceAll(rights, QStringView()); !text.isEmpty()) {
        lines.append(text);
    }
    if (const QString address = source.trimmed(); !address.isEmpty()) {
        lines.append(address);
    }
    QString notice = lines.join(u'\n');
    const QString licence =
        licenseUrl.trimmed().isEmpty() ? license.trimmed() : licenseUrl.trimmed();
    if (!licence.isEmpty()) {
        notice += notice.isEmpty() ? licence : u"\n\n"_s + licence;
    }
    return notice;
}

} // namespace orvel
