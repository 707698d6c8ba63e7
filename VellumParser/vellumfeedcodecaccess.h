#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <algorithm>
#include <optional>
#include <utility>
#include <variant>

#include "VellumParser/compacturl.h"
#include "VellumParser/vellumcontent.h"
#include "VellumParser/vellumenclosure.h"
#include "VellumParser/vellumentry.h"
#include "VellumParser/vellumlink.h"

// What the feed codec, and only it, reads and restores behind the classes' setters: the
// forms a parse left (kept texts, URL texts with their hashes), without running their
// conversions again.
struct VellumFeedCodecAccess {
    static const QByteArray* encodedText(const CompactUrl& url) {
        return std::get_if<QByteArray>(&url.m_address);
    }
    static CompactUrl compactUrl(QByteArrayView text) {
        CompactUrl url;
        url.m_address = text.toByteArray();
        return url;
    }

    static const std::optional<CompactUrl>& url(const VellumLink& link) { return link.m_url; }
    // What VellumLink::setUrl takes as the URL's hash.
    static size_t urlHash(const CompactUrl& url) { return VellumLink::hashOf(url.url()); }
    static void setUrl(VellumLink& link, CompactUrl url, size_t hash) {
        link.m_url.emplace(std::move(url));
        link.m_urlHash = hash;
    }

    static const CompactUrl& url(const VellumEnclosure& enclosure) { return enclosure.m_url; }
    static VellumEnclosurePtr makeEnclosure(CompactUrl url, qint64 length, VellumEnclosure::Kind kind) {
        // NOLINTNEXTLINE(modernize-make-shared): the constructor is the codec's alone.
        return VellumEnclosurePtr(new VellumEnclosure(std::move(url), length, kind));
    }

    // The UTF-8 text, packed when isPacked.
    static const QByteArray& utf8(const VellumContent& content) { return content.m_utf8; }
    static bool isPacked(const VellumContent& content) { return content.m_isPacked; }
    static const QString& utf16(const VellumContent& content) { return content.m_utf16; }
    static VellumContentPtr makeContent(VellumContent::MIMEType type, QByteArray utf8, bool isPacked,
                                        QString utf16) {
        // NOLINTNEXTLINE(modernize-make-shared): the constructor is the codec's alone.
        VellumContentPtr content(new VellumContent(type));
        content->m_utf8 = std::move(utf8);
        content->m_isPacked = isPacked && !content->m_utf8.isEmpty();
        content->m_utf16 = std::move(utf16);
        return content;
    }

    static void setContents(VellumEntry& entry, VellumContentPtr content, VellumContentPtr summary) {
        entry.m_content = std::move(content);
        entry.m_summary = std::move(summary);
    }

    // VellumEntry::stateKey() without making the URL: a URL kept as text is exactly the
    // text it writes fully encoded, which is ASCII.
    static void keepStateKey(VellumEntry& entry) {
        const VellumLinkSet& links = entry.m_links;
        const VellumLink* chosen = nullptr;
        if (links.size() == 1) {
            chosen = links[0].get();
        } else {
            const auto alternate = std::find_if(links.begin(), links.end(), [](const VellumLinkPtr& link) {
                return link->relation() == VellumLinkRelation::alternate;
            });
            if (alternate != links.end())
                chosen = alternate->get();
        }
        QByteArrayView text;
        if (chosen && chosen->m_url) {
            const QByteArray* encoded = encodedText(*chosen->m_url);
            if (!encoded) {
                entry.keepStateKey();
                return;
            }
            text = *encoded;
        }
        const QString& title = entry.m_title;
        QString key(title.size() + 1 + text.size(), Qt::Uninitialized);
        // Not utf16(), which gives a null title a buffer.
        QChar* out = std::copy(title.constBegin(), title.constEnd(), key.data());
        *out++ = QLatin1Char('&');
        std::transform(text.begin(), text.end(), out, [](char c) { return QLatin1Char(c); });
        entry.m_stateKey = std::move(key);
    }
};
