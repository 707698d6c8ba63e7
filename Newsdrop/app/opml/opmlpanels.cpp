/*
 * Runs OPML import and export through file dialogs that return at once. Import first asks whether
 * to replace or add when the library already holds feeds, then opens the file panel.
 * FeedsOPMLReader reads the chosen file and hands feeds and failures to importFeedsFromPanel,
 * which either warns or imports, saves and starts fetching. Export opens a save panel with an
 * options view added and writes every feed to the chosen file once accepted. Callbacks that may
 * run after this object is gone check a QPointer first.
 */
#include "app/opml/opmlpanels.h"

#include <QApplication>
#include <QFileDialog>
#include <QGridLayout>
#include <QPointer>

#include "app/updatesinturns.h"
#include "browser/opml/opmlexportaccessoryview.h"
#include "model/feedsmanager.h"
#include "model/feedsopmlreader.h"
#include "model/feedsopmlwriter.h"
#include "ui/alertpresenter.h"
#include "ui/localizedstrings.h"

namespace {

const QString opmlNameFilter = QStringLiteral("OPML (*.opml)");

// Parented to the active window when there is one; the panel deletes itself once closed. Open mode
// accepts only an existing file, save mode any name.
QFileDialog* makePanel(QFileDialog::AcceptMode mode) {
    auto* panel = new QFileDialog(QApplication::activeWindow(), QString(), QString(), opmlNameFilter);
    panel->setAttribute(Qt::WA_DeleteOnClose);
    panel->setAcceptMode(mode);
    panel->setFileMode(mode == QFileDialog::AcceptOpen ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    return panel;
}

void present(QFileDialog* panel) {
    // With a parent, open() shows the panel window-modal; without one it is shown as a window of
    // its own. Either way it is raised and given focus.
    if (panel->parentWidget())
        panel->open();
    else
        panel->show();
    panel->raise();
    panel->activateWindow();
}

} // namespace

OPMLPanels::OPMLPanels(FeedsManager& feedsManager, FeedSessionFactory sessionFactory,
                       std::function<void()> saveLibrary, QObject* parent)
    : QObject(parent), m_feedsManager(feedsManager), m_sessionFactory(std::move(sessionFactory)),
      m_saveLibrary(std::move(saveLibrary)) {}

void OPMLPanels::showImportFromOPML() {
    // An empty library has nothing to replace, so the panel opens straight in add mode.
    if (m_feedsManager.feeds().empty()) {
        showOPMLOpenPanel(false);
        return;
    }
    const AlertPresenter::Alert alert{localizedString(QStringLiteral("addReplaceDialogTitle")),
                                      localizedString(QStringLiteral("addReplaceDialogMessage")),
                                      {localizedString(QStringLiteral("addReplaceDialogReplaceButton")),
                                       localizedString(QStringLiteral("addReplaceDialogOKButton")),
                                       localizedString(QStringLiteral("addReplaceDialogCancelButton"))}};
    // The first button replaces the library, the second adds to it, and the third cancels. The
    // QPointer keeps an answer that arrives after this object is destroyed from calling into it.
    AlertPresenter::runSheetOrModal(alert, [self = QPointer<OPMLPanels>(this)](int response) {
        if (self && response != AlertPresenter::ThirdButtonReturn)
            self->showOPMLOpenPanel(response == AlertPresenter::FirstButtonReturn);
    });
}

void OPMLPanels::showOPMLOpenPanel(bool replace) {
    QFileDialog* panel = makePanel(QFileDialog::AcceptOpen);
    QObject::connect(panel, &QDialog::finished, this, [this, panel, replace](int result) {
        // Read while the panel still exists; a rejected panel or an empty selection imports
        // nothing, and only the last URL is read.
        const QList<QUrl> urls = panel->selectedUrls();
        if (result != QDialog::Accepted || urls.isEmpty())
            return;
        QPointer<OPMLPanels> self(this);
        // A new reader is made for each import. The callback checks self again because it may run
        // after this handler has returned.
        FeedsOPMLReader::create(m_sessionFactory)
            ->read({urls.last()},
                   [self, replace](const std::vector<FeedPtr>& feeds, const QStringList& failures) {
                       if (self)
                           self->importFeedsFromPanel(feeds, failures, replace);
                   });
    });
    present(panel);
}

void OPMLPanels::importFeedsFromPanel(const std::vector<FeedPtr>& feeds, const QStringList& failures,
                                      bool replace) {
    // An unreadable, broken or empty file must not cost the user the library.
    if (!failures.isEmpty() || !m_feedsManager.importFeeds(feeds, replace)) {
        // With no failures, this branch means importFeeds returned false, so the nothing-imported
        // message is shown. Otherwise the failures, one per line, fill the placeholder of the
        // failure message.
        const QString message = failures.isEmpty() ? localizedString(QStringLiteral("importNothingMessage"))
                                                   : localizedString(QStringLiteral("importFailedMessage"))
                                                         .arg(failures.join(QLatin1Char('\n')));
        AlertPresenter::runSheetOrModal({localizedString(QStringLiteral("importNothingTitle")),
                                         message,
                                         {localizedString(QStringLiteral("buttonOK"))},
                                         QMessageBox::Warning});
        return;
    }
    // Reached only when importFeeds succeeded and the file reported no failures.
    m_saveLibrary();
    // Fetched now, not at the next start; the transfers' per-host limits still hold.
    // The menu and the collections follow the library's announcements of the import.
    startUpdatesInTurns(m_feedsManager, feeds, this);
}

void OPMLPanels::showExportToOPML() {
    QFileDialog* panel = makePanel(QFileDialog::AcceptSave);
    // The desktop's own dialog could not hold the options.
    panel->setOption(QFileDialog::DontUseNativeDialog);
    panel->setDefaultSuffix(QStringLiteral("opml"));
    // The suggested name; setDefaultSuffix appends ".opml" when the user types a name without it.
    panel->selectFile(QStringLiteral("Newsdrop feeds.opml"));
    // A child of the panel, so it goes when the panel does. In a grid layout it takes a new
    // full-width row; otherwise it is appended to the panel's layout.
    auto* options = new OPMLExportAccessoryView(panel);
    if (auto* grid = qobject_cast<QGridLayout*>(panel->layout()))
        grid->addWidget(options, grid->rowCount(), 0, 1, grid->columnCount());
    else
        panel->layout()->addWidget(options);
    QObject::connect(panel, &QDialog::finished, this, [this, panel, options](int result) {
        if (result != QDialog::Accepted)
            return;
        // Read inside the handler while the panel and its options view still exist.
        const bool keepGroups = options->keepsGroups();
        const QList<QUrl> urls = panel->selectedUrls();
        if (urls.isEmpty())
            return;
        (void)FeedsOPMLWriter().writeFeeds(m_feedsManager.feeds(), urls.first(), keepGroups);
    });
    present(panel);
}
