#pragma once

#include "utils/zip/zip_error.h"

#include <QByteArrayList>
#include <QString>

#include <functional>
#include <memory>
#include <utility>

struct zip;
struct zip_source;

namespace orvel {

enum class ZipCompression { deflate, store };

/// Writes a ZIP archive with UTF-8 names, and ZIP64 records where sizes or counts need them.
/// Nothing is at the path until `finish`, which does the work and blocks. Throws `ZipError` or
/// `FileError`.
class ZipWriter {
public:
    explicit ZipWriter(const QString& path, ZipCompression compression = ZipCompression::deflate);

    /// A name may be used once.
    void addBytes(const QString& name, const QByteArray& bytes);
    /// The file is streamed during `finish`, and must stay until then.
    void addFile(const QString& name, const QString& path);

    [[nodiscard]] qsizetype entryCount() const;

    /// Sees how much of `finish`'s work is done, 0 to 1, entry by entry in the order they were
    /// added, on the thread that calls it.
    void setProgressObserver(std::function<void(double)> observe) {
        _observeProgress = std::move(observe);
    }
    /// Asked during `finish`; true makes it stop and throw `ZipError`, leaving nothing.
    void setCancelCheck(std::function<bool()> cancelled) { _cancelled = std::move(cancelled); }

    /// Creates or replaces the archive durably. The last call on a writer.
    void finish();

private:
    void add(const QString& name, zip_source* source);

    QString _path;
    QString _unfinishedPath;
    ZipCompression _compression;
    QByteArrayList _contents;
    std::function<void(double)> _observeProgress;
    std::function<bool()> _cancelled;
    std::unique_ptr<zip, void (*)(zip*)> _archive;
};

/// A deflated archive of the entries, in their order, built in memory: for small documents that
/// are handed on as bytes. Throws `ZipError`.
[[nodiscard]] QByteArray buildZipInMemory(const QList<std::pair<QString, QByteArray>>& entries);

} // namespace orvel
