#include "VellumParser/httptransfer.h"

#include <QAuthenticator>
#include <QNetworkAccessManager>
#include <QNetworkCookie>
#include <QNetworkCookieJar>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

#include "VellumParser/contentdecoder.h"
#include "VellumParser/fetchablescheme.h"

namespace {

// Errors Qt derives from an HTTP status of 400 or more: the response itself
// arrived, so its body counts like any other.
bool isHttpStatusError(QNetworkReply::NetworkError error) {
    return (error >= QNetworkReply::ContentAccessDenied && error <= QNetworkReply::UnknownContentError) ||
           (error >= QNetworkReply::InternalServerError && error <= QNetworkReply::UnknownServerError);
}

} // namespace

QByteArray HttpTransfer::Result::header(const QByteArray& name) const {
    for (const auto& [key, value] : headers)
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    return {};
}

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
    QTimer::singleShot(NetworkScheduler::transferTimeoutMs(), this, [this] {
        if (!m_holdsTurn)
            fail(QNetworkReply::TimeoutError, QStringLiteral("The request timed out."));
    });
    m_turn = scheduler.request(m_url, [this] {
        m_holdsTurn = true;
        // A turn given inside the constructor waits for it to end. A turn freed by
        // another transfer starts at once: behind a busy main queue, the freed
        // connection would sit idle for every event queued before it.
        if (m_turn == 0)
            QTimer::singleShot(0, this, [this] { begin(); });
        else
            begin();
    });
}

HttpTransfer::~HttpTransfer() {
    abort();
}

void HttpTransfer::abort() {
    m_isDone = true;
    m_completion = nullptr;
    if (m_reply) {
        QObject::disconnect(m_reply, nullptr, this, nullptr);
        m_reply->abort();
        m_reply->deleteLater();
        m_reply = nullptr;
    }
    if (m_turn != 0 && m_scheduler)
        m_scheduler->release(m_turn);
    m_turn = 0;
    m_holdsTurn = false;
}

void HttpTransfer::begin() {
    if (m_isDone || !m_scheduler)
        return;
    NetworkScheduler& scheduler = *m_scheduler;
    QNetworkAccessManager* manager = &scheduler.manager(m_turn);
    // Silence ends a transfer, and so does this, however steadily a server drips.
    const int deadline = NetworkScheduler::transferDeadlineMs();
    QTimer::singleShot(deadline, this, [this, deadline] {
        fail(QNetworkReply::TimeoutError,
             QStringLiteral("The transfer took longer than %1 seconds.").arg(deadline / 1000.0));
    });
    if (m_options.credential) {
        m_ownManager = std::make_unique<QNetworkAccessManager>();
        m_ownManager->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
        QObject::connect(m_ownManager.get(), &QNetworkAccessManager::authenticationRequired, this,
                         [this](QNetworkReply*, QAuthenticator* authenticator) {
                             // Offered once; a second challenge means it was refused.
                             if (++m_credentialOffers == 1) {
                                 authenticator->setUser(m_options.credential->user);
                                 authenticator->setPassword(m_options.credential->password);
                             }
                         });
        manager = m_ownManager.get();
    }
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
    QNetworkReply* reply = manager->get(request);
    reply->setReadBufferSize(readBufferBytes);
    m_reply = reply;
    QObject::connect(reply, &QNetworkReply::readyRead, this, &HttpTransfer::receive);
    QObject::connect(reply, &QNetworkReply::finished, this, &HttpTransfer::finished);
}

void HttpTransfer::receive() {
    if (!m_reply || m_isDone)
        return;
    if (!m_decoder)
        m_decoder = std::make_unique<ContentDecoder>(m_reply->rawHeader("Content-Encoding"));
    if (m_decoder->decode(m_reply->readAll(), m_body, maximumBodyBytes))
        return;
    if (m_decoder->exceedsLimit())
        fail(VellumSessionError::bodyTooLargeCode,
             QStringLiteral("The response is larger than %1 bytes").arg(maximumBodyBytes));
    else if (!m_decoder->isSupported())
        fail(QNetworkReply::UnknownContentError, QStringLiteral("Unsupported content encoding"));
    else
        fail(QNetworkReply::UnknownContentError, QStringLiteral("Decompression failed"));
}

void HttpTransfer::finished() {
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
        fail(QNetworkReply::UnknownContentError, QStringLiteral("Decompression failed: the body ends early"));
        return;
    }
    storeCookies();
    Result result;
    result.status = status;
    result.body = std::exchange(m_body, {});
    result.headers = reply->rawHeaderPairs();
    complete(std::move(result));
}

void HttpTransfer::storeCookies() {
    if (!m_options.cookies || !m_reply)
        return;
    const QList<QNetworkCookie> cookies =
        m_reply->header(QNetworkRequest::SetCookieHeader).value<QList<QNetworkCookie>>();
    if (!cookies.isEmpty())
        m_options.cookies->setCookiesFromUrl(cookies, m_url);
}

void HttpTransfer::fail(int code, const QString& description) {
    if (m_isDone)
        return;
    Result result;
    if (m_reply)
        result.status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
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
