/*
 * Turns blocks of samples into words, phrase by phrase: the words of ended phrases are settled,
 * those of the current one may change with each block. begin() comes before hear(), and end()
 * settles the last phrase. There is no lock, so calls must come one at a time.
 */
#include "platform/speech/sphinx_decoder.h"

#include "utils/literals.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <pocketsphinx.h>
#include <sphinxbase/err.h>

namespace orvel {
namespace {

constexpr auto acousticModel = "en-us";
constexpr auto languageModel = "en-us.lm.bin";
constexpr auto dictionary = "cmudict-en-us.dict";

QString modelPath(const char* name) {
    // A relative model folder is looked up beside the program, whatever the working directory is.
    const QDir program(QCoreApplication::applicationDirPath());
    return QDir(program.filePath(QString::fromUtf8(ORVEL_DICTATION_MODEL_FOLDER)))
        .filePath(QString::fromUtf8(name));
}

} // namespace

bool SphinxDecoder::isModelInstalled() {
    return QFile::exists(modelPath(acousticModel)) && QFile::exists(modelPath(languageModel)) &&
           QFile::exists(modelPath(dictionary));
}

std::unique_ptr<SphinxDecoder> SphinxDecoder::load() {
    // The library's log would hold what the user said.
    err_set_logfp(nullptr);
    const auto path = [](const char* name) { return QFile::encodeName(modelPath(name)); };
    // The narrower search keeps up with the speaker on a modest laptop.
    cmd_ln_t* config =
        cmd_ln_init(nullptr, ps_args(), TRUE, "-hmm", path(acousticModel).constData(), "-lm",
                    path(languageModel).constData(), "-dict", path(dictionary).constData(),
                    "-maxhmmpf", "5000", nullptr);
    if (!config) {
        return nullptr;
    }
    ps_decoder_t* decoder = ps_init(config);
    // The decoder holds a reference of its own to the configuration, so this one is given up in
    // either case.
    cmd_ln_free_r(config);
    return std::unique_ptr<SphinxDecoder>(decoder ? new SphinxDecoder(decoder) : nullptr);
}

SphinxDecoder::~SphinxDecoder() {
    ps_free(_decoder);
}

void SphinxDecoder::begin() {
    // Closes a phrase that is still open; its words are cleared right after.
    end();
    _settledWords.clear();
    _samplesSinceWord = 0;
    ps_start_stream(_decoder);
    startPhrase();
}

bool SphinxDecoder::hear(const QList<qint16>& samples) {
    const QString before = words();
    ps_process_raw(_decoder, samples.constData(), static_cast<size_t>(samples.size()), FALSE,
                   FALSE);
    // Added before the search for new words, so that a new word sets the pause to 0, this block
    // included.
    _samplesSinceWord += samples.size();

    if (ps_get_in_speech(_decoder)) {
        _phraseHasSpeech = true;
        // Speech that yields no different words lets the pause grow.
        if (const QString heard = hypothesis(); heard != _phraseWords) {
            _phraseWords = heard;
            _samplesSinceWord = 0;
        }
    } else if (_phraseHasSpeech) {
        // Phrase by phrase, the slow second pass never has much to do at once.
        end();
        startPhrase();
    }
    return words() != before;
}

void SphinxDecoder::end() {
    // A second call does nothing, and neither does one after a phrase that failed to start.
    if (!std::exchange(_inPhrase, false)) {
        return;
    }
    ps_end_utt(_decoder);
    // Asked again, because closing the phrase can change its words. Without speech, whatever was
    // guessed is dropped.
    _phraseWords = _phraseHasSpeech ? hypothesis() : QString();
    _settledWords = words();
    // The words are in the settled ones by now and would otherwise appear twice.
    _phraseWords.clear();
}

QString SphinxDecoder::words() const {
    return (_settledWords + u' ' + _phraseWords).trimmed();
}

std::chrono::milliseconds SphinxDecoder::pause() const {
    // 24,000 samples at 16,000 a second are 1,500 ms.
    return std::chrono::milliseconds(_samplesSinceWord * 1000 / sampleRate);
}

void SphinxDecoder::startPhrase() {
    _inPhrase = ps_start_utt(_decoder) >= 0;
    _phraseHasSpeech = false;
}

QString SphinxDecoder::hypothesis() const {
    // The library returns null when it has no guess, which becomes an empty string.
    return QString::fromUtf8(ps_get_hyp(_decoder, nullptr));
}

} // namespace orvel
