// newsdrop-ui export-panel: the library's export panel with its options, as the
// program shows it; optionally confirmed, so the written file can be looked at.
#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QLayout>
#include <QLineEdit>
#include <QRadioButton>
#include <QTimer>
#include <cstdio>

#include "app/appdelegate.h"
#include "app/opml/opmlpanels.h"
#include "browser/opml/opmlexportaccessoryview.h"
#include "uicommand.h"

namespace {

QFileDialog* shownPanel() {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* panel = qobject_cast<QFileDialog*>(widget); panel && panel->isVisible())
            return panel;
    }
    return nullptr;
}

int run(const QStringList& arguments) {
    QStringList rest = arguments;
    const QString screenshot = takeOption(rest, QStringLiteral("--screenshot"));
    const QString saveTo = takeOption(rest, QStringLiteral("--save"));
    const bool keepGroups = rest.removeAll(QStringLiteral("--keep-groups")) > 0;
    if (rest.size() != 1 || !QFileInfo(rest.first()).isDir()) {
        std::fputs("usage: newsdrop-ui export-panel LIBRARY_DIR [--keep-groups] [--save FILE] "
                   "[--screenshot PNG]\n",
                   stderr);
        return 2;
    }
    AppDelegate::Options options;
    options.libraryFolder = QFileInfo(rest.first()).absoluteFilePath();
    AppDelegate app(std::move(options));
    app.loadLibrary();
    app.opmlPanels().showExportToOPML();

    int status = 0;
    // Once the panel has been laid out and drawn.
    QTimer::singleShot(500, [&] {
        QFileDialog* panel = shownPanel();
        auto* view = panel ? panel->findChild<OPMLExportAccessoryView*>() : nullptr;
        if (!view) {
            std::fputs("No export panel is shown\n", stderr);
            QApplication::exit(1);
            return;
        }
        if (keepGroups)
            qobject_cast<QRadioButton*>(view->exportStackView()->layout()->itemAt(1)->widget())->click();
        if (!screenshot.isEmpty() && !saveScreenshot(*panel, screenshot))
            status = 1;
        if (saveTo.isEmpty()) {
            panel->reject();
        } else {
            // Typed, as selectFile() leaves a name field that has the focus alone.
            panel->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))
                ->setText(QFileInfo(saveTo).absoluteFilePath());
            static_cast<QDialog*>(panel)->accept();
            // The panel adds the extension to a name typed without it.
            const QString written = panel->selectedFiles().value(0);
            if (!QFileInfo(written).isFile())
                status = 1;
            std::printf("export: %s, %s%s\n", qPrintable(written),
                        view->keepsGroups() ? "groups kept" : "flat list", status ? ", not written" : "");
        }
        QApplication::exit(status);
    });
    return QApplication::exec();
}

const bool registered = registerUiCommand(
    {"export-panel", "LIBRARY_DIR [--keep-groups] [--save FILE] [--screenshot PNG]", &run, nullptr});

} // namespace
