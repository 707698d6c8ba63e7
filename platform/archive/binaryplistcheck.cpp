/*
 * Validates a binary property list's layout before it is parsed, without building any values.
 * BinaryPlistWalker first reads and bounds the 32-byte trailer and the offset table it points to.
 * It then walks the object graph depth-first from the top object on its own stack, opening each
 * container's reference list and checking dictionary keys and 128-bit integers as it goes. Visit
 * state, height and expanded node count are kept per object across the whole walk, so cycles are
 * caught and a shared object is measured once. readTrailer must succeed before walk, because every
 * later read relies on the offsets and sizes it stored.
 */
#include "platform/archive/binaryplistcheck.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/archive/bigendian.h"

namespace platform {

namespace {

// The "bplist00" magic opens the file, and the fixed-size trailer closes it.
constexpr qsizetype headerSize = 8;
constexpr qsizetype trailerSize = 32;

// Unseen objects are opened when reached. OnPath marks the containers on the current stack, so
// reaching one again is a cycle. Done objects have their height and node count stored.
enum class Visit : quint8 { Unseen, OnPath, Done };

PlistError malformed(const char* message) {
    return {PlistErrorKind::Malformed, QString::fromLatin1(message)};
}

class BinaryPlistWalker {
  public:
    BinaryPlistWalker(QByteArrayView bytes, const PlistLimits& limits)
        : m_data(reinterpret_cast<const uchar*>(bytes.data())), m_size(bytes.size()), m_limits(limits) {}

    // Every later read uses the trailer fields without checking them, so the walk starts only once
    // they pass.
    std::optional<PlistError> run() {
        if (auto error = readTrailer())
            return error;
        return walk();
    }

    std::optional<PlistError> readTrailer() {
        if (m_size < headerSize + trailerSize)
            return malformed("truncated binary property list");
        if (std::memcmp(m_data, "bplist00", headerSize) != 0)
            return malformed("unknown binary property list version");
        const qsizetype trailer = m_size - trailerSize;
        // Trailer layout from its start: six unused bytes, the offset size, the reference size,
        // then three 8-byte fields holding the object count, the top object index and the offset
        // table position.
        m_offsetSize = m_data[trailer + 6];
        m_refSize = m_data[trailer + 7];
        m_objectCount = readBigEndian(trailer + 8, 8);
        m_topObject = readBigEndian(trailer + 16, 8);
        const quint64 tableOffset = readBigEndian(trailer + 24, 8);
        if (m_offsetSize < 1 || m_offsetSize > 8 || m_refSize < 1 || m_refSize > 8)
            return malformed("bad integer sizes in the trailer");
        if (m_objectCount == 0 || m_topObject >= m_objectCount)
            return malformed("bad object count or top object");
        if (m_objectCount > quint64(m_limits.maxNodes))
            return PlistError{PlistErrorKind::TooManyNodes, QStringLiteral("more objects than allowed")};
        // The table must lie strictly between the header and the trailer; the objects occupy the
        // bytes before it.
        if (tableOffset <= quint64(headerSize) || tableOffset >= quint64(trailer))
            return malformed("offset table outside the file");
        // Dividing instead of multiplying keeps this from overflowing. With 4-byte offsets and 40
        // bytes between the table and the trailer, at most 10 objects fit.
        if (m_objectCount > (quint64(trailer) - tableOffset) / m_offsetSize)
            return malformed("truncated offset table");
        m_tableOffset = qsizetype(tableOffset);
        return std::nullopt;
    }

  private:
    // One container on the walk: where its reference list starts, how many references it has and
    // which one is next. It also holds the largest height and the summed node count of the
    // children finished so far.
    struct Frame {
        quint64 object = 0;
        qsizetype refsStart = 0;
        quint64 refCount = 0;
        quint64 nextRef = 0;
        quint64 childHeight = 0;
        quint64 childNodes = 0;
    };

    quint64 readBigEndian(qsizetype position, int size) const {
        return bigendian::read(m_data + position, size);
    }

    std::optional<PlistError> objectOffset(quint64 object, qsizetype& offset) const {
        const quint64 value = readBigEndian(m_tableOffset + qsizetype(object) * m_offsetSize, m_offsetSize);
        // Every object must start after the header and before the table, so reading its marker
        // byte stays inside the object area.
        if (value < quint64(headerSize) || value >= quint64(m_tableOffset))
            return malformed("object offset outside the object area");
        offset = qsizetype(value);
        return std::nullopt;
    }

    // The count after a marker: in its low nibble, or for 0xF in an integer object after it.
    std::optional<PlistError> readCount(uchar marker, qsizetype& position, quint64& count) const {
        count = marker & 0xF;
        if (count != 0xF)
            return std::nullopt;
        if (position >= m_tableOffset)
            return malformed("truncated count");
        // The count is itself an integer object with marker 0x1N and 2^N bytes; an N above 3 would
        // mean more than 8 bytes. For example, 0xAF 0x10 0x14 is an array of 20.
        const uchar countMarker = m_data[position++];
        const int exponent = countMarker & 0xF;
        if ((countMarker >> 4) != 0x1 || exponent > 3)
            return malformed("bad count");
        const int countSize = 1 << exponent;
        if (m_tableOffset - position < countSize)
            return malformed("truncated count");
        count = readBigEndian(position, countSize);
        position += countSize;
        return std::nullopt;
    }

    std::optional<PlistError> checkKey(quint64 object) const {
        if (object >= m_objectCount)
            return malformed("object reference outside the object table");
        qsizetype position = 0;
        if (auto error = objectOffset(object, position))
            return error;
        // The marker's high nibble gives the type; keys may only be type 0x5 or type 0x6.
        const int type = m_data[position] >> 4;
        if (type != 0x5 && type != 0x6)
            return malformed("dictionary key that is not a string");
        return std::nullopt;
    }

    // Finds where the references of a container begin and how many there are;
    // any other object has none.
    std::optional<PlistError> openFrame(quint64 object, Frame& frame) const {
        frame = Frame{};
        frame.object = object;
        qsizetype position = 0;
        if (auto error = objectOffset(object, position))
            return error;
        const uchar marker = m_data[position++];
        const int type = marker >> 4;
        // Marker 0x14 stores a 16-byte integer, the only scalar that needs a range check. Every
        // other scalar opens a frame with no references.
        if (type == 0x1 && (marker & 0xF) == 4)
            return checkWideInteger(position, m_tableOffset);
        const bool isArrayOrSet = type == 0xA || type == 0xB || type == 0xC;
        if (!isArrayOrSet && type != 0xD)
            return std::nullopt;
        quint64 count = 0;
        if (auto error = readCount(marker, position, count))
            return error;
        // Comparing count with available first bounds it by the object area, so doubling it for a
        // dictionary cannot overflow.
        const quint64 available = quint64(m_tableOffset - position) / m_refSize;
        const quint64 refs = isArrayOrSet ? count : count * 2;
        if (count > available || refs > available)
            return malformed("container runs past the object area");
        frame.refsStart = position;
        frame.refCount = refs;
        // A dictionary's references are all its keys followed by all its values. The keys are
        // checked here, and both halves are walked as children below.
        if (!isArrayOrSet) {
            for (quint64 i = 0; i < count; ++i) {
                if (auto error = checkKey(readBigEndian(position + qsizetype(i) * m_refSize, m_refSize)))
                    return error;
            }
        }
        return std::nullopt;
    }

    // A 128-bit integer is read by its low 64 bits; one that does not fit a signed 64-bit
    // integer would be read as another number.
    std::optional<PlistError> checkWideInteger(qsizetype position, qsizetype end) const {
        if (end - position < 16)
            return malformed("truncated integer");
        const quint64 high = readBigEndian(position, 8);
        const quint64 low = readBigEndian(position + 8, 8);
        // The value fits in a signed 64-bit integer when the high half only sign-extends the low
        // half. For example, -1 is all ones in both halves and passes, while 2^63 has a zero high
        // half but a set low sign bit and fails.
        const bool isNegative = low >> 63;
        if ((!isNegative && high == 0) || (isNegative && high == ~quint64(0)))
            return std::nullopt;
        return malformed("integer beyond 64 bits");
    }

    // Depth-first over the graph with an explicit stack; heights and expanded node
    // counts are remembered per object, so a shared object is walked once.
    std::optional<PlistError> walk() {
        // Node counts saturate at one past the limit, so sums never overflow, and reaching the cap
        // means the limit was passed.
        const quint64 nodeCap = quint64(m_limits.maxNodes) + 1;
        // A limit below one still lets the top object itself be walked.
        const auto maxDepth = quint64(std::max(m_limits.maxDepth, 1));
        std::vector<Visit> visit(m_objectCount, Visit::Unseen);
        std::vector<quint32> height(m_objectCount, 0);
        std::vector<quint64> nodes(m_objectCount, 0);
        std::vector<Frame> stack;
        stack.emplace_back();
        if (auto error = openFrame(m_topObject, stack.back()))
            return error;
        visit[m_topObject] = Visit::OnPath;
        while (!stack.empty()) {
            const std::size_t top = stack.size() - 1;
            // Take the top frame's next reference; once all are taken, the frame is finished
            // below.
            if (stack[top].nextRef < stack[top].refCount) {
                const quint64 child = readBigEndian(
                    stack[top].refsStart + qsizetype(stack[top].nextRef) * m_refSize, m_refSize);
                ++stack[top].nextRef;
                if (child >= m_objectCount)
                    return malformed("object reference outside the object table");
                if (visit[child] == Visit::OnPath)
                    return PlistError{PlistErrorKind::Cycle, QStringLiteral("a container contains itself")};
                if (visit[child] == Visit::Done) {
                    // The stack holds the containers above the child, so the stack size plus the
                    // child's stored height is the depth the child reaches here. For example, a
                    // string under the top dictionary reaches depth 1 + 1 = 2.
                    if (stack.size() + height[child] > maxDepth)
                        return PlistError{PlistErrorKind::TooDeep, QStringLiteral("nested too deeply")};
                    stack[top].childHeight = std::max<quint64>(stack[top].childHeight, height[child]);
                    // A shared object adds its full expanded count again at each place that
                    // references it, exactly as if it were copied there.
                    stack[top].childNodes = std::min(nodeCap, stack[top].childNodes + nodes[child]);
                    continue;
                }
                // An unseen child is at least one level deep; its own children are checked once
                // its frame is on top.
                if (stack.size() + 1 > maxDepth)
                    return PlistError{PlistErrorKind::TooDeep, QStringLiteral("nested too deeply")};
                Frame frame;
                if (auto error = openFrame(child, frame))
                    return error;
                visit[child] = Visit::OnPath;
                stack.push_back(frame);
                continue;
            }
            // The frame is copied because pop_back would invalidate a reference to it. A scalar's
            // frame has no references, so it finishes with height 1 and one node.
            const Frame done = stack.back();
            stack.pop_back();
            visit[done.object] = Visit::Done;
            height[done.object] = quint32(done.childHeight + 1);
            nodes[done.object] = std::min(nodeCap, done.childNodes + 1);
            if (!stack.empty()) {
                stack.back().childHeight = std::max<quint64>(stack.back().childHeight, height[done.object]);
                stack.back().childNodes = std::min(nodeCap, stack.back().childNodes + nodes[done.object]);
            }
        }
        // The count can equal the cap only when the saturating sum went past maxNodes.
        if (nodes[m_topObject] >= nodeCap)
            return PlistError{PlistErrorKind::TooManyNodes, QStringLiteral("more values than allowed")};
        return std::nullopt;
    }

    // The walker borrows both the bytes and the limits, so both must outlive it; the two entry
    // functions below use it only within the call.
    const uchar* m_data;
    qsizetype m_size;
    const PlistLimits& m_limits;
    int m_offsetSize = 0;
    int m_refSize = 0;
    quint64 m_objectCount = 0;
    quint64 m_topObject = 0;
    qsizetype m_tableOffset = 0;
};

} // namespace

// The full check: the trailer first, then the graph walk.
std::optional<PlistError> checkBinaryPlistStructure(QByteArrayView bytes, const PlistLimits& limits) {
    return BinaryPlistWalker(bytes, limits).run();
}

// Checks only the bounds of the trailer and the offset table; no object is visited.
std::optional<PlistError> checkBinaryPlistTrailer(QByteArrayView bytes, const PlistLimits& limits) {
    return BinaryPlistWalker(bytes, limits).readTrailer();
}

} // namespace platform
