/*
 * Draws an author as an icon beside a name and a fingerprint, and opens a sheet with the whole
 * fingerprint on a tap. Everything shown is derived in refresh() from the options last given to
 * set(), which sorts authors into unattributed, imported and the rest. Only the last kind gets the
 * name found in the identity store, which passes through authorName() to be cleaned and through
 * spansFor() to be styled.
 */
#include "views/identity/identity_label.h"

#include "l10n/display_text.h"
#include "models/authorship/author_binding.h"
#include "models/comments/refine_comment.h"
#include "providers/identities/identity_store.h"
#include "providers/orvel_app_state.h"
#include "utils/text.h"
#include "views/context/view_context.h"
#include "views/kit/controls/icon_view.h"
#include "views/kit/overlays/sheet.h"
#include "views/kit/overlays/snack_bar.h"

namespace orvel {
namespace {

constexpr double normalSize = 11;
constexpr double compactSize = 12.5;
constexpr int shortFingerprintLength = 12;

} // namespace

IdentityLabel::IdentityLabel(const ViewContext& app, const Options& options)
    : Tappable({.decoration = {.radius = 4}}),
      _app(app),
      _iconPlace(row()),
      _text(label({}, type::labelSmall, 1)) {
    setLayout(row({.spacing = 3}, {_iconPlace, _text}));
    // The label is never stretched past the width it asks for, so a tap on the empty space beside
    // it isn't a tap on the author.
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    // The options are read at the tap, so the sheet follows a later set(). For an imported author
    // authorName() is empty, and the sheet shows the fingerprint alone.
    setOnTap([this] { showIdentityDetail(_app.ui, authorName(), _options.authorFingerprint); });
    set(options);
}

IdentityLabel* IdentityLabel::forComment(const ViewContext& app, const QColor& color,
                                         const RefineComment& comment,
                                         const std::optional<TextStyle>& style) {
    return new IdentityLabel(app, {.authorFingerprint = comment.authorFingerprint,
                                   .imported = comment.authorIsImported,
                                   .style = style,
                                   .iconSize = 12,
                                   .color = color,
                                   .compact = true});
}

void IdentityLabel::set(const Options& options) {
    _options = options;
    refresh();
}

void IdentityLabel::refresh() {
    const bool isEmpty = _options.authorFingerprint.isEmpty();
    const bool unattributed = isUnattributedAuthorFingerprint(_options.authorFingerprint);
    const bool unverified = unattributed || _options.imported;
    // True for an imported author with a fingerprint of their own, who is greyed to the outline
    // colour; an unattributed one keeps the colour from the options.
    const QColor color = unverified && !unattributed ? colors::outline : _options.color;

    // Without a real fingerprint there is nothing for the sheet to show or copy.
    setInteractive(!isEmpty && !unattributed);
    // Cleared first, as each set() comes through here and would otherwise add another icon.
    _iconPlace->clear();
    if (!isEmpty && _options.iconSize > 0) {
        _iconPlace->add(
            iconView(unverified ? Icon::PersonOutline : Icon::Person, _options.iconSize, color));
    }
    _text->setVisible(!isEmpty);
    // Only the words for an unknown author are shown here, without a fingerprint, and a given
    // style is used whole, colour included.
    if (unattributed) {
        const TextStyle usual =
            TextStyle{.size = _options.compact ? compactSize : normalSize, .color = color}
                .semiBold();
        _text->setSpans({{_app.l10n().unknownAuthor(), _options.style.value_or(usual)}});
        setAccessibleName(_text->text());
        return;
    }
    const QString name = unverified ? _app.l10n().unknownAuthor() : authorName();
    _text->setSpans(spansFor(name, color));
    const QString& fingerprint = _options.authorFingerprint;
    // Built from the plain strings, without the isolation that spansFor() adds for drawing.
    setAccessibleName(name.isEmpty() ? fingerprint : name + separator() + fingerprint);
}

QString IdentityLabel::separator() const {
    return _options.compact ? u"  "_s : u" · "_s;
}

QString IdentityLabel::authorName() const {
    const QString& fingerprint = _options.authorFingerprint;
    // A name that another install chose may hold anything, such as an override that would draw
    // it reversed on its line and in its sheet.
    const QString name =
        trim(printableName(_app.state.identities().resolveDisplayName(fingerprint)));
    // A result that only repeats the fingerprint, whole or cut to its first 12 characters, counts
    // as no name; otherwise the label would show the same characters twice.
    const bool hasName = name != fingerprint && name != fingerprint.left(shortFingerprintLength);
    return hasName && !_options.imported ? name : QString();
}

QList<TextSpan> IdentityLabel::spansFor(const QString& name, const QColor& color) const {
    // Each part is set apart, so that a name in another script than the fingerprint's neither
    // turns the line around nor changes places with the fingerprint.
    const QString fingerprint = isolated(_options.authorFingerprint);
    if (!_options.compact) {
        const TextStyle style =
            _options.style.value_or(TextStyle{.size = normalSize, .color = color}.semiBold());
        // A given style keeps its own colour here, except for an imported author, whose grey has
        // to win.
        return {{name.isEmpty() ? fingerprint : isolated(name) + separator() + fingerprint,
                 _options.imported ? style.colored(color) : style}};
    }
    // The compact form takes only the size from a given style; weight and colour are set here.
    const TextStyle strong =
        TextStyle{.size = _options.style ? _options.style->size : compactSize, .color = color}
            .bold();
    if (name.isEmpty()) {
        return {{fingerprint, strong}};
    }
    // The fingerprint steps back behind the name: at the usual 12.5 it is drawn at 10, and with a
    // style of size 14 at 11.5.
    const TextStyle faint{.size = strong.size - 2.5, .weight = 500, .color = faded(color, 0.6)};
    return {{isolated(name), strong}, {separator() + fingerprint, faint}};
}

// An empty name leaves out the title, so the sheet holds just the picture and the fingerprint.
void showIdentityDetail(const Ui& ui, const QString& name, const QString& fingerprint) {
    Sheet& sheet = ui.sheets.open({.padding = {24, 8, 24, 24}});
    sheet.add(aligned(Align::Center, avatar(Icon::Person, 56)));
    if (!name.isEmpty()) {
        sheet.add<Label>(
            {.text = name, .style = type::titleLarge.bold(), .align = TextAlign::Center});
    }
    auto* words =
        row({.padding = {16, 12}, .spacing = 12},
            {iconView(Icon::Fingerprint, 24, colors::primary),
             label(fingerprint, type::bodyLarge.monospace()), iconView(Icon::ContentCopy, 18)});
    // The tap comes after this function has returned, so its handler holds copies of `ui` and the
    // fingerprint rather than the references passed in.
    sheet.add(aligned(
        Align::Center,
        new Tappable({.decoration = {.color = colors::surfaceContainerHighest, .radius = 12},
                      .tooltip = ui.l10n().copyButton(),
                      .onTap = [ui, fingerprint] { copyToClipboard(ui, fingerprint); }},
                     words)));
}

} // namespace orvel
