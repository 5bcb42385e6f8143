/*
 * Holds a shared Response as the argument object for host callbacks.
 */
#include "sockvane/responseeventargs.h"

namespace sockvane {

ResponseEventArgs::ResponseEventArgs(std::shared_ptr<Response> response)
    : m_response(std::move(response))
{
}

} // namespace sockvane
