#pragma once

#include "models/takes/translation_verse_marker.h"

#include <QObject>
#include <functional>
#include <set>

namespace orvel {

struct VerseText;
struct VerseTextEdit;
struct VerseTextMergeResult;

enum class SectionTextKind { backTranslation, transcription };

/// "back_translation" or "transcription", as the preferences and the text formats name them.
[[nodiscard]] QString codeOf(SectionTextKind kind);
/// Anything unknown is the back translation.
[[nodiscard]] SectionTextKind sectionTextKindFromCode(QStringView code);

/// The sections of a take while their texts are being edited: one for each verse marker, in order
/// of position. One kind of text is shown at a time, and the other is carried along.
class SectionTexts : public QObject {
    Q_OBJECT

public:
    using Markers = QList<TranslationVerseMarker>;

    SectionTexts(const Markers& markers, SectionTextKind kind);

    /// With the texts as they were typed.
    [[nodiscard]] const Markers& markers() const { return _markers; }
    /// With the shown texts trimmed, as they are saved and exported.
    [[nodiscard]] Markers currentMarkers() const;
    [[nodiscard]] const QList<qint64>& markerOffsets() const { return _offsets; }
    [[nodiscard]] int count() const { return static_cast<int>(_markers.size()); }
    [[nodiscard]] bool hasSection(int index) const { return index >= 0 && index < count(); }
    /// Where a former section is now: by its verses, or else by its position.
    [[nodiscard]] std::optional<int> findSection(const TranslationVerseMarker& former) const;

    [[nodiscard]] SectionTextKind kind() const { return _kind; }
    void setKind(SectionTextKind kind);
    [[nodiscard]] QString text(int index) const;
    /// Whether a field takes the section's shown text whole. A longer one, stored before there was
    /// a limit, is kept as it is, and only an import or a change of the sections replaces it.
    [[nodiscard]] bool isEditable(int index) const;
    void setText(int index, const QString& text) { setText(index, _kind, text); }
    void setText(int index, SectionTextKind kind, const QString& text);

    /// Takes other sections with the texts that they bring.
    void replaceMarkers(const Markers& markers);
    /// Takes other sections. Each keeps the texts of the former one with its verses, or else of
    /// one that it displaces at its position.
    void remapMarkers(Markers markers);
    /// Takes the sections of the stored take as it is now, which may hold texts written elsewhere
    /// meanwhile. What was typed here since the texts last came from the store is carried over as
    /// `remapMarkers` carries texts; every other text is the stored one.
    void followStoredMarkers(Markers stored);
    /// Writes the verses into the shown kind, adding sections for those that have none.
    VerseTextMergeResult importVerses(const QList<VerseText>& verses);

    /// Whether the sections or their texts are other than at the opening. Blanks around a text
    /// make no difference.
    [[nodiscard]] bool isDirty() const;
    [[nodiscard]] VerseTextEdit edit() const;

signals:
    void textChanged(int index);
    void kindChanged();
    void remapped(const orvel::SectionTexts::Markers& former);
    void imported();

private:
    void setMarkers(const Markers& markers);
    /// Gives each new section the text of a former one that `donates`.
    void carryTextsOver(
        Markers markers,
        const std::function<bool(SectionTextKind, const TranslationVerseMarker&)>& donates);
    [[nodiscard]] bool differsFromBaseline(SectionTextKind kind) const;

    Markers _markers;
    QList<qint64> _offsets;
    Markers _baseline;
    SectionTextKind _kind;
    std::set<SectionTextKind> _importedKinds;
};

} // namespace orvel
