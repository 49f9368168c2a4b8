/*
 * Holds the palette that the views paint with and the few functions that derive colours from it.
 * `argb` builds the constants at compile time, while `faded`, `mixed` and `ink` compute new
 * colours at run time and leave the caller's as they were. The factors in `opacity` are shares
 * from 0 to 1, in the form that `faded` and `ink` take. An invalid `QColor` means that none was
 * chosen, and `colorOr` turns it into a default.
 */
#pragma once

#include <QColor>

namespace orvel {

/// The colour of an 0xAARRGGBB value, such as those that the models carry.
[[nodiscard]] constexpr QColor argb(QRgb value) {
    // Passes the four channels one by one because `QColor(QRgb)` ignores the alpha and makes the
    // colour opaque. The leading two digits therefore matter: 0xFF006A60 is opaque, while 0x006A60
    // would be fully transparent.
    return {qRed(value), qGreen(value), qBlue(value), qAlpha(value)};
}

/// `color` with its opacity multiplied by `opacity`.
[[nodiscard]] inline QColor faded(QColor color, double opacity) {
    // Multiplies and does not replace, so fading adds up: an opaque colour faded by 0.5 twice ends
    // at a quarter of its opacity, and a transparent one stays transparent. `color` is the
    // function's own copy.
    color.setAlphaF(color.alphaF() * static_cast<float>(opacity));
    return color;
}

/// The colour that lies `amount` (0 to 1) of the way from `from` to `to`.
[[nodiscard]] inline QColor mixed(const QColor& from, const QColor& to, double amount) {
    // Rounds to the nearest step: halfway from 0 to 255 is 127.5, which gives 128. `amount` is not
    // clamped, and one outside 0 to 1 can push a channel out of 0 to 255, which makes the
    // resulting `QColor` invalid.
    const auto step = [amount](int a, int b) { return qRound(a + (b - a) * amount); };
    // The channels are mixed independently, without weighing them by alpha. Halfway from
    // `transparent`, which is black at alpha 0, to `white` all four come to 128: a
    // half-transparent grey, not a half-transparent white. To fade a colour in without changing
    // its hue, use `faded`.
    return {step(from.red(), to.red()), step(from.green(), to.green()),
            step(from.blue(), to.blue()), step(from.alpha(), to.alpha())};
}

/// Options leave a colour invalid to ask for the default.
[[nodiscard]] inline QColor colorOr(const QColor& color, const QColor& fallback) {
    // Tests validity, not visibility: a default-constructed `QColor` gives way to the fallback,
    // while `colors::transparent` is valid and is kept.
    return color.isValid() ? color : fallback;
}

namespace opacity {
inline constexpr double hover = 0.08;
inline constexpr double press = 0.10;
// The share behind `colors::disabledContent`: 0.38 of 255 is 96.9, rounded to 97, or 0x61.
inline constexpr double disabled = 0.38;
// The share behind `colors::disabledFill`: 0.12 of 255 is 30.6, rounded to 31, or 0x1F.
inline constexpr double disabledFill = 0.12;
} // namespace opacity

namespace colors {

// The scheme's roles come in pairs: an `on` colour is for text and icons that stand on the colour
// it is named after. The four strong fills, from `primary` to `error`, are dark and carry white;
// their containers are pale and carry a dark shade. Change both of a pair together, or the
// contrast between them may go.
inline constexpr QColor primary = argb(0xFF006A60);
inline constexpr QColor onPrimary = argb(0xFFFFFFFF);
inline constexpr QColor primaryContainer = argb(0xFF9EF2E4);
inline constexpr QColor onPrimaryContainer = argb(0xFF005048);
inline constexpr QColor secondary = argb(0xFF4A635F);
inline constexpr QColor onSecondary = argb(0xFFFFFFFF);
inline constexpr QColor secondaryContainer = argb(0xFFCCE8E2);
inline constexpr QColor onSecondaryContainer = argb(0xFF334B47);
inline constexpr QColor tertiary = argb(0xFF456179);
inline constexpr QColor onTertiary = argb(0xFFFFFFFF);
inline constexpr QColor tertiaryContainer = argb(0xFFCCE5FF);
inline constexpr QColor onTertiaryContainer = argb(0xFF2D4961);
inline constexpr QColor error = argb(0xFFBA1A1A);
inline constexpr QColor onError = argb(0xFFFFFFFF);
inline constexpr QColor errorContainer = argb(0xFFFFDAD6);
inline constexpr QColor onErrorContainer = argb(0xFF93000A);

inline constexpr QColor surface = argb(0xFFF4FBF8);
inline constexpr QColor onSurface = argb(0xFF161D1C);
inline constexpr QColor onSurfaceVariant = argb(0xFF3F4947);
// From here to `surfaceContainerHighest` the fills darken step by step, starting at white.
// `surface` itself lies between the lowest and the low one.
inline constexpr QColor surfaceContainerLowest = argb(0xFFFFFFFF);
inline constexpr QColor surfaceContainerLow = argb(0xFFEFF5F2);
inline constexpr QColor surfaceContainer = argb(0xFFE9EFED);
inline constexpr QColor surfaceContainerHigh = argb(0xFFE3EAE7);
inline constexpr QColor surfaceContainerHighest = argb(0xFFDDE4E1);
// The stronger of the two line colours; `outlineVariant` is paler and stands out less from
// `surface`.
inline constexpr QColor outline = argb(0xFF6F7977);
inline constexpr QColor outlineVariant = argb(0xFFBEC9C6);
// The dark counterpart of `surface`, with pale text on it, as the tooltip uses them.
inline constexpr QColor inverseSurface = argb(0xFF2B3230);
inline constexpr QColor onInverseSurface = argb(0xFFECF2EF);
// A light tone of the primary hue, since the dark `primary` would hardly stand out on
// `inverseSurface`.
inline constexpr QColor inversePrimary = argb(0xFF82D5C8);
// Black at 0x52, which is 82 of 255 or about 32 %.
inline constexpr QColor scrim = argb(0x52000000);
// This and `disabledFill` are `onSurface` at the opacities `disabled` and `disabledFill`, written
// out because `faded` is not `constexpr`. They don't follow by themselves when `onSurface` or
// those opacities change.
inline constexpr QColor disabledContent = argb(0x61161D1C);
inline constexpr QColor disabledFill = argb(0x1F161D1C);

// A valid colour with all channels at 0, so it is a choice of its own and not a request for the
// default.
inline constexpr QColor transparent = argb(0x00000000);
inline constexpr QColor white = argb(0xFFFFFFFF);
inline constexpr QColor black = argb(0xFF000000);

// The Material swatches. A bare name is shade 500.
inline constexpr QColor red50 = argb(0xFFFFEBEE);
// Within a swatch a higher number is a darker shade, and the bare name sits between 400 and 600.
inline constexpr QColor red100 = argb(0xFFFFCDD2);
inline constexpr QColor red200 = argb(0xFFEF9A9A);
inline constexpr QColor red300 = argb(0xFFE57373);
inline constexpr QColor red400 = argb(0xFFEF5350);
inline constexpr QColor red = argb(0xFFF44336);
inline constexpr QColor red600 = argb(0xFFE53935);
inline constexpr QColor red700 = argb(0xFFD32F2F);
inline constexpr QColor red800 = argb(0xFFC62828);
inline constexpr QColor red900 = argb(0xFFB71C1C);

inline constexpr QColor purple50 = argb(0xFFF3E5F5);
inline constexpr QColor purple100 = argb(0xFFE1BEE7);
inline constexpr QColor purple200 = argb(0xFFCE93D8);
inline constexpr QColor purple300 = argb(0xFFBA68C8);
inline constexpr QColor purple400 = argb(0xFFAB47BC);
inline constexpr QColor purple = argb(0xFF9C27B0);
inline constexpr QColor purple600 = argb(0xFF8E24AA);
inline constexpr QColor purple700 = argb(0xFF7B1FA2);
inline constexpr QColor purple800 = argb(0xFF6A1B9A);
inline constexpr QColor purple900 = argb(0xFF4A148C);

inline constexpr QColor indigo50 = argb(0xFFE8EAF6);
inline constexpr QColor indigo100 = argb(0xFFC5CAE9);
inline constexpr QColor indigo200 = argb(0xFF9FA8DA);
inline constexpr QColor indigo300 = argb(0xFF7986CB);
inline constexpr QColor indigo400 = argb(0xFF5C6BC0);
inline constexpr QColor indigo = argb(0xFF3F51B5);
inline constexpr QColor indigo600 = argb(0xFF3949AB);
inline constexpr QColor indigo700 = argb(0xFF303F9F);
inline constexpr QColor indigo800 = argb(0xFF283593);
inline constexpr QColor indigo900 = argb(0xFF1A237E);

inline constexpr QColor blue50 = argb(0xFFE3F2FD);
inline constexpr QColor blue100 = argb(0xFFBBDEFB);
inline constexpr QColor blue200 = argb(0xFF90CAF9);
inline constexpr QColor blue300 = argb(0xFF64B5F6);
inline constexpr QColor blue400 = argb(0xFF42A5F5);
inline constexpr QColor blue = argb(0xFF2196F3);
inline constexpr QColor blue600 = argb(0xFF1E88E5);
inline constexpr QColor blue700 = argb(0xFF1976D2);
inline constexpr QColor blue800 = argb(0xFF1565C0);
inline constexpr QColor blue900 = argb(0xFF0D47A1);

inline constexpr QColor teal50 = argb(0xFFE0F2F1);
inline constexpr QColor teal100 = argb(0xFFB2DFDB);
inline constexpr QColor teal200 = argb(0xFF80CBC4);
inline constexpr QColor teal300 = argb(0xFF4DB6AC);
inline constexpr QColor teal400 = argb(0xFF26A69A);
inline constexpr QColor teal = argb(0xFF009688);
inline constexpr QColor teal600 = argb(0xFF00897B);
inline constexpr QColor teal700 = argb(0xFF00796B);
inline constexpr QColor teal800 = argb(0xFF00695C);
inline constexpr QColor teal900 = argb(0xFF004D40);

inline constexpr QColor green50 = argb(0xFFE8F5E9);
inline constexpr QColor green100 = argb(0xFFC8E6C9);
inline constexpr QColor green200 = argb(0xFFA5D6A7);
inline constexpr QColor green300 = argb(0xFF81C784);
inline constexpr QColor green400 = argb(0xFF66BB6A);
inline constexpr QColor green = argb(0xFF4CAF50);
inline constexpr QColor green600 = argb(0xFF43A047);
inline constexpr QColor green700 = argb(0xFF388E3C);
inline constexpr QColor green800 = argb(0xFF2E7D32);
inline constexpr QColor green900 = argb(0xFF1B5E20);

// Has this one shade only, unlike its neighbours.
inline constexpr QColor yellow = argb(0xFFFFEB3B);

inline constexpr QColor amber50 = argb(0xFFFFF8E1);
inline constexpr QColor amber100 = argb(0xFFFFECB3);
inline constexpr QColor amber200 = argb(0xFFFFE082);
inline constexpr QColor amber300 = argb(0xFFFFD54F);
inline constexpr QColor amber400 = argb(0xFFFFCA28);
inline constexpr QColor amber = argb(0xFFFFC107);
inline constexpr QColor amber600 = argb(0xFFFFB300);
inline constexpr QColor amber700 = argb(0xFFFFA000);
inline constexpr QColor amber800 = argb(0xFFFF8F00);
inline constexpr QColor amber900 = argb(0xFFFF6F00);

inline constexpr QColor orange50 = argb(0xFFFFF3E0);
inline constexpr QColor orange100 = argb(0xFFFFE0B2);
inline constexpr QColor orange200 = argb(0xFFFFCC80);
inline constexpr QColor orange300 = argb(0xFFFFB74D);
inline constexpr QColor orange400 = argb(0xFFFFA726);
inline constexpr QColor orange = argb(0xFFFF9800);
inline constexpr QColor orange600 = argb(0xFFFB8C00);
inline constexpr QColor orange700 = argb(0xFFF57C00);
inline constexpr QColor orange800 = argb(0xFFEF6C00);
inline constexpr QColor orange900 = argb(0xFFE65100);

inline constexpr QColor grey50 = argb(0xFFFAFAFA);
inline constexpr QColor grey100 = argb(0xFFF5F5F5);
inline constexpr QColor grey200 = argb(0xFFEEEEEE);
inline constexpr QColor grey300 = argb(0xFFE0E0E0);
inline constexpr QColor grey400 = argb(0xFFBDBDBD);
inline constexpr QColor grey = argb(0xFF9E9E9E);
inline constexpr QColor grey600 = argb(0xFF757575);
inline constexpr QColor grey700 = argb(0xFF616161);
inline constexpr QColor grey800 = argb(0xFF424242);
inline constexpr QColor grey900 = argb(0xFF212121);

// Single colours without a range of shades; `faded` or `mixed` can derive a paler one.
inline constexpr QColor deepOrange = argb(0xFFFF5722);
inline constexpr QColor deepPurple = argb(0xFF673AB7);
inline constexpr QColor blueGrey = argb(0xFF607D8B);
inline constexpr QColor brown = argb(0xFF795548);
inline constexpr QColor slate = argb(0xFF475569);
inline constexpr QColor pink = argb(0xFFE91E63);
inline constexpr QColor cyan = argb(0xFF00BCD4);

// Roles of our own, beyond the scheme.
/// The selected row of a list: the primary container at 40 %.
inline constexpr QColor selectedRow = argb(0x669EF2E4);
/// Over a view that is busy, lighter than the scrim.
inline constexpr QColor dimming = argb(0x44000000);
/// Over the part of a picture that a crop cuts away.
inline constexpr QColor cropMask = argb(0x96000000);
/// Text and icons on a warning, which stands on `orange100`.
inline constexpr QColor onWarningContainer = argb(0xFF7A3500);
/// Secondary content on the app bar: white at 70 %.
inline constexpr QColor onPrimarySoft = argb(0xB3FFFFFF);
/// The statuses of a take.
inline constexpr QColor draft = argb(0xFFB45309);
// The pale fill and the border that go with `draft`; the three are separate values, so a new hue
// has to be set in each.
inline constexpr QColor draftContainer = argb(0xFFFFF1D6);
inline constexpr QColor draftOutline = argb(0xFFF2B661);
// This and `affirmed` are aliases of swatch shades, so changing the shade changes the status too.
// They have to come after the swatches.
inline constexpr QColor refined = blue600;
inline constexpr QColor affirmed = green700;
/// Verses of a passage that is recorded only in part.
inline constexpr QColor partialCoverage = argb(0xFFC77800);
/// Passages at no stage, in a bar of stages.
inline constexpr QColor noStage = argb(0xFFE4E7EC);
/// A comment bubble of the local user.
inline constexpr QColor ownComment = argb(0xFFDCF8C6);

} // namespace colors

/// The colour of text on a surface, at `opacity`.
[[nodiscard]] inline QColor ink(double opacity) {
    // `onSurface` is opaque, so the result's opacity is `opacity` itself: `ink(opacity::disabled)`
    // has an alpha of 97, like `colors::disabledContent`.
    return faded(colors::onSurface, opacity);
}

} // namespace orvel
