/*
 * Holds the event name and optional data of one socket reply.
 */
#include "sockvane/response.h"

namespace sockvane {

// A null name is stored as an empty string, so the stored name is never a null QString.
Response::Response(const std::optional<QVariantList>& data, const QString& eventName)
    : m_eventName(eventName.isNull() ? QStringLiteral("") : eventName)
    , m_data(data)
{
}

} // namespace sockvane
