#pragma once

#include <QStringList>

// export-opml DIR OUT [--flat]: loads the library folder DIR as a start does and
// exports its tree to the OPML file OUT, with groups kept or, with --flat,
// dissolved. Nothing is fetched or parsed, so every "htmlUrl" is empty: the web
// page link comes from a feed parsed while the program runs.
int runExportOPML(const QStringList& arguments);
