#include "model/storedfeedtext.h"

#include "model/libraryfiles.h"

void StoredFeedText::set(QByteArray text) {
    m_held = std::move(text);
    // The file holds an older text now, or none that is the subscription's.
    m_file.reset();
    ++m_revision;
}

void StoredFeedText::noteInFile(quint64 revision, File file) {
    if (revision != m_revision)
        return;
    m_held = QByteArray();
    if (file.fingerprint.size > 0)
        m_file = std::move(file);
    else
        m_file.reset();
}

void StoredFeedText::forgetFile() {
    if (!m_file)
        return;
    m_file.reset();
    ++m_revision;
}

std::optional<QByteArray> StoredFeedText::read() const {
    if (!m_held.isEmpty())
        return m_held;
    if (m_file)
        return readFile(*m_file);
    return std::nullopt;
}

std::optional<QByteArray> StoredFeedText::readFile(const File& file) {
    // A file longer than the text written is not read whole.
    auto bytes = libraryfiles::readWholeFile(file.path, file.fingerprint.size);
    if (!bytes.bytes)
        return std::nullopt;
    // Found beside its parsed form at load, the text was not read: its size is all
    // there is to check.
    const bool isWritten = file.fingerprint.isHashed
                               ? itemfiles::Fingerprint::of(*bytes.bytes) == file.fingerprint
                               : bytes.bytes->size() == file.fingerprint.size;
    if (!isWritten)
        return std::nullopt;
    return std::move(bytes.bytes);
}
