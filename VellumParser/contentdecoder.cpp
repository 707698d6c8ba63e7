/*
 * Undoes gzip and deflate content encodings chunk by chunk with zlib, and passes empty or identity
 * ones through. The constructor picks the kind and opens the inflate stream; decode appends each
 * chunk's output to the caller's buffer through inflateInto, which may switch once to raw deflate;
 * finish judges the whole body afterwards. The failure and limit flags stick, so once either is
 * set, every later decode returns false at once.
 */
#include "VellumParser/contentdecoder.h"

#include <zlib.h>

namespace {
// Adding 16 makes zlib expect the gzip wrapper, the plain value a zlib header, and the negative
// value raw deflate with no wrapper at all.
constexpr int gzipWindowBits = 16 + MAX_WBITS;
constexpr int zlibWindowBits = MAX_WBITS;
constexpr int rawDeflateWindowBits = -MAX_WBITS;
constexpr qsizetype outputStep = 64 * 1024;
} // namespace

ContentDecoder::ContentDecoder(const QByteArray& contentEncoding) {
    const QByteArray name = contentEncoding.trimmed().toLower();
    if (name.isEmpty() || name == "identity")
        m_kind = Kind::identity;
    else if (name == "gzip" || name == "x-gzip")
        m_kind = Kind::gzip;
    else if (name == "deflate")
        m_kind = Kind::deflate;
    else
        m_kind = Kind::unsupported;
    if (m_kind == Kind::gzip || m_kind == Kind::deflate) {
        m_stream = std::make_unique<z_stream_s>();
        m_isOpen =
            inflateInit2(m_stream.get(), m_kind == Kind::gzip ? gzipWindowBits : zlibWindowBits) == Z_OK;
    }
}

ContentDecoder::~ContentDecoder() {
    if (m_isOpen)
        inflateEnd(m_stream.get());
}

bool ContentDecoder::decode(const QByteArray& bytes, QByteArray& out, qsizetype limit) {
    if (m_isFailed || m_exceedsLimit)
        return false;
    switch (m_kind) {
    case Kind::identity:
        if (out.size() + bytes.size() > limit) {
            m_exceedsLimit = true;
            return false;
        }
        out += bytes;
        return true;
    case Kind::unsupported:
        m_isFailed = true;
        return false;
    case Kind::gzip:
    case Kind::deflate:
        break;
    }
    if (!m_isOpen) {
        m_isFailed = true;
        return false;
    }
    if (bytes.isEmpty())
        return true;
    if (!inflateInto(bytes, out, limit))
        m_isFailed = !m_exceedsLimit;
    return !m_isFailed && !m_exceedsLimit;
}

bool ContentDecoder::inflateInto(const QByteArray& bytes, QByteArray& out, qsizetype limit) {
    z_stream_s& stream = *m_stream;
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.constData()));
    stream.avail_in = static_cast<uInt>(bytes.size());
    bool isOutputFull = false;
    while (stream.avail_in > 0 || isOutputFull) {
        if (m_hasEnded) {
            // Concatenated gzip members go on; anything else after the end is
            // ignored, as gzip itself does.
            if (m_kind != Kind::gzip || stream.avail_in < 2 || stream.next_in[0] != 0x1f ||
                stream.next_in[1] != 0x8b)
                break;
            if (inflateReset(&stream) != Z_OK)
                return false;
            m_hasEnded = false;
        }
        const qsizetype before = out.size();
        // The room is one byte more than the limit allows, so reaching the limit exactly is told
        // apart from passing it: with limit 100 and 100 bytes out, room is 1; if zlib fills it,
        // out becomes 101, is cut back to 100 and the limit flag is set.
        const qsizetype room = qMin(outputStep, limit - before + 1);
        if (room <= 0) {
            m_exceedsLimit = true;
            return false;
        }
        out.resize(before + room);
        stream.next_out = reinterpret_cast<Bytef*>(out.data() + before);
        stream.avail_out = static_cast<uInt>(room);
        const int status = inflate(&stream, Z_NO_FLUSH);
        isOutputFull = stream.avail_out == 0;
        out.resize(before + room - static_cast<qsizetype>(stream.avail_out));
        if (out.size() > before)
            m_hasOutput = true;
        if (out.size() > limit) {
            out.resize(limit);
            m_exceedsLimit = true;
            return false;
        }
        // Servers that say "deflate" often send raw deflate without the zlib header.
        if (status == Z_DATA_ERROR && m_kind == Kind::deflate && !m_hasOutput && !m_sawInput)
            return restartAsRawDeflate(bytes, out, limit);
        if (status == Z_STREAM_END) {
            // The loop goes on so that leftover input can be checked for another gzip member;
            // clearing isOutputFull lets it stop once no input remains.
            m_hasEnded = true;
            isOutputFull = false;
            continue;
        }
        // All input consumed: zlib just needs the next chunk.
        if (status == Z_BUF_ERROR && stream.avail_in == 0)
            break;
        if (status != Z_OK)
            return false;
    }
    m_sawInput = true;
    return true;
}

bool ContentDecoder::restartAsRawDeflate(const QByteArray& bytes, QByteArray& out, qsizetype limit) {
    inflateEnd(m_stream.get());
    *m_stream = z_stream_s{};
    m_isOpen = inflateInit2(m_stream.get(), rawDeflateWindowBits) == Z_OK;
    // Set before decoding again, so a failure in raw mode cannot restart a second time.
    m_sawInput = true;
    return m_isOpen && inflateInto(bytes, out, limit);
}

bool ContentDecoder::finish() const {
    switch (m_kind) {
    case Kind::identity:
        return !m_exceedsLimit;
    case Kind::unsupported:
        return false;
    case Kind::gzip:
    case Kind::deflate:
        break;
    }
    // An empty body had no stream to end.
    return !m_isFailed && !m_exceedsLimit && (m_hasEnded || (!m_sawInput && !m_hasOutput));
}
