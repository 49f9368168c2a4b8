#pragma once

#include "models/projects/project.h"

#include <QHash>

#include <array>

namespace orvel {

/// Makes the stored text of a project's record. The assistant's answers, the brief's versions and
/// the glossary may be megabytes that an edit of anything else leaves alone: each is encoded once
/// and its text used again while it is unchanged, as encoding them all at every edit would hold
/// the window for longer than a frame. The glossary's text is made of one text for each term, and
/// the kept answers' of one for each answer, so that the save of one encodes that one alone.
class ProjectRowEncoder {
public:
    /// A term's entry in the glossary's text, `"id":{...}`, with the term that it was made from.
    struct TermText {
        ProjectKeyTerm term;
        QByteArray text;
    };
    using TermTexts = QHash<QString, TermText>;

    /// A member that is encoded on its own.
    struct LargeMember {
        const char* key;
        bool (*same)(const Project& a, const Project& b);
        void (*copy)(const Project& from, Project& to);
        void (*clear)(Project& project);
    };
    static const std::array<LargeMember, 6> largeMembers;

    /// The texts of a project's large members, with the members that they were made from.
    struct LargeTexts {
        /// Holds those members, and nothing else of the project.
        Project source;
        std::array<QByteArray, largeMembers.size()> texts;
        /// The glossary's text in its parts.
        TermTexts terms;
        /// Where each term's entry begins in the glossary's text, in the glossary's order.
        QList<qsizetype> termStarts;
        /// Where each helper thread's list of turns closes in its text, in their order; -1 for one
        /// without turns.
        QList<qsizetype> turnsEnds;
        /// Each kept explanation's and compliance report's entry in its map's text, `"key":{...}`,
        /// by key: a project may keep one for each of thousands of takes, and a save adds one.
        QHash<QString, QByteArray> explanationEntries;
        QHash<QString, QByteArray> reportEntries;
    };

    /// `supportFolder` is what the glossary's recordings are stored relative to.
    explicit ProjectRowEncoder(QString supportFolder);

    /// What `Project::toJson` gives, as compact JSON text, though perhaps in another key order.
    [[nodiscard]] QByteArray encode(const Project& project);

    /// Safe on any thread, for a copy of the project: a worker makes them before the first edit.
    [[nodiscard]] static LargeTexts largeTextsOf(const Project& project,
                                                 const QString& supportFolder);
    [[nodiscard]] bool holds(const QString& projectId) const { return _texts.contains(projectId); }
    /// Takes texts made on a worker, unless an edit has made some meanwhile.
    void adopt(const QString& projectId, LargeTexts texts);

    /// Safe on any thread: the entries of terms that are about to be saved, made on a worker so
    /// that the save need not encode a large import on the window's thread.
    [[nodiscard]] static TermTexts termTextsOf(const QList<ProjectKeyTerm>& terms,
                                               const QString& supportFolder);
    /// Keeps such entries for the project's next saves, in place of those adopted before. Each is
    /// used only while its term is the one saved.
    void adoptTerms(const QString& projectId, TermTexts texts);

    void forget(const QString& projectId);
    void clear();

private:
    /// Makes `text` the glossary's text, from the entries in `large` of its unchanged terms, or
    /// else in `ahead`, and new ones for the rest. `large` holds the text and the entries of the
    /// glossary in its `source`, and then those of these terms alone.
    static void encodeKeyTerms(const KeyTermMap& terms, LargeTexts& large, QByteArray& text,
                               TermTexts& ahead, const QString& supportFolder);
    /// Puts the new entries of the `changed` terms in place of their old ones in `text`, and adds
    /// those of new terms to its end, when each old one kept its place, few have new entries and
    /// the new ones follow the others; else false, with `text` as it was.
    static bool replaceEntries(const KeyTermMap& terms, const QSet<QString>& changed,
                               LargeTexts& large, QByteArray& text, TermTexts& ahead,
                               const QString& supportFolder);
    /// Adds the entries of the terms from place `from` on to the end of `text`.
    static void appendEntries(const KeyTermMap& terms, qsizetype from, LargeTexts& large,
                              QByteArray& text, TermTexts& ahead, const QString& supportFolder);
    /// Makes `large` hold the entries of all the terms and of no others, from those it holds or
    /// else those in `ahead`.
    static void keepEveryEntry(const KeyTermMap& terms, TermTexts& large, TermTexts& ahead,
                               const QString& supportFolder);
    /// Makes sure that `large` holds the term's entry, and says whether it had another.
    static bool keepEntry(const QString& id, const ProjectKeyTerm& term, TermTexts& large,
                          TermTexts& ahead, const QString& supportFolder);
    /// The text of the member, which `large` holds from now on.
    static void encodeMember(size_t index, const Project& project, LargeTexts& large,
                             TermTexts& ahead, const QString& supportFolder);

    QString _supportFolder;
    QHash<QString, LargeTexts> _texts;
    QHash<QString, TermTexts> _aheadTerms;
};

} // namespace orvel
