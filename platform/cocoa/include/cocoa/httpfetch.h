// HTTP GET on Qt Network, on a loader thread of its own: what the system's
// code does with the shared URL session.
//
// The request always goes to the network (no cache) and ends with an error
// when no data arrives for timeoutMs. Only http and https addresses are
// fetched. The loader needs a QCoreApplication; it stops when that ends.
//
// Thread: call from any thread. The completion runs on the loader thread (or
// at once on the caller's thread when the request cannot start), exactly once
// unless the application ends first.
#pragma once

#include "quillmapcocoa_export.h"

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <functional>

namespace cocoa {

struct HttpResponse {
    int statusCode = 0;     // the HTTP status; 0 when no answer arrived
    QByteArray body;
    QString errorText;      // why no answer arrived, or why the status is not 2xx

    bool answered() const { return statusCode != 0; }
    bool succeeded() const { return statusCode >= 200 && statusCode < 300; }
};

using HttpCompletion = std::function<void(const HttpResponse&)>;

QUILLMAPCOCOA_EXPORT void fetchUrl(const QUrl& url, int timeoutMs, HttpCompletion completion);

} // namespace cocoa
