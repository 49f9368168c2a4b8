#include "screens/share/import_sheets.h"

#include "l10n/display_text.h"
#include "models/content/catalog_rules.h"
#include "scripture/reference_format.h"
#include "services/bundles/bundle_limits.h"
#include "utils/async.h"
#include "utils/clock_label.h"
#include "utils/literals.h"
#include "utils/text.h"
#include "views/kit/controls/button.h"
#include "views/kit/controls/icon_view.h"
#include "views/kit/controls/label.h"
#include "views/kit/controls/list_row.h"
#include "views/kit/controls/toggles.h"
#include "views/kit/layout/adaptive_control_row.h"
#include "views/kit/layout/lazy_column.h"
#include "views/kit/layout/surface.h"
#include "views/kit/overlays/sheet.h"
#include "views/trust/names_in_text.h"

#include <QTimer>

#include <algorithm>

namespace orvel {
namespace {

constexpr double bytesPerMegabyte = 1024.0 * 1024.0;
constexpr int largeButtonHeight = 56;

QWidget* centredLabel(const QString& text, const TextStyle& style) {
    return new Label({.text = text, .style = style, .align = TextAlign::Center});
}

/// "Signature: Verified ✓", with its icon.
QWidget* detailRow(const AppLocalizations& l10n, Icon icon, const QString& name,
                   const QString& value) {
    return boxed(row({.padding = {0, 6}, .spacing = 12},
                     {new IconView({.icon = icon, .size = 20, .color = colors::outline}),
                      label(l10n.labelWithColon(name), type::bodyMedium.semiBold()),
                      expanded(label(value, type::bodyMedium))}));
}

/// A tinted box with a warning.
QWidget* warningBox(Icon icon, const QString& text, const QColor& fill, const QColor& border,
                    const QColor& iconColor, const QColor& textColor) {
    return new Surface({.color = fill, .radius = 12, .border = border},
                       row({.padding = 12, .spacing = 12},
                           {new IconView({.icon = icon, .size = 22, .color = iconColor}),
                            expanded(label(text, type::bodyMedium.sized(13).colored(textColor)))}));
}

QWidget* authorCard(const AppLocalizations& l10n, const ImportSheetAuthor& shown) {
    const bool trusted = shown.trusted;
    const QColor fill = trusted ? colors::green50 : colors::orange50;
    const QColor border = trusted ? colors::green200 : colors::orange200;
    const QColor strong = trusted ? colors::green700 : colors::orange700;
    const BundleAuthor& author = shown.author;
    auto* avatar = new IconView(
        {.icon = trusted ? Icon::VerifiedUser : Icon::PersonOutline,
         .size = 24,
         .color = strong,
         .boxSize = 44,
         .box = {.color = trusted ? colors::green100 : colors::orange100, .radius = 22}});
    const QString name = shownName(author.displayName);
    // A fingerprint that no signature proves is as foreign as a name.
    const QString fingerprint = shownName(author.fingerprint);
    // The mark belongs to the name: it follows it rather than the card's far edge.
    auto* nameLine = new TrailingHugRow(
        label(isBlank(name) ? fingerprint : name, type::titleSmall.bold(), 1),
        new IconView(
            {.icon = trusted ? Icon::Verified : Icon::HelpOutline, .size = 16, .color = strong}),
        6);
    auto* details = column({.spacing = 2},
                           {nameLine, label(trusted ? l10n.trustedAuthor() : l10n.unknownAuthor(),
                                            type::bodySmall.colored(strong))});
    if (!fingerprint.isEmpty()) {
        details->add(row(
            {.spacing = 4},
            {new IconView({.icon = Icon::Fingerprint, .size = 12, .color = colors::outline}),
             expanded(label(fingerprint, type::bodySmall.sized(10).colored(colors::outline), 1))}));
    }
    return new Surface({.color = fill, .radius = 12, .border = border},
                       row({.padding = 12, .spacing = 12}, {avatar, expanded(details)}));
}

Icon headerIcon(bool trusted, bool failed) {
    return trusted ? Icon::Verified : failed ? Icon::GppBad : Icon::FolderOpen;
}

QColor headerColor(bool trusted, bool failed) {
    return trusted ? colors::green700 : failed ? colors::red700 : colors::primary;
}

/// A take's label, else its verses as people read them, else the title of its passage: the one
/// that the bundle brought along, else the one of that id that this device knows. A passage id
/// means nothing to the people who read the sheet, and a bundle need not carry the passage, so a
/// passage that stays unnamed, or whose title would show nothing, is named as any untitled one is.
QString importedTakeName(const BundleRecording& take, const BundleManifest& manifest,
                         const QList<CustomPassage>& knownPassages, const AppLocalizations& l10n) {
    const QString uiLanguage = l10n.localeName();
    // A blank name from elsewhere is no name, as on the take's own card; a control character in it
    // would show as a box, and a reversing mark would draw it as another name.
    if (const QString name = shownName(take.label.value_or(QString())); !isBlank(name)) {
        return name;
    }
    if (const auto verses = formatIndexReferences(take.indexReference, uiLanguage)) {
        return *verses;
    }
    if (!take.pericopeId.isEmpty()) {
        for (const QList<CustomPassage>* passages : {&manifest.customPassages, &knownPassages}) {
            const auto passage = std::ranges::find(*passages, take.pericopeId, &CustomPassage::id);
            if (passage == passages->end()) {
                continue;
            }
            if (QString title = shownName(passage->displayTitleForLanguage(uiLanguage));
                !isBlank(title)) {
                return title;
            }
        }
    }
    return l10n.customPassageFallbackTitle();
}

/// An unsigned bundle, or one whose signature failed, says so first.
void addSignatureWarnings(Sheet& sheet, const AppLocalizations& l10n,
                          const BundleImportResult& result) {
    if (!result.signatureValid) {
        sheet.add(warningBox(Icon::WarningAmber, l10n.unsignedBundleWarning(), colors::orange50,
                             colors::orange200, colors::orange700, colors::orange900));
    }
    if (result.signatureValid == false) {
        sheet.add(warningBox(Icon::GppBad, l10n.signatureFailedWarning(), colors::red50,
                             colors::red200, colors::red700, colors::red900));
    }
}

/// The project, the bundle's type and what it brought.
FlexLayout* importedDetails(const AppLocalizations& l10n, const BundleManifest& manifest,
                            int recordings) {
    auto* details = column({}, {});
    if (const QString project = shownName(manifest.project.name); !isBlank(project)) {
        details->add(detailRow(l10n, Icon::Folder, l10n.importProjectLabel(), project));
    }
    details->add(detailRow(l10n, Icon::LabelOutlined, l10n.bundleTypeLabel(),
                           localizedBundleTypeLabel(l10n, manifest.bundleType)));
    details->add(
        detailRow(l10n, Icon::Audiotrack, l10n.recordingsLabel(), QString::number(recordings)));
    // The comments themselves, as the snack bar after the sheet counts them: the files of the
    // voice notes among them are no count of comments.
    if (!manifest.comments.isEmpty()) {
        details->add(detailRow(l10n, Icon::ChatBubbleOutline, l10n.commentsLabel(),
                               QString::number(manifest.comments.size())));
    }
    return details;
}

QWidget* importedTakeList(const Ui& ui, const BundleManifest& manifest,
                          const QList<CustomPassage>& knownPassages) {
    constexpr int rowSpacing = 4;
    // A bundle may list tens of thousands of takes: their rows are made as they come into view.
    return new LazyColumn(
        manifest.recordings.size(),
        [ui, manifest, knownPassages](qsizetype index) -> QWidget* {
            const BundleRecording& take = manifest.recordings.at(index);
            const QString name = importedTakeName(take, manifest, knownPassages, ui.l10n());
            return boxed(row({.spacing = 8},
                             {new IconView({.icon = Icon::Mic, .size = 16}),
                              expanded(label(name, type::bodyMedium, 1)),
                              take.durationMs >= 1 ? label(formatDurationMs(take.durationMs),
                                                           type::bodySmall.colored(colors::outline))
                                                   : nullptr}));
        },
        rowSpacing);
}

/// The signature, and the encryption when the bundle had one.
FlexLayout* importChecks(const AppLocalizations& l10n, const BundleImportResult& result) {
    auto* checks =
        column({}, {detailRow(l10n, Icon::VerifiedUser, l10n.signatureLabel(),
                              result.signatureValid == true    ? l10n.signatureVerified()
                              : result.signatureValid == false ? l10n.signatureFailed()
                                                               : l10n.signatureUnsigned())});
    if (result.decrypted) {
        checks->add(detailRow(l10n, Icon::LockOutlined, l10n.encryptionLabel(),
                              *result.decrypted ? l10n.decrypted() : l10n.encrypted()));
    }
    return checks;
}

} // namespace

QString localizedBundleTypeLabel(const AppLocalizations& l10n, BundleType type) {
    switch (type) {
    case BundleType::refine:
        return l10n.bundleTypeRefine();
    case BundleType::backTranslation:
        return l10n.bundleTypeBackTrans();
    case BundleType::delivery:
        return l10n.bundleTypeDelivery();
    case BundleType::contribute:
        return l10n.bundleTypeContribute();
    case BundleType::sync:
        return l10n.bundleTypeSync();
    case BundleType::resources:
        return l10n.bundleTypeResources();
    }
    return {};
}

QString formatDurationMs(qint64 milliseconds) {
    // A bundle's lengths are the sender's word: rounding by adding first would overflow.
    const qint64 whole = std::max<qint64>(milliseconds, 0);
    return formatAudioSeconds(whole / 1000 + (whole % 1000 >= 500 ? 1 : 0));
}

QCoro::Task<bool> showImportPreview(Ui ui, BundleImportResult result,
                                    std::optional<ImportSheetAuthor> author) {
    const AppLocalizations& l10n = ui.l10n();
    const BundleManifest& manifest = result.manifest;
    // The sizes are the sender's word: a sum of lies could overflow, and no bundle holds more than
    // its limit.
    qint64 bytes = 0;
    for (const BundleRecording& take : manifest.recordings) {
        bytes += std::clamp<qint64>(take.fileSizeBytes, 0, maxBundleTotalBytes - bytes);
    }
    Sheet& sheet = ui.sheets.open({.spacing = 8});
    sheet.setObjectName(u"share-import-preview"_s);
    sheet.add(
        aligned(Align::Center,
                new IconView({.icon = Icon::LockOpen, .size = 48, .color = colors::green700})));
    const QString sender = author ? shownName(author->author.displayName) : QString();
    const QString project = shownName(manifest.project.name);
    const bool namesSender = !isBlank(sender);
    if (namesSender) {
        sheet.add(centredLabel(sender, type::titleLarge));
    }
    if (!isBlank(project)) {
        sheet.add(centredLabel(project, type::bodyLarge.muted()));
    } else if (!namesSender) {
        // A reader names a sheet by its first text, here a bare count; it is named for what it
        // offers instead, as the card that began the import is.
        sheet.setAccessibleName(l10n.importLabel());
    }
    auto* counts = row({.spacing = 8, .justify = Align::Center},
                       {new IconView({.icon = Icon::Mic, .size = 20}),
                        label(QString::number(manifest.recordings.size()), type::bodyLarge)});
    if (!manifest.comments.isEmpty()) {
        counts->add(gap(8));
        counts->add(new IconView({.icon = Icon::ChatBubbleOutline, .size = 20}));
        counts->add(label(QString::number(manifest.comments.size()), type::bodyLarge));
    }
    counts->add(gap(8));
    counts->add(new IconView({.icon = Icon::SdStorage, .size = 20}));
    counts->add(label(QString::number(double(bytes) / bytesPerMegabyte, 'f', 1) + u" MB"_s,
                      type::bodyLarge));
    sheet.add(counts);
    sheet.add(gap(8));
    sheet.add(
        row({.spacing = 12}, {expanded(new Button({.text = l10n.cancelButton(),
                                                   .kind = ButtonKind::Outlined,
                                                   .height = largeButtonHeight,
                                                   .fullWidth = true,
                                                   .onTap = [&sheet] { sheet.finish(false); }})),
                              expanded(new Button({.text = l10n.importLabel(),
                                                   .icon = Icon::Download,
                                                   .height = largeButtonHeight,
                                                   .fullWidth = true,
                                                   .onTap = [&sheet] { sheet.finish(true); }}))}));
    co_return (co_await sheet.result<bool>()).value_or(false);
}

void showImportResult(const Ui& ui, const BundleImportResult& result, int recordings,
                      const std::optional<ImportSheetAuthor>& author,
                      const QList<CustomPassage>& knownPassages, std::function<void()> onDone) {
    const AppLocalizations& l10n = ui.l10n();
    const BundleManifest& manifest = result.manifest;
    const bool failed = result.signatureValid == false;
    const bool trusted = author && author->trusted;
    Sheet& sheet = ui.sheets.open(
        {.spacing = 12, .heights = SheetHeights{.opening = 0.9, .least = 0.4, .most = 0.9}});
    sheet.setObjectName(u"share-import-result"_s);
    sheet.add(aligned(Align::Center, new IconView({.icon = headerIcon(trusted, failed),
                                                   .size = 56,
                                                   .color = headerColor(trusted, failed)})));
    sheet.add(centredLabel(l10n.bundleImported(), type::titleLarge));
    addSignatureWarnings(sheet, l10n, result);
    if (author) {
        sheet.add(authorCard(l10n, *author));
    }
    sheet.add(importedDetails(l10n, manifest, recordings));
    if (!manifest.recordings.isEmpty()) {
        sheet.add(card(importedTakeList(ui, manifest, knownPassages), 12));
    }
    sheet.add(importChecks(l10n, result));
    auto* done = new Button({.text = l10n.doneButton(),
                             .icon = Icon::Check,
                             .height = largeButtonHeight,
                             .fullWidth = true,
                             .onTap = [&sheet] { sheet.finish(true); }});
    sheet.footer().add(padded({24, 8, 24, 16}, done));
    sheet.setPrimaryAction(done);
    launch([](Sheet& sheet, std::function<void()> onDone) -> QCoro::Task<> {
        if (co_await sheet.result<bool>()) {
            // After the frame in which the sheet closes, so that the tab changes under it.
            QTimer::singleShot(0, std::move(onDone));
        }
    }(sheet, std::move(onDone)));
}

QCoro::Task<std::optional<Project>> showTextProjectDialog(Ui ui, QList<Project> projects,
                                                          Project preselected) {
    const AppLocalizations& l10n = ui.l10n();
    Sheet& dialog = ui.sheets.openDialog({.message = l10n.importTextChooseProject()});
    QList<ToggleRowOptions> rows;
    int selected = 0;
    for (const Project& project : projects) {
        if (project.id == preselected.id) {
            selected = int(rows.size());
        }
        // A project that came in a bundle keeps the name that the bundle gave it.
        rows.append({.title = shownProjectName(l10n, project.name),
                     .iconColor = colors::primary,
                     .padding = {0, 4}});
    }
    auto chosen = std::make_shared<int>(selected);
    dialog.add(new RadioGroup({.rows = rows,
                               .selected = selected,
                               .onChanged = [chosen](int index) { *chosen = index; }}));
    dialog.addCancelAction();
    dialog.addPrimaryAction(l10n.importLabel(), [&dialog, chosen] { dialog.finish(*chosen); });
    const auto index = co_await dialog.result<int>();
    if (!index || *index < 0 || *index >= projects.size()) {
        co_return std::nullopt;
    }
    co_return projects[*index];
}

QCoro::Task<std::optional<QString>> showExportLanguageSheet(Ui ui,
                                                            QList<ResourceLanguageGroup> groups) {
    std::ranges::stable_sort(groups, {}, &ResourceLanguageGroup::languageName);
    Sheet& sheet = ui.sheets.open({.title = ui.l10n().exportChooseLanguage()});
    sheet.setObjectName(u"share-export-language"_s);
    for (const ResourceLanguageGroup& group : groups) {
        // The name comes from the installed content, as its publisher wrote it, and a manifest
        // may hold megabytes of it.
        const QString name = plainName(group.languageName);
        sheet.add(
            new ListRow({.title = name.isEmpty() ? plainName(group.languageCode) : name,
                         .subtitle = formatContentBytes(group.sizeBytes),
                         .icon = Icon::Language,
                         .padding = {0, 8},
                         .onTap = [&sheet, code = group.languageCode] { sheet.finish(code); }}));
    }
    co_return co_await sheet.result<QString>();
}

QCoro::Task<BusyDialog> showTextImportProgressDialog(Ui ui) {
    return BusyDialog::show(
        ui, {.message = ui.l10n().importTextInProgress(), .name = u"share-text-import-progress"_s});
}

} // namespace orvel
