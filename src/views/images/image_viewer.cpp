/*
 * Puts an image pager into one of two settings, a full page or a sheet, and surrounds it with a
 * close button, a title and a counter. These texts follow the pager through onEachPage(), which
 * fills them in once and again at each page change. The pager itself handles turning and zooming.
 */
#include "views/images/image_viewer.h"

#include "l10n/display_text.h"
#include "utils/text.h"
#include "views/images/image_pager.h"
#include "views/kit/controls/label.h"
#include "views/kit/overlays/page.h"
#include "views/kit/overlays/sheet.h"

namespace orvel {

namespace {

// Besides the deepest zoom, this sets how large the pager reads a picture again for zooming.
constexpr double viewerMaxZoom = 5;
constexpr double previewMaxZoom = 4;
constexpr double previewHeight = 0.8;

IconButton* closeButton(Layer& layer) {
    return new IconButton({.icon = Icon::Close,
                           .tooltip = layer.ui().l10n().closeButton(),
                           .color = colors::white,
                           .onTap = [&layer] { layer.dismiss(); }});
}

// The pager does not signal the page it opens with, so `showPage` also runs at once. With the
// pager as context, the connection ends when the pager dies.
void onEachPage(ImagePager* pager, const Callback& showPage) {
    QObject::connect(pager, &ImagePager::pageChanged, pager, showPage);
    showPage();
}

/// A reader that reaches the pager names the picture that shows.
void nameEachPage(const AppLocalizations& l10n, ImagePager* pager) {
    // `l10n` is held by reference and must outlive the pager.
    onEachPage(pager, [&l10n, pager] {
        pager->setAccessibleName(imageDisplayLabel(l10n, pager->current()));
    });
}

Label* pageCounter(ImagePager* pager, const TextStyle& style) {
    Label* counter = label({}, style.colored(faded(colors::white, 0.7)), 1);
    // Keeps "2 / 5" in this order in a right-to-left language too.
    counter->setTextDirection(Qt::LeftToRight);
    onEachPage(pager, [counter, pager] { counter->setTextOrHide(pager->counterText()); });
    return counter;
}

} // namespace

QString imageDisplayLabel(const AppLocalizations& l10n, const ImageAsset& image) {
    // A label came from a file's name, or with a peer's project, and is shown on one line, as its
    // letters read, and cut as every other name from elsewhere: it may run to megabytes.
    QString label = plainName(image.label);
    return hasVisibleText(label) ? label : l10n.imageLabel();
}

void showImageViewer(const Ui& ui, const QList<ImageAsset>& images, int index) {
    Page& page = ui.pages.push(new Page(ui));
    auto* pager = new ImagePager(ui, images, index, viewerMaxZoom);
    page.setBackground(colors::black);
    page.appBar().setColor(colors::black);
    page.appBar().setLeading(closeButton(page));
    page.appBar().addAction(boxed(padded({16, 0}, pageCounter(pager, type::bodyMedium))));
    page.body().add(expanded(pager));
    // The title shows the bare label, with no word in its place when there is none; the accessible
    // name set below does have one.
    onEachPage(pager,
               [&page, pager] { page.appBar().setTitle(plainName(pager->current().label)); });
    nameEachPage(ui.l10n(), pager);
}

void showImagePreview(const Ui& ui, const QList<ImageAsset>& images, int index) {
    Sheet& sheet = ui.sheets.open({.padding = 0,
                                   .spacing = 0,
                                   .maxHeight = previewHeight,
                                   .fillsHeight = true,
                                   .scrolls = false,
                                   .hasHandle = false,
                                   .color = colors::black});
    sheet.panel().setDecoration({.color = colors::black, .radius = 16});
    auto* pager = new ImagePager(ui, images, index, previewMaxZoom);
    Label* title = label({}, type::titleMedium.semiBold().colored(colors::white), 1);
    sheet.add(row({.padding = {4, 0, 16, 4}, .spacing = 4},
                  {closeButton(sheet), expanded(title), pageCounter(pager, type::bodySmall)}));
    sheet.add(expanded(pager));
    // `ui` is copied because the handler still runs after this function has returned.
    onEachPage(pager, [ui, title, pager] {
        title->setText(imageDisplayLabel(ui.l10n(), pager->current()));
    });
    nameEachPage(ui.l10n(), pager);
}

} // namespace orvel
