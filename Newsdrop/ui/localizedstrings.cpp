#include "ui/localizedstrings.h"

#include <QHash>

QString localizedString(const QString& key) {
    static const QHash<QString, QString> table{
        {"browserMenuTitle", "Feeds Browser"},
        {"pauseFeedUpdatesMenuTitle", "Pause Feed Updates"},
        {"unpauseFeedUpdatesMenuTitle", "Resume Feed Updates"},
        {"updateAllMenuTitle", "Update All"},
        {"markAllReadMenuTitle", "Mark All as Read"},
        {"markAllUnreadMenuTitle", "Mark All as Unread"},
        {"openAllUnreadMenuTitle", "Open All Unread"},
        {"aboutMenuTitle", "About Newsdrop"},
        {"preferencesMenuTitle", "Preferences…"},
        {"quitMenuTitle", "Quit Newsdrop"},
        {"General", "General"},
        {"No feeds...", "No feeds..."},
        {"noFeedsMenuItem", "No Feeds"},
        {"noArticlesMenuItem", "No Articles"},
        {"Show Feeds Browser", "Show Feeds Browser"},
        {"askForDefaultFeedReaderTitle", "Make Newsdrop your default feed reader?"},
        {"askForDefaultFeedReaderMessage",
         "Feed links you open in other programs will then be added to Newsdrop."},
        {"buttonOK", "OK"},
        {"buttonCancel", "Cancel"},
        {"%1 has %2 new %3.", "%1 has %2 new %3."},
        {"article", "article"},
        {"articles", "articles"},
        {"An error occured while accessing %1.", "An error occured while accessing %1."},
        {"Feed requested authentication.", "Feed requested authentication."},
        {"invalidURLDialogTitle", "Invalid URL"},
        {"invalidURLDialogMessage", "Please enter an http or https address of a feed or a web page."},
        {"splashMessage", "Newsdrop lives in your panel's tray. Add feeds from its menu, or open the feeds "
                          "browser to read and organise them."},
        {"splashButton", "Get Started"},
    };
    return table.value(key, key);
}
