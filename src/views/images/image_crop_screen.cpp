/*
 * Runs the cropping of one picture as a page that ends with bytes. It decodes the bytes on a
 * worker for the crop view, and when the user confirms, cuts the original bytes by the fractions
 * the view reports, so the size decoded for display does not matter. Bytes that cannot be decoded
 * or cut are handed back unchanged.
 */
#include "views/images/image_crop_screen.h"

#include "services/images/image_codec.h"
#include "utils/async.h"
#include "views/images/crop_view.h"
#include "views/kit/controls/busy_overlay.h"
#include "views/kit/overlays/page.h"

#include <QKeyEvent>

namespace orvel {

namespace {

class ImageCropScreen : public Page {
public:
    ImageCropScreen(const Ui& ui, QByteArray bytes) : Page(ui), _bytes(std::move(bytes)) {
        setBackground(colors::black);
        appBar().setColor(colors::black);
        appBar().setTitle(ui.l10n().cropImageTitle());
        appBar().setLeading(new IconButton({.icon = Icon::Close,
                                            .tooltip = ui.l10n().closeButton(),
                                            .onTap = [this] { dismiss(); }}));
        _done = appBar().addAction({.icon = Icon::Check,
                                    .tooltip = ui.l10n().doneButton(),
                                    .onTap = [this] { launch(crop()); }});
        _view->setAccessibleName(ui.l10n().cropImageTitle());
        body().add(expanded(_view));
        // Comes last: the task runs at once up to its first wait, and setBusy() already needs
        // `_done`.
        launch(load());
    }

protected:
    // The crop view ignores keys other than the arrows, so Enter reaches the page from there too.
    void keyPressEvent(QKeyEvent* event) override {
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
            _done->click();
        } else {
            Page::keyPressEvent(event);
        }
    }

private:
    void setBusy(bool busy) {
        _done->setAvailable(!busy);
        _busy->setVisible(busy);
    }

    QCoro::Task<> load() {
        setBusy(true);
        try {
            _view->setImage(co_await guarded(this, offThread([bytes = _bytes] {
                                                 return decodeImage(bytes, storedImageMaxSide);
                                             })));
            setBusy(false);
            _view->setFocus();
        } catch (const ImageFormatException&) {
            finish(_bytes);
        }
    }

    QCoro::Task<> crop() {
        setBusy(true);
        try {
            // The bytes and the part are copied before the wait, so the worker reads neither the
            // page nor a frame moved meanwhile.
            finish(co_await guarded(this, offThread([bytes = _bytes, part = _view->part()] {
                                        return cropImage(bytes, part);
                                    })));
        } catch (const ImageFormatException&) {
            finish(_bytes);
        }
    }

    QByteArray _bytes;
    CropView* _view = new CropView;
    // Declared after `_view`, which it is built with.
    BusyOverlay* _busy = new BusyOverlay(_view, colors::white);
    IconButton* _done = nullptr;
};

} // namespace

QCoro::Task<std::optional<QByteArray>> showImageCropper(const Ui& ui, const QByteArray& bytes) {
    return ui.pages.push(new ImageCropScreen(ui, bytes)).result<QByteArray>();
}

} // namespace orvel
