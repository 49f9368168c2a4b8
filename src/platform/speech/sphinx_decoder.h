#pragma once

#include <QList>
#include <QString>

#include <chrono>
#include <memory>

struct ps_decoder_s;

namespace orvel {

/// PocketSphinx with its English model. Every call blocks, so it belongs on a worker.
class SphinxDecoder {
public:
    static constexpr int sampleRate = 16'000;

    [[nodiscard]] static bool isModelInstalled();
    /// Null when the model cannot be loaded.
    [[nodiscard]] static std::unique_ptr<SphinxDecoder> load();
    ~SphinxDecoder();

    /// Forgets what was heard before.
    void begin();
    /// Returns whether `words` changed.
    bool hear(const QList<qint16>& samples);
    /// Settles the words of the last phrase.
    void end();

    [[nodiscard]] QString words() const;
    /// How much sound has passed without a new word.
    [[nodiscard]] std::chrono::milliseconds pause() const;

private:
    explicit SphinxDecoder(ps_decoder_s* decoder) : _decoder(decoder) {}
    Q_DISABLE_COPY_MOVE(SphinxDecoder)

    void startPhrase();
    [[nodiscard]] QString hypothesis() const;

    ps_decoder_s* _decoder;
    QString _settledWords;
    QString _phraseWords;
    bool _inPhrase = false;
    bool _phraseHasSpeech = false;
    qint64 _samplesSinceWord = 0;
};

} // namespace orvel
