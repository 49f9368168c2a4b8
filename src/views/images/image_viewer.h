#pragma once

#include "models/comments/image_asset.h"
#include "views/kit/ui.h"

#include <QList>

namespace orvel {

/// Opens a comment's pictures on a page of their own, at `index`.
void showImageViewer(const Ui& ui, const QList<ImageAsset>& images, int index);

/// Opens a passage's pictures in a sheet, at `index`.
void showImagePreview(const Ui& ui, const QList<ImageAsset>& images, int index);

/// The picture's label, or the word for a picture when it has none.
[[nodiscard]] QString imageDisplayLabel(const AppLocalizations& l10n, const ImageAsset& image);

} // namespace orvel
