#pragma once

#include "views/kit/theme/colors.h"

#include <QStringView>

#include <cstdint>

class QFont;

namespace orvel {

/// How a text is drawn. Start from the type scale: `type::bodySmall.bold().colored(colors::error)`.
struct TextStyle {
    double size = 14;
    int weight = 400;
    QColor color = colors::onSurface;
    bool isItalic = false;
    bool isStruckOut = false;
    bool isUnderlined = false;
    /// Of the underline; the text's own colour when left invalid.
    QColor underlineColor;
    bool isMonospace = false;
    /// The height of a line, as a multiple of the size.
    double leading = 1.42;
    double letterSpacing = 0;

private:
    template <typename T>
    [[nodiscard]] constexpr TextStyle with(T TextStyle::* member, T value) const {
        TextStyle changed = *this;
        changed.*member = value;
        return changed;
    }

public:
    [[nodiscard]] constexpr TextStyle sized(double value) const {
        return with(&TextStyle::size, value);
    }
    [[nodiscard]] constexpr TextStyle weighted(int value) const {
        return with(&TextStyle::weight, value);
    }
    [[nodiscard]] constexpr TextStyle semiBold() const { return weighted(600); }
    [[nodiscard]] constexpr TextStyle bold() const { return weighted(700); }
    [[nodiscard]] constexpr TextStyle colored(QColor value) const {
        return with(&TextStyle::color, value);
    }
    /// In the colour of secondary text.
    [[nodiscard]] constexpr TextStyle muted() const { return colored(colors::onSurfaceVariant); }
    [[nodiscard]] constexpr TextStyle italic() const { return with(&TextStyle::isItalic, true); }
    [[nodiscard]] constexpr TextStyle struckOut() const {
        return with(&TextStyle::isStruckOut, true);
    }
    [[nodiscard]] constexpr TextStyle underlined() const {
        return with(&TextStyle::isUnderlined, true);
    }
    [[nodiscard]] constexpr TextStyle underlined(QColor color) const {
        return underlined().with(&TextStyle::underlineColor, color);
    }
    [[nodiscard]] constexpr TextStyle monospace() const {
        return with(&TextStyle::isMonospace, true);
    }
    [[nodiscard]] constexpr TextStyle withLeading(double value) const {
        return with(&TextStyle::leading, value);
    }
    [[nodiscard]] constexpr TextStyle spaced(double value) const {
        return with(&TextStyle::letterSpacing, value);
    }

    /// Without letter spacing when `text` holds a script whose letters join up, such as Arabic
    /// or Devanagari: spacing would part them.
    [[nodiscard]] TextStyle legibleFor(QStringView text) const;

    [[nodiscard]] QFont font() const;
    [[nodiscard]] int lineHeight() const { return qRound(size * leading); }

    bool operator==(const TextStyle&) const = default;
};

/// The letter shapes that Han characters take, which differ between Simplified and Traditional
/// Chinese. They follow the interface language and hold for the whole application, as its font
/// does. Gives whether they changed: the fonts of every style then differ from those made before.
enum class HanShapes : std::uint8_t { simplified, traditional };
bool setHanShapes(HanShapes shapes);

/// The type scale. The digits of every style are equally wide.
namespace type {
inline constexpr TextStyle headlineLarge{.size = 32, .leading = 1.36};
inline constexpr TextStyle headlineMedium{.size = 28, .leading = 1.36};
inline constexpr TextStyle headlineSmall{.size = 24, .leading = 1.36};
inline constexpr TextStyle titleLarge{.size = 22, .leading = 1.36};
inline constexpr TextStyle titleMedium{.size = 16, .weight = 500, .leading = 1.5};
inline constexpr TextStyle titleSmall{.size = 14, .weight = 500};
inline constexpr TextStyle bodyLarge{.size = 16, .leading = 1.5};
inline constexpr TextStyle bodyMedium{.size = 14};
inline constexpr TextStyle bodySmall{.size = 12};
inline constexpr TextStyle labelLarge{.size = 14, .weight = 500};
inline constexpr TextStyle labelMedium{.size = 12, .weight = 500};
inline constexpr TextStyle labelSmall{.size = 11, .weight = 500};
} // namespace type

} // namespace orvel
