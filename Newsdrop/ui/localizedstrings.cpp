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
        {"addReplaceDialogTitle", "Replace your feeds?"},
        {"addReplaceDialogMessage",
         "The imported feeds can replace the feeds you have, or be added after them."},
        {"addReplaceDialogReplaceButton", "Replace"},
        {"addReplaceDialogOKButton", "Add"},
        {"addReplaceDialogCancelButton", "Cancel"},
        {"importNothingTitle", "No feeds imported"},
        {"importNothingMessage",
         "The file could not be read or holds no feeds. Your feeds were left as they were."},
        {"importFailedMessage", "The file could not be read to its end, so nothing was imported. Your "
                                "feeds were left as they were.\n\n%1"},
        {"buttonOK", "OK"},
        {"buttonCancel", "Cancel"},
        {"%1 has %2 new %3.", "%1 has %2 new %3."},
        {"article", "article"},
        {"articles", "articles"},
        {"An error occurred while accessing %1.", "An error occurred while accessing %1."},
        {"Feed requested authentication.", "Feed requested authentication."},
        {"alreadySubscribedTitle", "Already subscribed"},
        {"alreadySubscribedMessage", "%1 is already in your library, so it was not added again."},
        {"alreadySubscribedManyMessage", "Already in your library, so not added again: %1."},
        {"serverAnsweredMessage", "The server answered %1. Please check the URL is correct and try again."},
        {"invalidURLDialogTitle", "Invalid URL"},
        {"invalidURLDialogMessage", "Please enter an http or https address of a feed or a web page."},
        {"splashMessage", "Newsdrop lives in your panel's tray. Add feeds from its menu, or open the feeds "
                          "browser to read and organise them."},
        {"splashButton", "Get Started"},
    };
    return table.value(key, key);
}
