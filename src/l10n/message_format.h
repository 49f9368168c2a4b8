#pragma once

#include <QString>

#include <span>

namespace orvel {

/// The counts that take a message's form "one". Messages have no forms for two, few or many, so
/// this is all that is left of the differences between the languages' plural rules.
enum class PluralRule : quint8 { oneOnly, zeroAndOne };

/// A number or a text to be written into a message. Numbers are never grouped.
struct MessageArgument {
    // Implicit, so that a generated member passes its parameters on as a plain list.
    // NOLINTBEGIN(google-explicit-constructor)
    MessageArgument(qint64 value) : text(QString::number(value)), count(value) {}
    MessageArgument(QString value) : text(std::move(value)) {}
    // NOLINTEND(google-explicit-constructor)

    QString text;
    qint64 count = 0;
};

/// Fills in a message as the catalogue generator has checked and compiled it: "{0}" is the first
/// argument, and "{0z{…}s{…}p{…}}" chooses by it among the forms for zero, singular and plural,
/// of which only the last is required. Arguments are inserted as they are and never read again.
[[nodiscard]] QString formatMessage(QStringView pattern, PluralRule rule,
                                    std::span<const MessageArgument> arguments);

} // namespace orvel
