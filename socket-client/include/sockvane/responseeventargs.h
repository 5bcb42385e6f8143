// The callback argument the client delivers: it holds the Response.
#pragma once

#include "sockvane/eventargs.h"
#include "sockvane/response.h"

#include <memory>

namespace sockvane {

class SOCKVANE_EXPORT ResponseEventArgs : public EventArgs {
public:
    explicit ResponseEventArgs(std::shared_ptr<Response> response);

    std::shared_ptr<Response> response() const { return m_response; }
    void setResponse(std::shared_ptr<Response> response) { m_response = std::move(response); }

private:
    std::shared_ptr<Response> m_response;
};

} // namespace sockvane
