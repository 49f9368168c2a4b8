#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

namespace orvel::test {

/// A stored record as a hostile hand might leave it, and what that did to it.
struct HostileForm {
    QString name;
    QByteArray bytes;
};

/// The forms of the record `real`: cut short after every `cutStride`th byte, a string running to
/// the end, escapes astride the reader's blocks, bytes that are not UTF-8, NUL bytes, numbers out
/// of every range, deep nesting and a string of 100 MB.
[[nodiscard]] QList<HostileForm> hostileForms(const QByteArray& real, int cutStride);

/// Starts the window on the soak profile in `folder` once for each hostile form of the first
/// record of every list it stores, and of every value it keeps, or only of `onlyKey`'s. Each
/// start must come up within its time and keep every other take, with its file, every comment
/// but the hostile one, once they are read, and the hostile record as stored. The real record is
/// put back after each.
void runHostileStarts(const QString& folder, int cutStride, const QString& onlyKey = {});

} // namespace orvel::test
