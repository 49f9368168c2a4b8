// Writes small exports of other recording tools into a folder, with spoken audio, for trying the
// imports by hand and in the window. Usage: tool_exports FOLDER
//
// apm_two_passages.ptf   two passages, versions 1 and 2, a "Verse" layer, numeric ids, a voice
//                        comment on version 1 and a text comment anchored by its subject
// AVTT-My-Project_2024_05_01T10_20_30Z.zip
//                        "Luke 1.1-4" with timecodes (one line outside the passage), a localised
//                        book name over two ranges, and a stem without a reference
// btt_mark.zip           Mark in Kiswahili, verses 3-5 with t2 selected, WAV cue points, and a take
//                        whose verses are only in its artist field
// mark.tr                the tool's own container, which is refused

#include "support/tool_exports/sample_exports.h"
#include "utils/files.h"

#include <QCoreApplication>
#include <QDir>

#include <iostream>

int main(int argc, char* argv[]) {
    QCoreApplication application(argc, argv);
    if (argc != 2) {
        std::cerr << "Usage: tool_exports FOLDER\n";
        return 2;
    }
    try {
        const QDir folder(QString::fromLocal8Bit(argv[1]));
        orvel::ensureFolder(folder.absolutePath());
        orvel::test::writeSampleApmExport(folder);
        orvel::test::writeSampleAvttExport(folder);
        orvel::test::writeSampleBttExport(folder);
    } catch (const std::exception& error) {
        std::cerr << error.what() << '\n';
        return 1;
    }
    return 0;
}
