#include "VellumParser/httptransfer.h"

#include <QAuthenticator>
#include <QNetworkAccessManager>
#include <QNetworkCookie>
#include <QNetworkCookieJar>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QTimerEvent>
#include <atomic>
#include <memory>

#include "platform/logging.h"
#include "platform/threadhandoff.h"
#include "VellumParser/contentdecoder.h"
#include "VellumParser/fetchablescheme.h"

namespace {

// Below the size from which the sanitizers' allocators map every block by itself.
constexpr qint64 readPieceBytes = 64 * 1024;
// The most a body may reserve ahead on the length its server announces.
constexpr qint64 reservedBodyBytes = 8 * 1024 * 1024;

std::atomic<qsizetype> bodyLimitBytes{HttpTransfer::maximumBodyBytes};

// Errors Qt derives from an HTTP status of 400 or more: the response itself
// arrived, so its body counts like any other.
bool isHttpStatusError(QNetworkReply::NetworkError error) {
    return (error >= QNetworkReply::ContentAccessDenied && error <= QNetworkReply::UnknownContentError) ||
           (error >= QNetworkReply::InternalServerError && error <= QNetworkReply::UnknownServerError);
}

} // namespace

qsizetype HttpTransfer::bodyLimit() {
    return bodyLimitBytes.load();
}

void HttpTransfer::setBodyLimit(qsizetype bytes) {
    bodyLimitBytes.store(qBound<qsizetype>(0, bytes, maximumBodyBytes));
}

QByteArray HttpTransfer::Result::header(const QByteArray& name) const {
    for (const auto& [key, value] : headers)
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    return {};
}

struct HttpTransfer::Outcome {
    Result result;
    // From a response that arrived whole; stored only then.
    QList<QNetworkCookie> cookies;
};

// The reply of one transfer, on the scheduler's network thread. Qt's own network
// thread hands the body here in pieces; they are decoded and capped as they come, so
// a server streaming without end is cut off at the cap even while the transfer's
// thread is busy. Qt's read-ahead limit alone does not bound what waits: it reaches
// Qt's thread as a queued message after the request, so on a loaded machine Qt may
// read megabytes before it holds, and read behind a busy thread they would pile up.
// The outcome goes back to the transfer as a queued call; deleting the reader (on
// its thread) aborts the reply.
class HttpTransfer::Reader : public QObject {
  public:
    Reader(HttpTransfer* owner, NetworkScheduler* scheduler, QNetworkAccessManager* manager,
           const QNetworkRequest& request, std::optional<VellumCredential> credential)
        : m_owner(owner), m_scheduler(scheduler), m_manager(manager), m_request(request),
          m_credential(std::move(credential)) {}
    ~Reader() override { stop(); }

    void start() {
        QNetworkAccessManager* manager = m_manager;
        if (m_credential) {
            m_ownManager = std::make_unique<QNetworkAccessManager>();
            m_ownManager->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
            QObject::connect(m_ownManager.get(), &QNetworkAccessManager::authenticationRequired, this,
                             [this](QNetworkReply*, QAuthenticator* authenticator) {
                                 // Offered once; a second challenge means it was refused.
                                 if (++m_credentialOffers == 1) {
                                     authenticator->setUser(m_credential->user);
                                     authenticator->setPassword(m_credential->password);
                                 }
                             });
            manager = m_ownManager.get();
        }
        QNetworkReply* reply = manager->get(m_request);
        reply->setReadBufferSize(readBufferBytes);
        m_reply = reply;
        QObject::connect(reply, &QNetworkReply::readyRead, this, &Reader::receive);
        QObject::connect(reply, &QNetworkReply::finished, this, &Reader::finished);
    }

  private:
    void receive() {
        if (!m_reply || m_isDone)
            return;
        if (!m_decoder) {
            m_decoder = std::make_unique<ContentDecoder>(m_reply->rawHeader("Content-Encoding"));
            // A plain body of announced length fills one buffer of its size, never grown
            // or copied. The announcement is the server's: only a bounded one is trusted.
            bool isKnown = false;
            const qint64 length = m_reply->header(QNetworkRequest::ContentLengthHeader).toLongLong(&isKnown);
            if (isKnown && m_decoder->isIdentity() && length > 0 &&
                length <= qMin(m_bodyLimit, reservedBodyBytes))
                m_body.reserve(length);
        }
        // What Qt holds for this reply until read: the memory a fast server costs
        // beyond the body.
        m_mostWaiting = qMax(m_mostWaiting, m_reply->bytesAvailable());
        // In pieces through one buffer: an array per read costs an allocation the size
        // of what waited, and the sanitizer builds map and unmap each such block.
        m_piece.resize(readPieceBytes);
        bool isDecoded = true;
        for (qint64 got = 0; isDecoded && (got = m_reply->read(m_piece.data(), readPieceBytes)) > 0;) {
            m_piece.resize(got);
            isDecoded = m_decoder->decode(m_piece, m_body, m_bodyLimit);
            m_piece.resize(readPieceBytes);
        }
        if (isDecoded)
            return;
        if (m_decoder->exceedsLimit()) {
            platform::logging::debugLine(
                platform::logging::network(),
                QStringLiteral("Stopped reading %1 at %2 bytes; at most %3 bytes waited at once")
                    .arg(m_request.url().toString())
                    .arg(m_body.size())
                    .arg(m_mostWaiting));
            fail(VellumSessionError::bodyTooLargeCode,
                 QStringLiteral("The response is larger than %1 bytes").arg(m_bodyLimit));
        } else if (!m_decoder->isSupported())
            fail(QNetworkReply::UnknownContentError, QStringLiteral("Unsupported content encoding"));
        else
            fail(QNetworkReply::UnknownContentError, QStringLiteral("Decompression failed"));
    }

    void finished() {
        QNetworkReply* reply = m_reply;
        if (!reply || m_isDone)
            return;
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        const QNetworkReply::NetworkError error = reply->error();
        if (error != QNetworkReply::NoError && !(status >= 400 && isHttpStatusError(error))) {
            // Nothing here aborts a reply it still listens to, so a cancelled one ran
            // past Qt's transfer time-out.
            if (error == QNetworkReply::OperationCanceledError)
                fail(QNetworkReply::TimeoutError, QStringLiteral("The request timed out."));
            else
                fail(error, reply->errorString());
            return;
        }
        receive();
        if (m_isDone)
            return;
        if (!m_decoder->finish()) {
            fail(QNetworkReply::UnknownContentError,
                 QStringLiteral("Decompression failed: the body ends early"));
            return;
        }
        Outcome outcome;
        outcome.result.status = status;
        // In a buffer of its own size, copied here rather than on the main thread: the
        // fetched text is kept, and the copy's fresh pages cost more than the copy.
        outcome.result.body = m_body.capacity() > m_body.size()
                                  ? QByteArray(m_body.constData(), m_body.size())
                                  : std::exchange(m_body, {});
        outcome.result.headers = reply->rawHeaderPairs();
        outcome.cookies = reply->header(QNetworkRequest::SetCookieHeader).value<QList<QNetworkCookie>>();
        post(std::move(outcome));
    }

    void fail(int code, const QString& description) {
        Outcome outcome;
        if (m_reply)
            outcome.result.status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        outcome.result.error = VellumSessionError::Underlying{code, description};
        post(std::move(outcome));
    }

    // The scheduler lives while this thread runs: it stops the thread as it ends.
    void post(Outcome outcome) {
        m_isDone = true;
        stop();
        m_body = {};
        m_piece = {};
        QMetaObject::invokeMethod(
            m_scheduler,
            platform::handoff::PostedCall([owner = m_owner, outcome = std::move(outcome)]() mutable {
                if (owner)
                    owner->arrive(std::move(outcome));
            }),
            Qt::QueuedConnection);
    }

    void stop() {
        if (!m_reply)
            return;
        QObject::disconnect(m_reply, nullptr, this, nullptr);
        m_reply->abort();
        m_reply->deleteLater();
        m_reply = nullptr;
    }

    // Read here only to be copied into the queued call; dereferenced on its own thread.
    const QPointer<HttpTransfer> m_owner;
    NetworkScheduler* const m_scheduler;
    QNetworkAccessManager* const m_manager;
    const QNetworkRequest m_request;
    const std::optional<VellumCredential> m_credential;
    const qsizetype m_bodyLimit = bodyLimit();
    std::unique_ptr<QNetworkAccessManager> m_ownManager;
    QPointer<QNetworkReply> m_reply;
    std::unique_ptr<ContentDecoder> m_decoder;
    QByteArray m_body;
    QByteArray m_piece;
    qint64 m_mostWaiting = 0;
    int m_credentialOffers = 0;
    bool m_isDone = false;
};

HttpTransfer::HttpTransfer(const QUrl& url, Options options, Completion completion, QObject* parent)
    : QObject(parent), m_url(url), m_options(std::move(options)), m_completion(std::move(completion)) {
    // Qt would read file:, qrc: and data: addresses from this machine.
    if (!isFetchableScheme(m_url)) {
        QTimer::singleShot(0, this, [this] {
            fail(QNetworkReply::ProtocolUnknownError,
                 QStringLiteral("Protocol \"%1\" is unknown").arg(m_url.scheme()));
        });
        return;
    }
    NetworkScheduler& scheduler = NetworkScheduler::forCurrentThread();
    m_scheduler = &scheduler;
    m_turn = scheduler.request(
        m_url,
        [this] {
            // A turn given inside the constructor waits for it to end. A turn freed by
            // another transfer starts at once: behind a busy main queue, the freed
            // connection would sit idle for every event queued before it.
            if (m_turn == 0)
                QTimer::singleShot(0, this, [this] { begin(); });
            else
                begin();
        },
        [this] {
            m_turn = 0;
            fail(QNetworkReply::TimeoutError, QStringLiteral("The request timed out."));
        });
}

HttpTransfer::~HttpTransfer() {
    abort();
}

void HttpTransfer::abort() {
    m_isDone = true;
    m_completion = nullptr;
    m_deadline.stop();
    // Without the scheduler, its network thread and the reader on it are gone.
    if (m_reader && m_scheduler)
        m_scheduler->dispose(m_reader);
    m_reader = nullptr;
    if (m_turn != 0 && m_scheduler)
        m_scheduler->release(m_turn);
    m_turn = 0;
}

void HttpTransfer::begin() {
    if (m_isDone || !m_scheduler)
        return;
    NetworkScheduler& scheduler = *m_scheduler;
    // Silence ends a transfer, and so does this, however steadily a server drips.
    m_deadlineMs = NetworkScheduler::transferDeadlineMs();
    m_deadline.start(m_deadlineMs, this);
    QNetworkRequest request(m_url);
    if (!m_options.userAgent.isEmpty())
        request.setRawHeader("User-Agent", m_options.userAgent);
    request.setRawHeader("Accept-Encoding", "gzip, deflate");
    for (const auto& [name, value] : m_options.headers)
        request.setRawHeader(name, value);
    // With nobody else waiting for this host, an idle connection would only hold a
    // descriptor: a library of many hosts would keep one open per host.
    if (!scheduler.hasWaiting(m_url))
        request.setRawHeader("Connection", "close");
    request.setTransferTimeout(NetworkScheduler::transferTimeoutMs());
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setAttribute(QNetworkRequest::AuthenticationReuseAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    if (m_options.cookies) {
        const QList<QNetworkCookie> cookies = m_options.cookies->cookiesForUrl(m_url);
        if (!cookies.isEmpty())
            request.setHeader(QNetworkRequest::CookieHeader, QVariant::fromValue(cookies));
    }
    // A credential goes on a manager of the reader's own.
    QNetworkAccessManager* shared = m_options.credential ? nullptr : &scheduler.manager(m_turn);
    auto* reader = new Reader(this, &scheduler, shared, request, m_options.credential);
    scheduler.adopt(reader);
    m_reader = reader;
    QMetaObject::invokeMethod(reader, platform::handoff::PostedCall([reader] { reader->start(); }),
                              Qt::QueuedConnection);
}

void HttpTransfer::arrive(Outcome outcome) {
    if (m_isDone)
        return;
    if (m_options.cookies && !outcome.cookies.isEmpty())
        m_options.cookies->setCookiesFromUrl(outcome.cookies, m_url);
    complete(std::move(outcome.result));
}

void HttpTransfer::timerEvent(QTimerEvent* event) {
    if (event->timerId() != m_deadline.timerId()) {
        QObject::timerEvent(event);
        return;
    }
    m_deadline.stop();
    fail(QNetworkReply::TimeoutError,
         QStringLiteral("The transfer took longer than %1 seconds.").arg(m_deadlineMs / 1000.0));
}

void HttpTransfer::fail(int code, const QString& description) {
    if (m_isDone)
        return;
    Result result;
    result.error = VellumSessionError::Underlying{code, description};
    complete(std::move(result));
}

void HttpTransfer::complete(Result result) {
    if (m_isDone)
        return;
    Completion completion = std::move(m_completion);
    abort();
    if (completion)
        completion(std::move(result));
}
