// `parseJson` must accept, build and refuse exactly what the JSON library's own parser does, and
// name the same byte when it refuses; the pass that only checks a record and finds its members
// must agree with it. The documents in seeds/ are a good corpus to start from.

#include "support/json/library_json.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArrayView text(data, static_cast<qsizetype>(size));
    if (const std::string difference = orvel::differenceFromLibrary(text); !difference.empty()) {
        qFatal("parseJson and the library part ways: %s", difference.c_str());
    }
    if (const std::string difference = orvel::differenceWhenCheckedByMember(text);
        !difference.empty()) {
        qFatal("Checking by member and parseJson part ways: %s", difference.c_str());
    }
    return 0;
}
