#pragma once

#include "models/guides/fia_records.h"
#include "views/kit/ui.h"
#include "views/understand/language_folds.h"
#include "views/understand/media_sheets.h"
#include "views/understand/understand_conditions.h"

#include <QHash>
#include <QPointer>
#include <QWidget>

namespace orvel {

class ContentCacheProvider;
class FiaContentService;
class KeyedColumn;
class PlaybackCoordinator;
class ScreenWakeService;

/// What the media of the study guides reach: the guides' addresses, the content cache that
/// fetches and keeps the files, and the way to the packs.
struct StudyGuideMediaServices {
    const FiaContentService& guides;
    ContentCacheProvider& cache;
    ScreenWakeService& screenWake;
    PlaybackCoordinator& coordinator;
    /// The folder of installed content; no other local file is opened. None while unknown.
    std::function<std::optional<QString>()> resourceRoot;
    /// Opens the download of the images or the videos pack.
    std::function<void(FiaMediaKind)> onDownloadPack;
};

/// The maps, pictures and videos of the chosen passage's study guides: per guide language a header
/// that folds over a row of chips. A picture chip opens the picture sheet, a video chip the video
/// sheet, each on all of that language's items.
class StudyGuideMediaSection : public QWidget {
    Q_OBJECT

public:
    StudyGuideMediaSection(const Ui& ui, StudyGuideMediaServices services,
                           QWidget* parent = nullptr);
    ~StudyGuideMediaSection() override;

    void setPericopes(const QList<FiaPericope>& pericopes);
    /// The connection and the playback rate, which open sheets follow too.
    void setConditions(const UnderstandConditions& conditions);

    /// No language has media.
    [[nodiscard]] bool isEmpty() const;
    /// The languages that show, in order.
    [[nodiscard]] QStringList languages() const;

    /// The sheets, as a chip opens them.
    void showPictures(const QList<FiaMediaItem>& items, int index);
    void showVideos(const QList<FiaVideoItem>& items, int index);

private:
    class LanguageGroup;

    struct Row;

    void rebuild();
    [[nodiscard]] QWidget* makeRow(const Row& item);
    void fillRow(QWidget& widget, const Row& item, bool severalLanguages);
    [[nodiscard]] std::function<QString(const QString&)> videoResolver() const;
    [[nodiscard]] MediaSheetServices sheetServices(FiaMediaKind kind) const;
    void openSheet(MediaSheet* content);

    Ui _ui;
    StudyGuideMediaServices _services;
    UnderstandConditions _conditions;
    QList<FiaPericope> _pericopes;
    LanguageFolds _folds;
    QStringList _shownLanguages;
    KeyedColumn* _groups;
    QList<QPointer<MediaSheet>> _openSheets;
};

} // namespace orvel
