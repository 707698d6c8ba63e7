// newsdrop-library: inspects and converts library data from the command line.
#include <QCoreApplication>
#include <QStringList>
#include <cstdio>
#include <iterator>

#include "dumpcommand.h"
#include "exportopmlcommand.h"
#include "importopmlcommand.h"
#include "resavecommand.h"

namespace {

// One subcommand: the name to type, the argument synopsis that usage prints, and the function that
// gets the remaining arguments and returns the exit code.
struct Subcommand {
    const char* name;
    const char* arguments;
    int (*run)(const QStringList& arguments);
};

const Subcommand subcommands[] = {
    {"import-opml", "[DIR] FILE... [--replace]", &runImportOPML},
    {"export-opml", "DIR OUT [--flat]", &runExportOPML},
    {"dump", "DIR", &runDump},
    {"resave", "DIR", &runResave},
};

// Lists every subcommand in table order and gives exit code 2.
int usage() {
    std::fputs("usage:\n", stderr);
    for (const Subcommand& subcommand : subcommands)
        std::fprintf(stderr, "  newsdrop-library %s %s\n", subcommand.name, subcommand.arguments);
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // The program name is dropped; the first argument left must match a subcommand name exactly.
    QStringList arguments = QCoreApplication::arguments().mid(1);
    if (arguments.isEmpty())
        return usage();
    const QString name = arguments.takeFirst();
    for (const Subcommand& subcommand : subcommands) {
        if (name == QLatin1String(subcommand.name))
            return subcommand.run(arguments);
    }
    // An unknown name also gives the usage text and exit code 2.
    return usage();
}
