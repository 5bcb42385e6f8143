// Settings that only tests change: shorter request time-outs, and requests
// kept on the loopback interface. Products never call these.
#pragma once

namespace merxa::store::testing {

void setRequestTimeoutMs(int ms);    // default 30000
void setLoopbackOnly(bool loopbackOnly);

} // namespace merxa::store::testing
