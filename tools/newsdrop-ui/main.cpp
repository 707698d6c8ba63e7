// newsdrop-ui: shows one window of the program for looking at it from the outside.
#include <QApplication>
#include <QImage>
#include <QPixmap>
#include <QWidget>
#include <algorithm>
#include <cstdio>
#include <vector>

#include "uicommand.h"

namespace {

// The registry is a function-local static, so it already exists when another file's
// namespace-scope `registered` initializer pushes into it, whatever order those initializers run
// in.
std::vector<UiCommand>& commands() {
    static std::vector<UiCommand> registered;
    return registered;
}

// Sorts a copy by name, so registration order is left untouched, and lists each command with its
// argument synopsis. Every caller passes on the returned 2 as the exit status.
int usage() {
    std::vector<UiCommand> sorted = commands();
    std::sort(sorted.begin(), sorted.end(), [](const UiCommand& a, const UiCommand& b) {
        return QLatin1String(a.name) < QLatin1String(b.name);
    });
    std::fputs("usage:\n", stderr);
    for (const UiCommand& command : sorted)
        std::fprintf(stderr, "  newsdrop-ui %s %s\n", command.name, command.arguments);
    return 2;
}

} // namespace

// Runs during static initialization. The result is always true and exists only so the caller can
// store it in a namespace-scope constant. Duplicate names are all kept; main's find_if picks the
// first one registered.
bool registerUiCommand(const UiCommand& command) {
    commands().push_back(command);
    return true;
}

bool saveScreenshot(QWidget& widget, const QString& path) {
    const QImage image = widget.grab().toImage();
    if (image.isNull() || !image.save(path, "PNG")) {
        std::fprintf(stderr, "Could not save the screenshot to %s\n", qPrintable(path));
        return false;
    }
    return true;
}

// Only the first occurrence of `option` is taken. If the option is absent or is the last argument,
// the list is left as it is and a null string comes back. For example, ["a","--shot","x.png"]
// becomes ["a"] and yields "x.png".
QString takeOption(QStringList& arguments, const QString& option) {
    const qsizetype at = arguments.indexOf(option);
    if (at < 0 || at + 1 >= arguments.size())
        return {};
    QString value = arguments.at(at + 1);
    arguments.remove(at, 2);
    return value;
}

// The command is looked up before QApplication exists, so its prepare hook can run first. Any
// unknown name, or no name at all, prints the usage and exits 2. `run` receives the application's
// arguments with the program path and subcommand name dropped.
int main(int argc, char** argv) {
    if (argc < 2)
        return usage();
    const auto found = std::find_if(commands().begin(), commands().end(),
                                    [name = QLatin1String(argv[1])](const UiCommand& command) {
                                        return name == QLatin1String(command.name);
                                    });
    if (found == commands().end())
        return usage();
    if (found->prepare)
        found->prepare();
    QApplication app(argc, argv);
    return found->run(QApplication::arguments().mid(2));
}
