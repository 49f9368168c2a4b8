/*
 * Turns the chosen pericopes into rows, a header per language and a row of chips under each open
 * one, and lets a keyed column match them to widgets. New pericopes, changed conditions, a new
 * interface language and a tapped header all go through rebuild. Chips lead to showPictures or
 * showVideos, and openSheet remembers each sheet so that setConditions can pass it a changed
 * connection.
 */
#include "views/understand/study_guide_media_section.h"

#include "l10n/display_text.h"
#include "models/guides/fia_media_flatten.h"
#include "services/readers/guides/fia_content_service.h"
#include "utils/literals.h"
#include "views/kit/controls/chip.h"
#include "views/kit/controls/section_header.h"
#include "views/kit/layout/fades.h"
#include "views/kit/lists/keyed_column.h"
#include "views/kit/overlays/sheet.h"
#include "views/understand/media_sheets.h"
#include "views/understand/study_guide_section.h"

#include <QPointer>

namespace orvel {
namespace {

constexpr QColor accent = colors::blue;
constexpr int sheetRadius = 16;

struct LanguageMedia {
    QString language;
    QList<FiaPreviewItem> pictures;
    QList<FiaVideoItem> videos;

    // Lets a group see that a rebuild brought the same media, so that it can keep its chips.
    bool operator==(const LanguageMedia&) const = default;
};

} // namespace

/// A language's header, or its chips.
struct StudyGuideMediaSection::Row {
    // Decides which widget makeRow creates and which type fillRow casts to, so a key must never
    // pass from one kind to the other. The "header:" and "chips:" prefixes keep them apart.
    bool isHeader = true;
    QString key;
    LanguageMedia media;
    bool collapsed = false;
};

/// The chips of one language's pictures and videos, each made only once the row comes near it.
class StudyGuideMediaSection::LanguageGroup : public QWidget {
public:
    explicit LanguageGroup(StudyGuideMediaSection& section)
        : _section(section), _row(new FadingChipRow({}, {.padding = {12, 4}, .spacing = 8})) {
        setLayout(column({_row}));
    }

    void setMedia(const LanguageMedia& media) {
        // A rebuild follows every change of conditions, mostly with the same media. The chips then
        // stay and just learn whether the app is online. _made lets the first call through
        // whatever the media is.
        if (_made && media == _media) {
            refreshOnline();
            return;
        }
        _made = true;
        // The media and the picture list must be in place before setChips, because makeChip reads
        // them, also for chips made later on.
        _media = media;
        _pictures.clear();
        // Keeps the order of the chips, so a picture chip's index is also its page in the sheet.
        for (const FiaPreviewItem& entry : media.pictures) {
            _pictures.append(entry.item);
        }
        _videoChips.clear();
        _row->setChips(int(media.pictures.size() + media.videos.size()),
                       [this](int index) { return makeChip(index); });
    }

private:
    /// Pictures first, then videos.
    QWidget* makeChip(int index) {
        if (index < _media.pictures.size()) {
            const FiaPreviewItem& entry = _media.pictures.at(index);
            return new MediaChip(entry.item.title, entry.isMap ? Icon::Map : Icon::Image,
                                 entry.isMap ? colors::blue : colors::orange,
                                 [this, index] { _section.showPictures(_pictures, index); });
        }
        // With 3 pictures and 2 videos, chips 0 to 2 are pictures, and chip 3 gives video 0 and
        // chip 4 video 1.
        const int video = index - int(_media.pictures.size());
        auto* chip = new FiaVideoChip(_section._services.cache, _section.videoResolver(),
                                      _media.videos.at(video), _section._conditions.online,
                                      [this, video] { _section.showVideos(_media.videos, video); });
        // The chip took the online flag as it stood when made; it is kept here so that
        // refreshOnline can tell it of later changes.
        _videoChips.append(chip);
        return chip;
    }

    void refreshOnline() {
        for (const QPointer<FiaVideoChip>& chip : std::as_const(_videoChips)) {
            // Null once the chip has been destroyed, which the list does not notice by itself.
            if (chip) {
                chip->setOnline(_section._conditions.online);
            }
        }
    }

    StudyGuideMediaSection& _section;
    FadingChipRow* _row;
    LanguageMedia _media;
    /// What the picture sheet pages through.
    QList<FiaMediaItem> _pictures;
    bool _made = false;
    QList<QPointer<FiaVideoChip>> _videoChips;
};

StudyGuideMediaSection::StudyGuideMediaSection(const Ui& ui, StudyGuideMediaServices services,
                                               QWidget* parent)
    : QWidget(parent),
      _ui(ui),
      _services(std::move(services)),
      _groups(new KeyedColumn({.spacing = 4})) {
    setLayout(column({_groups}));
    // Header titles hold translated words, so a new language has to fill the rows again.
    ui.onLanguage(this, [this](const AppLocalizations&) { rebuild(); });
}

StudyGuideMediaSection::~StudyGuideMediaSection() = default;

void StudyGuideMediaSection::setPericopes(const QList<FiaPericope>& pericopes) {
    _pericopes = pericopes;
    rebuild();
}

void StudyGuideMediaSection::setConditions(const UnderstandConditions& conditions) {
    if (std::exchange(_conditions, conditions) == conditions) {
        return;
    }
    // The interface language sets the order of the groups, and the online flag reaches the video
    // chips through their rows.
    rebuild();
    const MediaConnection connection{.online = conditions.online,
                                     .unmetered = conditions.unmetered};
    // A closed sheet's pointer turns null when the sheet is destroyed. It is dropped before the
    // loop, which dereferences each one.
    _openSheets.removeIf([](const QPointer<MediaSheet>& sheet) { return sheet.isNull(); });
    for (const auto& sheet : std::as_const(_openSheets)) {
        sheet->setConnection(connection);
    }
}

bool StudyGuideMediaSection::isEmpty() const {
    // Answers from the last rebuild: folded languages count, and pericopes without pictures or
    // videos do not.
    return languages().isEmpty();
}

QStringList StudyGuideMediaSection::languages() const {
    return _shownLanguages;
}

std::function<QString(const QString&)> StudyGuideMediaSection::videoResolver() const {
    // Gives an empty string when the resolved address may not be opened under the current resource
    // root. The callable uses the section, so it must not outlive it.
    return [this](const QString& address) {
        return openableMediaAddress(_services.guides.resolveVideoUrl(address),
                                    _services.resourceRoot())
            .value_or(QString());
    };
}

MediaSheetServices StudyGuideMediaSection::sheetServices(FiaMediaKind kind) const {
    const bool videos = kind == FiaMediaKind::videos;
    return {.cache = _services.cache,
            .screenWake = _services.screenWake,
            .coordinator = _services.coordinator,
            .resolve =
                [this, videos](const QString& address) {
                    return videos ? _services.guides.resolveVideoUrl(address)
                                  : _services.guides.resolveImageUrl(address);
                },
            .resourceRoot = _services.resourceRoot,
            .onDownloadPack =
                [onDownloadPack = _services.onDownloadPack, kind] {
                    // The outer callable is always set, even when the owner gave no download
                    // action, in which case calling it does nothing. It holds its own copy of the
                    // action and adds the kind of pack.
                    if (onDownloadPack) {
                        onDownloadPack(kind);
                    }
                }};
}

void StudyGuideMediaSection::openSheet(MediaSheet* content) {
    Sheet& sheet = _ui.sheets.open({.padding = 0,
                                    .spacing = 0,
                                    .maxHeight = 1,
                                    .scrolls = false,
                                    .hasHandle = false,
                                    .color = colors::black,
                                    .radius = sheetRadius});
    sheet.add(expanded(content));
    // The sheet is opened without a handle, so the content's own close request is tied to its
    // dismissal.
    connect(content, &MediaSheet::closeRequested, &sheet, &Sheet::dismiss);
    _openSheets.append(content);
}

void StudyGuideMediaSection::showPictures(const QList<FiaMediaItem>& items, int index) {
    openSheet(
        new MediaPreviewSheet(_ui, sheetServices(FiaMediaKind::images), items, index,
                              {.online = _conditions.online, .unmetered = _conditions.unmetered}));
}

void StudyGuideMediaSection::showVideos(const QList<FiaVideoItem>& items, int index) {
    openSheet(
        new VideoPlayerSheet(_ui, sheetServices(FiaMediaKind::videos), items, index,
                             {.online = _conditions.online, .unmetered = _conditions.unmetered},
                             _conditions.playbackRate));
}

void StudyGuideMediaSection::rebuild() {
    const QList<FiaLanguagePericopes> byLanguage =
        StudyGuideSection::pericopesInUiOrder(_pericopes, _conditions.uiLanguage);
    QList<Row> rows;
    // Filled again along with the rows, so that languages() matches the headers in number and
    // order.
    _shownLanguages.clear();
    for (const auto& [language, pericopes] : byLanguage) {
        LanguageMedia media{.language = language,
                            .pictures = flattenFiaPreviewItems(pericopes),
                            .videos = flattenFiaVideos(pericopes)};
        // A language without media gets no header. This also means that no row has both lists
        // empty, which fillRow relies on.
        if (media.pictures.isEmpty() && media.videos.isEmpty()) {
            continue;
        }
        const bool collapsed = _folds.isCollapsed(language);
        _shownLanguages.append(language);
        // A header's icon is made with it: one that should show another is made anew.
        rows.append(
            {.isHeader = true,
             .key = u"header:"_s + language + (media.pictures.isEmpty() ? u":videos"_s : QString()),
             .media = media,
             .collapsed = collapsed});
        // A folded language has no chips row at all, so its chips are made anew when it opens.
        if (!collapsed) {
            rows.append({.isHeader = false, .key = u"chips:"_s + language, .media = media});
        }
    }
    // Counts every language of the pericopes, including those skipped above for having no media.
    const bool severalLanguages = byLanguage.size() > 1;
    _groups->sync(
        rows, &Row::key, [this](const Row& item) { return makeRow(item); },
        [this, severalLanguages](QWidget& widget, const Row& item) {
            fillRow(widget, item, severalLanguages);
        });
}

QWidget* StudyGuideMediaSection::makeRow(const Row& item) {
    if (!item.isHeader) {
        return new LanguageGroup(*this);
    }
    // The icon is chosen here and not in fillRow. For a language "en", the key is
    // "header:en:videos" with videos alone and "header:en" once there are pictures, so the change
    // brings a new header with the other icon.
    return _folds.makeHeader(item.media.language, item.collapsed,
                             item.media.pictures.isEmpty() ? Icon::Videocam : Icon::Image, accent,
                             [this] { rebuild(); });
}

void StudyGuideMediaSection::fillRow(QWidget& widget, const Row& item, bool severalLanguages) {
    const LanguageMedia& media = item.media;
    if (!item.isHeader) {
        static_cast<LanguageGroup&>(widget).setMedia(media);
        return;
    }
    const AppLocalizations& l10n = _ui.l10n();
    // Names the videos, the images, or both joined by a dot, depending on which lists have items.
    const QString kinds = media.pictures.isEmpty() ? l10n.videosType()
                          : media.videos.isEmpty()
                              ? l10n.imagesType()
                              : l10n.imagesType() + u" · "_s + l10n.videosType();
    LanguageFolds::updateHeader(static_cast<SectionHeader&>(widget), kinds, media.language,
                                severalLanguages, item.collapsed);
}

} // namespace orvel
