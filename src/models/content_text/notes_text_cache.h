#pragma once

#include <QString>

#include <map>
#include <optional>
#include <tuple>

namespace orvel {

struct NotesTextOptions {
    /// Off for a text that is needed only once.
    bool cache = true;
    QString contentLanguage;
    bool dropOriginalScripts = true;
    bool forSpeech = true;
};

/// What the remembered texts belong to.
struct NotesPassageScope {
    QString indexReference;
    QString uiLanguage;

    bool operator==(const NotesPassageScope&) const = default;
};

/// Remembers the plain texts of the notes on one passage. Nothing is evicted: when it is full,
/// further texts are simply not kept.
class NotesTextCache {
public:
    static constexpr size_t capacity = 2048;

    [[nodiscard]] QString notesPlainText(const QString& html, const NotesTextOptions& options = {});
    /// The text of `html`, apart from any cache: safe on any thread.
    [[nodiscard]] static QString convert(const QString& html, const NotesTextOptions& options);
    /// Whether the text of `html` is known, so that asking for it costs nothing.
    [[nodiscard]] bool holds(const QString& html, const NotesTextOptions& options) const;
    /// Keeps a text converted elsewhere, as `notesPlainText` would have.
    void remember(const QString& html, const NotesTextOptions& options, const QString& text);

    /// Forgets the texts when the scope is another one.
    void beginScope(const NotesPassageScope& scope);
    /// Forgets the texts and the scope.
    void invalidate();

    [[nodiscard]] size_t size() const { return _texts.size(); }
    [[nodiscard]] bool isFull() const { return _texts.size() >= capacity; }

private:
    using Key = std::tuple<bool, bool, QString, QString>;

    [[nodiscard]] static Key keyOf(const QString& html, const NotesTextOptions& options);

    std::map<std::tuple<bool, bool, QString, QString>, QString> _texts;
    std::optional<NotesPassageScope> _scope;
};

} // namespace orvel
