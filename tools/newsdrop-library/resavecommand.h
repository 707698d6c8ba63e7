#pragma once

#include <QStringList>

// resave DIR: loads the library folder DIR as a start does and saves the library and
// the saved articles back as quitting does.
int runResave(const QStringList& arguments);
