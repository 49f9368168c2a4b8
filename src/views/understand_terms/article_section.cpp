/*
 * Lays out the installed articles of one kind as rows grouped by content language. A change of
 * articles, interface language or fold ends in rebuild(), which gets the row list from the folds
 * and has the keyed column match its widgets to it, through makeRow() and fillRow(). Taps go out
 * through the actions object, which is held by reference and must outlive the section. The free
 * functions choose accent, title, credit and licence sheet by kind, so that the section itself is
 * the same for both.
 */
#include "views/understand_terms/article_section.h"

#include "l10n/app_localizations.h"
#include "l10n/display_text.h"
#include "utils/literals.h"
#include "views/kit/controls/chip.h"
#include "views/kit/controls/section_header.h"
#include "views/kit/layout/fades.h"
#include "views/kit/layout/flex_layout.h"
#include "views/kit/lists/keyed_column.h"
#include "views/understand/credit_line.h"
#include "views/understand/language_chip_row.h"
#include "views/understand/notes_section.h"

#include <algorithm>

namespace orvel {
namespace {

const QString translationWordsInitials = u"Qv"_s;
constexpr int chipFontSize = 12;
constexpr double chipTint = 0.08;

using ArticleChips = LanguageChipRow<QList<DictionaryEntry>>;

QString setting(const char* value) {
    return QString::fromUtf8(value).trimmed();
}

QString prefixed(const QString& prefix, const QString& title) {
    // An empty prefix leaves the title alone, without a leading space.
    return prefix.isEmpty() ? title : prefix + u' ' + title;
}

// Gives each language once, the others sorted by code and `first` in front, but only if an article
// has it. Articles in sw, en, fr, en with `first` as en give en, fr, sw.
QStringList languagesInUiOrder(const QList<DictionaryEntry>& articles, const QString& first) {
    QStringList others;
    bool hasFirst = false;
    for (const DictionaryEntry& article : articles) {
        if (article.language == first) {
            hasFirst = true;
        } else if (!others.contains(article.language)) {
            others.append(article.language);
        }
    }
    std::ranges::sort(others);
    if (hasFirst) {
        others.prepend(first);
    }
    return others;
}

} // namespace

QColor articleAccent(ArticleKind kind) {
    return kind == ArticleKind::dictionary ? colors::teal : colors::brown;
}

QString articleSectionTitle(const AppLocalizations& l10n, ArticleKind kind) {
    return kind == ArticleKind::dictionary
               ? prefixed(setting(ORVEL_DICTIONARY_SHORT_NAME), l10n.dictionaryType())
               : prefixed(translationWordsInitials, l10n.translationWordsType());
}

QString articleCredit(const AppLocalizations& l10n, ArticleKind kind) {
    return kind == ArticleKind::dictionary ? l10n.dictionaryAttribution()
                                           : l10n.translationWordsAttribution();
}

void showArticleLicense(const Ui& ui, ArticleKind kind, const QString& notice) {
    showLicenseSheet(ui, {.title = kind == ArticleKind::dictionary
                                       ? ui.l10n().dictionaryLicenseTitle()
                                       : ui.l10n().translationWordsLicenseTitle(),
                          .icon = Icon::Bookmarks,
                          .accent = articleAccent(kind),
                          .notice = notice});
}

ArticleSection::ArticleSection(const Ui& ui, ArticleKind kind, ArticleSectionActions& actions,
                               QWidget* parent)
    : QWidget(parent), _ui(ui), _kind(kind), _actions(actions), _rows(new KeyedColumn) {
    setLayout(column({_rows}));
    // Titles and the credit come from the localizations, so the rows have to be filled again in
    // the new language.
    ui.onLanguage(this, [this](const AppLocalizations&) { rebuild(); });
}

void ArticleSection::setArticles(const QList<DictionaryEntry>& articles) {
    // The exchange stores the new list and hands back the old one for the comparison, so an equal
    // list leaves the rows alone.
    if (std::exchange(_articles, articles) != articles) {
        rebuild();
    }
}

void ArticleSection::setUiLanguage(const QString& uiLanguage) {
    if (std::exchange(_uiLanguage, uiLanguage) != uiLanguage) {
        rebuild();
    }
}

QStringList ArticleSection::languages() const {
    return languagesInUiOrder(_articles, uiContentLanguage(_uiLanguage));
}

void ArticleSection::setCollapsed(const QString& language, bool collapsed) {
    if (isCollapsed(language) != collapsed) {
        _folds.setCollapsed(language, collapsed);
        rebuild();
    }
}

bool ArticleSection::showsCredit() const {
    // Asks the folds and not the rows; without articles there is no language to test and the
    // answer is false.
    const QStringList shown = languages();
    return std::ranges::any_of(shown, [this](const QString& code) { return !isCollapsed(code); });
}

// The rows are kept by key, so that a header keeps the keyboard while it folds.
void ArticleSection::rebuild() {
    // Only the chips row of a language is added here; the header and credit rows that makeRow()
    // handles come from the folds. The prefix keeps the key apart from those of other rows for the
    // same language.
    const QList<LanguageRow> rows = _folds.rows(languages(), [](const QString& language,
                                                                QList<LanguageRow>& rows) {
        rows.append(
            {.kind = LanguageRow::Kind::item, .key = u"chips:"_s + language, .language = language});
    });
    _rows->sync(
        rows, &LanguageRow::key, [this](const LanguageRow& item) { return makeRow(item); },
        [this](QWidget& widget, const LanguageRow& item) { fillRow(widget, item); });
}

// The widget made for a kind must be of the type that fillRow() casts to, since that cast is not
// checked at run time. A new kind of row therefore needs a case in both methods.
QWidget* ArticleSection::makeRow(const LanguageRow& item) {
    switch (item.kind) {
    case LanguageRow::Kind::header:
        return _folds.makeHeader(item.language, item.collapsed, Icon::Bookmarks,
                                 articleAccent(_kind), [this] { rebuild(); }, {16, 16, 16, 4});
    case LanguageRow::Kind::item:
        return new ArticleChips;
    case LanguageRow::Kind::credit:
        return new CreditLine(articleCredit(_ui.l10n(), _kind),
                              [this] { _actions.openArticleLicense(_kind); });
    case LanguageRow::Kind::label:
    case LanguageRow::Kind::tail:
        break;
    }
    return nullptr;
}

// Sets what may change between rebuilds, such as the title, the fold state and the articles, so
// that a row kept by its key can be brought up to date without being made anew.
void ArticleSection::fillRow(QWidget& widget, const LanguageRow& item) {
    const AppLocalizations& l10n = _ui.l10n();
    switch (item.kind) {
    case LanguageRow::Kind::header:
        // The language is named even when it is the only one.
        LanguageFolds::updateHeader(static_cast<SectionHeader&>(widget),
                                    articleSectionTitle(l10n, _kind), item.language, true,
                                    item.collapsed);
        break;
    case LanguageRow::Kind::item: {
        // Copying in sequence keeps the order given to setArticles() within the language.
        QList<DictionaryEntry> found;
        std::ranges::copy_if(
            _articles, std::back_inserter(found),
            [&item](const DictionaryEntry& article) { return article.language == item.language; });
        // Every chip's action shares this one list: reading it through a mutable copy would copy
        // the whole list for each chip.
        const QList<DictionaryEntry> ofLanguage = std::move(found);
        const QColor accent = articleAccent(_kind);
        // A passage may have thousands of articles: only the chips in reach are made.
        static_cast<ArticleChips&>(widget).fill(
            ofLanguage, static_cast<int>(ofLanguage.size()),
            [this, ofLanguage, accent](int index) -> QWidget* {
                // Installed content is written elsewhere: no override turns a title around, and
                // one of megabytes would be measured whole.
                return new Chip({.text = plainName(ofLanguage[index].title),
                                 .fill = faded(accent, chipTint),
                                 .style = type::labelLarge.sized(chipFontSize),
                                 .onTap = [this, ofLanguage, index] {
                                     // The index counts within this language's list: the first fr
                                     // article sends 0 even when en articles stand before it in
                                     // `_articles`. The list is captured by value because the tap
                                     // comes after fillRow() has returned.
                                     _actions.openArticles(_kind, ofLanguage, index);
                                 }});
            });
        break;
    }
    case LanguageRow::Kind::credit:
        static_cast<CreditLine&>(widget).setText(articleCredit(l10n, _kind));
        break;
    case LanguageRow::Kind::label:
    case LanguageRow::Kind::tail:
        break;
    }
}

} // namespace orvel
