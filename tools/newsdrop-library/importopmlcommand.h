#pragma once

#include <QStringList>

// import-opml [DIR] FILE... [--replace]: imports the OPML files as the program would and
// prints the imported tree as JSON on standard output. With a library folder first, the
// import is also added to that library (replacing its entries with --replace) and the
// library is saved, as the program's import does. The model's own printed lines go to
// standard error. Needs a QCoreApplication.
int runImportOPML(const QStringList& arguments);
