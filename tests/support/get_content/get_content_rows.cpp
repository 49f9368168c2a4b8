/*
 * Looks up rows in the Get Content screen's list and clicks inside them through the list's view.
 * Rows are found in the list's own data, and the position found there serves as the row number in
 * the view's model, so both must keep the same order.
 */
#include "support/get_content/get_content_rows.h"

#include "screens/get_content/get_content_screen.h"
#include "support/ui/ui_driver.h"
#include "views/kit/lists/list_view.h"

namespace orvel::test {

std::optional<ContentRow> bookRow(const GetContentScreen& screen, const QString& entryId) {
    for (const ContentRow& row : screen.list().rows()) {
        if (row.entryId == entryId) {
            return row;
        }
    }
    return std::nullopt;
}

bool tapRow(const UiDriver& ui, const GetContentScreen& screen, const QString& key,
            ContentRowZone zone) {
    ListView& view = screen.list().view();
    const QList<ContentRow>& rows = screen.list().rows();
    for (int at = 0; at < rows.size(); ++at) {
        if (rows.at(at).key != key) {
            continue;
        }
        const QModelIndex index = view.model()->index(at, 0);
        // The click goes to a point of the viewport, so the row is scrolled into view before the
        // rectangles of its zones are read.
        view.scrollTo(index);
        for (const RowZone& found : view.zonesOf(index)) {
            if (found.id == static_cast<int>(zone)) {
                ui.click(*view.viewport(), found.rect.center());
                return true;
            }
        }
    }
    // Also reached when the key matched but its row lacked the zone, as the loop then goes on to
    // later rows.
    return false;
}

} // namespace orvel::test
