/*
 * Turns a section's languages and their folds into one flat list of rows, and makes the headers
 * that change those folds. The two meet in `_collapsed`: `rows` reads it, while a header's tap
 * writes it and then runs `onToggled`, where the owner can ask for `rows` again. `endInTail`
 * shortens a finished list.
 */
#include "views/understand/language_folds.h"

#include "l10n/display_text.h"
#include "utils/literals.h"
#include "views/kit/controls/section_header.h"

namespace orvel {

// With languages en and de, of which de is folded, the result is header:en, the rows that
// `addItems` gives for en, header:de and credit. With both folded it is the two headers alone.
QList<LanguageRow> LanguageFolds::rows(
    const QStringList& languages,
    const std::function<void(const QString& language, QList<LanguageRow>& rows)>& addItems) const {
    QList<LanguageRow> rows;
    bool anyExpanded = false;
    for (const QString& language : languages) {
        const bool collapsed = isCollapsed(language);
        anyExpanded = anyExpanded || !collapsed;
        rows.append({.kind = LanguageRow::Kind::header,
                     .key = QStringLiteral("header:") + language,
                     .language = language,
                     .collapsed = collapsed});
        if (!collapsed) {
            addItems(language, rows);
        }
    }
    if (anyExpanded) {
        rows.append({.kind = LanguageRow::Kind::credit, .key = QStringLiteral("credit")});
    }
    return rows;
}

SectionHeader* LanguageFolds::makeHeader(const QString& language, bool collapsed, Icon icon,
                                         QColor accent, std::function<void()> onToggled,
                                         Padding padding) {
    return new SectionHeader({.icon = icon,
                              .collapsed = collapsed,
                              .accent = accent,
                              .padding = padding,
                              .onToggle = [this, language, onToggled = std::move(onToggled)] {
                                  // The stored fold is flipped, not `collapsed`, which may be out
                                  // of date by the time of the tap. The right side is evaluated
                                  // first, so a language without an entry still reads as its
                                  // default.
                                  _collapsed[language] = !isCollapsed(language);
                                  onToggled();
                              }});
}

void LanguageFolds::updateHeader(SectionHeader& header, const QString& title,
                                 const QString& language, bool severalLanguages, bool collapsed) {
    header.setTitle(severalLanguages
                        ? title + QStringLiteral(" · ") + contentLanguageEndonym(language)
                        : title);
    header.setCollapsed(collapsed);
}

void endInTail(QList<LanguageRow>& rows, qsizetype listed,
               const std::function<int(const LanguageRow&)>& heightOf) {
    if (rows.size() <= listed) {
        return;
    }
    int height = 0;
    // Measured before `resize` drops them: of 100 rows with 40 listed, 60 are summed and 41
    // remain.
    for (const LanguageRow& item : rows.mid(listed)) {
        height += heightOf(item);
    }
    rows.resize(listed);
    rows.append({.kind = LanguageRow::Kind::tail, .key = u"tail"_s, .height = height});
}

} // namespace orvel
