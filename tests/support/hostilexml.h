#pragma once

#include <QByteArray>
#include <QTcpServer>
#include <QTemporaryDir>
#include <vector>

// One table of hostile XML for every entry point that reads XML: an entity bomb,
// external entities and DTDs on this machine and on a loopback port, XInclude. An entry
// point gives its root element and a skeleton document holding "@REF@" in element
// content that it reads; each row puts its reference there. The files a row points at
// hold `injected`, which the entry point chooses so that it shows in its result when
// read, and which holds `secretMarker`.
namespace hostilexml {

enum class Attack { billionLaughs, externalEntity, parameterEntity, externalDtd, remoteDtd, xinclude };

struct Document {
    Attack attack;
    const char* name;
    QByteArray text;
};

inline constexpr char secretMarker[] = "TOPSECRET";

class Fixture {
  public:
    explicit Fixture(const QByteArray& injected);

    // False when the files or the listening port could not be made.
    [[nodiscard]] bool isValid() const { return m_isValid; }
    [[nodiscard]] std::vector<Document> documents(const QByteArray& root, const QByteArray& skeleton) const;
    // Whether anything connected to the loopback port that the remote rows name.
    [[nodiscard]] bool wasContacted();

  private:
    QTemporaryDir m_folder;
    QTcpServer m_server;
    bool m_isValid = false;
};

} // namespace hostilexml
