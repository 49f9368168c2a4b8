#pragma once

#include <QImage>
#include <QWidget>

namespace orvel {

/// A QR code of a text on a white panel with round corners. Its modules fall on whole device
/// pixels, so that it stays sharp at any scale and a camera reads it from a screen. It takes the
/// side it is given, or more where a long text needs it for modules a camera can read, and keeps
/// square in less room. Its text may be a secret, so a screen reader hears only the name that its
/// holder gives it.
class QrCodeView : public QWidget {
public:
    explicit QrCodeView(int side = 220);

    void setText(const QString& text);
    [[nodiscard]] const QString& text() const { return _text; }
    /// Modules on a side, quiet zone excluded; 0 when the text cannot be encoded.
    [[nodiscard]] int moduleCount() const { return _modules.width(); }

    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] bool hasHeightForWidth() const override { return true; }
    [[nodiscard]] int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString _text;
    /// One pixel per module, dark on light.
    QImage _modules;
    int _side;
};

} // namespace orvel
