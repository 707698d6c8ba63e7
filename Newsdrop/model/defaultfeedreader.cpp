/*
 * Makes this program the default handler for the feed scheme through the MIME-apps registry, and
 * gives that role back later. becomeDefault records the handler it replaces in the user defaults.
 * giveBack restores that handler, or else removes this program's own entry. Both keep the
 * isDefaultReader preference in step.
 */
#include "model/defaultfeedreader.h"

#include "model/preferencekeys.h"
#include "platform/userdefaults.h"

namespace {
const QString feedScheme = QStringLiteral("feed");
} // namespace

DefaultFeedReader::DefaultFeedReader(platform::UserDefaults& defaults, QString ownDesktopFileId,
                                     platform::MimeAppsRegistry registry)
    : m_defaults(defaults), m_ownDesktopFileId(std::move(ownDesktopFileId)), m_registry(std::move(registry)) {
}

std::optional<QString> DefaultFeedReader::currentHandler() const {
    const auto handler = m_registry.defaultHandler(feedScheme);
    return handler ? std::optional<QString>(handler->desktopFileId) : std::nullopt;
}

bool DefaultFeedReader::isDefault() const {
    // An empty own id is never the default. No registered handler gives nullopt, which never
    // equals the id.
    return !m_ownDesktopFileId.isEmpty() && currentHandler() == m_ownDesktopFileId;
}

QString DefaultFeedReader::previousHandler() const {
    namespace keys = preferencekeys;
    const QString previous = m_defaults.stringForKey(keys::previousDefaultRSSReader);
    // The newer key wins. The older previousFeedReader key is read only when the newer one is
    // empty.
    return previous.isEmpty() ? m_defaults.stringForKey(keys::previousFeedReader) : previous;
}

bool DefaultFeedReader::becomeDefault() {
    if (m_ownDesktopFileId.isEmpty())
        return false;
    // Only a different handler is recorded, so a repeated call does not overwrite the saved
    // previous handler with this program's own id.
    if (const auto handler = currentHandler(); handler && *handler != m_ownDesktopFileId)
        m_defaults.setValue(preferencekeys::previousDefaultRSSReader, *handler);
    // Only a handler that was written makes this the default reader.
    if (!m_registry.setDefaultHandler(feedScheme, m_ownDesktopFileId))
        return false;
    // The preference is set only after the registry accepted the write.
    m_defaults.setValue(preferencekeys::isDefaultReader, true);
    return true;
}

void DefaultFeedReader::giveBack() {
    // Only a desktop-file id is ever written back; the registry refuses anything else.
    const QString previous = previousHandler();
    const bool isGivenBack = !previous.isEmpty() && previous != m_ownDesktopFileId &&
                             m_registry.setDefaultHandler(feedScheme, previous);
    // When there is no previous handler, or restoring it fails, this program's own registration is
    // removed instead. The removal's result is ignored, and the preference below is cleared either
    // way.
    if (!isGivenBack && !m_ownDesktopFileId.isEmpty())
        (void)m_registry.removeDefaultHandler(feedScheme, m_ownDesktopFileId);
    m_defaults.setValue(preferencekeys::isDefaultReader, false);
}
