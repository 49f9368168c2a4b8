// A take's WAV file comes from another tool's export, so its readers get any bytes. They must
// never read past them, and what they give must keep the promises that the import relies on.

#include "models/tool_imports/wav_cue_markers.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArrayView bytes(data, static_cast<qsizetype>(size));
    const QList<orvel::WavCueMarker> markers = orvel::parseWavCueMarkers(bytes);
    for (qsizetype index = 0; index < markers.size(); ++index) {
        const auto& marker = markers[index];
        if (marker.verse < 1 || marker.positionMs < 0 ||
            (index > 0 && marker.positionMs < markers[index - 1].positionMs)) {
            std::abort();
        }
    }
    if (const auto pcm = orvel::readWavPcm16(bytes)) {
        if (pcm->sampleRate < 1 || pcm->frameCount() * pcm->frameBytes > bytes.size()) {
            std::abort();
        }
        std::vector<qint16> samples(static_cast<std::size_t>(pcm->frameCount()) + 1);
        if (pcm->copySamples(0, samples) != pcm->frameCount() ||
            pcm->copySamples(pcm->frameCount(), samples) != 0) {
            std::abort();
        }
    }
    // Each is where a chunk's name stands, in order, and may be overwritten.
    qint64 after = 0;
    for (const qint64 offset : orvel::wavCueChunkOffsets(bytes)) {
        const QByteArrayView name = offset >= after && offset + 4 <= bytes.size()
                                        ? bytes.sliced(offset, 4)
                                        : QByteArrayView();
        if (name != "cue " && name != "LIST") {
            std::abort();
        }
        after = offset + 8;
    }
    return 0;
}
