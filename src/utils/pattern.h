#pragma once

#include <QRegularExpression>
#include <QStringList>

#include <functional>
#include <optional>

namespace orvel {

struct PatternOptions {
    bool ignoreCase = false;
    /// `^` and `$` also match at line breaks.
    bool multiline = false;
    /// `.` also matches line breaks.
    bool dotAll = false;
};

/// A regular expression with ECMAScript meaning: `\d`, `\w` and `\b` are ASCII, `\s` is Unicode,
/// `$` is the very end, and `\uXXXX`, `\u{X}` and `\p{L}` work. Safe to share between threads.
class Pattern {
public:
    using Match = QRegularExpressionMatch;

    /// Throws `std::invalid_argument` when `source` is malformed.
    explicit Pattern(QStringView source, PatternOptions options = {});

    /// A source that matches exactly `text`.
    [[nodiscard]] static QString escape(QStringView text);

    [[nodiscard]] bool hasMatch(const QString& text) const;
    [[nodiscard]] std::optional<Match> firstMatch(const QString& text, qsizetype from = 0) const;
    [[nodiscard]] QList<Match> allMatches(const QString& text) const;

    /// Replacements are taken literally.
    [[nodiscard]] QString replaceFirst(const QString& text, QStringView replacement) const;
    [[nodiscard]] QString replaceAll(const QString& text, QStringView replacement) const;
    [[nodiscard]] QString replaceAll(const QString& text,
                                     const std::function<QString(const Match&)>& replacement) const;

    /// The pieces between matches. An empty match never makes an empty piece.
    [[nodiscard]] QStringList split(const QString& text,
                                    Qt::SplitBehavior behavior = Qt::KeepEmptyParts) const;

private:
    QRegularExpression _expression;
};

} // namespace orvel
