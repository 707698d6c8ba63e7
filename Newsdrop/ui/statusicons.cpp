/*
 * Builds the status item's icons. statusIconName picks a resource name from the unread state and
 * the icon preferences. bundledImage loads bundled SVGs from the Qt resources through a per-name
 * cache, registering the resources on first need. statusGlyph and genericFeedImage both go through
 * bundledImage, so they share its cache and its main-thread rule. pausedCopy wraps any icon in an
 * engine that draws the red diagonal stroke over it at whatever size the icon is shown.
 */
#include "ui/statusicons.h"

#include <QFile>
#include <QHash>
#include <QIconEngine>
#include <QPainter>
#include <QPen>

// The resources live in a static library, so nothing registers them unless asked.
static void initResourcesOnce() {
    // A function-local static is initialised exactly once, so Q_INIT_RESOURCE runs on the first
    // call only and later calls do nothing.
    static const bool done = [] {
        Q_INIT_RESOURCE(resources);
        return true;
    }();
    (void)done;
}

namespace {

// Paints the wrapped icon first and the stroke over it. Pixmaps are painted the same way, so every
// route by which Qt draws the icon shows the stroke.
class PausedIconEngine : public QIconEngine {
  public:
    explicit PausedIconEngine(QIcon source) : m_source(std::move(source)) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override {
        // The stroke runs corner to corner of `rect`, not of the area the source actually fills,
        // so a source smaller than `rect` gets a stroke longer than itself.
        m_source.paint(painter, rect, Qt::AlignCenter, mode, state);
        drawPausedStroke(*painter, QRectF(rect));
    }

    // Starts transparent so that only the source and the stroke show; without the fill, the
    // pixmap's contents would be undefined.
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        QPixmap pixmap(size);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        paint(&painter, QRect(QPoint(0, 0), size), mode, state);
        return pixmap;
    }

    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        // Reports the source's size, so a paused icon lays out exactly like the plain one.
        return m_source.actualSize(size, mode, state);
    }

    QIconEngine* clone() const override { return new PausedIconEngine(m_source); }
    QString key() const override { return QStringLiteral("NewsdropPausedIcon"); }

  private:
    QIcon m_source;
};

} // namespace

// save and restore keep the pen and the antialiasing hint from leaking into the caller's painter.
void drawPausedStroke(QPainter& painter, const QRectF& rect) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(QColor(Qt::red), 2.0);
    pen.setCapStyle(Qt::RoundCap);
    painter.setPen(pen);
    // Qt's origin is the top left, so bottom-left to top-right runs upwards.
    painter.drawLine(QPointF(rect.left(), rect.bottom()), QPointF(rect.right(), rect.top()));
    painter.restore();
}

// The index is 0 unless the legacy icon is on and the preference lies in -1..1. For example,
// (false, true, 1) gives "menu_feed_alternate", (true, true, 0) gives "menu_legacy_alt", and
// (false, true, 5) falls back to "menu_feed".
QString statusIconName(bool hasUnread, bool useLegacyMenuIcon, qint64 legacyMenuIconIndex) {
    static const char* const names[] = {"menu_feed", "menu_legacy", "menu_feed_alternate"};
    qint64 index = 0;
    // The range check keeps the index inside the three names.
    if (useLegacyMenuIcon && legacyMenuIconIndex >= -1 && legacyMenuIconIndex <= 1)
        index = legacyMenuIconIndex + 1;
    QString name = QString::fromLatin1(names[index]);
    if (hasUnread)
        name += QLatin1String("_alt");
    return name;
}

// Misses are cached as well as hits, so a missing resource costs one QFile::exists check per name,
// not one per call. The static hash has no lock, which is why the main-thread rule applies.
std::optional<QIcon> bundledImage(const QString& name) {
    // One icon per name, shared: an icon per menu item would parse its SVG again
    // for every article of every rebuild.
    static QHash<QString, std::optional<QIcon>> images;
    const auto found = images.constFind(name);
    if (found != images.constEnd())
        return *found;
    // Only a cache miss reaches this, so resources are registered before the first path is looked
    // up.
    initResourcesOnce();
    const QString path = QStringLiteral(":/images/%1.svg").arg(name);
    std::optional<QIcon> image;
    if (QFile::exists(path))
        image = QIcon(path);
    images.insert(name, image);
    return image;
}

// QIcon takes ownership of the new engine and deletes it.
QIcon pausedCopy(const QIcon& source) {
    return QIcon(new PausedIconEngine(source));
}

// For example, "menu_feed_alt" with a badge becomes "menu_feed" and may then take the theme icon.
// Without a badge it stays "_alt", skips the theme branch and keeps the bundled unread dot.
std::optional<QIcon> statusGlyph(const QString& name, bool hasBadge) {
    QString glyphName = name;
    // The badge already says there is something unread; the dot would repeat it.
    if (hasBadge && glyphName.endsWith(QLatin1String("_alt")))
        glyphName.chop(4);
    if (glyphName == QLatin1String("menu_feed")) {
        static const QString symbolic = QStringLiteral("application-rss+xml-symbolic");
        if (QIcon::hasThemeIcon(symbolic))
            return QIcon::fromTheme(symbolic);
    }
    return bundledImage(glyphName);
}

const std::optional<QIcon>& genericFeedImage() {
    // Loaded on the first call only. The returned reference is to a static, so it stays valid for
    // callers that keep it.
    static const std::optional<QIcon> image = bundledImage(QStringLiteral("menu_generic_feed"));
    return image;
}
