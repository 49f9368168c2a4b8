/*
 * Builds the list page: a short column of keyed rows with drag handles above a long list of 5000
 * passages that is painted by a delegate. Tapping a passage shows its text in a snack bar, and
 * tapping the zone at its end removes it from the model. The floating button scrolls the list to
 * its bottom.
 */
#include "exhibits.h"

#include "utils/literals.h"
#include "views/kit/controls/floating_action_button.h"
#include "views/kit/controls/list_row.h"
#include "views/kit/controls/pills.h"
#include "views/kit/lists/keyed_column.h"
#include "views/kit/lists/list_view.h"
#include "views/kit/overlays/snack_bar.h"

#include <QStringListModel>

namespace orvel {

namespace {

class PassageDelegate : public ListDelegate {
public:
    explicit PassageDelegate(const AppLocalizations& l10n) : _l10n(l10n) {}

    [[nodiscard]] int rowHeight(const QModelIndex&, int) const override { return 56; }

    void paintRow(QPainter& painter, const QRect& rect, const QModelIndex& index) const override {
        // The cursor hands out the row from both ends, so the text must come last to get what the
        // icon and the badge leave.
        RowCursor line(rect, directionOf(painter));
        drawIcon(painter, line.takeEnd(56), Icon::MoreVert, colors::onSurfaceVariant);
        const QRect badge = line.takeStart(56);
        // The badge follows the row number, not the passage: after row 0 is removed, the former
        // row 1 gets the verified badge.
        if (index.row() % 3 == 0) {
            drawStatusBadge(painter, badge, Icon::Verified, colors::green700);
        } else if (index.row() % 3 == 1) {
            drawPartialStatusBadge(painter, badge);
        } else {
            drawEmptyStatusBadge(painter, badge);
        }
        drawText(painter, line.rest(), index.data().toString(), type::bodyLarge);
    }

    [[nodiscard]] QList<RowZone> zones(const QRect& rect, const QModelIndex&,
                                       Qt::LayoutDirection direction) const override {
        // Inset by 4 and 48 wide, the zone lies centered in the 56 that `paintRow` takes for the
        // icon. The two must change together.
        return {{.rect = RowCursor(rect.adjusted(4, 0, -4, 0), direction).takeEnd(48),
                 .tooltip = _l10n.moreActions()}};
    }

private:
    const AppLocalizations& _l10n;
};

} // namespace

QWidget* listExhibits(const Ui& ui) {
    const AppLocalizations& l10n = ui.l10n();
    auto* ordered = new KeyedColumn({.padding = 16, .spacing = 4, .maxWidth = readingWidth});
    ordered->sync(
        QStringList{l10n.statusDraft(), l10n.statusRefined(), l10n.statusAffirmed()},
        std::identity{},
        [&l10n](const QString&) {
            return new ListRow({.trailing = new DragHandle(l10n.editAction()),
                                .padding = {16, 8, 4, 8},
                                .dense = true,
                                .decoration = cardDecoration});
        },
        &ListRow::setTitle);

    QStringList passages;
    for (int verse = 1; verse <= 5000; ++verse) {
        // Made-up references: 1 gives "Psalm 1:2", 30 gives "Psalm 2:1".
        passages.append(u"Psalm %1:%2"_s.arg(verse / 30 + 1).arg(verse % 30 + 1));
    }
    // The model belongs to the column above, so it goes when the page does.
    auto* model = new QStringListModel(passages, ordered);
    auto* list = new ListView(model, new PassageDelegate(l10n));
    list->setBottomPadding(FloatingActionButton::clearance);
    QObject::connect(list, &ListView::rowTapped, list, [ui](const QModelIndex& index) {
        ui.snackBars.show(index.data().toString());
    });
    QObject::connect(list, &ListView::zoneTapped, model,
                     [model](const QModelIndex& index) { model->removeRow(index.row()); });

    QWidget* page = boxed(column({ordered, list}));
    new FloatingActionButton(
        page, {.text = l10n.newProject(), .onTap = [list] { list->scrollToBottom(); }});
    return page;
}

} // namespace orvel
