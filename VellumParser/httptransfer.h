#pragma once

#include <QBasicTimer>
#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QUrl>
#include <functional>
#include <optional>

#include "VellumParser/networkscheduler.h"
#include "VellumParser/vellumsessiondelegate.h"
#include "VellumParser/vellumsessionerror.h"

class QNetworkCookieJar;

// One GET, without following redirects, through the thread's NetworkScheduler in its
// turn: no cache, cookies only from and into the owner's jar, no credential unless one
// is given (that transfer then runs on a manager of its own, so no connection another
// transfer may reuse ever carries it). The reply is read on the scheduler's network
// thread, where the body is decoded by hand and capped as it arrives, however busy
// this thread is; Qt is asked to read only a small buffer ahead. A transfer silent for
// the scheduler's time-out, waiting included, or running past its deadline, ends as
// timed out. Lives on one thread.
class HttpTransfer : public QObject {
    Q_OBJECT

  public:
    static constexpr qsizetype maximumBodyBytes = 32 * 1024 * 1024;
    static constexpr qint64 readBufferBytes = 256 * 1024;
    // The cap transfers begin with: maximumBodyBytes unless lowered. Shared by every
    // thread; tests lower it.
    [[nodiscard]] static qsizetype bodyLimit();
    static void setBodyLimit(qsizetype bytes);

    struct Options {
        QByteArray userAgent; // none: Qt's own
        QNetworkCookieJar* cookies = nullptr;
        std::optional<VellumCredential> credential;
        // More request headers, such as the validators of a conditional request.
        QList<QPair<QByteArray, QByteArray>> headers;
    };
    struct Result {
        // 0 when no HTTP response arrived.
        int status = 0;
        QByteArray body;
        // Set when the transfer failed; a response with an error status is no failure.
        std::optional<VellumSessionError::Underlying> error;
        QList<QPair<QByteArray, QByteArray>> headers;
        [[nodiscard]] QByteArray header(const QByteArray& name) const;
    };
    using Completion = std::function<void(Result)>;

    // Starts at once or when a turn is free; `completion` runs once, on this thread,
    // never from inside the constructor and never after abort().
    HttpTransfer(const QUrl& url, Options options, Completion completion, QObject* parent = nullptr);
    ~HttpTransfer() override;

    // For a completion that needs the transfer itself; set it before returning to
    // the event loop.
    void setCompletion(Completion completion) { m_completion = std::move(completion); }
    // Ends the transfer without calling the completion.
    void abort();

    // 301, 302, 303, 307 and 308: the statuses whose Location is followed.
    [[nodiscard]] static bool isRedirectStatus(int status) {
        return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
    }

  private:
    class Reader;
    struct Outcome;
    void begin();
    void arrive(Outcome outcome);
    void complete(Result result);
    void fail(int code, const QString& description);
    void timerEvent(QTimerEvent* event) override;

    QUrl m_url;
    Options m_options;
    Completion m_completion;
    // The scheduler of the thread the transfer began on; gone once the application is.
    QPointer<NetworkScheduler> m_scheduler;
    NetworkScheduler::Turn m_turn = 0;
    // On the network thread, adopted by the scheduler; null once disposed of.
    Reader* m_reader = nullptr;
    // Stopped with the transfer: a timer left to run out would stay in the thread's
    // timer list for the whole deadline, and every timer start walks that list.
    QBasicTimer m_deadline;
    int m_deadlineMs = 0;
    bool m_isDone = false;
};
