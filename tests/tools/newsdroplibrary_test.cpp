/*
 * Runs the newsdrop-library tool as a child process and checks its exit codes, its two output
 * streams and what it leaves in a library folder. runTool starts the tool, waits for it and
 * gathers the exit code with both streams; dump runs the "dump" command and parses its output as
 * JSON; listing records every path below a folder with its size, so a test can compare the folder
 * before and after a command. Each test works in its own temporary directory, so no test sees
 * another's library. The last test takes the folder lock in the test process itself, as the
 * running program would hold it.
 */
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "platform/folderlock.h"

namespace {

// Resolves a name against the model test-data folder that the build passes in as
// NEWSDROP_TEST_DATA_DIR.
QString dataPath(const QString& name) {
    return QStringLiteral(NEWSDROP_TEST_DATA_DIR "/model/") + name;
}

struct ToolRun {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

// A tool that does not end normally reports -1, so a crash can never pass for the 0 or 1 the tests
// expect.
ToolRun runTool(const QStringList& arguments) {
    QProcess process;
    process.start(QStringLiteral(NEWSDROP_LIBRARY_TOOL), arguments);
    process.waitForFinished(60'000);
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            process.readAllStandardOutput(), process.readAllStandardError()};
}

// Every path below `folder` with the size of the files, to see that nothing changed.
QStringList listing(const QString& folder) {
    QStringList entries;
    // Hidden entries are included so dot-files count too; iteration order is not fixed, hence the
    // sort below.
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        // The folder prefix is cut off and the size appended: an empty file folder +
        // "/Feeds.newsdrop.a1B2c3" gives "/Feeds.newsdrop.a1B2c3 0".
        entries << it.filePath().mid(folder.size()) + QLatin1Char(' ') +
                       QString::number(it.fileInfo().size());
    }
    entries.sort();
    return entries;
}

// Uses EXPECT rather than ASSERT so a failed run is recorded yet still returns; on bad JSON the
// object is empty and the caller's checks fail in turn.
QJsonObject dump(const QString& folder) {
    const ToolRun run = runTool({"dump", folder});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(run.out, &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << run.out.toStdString();
    return document.object();
}

QStringList names(const QJsonArray& feeds) {
    QStringList result;
    for (const auto& feed : feeds)
        result << feed.toObject().value("name").toString();
    return result;
}

TEST(NewsdropLibraryTool, DumpPrintsOnlyJsonAndChangesNothing) {
    QTemporaryDir root;
    const QString folder = root.filePath("library");
    QDir().mkpath(folder);
    // A legacy library would be imported, written and moved by a start; a leftover of a
    // killed save would be removed.
    QFile::copy(QStringLiteral(NEWSDROP_TEST_DATA_DIR "/model/library/legacy-mixed.plist"),
                folder + "/Feeds Library.newsdrop");
    QFile leftover(folder + "/Feeds.newsdrop.a1B2c3");
    ASSERT_TRUE(leftover.open(QIODevice::WriteOnly));
    leftover.close();
    // Taken after the legacy file and the leftover are in place, so any import, move or removal by
    // dump shows up as a difference.
    const QStringList before = listing(folder);
    const QJsonObject json = dump(folder);
    EXPECT_FALSE(json.value("feeds").toArray().isEmpty());
    EXPECT_EQ(listing(folder), before);
}

TEST(NewsdropLibraryTool, ImportOpmlWritesTheLibraryFolder) {
    QTemporaryDir root;
    const QString folder = root.path();
    ToolRun run = runTool({"import-opml", folder, dataPath("export-with-groups.opml")});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    // The printed JSON array of the first import has three entries.
    EXPECT_EQ(QJsonDocument::fromJson(run.out).array().size(), 3) << run.out.toStdString();
    const QStringList first = names(dump(folder).value("feeds").toArray());
    EXPECT_EQ(first.size(), 3);

    // Without --replace an import is added after the library; with it, it replaces it.
    run = runTool({"import-opml", folder, dataPath("export-flat.opml")});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const QStringList added = names(dump(folder).value("feeds").toArray());
    // The first three names are the earlier import's, unchanged, with the flat export's three
    // after them: 3 + 3 = 6.
    EXPECT_EQ(added.mid(0, 3), first);
    EXPECT_EQ(added.size(), 6);

    run = runTool({"import-opml", folder, dataPath("export-flat.opml"), "--replace"});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const QStringList replaced = names(dump(folder).value("feeds").toArray());
    // The names of the flat export in file order, with the quotes and ampersand already decoded.
    EXPECT_EQ(replaced, (QStringList{"Kernel & Co \"news\"", "Compilers", "Feed title"}));

    // Replacing with a file that gives nothing keeps the library.
    QFile empty(root.filePath("empty.opml"));
    ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
    empty.write("<opml version=\"1.0\"><body/></opml>");
    empty.close();
    run = runTool({"import-opml", folder, empty.fileName(), "--replace"});
    // An empty body is refused with exit code 1, and the dump below shows the three replaced names
    // still there.
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.err.contains("nothing imported")) << run.err.toStdString();
    EXPECT_EQ(names(dump(folder).value("feeds").toArray()), replaced);

    // So does one that breaks off after some feeds: they are no import of the file.
    const QStringList before = listing(folder);
    run = runTool({"import-opml", folder, dataPath("opml-malformed-halfway.opml"), "--replace"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.out.isEmpty()) << run.out.toStdString();
    // The message names the file and, in a second check, the line the parser stopped at.
    EXPECT_TRUE(run.err.contains("newsdrop-library: nothing imported, the library was left as it was: "
                                 "opml-malformed-halfway.opml: ") &&
                run.err.contains("line 9"))
        << run.err.toStdString();
    EXPECT_EQ(listing(folder), before);
}

// A save that fails ends the tool with 1, and an import that could not be saved does
// not print its tree as if it had been.
TEST(NewsdropLibraryTool, FailedSaveExitsWithOne) {
    QTemporaryDir root;
    const QString folder = root.path();
    ASSERT_EQ(runTool({"import-opml", folder, dataPath("export-flat.opml")}).exitCode, 0);
    // No subscription's feed text can be written where "Data" is a file.
    ASSERT_TRUE(QDir(root.filePath("Data")).removeRecursively());
    QFile blocker(root.filePath("Data"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    ToolRun run = runTool({"resave", folder});
    EXPECT_EQ(run.exitCode, 1) << run.err.toStdString();
    // The message may be printed on either stream, so both are searched together.
    EXPECT_TRUE((run.out + run.err).contains("Could not write the files of 3 subscriptions"))
        << run.out.toStdString() << run.err.toStdString();

    // The import itself succeeds but cannot be saved; its tree must not reach standard output.
    run = runTool({"import-opml", folder, dataPath("export-with-groups.opml")});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.out.isEmpty()) << run.out.toStdString();
    EXPECT_TRUE(run.err.contains("could not be saved")) << run.err.toStdString();
}

TEST(NewsdropLibraryTool, ImportOpmlRefusesWhatIsNoFile) {
    QTemporaryDir root;
    const QString missingFolder = root.filePath("Newsdrop");
    // Each row gives the arguments and the path the tool must report as no file.
    const struct Row {
        const char* name;
        QStringList arguments;
        QString reported;
    } rows[] = {
        {"missing export", {"import-opml", root.filePath("missing.opml")}, root.filePath("missing.opml")},
        {"library folder not made yet",
         {"import-opml", missingFolder, dataPath("export-flat.opml")},
         missingFolder},
        {"missing second export",
         {"import-opml", root.path(), dataPath("export-flat.opml"), root.filePath("missing.opml")},
         root.filePath("missing.opml")},
    };
    // Rows cover a missing export given without a folder, a folder not made yet, and a second
    // export missing after a good first one, where the good one must not be imported either.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const ToolRun run = runTool(row.arguments);
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_TRUE(run.out.isEmpty()) << run.out.toStdString();
        EXPECT_TRUE(run.err.contains(("newsdrop-library: " + row.reported + " is no file").toUtf8()))
            << run.err.toStdString();
        // The temporary directory stays empty, so a refused command creates neither the library
        // folder nor any file in it.
        EXPECT_TRUE(listing(root.path()).isEmpty());
    }
}

// Both argument lists end with the usage text and code 2, which keeps them apart from the 1 of a
// command that failed.
TEST(NewsdropLibraryTool, ImportOpmlUsage) {
    for (const QStringList& arguments :
         {QStringList{"import-opml"}, QStringList{"import-opml", "x.opml", "--replace"}}) {
        const ToolRun run = runTool(arguments);
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_TRUE(run.err.startsWith("usage: newsdrop-library import-opml [DIR] FILE... [--replace]"));
    }
}

} // namespace

TEST(NewsdropLibraryTool, WritingCommandsLeaveALibraryInUseAlone) {
    QTemporaryDir root;
    const QString folder = root.path();
    ASSERT_EQ(runTool({"import-opml", folder, dataPath("export-flat.opml")}).exitCode, 0);
    {
        // As the running program holds it.
        const auto program = platform::FolderLock::take(folder, "Newsdrop");
        ASSERT_EQ(program.state(), platform::FolderLock::State::held);
        const QStringList before = listing(folder);
        // All three commands that write the library are tried against the held lock.
        for (const QStringList& arguments :
             {QStringList{"import-opml", folder, dataPath("export-with-groups.opml")},
              QStringList{"import-opml", folder, dataPath("export-flat.opml"), "--replace"},
              QStringList{"resave", folder}}) {
            SCOPED_TRACE(arguments.join(' ').toStdString());
            const ToolRun run = runTool(arguments);
            EXPECT_EQ(run.exitCode, 1);
            EXPECT_TRUE(run.out.isEmpty()) << run.out.toStdString();
            EXPECT_TRUE(
                run.err.startsWith(QStringLiteral("newsdrop-library: the library folder %1 is in use by "
                                                  "Newsdrop, process %2 on ")
                                       .arg(folder)
                                       .arg(QCoreApplication::applicationPid())
                                       .toUtf8()))
                << run.err.toStdString();
            // A refused command must leave every file and size as it was.
            EXPECT_EQ(listing(folder), before);
        }
        // Reading needs no lock.
        EXPECT_EQ(names(dump(folder).value("feeds").toArray()).size(), 3);
    }
    // The lock was released at the end of the block above, so the same resave now succeeds.
    EXPECT_EQ(runTool({"resave", folder}).exitCode, 0);
}
