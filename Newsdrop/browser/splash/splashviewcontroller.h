#pragma once

#include <QWidget>
#include <functional>

// The first-run greeting with its one button. Dismissing it closes its window;
// the window's closing, however it happens, runs onDismiss.
class SplashViewController : public QWidget {
    Q_OBJECT
  public:
    explicit SplashViewController(QWidget* parent = nullptr);

    // Stays set after it ran.
    [[nodiscard]] const std::function<void()>& onDismiss() const { return m_onDismiss; }
    void setOnDismiss(std::function<void()> onDismiss) { m_onDismiss = std::move(onDismiss); }

    // Closes the window showing this view; nothing without one.
    virtual void dismiss();
    // The window showing this view has closed.
    void windowDidClose();

  private:
    std::function<void()> m_onDismiss;
};
