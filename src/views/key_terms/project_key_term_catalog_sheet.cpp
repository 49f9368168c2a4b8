/*
 * Shows a filterable sheet of key terms and gives back the id of the one tapped. The options are
 * split into those of the passage and the rest, and the filter's texts for both are folded once
 * when the sheet is built. After that each change of the filter runs refresh(), which matches the
 * folded texts, makes the rows anew and shows either the list or the view for no match. A tap on a
 * term finishes the sheet with its id, which showProjectKeyTermCatalog hands to its caller.
 */
#include "views/key_terms/project_key_term_catalog_sheet.h"

#include "models/key_terms/key_term_query.h"
#include "services/key_terms/active_glossary.h"
#include "utils/literals.h"
#include "utils/text.h"
#include "views/key_terms/key_terms_context.h"
#include "views/key_terms/shown_text.h"
#include "views/key_terms/term_list_view.h"
#include "views/key_terms/term_playback_controls.h"
#include "views/kit/controls/button.h"
#include "views/kit/controls/icon_view.h"
#include "views/kit/controls/label.h"
#include "views/kit/controls/state_view.h"
#include "views/kit/controls/text_field.h"
#include "views/kit/overlays/sheet.h"
#include "views/term_marks/term_mark_strip.h"

namespace orvel {

namespace {

/// The texts of each option that the filter looks at, folded, in the order of the options.
QList<KeyTermSearchFields> searchFieldsOf(const QList<PassageTermOption>& options) {
    // Entry i belongs to option i; matchingRows relies on this and does not check it.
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
        return shownWord(option.sourceLabel);
    case TermCatalogSubtitle::none:
        break;
    }
    // Reached for a term without a subtitle, whose row then has an empty one.
    return {};
}

/// Says that the filter matches no term, over a button that empties it.
EmptyState* noMatchView(const AppLocalizations& l10n, Callback clearFilter) {
    auto* view = new EmptyState({.message = l10n.projectKeyTermSeedNoMatches()});
    auto* clear = new Button({.text = l10n.clearSearch(),
                              .icon = Icon::Close,
                              .kind = ButtonKind::Tonal,
                              .height = 48,
                              .minWidth = 64,
                              .onTap = std::move(clearFilter)});
    clear->setObjectName(u"term-catalog-clear-filter"_s);
    view->setObjectName(u"term-catalog-no-match"_s);
    view->addBelow(padded({0, 12, 0, 0}, clear));
    // Focus given to the view lands on its button, the one thing in it to press.
    view->setFocusProxy(clear);
    return view;
}

/// A quiet line over the filter: the sheet is a list to pick from, not a page of its own.
QWidget* titleLine(const AppLocalizations& l10n) {
    QWidget* line =
        boxed(row({.padding = {16, 0, 16, 8}, .spacing = 6},
                  {iconView(Icon::Bookmarks, 16),
                   expanded(label(l10n.projectKeyTermsTitle(), type::titleMedium, 1))}));
    line->setObjectName(u"term-catalog-title-slot"_s);
    return line;
}

// Each list of options is paired by position with a list of folded texts. Neither list of a pair
// may be reordered or shortened later without the other.
class ProjectKeyTermCatalogSheet final : public Sheet {
public:
    ProjectKeyTermCatalogSheet(const KeyTermsContext& app,
                               const QList<PassageTermOption>& passageOptions,
                               QList<PassageTermOption> allOptions, QSet<QString> markedTermIds)
        : Sheet(app.ui, SheetOptions{.padding = {8, 0},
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
          _noMatch(noMatchView(app.l10n(), [this] {
              // The refresh is called outright, so the rows come back without relying on setText
              // to run the filter's callback. Should the callback run too, the second pass gives
              // the same rows.
              _filter->setText({});
              refresh();
              // The button goes with the filter's text.
              _filter->setFocus(Qt::OtherFocusReason);
          })) {
        // A term of the passage must not be listed twice. With a and b in the passage and a, b, c
        // in the whole list, the second group keeps c alone.
        QSet<QString> ofPassage;
        for (const PassageTermOption& option : passageOptions) {
            ofPassage.insert(option.termId);
        }
        _otherOptions.removeIf(
            [&](const PassageTermOption& option) { return ofPassage.contains(option.termId); });
        // The options stay as they are while the sheet is open, so each key compares texts
        // folded once.
        _passageFields = searchFieldsOf(_passageOptions);
        // Must come after the removal above. Folded before it, the first texts would be those of a
        // while the first option left is c, and the filter would match the wrong terms.
        _otherFields = searchFieldsOf(_otherOptions);

        setAccessibleName(app.l10n().projectKeyTermsTitle());
        _list->setAccessibleName(app.l10n().projectKeyTermsTitle());
        add(titleLine(app.l10n()));
        _filter->setObjectName(u"term-catalog-filter"_s);
        QWidget* filterSlot = boxed(padded({8, 0}, _filter));
        filterSlot->setObjectName(u"term-catalog-filter-slot"_s);
        add(filterSlot);
        add(expanded(_list));
        add(expanded(_noMatch));
        // The id is passed on as a QString, the type that showProjectKeyTermCatalog asks of the
        // result.
        connect(_list, &TermListView::termTapped, this,
                [this](const QString& termId) { finish(termId); });
        // Without any option there is nothing to filter. refresh() is skipped here because it
        // would show the view for no match, with a button to clear a filter that is already empty.
        if (_passageOptions.isEmpty() && _otherOptions.isEmpty()) {
            filterSlot->hide();
            _noMatch->hide();
        } else {
            refresh();
        }
    }

private:
    // Rebuilds the rows from both groups, the passage's first. The heading goes in only when a
    // passage term passes the filter: if c alone matches, the rows are just c, with no heading.
    void refresh() {
        const AppLocalizations& l10n = _app.l10n();
        QList<TermListRow> rows = matchingRows(_passageOptions, _passageFields);
        if (!rows.isEmpty()) {
            rows.prepend({.title = l10n.exportThisPassage()});
        }
        rows += matchingRows(_otherOptions, _otherFields);
        // Read before the rows are moved into the list, after which their content can no longer be
        // relied on.
        const bool matchesNone = rows.isEmpty();
        _list->setRows(std::move(rows));
        setShown(*_list, !matchesNone);
        setShown(*_noMatch, matchesNone);
    }

    [[nodiscard]] QList<TermListRow>
    matchingRows(const QList<PassageTermOption>& options,
                 const QList<KeyTermSearchFields>& searchFields) const {
        // The query is folded once for the whole pass, since the options' texts are folded
        // already. An empty query lets every option through.
        const QString query = foldedSearchQuery(_filter->text());
        QList<TermListRow> rows;
        for (qsizetype index = 0; index < options.size(); ++index) {
            if (query.isEmpty() || foldedFieldsMatchQuery(query, searchFields[index])) {
                rows.append(rowOf(options[index]));
            }
        }
        return rows;
    }

    // The glossary is asked again for each row made, so a rebuilt row follows its present state. A
    // term that the glossary lacks gives null and counts as having no recorded rendering.
    [[nodiscard]] TermListRow rowOf(const PassageTermOption& option) const {
        const ProjectKeyTerm* term = liveKeyTerm(_app.state, option.termId);
        // Decides just the kind of audio. The path itself comes from the option, not from the live
        // term.
        const bool playsRendering = term && term->translation.hasAudio();
        return {.termId = option.termId,
                .title = shownWord(option.chipText),
                .showsSourceWord = option.showsSourceWord,
                .subtitle = subtitleOf(option, _app.l10n()),
                .spokenTitle = passageTermSpokenWord(option, _app.l10n()),
                .icon =
                    _markedTermIds.contains(option.termId) ? Icon::Bookmark : Icon::BookmarkBorder,
                .audio = trim(option.playbackSource),
                .audioKind = playsRendering ? TermAudioKind::recording : TermAudioKind::source};
    }

    // Held by reference, so the context must outlive the sheet.
    const KeyTermsContext& _app;
    QList<PassageTermOption> _passageOptions;
    QList<PassageTermOption> _otherOptions;
    QList<KeyTermSearchFields> _passageFields;
    QList<KeyTermSearchFields> _otherFields;
    QSet<QString> _markedTermIds;
    TextField* _filter;
    TermListView* _list;
    EmptyState* _noMatch;
};

} // namespace

// Not a coroutine: the sheet is built during the call and copies the lists, so the caller's lists
// need not live until the task ends.
QCoro::Task<std::optional<QString>> showProjectKeyTermCatalog(
    const KeyTermsContext& app, const QList<PassageTermOption>& passageOptions,
    const QList<PassageTermOption>& allOptions, const QSet<QString>& markedTermIds) {
    return app.ui.sheets
        .show(new ProjectKeyTermCatalogSheet(app, passageOptions, allOptions, markedTermIds))
        .result<QString>();
}

} // namespace orvel
