#include "views/kit/theme/type_faces.h"

#include "utils/async.h"
#include "views/kit/theme/text_style.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QImage>

namespace orvel {

QCoro::Task<> loadFontList() {
    co_await offThreadInBackground([] {
        QFontDatabase::families();
        // Measured against an image, as fonts are used away from the interface thread.
        const QImage device(1, 1, QImage::Format_ARGB32_Premultiplied);
        QFontMetricsF(type::bodyMedium.font(), &device).height();
    });
}

QCoro::Task<> prepareTypeFaces(std::function<bool()> waiting) {
    co_await loadFontList();
    // Texts that name no font of the kit are drawn in the application's.
    if (!waiting()) {
        co_return;
    }
    QFontMetricsF(QGuiApplication::font()).height();
    co_await delay(std::chrono::milliseconds::zero());
    // At their own weights only: a start that reads a large library checks for long enough to
    // make every face, on a processor that the reading needs, and the first screen draws few of
    // the heavier ones, which are made as they are first drawn.
    const TextStyle scale[] = {type::bodyMedium,    type::bodyLarge,      type::bodySmall,
                               type::titleLarge,    type::titleMedium,    type::titleSmall,
                               type::labelLarge,    type::labelMedium,    type::labelSmall,
                               type::headlineLarge, type::headlineMedium, type::headlineSmall};
    for (const TextStyle& style : scale) {
        if (!waiting()) {
            co_return;
        }
        QFontMetricsF(style.font()).height();
        co_await delay(std::chrono::milliseconds::zero());
    }
}

} // namespace orvel
