#include "views/cloud_backup/cloud_status_banner.h"

#include "utils/text.h"
#include "views/kit/controls/accessibility.h"
#include "views/kit/controls/icon_view.h"
#include "views/kit/controls/label.h"

#include <QEvent>

namespace orvel {
namespace {

constexpr double calmOpacity = 0.45;

} // namespace

CloudStatusBanner::CloudStatusBanner(const Options& options)
    : Surface({.radius = 12}),
      _icon(iconView(Icon::CheckCircleOutline, 20)),
      _message(new Label({.style = type::bodyMedium})) {
    setLayout(row({.padding = {16, 12}, .spacing = 12, .align = Align::Start},
                  {_icon, expanded(_message)}));
    // It tells the outcome of what the user asked for, which a reader must hear without looking
    // for it.
    makeAlert(*this, options.message);
    setMessage(options.message, options.isError);
}

void CloudStatusBanner::setMessage(const QString& message, bool isError, Heard heard) {
    _isError = isError;
    QColor calm = colors::primaryContainer;
    calm.setAlphaF(calmOpacity);
    setDecoration({.color = isError ? colors::errorContainer : calm, .radius = 12});
    const QColor content = isError ? colors::onErrorContainer : colors::onPrimaryContainer;
    _icon->setIcon(isError ? Icon::ErrorOutline : Icon::CheckCircleOutline);
    _icon->setColor(content);
    _message->setColor(content);
    const bool news = heard == Heard::always || message != _message->text();
    _message->setText(message);
    // The marks that keep a reason's words in order on screen are not for a reader to say.
    setAccessibleName(withoutDirectionalFormatting(message));
    if (news && !message.isEmpty() && isVisible()) {
        announceAlert(*this);
    }
}

bool CloudStatusBanner::event(QEvent* event) {
    // A banner that comes back with a message is news again.
    if (event->type() == QEvent::Show && !event->spontaneous() && !_message->text().isEmpty()) {
        announceAlert(*this);
    }
    return Surface::event(event);
}

} // namespace orvel
