#pragma once

#include <QDir>

// One export of each recording tool, with the odd cases that real ones hold; see the writer
// program for what each contains.

namespace orvel::test {

/// What the sample APM export is called, and what it calls its project.
struct SampleApmNames {
    QString file = QStringLiteral("apm_two_passages.ptf");
    QString project = QStringLiteral("Luke");
    QString language = QStringLiteral("Hausa");
};

void writeSampleApmExport(const QDir& folder, const SampleApmNames& names = {});
/// "AVTT-My-Project_2024_05_01T10_20_30Z.zip".
void writeSampleAvttExport(const QDir& folder);
/// "btt_mark.zip" and the refused container "mark.tr".
void writeSampleBttExport(const QDir& folder);

} // namespace orvel::test
