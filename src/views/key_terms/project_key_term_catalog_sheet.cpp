#include "views/key_terms/project_key_term_catalog_sheet.h"

#include "models/key_terms/key_term_query.h"
#include "services/key_terms/active_glossary.h"
#include "utils/literals.h"
#include "utils/text.h"
#include "views/key_terms/key_terms_context.h"
#include "views/key_terms/term_list_view.h"
#include "views/key_terms/term_playback_controls.h"
#include "views/kit/controls/state_view.h"
#include "views/kit/controls/text_field.h"
#include "views/kit/overlays/sheet.h"
#include "views/term_marks/term_mark_strip.h"

namespace orvel {

namespace {

/// The texts of each option that the filter looks at, folded, in the order of the options.
QList<KeyTermSearchFields> searchFieldsOf(const QList<PassageTermOption>& options) {
    QList<KeyTermSearchFields> fields;
    fields.reserve(options.size());
    for (const PassageTermOption& option : options) {
        fields.append(foldedSearchFields({.translation = option.chipText,
                                          .displayLabel = trim(option.chipText),
                                          .remark = option.remarkText,
                                          .sourceLabel = option.sourceLabel}));
    }
    return fields;
}

QString subtitleOf(const PassageTermOption& option, const AppLocalizations& l10n) {
    switch (option.subtitle) {
    case TermCatalogSubtitle::notYetTranslated:
        return l10n.projectKeyTermsGroupUntranslated();
    case TermCatalogSubtitle::sourceWord:
        return trim(option.sourceLabel);
    case TermCatalogSubtitle::none:
        break;
    }
    return {};
}

class ProjectKeyTermCatalogSheet final : public Sheet {
public:
    ProjectKeyTermCatalogSheet(const KeyTermsContext& app,
                               const QList<PassageTermOption>& passageOptions,
                               QList<PassageTermOption> allOptions, QSet<QString> markedTermIds)
        : Sheet(app.ui, SheetOptions{.title = app.l10n().projectKeyTermsTitle(),
                                     .icon = Icon::Bookmarks,
                                     .padding = {8, 0},
                                     .spacing = 4,
                                     .maxHeight = 0.75,
                                     .fillsHeight = true,
                                     .scrolls = false}),
          _app(app),
          _passageOptions(passageOptions),
          _otherOptions(std::move(allOptions)),
          _markedTermIds(std::move(markedTermIds)),
          _filter(searchField(app.l10n().projectKeyTermSeedFilterHint(),
                              [this](const QString&) { refresh(); })),
          _list(new TermListView(
              app.ui, createTermPlayback(app, this, u"project_key_term_catalog_sheet"_s))),
          _state(new StateView(_list)) {
        QSet<QString> ofPassage;
        for (const PassageTermOption& option : passageOptions) {
            ofPassage.insert(option.termId);
        }
        _otherOptions.removeIf(
            [&](const PassageTermOption& option) { return ofPassage.contains(option.termId); });
        // The options stay as they are while the sheet is open, so each key compares texts
        // folded once.
        _passageFields = searchFieldsOf(_passageOptions);
        _otherFields = searchFieldsOf(_otherOptions);

        _filter->setObjectName(u"term-catalog-filter"_s);
        add(padded({8, 0}, _filter));
        add(expanded(_state));
        connect(_list, &TermListView::termTapped, this,
                [this](const QString& termId) { finish(termId); });
        if (_passageOptions.isEmpty() && _otherOptions.isEmpty()) {
            _filter->hide();
        } else {
            refresh();
        }
    }

private:
    void refresh() {
        const AppLocalizations& l10n = _app.l10n();
        QList<TermListRow> rows = matchingRows(_passageOptions, _passageFields);
        if (!rows.isEmpty()) {
            rows.prepend({.title = l10n.exportThisPassage()});
        }
        rows += matchingRows(_otherOptions, _otherFields);
        if (rows.isEmpty()) {
            _state->showEmpty({.message = l10n.projectKeyTermSeedNoMatches(),
                               .actionLabel = l10n.clearSearch(),
                               .actionIcon = Icon::Close,
                               .onAction = [this] {
                                   _filter->setText({});
                                   refresh();
                               }});
        } else {
            _state->showContent();
        }
        _list->setRows(std::move(rows));
    }

    [[nodiscard]] QList<TermListRow>
    matchingRows(const QList<PassageTermOption>& options,
                 const QList<KeyTermSearchFields>& searchFields) const {
        const QString query = foldedSearchQuery(_filter->text());
        QList<TermListRow> rows;
        for (qsizetype index = 0; index < options.size(); ++index) {
            if (query.isEmpty() || foldedFieldsMatchQuery(query, searchFields[index])) {
                rows.append(rowOf(options[index]));
            }
        }
        return rows;
    }

    [[nodiscard]] TermListRow rowOf(const PassageTermOption& option) const {
        const ProjectKeyTerm* term = liveKeyTerm(_app.state, option.termId);
        const bool playsRendering = term && term->translation.hasAudio();
        return {.termId = option.termId,
                .title = trim(option.chipText),
                .showsSourceWord = option.showsSourceWord,
                .subtitle = subtitleOf(option, _app.l10n()),
                .spokenTitle = passageTermSpokenWord(option, _app.l10n()),
                .icon =
                    _markedTermIds.contains(option.termId) ? Icon::Bookmark : Icon::BookmarkBorder,
                .audio = trim(option.playbackSource),
                .audioKind = playsRendering ? TermAudioKind::recording : TermAudioKind::source};
    }

    const KeyTermsContext& _app;
    QList<PassageTermOption> _passageOptions;
    QList<PassageTermOption> _otherOptions;
    QList<KeyTermSearchFields> _passageFields;
    QList<KeyTermSearchFields> _otherFields;
    QSet<QString> _markedTermIds;
    TextField* _filter;
    TermListView* _list;
    StateView* _state;
};

} // namespace

QCoro::Task<std::optional<QString>> showProjectKeyTermCatalog(
    const KeyTermsContext& app, const QList<PassageTermOption>& passageOptions,
    const QList<PassageTermOption>& allOptions, const QSet<QString>& markedTermIds) {
    return app.ui.sheets
        .show(new ProjectKeyTermCatalogSheet(app, passageOptions, allOptions, markedTermIds))
        .result<QString>();
}

} // namespace orvel
