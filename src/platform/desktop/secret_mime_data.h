#pragma once

#include <QMimeData>

#include <memory>

namespace orvel {

/// Text for the clipboard, marked as a secret where the system has a way to say so, so that
/// clipboard histories and password managers keep no copy of it and a cloud clipboard does not
/// send it on.
[[nodiscard]] std::unique_ptr<QMimeData> secretMimeData(const QString& text);

} // namespace orvel
