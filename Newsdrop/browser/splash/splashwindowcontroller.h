#pragma once

#include <QWidget>

class SplashViewController;

// The small window that greets a first run. Closing it in any way (its button,
// the title bar, the desktop) counts as dismissing the splash, once per showing.
class SplashWindowController : public QWidget {
    Q_OBJECT
  public:
    explicit SplashWindowController(QWidget* parent = nullptr);

    [[nodiscard]] SplashViewController* contentViewController() const { return m_content; }
    void showWindow();

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    SplashViewController* m_content;
};
