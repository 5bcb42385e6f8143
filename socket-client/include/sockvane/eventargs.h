// The second argument of every host callback. The client always delivers a
// ResponseEventArgs; Empty() serves callers with nothing to report.
// Thread: plain values, no locks; Empty() is safe to call from any thread.
#pragma once

#include "sockvane_export.h"

#include <memory>

namespace sockvane {

class SOCKVANE_EXPORT EventArgs {
public:
    EventArgs();
    virtual ~EventArgs();

    // The shared instance, created on first use.
    static std::shared_ptr<EventArgs> Empty();
};

} // namespace sockvane
