#pragma once

#include "utils/json_fwd.h"

#include <QList>
#include <QString>
#include <QStringList>

// The records of installed study guides. They are plain values, read from the guide bundles'
// JSON and written back in the same form, which also carries them from the bundle scan to the
// interface thread. Every text is empty when absent. A value of the wrong JSON type fails the read
// of the whole record with `JsonError`.

namespace orvel {

struct FiaStep {
    QString title;
    QString html;

    /// `position` counts from 1 and names an untitled step: "Step 2".
    [[nodiscard]] static FiaStep fromJson(const Json& json, int position);
    [[nodiscard]] Json toJson() const;
    bool operator==(const FiaStep&) const = default;
};

/// A map or an image.
struct FiaMediaItem {
    QString title;
    QString imageUrl;

    [[nodiscard]] static FiaMediaItem fromJson(const Json& json);
    [[nodiscard]] Json toJson() const;
    bool operator==(const FiaMediaItem&) const = default;
};

struct FiaVideoItem {
    QString title;
    QString thumbnailUrl;
    QString videoUrl;
    qint64 durationSeconds = 0;

    [[nodiscard]] static FiaVideoItem fromJson(const Json& json);
    [[nodiscard]] Json toJson() const;
    bool operator==(const FiaVideoItem&) const = default;
};

/// Which media of a guide are meant: its maps and images, or its videos.
enum class FiaMediaKind { images, videos };
/// "FiaMediaKind.images".
[[nodiscard]] QString fiaMediaKindText(FiaMediaKind kind);

struct FiaKeyTerm {
    QString name;
    QString language;
    QString definitionHtml;
    /// One address or path.
    QString audioMp3;
    /// Such as "t12", as the file name of the audio that the bundle named gives it; empty for
    /// none. Kept also where that audio could not be.
    QString termId;

    [[nodiscard]] bool hasDefinition() const { return !definitionHtml.isEmpty(); }

    [[nodiscard]] static FiaKeyTerm fromJson(const Json& json);
    [[nodiscard]] Json toJson() const;
    bool operator==(const FiaKeyTerm&) const = default;
};

/// The guide of one passage.
struct FiaPericope {
    QString id;
    QString language;
    QString contentId;
    qint64 referenceId = 0;
    QString title;
    /// Normally one range of two 8-digit verse keys.
    QString indexReference;
    QString license;
    QString version;
    QString startUsfm;
    QString endUsfm;
    /// Entry n is the recording of step n; a step without an entry has none. Addresses or paths.
    QStringList audioMp3;
    QList<FiaStep> textSteps;
    /// As the guide writes them.
    QStringList keyTerms;
    QList<FiaMediaItem> maps;
    QList<FiaMediaItem> images;
    QList<FiaVideoItem> videos;

    [[nodiscard]] static FiaPericope fromJson(const Json& json);
    [[nodiscard]] Json toJson() const;
    bool operator==(const FiaPericope&) const = default;
};

/// One book of one guide language.
struct FiaBookContent {
    QString language;
    qint64 bookNumber = 0;
    QString bookCode;
    QString bookName;
    QList<FiaPericope> pericopes;

    [[nodiscard]] static FiaBookContent fromJson(const Json& json);
    [[nodiscard]] Json toJson() const;
    bool operator==(const FiaBookContent&) const = default;
};

} // namespace orvel
