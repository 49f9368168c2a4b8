#include "views/reference_cards/copyright_sheet.h"

#include "l10n/display_text.h"
#include "models/passages/usage_restriction.h"
#include "models/references/bible_translation_info.h"
#include "utils/async.h"
#include "views/audio_cards/card_colors.h"
#include "views/end_user_terms/end_user_terms_context.h"
#include "views/end_user_terms/end_user_terms_dialog.h"
#include "views/kit/controls/button.h"
#include "views/kit/controls/label.h"
#include "views/kit/overlays/sheet.h"

namespace orvel {
namespace {

constexpr double accentFillOpacity = 0.09;
constexpr double plainFillOpacity = 0.5;

FlexItem centeredItem(QWidget* widget) {
    return aligned(Align::Center, widget);
}

/// The notice as stored, each of its lines set apart: a mark of direction left open in the rights
/// text would otherwise turn the address and the licence below it around too.
QString noticeShown(const QString& notice) {
    // Empty parts are kept, so "A\n\nB" gives three lines and comes back with its blank line
    // intact.
    QStringList lines = notice.split(u'\n');
    for (QString& line : lines) {
        if (!line.isEmpty()) {
            line = isolated(line);
        }
    }
    return lines.join(u'\n');
}

} // namespace

// A default QColor is invalid, which is how a note without an accent is told apart.
UsageNote::UsageNote(const Options& options)
    : Surface({.color = options.accent.isValid()
                            ? faded(options.accent, accentFillOpacity)
                            : faded(colors::surfaceContainerHighest, plainFillOpacity),
               .radius = 12}) {
    auto* text = column({.spacing = 4}, {});
    // Without a title no label is added, so the body does not start below an empty line.
    if (!options.title.isEmpty()) {
        text->add(label(options.title, type::bodyMedium.bold()));
    }
    text->add(label(options.body, type::bodySmall.muted().withLeading(1.45)));
    setLayout(row(
        {.padding = 14, .spacing = 12, .align = Align::Start},
        {iconView(options.icon, 20, colorOr(options.accent, colors::primary)), expanded(text)}));
}

void showCopyrightSheet(const EndUserTermsContext& app, const BibleTranslationInfo& info) {
    const AppLocalizations& l10n = app.l10n();
    Sheet& sheet = app.ui.sheets.open({.padding = 24, .spacing = 0});
    sheet.add(centeredItem(iconView(Icon::MenuBook, 40, colors::primary)));
    sheet.add(gap(12));
    sheet.add<Label>(
        {.text = plainName(info.displayTitleForUiLanguage(app.ui.localization.language())),
         .style = type::titleMedium.bold(),
         .align = TextAlign::Center});
    sheet.add(gap(8));
    sheet.add<Label>({.text = noticeShown(info.copyrightNotice()),
                      .style = type::bodyMedium.muted().withLeading(1.5),
                      .align = TextAlign::Center});

    // Tested first, so that the branch below is left with the restrictions other than app-only.
    if (isAppOnlyUsage(info.usageRestriction)) {
        sheet.add(gap(16));
        sheet.add<UsageNote>({.icon = Icon::Lock,
                              .title = l10n.licenseAppOnlyTitle(),
                              .body = l10n.licenseAppOnlyBody(),
                              .accent = colors::playingAccent});
        sheet.add(gap(12));
        // The tap handler holds a reference to app, so the context must outlive the sheet. The
        // translation info is read only while the sheet is being filled.
        auto* reread =
            sheet.add<Button>({.text = l10n.endUserTermsReread(),
                               .icon = Icon::Lock,
                               .kind = ButtonKind::Outlined,
                               .height = 48,
                               .fullWidth = true,
                               .onTap = [&app] { launch(showEndUserTermsReader(app)); }});
        reread->setObjectName("endUserTermsReread");
    } else if (info.hasUsageRestriction()) {
        sheet.add(gap(16));
        sheet.add<UsageNote>({.icon = Icon::Lock,
                              .title = l10n.licenseReferenceOnlyTitle(),
                              .body = l10n.licenseReferenceOnlyBody(),
                              .accent = colors::playingAccent});
        sheet.add(gap(8));
        // Given no accent, so it stands on the plain surface beneath the coloured note.
        sheet.add<UsageNote>({.icon = Icon::InfoOutlined, .body = l10n.licenseNonCommercialNote()});
    }
}

} // namespace orvel
