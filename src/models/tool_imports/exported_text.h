#pragma once

#include <QString>
#include <QStringView>

namespace orvel {

/// As long as a file's name can be.
inline constexpr qsizetype longestExportedName = 255;

/// A name that another tool's export gives, as this system shows it: on one line, without control
/// characters, without the marks that embed, override or isolate a direction, by which a name
/// could turn the text that follows it around, and no longer than a file's name can be.
[[nodiscard]] QString exportedName(QStringView text);

} // namespace orvel
