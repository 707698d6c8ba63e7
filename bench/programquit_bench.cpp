// The whole program's quit: the built Newsdrop started over a library of 2,000
// subscriptions served by bench/feedserver.py, left until every feed is fetched and
// saved, then sent SIGTERM as a logout or `kill` would. Timed from the signal to the
// exit: the termination steps, the teardown and the process's own exit. Run from the
// build folder under dbus-run-session with `ulimit -n` raised; the benchmark starts the
// program offscreen with a scratch HOME and XDG folders of its own.
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>
#include <benchmark/benchmark.h>
#include <csignal>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "servedlibrary.h"

extern char** environ;

namespace {

#ifdef NEWSDROP_BINARY

// The CPU seconds a process has used so far, from /proc (clock ticks).
double processCpuSeconds(pid_t pid) {
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray line = stat.readAll();
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    return (fields.value(11).toDouble() + fields.value(12).toDouble()) / double(sysconf(_SC_CLK_TCK));
}

// Every subscription's feed text is on disk.
bool everyFeedSaved(const QString& library, int count) {
    int written = 0;
    for (const QFileInfo& file : QDir(library + "/Data").entryInfoList(QDir::Files)) {
        if (!file.fileName().contains('.') && file.size() > 0)
            ++written;
    }
    return written >= count;
}

void BM_ProgramQuitOnSignal(benchmark::State& state) {
    const int count = int(state.range(0));
    const ServedLibrary served(count);
    if (!served.server.ready) {
        state.SkipWithError("bench/feedserver.py did not start");
        return;
    }
    if (!served.saved) {
        state.SkipWithError("could not save the library");
        return;
    }
    const QString home = served.folder.path();
    QDir().mkpath(home + "/config/Newsdrop");
    QDir().mkpath(home + "/data");
    QDir().rename(served.library, home + "/data/Newsdrop");
    const QString library = home + "/data/Newsdrop";
    QFile settings(home + "/config/Newsdrop/Newsdrop.conf");
    if (!settings.open(QIODevice::WriteOnly))
        return state.SkipWithError("no settings file");
    // No first-launch questions, no window: what the tray program does every day.
    settings.write("[General]\nisFrstLaunch=false\naskedSetAsDefaultFeedReader=true\nhideFBOnStartup=true\n");
    settings.close();
    std::vector<QByteArray> environment;
    for (char** entry = environ; *entry; ++entry) {
        const QByteArray text(*entry);
        if (!text.startsWith("HOME=") && !text.startsWith("XDG_") && !text.startsWith("QT_QPA_PLATFORM="))
            environment.push_back(text);
    }
    for (const QString& entry : {"HOME=" + home, "XDG_CONFIG_HOME=" + home + "/config",
                                 "XDG_DATA_HOME=" + home + "/data", "XDG_CACHE_HOME=" + home + "/cache",
                                 "XDG_RUNTIME_DIR=" + home, QStringLiteral("QT_QPA_PLATFORM=offscreen")})
        environment.push_back(entry.toLocal8Bit());
    std::vector<char*> envp;
    for (QByteArray& entry : environment)
        envp.push_back(entry.data());
    envp.push_back(nullptr);
    char program[] = NEWSDROP_BINARY;
    char* argv[] = {program, nullptr};

    for (auto _ : state) {
        pid_t pid = 0;
        if (posix_spawn(&pid, program, nullptr, nullptr, argv, envp.data()) != 0)
            return state.SkipWithError("the program did not start");
        QElapsedTimer start;
        start.start();
        while (!everyFeedSaved(library, count) && start.elapsed() < 600000)
            QThread::msleep(200);
        // The saves the last refreshes caused come 2 s after them.
        QThread::msleep(5000);
        const double cpuBefore = processCpuSeconds(pid);
        QElapsedTimer wall;
        wall.start();
        kill(pid, SIGTERM);
        int status = 0;
        rusage usage{};
        wait4(pid, &status, 0, &usage);
        const double quitMs = double(wall.elapsed());
        const double cpu = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
        state.counters["quit_ms"] = quitMs;
        state.counters["quit_cpu_s"] = cpu - cpuBefore;
        state.counters["start_until_saved_s"] = double(start.elapsed() - wall.elapsed()) / 1000.0 - 5.0;
        state.counters["exit_status"] = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
}
BENCHMARK(BM_ProgramQuitOnSignal)->Arg(2000)->Unit(benchmark::kMillisecond)->Iterations(1);

#endif

} // namespace
