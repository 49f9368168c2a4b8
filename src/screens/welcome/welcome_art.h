#pragma once

#include <QWidget>

class QSvgRenderer;

namespace orvel {

/// The picture beside the first run in a wide window: a story being told, under the product's
/// name. It has no words to translate.
class WelcomeArt : public QWidget {
    Q_OBJECT

public:
    WelcomeArt();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QSvgRenderer* _picture;
};

} // namespace orvel
