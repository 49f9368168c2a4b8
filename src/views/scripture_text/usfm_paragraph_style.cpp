/*
 * Maps a paragraph format to text style, alignment, indents and spaces, from the base style and
 * the format alone. Indents and the spaces between paragraphs are multiples of the base size, even
 * around headings set larger, so they grow with the base text. A marker sets only what departs
 * from the defaults, and some, such as `m`, keep them all.
 */
#include "views/scripture_text/usfm_paragraph_style.h"

namespace orvel {

namespace {

using Marker = ParagraphFormat::Marker;

/// A heading over a base style: sized relative to it, with the leading of a heading.
TextStyle heading(const TextStyle& base, double scale, int weight) {
    return base.sized(base.size * scale).weighted(weight).withLeading(1.3);
}

} // namespace

UsfmParagraphStyle UsfmParagraphStyle::usfmDefaults(const TextStyle& baseStyle,
                                                    ParagraphFormat format) {
    const double em = baseStyle.size;
    const double level = format.level;
    UsfmParagraphStyle style{.text = baseStyle, .isBiblicalText = format.isBiblicalText()};
    // Sets a hanging indent: the first line begins at `startEm` and later lines `hangEm` further
    // in. Since the first line's indent is added to the general one, `hang(1, 1.5)` at a base of
    // 16 gives 40 and -24, and the first line begins at 16.
    const auto hang = [&](double startEm, double hangEm) {
        style.indent = (startEm + hangEm) * em;
        style.firstLineIndent = -hangEm * em;
    };
    // Without a default label, a compiler that checks switches over enums can point out a marker
    // that was added to the enum but not handled here.
    switch (format.marker) {
    case Marker::mt:
    case Marker::mte: {
        // At a base of 16, `mt` at level 1 is set at 24, while `mt` at deeper levels and `mte` at
        // any level are set at 20.
        const double scale = format.marker == Marker::mte || level > 1 ? 1.25 : 1.5;
        style.text = heading(baseStyle, scale, 600);
        style.alignment = TextAlign::Center;
        style.spaceBefore = 0.5 * em;
        style.spaceAfter = 0.75 * em;
        break;
    }
    case Marker::ms:
        style.text = heading(baseStyle, level > 1 ? 1.125 : 1.25, 600);
        style.alignment = TextAlign::Center;
        style.spaceBefore = 1.5 * em;
        style.spaceAfter = 0.5 * em;
        break;
    case Marker::s:
    case Marker::cl:
        style.text = heading(baseStyle, level > 1 ? 1.0 : 1.125, 600);
        if (level > 1) {
            style.text = style.text.italic();
        }
        style.spaceBefore = 1.25 * em;
        style.spaceAfter = 0.25 * em;
        break;
    case Marker::qa:
        style.text = heading(baseStyle, 1.0, 600).spaced(1);
        style.spaceBefore = 1.0 * em;
        style.spaceAfter = 0.25 * em;
        break;
    case Marker::mr:
    case Marker::sr:
    case Marker::r:
        style.text = heading(baseStyle, 0.875, 400).italic().muted();
        style.alignment = format.marker == Marker::r ? TextAlign::Start : TextAlign::Center;
        style.spaceAfter = 0.5 * em;
        break;
    case Marker::sp:
        style.text = heading(baseStyle, 0.9375, 600).italic();
        style.spaceBefore = 0.5 * em;
        break;
    case Marker::cd:
        style.text = baseStyle.italic().muted();
        style.spaceAfter = 0.5 * em;
        break;
    case Marker::d:
        style.text = baseStyle.italic();
        style.spaceAfter = 0.25 * em;
        break;
    case Marker::sd:
    case Marker::b:
        style.spaceBefore = 0.5 * em;
        break;
    case Marker::p:
    case Marker::pm:
        style.firstLineIndent = 1.25 * em;
        style.indent = format.marker == Marker::pm ? 1.0 * em : 0;
        style.spaceBefore = 0.25 * em;
        break;
    case Marker::pi:
        // The indent grows with the level, unlike that of `pm`. At a base of 16, `pi2` is indented
        // by 32 and its first line begins at 52.
        style.indent = level * em;
        style.firstLineIndent = 1.25 * em;
        style.spaceBefore = 0.25 * em;
        break;
    case Marker::m:
    case Marker::nb:
    case Marker::v:
        break;
    case Marker::po:
    case Marker::pmo:
        style.indent = format.marker == Marker::pmo ? 1.0 * em : 0;
        style.spaceBefore = 0.25 * em;
        style.spaceAfter = 0.25 * em;
        break;
    case Marker::mi:
        style.indent = 1.0 * em;
        break;
    case Marker::pr:
    case Marker::pmr:
    case Marker::cls:
        style.alignment = TextAlign::End;
        style.spaceBefore = 0.25 * em;
        break;
    case Marker::pc:
    case Marker::pmc:
        style.alignment = TextAlign::Center;
        style.spaceBefore = 0.25 * em;
        break;
    case Marker::ph:
        hang(level - 1, 1.5);
        break;
    case Marker::q:
        // Each level begins 1.5 em further in: 1 em for `q1`, 2.5 em for `q2`. The hang is 1.5 em
        // too, so the wrapped part of a `q1` line starts at 2.5 em, in line with the beginning of
        // a `q2` line.
        hang(1.5 * level - 0.5, 1.5);
        break;
    case Marker::qm:
        hang(1.5 * level + 1, 1.5);
        break;
    case Marker::li:
        hang(level, 1.0);
        break;
    case Marker::lim:
        hang(level + 1, 1.0);
        break;
    case Marker::qr:
        style.text = baseStyle.italic();
        style.alignment = TextAlign::End;
        break;
    case Marker::qc:
        style.alignment = TextAlign::Center;
        break;
    case Marker::qd:
        style.text = baseStyle.italic();
        style.spaceBefore = 0.5 * em;
        break;
    case Marker::lh:
    case Marker::lf:
        style.spaceBefore = 0.25 * em;
        break;
    }
    return style;
}

} // namespace orvel
