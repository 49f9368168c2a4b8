#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <chrono>
#include <utility>

namespace orvel {

/// A stretch of an audio file.
struct AudioClip {
    QString path;
    std::chrono::microseconds start{};
    std::chrono::microseconds length{};

    bool operator==(const AudioClip&) const = default;
};

/// What a player plays: a file, an http(s) address, clips of files one after the other, or the
/// bytes of a file held in memory.
struct AudioSource {
    enum class Kind { file, url, editList, bytes };

    Kind kind = Kind::file;
    /// The path or the address.
    QString location;
    QList<AudioClip> clips;
    /// The whole file, for `Kind::bytes`.
    QByteArray data;

    [[nodiscard]] static AudioSource file(QString path) {
        return {Kind::file, std::move(path), {}, {}};
    }
    [[nodiscard]] static AudioSource url(QString url) {
        return {Kind::url, std::move(url), {}, {}};
    }
    [[nodiscard]] static AudioSource editList(QList<AudioClip> clips) {
        return {Kind::editList, {}, std::move(clips), {}};
    }
    /// Sound that never touches the disk, such as an answer that arrived over the network.
    [[nodiscard]] static AudioSource bytes(QByteArray data) {
        return {Kind::bytes, {}, {}, std::move(data)};
    }

    bool operator==(const AudioSource&) const = default;
};

/// The FFmpeg demuxers that may open a file from outside. Formats that refer to other files, such
/// as playlists, are not among them.
inline constexpr QLatin1StringView audioDemuxers{
    "mov,aac,mp3,wav,w64,ogg,flac,asf,matroska,aiff,caf,amr"};

} // namespace orvel
