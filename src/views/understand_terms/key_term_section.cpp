#include "views/understand_terms/key_term_section.h"

#include "l10n/app_localizations.h"
#include "l10n/display_text.h"
#include "models/guides/fia_media_flatten.h"
#include "services/readers/guides/fia_content_service.h"
#include "utils/literals.h"
#include "views/kit/controls/chip.h"
#include "views/kit/controls/section_header.h"
#include "views/kit/layout/fades.h"
#include "views/kit/layout/flex_layout.h"
#include "views/understand/study_guide_section.h"

namespace orvel {
namespace {

constexpr double enrichedChipTint = 0.08;
constexpr int chipFontSize = 12;
constexpr int chipIconSize = 16;

} // namespace

QList<KeyTermLanguageGroup> keyTermGroups(const QList<FiaPericope>& pericopes,
                                          const FiaContentService& guides,
                                          const QString& uiLanguage) {
    QHash<QString, QList<FiaPericope>> byLanguage;
    QStringList seen;
    for (const FiaPericope& pericope : pericopes) {
        if (!byLanguage.contains(pericope.language)) {
            seen.append(pericope.language);
        }
        byLanguage[pericope.language].append(pericope);
    }
    QList<KeyTermLanguageGroup> groups;
    for (const QString& language : StudyGuideSection::languagesInUiOrder(seen, uiLanguage)) {
        KeyTermLanguageGroup group{.language = language,
                                   .keyTermsInstalled = guides.hasKeyTermsBundle(language)};
        for (const FiaKeyTermEntry& entry : flattenFiaKeyTerms(byLanguage.value(language))) {
            group.terms.append(
                {.enriched = guides.lookupKeyTerm(entry.name, language), .name = entry.name});
        }
        if (!group.terms.isEmpty()) {
            groups.append(std::move(group));
        }
    }
    return groups;
}

KeyTermSection::KeyTermSection(const Ui& ui, const FiaContentService& guides,
                               KeyTermSectionActions& actions, QWidget* parent)
    : QWidget(parent), _ui(ui), _guides(guides), _actions(actions), _column(column({})) {
    setLayout(_column);
    ui.onLanguage(this, [this](const AppLocalizations&) { rebuild(); });
}

void KeyTermSection::setPericopes(const QList<FiaPericope>& pericopes) {
    // The same passages may have gained installed entries for their terms since.
    _pericopes = pericopes;
    regroup();
}

void KeyTermSection::setUiLanguage(const QString& uiLanguage) {
    if (std::exchange(_uiLanguage, uiLanguage) != uiLanguage) {
        regroup();
    }
}

void KeyTermSection::setCollapsed(const QString& language, bool collapsed) {
    if (isCollapsed(language) != collapsed) {
        _collapsed[language] = collapsed;
        rebuild();
    }
}

void KeyTermSection::regroup() {
    QList<KeyTermLanguageGroup> groups = keyTermGroups(_pericopes, _guides, _uiLanguage);
    if (std::exchange(_groups, std::move(groups)) != _groups) {
        rebuild();
    }
}

void KeyTermSection::rebuild() {
    _column->clear();
    const QString title = _ui.l10n().keyTermsType();
    for (const KeyTermLanguageGroup& group : _groups) {
        const QString language = group.language;
        const bool collapsed = isCollapsed(language);
        _column->add(new SectionHeader(
            {.icon = Icon::Key,
             .title = _groups.size() == 1
                          ? title
                          : title + u" · "_s + contentLanguageEndonym(language, language),
             .collapsed = collapsed,
             .accent = colors::blue,
             .padding = {16, 16, 16, 4},
             .onToggle = [this, language] { setCollapsed(language, !isCollapsed(language)); }}));
        if (collapsed) {
            continue;
        }
        const bool installed = group.keyTermsInstalled;
        const QList<KeyTermPage> terms = group.terms;
        auto* chips = new FadingChipRow;
        for (int index = 0; index < terms.size(); ++index) {
            const bool enriched = terms[index].enriched.has_value();
            chips->content().add(
                new Chip({.text = terms[index].name,
                          .icon = enriched ? Icon::Key : Icon::LabelOutlined,
                          .iconSize = chipIconSize,
                          .fill = enriched ? faded(colors::green, enrichedChipTint) : QColor(),
                          .iconColor = enriched ? colors::blue : QColor(),
                          .style = type::labelLarge.sized(chipFontSize),
                          .onTap = [this, terms, index, installed] {
                              _actions.openKeyTerms(terms, index, installed);
                          }}));
        }
        _column->add(padded({12, 4}, chips));
    }
}

} // namespace orvel
