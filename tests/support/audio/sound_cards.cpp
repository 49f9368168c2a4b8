/*
 * Writes a configuration file into the folder and points ALSA at it through this process's
 * environment.
 */
#include "support/audio/sound_cards.h"

#include "utils/files.h"
#include "utils/literals.h"

#include <QDir>

namespace orvel::test {

void hideSoundCards(const QString& folder) {
    const QString setUp = QDir(folder).filePath(u"alsa.conf"_s);
    writeFileDurably(setUp, "");
    qputenv("ALSA_CONFIG_PATH", setUp.toUtf8());
}

} // namespace orvel::test
