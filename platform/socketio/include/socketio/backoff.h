// Reconnection delays: exponential from a first delay up to a ceiling, each
// spread by a random factor so that many clients do not return at once. Pure
// arithmetic; the random source is injected for tests.
#pragma once

#include "quillmapsocketio_export.h"

#include <functional>

namespace socketio {

class QUILLMAPSOCKETIO_EXPORT Backoff {
public:
    // random returns a number in [0, 1).
    Backoff(int firstMs, int maxMs, double jitter = 0.5, std::function<double()> random = {});

    // The delay before the next attempt; counts the attempt.
    int next();
    void reset() { m_attempts = 0; }
    int attempts() const { return m_attempts; }

private:
    int m_firstMs;
    int m_maxMs;
    double m_jitter;
    std::function<double()> m_random;
    int m_attempts = 0;
};

} // namespace socketio
