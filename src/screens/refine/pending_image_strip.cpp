/*
 * Shows a row of thumbnails, each with a remove badge over its corner. A tap on a badge only emits
 * the picture's id; the tile goes when the owner passes a list without it to setImages().
 */
#include "screens/refine/pending_image_strip.h"

#include "views/images/image_thumbnail.h"
#include "views/kit/controls/icon_view.h"
#include "views/kit/controls/label.h"

namespace orvel {

namespace {

constexpr int thumbnailSide = 64;
/// How far the badge reaches beyond the picture's corner.
constexpr int overhang = 8;
constexpr int targetSide = 48;

} // namespace

PendingImageStrip::PendingImageStrip(const Ui& ui)
    : FadingChipRow({}, {.padding = {12, 0}}), _ui(ui) {
    hide();
}

void PendingImageStrip::setImages(const QList<ImageAsset>& images) {
    // Stores the new list and compares the old one with it. The composer bar calls this on every
    // refresh, so an equal list must leave the tiles, and any keyboard focus in them, alone.
    if (std::exchange(_images, images) == images) {
        return;
    }
    content().clear();
    for (const ImageAsset& image : images) {
        content().add(createTile(image));
    }
    setShown(*this, !images.isEmpty());
}

QWidget* PendingImageStrip::createTile(const ImageAsset& image) {
    auto* badge =
        new IconView({.icon = Icon::Close,
                      .size = 14,
                      .color = colors::white,
                      .boxSize = 20,
                      .box = {.color = faded(colors::black, 160 / 255.0), .radius = fullyRound}});
    // The id is copied, since the tap comes long after the `image` reference is gone.
    auto* remove =
        new Tappable({.decoration = {.radius = 12},
                      .onTap = [this, id = image.id] { emit removeRequested(id); }},
                     row({.padding = 4, .align = Align::Start, .justify = Align::End}, {badge}));
    remove->setFixedSize(targetSide, targetSide);
    _ui.onLanguage(
        remove, [remove](const AppLocalizations& l10n) { remove->setTooltip(l10n.removeImage()); });

    QWidget* tile = boxed(
        padded({0, overhang, overhang, 0},
               new ImageThumbnail({.path = image.path, .size = {thumbnailSide, thumbnailSide}})));
    // A second layer over the picture, so that the badge changes sides with the language.
    QWidget* corner = boxed(row({.align = Align::Start, .justify = Align::End}, {remove}));
    corner->setParent(tile);
    // The layer is in no layout of the tile, so it is sized by hand: 64 + 8 = 72 a side, the
    // picture with its overhang.
    corner->resize(thumbnailSide + overhang, thumbnailSide + overhang);
    return tile;
}

} // namespace orvel
