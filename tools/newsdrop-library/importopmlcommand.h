#pragma once

#include <QStringList>

// import-opml FILE...: imports the OPML files as the program would and prints the
// resulting tree as JSON on standard output. The model's own printed lines go to
// standard error. Needs a QCoreApplication.
int runImportOPML(const QStringList& arguments);
