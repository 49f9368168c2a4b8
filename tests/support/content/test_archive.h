#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

namespace orvel::test {

/// One entry of an archive that a test writes, as an outside tool might have made it.
struct ArchiveEntry {
    QString name;
    QByteArray bytes{};
    /// Stored as a symbolic link whose target is `bytes`.
    bool isLink = false;
};

/// Writes the entries in their order, names exactly as given. Gives the path back.
QString writeArchive(const QString& path, const QList<ArchiveEntry>& entries);

/// Makes the archive's directory say that the entry inflates to `size` bytes, as a forged archive
/// would, without writing them.
void declareEntrySize(const QString& path, const QString& name, quint32 size);

} // namespace orvel::test
