/*
 * A scripted HTTP/1.1 server on the loopback interface for tests. HttpTestServer accepts sockets
 * and gives each one an HttpTestConnection. The connection parses one request at a time, asks the
 * server's scriptFor for the answer, and writes it. scriptFor records the request, counts the hit
 * and picks the route's script. The connection reports each answer's start and end so the server
 * can track how many requests overlap. HttpTestServerThread builds the same server on its own
 * QThread and passes work to it through runAndWait.
 */
#include "support/httptestserver.h"

#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <cstdio>
#include <condition_variable>
#include <cstdlib>
#include <mutex>

#include "platform/threadhandoff.h"

namespace testsupport {

namespace {
// A buffer that grows past this without a blank line ending the header makes the connection abort.
constexpr qsizetype maxHeaderBytes = 64 * 1024;
// Each streamed write is this size, and a new one is queued only while less than this much is
// still unsent.
constexpr qint64 endlessChunkBytes = 16 * 1024;

// Any status without a case here gets the generic phrase, so 418 is sent as "HTTP/1.1 418 Status".
QByteArray reasonPhrase(int status) {
    switch (status) {
    case 200:
        return "OK";
    case 206:
        return "Partial Content";
    case 301:
        return "Moved Permanently";
    case 302:
        return "Found";
    case 303:
        return "See Other";
    case 307:
        return "Temporary Redirect";
    case 308:
        return "Permanent Redirect";
    case 401:
        return "Unauthorized";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 416:
        return "Range Not Satisfiable";
    case 500:
        return "Internal Server Error";
    default:
        return "Status";
    }
}

// Case-insensitive, so a script's own "content-length" also stops the automatic Content-Length.
bool hasHeader(const QList<QPair<QByteArray, QByteArray>>& headers, const QByteArray& name) {
    for (const auto& [key, value] : headers)
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}
} // namespace

HttpResponseScript HttpResponseScript::ok(const QByteArray& body, const QByteArray& contentType) {
    HttpResponseScript script;
    script.headers = {{"Content-Type", contentType}};
    script.body = body;
    return script;
}

HttpResponseScript HttpResponseScript::redirect(const QString& location, int status) {
    HttpResponseScript script;
    script.status = status;
    script.headers = {{"Location", location.toUtf8()}, {"Content-Type", "text/html"}};
    script.body = "<html><body>moved</body></html>";
    return script;
}

HttpResponseScript HttpResponseScript::unauthorized(const QByteArray& scheme, const QByteArray& body) {
    QByteArray challenge = scheme;
    if (scheme == "Basic")
        challenge += " realm=\"newsdrop-test\"";
    else if (scheme == "Digest")
        challenge += " realm=\"newsdrop-test\", qop=\"auth\", nonce=\"6d1f0a9bc1\", opaque=\"5ccc069c40\"";
    HttpResponseScript script;
    script.status = 401;
    script.headers = {{"WWW-Authenticate", challenge}, {"Content-Type", "text/html"}};
    script.body = body;
    return script;
}

HttpResponseScript HttpResponseScript::dropConnection() {
    HttpResponseScript script;
    script.kind = Kind::DropConnection;
    return script;
}

HttpResponseScript HttpResponseScript::endlessBody() {
    HttpResponseScript script;
    script.kind = Kind::EndlessBody;
    script.headers = {{"Content-Type", "application/octet-stream"}};
    return script;
}

HttpResponseScript HttpResponseScript::endlessHeader() {
    HttpResponseScript script;
    script.kind = Kind::EndlessHeader;
    return script;
}

QByteArray RecordedRequest::header(const QByteArray& name) const {
    for (const auto& [key, value] : headers)
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    return {};
}

// One client connection: parses requests one after the other (keep-alive) and
// answers each by its script. Lives as a child of its socket.
class HttpTestConnection : public QObject {
  public:
    // The connection is a child of its socket and is destroyed with it.
    HttpTestConnection(QTcpSocket* socket, HttpTestServer* server)
        : QObject(socket), m_socket(socket), m_server(server) {
        connect(socket, &QTcpSocket::readyRead, this, &HttpTestConnection::readRequests);
        // A drop or an endless stream ends only here, so this is where a stream's byte count is
        // handed over and its request counted as answered.
        connect(socket, &QTcpSocket::disconnected, this, [this] {
            if (m_isStreaming && m_server)
                m_server->streamEnded(m_streamedBytes);
            m_isStreaming = false;
            endAnswer();
            m_socket->deleteLater();
        });
    }

  private:
    // m_isBusy holds back pipelined requests that are already buffered until the current one has
    // been answered.
    void readRequests() {
        m_buffer += m_socket->readAll();
        while (!m_isBusy) {
            const qsizetype headerEnd = m_buffer.indexOf("\r\n\r\n");
            if (headerEnd < 0) {
                if (m_buffer.size() > maxHeaderBytes)
                    m_socket->abort();
                return;
            }
            RecordedRequest request;
            // Splitting on '\n' and trimming each part also strips the '\r' of the CRLF line
            // endings.
            const QList<QByteArray> lines = m_buffer.left(headerEnd).split('\n');
            const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
            request.method = requestLine.value(0);
            request.target = QString::fromUtf8(requestLine.value(1));
            request.path = request.target.section('?', 0, 0);
            qsizetype contentLength = 0;
            for (qsizetype i = 1; i < lines.size(); ++i) {
                const qsizetype colon = lines[i].indexOf(':');
                // Skips lines with no colon, or with a colon as the first character.
                if (colon <= 0)
                    continue;
                const QByteArray name = lines[i].left(colon).trimmed();
                const QByteArray value = lines[i].mid(colon + 1).trimmed();
                request.headers.append({name, value});
                if (name.compare("Content-Length", Qt::CaseInsensitive) == 0)
                    contentLength = value.toLongLong();
            }
            // Waits for more data until the whole body is buffered; the header is parsed again on
            // the next readyRead.
            if (m_buffer.size() < headerEnd + 4 + contentLength)
                return;
            request.body = m_buffer.mid(headerEnd + 4, contentLength);
            m_buffer.remove(0, headerEnd + 4 + contentLength);

            if (!m_server)
                return;
            const HttpResponseScript script = m_server->scriptFor(request);
            // Flags are set before answering, because answer may run at once and clear them again.
            m_isBusy = true;
            m_server->requestStarted();
            m_isAnswering = true;
            if (script.delayMs > 0)
                QTimer::singleShot(script.delayMs, this, [this, script] { answer(script); });
            else
                answer(script);
        }
    }

    void answer(const HttpResponseScript& script) {
        switch (script.kind) {
        // m_isBusy stays set, so this connection reads no further requests; the disconnected
        // handler counts the request as answered.
        case HttpResponseScript::Kind::DropConnection:
            m_socket->disconnectFromHost();
            return;
        case HttpResponseScript::Kind::EndlessBody:
        case HttpResponseScript::Kind::EndlessHeader:
            startStream(script);
            return;
        case HttpResponseScript::Kind::Respond:
            break;
        }
        // An example of chunked encoding: a 10-byte body with chunkSize 7 becomes "7\r\n" plus 7
        // bytes, then "3\r\n" plus 3 bytes, then "0\r\n\r\n".
        QByteArray response =
            "HTTP/1.1 " + QByteArray::number(script.status) + ' ' + reasonPhrase(script.status) + "\r\n";
        for (const auto& [name, value] : script.headers)
            response += name + ": " + value + "\r\n";
        if (script.chunked) {
            response += "Transfer-Encoding: chunked\r\n\r\n";
            // A chunkSize of zero or less is raised to 1, so the loop always moves forward.
            const qsizetype step = qMax(1, script.chunkSize);
            for (qsizetype at = 0; at < script.body.size(); at += step) {
                const QByteArray chunk = script.body.mid(at, step);
                response += QByteArray::number(chunk.size(), 16) + "\r\n" + chunk + "\r\n";
            }
            response += "0\r\n\r\n";
        } else {
            // If the script sets its own Content-Length, it is sent as given, even when it does
            // not match the body.
            if (!hasHeader(script.headers, "Content-Length"))
                response += "Content-Length: " + QByteArray::number(script.body.size()) + "\r\n";
            response += "\r\n" + script.body;
        }
        m_socket->write(response);
        m_isBusy = false;
        endAnswer();
        // After a delayed answer, no readyRead comes for bytes that are already buffered, so the
        // next request is parsed through a queued call.
        if (!m_buffer.isEmpty())
            QTimer::singleShot(0, this, &HttpTestConnection::readRequests);
    }

    // Can be called twice, from answer and from the disconnect; m_isAnswering makes sure
    // requestAnswered runs once per request.
    void endAnswer() {
        if (m_isAnswering && m_server)
            m_server->requestAnswered();
        m_isAnswering = false;
    }

    // No length and no chunking: the body ends only when the connection does. An
    // endless header is one header line that never ends.
    void startStream(const HttpResponseScript& script) {
        // Always 200 with Connection: close, whatever status the script holds.
        QByteArray head = "HTTP/1.1 200 OK\r\nConnection: close\r\n";
        for (const auto& [name, value] : script.headers)
            head += name + ": " + value + "\r\n";
        const bool isHeader = script.kind == HttpResponseScript::Kind::EndlessHeader;
        // An endless header gets "X-Endless: " and then only 'x' bytes with no CRLF, so the header
        // line never ends.
        m_socket->write(isHeader ? head + "X-Endless: " : head + "\r\n");
        m_isStreaming = true;
        // The timed stream never connects feedStream, so its reported byte count stays 0.
        if (script.streamIntervalMs > 0) {
            auto* timer = new QTimer(this);
            connect(timer, &QTimer::timeout, this, [this] {
                if (m_isStreaming && m_socket->state() == QAbstractSocket::ConnectedState)
                    m_socket->write(QByteArray(16, 'x'));
            });
            timer->start(script.streamIntervalMs);
            return;
        }
        // Each bytesWritten refills the socket, so the stream goes only as fast as the client
        // reads.
        connect(m_socket, &QTcpSocket::bytesWritten, this, &HttpTestConnection::feedStream);
        feedStream();
    }

    void feedStream(qint64 written = 0) {
        // Only bytes the socket reports as written are counted; whatever is still queued in Qt's
        // buffer is not.
        m_streamedBytes += written;
        if (m_isStreaming && m_socket->state() == QAbstractSocket::ConnectedState &&
            m_socket->bytesToWrite() < endlessChunkBytes)
            m_socket->write(QByteArray(endlessChunkBytes, 'x'));
    }

    QTcpSocket* m_socket;
    // Becomes null if the server is deleted while the socket still lives; the connection then
    // stops answering.
    QPointer<HttpTestServer> m_server;
    QByteArray m_buffer;
    bool m_isBusy = false;
    bool m_isStreaming = false;
    bool m_isAnswering = false;
    qint64 m_streamedBytes = 0;
};

HttpTestServer::HttpTestServer(QObject* parent) : QObject(parent), m_server(new QTcpServer(this)) {
    // Port 0 lets the system pick a free port; the test process aborts if it cannot listen.
    if (!m_server->listen(QHostAddress::LocalHost, 0)) {
        std::fprintf(stderr, "the test HTTP server cannot listen on 127.0.0.1\n");
        std::abort();
    }
    connect(m_server, &QTcpServer::newConnection, this, &HttpTestServer::acceptConnections);
}

HttpTestServer::~HttpTestServer() = default;

quint16 HttpTestServer::port() const {
    return m_server->serverPort();
}

QUrl HttpTestServer::url(const QString& path) const {
    // The path is appended as given, so it should begin with "/".
    return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(port()).arg(path));
}

void HttpTestServer::setRoute(const QString& path, const HttpResponseScript& script) {
    m_routes[path] = {script};
}

void HttpTestServer::setRouteSequence(const QString& path, const QList<HttpResponseScript>& scripts) {
    m_routes[path] = scripts;
}

void HttpTestServer::setRedirectChain(const QStringList& paths, const HttpResponseScript& final, int status) {
    // Each redirect's Location is the absolute URL of the next path; an empty list sets no routes.
    for (qsizetype i = 0; i + 1 < paths.size(); ++i)
        setRoute(paths[i], HttpResponseScript::redirect(url(paths[i + 1]).toString(), status));
    if (!paths.isEmpty())
        setRoute(paths.last(), final);
}

QList<RecordedRequest> HttpTestServer::requestsFor(const QString& path) const {
    QList<RecordedRequest> found;
    for (const RecordedRequest& request : m_requests)
        if (request.path == path)
            found.append(request);
    return found;
}

namespace {

void applyRange(HttpResponseScript& script, const QByteArray& range) {
    script.headers.append(qMakePair(QByteArray("Accept-Ranges"), QByteArray("bytes")));
    const qsizetype size = script.body.size();
    if (!range.startsWith("bytes=") || range.contains(','))
        return;
    const QList<QByteArray> bounds = range.mid(6).split('-');
    bool firstOk = false;
    const qsizetype first = bounds.value(0).toLongLong(&firstOk);
    bool lastOk = false;
    qsizetype last = bounds.value(1).toLongLong(&lastOk);
    if (!lastOk || last >= size)
        last = size - 1;
    if (bounds.size() != 2 || !firstOk || first > last) {
        script.status = 416;
        script.headers.append(qMakePair(QByteArray("Content-Range"), "bytes */" + QByteArray::number(size)));
        script.body.clear();
        return;
    }
    script.status = 206;
    script.headers.append(qMakePair(QByteArray("Content-Range"), "bytes " + QByteArray::number(first) + '-' +
                                                                     QByteArray::number(last) + '/' +
                                                                     QByteArray::number(size)));
    script.body = script.body.mid(first, last - first + 1);
}

} // namespace

// The request is recorded and counted before the route lookup, so requests that get 404 also
// appear in requests() and hitCount.
HttpResponseScript HttpTestServer::scriptFor(const RecordedRequest& request) {
    m_requests.append(request);
    // The value before the increment is used, so the first hit gets index 0; with 3 scripts, hit 5
    // gets scripts[2].
    const int hit = m_hits[request.path]++;
    const QList<HttpResponseScript> scripts = m_routes.value(request.path);
    if (scripts.isEmpty()) {
        HttpResponseScript notFound = HttpResponseScript::ok("not found", "text/plain");
        notFound.status = 404;
        return notFound;
    }
    HttpResponseScript script = scripts.value(qMin<qsizetype>(hit, scripts.size() - 1));
    // Ranges apply only to plain 200 answers; a request with no Range header gets a null value and
    // a full body.
    if (script.acceptsRanges && script.kind == HttpResponseScript::Kind::Respond && script.status == 200)
        applyRange(script, request.header("Range"));
    return script;
}

void HttpTestServer::requestStarted() {
    // The count before this request is raised by one, and the peak is kept.
    m_maxConcurrentRequests = qMax(m_maxConcurrentRequests, ++m_concurrentRequests);
}

void HttpTestServer::acceptConnections() {
    while (QTcpSocket* socket = m_server->nextPendingConnection())
        new HttpTestConnection(socket, this);
}

namespace {
// Runs `work` on the thread of `context` and waits until it has run. Not a blocking
// queued call: ThreadSanitizer could not see the order its semaphore gives.
template <typename Work> void runAndWait(QObject* context, Work work) {
    // These locals are captured by reference, which works only because this function blocks until
    // the posted call has finished. Calling it from the context's own thread would deadlock.
    std::mutex mutex;
    std::condition_variable ran;
    bool hasRun = false;
    QMetaObject::invokeMethod(context, platform::handoff::PostedCall([&] {
                                  work();
                                  std::lock_guard lock(mutex);
                                  hasRun = true;
                                  ran.notify_one();
                              }),
                              Qt::QueuedConnection);
    std::unique_lock lock(mutex);
    // The predicate covers a notify that arrives before wait starts, and spurious wakeups.
    ran.wait(lock, [&] { return hasRun; });
}
} // namespace

HttpTestServerThread::HttpTestServerThread() {
    m_thread.start();
    // The server must be constructed on m_thread so that its sockets and timers belong to that
    // thread. A throwaway object moved there gives runAndWait a target on that thread.
    auto* context = new QObject;
    context->moveToThread(&m_thread);
    runAndWait(context, [this] { m_server = new HttpTestServer; });
    context->deleteLater();
}

HttpTestServerThread::~HttpTestServerThread() {
    // The server is deleted on its own thread while the event loop still runs, and only then is
    // the thread stopped.
    runAndWait(m_server, [server = m_server] { delete server; });
    m_thread.quit();
    m_thread.wait();
}

QUrl HttpTestServerThread::url(const QString& path) const {
    return m_server->url(path);
}

void HttpTestServerThread::call(const std::function<void(HttpTestServer&)>& work) {
    // Capturing work by reference is valid because runAndWait returns only after it has run.
    runAndWait(m_server, [this, &work] { work(*m_server); });
}

} // namespace testsupport
