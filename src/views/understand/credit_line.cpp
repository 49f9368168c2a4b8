/*
 * Draws a tappable line of small print that credits a source, and opens sheets with licence
 * notices. The line merely runs the callback it was given, so its creator decides what a tap does.
 * showLicenseSheet() lays out whatever texts it gets, and showStudyGuideLicense() calls it with
 * those of the study guide.
 */
#include "views/understand/credit_line.h"

#include "services/understand/content_licenses.h"
#include "views/kit/controls/icon_view.h"
#include "views/kit/controls/label.h"
#include "views/kit/layout/flex_layout.h"
#include "views/kit/overlays/sheet.h"
#include "views/kit/ui.h"

namespace orvel {
namespace {

constexpr int creditIconSize = 14;
constexpr int licenseIconSize = 40;

} // namespace

CreditLine::CreditLine(const QString& text, Callback onTap)
    : Tappable({.decoration = {.radius = 8}, .onTap = std::move(onTap)}),
      _text(new Label({.text = text, .style = type::labelSmall.colored(colors::outline)})) {
    setLayout(
        row({.padding = {16, 10, 16, 6}, .spacing = 6},
            {iconView(Icon::InfoOutlined, creditIconSize, colors::outline), expanded(_text)}));
    setAccessibleName(text);
}

// The accessible name is a copy of the text, so both change together; otherwise a screen reader
// would go on reading the old credit.
void CreditLine::setText(const QString& text) {
    _text->setText(text);
    setAccessibleName(text);
}

QString CreditLine::text() const {
    return _text->text();
}

void showLicenseSheet(const Ui& ui, const LicenseSheetOptions& options) {
    // Spacing is 0 because the gaps set the distances: 12 below the icon, 8 below the title.
    Sheet& sheet = ui.sheets.open({.padding = 24, .spacing = 0});
    sheet.add(aligned(Align::Center, iconView(options.icon, licenseIconSize, options.accent)));
    sheet.add(gap(12));
    sheet.add<Label>(
        {.text = options.title, .style = type::titleMedium.bold(), .align = TextAlign::Center});
    sheet.add(gap(8));
    sheet.add<Label>({.text = options.notice,
                      .style = type::bodyMedium.muted().withLeading(1.5),
                      .align = TextAlign::Center});
}

QString studyGuideCredit(const Ui& ui) {
    return ui.l10n().fiaAttribution();
}

void showStudyGuideLicense(const Ui& ui) {
    showLicenseSheet(ui, {.title = ui.l10n().fiaLicenseTitle(),
                          .icon = Icon::School,
                          .accent = colors::blue,
                          .notice = studyGuideLicenseNotice()});
}

} // namespace orvel
