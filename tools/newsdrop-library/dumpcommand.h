#pragma once

#include <QStringList>

// dump DIR: loads the library folder DIR as a start does (which imports and moves a
// legacy library) and prints, after the model's own messages, the tree with each
// subscription's files and the saved articles as JSON.
int runDump(const QStringList& arguments);
