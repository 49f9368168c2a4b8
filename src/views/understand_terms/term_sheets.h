#pragma once

#include "models/references/playback_text_content_type.h"
#include "views/understand_terms/article_section.h"
#include "views/understand_terms/article_sheet.h"
#include "views/understand_terms/key_term_sheet.h"

namespace orvel {

class ConnectivityProvider;
class ContentCacheProvider;
class DictionaryContentService;
class OrvelAppState;
struct EndUserTermsContext;
struct KeyTermsContext;

/// What the key-term and article sheets use of the application, wherever they are opened: the
/// glossary, the installed content, the shared read-aloud service, and what decides whether a
/// term's recording can play.
struct TermSheetServices {
    const KeyTermsContext& app;
    TtsService& tts;
    const ConnectivityProvider& connectivity;
    ContentCacheProvider& contentCache;
    /// Asks for the content terms where a listed passage exists only in text that they withhold;
    /// none leaves the offer out.
    const EndUserTermsContext* contentTerms = nullptr;
};

/// A sheet's reading at the user's stored speech rate, showing its text as the user chose for
/// `textType`. Its speed step stores the next speech rate and then applies it.
class StoredTermReading : public TermSheetReading {
public:
    StoredTermReading(OrvelAppState& state, TtsService& tts, PlaybackTextContentType textType)
        : _state(state), _tts(tts), _textType(textType) {}

    [[nodiscard]] double speechRate() const override;
    [[nodiscard]] QString voiceName() const override;
    [[nodiscard]] QCoro::Task<> cycleSpeechRate() override;
    [[nodiscard]] std::optional<bool> showsText() const override;
    void toggleText() override;

private:
    OrvelAppState& _state;
    TtsService& _tts;
    PlaybackTextContentType _textType;
};

/// The context of a sheet that reads aloud under `ownerId` as `StoredTermReading` does. The
/// passages it lists are the project's takes and the installed Bibles, and a tapped one is opened
/// on its tab.
[[nodiscard]] TermSheetContext termSheetContext(const TermSheetServices& services, QString ownerId,
                                                PlaybackTextContentType textType);

/// A key-term sheet's player and what it plays, the passages of its terms and its glossary
/// button; everything but the terms themselves.
[[nodiscard]] KeyTermSheetOptions keyTermSheetOptions(const TermSheetServices& services);

/// Opens the key terms `terms` at `index`.
FiaKeyTermSheet& showKeyTermSheet(const TermSheetServices& services, TermSheetContext context,
                                  QList<KeyTermPage> terms, int index, bool keyTermsInstalled);

/// Opens `articles` of `reader`'s kind at `index`.
DictionaryEntrySheet& showDictionaryEntrySheet(const TermSheetServices& services,
                                               TermSheetContext context,
                                               QList<DictionaryEntry> articles, int index,
                                               const DictionaryContentService& reader);

/// The kind of articles that `reader` holds.
[[nodiscard]] ArticleKind articleKindOf(const DictionaryContentService& reader);

} // namespace orvel
