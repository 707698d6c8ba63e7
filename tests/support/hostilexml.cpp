/*
 * Builds the hostile XML documents that hostilexml.h describes. The Fixture constructor writes the
 * injected content and a DTD into a temporary folder; the DTD declares an entity pointing at that
 * content. It also opens a loopback listener. documents fills one prolog and one reference per
 * attack into the caller's skeleton, and wasContacted reports whether anything connected to the
 * listener. The paths and port a document names belong to its Fixture, so documents only mean
 * something while that Fixture lives.
 */
#include "support/hostilexml.h"

#include <QCoreApplication>
#include <QFile>

namespace hostilexml {

namespace {
bool write(const QString& path, const QByteArray& content) {
    QFile file(path);
    // A short write counts as failure, not only a failed open.
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

// Ten levels of ten references: 3 * 10^10 bytes if anything expanded it.
QByteArray entityBombDeclarations() {
    QByteArray declarations = "<!ENTITY l0 \"lol\">";
    for (int level = 1; level <= 10; ++level) {
        declarations += "<!ENTITY l" + QByteArray::number(level) + " \"";
        for (int copy = 0; copy < 10; ++copy)
            declarations += "&l" + QByteArray::number(level - 1) + ";";
        declarations += "\">";
    }
    return declarations;
}
} // namespace

Fixture::Fixture(const QByteArray& injected) {
    const QByteArray folder = QFile::encodeName(m_folder.path());
    // The conditions short-circuit in order, so a failure at any step leaves m_isValid false and
    // skips the later steps.
    m_isValid = m_folder.isValid() && write(m_folder.filePath("injected.xml"), injected) &&
                write(m_folder.filePath("evil.dtd"),
                      "<!ENTITY leak SYSTEM \"file://" + folder + "/injected.xml\">") &&
                m_server.listen(QHostAddress::LocalHost);
}

std::vector<Document> Fixture::documents(const QByteArray& root, const QByteArray& skeleton) const {
    const QByteArray folder = "file://" + QFile::encodeName(m_folder.path());
    // The server never answers; a connection to this port is itself the evidence that a parser
    // fetched a remote DTD.
    const QByteArray remote = "http://127.0.0.1:" + QByteArray::number(m_server.serverPort());
    struct Row {
        Attack attack;
        const char* name;
        QByteArray prolog;
        QByteArray reference;
    } rows[] = {
        {Attack::billionLaughs, "billion laughs",
         "<!DOCTYPE " + root + " [" + entityBombDeclarations() + "]>", "&l10;"},
        {Attack::externalEntity, "external entity",
         "<!DOCTYPE " + root + " [<!ENTITY leak SYSTEM \"" + folder + "/injected.xml\">]>", "&leak;"},
        {Attack::parameterEntity, "parameter entity",
         "<!DOCTYPE " + root + " [<!ENTITY % p SYSTEM \"" + folder + "/evil.dtd\"> %p;]>", "&leak;"},
        {Attack::externalDtd, "external DTD", "<!DOCTYPE " + root + " SYSTEM \"" + folder + "/evil.dtd\">",
         "&leak;"},
        {Attack::remoteDtd, "remote DTD and parameter entity",
         "<!DOCTYPE " + root + " SYSTEM \"" + remote + "/evil.dtd\" [<!ENTITY % remote SYSTEM \"" + remote +
             "/remote.dtd\"> %remote;]>",
         "&leak;"},
        {Attack::xinclude, "XInclude", QByteArray(),
         "<xi:include xmlns:xi=\"http://www.w3.org/2001/XInclude\" href=\"" + folder +
             "/injected.xml\" parse=\"text\"/>"},
    };
    std::vector<Document> documents;
    for (const Row& row : rows) {
        // The XInclude row has an empty prolog, so its text has only an empty line between the
        // declaration and the skeleton.
        QByteArray text = "<?xml version=\"1.0\"?>\n" + row.prolog + "\n" + skeleton;
        // Replaces every occurrence of the placeholder, so a skeleton may hold it more than once.
        text.replace("@REF@", row.reference);
        documents.push_back({row.attack, row.name, text});
    }
    return documents;
}

bool Fixture::wasContacted() {
    // Lets the server take in a connection that may have arrived before the check.
    QCoreApplication::processEvents();
    return m_server.hasPendingConnections();
}

} // namespace hostilexml
