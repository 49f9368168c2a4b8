#pragma once

#include "services/tool_imports/tool_export_import.h"

#include <QString>

// Which kind of export a file that came in for import is: the archive is read, never trusted, and
// each reader asks in turn.

namespace orvel {

enum class RecognisedExport { bttContainer, text, btt, avtt, apm };

/// Whether the file's name is one of those the recording tools give their exports, or the file is
/// the lone book of a text export, which its name tells. Ignores case.
[[nodiscard]] bool isToolExportName(const QString& path);

/// Each test reads the archive; the order decides a file that more than one accepts. An archive
/// in which nothing is recognised counts as an AVTT export, whose flow says so. Blocks; never
/// throws.
[[nodiscard]] RecognisedExport recogniseToolExport(const QString& path);

/// The tool whose flow imports a recognised export that is not a text or a container of one.
[[nodiscard]] ToolExportKind toolExportKindOf(RecognisedExport kind);

} // namespace orvel
