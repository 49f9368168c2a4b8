/*
 * Finds the TeX formulas in Markdown text and swaps each for a single private-use character. A
 * first pass over the lines marks fenced and indented code. A scanner then walks the text from the
 * left, jumping over those blocks, code spans and escaped punctuation, and collects a span
 * wherever an opening delimiter finds its close before the paragraph ends. An opener without a
 * close counts as plain text, and the scan goes on right after it. Spans are offsets into the
 * Markdown as given, which is why the swap runs from the last formula to the first.
 */
#include "views/markdown/math_spans.h"

#include <algorithm>
#include <utility>

namespace orvel {
namespace {

using Range = std::pair<qsizetype, qsizetype>;

// A carriage return counts as blank because lines are split at `\n` alone: with `\r\n` breaks it
// is left at the end of the line, where an empty line or a closing fence must still be recognised.
bool isBlank(QChar c) {
    return c == u' ' || c == u'\t' || c == u'\r';
}

bool isAsciiPunctuation(QChar c) {
    return !c.isNull() && QStringView(u"!\"#$%&'()*+,-./:;<=>?@[\\]^_`{|}~").contains(c);
}

struct Line {
    qsizetype start;
    qsizetype end; // before its line break
};

// The `<=` lets a last empty line through: "a\n" gives {0, 1} and {2, 2}, and empty text gives {0,
// 0}.
std::vector<Line> linesOf(const QString& text) {
    std::vector<Line> lines;
    qsizetype start = 0;
    while (start <= text.size()) {
        qsizetype end = text.indexOf(u'\n', start);
        if (end < 0) {
            end = text.size();
        }
        lines.push_back({start, end});
        start = end + 1;
    }
    return lines;
}

/// Columns of leading white space, and where the rest of the line starts.
std::pair<int, qsizetype> indentOf(const QString& text, const Line& line) {
    int columns = 0;
    qsizetype at = line.start;
    for (; at < line.end && (text[at] == u' ' || text[at] == u'\t'); ++at) {
        // A tab goes on to the next multiple of four: after one space it gives (1 / 4 + 1) * 4 = 4
        // columns, not 5.
        columns = text[at] == u'\t' ? (columns / 4 + 1) * 4 : columns + 1;
    }
    return {columns, at};
}

bool isBlankLine(const QString& text, const Line& line) {
    for (qsizetype at = line.start; at < line.end; ++at) {
        if (!isBlank(text[at])) {
            return false;
        }
    }
    return true;
}

// The marker must end the line or have a blank after it, so `-5` and `1.5` are no items. Ten
// digits in a row make none either.
bool isListItem(const QString& text, qsizetype at, qsizetype end) {
    if (at < end && (text[at] == u'-' || text[at] == u'*' || text[at] == u'+')) {
        return at + 1 == end || isBlank(text[at + 1]);
    }
    qsizetype digits = at;
    while (digits < end && digits - at < 9 && text[digits].isDigit()) {
        ++digits;
    }
    return digits > at && digits < end && (text[digits] == u'.' || text[digits] == u')') &&
           (digits + 1 == end || isBlank(text[digits + 1]));
}

/// The length of the fence that opens or closes a fenced code block at `at`, or 0.
qsizetype fenceAt(const QString& text, qsizetype at, qsizetype end, QChar* mark = nullptr) {
    if (at >= end || (text[at] != u'`' && text[at] != u'~')) {
        return 0;
    }
    qsizetype length = 0;
    while (at + length < end && text[at + length] == text[at]) {
        ++length;
    }
    if (length < 3) {
        return 0;
    }
    if (mark) {
        *mark = text[at];
    }
    return length;
}

/// The fenced and indented code blocks, as ranges of whole lines.
std::vector<Range> codeBlocks(const QString& text) {
    std::vector<Range> blocks;
    QChar fenceMark;
    qsizetype fenceLength = 0;
    qsizetype blockStart = -1;
    // Starts true because the first line may open indented code. Right after a line of text, an
    // indented line only continues it.
    bool afterBlank = true;
    bool inIndentedCode = false;
    bool inList = false;
    for (const Line& line : linesOf(text)) {
        const auto [indent, content] = indentOf(text, line);
        // Inside a fence nothing counts but its closing line: the same mark, at least as many of
        // them, and only blanks after. A block opened with four backticks runs on past a line of
        // three.
        if (fenceLength > 0) {
            QChar mark;
            const qsizetype closing = indent < 4 ? fenceAt(text, content, line.end, &mark) : 0;
            if (closing >= fenceLength && mark == fenceMark &&
                isBlankLine(text, {content + closing, line.end})) {
                blocks.emplace_back(blockStart, line.end);
                fenceLength = 0;
                afterBlank = false;
            }
            continue;
        }
        if (isBlankLine(text, line)) {
            afterBlank = true;
            continue;
        }
        if (indent < 4) {
            if (const qsizetype length = fenceAt(text, content, line.end, &fenceMark)) {
                fenceLength = length;
                blockStart = line.start;
                inIndentedCode = false;
                continue;
            }
            inIndentedCode = false;
            // Lines indented by four columns or more after an item are taken as its content, not
            // as code, until a less indented line that is no item follows a blank one.
            if (isListItem(text, content, line.end)) {
                inList = true;
            } else if (afterBlank) {
                inList = false;
            }
        } else if ((afterBlank || inIndentedCode) && !inList) {
            // Blank lines between indented lines belong to the block; they hold no formulas.
            if (inIndentedCode && !blocks.empty()) {
                blocks.back().second = line.end;
            } else {
                blocks.emplace_back(line.start, line.end);
            }
            inIndentedCode = true;
        }
        afterBlank = false;
    }
    // A fence that is never closed makes code of the rest of the text.
    if (fenceLength > 0) {
        blocks.emplace_back(blockStart, text.size());
    }
    return blocks;
}

// Holds the text by reference, so the string must outlive the scanner; `findMath` uses one within
// a single expression.
class Scanner {
public:
    explicit Scanner(const QString& text) : _text(text), _code(codeBlocks(text)) {}

    std::vector<MathSpan> spans() {
        std::vector<MathSpan> found;
        qsizetype at = 0;
        while (at < _text.size()) {
            if (const auto* block = codeBlockAt(at)) {
                // The range excludes its end, so the scan always moves on and cannot meet the same
                // block again.
                at = block->second;
                continue;
            }
            const QChar c = _text[at];
            const QChar next = at + 1 < _text.size() ? _text[at + 1] : QChar();
            if (c == u'`') {
                at = afterCodeSpan(at);
            } else if (c == u'\\' && (next == u'(' || next == u'[')) {
                at = afterFormula(at, 2, next == u'(' ? u"\\)" : u"\\]",
                                  next == u'(' ? MathLayout::Inline : MathLayout::Display, found);
            } else if (c == u'\\') {
                // `\$` is passed whole, so its dollar opens nothing, and `\\(` is an escaped
                // backslash before a plain parenthesis. In `\alpha` the backslash alone is passed.
                at += isAsciiPunctuation(next) ? 2 : 1;
            } else if (c == u'$' && next == u'$') {
                // This branch must come before the single dollar's, which would take the first
                // half of `$$` for an inline opener.
                at = afterFormula(at, 2, u"$$", MathLayout::Display, found);
            } else if (c == u'$' && !next.isNull() && !next.isSpace()) {
                at = afterFormula(at, 1, u"$", MathLayout::Inline, found);
            } else {
                ++at;
            }
        }
        return found;
    }

private:
    const Range* codeBlockAt(qsizetype at) const {
        const auto block = std::ranges::find_if(
            _code, [at](const Range& range) { return at >= range.first && at < range.second; });
        return block == _code.end() ? nullptr : &*block;
    }

    /// Where a paragraph that goes on at `at` ends: at a blank line or a code block.
    qsizetype paragraphEnd(qsizetype at) const {
        qsizetype end = _text.size();
        // The blocks are in text order, so the first that starts at or after `at` is the nearest.
        for (const Range& block : _code) {
            if (block.first >= at) {
                end = block.first;
                break;
            }
        }
        for (qsizetype lineBreak = _text.indexOf(u'\n', at); lineBreak >= 0 && lineBreak < end;
             lineBreak = _text.indexOf(u'\n', lineBreak + 1)) {
            qsizetype after = lineBreak + 1;
            while (after < _text.size() && isBlank(_text[after])) {
                ++after;
            }
            if (after == _text.size() || _text[after] == u'\n') {
                return lineBreak;
            }
        }
        return end;
    }

    qsizetype runOf(QChar c, qsizetype at) const {
        qsizetype length = 0;
        while (at + length < _text.size() && _text[at + length] == c) {
            ++length;
        }
        return length;
    }

    // A code span closes at a run of exactly as many backticks as opened it. In ``a`b`` the lone
    // backtick at 3 is stepped over and the pair at 5 closes, which gives 7.
    qsizetype afterCodeSpan(qsizetype at) const {
        const qsizetype opening = runOf(u'`', at);
        const qsizetype end = paragraphEnd(at);
        for (qsizetype probe = at + opening; probe < end;) {
            const qsizetype run = _text[probe] == u'`' ? runOf(u'`', probe) : 0;
            if (run == opening) {
                return probe + run;
            }
            probe += std::max<qsizetype>(run, 1);
        }
        // An unmatched run of backticks is only text.
        return at + opening;
    }

    /// A single dollar closes after a non-space and before no digit, and is no half of "$$".
    bool closesInline(qsizetype at) const {
        // In `$5-$10` the second dollar stands before a digit and closes nothing. `at - 1` is in
        // range, since the opening dollar comes before `at`.
        const QChar next = at + 1 < _text.size() ? _text[at + 1] : QChar();
        return !_text[at - 1].isSpace() && _text[at - 1] != u'$' && !next.isDigit() && next != u'$';
    }

    /// Past the formula that opens at `at` and the closing delimiter, when one closes it, with
    /// braces balanced in between; else just past the opening delimiter.
    qsizetype afterFormula(qsizetype at, qsizetype opening, QStringView closing, MathLayout layout,
                           std::vector<MathSpan>& found) const {
        const qsizetype contentStart = at + opening;
        const qsizetype end = paragraphEnd(contentStart);
        int depth = 0;
        for (qsizetype probe = contentStart; probe < end; ++probe) {
            const QChar c = _text[probe];
            const bool closesHere =
                depth == 0 && QStringView(_text).sliced(probe).startsWith(closing) &&
                probe + closing.size() <= end && (closing != u"$" || closesInline(probe));
            if (closesHere) {
                const QString tex = _text.sliced(contentStart, probe - contentStart).trimmed();
                // Blank content makes no formula, and its opener stays in the text.
                if (tex.isEmpty()) {
                    break;
                }
                // The span covers the delimiters and the white space trimmed from the TeX: `\( x
                // \)` at 0 has length 7 and the TeX `x`.
                found.push_back({.start = at,
                                 .length = probe + closing.size() - at,
                                 .tex = tex,
                                 .layout = layout});
                return probe + closing.size();
            }
            // Skips the escaped character, so `\$` closes nothing and `\{` leaves the depth alone.
            // This has to follow the test for the close, as `\)` and `\]` begin with a backslash
            // themselves.
            if (c == u'\\') {
                ++probe;
            } else if (c == u'{') {
                ++depth;
            } else if (c == u'}' && depth > 0) {
                // A stray `}` at depth 0 is let pass, since a negative depth would keep the close
                // from matching.
                --depth;
            }
        }
        return contentStart;
    }

    const QString& _text;
    std::vector<Range> _code;
};

} // namespace

std::vector<MathSpan> findMath(const QString& markdown) {
    return Scanner(markdown).spans();
}

namespace {

/// The reader takes characters for private use as letters.
constexpr char16_t firstStandIn = 0xE000;
// 0xF8FF - 0xE000 + 1 = 6400 characters, and so at most 6400 formulas in one text.
constexpr std::size_t standInCount = 0xF8FF - firstStandIn + 1;

} // namespace

// The formulas returned keep their `start` and `length` in `markdown`, not in the new source, and
// their TeX as it was written there.
StoodInMarkdown standInForFormulas(const QString& markdown) {
    StoodInMarkdown stood{.source = markdown, .formulas = findMath(markdown)};
    // Formulas beyond the limit leave the list and stay in the source as written, delimiters
    // included.
    stood.formulas.resize(std::min(stood.formulas.size(), standInCount));
    for (QChar& character : stood.source) {
        if (formulaStoodFor(character)) {
            character = QChar::ReplacementCharacter;
        }
    }
    // Going backwards, each replacement moves only the text behind it, and the starts still to be
    // used stay right.
    for (std::size_t index = stood.formulas.size(); index-- > 0;) {
        stood.source.replace(stood.formulas[index].start, stood.formulas[index].length,
                             formulaStandIn(index));
    }
    return stood;
}

// `index` must be below `standInCount`: 0 gives U+E000 and 6399 gives U+F8FF.
QChar formulaStandIn(std::size_t index) {
    return QChar(char16_t(firstStandIn + index));
}

// Knows the range but not how many formulas a text has: U+E002 gives 2 even where only one formula
// was replaced.
std::optional<std::size_t> formulaStoodFor(QChar unit) {
    if (unit.unicode() < firstStandIn || unit.unicode() >= firstStandIn + standInCount) {
        return std::nullopt;
    }
    return unit.unicode() - firstStandIn;
}

} // namespace orvel
