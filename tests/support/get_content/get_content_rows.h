#pragma once

#include "screens/get_content/content_list.h"
#include "screens/get_content/content_rows.h"

namespace orvel {
class GetContentScreen;
} // namespace orvel

namespace orvel::test {

class UiDriver;

/// The row of the open Get Content page that shows the book `entryId`.
[[nodiscard]] std::optional<ContentRow> bookRow(const GetContentScreen& screen,
                                                const QString& entryId);

/// Scrolls to the row of the open Get Content page whose key is `key` and clicks its `zone`, as a
/// tap would. False when the page shows no such row, or the row no such zone.
[[nodiscard]] bool tapRow(const UiDriver& ui, const GetContentScreen& screen, const QString& key,
                          ContentRowZone zone);

} // namespace orvel::test
