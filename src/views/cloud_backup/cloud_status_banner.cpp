#include "views/cloud_backup/cloud_status_banner.h"

#include "views/kit/controls/icon_view.h"
#include "views/kit/controls/label.h"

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
    setMessage(options.message, options.isError);
}

void CloudStatusBanner::setMessage(const QString& message, bool isError) {
    _isError = isError;
    QColor calm = colors::primaryContainer;
    calm.setAlphaF(calmOpacity);
    setDecoration({.color = isError ? colors::errorContainer : calm, .radius = 12});
    const QColor content = isError ? colors::onErrorContainer : colors::onPrimaryContainer;
    _icon->setIcon(isError ? Icon::ErrorOutline : Icon::CheckCircleOutline);
    _icon->setColor(content);
    _message->setColor(content);
    _message->setText(message);
    setAccessibleName(message);
}

} // namespace orvel
