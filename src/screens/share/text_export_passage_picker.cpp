/*
 * Runs a page with a searchable list of passages and hands back the ids that were ticked. The
 * list's callbacks store the new query or selection and call refresh, which rebuilds the rows from
 * the full passage list. The page is opened through choose, which pushes it and waits for its
 * result.
 */
#include "screens/share/text_export_passage_picker.h"

#include "models/passages/pericope_order.h"
#include "providers/orvel_app_state.h"
#include "providers/takes/take_store.h"
#include "utils/literals.h"
#include "utils/text.h"
#include "views/kit/controls/button.h"
#include "views/passages/passage_multi_select_list.h"

namespace orvel {

TextExportPassagePicker::TextExportPassagePicker(const Ui& ui, const OrvelAppState& state,
                                                 QSet<QString> selected, QList<Pericope> passages)
    : Page(ui),
      _state(state),
      _selected(std::move(selected)),
      _passages(std::move(passages)),
      _list(new PassageMultiSelectList(ui, {.onSearchChanged =
                                                [this](const QString& query) {
                                                    _query = query;
                                                    refresh();
                                                },
                                            .onSelectionChanged =
                                                [this](const QSet<QString>& ids) {
                                                    // The reported set replaces the old one whole, so an
                                                    // id missing from it is dropped even if its row is
                                                    // merely filtered out.
                                                    _selected = ids;
                                                    refresh();
                                                }})) {
    setObjectName(u"share-text-passage-picker"_s);
    body().add(expanded(_list));
    IconButton* done =
        appBar().addAction({.icon = Icon::Check, .onTap = [this] { finish(_selected); }});
    done->setObjectName(u"share-text-passage-picker-done"_s);
    ui.onLanguage(this, [this, done](const AppLocalizations& l10n) {
        appBar().setTitle(l10n.exportTextChooseTitle());
        _list->setRowsName(l10n.exportTextChooseTitle());
        done->setTooltip(l10n.doneButton());
    });
    refresh();
}

void TextExportPassagePicker::refresh() {
    QList<PassageMultiSelectItem> items;
    // Folded once before the loop, since the match below expects a query that is already folded.
    const QString query = foldedForSearch(_query);
    for (const Pericope& passage : _passages) {
        if (pericopeMatchesFoldedQuery(passage, query)) {
            items.append(PassageMultiSelectItem::fromPassage(
                passage, _state.takes().recordingsForPericope(passage)));
        }
    }
    // The whole selection is passed along with the filtered rows, so a search narrows what is
    // listed without unticking anything in _selected.
    _list->setItems(items, _selected);
}

QCoro::Task<std::optional<QSet<QString>>>
TextExportPassagePicker::choose(Ui ui, const OrvelAppState& state, QSet<QString> selected,
                                QList<Pericope> passages) {
    // The page keeps a reference to state, which must therefore stay alive until the page is gone.
    auto& picker = ui.pages.push(
        new TextExportPassagePicker(ui, state, std::move(selected), std::move(passages)));
    co_return co_await picker.result<QSet<QString>>();
}

} // namespace orvel
