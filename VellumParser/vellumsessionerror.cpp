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
