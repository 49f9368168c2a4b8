#include "app/launcher/font_warnings.h"

#include <QString>

namespace orvel {

void silenceFontFallbackWarnings() {
    // The message has no logging category, so no filter rule can single it out.
    static const QtMessageHandler next = qInstallMessageHandler(
        [](QtMsgType type, const QMessageLogContext& context, const QString& message) {
            if (!message.contains(u"OpenType support missing for")) {
                next(type, context, message);
            }
        });
}

} // namespace orvel
