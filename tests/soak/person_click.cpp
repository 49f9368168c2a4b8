/*
 * Finds the point where a control can really be clicked, and clicks there through the native
 * window. The wait looks at the control again and again, noting what stands in the way each time,
 * and the caller passes the resulting point to clickAt().
 */
#include "soak/person_click.h"

#include "support/ui/ui_driver.h"
#include "support/waiting.h"
#include "utils/literals.h"
#include "views/kit/controls/button.h"

#include <QTest>
#include <QWindow>

namespace orvel::test {
namespace {

QString describe(const QWidget* widget) {
    if (!widget) {
        return u"nothing"_s;
    }
    QString text = QString::fromLatin1(widget->metaObject()->className());
    if (!widget->objectName().isEmpty()) {
        text += u" \""_s + widget->objectName() + u'"';
    }
    return text;
}

/// A sheet on its way in lets presses pass through its panel.
bool isRising(const QWidget& control) {
    // The attribute may sit on any ancestor, such as the sheet's panel, so the whole chain is
    // searched.
    for (const QWidget* part = &control; part; part = part->parentWidget()) {
        if (part->testAttribute(Qt::WA_TransparentForMouseEvents)) {
            return true;
        }
    }
    return false;
}

} // namespace

ClickSpot waitUntilClickable(const UiDriver& ui, QWidget& window, const QString& name,
                             std::chrono::milliseconds patience) {
    ClickSpot spot;
    std::optional<QRect> lastPlace;
    const bool clickable = waitUntil(
        [&] {
            // Looked up anew each time, since the control may vanish or be replaced between two
            // looks.
            QWidget* control = ui.tryFind(name);
            const auto* button = dynamic_cast<const ButtonBase*>(control);
            const std::optional<QRect> place =
                control ? std::optional(QRect(control->mapTo(&window, QPoint()), control->size()))
                        : std::nullopt;
            // Needs the same place twice running, so the first look never succeeds. With tops of
            // 300, 280 and 280, the third does. A control that vanishes starts again.
            const bool kept = place && !place->isEmpty() && place == lastPlace;
            lastPlace = place;
            if (!control) {
                spot.obstacle = u"not shown"_s;
            } else if (!control->isEnabled() || (button && button->isBusy())) {
                spot.obstacle = u"not ready"_s;
            } else if (isRising(*control)) {
                spot.obstacle = u"still rising"_s;
            } else if (!kept) {
                spot.obstacle = u"still moving"_s;
            } else if (QWidget* under = window.childAt(place->center());
                       under != control && !control->isAncestorOf(under)) {
                // A child of the control, such as its label, counts as the control itself; no
                // widget at all gives "under nothing".
                spot.obstacle = u"under "_s + describe(under);
            } else {
                spot.point = place->center();
                return true;
            }
            return false;
        },
        patience);
    if (clickable) {
        // Earlier looks left their reason here. After a timeout the last one stays for the caller
        // to print.
        spot.obstacle.clear();
    }
    return spot;
}

void clickAt(const UiDriver& ui, QWidget& window, QPoint point) {
    // Sent to the window and not to a widget, so whatever lies on top at that point receives it.
    QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, point);
    ui.settle();
}

} // namespace orvel::test
