/*
 * Gathers the key terms named by the passages of study guides and shows them as chips under one
 * folding header per language. New passages or another interface language go through regroup(),
 * which derives the groups and calls rebuild() only if they differ; a fold or a new set of
 * localized strings changes no group and goes to rebuild() directly. The guide service and the
 * actions are held by reference, so both must outlive the section.
 */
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
#include "views/kit/lists/keyed_column.h"
#include "views/understand/language_chip_row.h"
#include "views/understand/study_guide_section.h"

namespace orvel {
namespace {

constexpr double enrichedChipTint = 0.08;
constexpr int chipFontSize = 12;
constexpr int chipIconSize = 16;

using TermChips = LanguageChipRow<KeyTermLanguageGroup>;

} // namespace

// Groups come in the order that pericopesInUiOrder() gives the languages. A term without an
// installed entry is kept with an empty `enriched`, so it still gets a chip, while a language
// whose passages name no terms is left out and gets no header.
QList<KeyTermLanguageGroup> keyTermGroups(const QList<FiaPericope>& pericopes,
                                          const FiaContentService& guides,
                                          const QString& uiLanguage) {
    QList<KeyTermLanguageGroup> groups;
    for (const auto& [language, passages] :
         StudyGuideSection::pericopesInUiOrder(pericopes, uiLanguage)) {
        KeyTermLanguageGroup group{.language = language,
                                   .keyTermsInstalled = guides.hasKeyTermsBundle(language)};
        for (const FiaKeyTermEntry& entry : flattenFiaKeyTerms(passages)) {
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
    : QWidget(parent), _ui(ui), _guides(guides), _actions(actions), _rows(new KeyedColumn) {
    setLayout(column({_rows}));
    ui.onLanguage(this, [this](const AppLocalizations&) { rebuild(); });
}

void KeyTermSection::setPericopes(const QList<FiaPericope>& pericopes) {
    // The same passages may have gained installed entries for their terms since.
    _pericopes = pericopes;
    regroup();
}

void KeyTermSection::setUiLanguage(const QString& uiLanguage) {
    // The interface language decides the order of the groups, so they are derived again and not
    // merely redrawn.
    if (std::exchange(_uiLanguage, uiLanguage) != uiLanguage) {
        regroup();
    }
}

void KeyTermSection::setCollapsed(const QString& language, bool collapsed) {
    if (isCollapsed(language) != collapsed) {
        _folds.setCollapsed(language, collapsed);
        rebuild();
    }
}

void KeyTermSection::regroup() {
    QList<KeyTermLanguageGroup> groups = keyTermGroups(_pericopes, _guides, _uiLanguage);
    // The exchange returns the old groups by value, while the right side refers to the member,
    // which is compared only after the new groups are in it. So this compares old with new, and
    // equal groups leave the rows untouched.
    if (std::exchange(_groups, std::move(groups)) != _groups) {
        rebuild();
    }
}

// The rows are kept by key, so that a header keeps the keyboard while it folds.
void KeyTermSection::rebuild() {
    QList<LanguageRow> rows;
    // Holds pointers into `_groups`, which are good only while that list is unchanged, so the hash
    // must not outlive this call. Iterating over a const view keeps the list from detaching.
    QHash<QString, const KeyTermLanguageGroup*> groups;
    for (const KeyTermLanguageGroup& group : std::as_const(_groups)) {
        const QString& language = group.language;
        const bool collapsed = isCollapsed(language);
        groups.insert(language, &group);
        rows.append({.kind = LanguageRow::Kind::header,
                     .key = u"header:"_s + language,
                     .language = language,
                     .collapsed = collapsed});
        // A folded language keeps its header row and loses its chips row; with two languages, one
        // of them folded, the list has three rows.
        if (!collapsed) {
            rows.append({.kind = LanguageRow::Kind::item,
                         .key = u"chips:"_s + language,
                         .language = language});
        }
    }
    const QString title = _ui.l10n().keyTermsType();
    // Counts folded languages too, so folding does not change whether the headers name their
    // language.
    const bool severalLanguages = _groups.size() > 1;
    _rows->sync(
        rows, &LanguageRow::key,
        [this](const LanguageRow& item) -> QWidget* {
            if (item.kind == LanguageRow::Kind::header) {
                return _folds.makeHeader(item.language, item.collapsed, Icon::Key, colors::blue,
                                         [this] { rebuild(); }, {16, 16, 16, 4});
            }
            // Rows here are either headers or chips, so whatever is not a header gets the chip row
            // that fillChips() casts to.
            return new TermChips;
        },
        [&](QWidget& widget, const LanguageRow& item) {
            if (item.kind == LanguageRow::Kind::header) {
                LanguageFolds::updateHeader(static_cast<SectionHeader&>(widget), title,
                                            item.language, severalLanguages, item.collapsed);
            } else {
                // The lookup cannot give null, because the loop above enters a language in the
                // hash whenever it adds a row for it.
                fillChips(widget, *groups.value(item.language));
            }
        });
}

// The maker is called for chips after this method has returned, so it owns its copy of the terms
// and does not refer to `group`, which regroup() may replace.
void KeyTermSection::fillChips(QWidget& widget, const KeyTermLanguageGroup& group) {
    // A guide may name thousands of terms: each chip is made once the row comes near it.
    static_cast<TermChips&>(widget).fill(
        group, int(group.terms.size()),
        [this, terms = group.terms, installed = group.keyTermsInstalled](int index) -> QWidget* {
            // An installed entry gives the chip a key icon and a tint; a term known only by name
            // gets a label icon and leaves the colours unset.
            const bool enriched = terms[index].enriched.has_value();
            return new Chip({.text = plainName(terms[index].name),
                             .icon = enriched ? Icon::Key : Icon::LabelOutlined,
                             .iconSize = chipIconSize,
                             .fill = enriched ? faded(colors::green, enrichedChipTint) : QColor(),
                             .iconColor = enriched ? colors::blue : QColor(),
                             .style = type::labelLarge.sized(chipFontSize),
                             .onTap = [this, terms, index, installed] {
                                 // Sends all terms of the language with the chip's place among
                                 // them, so index 2 is the third term of this group. `installed`
                                 // tells of the language's key terms as a whole, not of the tapped
                                 // term.
                                 _actions.openKeyTerms(terms, index, installed);
                             }});
        });
}

} // namespace orvel
