#pragma once

#include "models/passages/custom_passage.h"

#include <QStringList>

namespace orvel {

class AppLocalizations;

/// Why what was typed into the passage form cannot be taken, in the user's words.
class PassageFormException : public std::runtime_error {
public:
    explicit PassageFormException(const QString& message)
        : std::runtime_error(message.toStdString()) {}

    [[nodiscard]] QString message() const { return QString::fromUtf8(what()); }
};

/// One range of verses as the user gave it.
struct BibleReferenceRange {
    /// 0 for an unknown book.
    int bookNumber = 0;
    int startChapter = 1;
    int startVerse = 1;
    /// Without an end verse, an end chapter is taken to its end.
    std::optional<int> endChapter;
    std::optional<int> endVerse;

    [[nodiscard]] QString indexReference() const;
    /// "3:16", "3:16–18" or "3:16–4:2".
    [[nodiscard]] QString displayReference() const;
};

/// The range that is being typed.
struct RangeEntry {
    /// In English; empty while none is selected.
    QString book;
    QString chapter;
    QString startVerse;
    QString endVerse;
    QString endChapter;
    bool crossesChapters = false;

    /// 0 when unknown.
    [[nodiscard]] int maxChapters() const;
    /// Throws `PassageFormException`.
    [[nodiscard]] BibleReferenceRange toRange(const AppLocalizations& l10n) const;

    bool operator==(const RangeEntry&) const = default;
};

struct AddedRange {
    QString bookName;
    QString indexReference;
    QString reference;

    [[nodiscard]] QString label(const QString& language) const;
};

enum class PassageFormMode {
    /// A title and a number of sections, for projects that are not scripture.
    sections,
    /// A title, Bible references, or both.
    reference,
    referenceOnly,
};

/// What the passage form holds, and the passage that it makes.
struct PassageForm {
    static constexpr int maxPartCount = 50;

    explicit PassageForm(PassageFormMode formMode, std::optional<CustomPassage> edited = {});

    PassageFormMode mode;
    std::optional<CustomPassage> initial;
    QString title;
    int partCount = 0;
    bool excludesFromProgress = false;
    QList<AddedRange> addedRanges;
    RangeEntry entry;

    /// Moves the entry to the added ranges. Both throw `PassageFormException`.
    void addRange(const AppLocalizations& l10n);
    [[nodiscard]] CustomPassage toPassage(const AppLocalizations& l10n, Timestamp now) const;
};

/// The English names of the books whose name, in English or in `language`, holds the query.
[[nodiscard]] QStringList bookOptions(const QString& query, const QString& language);

} // namespace orvel
