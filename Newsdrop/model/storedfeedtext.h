#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

#include "model/itemfilesread.h"

// The feed text of a subscription's last good parse, for its "Data" file and for parsing
// again after a 304 or a failed refresh. Every subscription has one, so a library would
// hold all its documents at once: the text is held only until the library has written
// it (or found it on disk at load), and from then on only where it is, read back in the
// rare case it is needed again.
class StoredFeedText {
  public:
    // A file that holds the text: its bytes, as the library last wrote or read them.
    struct File {
        QString path;
        itemfiles::Fingerprint fingerprint;
    };

    // No text at all: nothing held and no file.
    [[nodiscard]] bool isEmpty() const { return m_held.isEmpty() && !m_file; }
    // The text while it waits to be written; empty once only its file has it.
    [[nodiscard]] const QByteArray& held() const { return m_held; }
    // Set while only the file has the text.
    [[nodiscard]] const std::optional<File>& file() const { return m_file; }
    // The text's size in bytes, wherever it is.
    [[nodiscard]] qsizetype size() const {
        return !m_held.isEmpty() ? m_held.size() : m_file ? m_file->fingerprint.size : 0;
    }
    // Grows with every new text, and when the file is gone.
    [[nodiscard]] quint64 revision() const { return m_revision; }

    // A new text, held until written.
    void set(QByteArray text);
    // The library wrote the text of `revision` to `file`, or read it there: the held copy
    // goes, unless a newer text came meanwhile. An empty file is no text.
    void noteInFile(quint64 revision, File file);
    // Found in `file` at load: the text is there and nowhere else.
    void setFile(File file) {
        set({});
        noteInFile(m_revision, std::move(file));
    }
    // The file was removed: the text is gone with it.
    void forgetFile();

    // The held text, else the file's bytes while they are still what was written; none
    // when there is no text or its file changed or went. A file read: in the program,
    // never on the main thread.
    [[nodiscard]] std::optional<QByteArray> read() const;
    [[nodiscard]] static std::optional<QByteArray> readFile(const File& file);

  private:
    QByteArray m_held;
    std::optional<File> m_file;
    quint64 m_revision = 0;
};
