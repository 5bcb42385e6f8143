#include "sockvane/eventargs.h"

namespace sockvane {

EventArgs::EventArgs() = default;
EventArgs::~EventArgs() = default;

std::shared_ptr<EventArgs> EventArgs::Empty()
{
    // A function-local static: its creation is safe against concurrent first use.
    static const std::shared_ptr<EventArgs> empty = std::make_shared<EventArgs>();
    return empty;
}

} // namespace sockvane
