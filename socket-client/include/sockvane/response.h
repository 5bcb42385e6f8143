// What the client reports to the host: a notification or event name and the
// items that came with it, as QVariants (text, qlonglong, double, bool,
// QVariantList, QVariantMap, QByteArray, null). Thread: a plain value.
#pragma once

#include "sockvane_export.h"

#include <QString>
#include <QVariantList>

#include <optional>

namespace sockvane {

class SOCKVANE_EXPORT Response {
public:
    // A null name is stored as the empty text; data is kept as given (none stays none).
    Response(const std::optional<QVariantList>& data, const QString& eventName);

    QString eventName() const { return m_eventName; }
    // Stores the name as given, null included.
    void setEventName(const QString& eventName) { m_eventName = eventName; }
    std::optional<QVariantList> data() const { return m_data; }
    void setData(const std::optional<QVariantList>& data) { m_data = data; }

private:
    QString m_eventName;
    std::optional<QVariantList> m_data;
};

} // namespace sockvane
