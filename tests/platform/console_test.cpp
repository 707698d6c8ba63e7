/*
 * Checks that platform::printLine writes its text unchanged to standard output with exactly one
 * newline after it, and that lines printed at the same time from several threads never mix.
 */
#include <QStringList>
#include <QThread>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

#include "platform/console.h"
#include "support/stdoutcapture.h"

TEST(Console, PrintsTextVerbatimWithOneNewline) {
    testsupport::StdoutCapture capture;
    // The text holds format markers and non-ASCII characters, so any printf-style expansion or
    // lossy encoding would change the captured text.
    platform::printLine(QStringLiteral("URLSession failed with error: café ☕ %1 %s"));
    platform::printLine("Task Authentication Required");
    // A null string still produces a line, which gives the lone newline at the end.
    platform::printLine(QString());
    EXPECT_EQ(capture.text(), QStringLiteral("URLSession failed with error: café ☕ %1 %s\n"
                                             "Task Authentication Required\n"
                                             "\n"));
}

TEST(Console, LinesFromSeveralThreadsNeverInterleave) {
    constexpr int threadCount = 8;
    constexpr int linesPerThread = 200;
    testsupport::StdoutCapture capture;
    std::vector<std::unique_ptr<QThread>> threads;
    for (int t = 0; t < threadCount; ++t) {
        threads.emplace_back(QThread::create([t] {
            // Each thread repeats its own letter 300 times ('a' for thread 0, 'b' for thread 1,
            // and so on), so a line with mixed letters shows that two writes interleaved.
            const QString line = QString(QChar('a' + t)).repeated(300);
            for (int i = 0; i < linesPerThread; ++i)
                platform::printLine(line);
        }));
        threads.back()->start();
    }
    for (auto& thread : threads)
        thread->wait();

    const QStringList lines = capture.text().split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), threadCount * linesPerThread);
    for (const QString& line : lines) {
        ASSERT_EQ(line.size(), 300);
        // The length check catches split or merged lines, and comparing against the first
        // character repeated catches mixed letters.
        EXPECT_EQ(line, QString(line.front()).repeated(300));
    }
}
