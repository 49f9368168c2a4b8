#include "models/references/bible_translation_info.h"

#include "l10n/display_text.h"
#include "utils/literals.h"
#include "utils/pattern.h"
#include "utils/text.h"

namespace orvel {
namespace {

/// The most of the rights text, the address or the licence that the notice keeps. A publisher's
/// notice runs to a few sentences; one of megabytes would hold the window while its sheet lays it
/// out, and the address and licence would no longer show below it.
constexpr qsizetype longestNoticePart = 2'000;

QString noticePart(const QString& text) {
    return cutWithEllipsis(text, longestNoticePart).trimmed();
}

} // namespace

QString BibleTranslationInfo::displayTitleForUiLanguage(const QString& uiLanguage) const {
    const QString shown =
        translationDisplayNameForUiLanguage(language, name, nameLocal, uiLanguage);
    if (!shown.isEmpty()) {
        return shown;
    }
    return abbreviation.trimmed().isEmpty() ? id : abbreviation.trimmed();
}

QString BibleTranslationInfo::copyrightNotice() const {
    QString rights = cutWithEllipsis(rightsNotice, longestNoticePart);
    if (const QString ownName = name.trimmed(); !ownName.isEmpty()) {
        rights.remove(ownName, Qt::CaseInsensitive);
    }
    QStringList lines;
    // Taking the name out may leave the comma or dash that followed it.
    static const Pattern strayEdges(u"^[\\s,;:·–—-]+|[\\s,;:·–—-]+$");
    if (const QString text = strayEdges.replaceAll(rights, QStringView()); !text.isEmpty()) {
        lines.append(text);
    }
    if (const QString address = noticePart(source); !address.isEmpty()) {
        lines.append(address);
    }
    QString notice = lines.join(u'\n');
    const QString licence =
        licenseUrl.trimmed().isEmpty() ? noticePart(license) : noticePart(licenseUrl);
    if (!licence.isEmpty()) {
        notice += notice.isEmpty() ? licence : u"\n\n"_s + licence;
    }
    return notice;
}

} // namespace orvel
