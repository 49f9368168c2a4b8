/*
 * Makes takes on disk one after another through a single reused block of 1 MiB, so the memory
 * needed does not grow with the size of a take.
 */
#include "bench/harness/take_files.h"

#include "utils/files.h"
#include "utils/literals.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>

#include <stdexcept>

namespace orvel::bench {

QHash<QString, QString> writeRandomTakes(const QString& folder, int count, qint64 takeBytes,
                                         QList<TranslationRecording>& takes) {
    ensureFolder(folder);
    QHash<QString, QString> files;
    QByteArray block(1024 * 1024, Qt::Uninitialized);
    for (int index = 0; index < count; ++index) {
        // Numbering starts at 0 on each call, as in "take-0007", so a second call on the same
        // folder overwrites the first one's files.
        const QString id = u"take-%1"_s.arg(index, 4, 10, QChar(u'0'));
        const QString path = QDir(folder).filePath(id + ".m4a"_L1);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly)) {
            throw std::runtime_error("Cannot write " + path.toStdString());
        }
        // The last block is cut short: 2,500,000 bytes go out as 1,048,576 twice, then 402,848.
        // Zero bytes leave an empty file.
        for (qint64 left = takeBytes; left > 0; left -= block.size()) {
            QRandomGenerator::global()->fillRange(reinterpret_cast<quint32*>(block.data()),
                                                  block.size() / 4);
            const qint64 written = std::min<qint64>(left, block.size());
            if (file.write(block.constData(), written) != written) {
                throw std::runtime_error("Cannot write the takes: " +
                                         file.errorString().toStdString());
            }
        }
        // Recorded only once written in full; after a throw, `takes` keeps the earlier ones.
        takes.append({.id = id, .pericopeId = u"mrk-1"_s, .filePath = path});
        files.insert(id, path);
    }
    return files;
}

} // namespace orvel::bench
