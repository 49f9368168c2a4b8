#pragma once

#include <csignal>
#include <sys/resource.h>

namespace orvel::test {

/// A disk that takes no file beyond `bytes`, while it lives, as a full card does: a write past the
/// limit fails rather than end the process.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        struct sigaction ignore{};
        ignore.sa_handler = SIG_IGN;
        sigaction(SIGXFSZ, &ignore, &_usualSignal);
        getrlimit(RLIMIT_FSIZE, &_usual);
        const rlimit tight{.rlim_cur = bytes, .rlim_max = _usual.rlim_max};
        _isSet = setrlimit(RLIMIT_FSIZE, &tight) == 0;
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &_usual);
        sigaction(SIGXFSZ, &_usualSignal, nullptr);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

    /// False when the system refused the limit.
    [[nodiscard]] bool isSet() const { return _isSet; }

private:
    rlimit _usual{};
    struct sigaction _usualSignal{};
    bool _isSet = false;
};

} // namespace orvel::test
