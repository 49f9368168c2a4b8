#include "views/kit/theme/text_style.h"

#include "utils/literals.h"

#include <QFont>

#include <algorithm>
#include <array>
#include <atomic>

namespace orvel {

namespace {

bool joinsLetters(QStringView text) {
    static constexpr QChar::Script joining[] = {
        QChar::Script_Arabic,    QChar::Script_Syriac,     QChar::Script_Nko,
        QChar::Script_Mongolian, QChar::Script_Devanagari, QChar::Script_Bengali,
        QChar::Script_Gurmukhi,  QChar::Script_Adlam,      QChar::Script_HanifiRohingya};
    for (qsizetype index = 0; index < text.size(); ++index) {
        char32_t point = text[index].unicode();
        if (text[index].isHighSurrogate() && index + 1 < text.size() &&
            text[index + 1].isLowSurrogate()) {
            point = QChar::surrogateToUcs4(text[index], text[index + 1]);
            ++index;
        }
        if (std::ranges::find(joining, QChar::script(point)) != std::end(joining)) {
            return true;
        }
    }
    return false;
}

/// Read by fonts made on workers too.
std::atomic<HanShapes> hanShapes = HanShapes::simplified;

} // namespace

bool setHanShapes(HanShapes shapes) {
    return hanShapes.exchange(shapes, std::memory_order_relaxed) != shapes;
}

TextStyle TextStyle::legibleFor(QStringView text) const {
    return letterSpacing != 0 && joinsLetters(text) ? spaced(0) : *this;
}

QFont TextStyle::font() const {
    // The "UI" faces keep tall scripts within the line height of Latin text.
    // Qt draws the marks that scripts share, such as the middle dot, spaces and digits, in the face
    // that it chose for the letters beside them, and where that face lacks one, in the next family
    // of the list that has it: naming the Latin face again before the Han one keeps a Han dot out
    // of a Hindi heading.
    // Emoji are named, or the system would draw some of them from a font of plain symbols.
    const auto families = [](QStringList leading, const QString& han, QStringList trailing) {
        QStringList traditional = leading;
        leading << han.arg(u"SC"_s) << trailing;
        traditional << han.arg(u"TC"_s) << trailing;
        return std::array{leading, traditional};
    };
    static const auto proportional = families(
        {u"Noto Sans"_s, u"Noto Sans Arabic UI"_s, u"Noto Sans Devanagari UI"_s,
         u"Noto Sans Lao UI"_s, u"Noto Sans Thai UI"_s, u"Noto Sans Bengali UI"_s, u"Noto Sans"_s},
        u"Noto Sans CJK %1"_s, {u"Noto Color Emoji"_s});
    static const auto fixedPitch =
        families({u"Noto Sans Mono"_s, u"DejaVu Sans Mono"_s, u"Consolas"_s},
                 u"Noto Sans Mono CJK %1"_s, {});

    const HanShapes shapes = hanShapes.load(std::memory_order_relaxed);
    const auto index = static_cast<std::size_t>(shapes);
    QFont result(isMonospace ? fixedPitch[index] : proportional[index]);
    result.setPixelSize(qRound(size));
    result.setWeight(static_cast<QFont::Weight>(weight));
    result.setItalic(isItalic);
    result.setStrikeOut(isStruckOut);
    result.setUnderline(isUnderlined);
    // Unhinted advances make a text equally wide at every display scale.
    result.setHintingPreference(QFont::PreferVerticalHinting);
    result.setStyleStrategy(QFont::NoSubpixelAntialias);
    // Qt keeps the faces that it finds for a font under the first family that it matched, with
    // the fallbacks of the first font to ask: the other shapes need a font that differs in more
    // than its later families. Every face of ours is of normal width anyway.
    if (shapes == HanShapes::traditional) {
        result.setStretch(QFont::Unstretched);
    }
    if (letterSpacing != 0) {
        result.setLetterSpacing(QFont::AbsoluteSpacing, letterSpacing);
    }
    return result;
}

} // namespace orvel
