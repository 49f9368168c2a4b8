#pragma once

#include "providers/orvel_app_state.h"
#include "services/reference_playback/inline_reading.h"
#include "services/reference_playback/passage_read_aloud.h"
#include "services/reference_playback/playback_core_services.h"
#include "services/reference_playback/playback_speeds.h"
#include "services/reference_playback/playback_timings.h"
#include "services/reference_playback/shared_engine.h"
#include "services/reference_playback/shown_text.h"

namespace orvel {

class LivePlayhead;
class PlaybackAudioEngine;

/// What the playback core needs of its host: the claim on playback, the passage it reads aloud
/// and the card texts it reads in place.
class PlaybackCoreHost : public SharedEngineHost,
                         public PassageReadAloudHost,
                         public InlineReadingHost {
protected:
    ~PlaybackCoreHost() = default;
};

/// The parts that play and read aloud on either tab, which each host makes once: the one engine,
/// the speeds of audio and speech, whether a card shows its text, a passage read aloud verse by
/// verse, and a card's text read in place. The host gives it the playhead that reading aloud
/// moves, and the rules in which its inline reading differs from the other tab's.
struct PlaybackCore {
    /// What a host passes on besides its services and playhead: the timings it was made with,
    /// its own rules of reading in place, and the engine that its screen lends, if any.
    struct Options {
        PlaybackTimings timings;
        InlineReadingPolicy readingPolicy;
        /// An engine that the host borrows; without one the core makes its own on first use.
        PlaybackAudioEngine* lentEngine = nullptr;
    };

    PlaybackCore(const PlaybackCoreServices& services, PlaybackCoreHost& host,
                 LivePlayhead& playhead, const Options& options)
        : engine(services.playback, host, options.timings.streamStartLimit, options.lentEngine),
          speeds(services.state, engine, services.tts),
          shownText(services.state),
          readAloud(services.tts, services.state.settings(), playhead, host,
                    options.timings.ttsStartLimit, options.timings.ttsTickInterval),
          reading(services.tts, services.state.settings(), host, options.readingPolicy,
                  options.timings.ttsStartLimit),
          _host(host) {}

    /// A notice of the speech service: it concerns the passage while the host reads one aloud,
    /// and otherwise the card text read in place.
    void handleSpeechState() {
        if (_host.readsAloud()) {
            readAloud.handleSpeechState();
        } else {
            reading.handleSpeechState();
        }
    }

    SharedEngine engine;
    PlaybackSpeeds speeds;
    ShownText shownText;
    PassageReadAloud readAloud;
    InlineReading reading;

private:
    PlaybackCoreHost& _host;
};

} // namespace orvel
