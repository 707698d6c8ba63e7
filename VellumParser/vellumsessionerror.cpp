/*
 * Builds VellumSessionError values through one named factory per case; only connection and other
 * take an underlying error, the rest carry none. caseName maps each case to its spelling in code.
 */
#include "VellumParser/vellumsessionerror.h"

VellumSessionError VellumSessionError::connection(std::optional<Underlying> underlying) {
    return {Case::connection, std::move(underlying)};
}

VellumSessionError VellumSessionError::other(std::optional<Underlying> underlying) {
    return {Case::other, std::move(underlying)};
}

VellumSessionError VellumSessionError::noData() {
    return {Case::noData, std::nullopt};
}

VellumSessionError VellumSessionError::noURL() {
    return {Case::noURL, std::nullopt};
}

VellumSessionError VellumSessionError::invalidFeed() {
    return {Case::invalidFeed, std::nullopt};
}

QString caseName(VellumSessionError::Case kind) {
    switch (kind) {
    case VellumSessionError::Case::connection:
        return QStringLiteral("connection");
    case VellumSessionError::Case::other:
        return QStringLiteral("other");
    case VellumSessionError::Case::noData:
        return QStringLiteral("noData");
    case VellumSessionError::Case::noURL:
        return QStringLiteral("noURL");
    case VellumSessionError::Case::invalidFeed:
        return QStringLiteral("invalidFeed");
    }
    // Reached only for a value outside the enumerators, such as one cast from an integer.
    return {};
}
