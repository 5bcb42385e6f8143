// HTTP GET on Qt Network, on a loader thread of its own: what the system's
// code does with the shared URL session.
//
// The request always goes to the network (no cache). Every request is
// bounded: timeoutMs is a deadline for the whole answer, counted from the
// call (a server that keeps sending slowly ends there too), and an answer
// larger than maxBytes is refused as soon as that shows (its announced
// length, or what has arrived), so the loader never holds more than maxBytes
// of it. A transfer that ends early is aborted at once and its connection
// closed. Only http and https addresses are fetched. The loader needs a
// QCoreApplication; it stops when that ends.
//
// Thread: call from any thread. The completion runs on the loader thread (or
// at once on the caller's thread when the request cannot start), exactly once
// unless the application ends first (a request asked for while it ends, by a
// completion for instance, is dropped). A completion may fetch and cancel.
#pragma once

#include "quillmapcocoa_export.h"

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>

namespace cocoa {

struct HttpResponse {
    int statusCode = 0;     // the HTTP status; 0 when no whole answer arrived
    QByteArray body;
    QString errorText;      // why no whole answer arrived, or why the status is not 2xx

    // A transfer that failed (no connection, time-out, refused as too large,
    // cancelled, broken off) has no status: what came of it is not an answer.
    bool answered() const { return statusCode != 0; }
    bool succeeded() const { return statusCode >= 200 && statusCode < 300 && errorText.isEmpty(); }
};

using HttpCompletion = std::function<void(const HttpResponse&)>;

// Settings and other small documents; anything larger is refused.
inline constexpr qint64 kHttpMaxAnswerBytes = 1024 * 1024;

struct HttpFetchState;

// A running request. Copies share it; letting it go does not stop it.
class QUILLMAPCOCOA_EXPORT HttpFetch {
public:
    HttpFetch() = default;
    explicit HttpFetch(std::shared_ptr<HttpFetchState> state);

    // For a caller that stops waiting: aborts the transfer (closing its
    // connection) if it still runs; the completion then reports it
    // cancelled. Harmless once the request has ended. Any thread.
    void cancel() const;

private:
    std::shared_ptr<HttpFetchState> m_state;
};

QUILLMAPCOCOA_EXPORT HttpFetch fetchUrl(const QUrl& url, int timeoutMs, HttpCompletion completion,
                                        qint64 maxBytes = kHttpMaxAnswerBytes);

// Bytes of answers the loader holds while they arrive (handed over and
// forgotten when each request ends), and the most it held at once since the
// last reset. For tests and diagnostics.
struct HttpLoaderBytes {
    qint64 held = 0;
    qint64 peak = 0;
};
QUILLMAPCOCOA_EXPORT HttpLoaderBytes httpLoaderBytes();
QUILLMAPCOCOA_EXPORT void resetHttpLoaderPeak();

} // namespace cocoa
