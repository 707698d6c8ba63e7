#pragma once

#include <QMutex>
#include <QSemaphore>
#include <QStringList>
#include <QThread>

// A StatusNotifierWatcher with a host, as a panel provides it, served on a thread
// and bus connection of its own: Qt asks it blocking questions from the main
// thread before it exports the tray entry.
class FakeStatusNotifierWatcher : public QThread {
  public:
    FakeStatusNotifierWatcher();
    ~FakeStatusNotifierWatcher() override;

    // The bus names of the entries registered so far.
    [[nodiscard]] QStringList items() const;
    void addItem(const QString& service);

  protected:
    void run() override;

  private:
    mutable QMutex m_mutex;
    QStringList m_items;
    QSemaphore m_ready;
};
