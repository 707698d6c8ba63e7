#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <QUrl>
#include <QThread>
#include <functional>

class QTcpServer;
class QTcpSocket;

namespace testsupport {

// How the server answers one request for a path.
struct HttpResponseScript {
    enum class Kind {
        Respond,        // status, headers and body
        DropConnection, // close the connection without a byte of response
        EndlessBody,    // 200 and body bytes until the client goes away
        EndlessHeader,  // a status line, then header lines that never end
    };
    Kind kind = Kind::Respond;
    int status = 200;
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;
    bool chunked = false; // Transfer-Encoding: chunked instead of Content-Length
    int chunkSize = 7;
    int delayMs = 0; // before the response (or the drop) starts
    // Endless bodies: a few bytes every that many milliseconds instead of as fast as
    // the client reads.
    int streamIntervalMs = 0;
    // Answers "Range: bytes=first-last" with 206 and that part (media players seek).
    bool acceptsRanges = false;

    static HttpResponseScript ok(const QByteArray& body,
                                 const QByteArray& contentType = "application/rss+xml");
    static HttpResponseScript redirect(const QString& location, int status = 302);
    // 401 with a WWW-Authenticate header of `scheme`: "Basic", "Digest", "NTLM" or "Negotiate".
    static HttpResponseScript unauthorized(const QByteArray& scheme, const QByteArray& body = "denied");
    static HttpResponseScript dropConnection();
    static HttpResponseScript endlessBody();
    static HttpResponseScript endlessHeader();
};

struct RecordedRequest {
    QByteArray method;
    QString path;   // without the query
    QString target; // as sent: path and query
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;
    // First header of that name, compared without case; null when absent.
    [[nodiscard]] QByteArray header(const QByteArray& name) const;
};

// A scripted HTTP/1.1 server on 127.0.0.1 at a free port. It lives on the thread
// that creates it (the main thread in tests) and answers while that thread runs
// its event loop, e.g. inside waitUntil. Unknown paths get 404. It records every
// request, so tests can check headers such as User-Agent and how often a path was
// fetched.
class HttpTestServer : public QObject {
    Q_OBJECT
  public:
    explicit HttpTestServer(QObject* parent = nullptr);
    ~HttpTestServer() override;

    [[nodiscard]] quint16 port() const;
    // http://127.0.0.1:<port><path>
    [[nodiscard]] QUrl url(const QString& path) const;

    // Every hit of `path` gets `script`.
    void setRoute(const QString& path, const HttpResponseScript& script);
    // Hit n gets scripts[n]; hits past the end get the last one.
    void setRouteSequence(const QString& path, const QList<HttpResponseScript>& scripts);
    // paths[0] redirects to paths[1], and so on; the last path answers with `final`.
    void setRedirectChain(const QStringList& paths, const HttpResponseScript& final, int status = 302);

    [[nodiscard]] QList<RecordedRequest> requests() const { return m_requests; }
    [[nodiscard]] QList<RecordedRequest> requestsFor(const QString& path) const;
    [[nodiscard]] int hitCount(const QString& path) const { return m_hits.value(path); }
    // Endless bodies that stopped because the client closed the connection.
    [[nodiscard]] int abandonedStreams() const { return int(m_abandonedStreamBytes.size()); }
    // What the client accepted of each of them, in the order they stopped: what it read
    // plus what the sockets' buffers held. Counted for bodies sent as fast as it reads.
    [[nodiscard]] QList<qint64> abandonedStreamBytes() const { return m_abandonedStreamBytes; }
    // The most requests that were waiting for or receiving their answer at once.
    [[nodiscard]] int maxConcurrentRequests() const { return m_maxConcurrentRequests; }

  private:
    friend class HttpTestConnection;
    [[nodiscard]] HttpResponseScript scriptFor(const RecordedRequest& request);
    void streamEnded(qint64 bytes) { m_abandonedStreamBytes.append(bytes); }
    void requestStarted();
    void requestAnswered() { --m_concurrentRequests; }
    void acceptConnections();

    QTcpServer* m_server = nullptr;
    QHash<QString, QList<HttpResponseScript>> m_routes;
    QHash<QString, int> m_hits;
    QList<RecordedRequest> m_requests;
    QList<qint64> m_abandonedStreamBytes;
    int m_concurrentRequests = 0;
    int m_maxConcurrentRequests = 0;

    friend class HttpTestServerThread;
};

// An HttpTestServer on a thread of its own, for clients that keep the main thread
// busy: it goes on writing while the client does not read.
class HttpTestServerThread {
  public:
    HttpTestServerThread();
    ~HttpTestServerThread();
    HttpTestServerThread(const HttpTestServerThread&) = delete;
    HttpTestServerThread& operator=(const HttpTestServerThread&) = delete;

    [[nodiscard]] QUrl url(const QString& path) const;
    // Runs `work` with the server on the server's thread and waits for it.
    void call(const std::function<void(HttpTestServer&)>& work);

  private:
    QThread m_thread;
    HttpTestServer* m_server = nullptr;
};

} // namespace testsupport
