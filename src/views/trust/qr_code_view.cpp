/*
 * Encodes a text as a QR code and paints it in the middle of a rounded light panel. `setText`
 * encodes once into an image of one pixel per module, which the size hint and the painting both
 * read. An empty text, or one that cannot be encoded, leaves that image null, and the panel is
 * then painted bare.
 */
#include "views/trust/qr_code_view.h"

#include "views/kit/controls/accessibility.h"
#include "views/kit/theme/colors.h"

#include <QPainter>
#include <QPainterPath>

#include <qrencode.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace orvel {
namespace {

/// The light margin that readers need around the code, in modules.
constexpr int quietZone = 4;
/// The least side of a module, in logical pixels, that a phone's camera reads from a screen.
constexpr int readableModuleSide = 3;
constexpr double panelRadius = 16;

QImage encode(const QString& text) {
    const QByteArray utf8 = text.toUtf8();
    // Version 0 lets the library pick the smallest code that holds the bytes. It returns null when
    // it fails, as for a text too long for any code.
    const std::unique_ptr<QRcode, decltype(&QRcode_free)> code(
        QRcode_encodeData(int(utf8.size()), reinterpret_cast<const unsigned char*>(utf8.data()), 0,
                          QR_ECLEVEL_M),
        &QRcode_free);
    if (!code) {
        return {};
    }
    // A pixel here is an index into the two colours: 0 is light and 1 is dark.
    QImage modules(code->width, code->width, QImage::Format_Mono);
    modules.setColor(0, colors::surfaceContainerLowest.rgba());
    modules.setColor(1, colors::onSurface.rgba());
    for (int y = 0; y < code->width; ++y) {
        for (int x = 0; x < code->width; ++x) {
            // The lowest bit of each byte says whether the module is dark.
            modules.setPixel(x, y, code->data[y * code->width + x] & 1);
        }
    }
    return modules;
}

} // namespace

QrCodeView::QrCodeView(int side) : _side(side) {
    makePicture(*this);
    QSizePolicy policy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

// With the default side of 220, a code of 57 modules needs (57 + 8) * 3 = 195 and stays at 220,
// while one of 77 needs 255 and gets it.
QSize QrCodeView::sizeHint() const {
    const int readable =
        _modules.isNull() ? 0 : (_modules.width() + 2 * quietZone) * readableModuleSide;
    const int side = std::max(_side, readable);
    return {side, side};
}

// Square up to the hinted side: 180 wide gives 180 high, but 400 wide still gives 220 when that is
// the hint.
int QrCodeView::heightForWidth(int width) const {
    return std::min(width, sizeHint().height());
}

void QrCodeView::setText(const QString& text) {
    if (text == _text) {
        return;
    }
    _text = text;
    _modules = text.isEmpty() ? QImage() : encode(text);
    updateGeometry();
    update();
}

void QrCodeView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath panel;
    panel.addRoundedRect(rect(), panelRadius, panelRadius);
    painter.fillPath(panel, colors::surfaceContainerLowest);
    if (_modules.isNull()) {
        return;
    }
    // Whole device pixels per module, centred; the rest of the side is extra margin.
    const double ratio = devicePixelRatioF();
    // A side of 220 at a ratio of 1.25 has 275 device pixels. A code of 25 modules spans 33, so
    // each gets 8 pixels, the code takes 200, and the margin of 37.5 rounds to 38.
    const int sideInPixels = int(std::floor(std::min(width(), height()) * ratio));
    const int span = _modules.width() + 2 * quietZone;
    const int moduleInPixels = std::max(1, sideInPixels / span);
    const int codeInPixels = moduleInPixels * _modules.width();
    const int left = int(std::round((width() * ratio - codeInPixels) / 2));
    const int top = int(std::round((height() * ratio - codeInPixels) / 2));
    painter.save();
    // Undoes the device pixel ratio, so that the rectangle below counts in device pixels.
    // Smoothing is off, as it would blur the module edges.
    painter.scale(1 / ratio, 1 / ratio);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.drawImage(QRect(left, top, codeInPixels, codeInPixels), _modules);
    painter.restore();
}

} // namespace orvel
