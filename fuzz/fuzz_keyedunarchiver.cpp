// "Feeds.newsdrop", "Saved Articles.newsdrop" and the colour preferences are keyed
// archives read from disk.
#include <QByteArrayView>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <memory>

#include "platform/archive/keyedarchivable.h"
#include "platform/archive/keyedarchiveclasses.h"
#include "platform/archive/keyedarchiver.h"
#include "platform/archive/keyedunarchiver.h"

namespace {

// Both concrete class names are registered with baseClass as their superclass, so an allowed-class
// list naming only baseClass accepts either kind.
const QString nodeClass = QStringLiteral("Newsdrop.FeedGroup");
const QString leafClass = QStringLiteral("Newsdrop.FeedItem");
const QString baseClass = QStringLiteral("Newsdrop.Feed");

// Reads every kind of field under fixed keys and writes back what it read.
struct Node : platform::KeyedArchivable {
    // Holds the registered name that produced this node, so archiveClassNames writes the same name
    // back and a reread picks the same factory.
    QString className;
    QString name;
    qint64 number = 0;
    bool flag = false;
    double real = 0;
    QByteArray bytes;
    platform::ArchiveArray children;
    platform::ArchiveDictionary table;

    // Concrete class first, then its superclass. This matches how makeClasses registers the
    // hierarchy.
    QStringList archiveClassNames() const override { return {className, baseClass}; }
    // Writes only the seven fields that decode keeps. The "when" date and the "parentFeedItem"
    // object it reads are dropped, so a reread finds them absent.
    void encodeWithArchiver(platform::KeyedArchiver& archiver) const override {
        archiver.encodeString(QStringLiteral("groupName"), name);
        archiver.encodeInteger(QStringLiteral("feedRefreshrate"), number);
        archiver.encodeBool(QStringLiteral("flag"), flag);
        archiver.encodeReal(QStringLiteral("real"), real);
        archiver.encodeData(QStringLiteral("data"), bytes);
        archiver.encodeArray(QStringLiteral("groupList"), children);
        archiver.encodeDictionary(QStringLiteral("links"), table);
    }

    // Each key is read with its typed decoder. A missing value takes the default given to valueOr:
    // for example, with no "feedRefreshrate", number becomes 30, and a reread of the written
    // archive holds 30 explicitly.
    static std::shared_ptr<platform::KeyedArchivable> decode(platform::KeyedUnarchiver& unarchiver,
                                                             const QString& className) {
        auto node = std::make_shared<Node>();
        node->className = className;
        node->name = unarchiver.decodeString(QStringLiteral("groupName")).valueOr({});
        node->number = unarchiver.decodeInteger(QStringLiteral("feedRefreshrate")).valueOr(30);
        node->flag = unarchiver.decodeBool(QStringLiteral("flag")).valueOr(false);
        node->real = unarchiver.decodeReal(QStringLiteral("real")).valueOr(0);
        node->bytes = unarchiver.decodeData(QStringLiteral("data")).valueOr({});
        (void)unarchiver.decodeDate(QStringLiteral("when"));
        // The array must hold objects allowed as baseClass, which covers both registered classes.
        // The dictionary's allowed list names NSArray.
        node->children = unarchiver.decodeArray(QStringLiteral("groupList"), {baseClass}).valueOr({});
        node->table =
            unarchiver.decodeDictionary(QStringLiteral("links"), {QStringLiteral("NSArray")}).valueOr({});
        (void)unarchiver.decodeObject(QStringLiteral("parentFeedItem"), {leafClass});
        return node;
    }
};

// Registers both classes as subclasses of baseClass, each with a factory that records its own
// name. The unprefixed aliases let archives that use "FeedGroup" or "FeedItem" decode to the same
// nodes.
platform::KeyedArchiveClasses makeClasses() {
    platform::KeyedArchiveClasses classes;
    classes.add(nodeClass, {baseClass},
                [](platform::KeyedUnarchiver& u) { return Node::decode(u, nodeClass); });
    classes.add(leafClass, {baseClass},
                [](platform::KeyedUnarchiver& u) { return Node::decode(u, leafClass); });
    classes.addAlias(QStringLiteral("FeedGroup"), nodeClass);
    classes.addAlias(QStringLiteral("FeedItem"), leafClass);
    return classes;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Built on the first input and reused, since the fuzzer calls this function once per input.
    static const platform::KeyedArchiveClasses classes = makeClasses();
    const QByteArrayView bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    // A smaller node cap than the default keeps each run short; the caps work the same.
    platform::PlistLimits limits;
    limits.maxNodes = 50'000;
    // The root may be a baseClass object, an NSArray or an NSDictionary.
    const auto read = platform::KeyedUnarchiver::unarchive(
        bytes, classes, {baseClass, QStringLiteral("NSArray"), QStringLiteral("NSDictionary")}, limits);
    if (!read)
        return 0;
    // A graph we accepted must be writable and read back.
    const auto written = platform::KeyedArchiver::archive(read.value());
    // A failed write is tolerated; only output that was written but cannot be read back traps. The
    // reread uses the default limits, not the smaller node cap.
    if (written &&
        !platform::KeyedUnarchiver::unarchive(
            written.value(), classes, {baseClass, QStringLiteral("NSArray"), QStringLiteral("NSDictionary")}))
        __builtin_trap();
    return 0;
}
