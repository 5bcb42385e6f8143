#include "socketio/backoff.h"

#include <QRandomGenerator>

#include <algorithm>
#include <cmath>

namespace socketio {

Backoff::Backoff(int firstMs, int maxMs, double jitter, std::function<double()> random)
    : m_firstMs(std::max(0, firstMs))
    , m_maxMs(std::max(m_firstMs, maxMs))
    , m_jitter(std::clamp(jitter, 0.0, 1.0))
    , m_random(random ? std::move(random) : [] { return QRandomGenerator::global()->generateDouble(); })
{
}

int Backoff::next()
{
    // Doubling stops growing once past the ceiling; the exponent is capped so
    // that a long outage cannot overflow it.
    const double base = std::min(double(m_maxMs), m_firstMs * std::pow(2.0, std::min(m_attempts, 30)));
    ++m_attempts;
    const double spread = base * m_jitter * (2.0 * m_random() - 1.0);
    return int(std::clamp(base + spread, 0.0, double(m_maxMs)));
}

} // namespace socketio
