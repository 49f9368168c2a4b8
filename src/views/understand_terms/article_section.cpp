#include "views/understand_terms/article_section.h"

#include "l10n/app_localizations.h"
#include "l10n/display_text.h"
#include "utils/literals.h"
#include "views/kit/controls/chip.h"
#include "views/kit/controls/section_header.h"
#include "views/kit/layout/fades.h"
#include "views/kit/layout/flex_layout.h"
#include "views/understand/credit_line.h"
#include "views/understand/notes_section.h"

#include <algorithm>

namespace orvel {
namespace {

const QString translationWordsInitials = u"Qv"_s;
constexpr int chipFontSize = 12;
constexpr double chipTint = 0.08;

QString setting(const char* value) {
    return QString::fromUtf8(value).trimmed();
}

QString prefixed(const QString& prefix, const QString& title) {
    return prefix.isEmpty() ? title : prefix + u' ' + title;
}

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
    : QWidget(parent), _ui(ui), _kind(kind), _actions(actions), _column(column({})) {
    setLayout(_column);
    ui.onLanguage(this, [this](const AppLocalizations&) { rebuild(); });
}

void ArticleSection::setArticles(const QList<DictionaryEntry>& articles) {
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
        _collapsed[language] = collapsed;
        rebuild();
    }
}

bool ArticleSection::showsCredit() const {
    const QStringList shown = languages();
    return std::ranges::any_of(shown, [this](const QString& code) { return !isCollapsed(code); });
}

void ArticleSection::rebuild() {
    _column->clear();
    const AppLocalizations& l10n = _ui.l10n();
    const QColor accent = articleAccent(_kind);
    for (const QString& language : languages()) {
        QList<DictionaryEntry> ofLanguage;
        std::ranges::copy_if(
            _articles, std::back_inserter(ofLanguage),
            [&language](const DictionaryEntry& article) { return article.language == language; });
        const bool collapsed = isCollapsed(language);
        const QString name = contentLanguageEndonym(language, language);
        _column->add(new SectionHeader(
            {.icon = Icon::Bookmarks,
             .title = articleSectionTitle(l10n, _kind) + u" · "_s + name,
             .collapsed = collapsed,
             .accent = accent,
             .padding = {16, 16, 16, 4},
             .onToggle = [this, language] { setCollapsed(language, !isCollapsed(language)); }}));
        if (collapsed) {
            continue;
        }
        auto* chips = new FadingChipRow;
        for (int index = 0; index < ofLanguage.size(); ++index) {
            chips->content().add(new Chip({.text = ofLanguage[index].title,
                                           .fill = faded(accent, chipTint),
                                           .style = type::labelLarge.sized(chipFontSize),
                                           .onTap = [this, ofLanguage, index] {
                                               _actions.openArticles(_kind, ofLanguage, index);
                                           }}));
        }
        _column->add(padded({12, 4}, chips));
    }
    if (showsCredit()) {
        _column->add(new CreditLine(articleCredit(l10n, _kind),
                                    [this] { _actions.openArticleLicense(_kind); }));
    }
}

} // namespace orvel
